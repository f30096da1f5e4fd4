// Collisions of the bus with the map's lines, the far-line marks and the finish test.
#include "bus/busobj.h"

namespace BusObj {

namespace {

inline Boolean IsArc(Byte Kind) { return Kind == 3 || Kind == 7 || Kind == 11 || Kind == 15; }

inline double Sq(double x) { return x * x; }

// Sign of the turn a -> b -> c: +1, -1 or 0 when the three points are in line.
inline int Turn(double ax, double ay, double bx, double by, double cx, double cy) {
  const double c = (bx - ax) * (cy - ay) - (cx - ax) * (by - ay);
  return c > 0 ? 1 : (c < 0 ? -1 : 0);
}

// The two segments cross at a point inside both (not merely touching at an end or in line).
Boolean ProperlyCross(const TExLine& A, const TExLine& B) {
  const int d1 = Turn(A.X1, A.Y1, A.X2, A.Y2, B.X1, B.Y1);
  const int d2 = Turn(A.X1, A.Y1, A.X2, A.Y2, B.X2, B.Y2);
  const int d3 = Turn(B.X1, B.Y1, B.X2, B.Y2, A.X1, A.Y1);
  const int d4 = Turn(B.X1, B.Y1, B.X2, B.Y2, A.X2, A.Y2);
  return d1 * d2 < 0 && d3 * d4 < 0;
}

inline Boolean OutsideMap() { return Bus.X > 9999 || Bus.X < 0 || Bus.Y > 9999 || Bus.Y < 0; }

}  // namespace

TExLine BusSegment(double X_, double Y_, double Angle_) {
  const double c = Rtl::Cos(Angle_);
  const double s = Rtl::Sin(Angle_);
  TExLine L;
  L.X1 = X_ + c * Bus.LFor;
  L.Y1 = Y_ + s * Bus.LFor;
  L.X2 = X_ - c * Bus.LBack;
  L.Y2 = Y_ - s * Bus.LBack;
  return L;
}

double Dist(double X, double Y, const TExLine& L, Boolean Arc) {
  const double d1 = Sq(X - L.X1) + Sq(Y - L.Y1);
  const double d2 = Sq(X - L.X2) + Sq(Y - L.Y2);
  if (Arc) return d1 < d2 ? d1 : d2;
  // (P - A) . (B - A) <= 0: A is the nearest point.
  if ((X - L.X1) * (L.X2 - L.X1) + (Y - L.Y1) * (L.Y2 - L.Y1) <= 0) return d1;
  if ((X - L.X2) * (L.X1 - L.X2) + (Y - L.Y2) * (L.Y1 - L.Y2) <= 0) return d2;
  const double Cross = (L.X1 - X) * (L.Y2 - Y) - (L.X2 - X) * (L.Y1 - Y);
  return Sq(Cross) / (Sq(L.X1 - L.X2) + Sq(L.Y1 - L.Y2));
}

double DistL(const TExLine& L1, const Models::TLine& L2) {
  TExLine M;
  M.X1 = L2.X1;
  M.Y1 = L2.Y1;
  M.X2 = L2.X2;
  M.Y2 = L2.Y2;
  const Boolean Arc = IsArc(L2.Kind);
  double d = Dist(L1.X1, L1.Y1, M, Arc);
  double e = Dist(L1.X2, L1.Y2, M, Arc);
  if (e < d) d = e;
  e = Dist(M.X2, M.Y2, L1, false);
  if (e < d) d = e;
  e = Dist(M.X1, M.Y1, L1, false);
  if (e < d) d = e;
  // A bus lying across a line touches it even when no end comes near the other segment;
  // only an arch's beam lets it pass.
  if (!Arc && d > 0 && ProperlyCross(L1, M)) d = 0;
  return d;
}

Boolean Crash(double X_, double Y_, double Angle_) {
  const TExLine Seg = BusSegment(X_, Y_, Angle_);
  if (OutsideMap()) return true;
  Models::TMap& M = *Models::Map.DataL;
  const double W2 = Bus.LWidth * Bus.LWidth;
  Boolean Result = false;
  for (Integer i = 0; i < M.Count; ++i) {
    Models::TLine& L = M.Lines[i];
    L.Kind = static_cast<Byte>(L.Kind & 0x7F);
    const double d = DistL(Seg, L);
    if (d < 360000) {
      if (W2 > d) Result = true;
    } else {
      L.Kind = static_cast<Byte>(L.Kind | Models::kFar);
    }
  }
  return Result;
}

Boolean FastCrash(double X_, double Y_, double Angle_) {
  const TExLine Seg = BusSegment(X_, Y_, Angle_);
  if (OutsideMap()) return true;
  const Models::TMap& M = *Models::Map.DataL;
  const double W2 = Bus.LWidth * Bus.LWidth;
  const double Xl = Bus.X - 20, Xh = Bus.X + 20, Yl = Bus.Y - 20, Yh = Bus.Y + 20;
  Boolean Result = false;
  for (Integer i = 0; i < M.Count; ++i) {
    const Models::TLine& L = M.Lines[i];
    if (L.X1 <= Xl && L.X2 <= Xl) continue;
    if (L.X1 >= Xh && L.X2 >= Xh) continue;
    if (L.Y1 <= Yl && L.Y2 <= Yl) continue;
    if (L.Y1 >= Yh && L.Y2 >= Yh) continue;
    if (W2 > DistL(Seg, L)) Result = true;
  }
  return Result;
}

Boolean Win() {
  const Models::TRectangle& R = Models::Map.DataL->Finish;
  return R.X1 <= Bus.X && Bus.X <= R.X2 && R.Y1 <= Bus.Y && Bus.Y <= R.Y2 && Bus.Speed == 0;
}

}  // namespace BusObj
