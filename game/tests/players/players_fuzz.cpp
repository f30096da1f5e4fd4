// Fuzz target: any player file reads within its limits; its rating, driving time, information
// screen and the counters of one more sample and one more game stay defined, counters at the
// 64-bit limit staying there.
// Input: bytes 0..1 the pedal position, byte 2 the bus model, byte 3 the crash state; the rest
// is the player file.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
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
    VGACtrls::Copy = Rtl::TProgram::Game;
    VGAGraph::InitGraph(VGAGraph::VGA_640X480);
    started = true;
  }
  const FuzzFolder::Enter in("fuzz-vorkat-players");
  if (Size < 4) return 0;
  TestMaps::WriteFile("fz.plr", std::vector<std::uint8_t>(Data + 4, Data + Size));
  Vorkat::ReadInfo(Rtl::String("fz.plr"));
  Vorkat::TPlayerInfo& I = Vorkat::InfoAboutMe;
  if (I.Name.Length() > 31 || !I.Valid) __builtin_trap();
  const double r = Vorkat::GetRating();
  if (!(r >= 0) || std::isnan(r)) __builtin_trap();
  if (Vorkat::ToTime(I.Takts).Length() > 30) __builtin_trap();
  Vorkat::DrawPlayerInfo();

  const Vorkat::TPlayerInfo before = I;
  Vorkat::HumanControl = true;
  Vorkat::IsArrowControl = false;
  VGACtrls::My = static_cast<Rtl::Integer>(Data[0] | (Data[1] << 8));
  BusObj::Bus.Name = Data[2];
  BusObj::Bus.Crashed = Data[3] & 1;
  BusObj::Bus.Fired = Data[3] & 2;
  BusObj::Bus.Speed = (Data[3] >> 2) - 30.0;
  Vorkat::CountStatistics();
  Vorkat::CountGame();
  const Rtl::Comp top = std::numeric_limits<Rtl::Comp>::max();
  if (before.Games == top && I.Games != top) __builtin_trap();
  if (I.Games < before.Games) __builtin_trap();
  Rtl::File F;
  Rtl::Assign(F, "fz.plr");
  Rtl::Erase(F);
  Rtl::IOResult();
  return 0;
}
