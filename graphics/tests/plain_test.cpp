// The fast drawing routines against plain renderings of their rules, point by point through
// the screens' own pixel routines, on random cases around and far beyond the window: the same
// bytes in the buffer.
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "graphics/colgraph.h"
#include "graphics/vgagraph.h"
#include "platform/platform.h"

namespace {

// Bresenham's walk as the rule gives it: Plot gets every point from (X1, Y1) to (X2, Y2).
template <typename F>
void PlainBresenham(long long X1, long long Y1, long long X2, long long Y2, F Plot) {
  const long long DX = std::llabs(X2 - X1), DY = std::llabs(Y2 - Y1);
  const long long NX = X1 > X2 ? -1 : 1, NY = Y1 > Y2 ? -1 : 1;
  long long x = X1, y = Y1;
  Plot(x, y);
  if (DX > DY) {
    long long D = 2 * DY - DX;
    while (x != X2) {
      x += NX;
      if (D < 0) {
        D += 2 * DY;
      } else {
        y += NY;
        D += 2 * (DY - DX);
      }
      Plot(x, y);
    }
  } else {
    long long D = 2 * DX - DY;
    while (y != Y2) {
      y += NY;
      if (D < 0) {
        D += 2 * DX;
      } else {
        x += NX;
        D += 2 * (DX - DY);
      }
      Plot(x, y);
    }
  }
}

template <typename F>
void PlainCircle(long X, long Y, long R, F Plot) {
  long i = 0, j = R, D = 3 - 2 * R;
  while (i <= j) {
    for (long sx : {-1, 1})
      for (long sy : {-1, 1}) {
        Plot(X + sx * i, Y + sy * j);
        Plot(X + sx * j, Y + sy * i);
      }
    if (D < 0) {
      D += 4 * i + 6;
    } else {
      D += 4 * (i - j) + 10;
      --j;
    }
    ++i;
  }
}

bool Fits16(long long X, long long Y) { return X >= -32768 && X <= 32767 && Y >= -32768 && Y <= 32767; }

void VgaWinPlot(long long X, long long Y, Rtl::Byte C) {
  if (Fits16(X, Y)) VGAGraph::WinPutPixel(static_cast<Rtl::Integer>(X), static_cast<Rtl::Integer>(Y), C);
}

// Fills the planes with a pattern of Seed: painting must set and clear bits alike.
void Noise(unsigned Seed) {
  std::mt19937 g(Seed);
  for (int p = 0; p < 4; ++p)
    for (int i = 0; i < 38400; ++i) VGAGraph::Buffer[p][i] = static_cast<Rtl::Byte>(g());
}

std::vector<Rtl::Byte> Planes() {
  std::vector<Rtl::Byte> out;
  for (int p = 0; p < 4; ++p) out.insert(out.end(), VGAGraph::Buffer[p], VGAGraph::Buffer[p] + 38400);
  return out;
}

// A random window, sometimes the whole screen, sometimes reaching beyond it.
void RandomVgaWindow(std::mt19937& G) {
  std::uniform_int_distribution<int> x(-20, 660), y(-20, 500);
  int a = x(G), b = x(G), c = y(G), d = y(G);
  if (G() % 4 == 0) a = 0, b = 639, c = 0, d = 479;
  VGAGraph::WinMinX = static_cast<Rtl::Integer>(std::min(a, b));
  VGAGraph::WinMaxX = static_cast<Rtl::Integer>(std::max(a, b));
  VGAGraph::WinMinY = static_cast<Rtl::Integer>(std::min(c, d));
  VGAGraph::WinMaxY = static_cast<Rtl::Integer>(std::max(c, d));
}

// An end near the screen, or (Far) anywhere within +-Far.
long long End(std::mt19937& G, long Size, long long Far) {
  if (Far > 0 && G() % 3 == 0) return std::uniform_int_distribution<long long>(-Far, Far)(G);
  return std::uniform_int_distribution<long long>(-60, Size + 60)(G);
}

class Plain : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { Platform::InitHeadless("", false); }
};

