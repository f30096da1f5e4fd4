// Fuzz target: any four files load within their limits, compare, draw and save again.
// Input: byte 0 bit 0 picks the program's copy, bits 1..4 leave a file out, bit 5 saves the
// loaded map again; bytes 1..6 give the lengths of the first three files (the rest is the
// fourth): the map file, its models, objects and textures. A loaded map is drawn in the plan
// view at Scale 1..10 in both forms from the origin that bytes 1..4 give, and in every minimap
// framing (an unknown one too).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "graphics/vgagraph.h"
#include "platform/platform.h"
#include "track/testmaps/testmaps.h"

// Every value of the loaded map lies within the limits its reading keeps.
static bool WithinLimits() {
  using namespace Models;
  const TBigMap& M = Map;
  const TMap& D = *M.DataL;
  auto coord = [](int v) { return v >= 0 && v <= MaxCoord; };
  if (D.Count < 0 || D.Count > MaxLines) return false;
  for (int i = 0; i < D.Count; ++i) {
    const TLine& L = D.Lines[i];
    if (L.Kind > 3 || !coord(L.X1) || !coord(L.Y1) || !coord(L.X2) || !coord(L.Y2)) return false;
    if (L.CountX < 1 || L.CountX > 99 || L.CountY < 1 || L.CountY > 99) return false;
  }
  if (!coord(D.Start.X) || !coord(D.Start.Y) || !coord(D.Finish.X1) || !coord(D.Finish.Y1) ||
      !coord(D.Finish.X2) || !coord(D.Finish.Y2))
    return false;
  for (int i = 0; i < 3; ++i)
    if (D.R[i] > 63 || D.G[i] > 63 || D.B[i] > 63) return false;
  if (M.He < 4 || M.He > 40 || M.DefTex > 15 || M.DefY < 1 || M.DefY > 99) return false;
  const TModels& Mo = *M.DataM;
  if (Mo.Count > MaxModels) return false;
  for (int m = 0; m < Mo.Count; ++m)
    if (Mo.Models[m].Count > MaxModelLines || Mo.Models[m].Name.Length() > 15) return false;
  const TObjects& O = *M.DataO;
  if (O.Count < 0 || O.Count > MaxObjects) return false;
  for (int i = 0; i < O.Count; ++i)
    if (O.Points[i].Index > 64 || !coord(O.Points[i].X) || !coord(O.Points[i].Y)) return false;
  for (const Rtl::String12& N : M.TxrNames)
    if (N.Length() > 12 || !IsPlainName(N.View())) return false;
  return true;
}

static void Draw(const std::uint8_t* Data) {
  using namespace Models;
  const auto i16 = [&](int k) { return static_cast<Rtl::Integer>(Data[k] | Data[k + 1] << 8); };
  Map.Diff = 400;
  Map.ShX = i16(1);
  Map.ShY = i16(3);
  for (int s = 1; s <= 10; ++s)
    for (bool mini : {false, true}) {
      Map.Scale = static_cast<Rtl::Byte>(s);
      StandShow(13, 13, 412, 412, Map.ShX, Map.ShY, s, mini);
    }
  for (int m = 0; m <= 3; ++m) ShowMinimap(434, 9, 633, 209, static_cast<TShowMode>(m));
  // The window each draw set is put back.
  if (VGAGraph::WinMinX != 0 || VGAGraph::WinMinY != 0 || VGAGraph::WinMaxX != 639 || VGAGraph::WinMaxY != 479)
    __builtin_trap();
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  static bool started = false;
  if (!started) {
    Platform::InitHeadless("", false);
    VGAGraph::UnitInit();
    VGAGraph::InitGraph(VGAGraph::VGA_640X480);
    started = true;
  }
  if (Size < 7) return 0;
  Models::Copy = (Data[0] & 1) ? Rtl::TProgram::Editor : Rtl::TProgram::Game;
  TestMaps::Begin();
  std::size_t pos = 7;
  const char* names[4] = {"fz.rc", "fz.D3D", "fz.RCM", "fz.RCT"};
  for (int k = 0; k < 4; ++k) {
    std::size_t want = k < 3 ? static_cast<std::size_t>(Data[1 + 2 * k] | (Data[2 + 2 * k] << 8))
                             : Size - pos;
    if (want > Size - pos) want = Size - pos;
    if ((Data[0] >> (k + 1)) & 1) continue;  // leave this file out
    TestMaps::WriteFile(names[k], std::vector<std::uint8_t>(Data + pos, Data + pos + want));
    pos += want;
  }
  Rtl::String name("fz.rc");
  if (Models::OpenMap(name)) {
    if (!WithinLimits()) __builtin_trap();
    Models::EqualMap(name);
    Models::MakeArcs();
    Draw(Data);
    if (Data[0] & 0x20) {
      // Whatever was loaded is saved whole and compares equal to the files just written.
      Rtl::String out("fzout.rc");
      if (TestMaps::Save(out.Str()) && !Models::EqualMap(out)) __builtin_trap();
    }
  }
  // Nothing is left behind in the working folder, the saved copy included.
  for (const char* n : {"fz.rc", "fz.D3D", "fz.RCM", "fz.RCT", "fzout.rc", "fzout.D3D", "fzout.RCM",
                        "fzout.RCT"}) {
    Rtl::File F;
    Rtl::Assign(F, n);
    Rtl::Erase(F);
    Rtl::IOResult();
  }
  return 0;
}
