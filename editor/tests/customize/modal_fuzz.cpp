// Fuzz target of the editor's two modal screens over maps of any bytes. Input: bytes 0-1 the
// radius of Apply (0..9999), byte 2 its vertical count, byte 3 the texture entry chosen and the
// view's turn, bytes 4-9 the lengths of the first three files (the rest is the fourth): the map
// file, its models, objects and textures. The map opened, the settings dialog opened on a line
// and closed, Apply from every line, the model editor over the map with every model shown at
// the turn and deleted one after another. Every count stays within 1..99, no object keeps a
// deleted model, and the heap balances.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "editor/zemlor.h"
#include "platform/platform.h"
#include "track/testmaps/testmaps.h"

namespace {

using Models::Map;
namespace S = Zemlor::Settings;
namespace ME = Zemlor::ModelEditor;

void Check(bool Ok) {
  if (!Ok) __builtin_trap();
}

void CountsWithinLimits() {
  const Models::TMap& D = *Map.DataL;
  for (int i = 0; i < D.Count; ++i)
    Check(D.Lines[i].CountX >= 1 && D.Lines[i].CountX <= 99 && D.Lines[i].CountY >= 1 && D.Lines[i].CountY <= 99);
}

void Apply(Rtl::Integer Line, const std::string& Y, const std::string& Dist, int Entry) {
  S::SelLine = Line;
  Map.SelectedLine = Line;
  S::edY.Caption = Rtl::String(Y);
  S::edDist.Caption = Rtl::String(Dist);
  VGACtrls::ClearList(S::ltTextures);
  S::ltTextures = VGACtrls::TList{};
  for (const Rtl::String12& N : Map.TxrNames)
    if (N.Length() > 0) VGACtrls::AddList(S::ltTextures, VGACtrls::TShortString(N));
  VGACtrls::AddList(S::ltTextures, VGACtrls::TShortString("ghost.txr"));
  S::ltTextures.Index = static_cast<Rtl::Integer>(Entry % (S::ltTextures.Count + 1) - 1);
  Zemlor::LastName = "...";
  S::Bomb();
  VGACtrls::ClearList(S::ltTextures);
  CountsWithinLimits();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  static bool Started = false;
  if (!Started) {
    Platform::InitHeadless("", false);
    Zemlor::StartUnits();
    Zemlor::Init();
    Started = true;
  }
  if (Size < 10) return 0;
  const Rtl::Longint HeapBefore = Rtl::MemAvail();
  const std::string Dist = std::to_string((Data[0] | Data[1] << 8) % 10000), Y = std::to_string(Data[2] % 100);
  const int Entry = Data[3] & 15;
  std::size_t pos = 10;
  const char* Names[4] = {"fzm.rc", "fzm.D3D", "fzm.RCM", "fzm.RCT"};
  for (int k = 0; k < 4; ++k) {
    std::size_t want = k < 3 ? static_cast<std::size_t>(Data[4 + 2 * k] | Data[5 + 2 * k] << 8) : Size - pos;
    if (want > Size - pos) want = Size - pos;
    TestMaps::WriteFile(Names[k], std::vector<std::uint8_t>(Data + pos, Data + pos + want));
    pos += want;
  }
  Rtl::String Name("fzm.rc");
  if (Models::OpenMap(Name)) {
    const Models::TMap& D = *Map.DataL;
    Zemlor::SetUpControls();
    Zemlor::Screen();
    S::Open(static_cast<Rtl::Integer>(D.Count > 0 ? Entry % D.Count : -1));
    S::Close();
    CountsWithinLimits();
    for (Rtl::Integer i = 0; i < D.Count; ++i) Apply(i, Y, Dist, Entry);

    ME::Enter(-1);
    Map.Rotation = 0.1 + (Data[3] >> 4) * 0.39269908169872414;
    Models::SetRot();
    // Every library model and the first slot past them, as New and Delete leave it.
    for (int m = 0; m <= Map.DataM->Count && m < Models::MaxModels; ++m) {
      Map.ActiveModel = static_cast<Rtl::Shortint>(m);
      ME::ModelReshow();
    }
    while (ME::lModels.Count > 0) {
      const Rtl::Integer Gone = static_cast<Rtl::Integer>(Entry % ME::lModels.Count);
      std::vector<int> Before;
      for (int k = 0; k < Map.DataO->Count; ++k) Before.push_back(Map.DataO->Points[k].Index);
      ME::lModels.Index = Gone;
      ME::DeleteSelected();
      std::size_t next = 0;
      for (int k = 0; k < Map.DataO->Count; ++k) {
        while (next < Before.size() && Before[next] == Gone) ++next;
        Check(next < Before.size());
        const int Was = Before[next++];
        Check(Map.DataO->Points[k].Index == (Was > Gone ? Was - 1 : Was));
      }
      ME::ModelReshow();
    }
    ME::Leave();
    Zemlor::EndRun();
  }
  for (const char* n : Names) {
    Rtl::File F;
    Rtl::Assign(F, n);
    Rtl::Erase(F);
    Rtl::IOResult();
  }
  Check(Rtl::MemAvail() == HeapBefore);
  return 0;
}
