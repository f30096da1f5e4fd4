// Both real-coordinate lines against a plain per-pixel rendering of their rule, on random short
// and long lines (far outside the screen too) and on the cases that once went wrong.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>
#include <utility>

#include "graphics/colgraph.h"
#include "graphics/vgagraph.h"
#include "platform/platform.h"

namespace {

using Pixels = std::set<std::pair<long, long>>;

long R(long double v) { return static_cast<long>(std::nearbyintl(v)); }

// The rule of a real line, one pixel per step of the major coordinate, the step added each time.
// Exact: the minor coordinate starts on the exact line at the first rounded position (256-colour
// line), else from the end point's own value (16-colour line). Keep decides which points show.
template <typename K>
Pixels Plain(long double X1, long double Y1, long double X2, long double Y2, bool Exact, K Keep) {
  Pixels out;
  const auto plot = [&](long x, long y) {
    if (x >= -32768 && x <= 32767 && y >= -32768 && y <= 32767 && Keep(x, y)) out.insert({x, y});
  };
  long double Dx = std::fabs(X1 - X2), Dy = std::fabs(Y1 - Y2);
  if (Dx == 0 && Dy == 0) {
    plot(R(X1), R(Y1));
    return out;
  }
  const bool xMajor = Dy < Dx;
  if (!xMajor) {
    std::swap(X1, Y1);
    std::swap(X2, Y2);
    std::swap(Dx, Dy);
  }
  if (X2 < X1) {
    std::swap(X1, X2);
    std::swap(Y1, Y2);
  }
  const long a = R(X1), b = R(X2);
  long double v = Exact ? (a * (Y2 - Y1) + Y1 * X2 - Y2 * X1) / Dx : Y1;
  const long double step = (Y2 - Y1) / Dx;
  for (long x = a; x <= b; ++x) {
    if (x < 0 || x > 639) {  // off both screens: only the sum goes on
      v = v + step;
      continue;
    }
    if (xMajor)
      plot(x, R(v));
    else
      plot(R(v), x);
    v = v + step;
  }
  return out;
}

// The pixels of colour C, read from the planes directly (a line leaves few pixels set).
Pixels DrawnVga(int C) {
  Pixels out;
  for (long i = 0; i < 38400; ++i) {
    const int any = VGAGraph::Buffer[0][i] | VGAGraph::Buffer[1][i] | VGAGraph::Buffer[2][i] | VGAGraph::Buffer[3][i];
    if (any == 0) continue;
    for (int bit = 0; bit < 8; ++bit) {
      const int m = 0x80 >> bit;
      if (!(any & m)) continue;
      int c = 0;
      for (int p = 0; p < 4; ++p)
        if (VGAGraph::Buffer[p][i] & m) c |= 1 << p;
      if (c == C) out.insert({(i % 80) * 8 + bit, i / 80});
    }
  }
  return out;
}

Pixels DrawnCol(int C) {
  Pixels out;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x)
      if (ColGraph::Buffer[y * 320 + x] == C) out.insert({x, y});
  return out;
}

struct Line {
  long double X1, Y1, X2, Y2;
};

// Short lines around the screen, and long ones starting far before it (tens to hundreds of thousands of
// pixels), with fractional ends.
std::vector<Line> RandomLines(unsigned Seed, int N, double W, double H) {
  std::mt19937 g(Seed);
  std::uniform_real_distribution<double> u(0, 1);
  std::vector<Line> out;
  for (int i = 0; i < N; ++i) {
    const double far = i % 3 == 0 ? 2e5 : (i % 3 == 1 ? 2e4 : 0);
    const auto at = [&](double span) { return (u(g) * (span + 2 * far + 40) - far - 20); };
    const auto q = [&](double v) { return i % 5 == 0 ? std::round(v) + 0.5 : v; };  // some ends on halves
    out.push_back({q(at(W)), q(at(H)), q(u(g) * W), q(u(g) * H)});
  }
  return out;
}

TEST(ExLine, SixteenColourLineIsItsPlainRule) {
  Platform::InitHeadless("", false);
  VGAGraph::UnitInit();
  VGAGraph::InitGraph(VGAGraph::VGA_640X480);
  std::vector<Line> lines = {{-5022, 272, 128, 97}, {0.4L, 0, 2.6L, 0}, {5, 5, 5, 5}, {-3e6L, 10, 600, 470}};
  for (auto& l : RandomLines(11, 1500, 640, 480)) lines.push_back(l);
  int i = 0;
  for (const auto& l : lines) {
    VGAGraph::ClearBuffer();
    VGAGraph::WinMinX = 0, VGAGraph::WinMinY = 0, VGAGraph::WinMaxX = 639, VGAGraph::WinMaxY = 479;
    VGAGraph::ExLine(l.X1, l.Y1, l.X2, l.Y2, 5);
    const auto want = Plain(l.X1, l.Y1, l.X2, l.Y2, false, [](long x, long y) { return x > 0 && x < 639 && y > 0 && y < 479; });
    ASSERT_EQ(DrawnVga(5), want) << "line " << i << ": " << static_cast<double>(l.X1) << ", " << static_cast<double>(l.Y1)
                                 << " - " << static_cast<double>(l.X2) << ", " << static_cast<double>(l.Y2);
    ++i;
  }
  // The case that the one-multiplication jump got wrong.
  VGAGraph::ClearBuffer();
  VGAGraph::ExLine(-5022, 272, 128, 97, 5);
  EXPECT_EQ(VGAGraph::GetPixel(25, 100), 5);
  EXPECT_EQ(VGAGraph::GetPixel(25, 101), 0);
  VGAGraph::CloseGraph();
}

TEST(ExLine, TwoHundredFiftySixColourLineIsItsPlainRule) {
  Platform::InitHeadless("", false);
  ColGraph::Copy = Rtl::TProgram::Game;
  ColGraph::UnitInit();
  ColGraph::InitGraph();
  // A window smaller than the screen, as the race view's instruments see it.
  ColGraph::WMinX = 10, ColGraph::WMinY = 5, ColGraph::WMaxX = 300, ColGraph::WMaxY = 190;
  std::vector<Line> lines = {{-5022, 172, 128, 97}, {0.4L, 0, 2.6L, 0}, {-2e6L, -1e6L, 319, 199}};
  for (auto& l : RandomLines(12, 1500, 320, 200)) lines.push_back(l);
  int i = 0;
  for (const auto& l : lines) {
    ColGraph::ClearBuffer();
    ColGraph::ExLine(static_cast<double>(l.X1), static_cast<double>(l.Y1), static_cast<double>(l.X2),
                     static_cast<double>(l.Y2), 5);
    const auto want = Plain(static_cast<double>(l.X1), static_cast<double>(l.Y1), static_cast<double>(l.X2),
                            static_cast<double>(l.Y2), true,
                            [](long x, long y) { return x >= 10 && x <= 300 && y >= 5 && y <= 190; });
    ASSERT_EQ(DrawnCol(5), want) << "line " << i;
    ++i;
  }
  ColGraph::CloseGraph();
}

}  // namespace
