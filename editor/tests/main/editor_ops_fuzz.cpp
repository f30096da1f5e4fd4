// Fuzz target: the editor's operations on any map. The input starts with the four files laid
// out as for the map reader (byte 0 bits 1..4 leave a file out; bytes 1..6 the lengths of the
// first three; the fourth runs to the steps), then byte 7 the number of bytes the files take
// in all (times 16), and after the files editing steps of 7 bytes: the operation, the mouse X
// and Y (two bytes each, any value), the view and a free byte.
// After every step: indices in range, coordinates 0..9999, counts 1..99.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "editor/zemlor.h"
#include "graphics/vgagraph.h"
#include "platform/platform.h"
#include "track/testmaps/testmaps.h"

namespace {

using namespace Models;

bool Coord(int V) { return V >= 0 && V <= MaxCoord; }

bool WithinLimits() {
  const TMap& D = *Map.DataL;
  if (D.Count < 0 || D.Count > MaxLines) return false;
  for (int i = 0; i < D.Count; ++i) {
    const TLine& L = D.Lines[i];
    if (!Coord(L.X1) || !Coord(L.Y1) || !Coord(L.X2) || !Coord(L.Y2)) return false;
    if (L.CountX < 1 || L.CountX > 99 || L.CountY < 1 || L.CountY > 99) return false;
  }
  if (!Coord(D.Start.X) || !Coord(D.Start.Y) || !Coord(D.Finish.X1) || !Coord(D.Finish.Y1) ||
      !Coord(D.Finish.X2) || !Coord(D.Finish.Y2))
    return false;
  const TObjects& O = *Map.DataO;
  if (O.Count < 0 || O.Count > MaxObjects) return false;
  for (int i = 0; i < O.Count; ++i)
    if (!Coord(O.Points[i].X) || !Coord(O.Points[i].Y)) return false;
  if (Map.ShX < 0 || Map.ShY < 0 || Map.ShX > MaxCoord || Map.ShY > MaxCoord) return false;
  return true;
}

Integer Word16(const std::uint8_t* P) { return static_cast<Integer>(static_cast<std::int16_t>(P[0] | (P[1] << 8))); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  static bool started = false;
  if (!started) {
    Platform::InitHeadless("", false);
    VGAGraph::InitGraph(VGAGraph::VGA_640X480);
    started = true;
  }
  if (Size < 8) return 0;
  Models::Copy = Rtl::TProgram::Editor;
  TestMaps::Begin();
  std::size_t pos = 8;
  const std::size_t FilesEnd = std::min(Size, pos + 16 * static_cast<std::size_t>(Data[7]));
  const char* names[4] = {"fe.rc", "fe.D3D", "fe.RCM", "fe.RCT"};
  for (int k = 0; k < 4; ++k) {
    std::size_t want = k < 3 ? static_cast<std::size_t>(Data[1 + 2 * k] | (Data[2 + 2 * k] << 8)) : FilesEnd - pos;
    if (want > FilesEnd - pos) want = FilesEnd - pos;
    if ((Data[0] >> (k + 1)) & 1) continue;
    TestMaps::WriteFile(names[k], std::vector<std::uint8_t>(Data + pos, Data + pos + want));
    pos += want;
  }
  Rtl::String name("fe.rc");
  if (!Models::OpenMap(name)) Models::NewMap(name);
  Zemlor::Quotient = -1;
  Zemlor::LastName = "...";
  Map.Diff = 400;
  Integer RMx = 0, RMy = 0, NMx = 0, NMy = 0;

  for (pos = FilesEnd; pos + 7 <= Size; pos += 7) {
    const std::uint8_t* s = Data + pos;
    const Integer Mx = Word16(s + 1), My = Word16(s + 3);
    const std::uint8_t View = s[5], Free = s[6];
    TMap& D = *Map.DataL;
    switch (s[0] % 14) {
      case 0:  // the mouse with any scale, grid, snap and action
        Map.Scale = static_cast<Byte>(1 + View % 10);
        Map.Grid = static_cast<TGridMode>((View >> 4) & 3);
        Map.Snap = (View >> 6) & 1;
        Map.Action = static_cast<TAction>(Free % 5);
        Models::GetRealMXY(Mx, My, RMx, RMy, NMx, NMy);
        if (!Coord(RMx) || !Coord(RMy)) __builtin_trap();
        break;
      case 1:
        Models::SelNearestLine(RMx, RMy);
        if (Map.SelectedLine < -1 || Map.SelectedLine >= D.Count) __builtin_trap();
        break;
      case 2:
        if (D.Count > 0) Models::Delete(static_cast<Integer>((Free | (View << 8)) % D.Count));
        break;
      case 3: {
        const Integer First = Models::FirstObjectNear(RMx, RMy);
        if (First < -1 || First >= Map.DataO->Count) __builtin_trap();
        Models::DelNearestO(RMx, RMy);
        break;
      }
      case 4:
        Models::SnapNearestVertexes(RMx, RMy, true);
        break;
      case 5:  // a drag's later pass
        Models::SnapNearestVertexes(RMx, RMy, false);
        Zemlor::RemakeSnapedLines();
        break;
      case 6:
        Models::ClearMarks();
        break;
      case 7:
        Models::SetShX(Mx);
        Models::SetShY(My);
        break;
      case 8:
        Models::ShowMap(13, 13, 412, 412);
        break;
      case 9:  // the model view from any place
        Map.Rotation = Mx / 100.0;
        Map.ShiftX = static_cast<Shortint>(View);
        Map.ShiftY = static_cast<Shortint>(Free);
        Map.ShiftZ = static_cast<Shortint>(My);
        Map.Level = static_cast<Shortint>(Free % 16);
        Map.ActiveModel = static_cast<Shortint>(Map.DataM->Count > 0 ? View % Map.DataM->Count : -1);
        Map.Cx = 207;
        Map.Cy = 207;
        Map.Sx = 195;
        Map.Sy = 30;
        Models::SetRot();
        Models::ShowModel(Free & 1);
        break;
      case 10:  // a line's end dragged as a new line's second pass does
        if (D.Count > 0) {
          TLine& L = D.Lines[D.Count - 1];
          L.X2 = RMx;
          L.Y2 = RMy;
          Map.SelectedLine = static_cast<Integer>(D.Count - 1);
          Zemlor::GetQuotient(Zemlor::TextureName(L.Texture));
          L.CountY = static_cast<Byte>(1 + Free % 99);
          L.CountX = Zemlor::CountXFor(L.CountY);
        }
        break;
      case 11:  // a new line pressed at the mouse, as the editor's left press makes it
        if (D.Count < MaxLines) {
          TLine L;
          L.X1 = L.X2 = RMx;
          L.Y1 = L.Y2 = RMy;
          L.Kind = static_cast<Byte>(View & 3);
          L.Texture = static_cast<Byte>(Free & 15);
          L.CountX = 1;
          L.CountY = static_cast<Byte>(1 + Free % 99);
          D.Lines[D.Count++] = L;
        }
        break;
      case 12:  // a new object, the start or the finish corner at the mouse
        if ((View & 3) == 0 && Map.DataO->Count < MaxObjects) {
          TOneObject Ob;
          Ob.Index = static_cast<Byte>(Free % 65);  // the reader keeps 0..64
          Ob.X = RMx;
          Ob.Y = RMy;
          Ob.Angle = Mx;
          Map.DataO->Points[Map.DataO->Count++] = Ob;
        } else if ((View & 3) == 1) {
          D.Start.X = RMx;
          D.Start.Y = RMy;
        } else {
          D.Finish.X2 = RMx;
          D.Finish.Y2 = RMy;
        }
        break;
      default:
        if (Map.DataM->Count > 0) {
          const Integer m = static_cast<Integer>(View % Map.DataM->Count);
          if (Map.DataM->Models[m].Count > 0)
            Models::DeleteLine(m, static_cast<Integer>(Free % Map.DataM->Models[m].Count));
          else
            Models::DeleteModel(m);
        }
        break;
    }
    if (!WithinLimits()) __builtin_trap();
  }
  for (const char* n : names) {
    Rtl::File F;
    Rtl::Assign(F, n);
    Rtl::Erase(F);
    Rtl::IOResult();
  }
  return 0;
}