TEST_F(Plain, SixteenColourLinesAndCirclesAreTheirPlainWalks) {
  VGAGraph::UnitInit();
  VGAGraph::InitGraph(VGAGraph::VGA_640X480);
  std::mt19937 g(21);
  for (int n = 0; n < 3000; ++n) {
    RandomVgaWindow(g);
    const Rtl::Byte c = static_cast<Rtl::Byte>(1 + g() % 15);
    const int kind = n % 3;
    // Lines with 16-bit ends, lines with ends far beyond (up to a million pixels), circles.
    const long long x1 = End(g, 640, kind == 1 ? 1000000 : 0), y1 = End(g, 480, kind == 1 ? 1000000 : 0);
    const long long x2 = End(g, 640, kind == 1 ? 1000000 : 0), y2 = End(g, 480, kind == 1 ? 1000000 : 0);
    const long r = static_cast<long>(g() % 40);
    const auto fast = [&] {
      if (kind == 0)
        VGAGraph::Line(static_cast<Rtl::Integer>(x1), static_cast<Rtl::Integer>(y1), static_cast<Rtl::Integer>(x2),
                       static_cast<Rtl::Integer>(y2), c);
      else if (kind == 1)
        VGAGraph::LongLine(static_cast<Rtl::Longint>(x1), static_cast<Rtl::Longint>(y1), static_cast<Rtl::Longint>(x2),
                           static_cast<Rtl::Longint>(y2), c);
      else
        VGAGraph::Circle(static_cast<Rtl::Integer>(x1), static_cast<Rtl::Integer>(y1), static_cast<Rtl::Integer>(r), c);
    };
    const auto plain = [&] {
      const auto plot = [&](long long x, long long y) { VgaWinPlot(x, y, c); };
      if (kind == 2)
        PlainCircle(static_cast<long>(x1), static_cast<long>(y1), r, plot);
      else
        PlainBresenham(x1, y1, x2, y2, plot);
    };
    // On a background of every colour (the pixels painted and left alone both count).
    Noise(static_cast<unsigned>(n));
    fast();
    const auto got = Planes();
    Noise(static_cast<unsigned>(n));
    plain();
    ASSERT_EQ(got, Planes()) << "case " << n << ": " << x1 << ", " << y1 << " - " << x2 << ", " << y2 << " r " << r
                             << " window " << VGAGraph::WinMinX << ", " << VGAGraph::WinMinY << " - "
                             << VGAGraph::WinMaxX << ", " << VGAGraph::WinMaxY;
  }
  // Circles whose outermost points lie just inside, on and just outside each side of a window
  // and of the screen.
  const struct {
    int MinX, MinY, MaxX, MaxY;
  } windows[] = {{100, 80, 300, 200}, {0, 0, 639, 479}, {-20, -20, 660, 500}};
  for (const auto& w : windows)
    for (int side = 0; side < 4; ++side)
      for (int off = -1; off <= 1; ++off) {
        VGAGraph::WinMinX = static_cast<Rtl::Integer>(w.MinX), VGAGraph::WinMinY = static_cast<Rtl::Integer>(w.MinY);
        VGAGraph::WinMaxX = static_cast<Rtl::Integer>(w.MaxX), VGAGraph::WinMaxY = static_cast<Rtl::Integer>(w.MaxY);
        const long r = 6, cx = (std::max(w.MinX, 0) + std::min(w.MaxX, 639)) / 2;
        const long cy = (std::max(w.MinY, 0) + std::min(w.MaxY, 479)) / 2;
        const long edge[4] = {std::max(w.MinX, 0) + r + off, std::min(w.MaxX, 639) - r - off,
                              std::max(w.MinY, 0) + r + off, std::min(w.MaxY, 479) - r - off};
        const long x = side < 2 ? edge[side] : cx, y = side < 2 ? cy : edge[side];
        VGAGraph::ClearBuffer();
        VGAGraph::Circle(static_cast<Rtl::Integer>(x), static_cast<Rtl::Integer>(y), static_cast<Rtl::Integer>(r), 9);
        const auto got = Planes();
        VGAGraph::ClearBuffer();
        PlainCircle(x, y, r, [](long long px, long long py) { VgaWinPlot(px, py, 9); });
        ASSERT_EQ(got, Planes()) << "circle at " << x << ", " << y << " in window " << w.MinX << ", " << w.MinY;
      }
  VGAGraph::CloseGraph();
}

