// The cockpit of the race view: steering wheel, pedals, the gear indicator of each bus model,
// the time display and the minimap in the top-right corner.
#include <algorithm>

#include "game/vorkat.h"
#include "graphics/colgraph.h"
#include "platform/platform.h"

namespace Vorkat {

namespace {

using ColGraph::FastBar;
using ColGraph::HorLine;
using ColGraph::VertLine;

// A filled bar cut to the screen: only its on-screen pixels are drawn.
void Bar(int X1, int Y1, int X2, int Y2, Byte Color) {
  // The corners may come in either order; sorting them first is what lets the clamps and the test
  // below work.
  if (X1 > X2) std::swap(X1, X2);
  if (Y1 > Y2) std::swap(Y1, Y2);
  X1 = std::max(X1, 0), Y1 = std::max(Y1, 0);
  X2 = std::min(X2, 319), Y2 = std::min(Y2, 199);
  // A bar wholly off the screen ends up with crossed edges, e.g. X 325..330 becomes 325..319, and
  // is dropped here before FastBar sees it.
  if (X1 > X2 || Y1 > Y2) return;
  FastBar(static_cast<Integer>(X1), static_cast<Integer>(Y1), static_cast<Integer>(X2), static_cast<Integer>(Y2), Color);
}

// The lever's gate positions (offsets from (a, b)) for gears -1..6 of models 0, 1 and 4;
// {0, 0, false} where the gate has no such gear.
struct TGate {
  int dx, dy;
  bool Has;
};
// The row is DrawGearLever's m (models 0, 1, 4), the column is gear + 1. Model 1 in gear 2 reads
// column 3, {0, -13}: the knob stands 13 pixels above the base.
constexpr TGate Gates[3][8] = {
    {{4, -13, true}, {-2, -5, true}, {4, 4, true}, {0, -13, true}, {0, 4, true}, {-4, -13, true}, {-4, 4, true}, {-8, -13, true}},
    {{-6, 4, true}, {-4, -5, true}, {-6, -13, true}, {0, -13, true}, {0, 4, true}, {4, 4, true}, {4, -13, true}, {0, 0, false}},
    {{-8, -13, true}, {2, -5, true}, {-4, 4, true}, {-4, -13, true}, {0, 4, true}, {0, -13, true}, {4, 4, true}, {4, -13, true}},
};

// Saturates instead of wrapping: 40000 becomes 32767, so a far-off coordinate keeps its sign and
// its side of the screen.
Integer I16(long v) { return static_cast<Integer>(std::clamp<long>(v, -32768, 32767)); }

// The own bus or the opponent's on the minimap.
void MinimapBus(const BusObj::TBus& B, Byte Color) {
  using BusObj::Bus;
  const double dX = B.X - Bus.X, dY = B.Y - Bus.Y;
  // Written as a negated range, so a NaN distance also leaves here.
  if (!(-100 < dX && dX < 100 && -100 < dY && dY < 100)) return;
  // The own bus sits at (253, 55), with 3 pixels per map unit across and 2.5 down: dX = 10, dY =
  // -4 puts the circle at (283, 45).
  ColGraph::Circle(I16(Rtl::Round(3 * dX) + 253L), I16(Rtl::Round(2.5 * dY) + 55L), 2, Color);
  const double ca = Rtl::Cos(B.Angle), sa = Rtl::Sin(B.Angle), W = B.LWidth;
  const double Lf = B.LFor + W, Lb = -(B.LBack + W);
  // L runs along the heading and k = 1 or -1 picks the side, (-sa, ca) being the perpendicular.
  // The four calls below join the corners into the outline.
  auto SX = [&](double L, double k) { return 253 + 3 * (B.X + L * ca + k * W * -sa - Bus.X); };
  auto SY = [&](double L, double k) { return 55 + 2.5 * (B.Y + L * sa + k * W * ca - Bus.Y); };
  ColGraph::ExLine(SX(Lb, 1), SY(Lb, 1), SX(Lf, 1), SY(Lf, 1), Color);
  ColGraph::ExLine(SX(Lb, -1), SY(Lb, -1), SX(Lf, -1), SY(Lf, -1), Color);
  ColGraph::ExLine(SX(Lb, 1), SY(Lb, 1), SX(Lb, -1), SY(Lb, -1), Color);
  ColGraph::ExLine(SX(Lf, 1), SY(Lf, 1), SX(Lf, -1), SY(Lf, -1), Color);
}

}  // namespace

void DrawCockpit(Integer X, Integer Y) {
  using BusObj::Bus;
  const Byte c = 246;
  ColGraph::Ellipse(X, Y, 24, 20, c);
  // The two spokes lie 1 radian either side of t. At Rt = 0 they end about 19.7 pixels left and
  // right of the hub and 10.5 above it, just inside the rim.
  const double t = 4 * BusObj::Rt;
  ColGraph::ExLine(X, Y, X + 23.4 * Rtl::Sin(t - 1), Y - 19.5 * Rtl::Cos(t - 1), c);
  ColGraph::ExLine(X, Y, X + 23.4 * Rtl::Sin(t + 1), Y - 19.5 * Rtl::Cos(t + 1), c);
  const double Acc = BusObj::Acc;
  // Wide sums: a pedal value far out of range gives a saturated rounding.
  long accTop = Y + 25L, brakeTop = Y + 25L;
  // One value drives both pedals, and pressing lowers the top while the bottom stays at Y + 40.
  // Acc = 0.5 puts accTop at Y + 30, Acc = -0.5 does the same to brakeTop.
  if (Acc > 0)
    accTop = Y + 25L + Rtl::Round(10 * Acc);
  else
    brakeTop = Y + 25L - Rtl::Round(10 * Acc);
  const Integer bottom = static_cast<Integer>(Y + 40);
  auto Pedal = [&](int x1, int x2, long top) { ColGraph::FastRectangle(I16(x1), I16(top), I16(x2), bottom, c); };
  if (Bus.Auto >= 1) {
    Pedal(X - 16, X - 6, brakeTop);
    Pedal(X + 6, X + 14, accTop);
  } else {
    Pedal(X - 6, X + 4, brakeTop);
    Pedal(X + 16, X + 24, accTop);
    // This pedal runs the other way: HydK = 1 gives the full height, top at Y + 25, and 0 the
    // lowest, top at Y + 35.
    Pedal(X - 26, X - 16, Y + 35L - Rtl::Round(10 * Bus.HydK));
  }
  if (Bus.Name == 3 || Bus.Name == 4)
    DrawGearLever(210, 190);
  else
    DrawGearLever(230, 190);
}

void DrawGearLever(Integer A, Integer B) {
  using BusObj::Bus;
  const int a = A, b = B;
  const int g = Bus.ManualIndex, n = Bus.CountT;
  switch (Bus.Name) {
    case 0:
    case 1:
    case 4: {
      const int m = Bus.Name == 0 ? 0 : Bus.Name == 1 ? 1 : 2;
      // The range test must come before the lookup, since g + 1 indexes 8 columns. A gear without
      // a gate draws neither knob nor stick.
      if (g < -1 || g > 6 || !Gates[m][g + 1].Has) return;
      const int p = a + Gates[m][g + 1].dx, q = b + Gates[m][g + 1].dy;
      Bar(p - 1, q - 1, p + 1, q + 1, 246);
      ColGraph::Line(A, static_cast<Integer>(b - 5), static_cast<Integer>(p), static_cast<Integer>(q), 246);
      break;
    }
    case 2:
      if (Bus.Auto == 1) {
        // Gear n stands at a - 2 and lower gears go left in steps of 5; with n = 3, gear 1 covers
        // a - 12..a - 9.
        for (int i = 1; i <= n; ++i)
          Bar(a - 2 + 5 * (i - n), b - 2, a + 1 + 5 * (i - n), b + 2, g == i ? 118 : 164);
        Bar(a + 3, b - 2, a + 6, b + 2, g == 0 ? 6 : 4);
        Bar(a + 8, b - 2, a + 11, b + 2, g == -1 ? 118 : 164);
      } else {
        auto Button = [&](int x1, int x2, bool Pressed) {
          if (Pressed)
            Bar(x1, b - 2, x2, b + 1, 182);
          else
            Bar(x1, b - 3, x2, b + 2, 182);
        };
        // The order is reversed here: the leftmost button is gear n and gear 1 stands next to the
        // button for 0. A pressed button is 4 rows high instead of 6.
        for (int i = 1; i <= n; ++i) Button(a - 3 + 6 * (i - n), a + 1 + 6 * (i - n), g == n + 1 - i);
        Button(a + 3, a + 7, g == 0);
        Button(a + 9, a + 13, g == -1);
      }
      break;
    case 3:
      Bar(a - 7, b - 2, a - 4, b + 2, g > 0 ? 246 : 164);
      Bar(a - 2, b - 2, a + 1, b + 2, g == 0 ? 6 : 4);
      Bar(a + 3, b - 2, a + 6, b + 2, g == -1 ? 118 : 36);
      break;
    case 5: {
      const int e = a - 5 - 4 * n;
      for (int side : {-1, 1}) {
        const int far = b + 2 * side, near = b + side;
        HorLine(I16(e), I16(a - 4), I16(far), 246);
        HorLine(I16(a - 4), I16(a - 1), I16(near), 246);
        HorLine(I16(a - 1), I16(a + 2), I16(far), 246);
        HorLine(I16(a + 2), I16(a + 5), I16(near), 246);
        HorLine(I16(a + 5), I16(a + 8), I16(far), 246);
      }
      VertLine(I16(e), I16(b - 2), I16(b + 2), 246);
      VertLine(I16(a + 8), I16(b - 2), I16(b + 2), 246);
      // Gear n puts the knob at a - 8, each lower one 4 pixels further left; with n = 4, gear 1 is
      // at a - 20, just inside the slot's left end a - 21.
      const int k = g > 0 ? a - 8 + 4 * (g - n) : g == 0 ? a - 1 : a + 5;
      Bar(k, b - 3, k + 3, b + 3, 246);
      break;
    }
    default:
      break;
  }
}

void DrawClock() {
  Longint t = 0;
  if (IsTime == 1) {
    if (Gamer != nullptr) t = Rtl::Trunc(Gamer->Time);
  } else {
    t = Rtl::Trunc(Platform::Ticks() * 0.05492549321979919);
  }
  // t is in whole seconds: 3725 shows as 1, 2 and 5.
  ColGraph::OutNumberXY(280, 194, t / 3600, 2, 246);
  ColGraph::OutNumberXY(292, 194, (t / 60) % 60, 2, 246);
  ColGraph::OutNumberXY(304, 194, t % 60, 2, 246);
}

void DrawMinimap() {
  using BusObj::Bus;
  HorLine(187, 319, 110, 246);
  VertLine(187, 0, 110, 246);
  if (IsMap == 2) FastBar(188, 0, 319, 109, 8);
  // Drawing is confined to the minimap from here on; the last two lines of the function widen the
  // bounds again, so an early return between them would leave later drawing cut.
  ColGraph::WMinX = 188;
  ColGraph::WMaxY = 109;
  const double bx = Bus.X, by = Bus.Y;
  auto Side = [&](double X1, double Y1, double X2, double Y2, Byte Color) {
    // A wall is skipped when both ends lie 30 units or more off on the same side. The window
    // reaches about 22 units each way (66 / 3, 55 / 2.5), so no visible wall is lost.
    if ((X1 <= bx - 30 && X2 <= bx - 30) || (X1 >= bx + 30 && X2 >= bx + 30)) return;
    if ((Y1 <= by - 30 && Y2 <= by - 30) || (Y1 >= by + 30 && Y2 >= by + 30)) return;
    ColGraph::ExLine(253 + 3 * (X1 - bx), 55 + 2.5 * (Y1 - by), 253 + 3 * (X2 - bx), 55 + 2.5 * (Y2 - by), Color);
  };
  if (Models::Map.DataL != nullptr) {
    const Models::TMap& D = *Models::Map.DataL;
    const int n = std::clamp<int>(D.Count, 0, Models::MaxLines);
    for (int i = 0; i < n; ++i) {
      const Models::TLine& L = D.Lines[i];
      if ((L.Kind & 3) != 3) Side(L.X1, L.Y1, L.X2, L.Y2, 245);
    }
  }
  for (const TSide& S : FinishSides) Side(S.X1, S.Y1, S.X2, S.Y2, 80);
  // Bus numbers 0..4 are real opponents; the menu stores 5 for none.
  if (TrRacer != nullptr && TrRacer->Bus < 5) MinimapBus(RacerBus, 44);
  MinimapBus(Bus, 54);
  // Bit 3 of the tick count makes the arrow blink: 8 ticks shown, 8 hidden.
  if ((Platform::Ticks() & 8) == 0) {
    ColGraph::Circle(253, 55, 1, 6);
    const double ca = Rtl::Cos(Bus.Angle), sa = Rtl::Sin(Bus.Angle), W = Bus.LWidth, F = Bus.LFor;
    const double tx = 253 + 3 * (F * ca), ty = 55 + 2.5 * (F * sa);
    ColGraph::ExLine(253, 55, tx, ty, 6);
    for (double k : {0.7, -0.7}) {
      const double bx2 = (F - 2 * W) * ca + k * W * -sa, by2 = (F - 2 * W) * sa + k * W * ca;
      ColGraph::ExLine(253 + 3 * bx2, 55 + 2.5 * by2, tx, ty, 6);
    }
  }
  ColGraph::WMinX = 0;
  ColGraph::WMaxY = 199;
}

}  // namespace Vorkat
