// Collisions of the bus with the map's lines, the far-line marks and the finish test.
#include "bus/busobj.h"

#include <cmath>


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

// Squared distance from (X, Y) to L, or to the nearer of its ends for an arch.
inline double PointDist(double X, double Y, const TExLine& L, Boolean Arc) {
  if (Arc) {
    const double d1 = Sq(X - L.X1) + Sq(Y - L.Y1);
    const double d2 = Sq(X - L.X2) + Sq(Y - L.Y2);
    return d1 < d2 ? d1 : d2;
  }
  // (P - A) . (B - A) <= 0: A is the nearest point; (P - B) . (A - B) <= 0: B is.
  if ((X - L.X1) * (L.X2 - L.X1) + (Y - L.Y1) * (L.Y2 - L.Y1) <= 0) return Sq(X - L.X1) + Sq(Y - L.Y1);
  if ((X - L.X2) * (L.X1 - L.X2) + (Y - L.Y2) * (L.Y1 - L.Y2) <= 0) return Sq(X - L.X2) + Sq(Y - L.Y2);
  const double Cross = (L.X1 - X) * (L.Y2 - Y) - (L.X2 - X) * (L.Y1 - Y);
  return Sq(Cross) / (Sq(L.X1 - L.X2) + Sq(L.Y1 - L.Y2));
}

inline double SegmentDist(const TExLine& L1, const Models::TLine& L2) {
  TExLine M;
  M.X1 = L2.X1;
  M.Y1 = L2.Y1;
  M.X2 = L2.X2;
  M.Y2 = L2.Y2;
  const Boolean Arc = IsArc(L2.Kind);
  double d = PointDist(L1.X1, L1.Y1, M, Arc);
  double e = PointDist(L1.X2, L1.Y2, M, Arc);
  if (e < d) d = e;
  e = PointDist(M.X2, M.Y2, L1, false);
  if (e < d) d = e;
  e = PointDist(M.X1, M.Y1, L1, false);
  if (e < d) d = e;
  // A bus lying across a line touches it even when no end comes near the other segment; only an
  // arch's beam lets it pass. Crossing segments have an end within the bus's length of the other.
  if (!Arc && d > 0 && d <= Sq(L1.X1 - L1.X2) + Sq(L1.Y1 - L1.Y2) && ProperlyCross(L1, M)) d = 0;
  return d;
}

// Bounds of the bus segment, to sort out lines that are plainly near or plainly far without
// measuring them. The decisions equal those of the full measure: the squared distance between
// two boxes is a lower bound of the segments' measure, the squared span of both boxes an upper
// bound, and the slack covers rounding many times over.
struct TBox {
  double XL, XH, YL, YH;
};

inline TBox BoxOf(const TExLine& S) {
  return {S.X1 < S.X2 ? S.X1 : S.X2, S.X1 < S.X2 ? S.X2 : S.X1, S.Y1 < S.Y2 ? S.Y1 : S.Y2, S.Y1 < S.Y2 ? S.Y2 : S.Y1};
}

constexpr double FarLimit = 360000;       // 600 m, squared
constexpr double SurelyFar = FarLimit * (1 + 1e-9) + 1;
constexpr double SurelyNear = FarLimit * (1 - 1e-9) - 1;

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

double Dist(double X, double Y, const TExLine& L, Boolean Arc) { return PointDist(X, Y, L, Arc); }

double DistL(const TExLine& L1, const Models::TLine& L2) { return SegmentDist(L1, L2); }

Boolean Crash(double X_, double Y_, double Angle_) {
  const TExLine Seg = BusSegment(X_, Y_, Angle_);
  if (OutsideMap()) return true;
  Models::TMap& M = *Models::Map.DataL;
  const double W2 = Bus.LWidth * Bus.LWidth;
  const double Touch = W2 * (1 + 1e-9) + 1e-6;
  const TBox B = BoxOf(Seg);
  const int Count = M.Count < Models::MaxLines ? M.Count : Models::MaxLines;
  // Whole-metre bounds beyond which a line is more than 600.5 m away along one axis.
  const bool Finite = B.XL > -1e6 && B.XH < 1e6 && B.YL > -1e6 && B.YH < 1e6;  // false for NaN
  const int fxl = Finite ? static_cast<int>(std::floor(B.XL - 600.5)) : -100000;
  const int fxh = Finite ? static_cast<int>(std::ceil(B.XH + 600.5)) : 100000;
  const int fyl = Finite ? static_cast<int>(std::floor(B.YL - 600.5)) : -100000;
  const int fyh = Finite ? static_cast<int>(std::ceil(B.YH + 600.5)) : 100000;
  Boolean Result = false;
  for (int i = 0; i < Count; ++i) {
    Models::TLine& L = M.Lines[i];
    const bool Away = (L.X1 < fxl && L.X2 < fxl) | (L.X1 > fxh && L.X2 > fxh) | (L.Y1 < fyl && L.Y2 < fyl) |
                      (L.Y1 > fyh && L.Y2 > fyh);
    L.Kind = static_cast<Byte>((L.Kind & 0x7F) | (Away && Finite ? Models::kFar : 0));
    if (Away && Finite) continue;
    const double lxl = L.X1 < L.X2 ? L.X1 : L.X2, lxh = L.X1 < L.X2 ? L.X2 : L.X1;
    const double lyl = L.Y1 < L.Y2 ? L.Y1 : L.Y2, lyh = L.Y1 < L.Y2 ? L.Y2 : L.Y1;
    const double gx = lxl > B.XH ? lxl - B.XH : (B.XL > lxh ? B.XL - lxh : 0);
    const double gy = lyl > B.YH ? lyl - B.YH : (B.YL > lyh ? B.YL - lyh : 0);
    const double Low = gx * gx + gy * gy;
    if (Low >= SurelyFar) {
      L.Kind = static_cast<Byte>(L.Kind | Models::kFar);
      continue;
    }
    if (Low > Touch) {
      const double sx = (lxh > B.XH ? lxh : B.XH) - (lxl < B.XL ? lxl : B.XL);
      const double sy = (lyh > B.YH ? lyh : B.YH) - (lyl < B.YL ? lyl : B.YL);
      if (sx * sx + sy * sy < SurelyNear) continue;  // near, and too far to touch
    }
    const double d = SegmentDist(Seg, L);
    if (d < FarLimit) {
      if (W2 > d) Result = true;
    } else {
      L.Kind = static_cast<Byte>(L.Kind | Models::kFar);
    }
  }
  return Result;
}