// A batch paints what direct painting does: random scenes of every 16-colour routine, on a
// random background, drawn once directly and once in a batch whose rectangle is the window,
// part of it, beyond the screen or elsewhere; reading a pixel halfway ends the batch there.
TEST_F(Plain, SixteenColourBatchPaintsWhatDirectPaintingDoes) {
  VGAGraph::UnitInit();
  VGAGraph::InitGraph(VGAGraph::VGA_640X480);
  // A font of its own: every glyph row has bits set.
  for (int c = 0; c < 256; ++c)
    for (int r = 0; r < 8; ++r) (*VGAGraph::Chars)[c][r] = static_cast<Rtl::Byte>(c * 37 + r * 91 + 1);
  std::mt19937 g(23);
  std::uniform_real_distribution<double> u(0, 1);
  for (int n = 0; n < 400; ++n) {
    RandomVgaWindow(g);
    int bx1 = VGAGraph::WinMinX, by1 = VGAGraph::WinMinY, bx2 = VGAGraph::WinMaxX, by2 = VGAGraph::WinMaxY;
    if (n % 3 == 1) {
      bx1 = static_cast<int>(End(g, 640, 0)), bx2 = static_cast<int>(End(g, 640, 0));
      by1 = static_cast<int>(End(g, 480, 0)), by2 = static_cast<int>(End(g, 480, 0));
    }
    const int read = n % 5 == 0 ? static_cast<int>(g() % 40) : -1;  // the step that reads a pixel
    const int fill = n % 2 ? static_cast<int>(g() % 16) : -1;          // a batch that starts with a bar
    const std::mt19937 scene = g;
    std::vector<Rtl::Byte> planes[2];
    for (int batch = 0; batch < 2; ++batch) {
      std::mt19937 h = scene;
      Noise(static_cast<unsigned>(n));
      const auto B = [](int v) { return static_cast<Rtl::Integer>(v); };
      if (batch)
        VGAGraph::BeginBatch(B(bx1), B(by1), B(bx2), B(by2), B(fill));
      else if (fill >= 0)
        VGAGraph::Bar(B(bx1), B(by1), B(bx2), B(by2), static_cast<Rtl::Byte>(fill));
      for (int step = 0; step < 40; ++step) {
        const Rtl::Byte c = static_cast<Rtl::Byte>(h() % 16);
        const auto I = [](long long v) { return static_cast<Rtl::Integer>(v); };
        const long long x1 = End(h, 640, 0), y1 = End(h, 480, 0), x2 = End(h, 640, 0), y2 = End(h, 480, 0);
        const long long far = h() % 2 ? 100000 : 2147483647;  // ends up to the 32-bit limits
        switch (h() % 12) {
          case 0: VGAGraph::Line(I(x1), I(y1), I(x2), I(y2), c); break;
          case 1:
            VGAGraph::LongLine(static_cast<Rtl::Longint>(End(h, 640, far)), static_cast<Rtl::Longint>(End(h, 480, far)),
                               static_cast<Rtl::Longint>(x2), static_cast<Rtl::Longint>(y2), c);
            break;
          case 2: VGAGraph::ExLine(x1 + u(h), y1 + u(h), x2 + u(h), y2 + u(h), c); break;
          case 3: VGAGraph::Circle(I(x1), I(y1), static_cast<Rtl::Integer>(h() % 30), c); break;
          case 4: VGAGraph::PutPixel(I(x1), I(y1), c); break;
          case 5: VGAGraph::WinPutPixel(I(x1), I(y1), c); break;
          case 6: VGAGraph::FillOfsPixel(I(x1), I(y1), static_cast<Rtl::Byte>(h()), c); break;
          case 7: VGAGraph::VertLine(I(x1), I(y1), I(y2), c); break;
          case 8: VGAGraph::HorLine(I(x1), I(x2), I(y1), c); break;
          case 9: VGAGraph::Bar(I(x1), I(y1), I(x2), I(y2), c); break;
          case 10: VGAGraph::Rectangle(I(x1), I(y1), I(x2), I(y2), c); break;
          default:
            VGAGraph::Italic = h() % 2;
            VGAGraph::OutTextXY(I(x1), I(y1), "12345", c);
            VGAGraph::DownTextXY(I(x2), I(y2), "ab", c);
            VGAGraph::Italic = false;
            break;
        }
        if (step == read) {
          const Rtl::Byte seen = VGAGraph::GetPixel(I(x2), I(y2));  // ends a batch: later steps paint directly
          EXPECT_LT(seen, 16);
        }
      }
      if (batch) VGAGraph::EndBatch();
      planes[batch] = Planes();
    }
    ASSERT_EQ(planes[0], planes[1]) << "scene " << n << " batch " << bx1 << ", " << by1 << " - " << bx2 << ", " << by2
                                    << " window " << VGAGraph::WinMinX << ", " << VGAGraph::WinMinY << " - "
                                    << VGAGraph::WinMaxX << ", " << VGAGraph::WinMaxY;
  }
  VGAGraph::CloseGraph();
}

