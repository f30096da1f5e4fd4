// Fuzz target: any record file gives a header within its limits or a refusal with its code, and
// a short check of whatever it holds runs on the track read with it.
// Input: byte 0 bit 0 checks the record; bit 1 puts a sample track (its four files) before the
// rest, which is then the header and the commands; otherwise the rest is the whole record file.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "bus/busobj.h"
#include "game/tests/fuzzfolder.h"
#include "game/vorkat.h"
#include "graphics/vgagraph.h"
#include "platform/platform.h"
#include "track/testmaps/testmaps.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  static bool started = false;
  if (!started) {
    Platform::InitHeadless("", false);
    Models::Copy = Rtl::TProgram::Game;
    VGACtrls::Copy = Rtl::TProgram::Game;
    Vorkat::AllocRecords();
    VGAGraph::InitGraph(VGAGraph::VGA_640X480);
    started = true;
  }
  const FuzzFolder::Enter in("fuzz-vorkat-records");
  if (Size < 1) return 0;
  TestMaps::Begin();
  Vorkat::UnitInit();
  BusObj::UnitInit();
  // The bus unit's start values drop the buffer's pointer: one buffer serves every input.
  static BusObj::TComandHistory* const buf =
      static_cast<BusObj::TComandHistory*>(Rtl::GetMem(BusObj::ComandHistorySize));
  BusObj::GamerBuf = buf;
  std::vector<std::uint8_t> bytes;
  if (Data[0] & 2) {
    TestMaps::Corridor();
    if (!TestMaps::Save("fz.rcr")) __builtin_trap();
    bytes = TestMaps::ReadFile("fz.rcr");
    TestMaps::Begin();
  }
  bytes.insert(bytes.end(), Data + 1, Data + Size);
  TestMaps::WriteFile("fz.rcr", bytes);
  Rtl::String name("fz.rcr");
  Rtl::Longint at = -1;
  const bool ok = Vorkat::ReadRecordFile(name, at);
  const Vorkat::TRecord& R = *Vorkat::Racer;
  if (R.Takts < 0 || R.Takts >= (1 << 21) || R.Name.Length() > 15 || at < 0) __builtin_trap();
  if (ok != (Vorkat::RRResult == 0)) __builtin_trap();
  if (ok && (R.Bus > 4 || (R.Wth != BusObj::wNormal && R.Wth != BusObj::wSnow))) __builtin_trap();
  if (!ok && !(Vorkat::RRResult == -1 || Vorkat::RRResult == -2 || Vorkat::RRResult == 1 || Vorkat::RRResult >= 5))
    __builtin_trap();
  if (ok && (Data[0] & 1) && Models::OpenMap(name)) {
    // The commands behind the header, at most 300 steps of them.
    *Vorkat::TrRacer = R;
    if (Vorkat::TrRacer->Takts > 300) Vorkat::TrRacer->Takts = 300;
    Vorkat::OppFileName = name;
    Vorkat::opponentSeek = Vorkat::RecSeek();
    Vorkat::CheckRecord();
    if (Vorkat::Gamer->Takts > 300) __builtin_trap();
  }
  Rtl::File F;
  for (const char* n : {"fz.rcr", "fz.D3D", "fz.RCM", "fz.RCT"}) {
    Rtl::Assign(F, n);
    Rtl::Erase(F);
    Rtl::IOResult();
  }
  return 0;
}
