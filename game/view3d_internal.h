// The race view's own helpers, shared by the renderer and the effects: projection of a point,
// clipping at the eye plane, fog colours and the stepping of a segment over the screen.
#pragma once

#include <algorithm>
#include <cmath>

#include "game/vorkat.h"
#include "graphics/colgraph.h"

namespace Vorkat::View {

// Rtl::Round, HRound and LRound inline, for the work done per column and per pixel: the same
// results (nearest with ties to even, ceiling, floor; saturated to the 32-bit range; NaN 0).
// Inside the range, adding and taking away 1.5 * 2^52 rounds to the nearest whole number, ties
// to even, exactly as the run time's rounding does.
inline Longint Nearest(double x) {
  if (!(x > -2147483648.0 && x < 2147483647.0)) return Rtl::Round(x);
  // Not folded away: the build keeps floating-point arithmetic as written.
  constexpr double Big = 6755399441055744.0;
  return static_cast<Longint>((x + Big) - Big);
}
inline Longint Floor(double x) {
  if (!(x > -2147483648.0 && x < 2147483647.0)) return Rtl::LRound(x);
  const Longint t = static_cast<Longint>(x);
  return t - (x < static_cast<double>(t));
}
inline Longint Ceil(double x) {
  if (!(x > -2147483648.0 && x < 2147483647.0)) return Rtl::HRound(x);
  const Longint t = static_cast<Longint>(x);
  return t + (x > static_cast<double>(t));
}

// A projected end: lateral u, depth d, height value z; after ClipToEye also column x, scale h.
struct TEnd {
  double u = 0, d = 0, z = 0;
  double x = 0, h = 0;
  bool Clipped = false;  // cut at depth 0.15
};

// Walls and objects that no column would show are passed over without their per-column and
// per-pixel work (true); false does that work anyway, for checking that the frames agree.
extern bool SpareHidden;

// The ramp colour of a pixel of whole scale H: base + 8 is the full fog.
Byte FogColor(Byte Base, Longint H);
// False when both ends lie 0.3 or less in front of the eye; otherwise an end nearer than 0.15
// is moved along the line to depth 0.15 (u and z taken at that depth) and both ends get x, h.
bool ClipToEye(TEnd& A, TEnd& B);
// An object segment or an edge of the opponent's box between two world points with z-values.
void Segment3D(double X1, double Y1, double Z1, double X2, double Y2, double Z2);

// Steps from (X1, Y1) to (X2, Y2) on the screen (Y a row offset from the horizon, H the scale)
// along the longer extent, over its on-screen part only, each step's position from its index:
// Plot(column, row offset, scale). Ends on one screen point give one point.
template <class F>
void Step(double X1, double Y1, double H1, double X2, double Y2, double H2, F&& Plot) {
  const double ax = std::fabs(X2 - X1), ay = std::fabs(Y2 - Y1);
  if (ax > ay) {
    if (ax < 0.2) {
      Plot(Nearest(X1), Y1, H1);
      return;
    }
    Longint c0 = Ceil(std::min(X1, X2)), c1 = Floor(std::max(X1, X2));
    if (c0 < 0) c0 = 0;
    if (c1 > 319) c1 = 319;
    for (Longint c = c0; c <= c1; ++c)
      Plot(c, Y1 + (c - X1) * (Y2 - Y1) / (X2 - X1), H1 + (c - X1) * (H2 - H1) / (X2 - X1));
  } else {
    if (ay == 0) {
      Plot(Nearest(X1), Y1, H1);
      return;
    }
    Longint r0 = Ceil(std::min(Y1, Y2)), r1 = Floor(std::max(Y1, Y2));
    if (r0 < -100) r0 = -100;
    if (r1 > 99) r1 = 99;
    for (Longint r = r0; r <= r1; ++r)
      Plot(Nearest(X1 + (r - Y1) * (X2 - X1) / (Y2 - Y1)), static_cast<double>(r),
           H1 + (r - Y1) * (H2 - H1) / (Y2 - Y1));
  }
}

}  // namespace Vorkat::View