// A list of lines paints what the plain walk of each line paints, one after another: in a batch
// that holds the window or not, lines seen whole of every length, lines crossing the window's
// edge and lines far beyond it.
TEST_F(Plain, SixteenColourLineListsAreTheirPlainWalks) {
  VGAGraph::UnitInit();
  VGAGraph::InitGraph(VGAGraph::VGA_640X480);
  std::mt19937 g(29);
  const auto paint = [](const std::vector<VGAGraph::TLongLine>& L, bool Batch) {
    if (Batch) VGAGraph::BeginBatch(VGAGraph::WinMinX, VGAGraph::WinMinY, VGAGraph::WinMaxX, VGAGraph::WinMaxY);
    VGAGraph::LongLines(L.data(), static_cast<int>(L.size()));
    if (Batch) VGAGraph::EndBatch();
  };
  const auto plain = [](const std::vector<VGAGraph::TLongLine>& L) {
    for (const auto& l : L) PlainBresenham(l.X1, l.Y1, l.X2, l.Y2, [&](long long x, long long y) { VgaWinPlot(x, y, l.Color); });
  };
  for (int n = 0; n < 300; ++n) {
    RandomVgaWindow(g);
    const bool batch = n % 4 != 3;
    std::vector<VGAGraph::TLongLine> lines(g() % 300);
    for (auto& l : lines) {
      const long long far = g() % 10 == 0 ? 20000 : 0;  // the plain walk goes all the way
      l.X1 = static_cast<Rtl::Longint>(End(g, 640, far));
      l.Y1 = static_cast<Rtl::Longint>(End(g, 480, far));
      const int len = g() % 3 == 0 ? 700 : 12;  // short lines like a minimap's, or across the screen
      l.X2 = static_cast<Rtl::Longint>(g() % 2 ? End(g, 640, far) : l.X1 + static_cast<int>(g() % (2 * len + 1)) - len);
      l.Y2 = static_cast<Rtl::Longint>(g() % 2 ? End(g, 480, far) : l.Y1 + static_cast<int>(g() % (2 * len + 1)) - len);
      l.Color = static_cast<Rtl::Byte>(g() % 16);
    }
    Noise(static_cast<unsigned>(n));
    paint(lines, batch);
    const auto got = Planes();
    Noise(static_cast<unsigned>(n));
    plain(lines);
    ASSERT_EQ(got, Planes()) << "list " << n << " of " << lines.size() << " lines, batch " << batch;
  }
  // The longest lines seen whole, every slope: from a corner across the whole screen, four at a
  // time (the same line, set up together).
  VGAGraph::WinMinX = VGAGraph::WinMinY = -1;
  VGAGraph::WinMaxX = 640;
  VGAGraph::WinMaxY = 480;
  for (int k = 0; k < 480 + 480; ++k) {
    const Rtl::Longint x2 = k < 480 ? 639 : k - 480, y2 = k < 480 ? k : 479;
    const std::vector<VGAGraph::TLongLine> four(4, VGAGraph::TLongLine{0, 0, x2, y2, 14});
    VGAGraph::ClearBuffer();
    paint(four, true);
    const auto got = Planes();
    VGAGraph::ClearBuffer();
    plain(four);
    ASSERT_EQ(got, Planes()) << "line to " << x2 << ", " << y2;
  }
  VGAGraph::CloseGraph();
}

// The ring sector's rule, row by row and column by column, through PutPixel.
void PlainFillPie(double X, double Y, double R1, double R2, double A1, double A2, Rtl::Byte Color) {
  const double s1 = 5 * Rtl::Sin(A1), c1 = 6 * Rtl::Cos(A1), s2 = 5 * Rtl::Sin(A2), c2 = 6 * Rtl::Cos(A2);
  const double H = 1.2 * R2;
  const auto q = [](double a, double b) { return std::fabs(b) > 0.001 ? a / b : (a > 0 ? 65535.0 : -65535.0); };
  for (Rtl::Longint i = Rtl::HRound(Y - R2); i <= Rtl::LRound(Y + R2); ++i) {
    const double dy = i - Y;
    const auto cross = [&](double c, double s) { return X + q(dy * c, s); };
    double L, R;
    if (s1 > 0 && s2 > 0) {
      L = Rtl::HRound(cross(c2, s2));
      R = Rtl::LRound(cross(c1, s1));
    } else if (s1 > 0) {
      L = -65535;
      R = i < Y ? Rtl::LRound(cross(c2, s2)) : Rtl::LRound(cross(c1, s1));
    } else if (s2 > 0) {
      L = i < Y ? Rtl::HRound(cross(c1, s1)) : Rtl::HRound(cross(c2, s2));
      R = 65535;
    } else {
      L = Rtl::HRound(cross(c1, s1));
      R = Rtl::LRound(cross(c2, s2));
    }
    if (X - H > R || R < 0 || X + H < L || L >= 320) continue;
    if (X - H > L) L = Rtl::LRound(X - H);
    if (L < 0) L = 0;
    if (X + H < R) R = Rtl::HRound(X + H);
    if (R >= 320) R = 319;
    for (long x = static_cast<long>(L); x <= static_cast<long>(R); ++x) {
      const double ddx = (x - X) * 5 / 6;
      const double d = dy * dy + ddx * ddx;
      if (R1 * R1 <= d && d <= R2 * R2 && i >= -32768 && i <= 32767)
        ColGraph::PutPixel(static_cast<Rtl::Integer>(x), static_cast<Rtl::Integer>(i), Color);
    }
  }
}

