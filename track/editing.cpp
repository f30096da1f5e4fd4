// Models: the operations only the track editor uses. Mouse position to map coordinates with grid
// and vertex snapping, picking and deleting lines and objects, dragging every vertex on a point,
// and the perspective view of one line model with its node grid (model editor).
#include <cstdint>

#include "controls/vgactrls.h"
#include "graphics/vgagraph.h"
#include "track/models.h"

namespace Models {

namespace {

// Turns mouse positions into map coordinates and model nodes into screen positions, and edits in
// place the tables that Map points to, which must be allocated first. Picking, snapping and
// dragging share one squared radius that depends on Map.Scale. A drag is a chain of calls to
// SnapNearestVertexes: the first marks the caught points in Map, the later ones move whatever is
// marked. The model view runs from Transform through ShowSegment to CorLine, or through Where for
// single nodes, and SetRot has to follow a change of Map.Rotation before either is used.
constexpr double Pi = 3.141592653589793238462643383279502884;

// cos and sin of Map.Rotation as SetRot left them.
double RotCos = 1.0, RotSin = 0.0;

// a*a + b*b in 32-bit arithmetic that wraps as the system's Longint does.
Longint SqrSum32(Longint a, Longint b) {
  // Unsigned products wrap by definition, where signed overflow would be undefined. A difference
  // of 46341 with b = 0 gives 2147488281, which comes back as -2147479015 and so passes a "less
  // than radius" test.
  const std::uint32_t ua = static_cast<std::uint32_t>(a), ub = static_cast<std::uint32_t>(b);
  return static_cast<Longint>(ua * ua + ub * ub);
}

Integer Clamp(int V, int Lo, int Hi) { return static_cast<Integer>(V < Lo ? Lo : (V > Hi ? Hi : V)); }

// The pick and snap radius as a squared distance at the current scale.
Longint PickRadius() { return Map.SqrMinDist / Map.Scale; }

// The limit itself is outside: with R = 32 an offset of (5, 2) gives 29 and is caught, (4, 4)
// gives 32 and is not.
Boolean Caught(Integer X, Integer Y, Integer VX, Integer VY, Longint R) {
  return SqrSum32(X - VX, Y - VY) < R;
}

// Bits count from the lowest of each byte, so bit 11 is mask 0x08 of byte 1. Line marks use bit 2
// * i for the first end of line i and 2 * i + 1 for the second. Neither helper checks the range of
// Bit.
Boolean GetMark(const Byte* Marks, int Bit) { return (Marks[Bit >> 3] >> (Bit & 7)) & 1; }
void SetMark(Byte* Marks, int Bit) { Marks[Bit >> 3] = static_cast<Byte>(Marks[Bit >> 3] | (1 << (Bit & 7))); }

// The finish corners in the order a drag tests them, with their marks in SnapStartFin.
struct TCorner {
  // Member pointers let one loop read and write the corners in place. Two corners share each
  // coordinate, so moving one also shifts its neighbours.
  Integer TRectangle::*X;
  Integer TRectangle::*Y;
  Byte Bit;
};
constexpr TCorner FinishCorners[4] = {{&TRectangle::X1, &TRectangle::Y1, 0x01},
                                      {&TRectangle::X1, &TRectangle::Y2, 0x02},
                                      {&TRectangle::X2, &TRectangle::Y1, 0x04},
                                      {&TRectangle::X2, &TRectangle::Y2, 0x08}};

// One grid node in the turned, shifted view: sideways x', depth d, height z'.
struct TViewPoint {
  double X, D, Z;
};

// Turns about the vertical axis through 7.5, the middle of the nodes 0 to 15. The shifts come off
// after the turn, so they act along the viewer's own axes and not along the model's.
TViewPoint Transform(double X, double Y, double Z) {
  TViewPoint P;
  P.X = (X - 7.5) * RotCos - (Y - 7.5) * RotSin - Map.ShiftX;
  P.D = (X - 7.5) * RotSin + (Y - 7.5) * RotCos - Map.ShiftY;
  P.Z = (Z - 7.5) - Map.ShiftZ;
  return P;
}

// One segment of the view: clipped to the near depth L1, skipped behind L2, then drawn.
void ShowSegment(TViewPoint A, TViewPoint B) {
  // A segment with just one end beyond L2 goes on to the clipping, so lines that reach into the
  // view are not lost.
  if (A.D <= L2 && B.D <= L2) return;
  if (A.D < L1) {
    // t is the share of the way from A to B at which the depth reaches L1. Moving X and Z by the
    // same share keeps the clipped end on the line.
    const double t = (L1 - A.D) / (B.D - A.D);
    A.X = A.X + t * (B.X - A.X);
    A.Z = A.Z + t * (B.Z - A.Z);
    A.D = L1;
  } else if (B.D < L1) {
    const double t = (L1 - B.D) / (A.D - B.D);
    B.X = B.X + t * (A.X - B.X);
    B.Z = B.Z + t * (A.Z - B.Z);
    B.D = L1;
  }
  // The division by depth gives the perspective: a ratio of -1 lands on Map.Sx, 0 on Map.Sx +
  // Map.Cx and 1 on Map.Sx + 2 * Map.Cx. Where uses the same formula, so nodes and lines coincide.
  CorLine(Map.Cx * (A.X / A.D + 1) + Map.Sx, Map.Cy * (A.Z / A.D + 1) + Map.Sy,
          Map.Cx * (B.X / B.D + 1) + Map.Sx, Map.Cy * (B.Z / B.D + 1) + Map.Sy);
}

}  // namespace

// The 16 is more than a four-bit half of a T3DPoint can hold, so these lines carry whole
// coordinates. ShowModel draws them after the model's own lines.
const TEXLine ExLines[4] = {
    {0, 0, 16, 0, 0, 16},
    {0, 0, 16, 15, 0, 16},
    {0, 0, 16, 0, 15, 16},
    {0, 15, 16, 15, 15, 16},
};

// ---------------------------------------------------------------------------------------------
// Geometry helpers.

double Arctg(double X, double Y) {
  double a;
  // The branches split the plane along its diagonals. The larger coordinate is then the divisor,
  // which keeps the quotient within -1 to 1 and, with the origin taken out here, never divides by
  // zero.
  if (X == 0 && Y == 0)
    a = 0;
  else if (X >= Y && X >= -Y)
    a = Rtl::ArcTan(Y / X);
  else if (Y > X && Y > -X)
    a = Pi / 2 - Rtl::ArcTan(X / Y);
  else if (X <= Y && X <= -Y)
    a = Pi + Rtl::ArcTan(Y / X);
  else
    a = 3 * Pi / 2 - Rtl::ArcTan(X / Y);
  while (a <= 2 * Pi) a = a + 2 * Pi;
  while (a > 0) a = a - 2 * Pi;
  return a;
}

// Squared distance from P to the segment AB, not to the endless line. For P (3, 4), A (0, 0) and B
// (10, 0) both end tests are positive, c is 40, and 1600 / 100 gives 16.
double DistLine(double PX, double PY, double AX, double AY, double BX, double BY) {
  // A product of zero or less means that P lies before A, so A is nearest. Equal ends also leave
  // here with product 0, which keeps the division below from meeting a zero length.
  if ((PX - AX) * (BX - AX) + (PY - AY) * (BY - AY) <= 0) return (PX - AX) * (PX - AX) + (PY - AY) * (PY - AY);
  if ((PX - BX) * (AX - BX) + (PY - BY) * (AY - BY) <= 0) return (PX - BX) * (PX - BX) + (PY - BY) * (PY - BY);
  const double c = (AX - PX) * (BY - PY) - (BX - PX) * (AY - PY);
  return c * c / ((AX - BX) * (AX - BX) + (AY - BY) * (AY - BY));
}

// L packs a whole line: the high four bits of each byte are one end, the low four the other, so X
// = 0x0F runs from 0 to 15. P is a plain unpacked node. The result is a squared distance.
double SqrDist(T3DPoint P, T3DPoint L) {
  const Longint ax = L.X >> 4, ay = L.Y >> 4, az = L.Z >> 4;
  const Longint bx = L.X & 15, by = L.Y & 15, bz = L.Z & 15;
  const Longint px = P.X, py = P.Y, pz = P.Z;
  // As in DistLine, a line whose ends are equal returns here, before the division by its length.
  if ((bx - ax) * (ax - px) + (by - ay) * (ay - py) + (bz - az) * (az - pz) >= 0)
    return static_cast<double>((px - ax) * (px - ax) + (py - ay) * (py - ay) + (pz - az) * (pz - az));
  if ((ax - bx) * (bx - px) + (ay - by) * (by - py) + (az - bz) * (bz - pz) >= 0)
    return static_cast<double>((px - bx) * (px - bx) + (py - by) * (py - by) + (pz - bz) * (pz - bz));
  // |(A - P) x (B - P)|^2 / |A - B|^2
  const Longint ux = ax - px, uy = ay - py, uz = az - pz;
  const Longint vx = bx - px, vy = by - py, vz = bz - pz;
  const Longint cx = uy * vz - uz * vy, cy = uz * vx - ux * vz, cz = ux * vy - uy * vx;
  // The sum stays exact in integers. With coordinates 0 to 15 a cross component is at most 450 in
  // size, so n is at most 607500.
  const Longint n = cx * cx + cy * cy + cz * cz;
  const Longint l = (ax - bx) * (ax - bx) + (ay - by) * (ay - by) + (az - bz) * (az - bz);
  return static_cast<double>(n) / static_cast<double>(l);
}

// ---------------------------------------------------------------------------------------------
// Plan view of the editor.

void ShowMap(Integer X1, Integer Y1, Integer X2, Integer Y2) {
  StandShow(X1, Y1, X2, Y2, Map.ShX, Map.ShY, static_cast<double>(Map.Scale), false);
}

// Returns true only when a vertex was caught, and only then sets SX and SY. X and Y are set in
// every case, clamped to the map.
Boolean GetRealMXY(Integer MX, Integer MY, Integer& X, Integer& Y, Integer& SX, Integer& SY) {
  const int Scale = Map.Scale;
  // Half a scale step is added to round to the nearest unit: at scale 4, 7 pixels from Corner give
  // (7 + 2) / 4 = 2. Scale must not be zero.
  const int X0 = (MX - Corner + Scale / 2) / Scale + Map.ShX;
  const int Y0 = (MY - Corner + Scale / 2) / Scale + Map.ShY;
  X = Clamp(X0, 0, MaxCoord);
  Y = Clamp(Y0, 0, MaxCoord);
  if (!Map.Snap || Scale > 4) return false;
  if (Map.Grid == gmSmall && Scale == 1) {
    // Kept inside the map: near the east or south border the rounding would pass 9999.
    X = Clamp((X0 + 5) / 10 * 10, 0, MaxCoord);
    // The grid takes the nearest ten, so 1234 becomes 1230 and 1235 becomes 1240. It returns
    // before the vertex search, so grid and vertices never compete.
    Y = Clamp((Y0 + 5) / 10 * 10, 0, MaxCoord);
    return false;
  }
  const Longint Limit = PickRadius();
  // Starting Best at the limit makes one comparison serve for both reach and nearest. Since it is
  // strict, the earlier of two equally near points wins.
  Longint Best = Limit;
  auto Visit = [&](Integer CX, Integer CY) {
    // Distances use the raw X0 and Y0, because X and Y change with each better candidate.
    const Longint d = SqrSum32(X0 - CX, Y0 - CY);
    if (d < Best) {
      Best = d;
      X = CX;
      Y = CY;
    }
  };
  const TMap& D = *Map.DataL;
  int Lines = D.Count;
  // The last line is left out during aLine, otherwise the search could catch that record's own
  // ends. The start, the finish and the last object are left out likewise under their own actions.
  // An empty table gives -1 and the loop does not run.
  if (Map.Action == aLine) --Lines;
  for (int i = 0; i < Lines; ++i) {
    const TLine& L = D.Lines[i];
    Visit(L.X1, L.Y1);
    Visit(L.X2, L.Y2);
  }
  if (Map.Action != aStart) Visit(D.Start.X, D.Start.Y);
  if (Map.Action != aFinish) {
    Visit(D.Finish.X1, D.Finish.Y1);
    Visit(D.Finish.X2, D.Finish.Y2);
    Visit(D.Finish.X1, D.Finish.Y2);
    Visit(D.Finish.X2, D.Finish.Y1);
  }
  const TObjects& O = *Map.DataO;
  int Objects = O.Count;
  if (Map.Action == aObject) --Objects;
  for (int i = 0; i < Objects; ++i) {
    const TOneObject Ob = O.Points[i];
    Visit(Ob.X, Ob.Y);
  }
  if (Best < Limit) {
    // The inverse of the conversion at the top, so the caller gets the screen position of the
    // vertex instead of the mouse's.
    SX = static_cast<Integer>((X - Map.ShX) * Scale + Corner);
    SY = static_cast<Integer>((Y - Map.ShY) * Scale + Corner);
    return true;
  }
  return false;
}

// Takes the first line in table order within the radius, measured to the whole segment, and stores
// -1 when there is none.
void SelNearestLine(Integer X, Integer Y) {
  const Longint r = PickRadius();
  const TMap& D = *Map.DataL;
  for (int i = 0; i < D.Count; ++i) {
    const TLine& L = D.Lines[i];
    if (DistLine(X, Y, L.X1, L.Y1, L.X2, L.Y2) < r) {
      Map.SelectedLine = static_cast<Integer>(i);
      return;
    }
  }
  Map.SelectedLine = -1;
}

// Closes the gap and keeps the order, so later lines drop by one index. Map.SelectedLine and the
// drag marks refer to indexes and are not adjusted here.
void Delete(Integer Index) {
  TMap& D = *Map.DataL;
  if (Index < 0 || Index >= D.Count) return;
  for (int i = Index; i < D.Count - 1; ++i) D.Lines[i] = D.Lines[i + 1];
  --D.Count;
}

// Goes by table order and returns -1 when nothing is in reach.
Integer FirstObjectNear(Integer X, Integer Y) {
  const Longint r = PickRadius();
  const TObjects& O = *Map.DataO;
  for (int i = 0; i < O.Count; ++i) {
    const TOneObject Ob = O.Points[i];
    if (Caught(X, Y, Ob.X, Ob.Y, r)) return static_cast<Integer>(i);
  }
  return -1;
}

void DelNearestO(Integer X, Integer Y) {
  const Integer i = FirstObjectNear(X, Y);
  if (i < 0) return;
  TObjects& O = *Map.DataO;
  for (int j = i; j < O.Count - 1; ++j) O.Points[j] = O.Points[j + 1];
  --O.Count;
}

// With First set, everything within the radius is marked and pulled onto the point. Later calls
// ignore distance and move only what is marked, so a fast mouse cannot drop a vertex. Lines and
// objects must keep their indexes between the calls.
void SnapNearestVertexes(Integer X, Integer Y, Boolean First) {
  TMap& D = *Map.DataL;
  TObjects& O = *Map.DataO;
  TRectangle& F = D.Finish;
  if (First) {
    // Each byte covers four lines, so five lines clear two bytes. Marks left from an earlier drag
    // would otherwise move too.
    for (int i = 0; i < (D.Count + 3) / 4; ++i) Map.SnapLine[i] = 0;
    Map.SnapStartFin = 0;
    for (int i = 0; i < (O.Count + 7) / 8; ++i) Map.SnapObj[i] = 0;
    const Longint r = PickRadius();
    for (int i = 0; i < D.Count; ++i) {
      TLine& L = D.Lines[i];
      if (Caught(X, Y, L.X1, L.Y1, r)) {
        L.X1 = X;
        L.Y1 = Y;
        SetMark(Map.SnapLine, 2 * i);
      }
      // Tested apart from the first end, so both ends of a short line can be caught together.
      if (Caught(X, Y, L.X2, L.Y2, r)) {
        L.X2 = X;
        L.Y2 = Y;
        SetMark(Map.SnapLine, 2 * i + 1);
      }
    }
    if (Caught(X, Y, D.Start.X, D.Start.Y, r)) {
      D.Start.X = X;
      D.Start.Y = Y;
      Map.SnapStartFin |= 0x10;
    }
    // Each test sees the moves before it. With the mouse at (100, 100), radius 32, X1 = 104, Y1 =
    // 100 and Y2 = 105, the first corner sets X1 to 100. The second then measures 25 and is
    // caught, though it was 41 before.
    for (const TCorner& C : FinishCorners)
      if (Caught(X, Y, F.*C.X, F.*C.Y, r)) {
        F.*C.X = X;
        F.*C.Y = Y;
        Map.SnapStartFin |= C.Bit;
      }
    for (int i = 0; i < O.Count; ++i) {
      TOneObject& Ob = O.Points[i];
      if (Caught(X, Y, Ob.X, Ob.Y, r)) {
        Ob.X = X;
        Ob.Y = Y;
        SetMark(Map.SnapObj, i);
      }
    }
    return;
  }
  for (int i = 0; i < D.Count; ++i) {
    // A mark byte holds both ends of four lines: most are empty while one vertex moves.
    if ((i & 3) == 0 && Map.SnapLine[i >> 2] == 0) {
      // The loop's own increment makes this a step of four: from 4 to 7, then to 8.
      i += 3;
      continue;
    }
    TLine& L = D.Lines[i];
    if (GetMark(Map.SnapLine, 2 * i)) {
      L.X1 = X;
      L.Y1 = Y;
    }
    if (GetMark(Map.SnapLine, 2 * i + 1)) {
      L.X2 = X;
      L.Y2 = Y;
    }
  }
  // Bit 0x10 stands for the start, the low four bits for the finish corners.
  if (Map.SnapStartFin & 0x10) {
    D.Start.X = X;
    D.Start.Y = Y;
  }
  for (const TCorner& C : FinishCorners)
    if (Map.SnapStartFin & C.Bit) {
      F.*C.X = X;
      F.*C.Y = Y;
    }
  for (int i = 0; i < O.Count; ++i)
    if (GetMark(Map.SnapObj, i)) {
      TOneObject& Ob = O.Points[i];
      Ob.X = X;
      Ob.Y = Y;
    }
}

// True while either end takes part in the drag. Index must be a valid line.
Boolean LineMarked(Integer Index) {
  return GetMark(Map.SnapLine, 2 * Index) || GetMark(Map.SnapLine, 2 * Index + 1);
}

// Clears the whole arrays whatever the current counts are, so lines or objects added later start
// unmarked.
void ClearMarks() {
  for (Byte& B : Map.SnapLine) B = 0;
  Map.SnapStartFin = 0;
  for (Byte& B : Map.SnapObj) B = 0;
}

// ---------------------------------------------------------------------------------------------
// Model view of the model editor.

void SetRot() {
  RotCos = Rtl::Cos(Map.Rotation);
  RotSin = Rtl::Sin(Map.Rotation);
}

void CorLine(double X1, double Y1, double X2, double Y2) {
  // Ends close to the viewer can project very far out. Such a line is dropped whole, before its
  // values are rounded and narrowed to Integer.
  auto Huge = [](double V) { return V >= 10000 || V <= -10000; };
  if (Huge(X1) || Huge(Y1) || Huge(X2) || Huge(Y2)) return;
  const Longint x1 = Rtl::Round(X1), y1 = Rtl::Round(Y1), x2 = Rtl::Round(X2), y2 = Rtl::Round(Y2);
  // A line seen end on would shrink to one pixel, so a small circle marks it.
  if (x1 == x2 && y1 == y2)
    VGAGraph::Circle(static_cast<Integer>(x1), static_cast<Integer>(y1), 2, 15);
  else
    VGAGraph::ExLine(X1, Y1, X2, Y2, 15);
}

void ShowModel(Boolean WithNodes) {
  const TModels& M = *Map.DataM;
  if (Map.ActiveModel >= 0 && Map.ActiveModel < MaxModels) {
    const T3DModel& Model = M.Models[Map.ActiveModel];
    // The stored count is capped, so a larger one cannot read past the line array.
    const int Count = Model.Count < MaxModelLines ? Model.Count : MaxModelLines;
    for (int k = 0; k < Count; ++k) {
      const T3DPoint L = Model.Lines[k];
      ShowSegment(Transform(L.X >> 4, L.Y >> 4, L.Z >> 4), Transform(L.X & 15, L.Y & 15, L.Z & 15));
    }
  }
  for (const TEXLine& E : ExLines) ShowSegment(Transform(E.X_1, E.Y_1, E.Z_1), Transform(E.X_2, E.Y_2, E.Z_2));
  if (!WithNodes) return;
  for (Integer X = 0; X <= 15; ++X)
    for (Integer Z = 0; Z <= 15; ++Z) {
      // Where leaves P unset when it returns false, so P is used only after true. Map.Level picks
      // the one layer of 16 by 16 nodes shown.
      VGACtrls::TPoint P;
      if (Where(X, Map.Level, Z, P)) VGAGraph::PutPixel(P.X, P.Y, 15);
    }
}

Boolean Where(Integer X, Integer Y, Integer Z, VGACtrls::TPoint& P) {
  const TViewPoint V = Transform(X, Y, Z);
  // Must come before the division by V.D. P stays unchanged on both failing returns.
  if (V.D <= L2) return false;
  const double px = Map.Cx * (V.X / V.D + 1), py = Map.Cy * (V.Z / V.D + 1);
  // Tested before the window origin is added. With Map.Cx = 100, values from 0 up to but not
  // including 202 pass.
  if (px < 0 || px >= 2 * (Map.Cx + 1) || py < 0 || py >= 2 * (Map.Cy + 1)) return false;
  P.X = static_cast<Integer>(Rtl::Round(px) + Map.Sx);
  P.Y = static_cast<Integer>(Rtl::Round(py) + Map.Sy);
  return true;
}

// Works from the capped count and writes it back less one, so the stored count is within the limit
// afterwards.
void DeleteLine(Integer Model, Integer Index) {
  if (Model < 0 || Model >= MaxModels) return;
  T3DModel& M = Map.DataM->Models[Model];
  const int Count = M.Count < MaxModelLines ? M.Count : MaxModelLines;
  if (Index < 0 || Index >= Count) return;
  for (int i = Index; i < Count - 1; ++i) M.Lines[i] = M.Lines[i + 1];
  M.Count = static_cast<Byte>(Count - 1);
}

// Whole records move down, so every model after Index gets a new number. Map.ActiveModel is not
// adjusted here.
void DeleteModel(Integer Index) {
  TModels& M = *Map.DataM;
  const int Count = M.Count < MaxModels ? M.Count : MaxModels;
  if (Index < 0 || Index >= Count) return;
  for (int i = Index; i < Count - 1; ++i) M.Models[i] = M.Models[i + 1];
  M.Count = static_cast<Byte>(Count - 1);
}

}  // namespace Models