namespace {

// The lines that may come within the record check's 40 m box while the bus stays near the
// point they were gathered around. The box test is then made on these alone. They are
// gathered afresh when the bus leaves the area, when the line table or its count changes and
// after every BusInit (a new run; lines do not move during a run).
struct TNearLines {
  const Models::TMap* Table = nullptr;
  int Count = -1;
  std::uint32_t Run = 0;
  double CX = 0, CY = 0;
  int N = 0;
  Integer Index[Models::MaxLines];
};
TNearLines Near;
constexpr double NearMove = 100;             // how far the bus may go from the centre
constexpr double NearHalf = 20 + NearMove + 1;  // half size of the gathered area

}  // namespace

std::uint32_t RunCounter = 0;

Boolean FastCrash(double X_, double Y_, double Angle_) {
  const TExLine Seg = BusSegment(X_, Y_, Angle_);
  if (OutsideMap()) return true;
  const Models::TMap& M = *Models::Map.DataL;
  const double W2 = Bus.LWidth * Bus.LWidth;
  const double Xl = Bus.X - 20, Xh = Bus.X + 20, Yl = Bus.Y - 20, Yh = Bus.Y + 20;
  const int Count = M.Count < Models::MaxLines ? M.Count : Models::MaxLines;
  Boolean Result = false;
  if (!(Bus.X == Bus.X && Bus.Y == Bus.Y)) {
    // No position to filter by: every line is measured.
    for (int i = 0; i < Count; ++i)
      if (W2 > SegmentDist(Seg, M.Lines[i])) Result = true;
    return Result;
  }
  if (Near.Table != &M || Near.Count != Count || Near.Run != RunCounter || Bus.X - Near.CX > NearMove ||
      Near.CX - Bus.X > NearMove || Bus.Y - Near.CY > NearMove || Near.CY - Bus.Y > NearMove) {
    Near.Table = &M;
    Near.Count = Count;
    Near.Run = RunCounter;
    Near.CX = Bus.X;
    Near.CY = Bus.Y;
    const double AXl = Bus.X - NearHalf, AXh = Bus.X + NearHalf, AYl = Bus.Y - NearHalf, AYh = Bus.Y + NearHalf;
    Near.N = 0;
    for (int i = 0; i < Count; ++i) {
      const Models::TLine& L = M.Lines[i];
      const bool Out = (L.X1 <= AXl && L.X2 <= AXl) | (L.X1 >= AXh && L.X2 >= AXh) | (L.Y1 <= AYl && L.Y2 <= AYl) |
                       (L.Y1 >= AYh && L.Y2 >= AYh);
      Near.Index[Near.N] = static_cast<Integer>(i);
      Near.N += Out ? 0 : 1;
    }
  }
  for (int k = 0; k < Near.N; ++k) {
    const Models::TLine& L = M.Lines[Near.Index[k]];
    if (L.X1 <= Xl && L.X2 <= Xl) continue;
    if (L.X1 >= Xh && L.X2 >= Xh) continue;
    if (L.Y1 <= Yl && L.Y2 <= Yl) continue;
    if (L.Y1 >= Yh && L.Y2 >= Yh) continue;
    if (W2 > SegmentDist(Seg, L)) Result = true;
  }
  return Result;
}

Boolean Win() {
  const Models::TRectangle& R = Models::Map.DataL->Finish;
  return R.X1 <= Bus.X && Bus.X <= R.X2 && R.Y1 <= Bus.Y && Bus.Y <= R.Y2 && Bus.Speed == 0;
}

}  // namespace BusObj