TEST_F(Plain, TwoHundredFiftySixColourLinesCirclesAndRingSectorsAreTheirPlainRules) {
  ColGraph::Copy = Rtl::TProgram::Game;
  ColGraph::UnitInit();
  ColGraph::InitGraph();
  std::mt19937 g(22);
  std::uniform_real_distribution<double> u(0, 1);
  std::vector<Rtl::Byte> got(64000);
  for (int n = 0; n < 3000; ++n) {
    std::uniform_int_distribution<int> wx(-10, 330), wy(-10, 210);
    int a = wx(g), b = wx(g), c = wy(g), d = wy(g);
    if (g() % 4 == 0) a = 0, b = 319, c = 0, d = 199;
    ColGraph::WMinX = static_cast<Rtl::Integer>(std::min(a, b));
    ColGraph::WMaxX = static_cast<Rtl::Integer>(std::max(a, b));
    ColGraph::WMinY = static_cast<Rtl::Integer>(std::min(c, d));
    ColGraph::WMaxY = static_cast<Rtl::Integer>(std::max(c, d));
    const Rtl::Byte colour = static_cast<Rtl::Byte>(1 + g() % 255);
    const int kind = n % 3;
    const long long x1 = End(g, 320, 0), y1 = End(g, 200, 0), x2 = End(g, 320, 0), y2 = End(g, 200, 0);
    // Ring sectors: centres around the screen, radii up to 60 (some rings empty, some reversed),
    // any angles, a few exactly on the axes.
    const double px = u(g) * 400 - 40, py = u(g) * 280 - 40;
    double r1 = u(g) * 40, r2 = r1 + u(g) * 30 - 5;
    if (n % 7 == 0) r1 = 0;
    double a1 = u(g) * 14 - 7, a2 = a1 + u(g) * 4 - 1;
    if (n % 11 == 0) a1 = 0, a2 = M_PI / 2;
    const auto fast = [&] {
      if (kind == 0)
        ColGraph::Line(static_cast<Rtl::Integer>(x1), static_cast<Rtl::Integer>(y1), static_cast<Rtl::Integer>(x2),
                       static_cast<Rtl::Integer>(y2), colour);
      else if (kind == 1)
        ColGraph::Circle(static_cast<Rtl::Integer>(x1), static_cast<Rtl::Integer>(y1),
                         static_cast<Rtl::Integer>(g() % 40), colour);
      else
        ColGraph::FillPie(px, py, r1, r2, a1, a2, colour);
    };
    ColGraph::ClearBuffer();
    std::mt19937 keep = g;  // the circle's radius is drawn again for the plain rendering
    fast();
    std::memcpy(got.data(), ColGraph::Buffer, 64000);
    ColGraph::ClearBuffer();
    g = keep;
    const auto put = [&](long long x, long long y) {
      if (Fits16(x, y)) ColGraph::PutPixel(static_cast<Rtl::Integer>(x), static_cast<Rtl::Integer>(y), colour);
    };
    if (kind == 0)
      PlainBresenham(x1, y1, x2, y2, put);
    else if (kind == 1)
      PlainCircle(static_cast<long>(x1), static_cast<long>(y1), static_cast<long>(g() % 40), put);
    else
      PlainFillPie(px, py, r1, r2, a1, a2, colour);
    ASSERT_EQ(0, std::memcmp(got.data(), ColGraph::Buffer, 64000))
        << "case " << n << " kind " << kind << ": " << x1 << ", " << y1 << " - " << x2 << ", " << y2 << " pie " << px
        << ", " << py << " r " << r1 << ".." << r2 << " a " << a1 << ".." << a2;
  }
  ColGraph::CloseGraph();
}

}  // namespace
