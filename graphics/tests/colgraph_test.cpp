// ColGraph: runs and clipping, the textured column, lines, circles, the ring sector, text with
// escapes, small digits, the screenshot file, the font file and the memory check.
#include "graphics/colgraph.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <utility>
#include <vector>

#include "graphics/tests/gfxtest.h"
#include "platform/platform.h"

using namespace ColGraph;
namespace fs = std::filesystem;

namespace {

using GfxTest::Pixels;
using GfxTest::ToScratch;

class ColGraphTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Platform::InitHeadless("", false);
    fs::current_path(VORKAT_GAME_DIR);
    Copy = Rtl::TProgram::Game;
    UnitInit();
    InitGraph();
    ClearBuffer();
  }
  void TearDown() override {
    CloseGraph();
    Copy = Rtl::TProgram::Game;
  }

  // Every pixel that is not colour 0.
  static Pixels Inked() {
    Pixels p;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 320; ++x)
        if (Buffer[y * 320 + x] != 0) p.insert({x, y});
    return p;
  }
  static std::vector<Byte> Frame() { return std::vector<Byte>(Buffer, Buffer + 64000); }
};

TEST(ColGraphRound, CeilingAndFloor) {
  struct Case { double x; Longint h, l; } cases[] = {
      {2.0, 2, 2}, {2.1, 3, 2}, {-2.1, -2, -3}, {2.9, 3, 2}, {-2.0, -2, -2}, {0.0, 0, 0}};
  for (auto c : cases) {
    EXPECT_EQ(HRound(c.x), c.h) << c.x;
    EXPECT_EQ(LRound(c.x), c.l) << c.x;
  }
}

TEST_F(ColGraphTest, InitGraphSetsLimitsWindowAndLoadsFont) {
  EXPECT_EQ(VideoSize, 64000);
  EXPECT_EQ(MaxX, 319);
  EXPECT_EQ(MaxY, 199);
  EXPECT_EQ(GetMaxX, 319);
  EXPECT_EQ(GetMaxY, 199);
  EXPECT_EQ(WMinX, 0);
  EXPECT_EQ(WMinY, 0);
  EXPECT_EQ(WMaxX, 319);
  EXPECT_EQ(WMaxY, 199);
  EXPECT_EQ(Platform::GetMode(), Platform::Mode::Col256);
  // 'A' has ink: the generated font was read from the current folder.
  int ink = 0;
  for (int r = 0; r < 8; ++r) ink += (*Chars)['A'][r] != 0;
  EXPECT_GT(ink, 3);
}

TEST_F(ColGraphTest, CloseGraphRestoresModeAndFreesMemory) {
  const Longint before = Rtl::MemAvail();
  CloseGraph();
  EXPECT_EQ(Rtl::MemAvail(), before + 64016 + 2048);
  EXPECT_EQ(Platform::GetMode(), static_cast<Platform::Mode>(StartMode));
  InitGraph();
  EXPECT_EQ(Rtl::MemAvail(), before);
}

TEST_F(ColGraphTest, RunsClipToTheScreen) {
  struct Case {
    const char* what;
    void (*draw)();
    int x1, y1, x2, y2;  // expected rectangle of ink, or x1 > x2 for none
  } cases[] = {
      {"VertLine(5, 250, -10)", [] { VertLine(5, 250, -10, 9); }, 5, 0, 5, 199},
      {"VertLine(320, 0, 10)", [] { VertLine(320, 0, 10, 9); }, 1, 0, 0, 0},
      {"VertLine(-1, 0, 10)", [] { VertLine(-1, 0, 10, 9); }, 1, 0, 0, 0},
      {"VertLine(7, 200, 300)", [] { VertLine(7, 200, 300, 9); }, 1, 0, 0, 0},
      {"VertLine(7, 3, 3)", [] { VertLine(7, 3, 3, 9); }, 7, 3, 7, 3},
      {"HorLine(-5, 3, 0)", [] { HorLine(-5, 3, 0, 9); }, 0, 0, 3, 0},
      {"HorLine(400, 300, 199)", [] { HorLine(400, 300, 199, 9); }, 300, 199, 319, 199},
      {"HorLine(0, 10, 200)", [] { HorLine(0, 10, 200, 9); }, 1, 0, 0, 0},
      {"HorLine(-32768, 32767, 5)", [] { HorLine(-32768, 32767, 5, 9); }, 0, 5, 319, 5},
  };
  for (auto& c : cases) {
    ClearBuffer();
    c.draw();
    Pixels want;
    for (int y = c.y1; y <= c.y2; ++y)
      for (int x = c.x1; x <= c.x2; ++x) want.insert({x, y});
    EXPECT_EQ(Inked(), want) << c.what;
  }
}

TEST_F(ColGraphTest, PutPixelHonoursTheWindowExceptInTheBlurTool) {
  // The game's and the editor's copies clip to the window.
  for (auto which : {Rtl::TProgram::Game, Rtl::TProgram::Editor}) {
    Copy = which;
    ClearBuffer();
    WMinX = 188;
    WMaxY = 109;
    PutPixel(100, 50, 3);
    PutPixel(200, 150, 3);
    PutPixel(200, 50, 3);
    PutPixel(188, 109, 3);
    EXPECT_EQ(Inked(), (Pixels{{200, 50}, {188, 109}})) << static_cast<int>(which);
  }

  // The blur tool's copy has no window but still stays on the screen.
  Copy = Rtl::TProgram::BlurTool;
  ClearBuffer();
  PutPixel(100, 150, 3);
  PutPixel(320, 0, 3);
  PutPixel(-1, 0, 3);
  PutPixel(0, 200, 3);
  PutPixel(319, 199, 3);
  EXPECT_EQ(Inked(), (Pixels{{100, 150}, {319, 199}}));
}

TEST_F(ColGraphTest, WindowBeyondTheScreenStillStaysInTheBuffer) {
  WMinX = -100;
  WMinY = -100;
  WMaxX = 1000;
  WMaxY = 1000;
  PutPixel(330, 199, 5);  // would run past the last row
  PutPixel(-5, 10, 5);    // would land at the end of row 9
  EXPECT_TRUE(Inked().empty());
  EXPECT_EQ(GetPixel(-1, 0), 0);
  EXPECT_EQ(GetPixel(320, 0), 0);
}

// A texel column whose colours are 100 + index, and a shading table that maps colour c at
// shade s to (c + s) mod 256, so a raw texel can never pass for a shaded one.
class TexturedTest : public ColGraphTest {
 protected:
  Byte tex[16];
  void SetUp() override {
    ColGraphTest::SetUp();
    for (int i = 0; i < 16; ++i) tex[i] = static_cast<Byte>(100 + i);
    for (int c = 0; c < 256; ++c)
      for (int s = 0; s < 32; ++s) Dark[c][s] = static_cast<Byte>(c + s + 1);
  }
  static int Texel(int y, int shade) { return GetPixel(10, y) - 1 - shade - 100; }
};

TEST_F(TexturedTest, EmptySpanAndOffScreenColumns) {
  TexturedVertLine(10, 20, 20, 4, 1, 0, 0, 199, tex);
  TexturedVertLine(-1, 0, 100, 4, 1, 0, 0, 199, tex);
  TexturedVertLine(320, 0, 100, 4, 1, 0, 0, 199, tex);
  TexturedVertLine(10, 200, 300, 4, 1, 0, 0, 199, tex);
  TexturedVertLine(10, -50, -1, 4, 1, 0, 0, 199, tex);
  EXPECT_TRUE(Inked().empty());
}

TEST_F(TexturedTest, TextureStaysAnchoredToTheUnclippedSpan) {
  // 200 rows, 16 texels: half of them lie above the screen, so row 0 shows texel 8.
  TexturedVertLine(10, 99, -100, 4, 1, 0, 0, 199, tex);
  EXPECT_EQ(Texel(0, 0), 8);
  EXPECT_EQ(Texel(99, 0), 15);
  EXPECT_EQ(GetPixel(10, 100), 0);
  // Texels never go backwards down the column and cover 8..15.
  std::set<int> seen;
  for (int y = 0; y <= 99; ++y) {
    seen.insert(Texel(y, 0));
    if (y > 0) {
      EXPECT_GE(Texel(y, 0), Texel(y - 1, 0)) << y;
    }
  }
  EXPECT_EQ(seen.size(), 8u);
}

TEST_F(TexturedTest, ClipRowsAndShade) {
  TexturedVertLine(10, 0, 199, 4, 1, 7, 20, 50, tex);
  for (int y = 0; y < 200; ++y) {
    if (y < 20 || y > 50) {
      EXPECT_EQ(GetPixel(10, y), 0) << y;
    } else {
      const int t = Texel(y, 7);
      EXPECT_TRUE(t >= 0 && t < 16) << "row " << y << " is not a shade-7 texel";
    }
  }
  // A bottom clip beyond the screen counts as 199.
  ClearBuffer();
  TexturedVertLine(10, 0, 100000, 4, 1, 0, -5, 100000, tex);
  EXPECT_NE(GetPixel(10, 199), 0);
  EXPECT_EQ(Inked().size(), 200u);
}

TEST_F(TexturedTest, RepeatsTileTheColumn) {
  // Four repeats of 16 texels over 64 rows: one texel a row, wrapping from 15 to 0.
  TexturedVertLine(10, 0, 63, 4, 4, 0, 0, 199, tex);
  for (int y = 2; y < 64; ++y) EXPECT_EQ(Texel(y, 0), (Texel(y - 1, 0) + 1) % 16) << y;
  // Far above the screen the counter runs past the texel count and still wraps.
  ClearBuffer();
  TexturedVertLine(10, -1000000, 199, 4, 3, 0, 0, 199, tex);
  for (int y = 0; y < 200; ++y) EXPECT_LT(static_cast<unsigned>(Texel(y, 0)), 16u) << y;
}

TEST_F(TexturedTest, CounterStepsOnlyWhenTheRemainderExceedsTheSpan) {
  // The remainder moves the counter on while it is greater than the span length, not when it
  // equals it: with as many texels as rows the first texel shows twice.
  struct Case {
    const char* what;
    Longint y1, y2;
    Word pow2, repeats;
    std::vector<int> texels;  // from row 0 down
  } cases[] = {
      {"16 texels over 8 rows", 0, 7, 4, 1, {0, 1, 3, 5, 7, 9, 11, 13}},
      {"16 texels over 16 rows", 0, 15, 4, 1, {0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}},
      {"4 texels over 6 rows", 0, 5, 2, 1, {0, 0, 1, 1, 2, 3}},
      {"8 texels over 6 rows, top 2 rows off the screen", -2, 3, 3, 1, {2, 3, 5, 6}},
  };
  for (const auto& c : cases) {
    ClearBuffer();
    TexturedVertLine(10, c.y1, c.y2, c.pow2, c.repeats, 0, 0, 199, tex);
    std::vector<int> got;
    for (int y = 0; y < 200 && GetPixel(10, y) != 0; ++y) got.push_back(Texel(y, 0));
    EXPECT_EQ(got, c.texels) << c.what;
  }
}

TEST_F(ColGraphTest, LinesPlotTheStatedPixels) {
  struct Case {
    const char* what;
    void (*draw)();
    Pixels want;
  } cases[] = {
      {"Line(0,0,3,1)", [] { Line(0, 0, 3, 1, 1); }, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
      {"Line(3,1,0,0)", [] { Line(3, 1, 0, 0, 1); }, {{3, 1}, {2, 1}, {1, 0}, {0, 0}}},
      {"Line(0,0,2,2)", [] { Line(0, 0, 2, 2, 1); }, {{0, 0}, {1, 1}, {2, 2}}},
      {"Line(5,5,5,5)", [] { Line(5, 5, 5, 5, 1); }, {{5, 5}}},
      {"Line(1,0,0,3)", [] { Line(1, 0, 0, 3, 1); }, {{1, 0}, {1, 1}, {0, 2}, {0, 3}}},
      {"ExLine equal ends", [] { ExLine(4.6, 7.4, 4.6, 7.4, 1); }, {{5, 7}}},
      {"ExLine(0.4,0,2.6,0)", [] { ExLine(0.4, 0, 2.6, 0, 1); }, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}},
      {"ExLine(2.6,0,0.4,0)", [] { ExLine(2.6, 0, 0.4, 0, 1); }, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}},
      // y-major; x starts from the exact line at the first rounded row.
      {"ExLine(0,0.4,1,3.4)", [] { ExLine(0, 0.4, 1, 3.4, 1); }, {{0, 0}, {0, 1}, {1, 2}, {1, 3}}},
      {"ExLine(0,0,0.4,0.4)", [] { ExLine(0, 0, 0.4, 0.4, 1); }, {{0, 0}}},
  };
  for (auto& c : cases) {
    ClearBuffer();
    c.draw();
    EXPECT_EQ(Inked(), c.want) << c.what;
  }
}

TEST_F(ColGraphTest, LinesClipToTheWindow) {
  WMinX = 10;
  WMaxX = 20;
  Line(0, 5, 30, 5, 1);
  ExLine(0, 6, 30, 6, 1);
  Pixels want;
  for (int x = 10; x <= 20; ++x) {
    want.insert({x, 5});
    want.insert({x, 6});
  }
  EXPECT_EQ(Inked(), want);

  // A real line a billion pixels long draws its visible part without walking the whole length.
  ClearBuffer();
  WMinX = 0;
  WMaxX = 319;
  ExLine(-1e9, 100.2, 1e9, 100.2, 1);
  ExLine(50.2, -1e9, 50.2, 1e9, 1);
  for (int x = 0; x < 320; ++x) EXPECT_EQ(GetPixel(x, 100), 1) << x;
  for (int y = 0; y < 200; ++y) EXPECT_EQ(GetPixel(50, y), 1) << y;
  EXPECT_EQ(Inked().size(), 320u + 199u);
}

TEST_F(ColGraphTest, CircleAndEllipse) {
  Circle(50, 50, 0, 1);
  EXPECT_EQ(Inked(), (Pixels{{50, 50}}));

  ClearBuffer();
  Circle(100, 100, 30, 1);
  const auto circle = Frame();
  ClearBuffer();
  Ellipse(100, 100, 30, 30, 1);
  EXPECT_EQ(Frame(), circle);

  // A small wide ellipse point by point: the scaled minor offsets are rounded to even, so
  // Round(0.5 * 1) = 0 puts no point at (X +- 4, Y +- 1). The tall one is the same turned.
  Pixels wide;
  for (auto [dx, dy] : std::vector<std::pair<int, int>>{{0, 2}, {4, 0}, {1, 2}, {2, 2}, {3, 1}, {3, 2}})
    for (int sx : {-1, 1})
      for (int sy : {-1, 1}) wide.insert({50 + sx * dx, 50 + sy * dy});
  Pixels tall;
  for (auto [x, y] : wide) tall.insert({50 + (y - 50), 50 + (x - 50)});
  ClearBuffer();
  Ellipse(50, 50, 4, 2, 1);
  EXPECT_EQ(Inked(), wide);
  ClearBuffer();
  Ellipse(50, 50, 2, 4, 1);
  EXPECT_EQ(Inked(), tall);

  // Wide and tall ellipses reach their radii on the axes and nothing beyond.
  struct Case { int rx, ry; } cases[] = {{40, 10}, {10, 40}};
  for (auto c : cases) {
    ClearBuffer();
    Ellipse(160, 100, c.rx, c.ry, 1);
    int minX = 999, maxX = -1, minY = 999, maxY = -1;
    for (auto [x, y] : Inked()) {
      minX = std::min(minX, x); maxX = std::max(maxX, x);
      minY = std::min(minY, y); maxY = std::max(maxY, y);
    }
    EXPECT_EQ(minX, 160 - c.rx);
    EXPECT_EQ(maxX, 160 + c.rx);
    EXPECT_EQ(minY, 100 - c.ry);
    EXPECT_EQ(maxY, 100 + c.ry);
    EXPECT_NE(GetPixel(160, 100 + c.ry), 0);
    EXPECT_NE(GetPixel(160 + c.rx, 100), 0);
  }
}

TEST_F(ColGraphTest, FillPieWedgeBelowTheCentre) {
  const double X = 160, Y = 100, R1 = 10, R2 = 40;
  FillPie(X, Y, R1, R2, M_PI / 4, 3 * M_PI / 4, 2);
  int inside = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) {
      const double dy = y - Y, dx = (x - X) * 5 / 6, d = dy * dy + dx * dx;
      const bool ring = R1 * R1 <= d && d <= R2 * R2;
      const bool wedge = dy > 0 && std::fabs(x - X) <= 1.2 * dy;
      const bool strictlyInside = dy > 0 && std::fabs(x - X) < 1.2 * dy - 1 && ring;
      if (GetPixel(x, y)) {
        EXPECT_TRUE(ring && wedge) << x << "," << y;
        ++inside;
      } else {
        EXPECT_FALSE(strictlyInside) << x << "," << y;
      }
    }
  EXPECT_GT(inside, 300);

  // With R1 = 0 the sector reaches the centre; nothing above it.
  ClearBuffer();
  FillPie(X, Y, 0, R2, M_PI / 4, 3 * M_PI / 4, 2);
  EXPECT_EQ(GetPixel(160, 100), 2);
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 320; ++x) ASSERT_EQ(GetPixel(x, y), 0) << x << "," << y;
}

TEST_F(ColGraphTest, FillPieWedgesOfEachSignCase) {
  // One wedge for each sign case of sin A1 and sin A2. The wedge holds the points whose
  // direction, with horizontal distances scaled by 5/6, turns from A1 to A2; the edges are rounded
  // to whole pixels, so only pixels whose two row neighbours agree with them are checked.
  const double X = 150, Y = 100, R1 = 8, R2 = 45;
  struct Case { const char* what; double a1, a2; } cases[] = {
      {"both below: downwards", M_PI / 4, 3 * M_PI / 4},
      {"below to above: through the left", 0.6 * M_PI, 1.4 * M_PI},
      {"above to below: through the right", -0.4 * M_PI, 0.4 * M_PI},
      {"both above: upwards", 1.2 * M_PI, 1.8 * M_PI},
  };
  auto inWedge = [&](const Case& c, double x, double y) {
    double t = std::atan2(y - Y, (x - X) * 5 / 6) - c.a1;
    while (t < 0) t += 2 * M_PI;
    while (t >= 2 * M_PI) t -= 2 * M_PI;
    return t <= c.a2 - c.a1;
  };
  for (const auto& c : cases) {
    ClearBuffer();
    FillPie(X, Y, R1, R2, c.a1, c.a2, 2);
    int filled = 0, checked = 0;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 320; ++x) {
        const double dy = y - Y, dx = (x - X) * 5 / 6, d = dy * dy + dx * dx;
        const bool ring = R1 * R1 <= d && d <= R2 * R2;
        const bool w = inWedge(c, x, y);
        const bool got = GetPixel(x, y) != 0;
        filled += got;
        if (!ring) {
          ASSERT_FALSE(got) << c.what << ": " << x << "," << y << " lies off the ring";
        } else if (w == inWedge(c, x - 1, y) && w == inWedge(c, x + 1, y)) {
          ++checked;
          ASSERT_EQ(got, w) << c.what << ": " << x << "," << y;
        }
      }
    EXPECT_GT(filled, 400) << c.what;
    EXPECT_GT(checked, 2000) << c.what;
  }
}

TEST_F(ColGraphTest, FillPieStaysOnTheScreenAndInTheWindowRows) {
  FillPie(5, 5, 0, 500, 0.1, 2 * M_PI - 0.1, 4);  // nearly a whole disc, far over the screen
  EXPECT_EQ(GetPixel(0, 0), 4);
  EXPECT_EQ(GetPixel(319, 199), 4);
  ClearBuffer();
  WMinY = 50;
  WMaxY = 60;
  FillPie(160, 100, 0, 80, -M_PI / 2 + 0.01, M_PI / 2, 4);
  for (auto [x, y] : Inked()) ASSERT_TRUE(y >= 50 && y <= 60) << x << "," << y;
  EXPECT_FALSE(Inked().empty());
}

// A font in which every glyph is a solid block, so each drawn cell is an 8x8 square.
class TextTest : public ColGraphTest {
 protected:
  void SetUp() override {
    ColGraphTest::SetUp();
    for (auto& g : *Chars) g.fill(0xFF);
  }
  // Colour of cell n (0-based) starting at (X, Y), or -1 when the cell is empty.
  static int Cell(int X, int Y, int n) {
    int c = GetPixel(X + 8 * n, Y);
    for (int r = 0; r < 8; ++r)
      for (int k = 0; k < 8; ++k)
        if (GetPixel(X + 8 * n + k, Y + r) != c) return -2;
    return c == 0 ? -1 : c;
  }
};

TEST_F(TextTest, CellsAndEscapes) {
  struct Case {
    const char* what;
    std::string text;
    bool colour;
    std::vector<int> cells;  // colour of each cell
  } cases[] = {
      {"empty", "", false, {-1}},
      {"plain draws every character", std::string("A\0\4B", 4), false, {9, 9, 9, 9, -1}},
      {"escape selects colour 4", std::string("\0\4AB", 4), true, {4, 4, -1}},
      {"escape in the middle", std::string("A\0\4B", 4), true, {9, 4, -1}},
      {"#0#0 keeps the escape pending", std::string("\0\0\5AB", 5), true, {5, 5, -1}},
      {"#0 at the end draws nothing", std::string("AB\0", 3), true, {9, 9, -1}},
  };
  for (auto& c : cases) {
    ClearBuffer();
    if (c.colour)
      COutTextXY(16, 16, c.text, 9);
    else
      OutTextXY(16, 16, c.text, 9);
    for (std::size_t n = 0; n < c.cells.size(); ++n) EXPECT_EQ(Cell(16, 16, n), c.cells[n]) << c.what << " cell " << n;
  }
}

TEST_F(TextTest, MidTextCountsEveryCharacter) {
  MidTextXY(160, 50, "AB", 3);
  EXPECT_EQ(Cell(152, 50, 0), 3);
  EXPECT_EQ(Cell(152, 50, 1), 3);
  EXPECT_EQ(GetPixel(151, 50), 0);
}

TEST_F(TextTest, GlyphBitsAndClipping) {
  (*Chars)['x'] = {0x80, 0x01, 0, 0, 0, 0, 0, 0x81};
  OutTextXY(10, 10, "x", 6);
  EXPECT_EQ(Inked(), (Pixels{{10, 10}, {17, 11}, {10, 17}, {17, 17}}));
  // Text across the edges is cut to the window, never wrapped onto the next row.
  ClearBuffer();
  OutTextXY(316, -4, "x", 6);
  OutTextXY(-7, 196, "x", 6);
  EXPECT_EQ(Inked(), (Pixels{{316, 3}, {0, 197}}));
}

TEST_F(ColGraphTest, SmallDigitsAndNumbers) {
  // Each digit's strokes as a 3x5 picture, read from the buffer.
  auto digit = [](int X, int Y) {
    std::string s;
    for (int r = 0; r < 5; ++r)
      for (int c = 0; c < 3; ++c) s += GetPixel(X + c, Y + r) ? '#' : '.';
    return s;
  };
  const char* want[10] = {"####.##.##.####", "..#..#..#..#..#", "###..#####..###", "###..####..####",
                          "#.##.####..#..#", "####..###..####", "####..####.####", "###..#..#..#..#",
                          "####.#####.####", "####.####..####"};
  for (int d = 0; d < 10; ++d) {
    ClearBuffer();
    OutDigitXY(20, 20, d, 1);
    EXPECT_EQ(digit(20, 20), want[d]) << d;
    EXPECT_EQ(Inked().size(), static_cast<std::size_t>(std::count(want[d], want[d] + 15, '#'))) << d;
  }
  for (int d : {10, -1, 32767}) {
    ClearBuffer();
    OutDigitXY(20, 20, static_cast<Integer>(d), 1);
    EXPECT_TRUE(Inked().empty()) << d;
  }

  ClearBuffer();
  OutNumberXY(50, 50, 7, 3, 1);  // 0 0 7, spanning rows 48..52
  EXPECT_EQ(digit(50, 48), want[0]);
  EXPECT_EQ(digit(54, 48), want[0]);
  EXPECT_EQ(digit(58, 48), want[7]);
  ClearBuffer();
  OutNumberXY(50, 50, 1234, 2, 1);  // the width never cuts digits
  EXPECT_EQ(digit(50, 48), want[1]);
  EXPECT_EQ(digit(62, 48), want[4]);

  ClearBuffer();
  MidNumberXY(100, 100, 0, 1);
  EXPECT_EQ(digit(100, 98), want[0]);
  EXPECT_EQ(Inked().size(), 12u);
  ClearBuffer();
  MidNumberXY(100, 100, 905, 1);  // units at X, tens at X - 4, ...
  EXPECT_EQ(digit(100, 98), want[5]);
  EXPECT_EQ(digit(96, 98), want[0]);
  EXPECT_EQ(digit(92, 98), want[9]);
  // A negative number: the digit rule takes the language's mod (towards zero), so a remainder
  // below 0 draws nothing and a remainder of 0 draws its "0" (-10 shows one 0 at the units).
  struct Neg {
    Longint N;
    std::vector<int> Zeros;  // x of the cells that show 0
  };
  for (const Neg& c : {Neg{-15, {}}, Neg{-10, {100}}, Neg{-100, {100, 96}}, Neg{-105, {96}}}) {
    ClearBuffer();
    MidNumberXY(100, 100, c.N, 1);
    EXPECT_EQ(Inked().size(), 12u * c.Zeros.size()) << c.N;
    for (int x : c.Zeros) EXPECT_EQ(digit(x, 98), want[0]) << c.N << " at " << x;
  }
}

TEST_F(ColGraphTest, ScreenshotFileLayout) {
  ToScratch();
  for (int c = 0; c < 256; ++c) Palette[c] = {Byte(c & 63), Byte((c * 7) & 63), Byte(63 - (c & 63))};
  for (int y = 0; y < 200; ++y) HorLine(0, 319, y, static_cast<Byte>(y));
  PutPixel(5, 0, 250);
  const char* name = "colshot.bmp";
  ScreenToBMP256(name);
  const auto b = GfxTest::ReadAll(name);
  ASSERT_EQ(b.size(), 77878u);
  auto u32 = [&](int at) { return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | unsigned(b[at + 3]) << 24; };
  auto u16 = [&](int at) { return b[at] | b[at + 1] << 8; };
  EXPECT_EQ(b[0], 'B');
  EXPECT_EQ(b[1], 'M');
  EXPECT_EQ(u32(2), 77878u);
  EXPECT_EQ(u32(6), 0u);
  EXPECT_EQ(u32(10), 1078u);
  EXPECT_EQ(u32(14), 40u);
  EXPECT_EQ(u32(18), 320u);
  EXPECT_EQ(u32(22), 240u);
  EXPECT_EQ(u16(26), 1);
  EXPECT_EQ(u16(28), 8);
  EXPECT_EQ(u32(30), 0u);
  EXPECT_EQ(u32(34), 76800u);
  EXPECT_EQ(u32(38), 3780u);
  EXPECT_EQ(u32(42), 3780u);
  EXPECT_EQ(u32(46), 0u);
  EXPECT_EQ(u32(50), 0u);
  // Palette: blue, green, red, 0, each Round(c * 255 / 63).
  for (int c : {0, 1, 31, 63, 200}) {
    EXPECT_EQ(b[54 + 4 * c], std::lround(Palette[c].B * 255.0 / 63)) << c;
    EXPECT_EQ(b[54 + 4 * c + 1], std::lround(Palette[c].G * 255.0 / 63)) << c;
    EXPECT_EQ(b[54 + 4 * c + 2], std::lround(Palette[c].R * 255.0 / 63)) << c;
    EXPECT_EQ(b[54 + 4 * c + 3], 0) << c;
  }
  EXPECT_EQ(b[54 + 4 * 16 + 2], 65);  // 16*255/63 = 64.76
  // Image row r comes from screen row Round(r*199/239); the file holds the bottom row first.
  auto imageRow = [&](int r) { return &b[1078 + (239 - r) * 320]; };
  EXPECT_EQ(imageRow(0)[0], 0);
  EXPECT_EQ(imageRow(0)[5], 250);
  EXPECT_EQ(imageRow(239)[0], 199);
  EXPECT_EQ(imageRow(120)[0], 100);
  EXPECT_EQ(imageRow(1)[0], 1);
  std::remove(name);
}

TEST_F(ColGraphTest, ScreenshotToAnUncreatableFileWritesNothing) {
  ToScratch();
  EXPECT_FALSE(ScreenToBMP256("no-such-folder\\shot.bmp"));
  EXPECT_FALSE(fs::exists("no-such-folder"));
}

// A screenshot that cannot be written whole reports failure and keeps the last good picture.
TEST_F(ColGraphTest, ScreenshotOnAFullDiskKeepsTheOldFile) {
  ToScratch();
  ASSERT_TRUE(ScreenToBMP256("shot.bmp"));
  const auto before = GfxTest::ReadAll("shot.bmp");
  PutPixel(3, 3, 77);
  EXPECT_FALSE(GfxTest::WithFileLimit(20000, [] { return ScreenToBMP256("shot.bmp"); }));
  EXPECT_EQ(GfxTest::ReadAll("shot.bmp"), before);
  std::remove("shot.bmp");
}

TEST_F(ColGraphTest, FontFileMissingOrShort) {
  ToScratch();
  auto before = *Chars;
  ReadCharTable("missing.fnt");
  EXPECT_EQ(*Chars, before);

  const char* name = "short.fnt";
  {
    std::ofstream f(name, std::ios::binary);
    for (int i = 0; i < 10; ++i) f.put(static_cast<char>(0xA0 + i));
  }
  ReadCharTable(name);
  for (int i = 0; i < 10; ++i) EXPECT_EQ((*Chars)[i / 8][i % 8], 0xA0 + i);
  EXPECT_EQ((*Chars)[1][2], before[1][2]);
  EXPECT_EQ((*Chars)[255], before[255]);
  std::remove(name);
}

TEST_F(ColGraphTest, FastBarFillsOrderedCornersInclusive) {
  FastBar(12, 8, 10, 5, 7);
  Pixels want;
  for (int y = 5; y <= 8; ++y)
    for (int x = 10; x <= 12; ++x) want.insert({x, y});
  EXPECT_EQ(Inked(), want);
  ClearBuffer();
  FastBar(0, 0, 319, 199, 7);
  EXPECT_EQ(Inked().size(), 64000u);
}

TEST_F(ColGraphTest, FastBarOffTheScreenIsACallersFault) {
  // Debug builds stop at the assertion; release builds cut the bar, never writing past the buffer.
  EXPECT_DEBUG_DEATH(FastBar(300, 190, 330, 210, 7), "FastBar");
}

TEST_F(ColGraphTest, FastRectangleIsFourRuns) {
  FastRectangle(-5, 10, 5, 20, 3);
  Pixels want;
  for (int x = 0; x <= 5; ++x) { want.insert({x, 10}); want.insert({x, 20}); }
  for (int y = 10; y <= 20; ++y) want.insert({5, y});
  EXPECT_EQ(Inked(), want);
}

TEST_F(ColGraphTest, FarCoordinatesNeverLeaveTheBuffer) {
  // Under the sanitizers any write outside the buffer stops the test; the spare bytes stay clear.
  const Integer far[] = {-32768, -1000, -1, 0, 160, 319, 320, 1000, 32767};
  Byte tex[4] = {1, 2, 3, 4};
  for (Integer a : far)
    for (Integer b : far) {
      PutPixel(a, b, 1);
      VertLine(a, b, -b, 1);
      HorLine(a, -a, b, 1);
      Line(a, b, -b, a, 1);
      FastRectangle(a, b, b, a, 1);
      Circle(a, b, 200, 1);
      Ellipse(a, b, 300, 20, 1);
      Ellipse(a, b, 20, 300, 1);
      OutTextXY(a, b, "far", 1);
      COutTextXY(a, b, std::string("\0\3far", 5), 1);
      MidTextXY(a, b, "far", 1);
      OutNumberXY(a, b, 123456, 9, 1);
      MidNumberXY(a, b, 99999, 1);
      TexturedVertLine(a, b * 1000L, -b * 1000L, 2, 3, 1, -70000, 70000, tex);
      ExLine(a * 3.5, b * 0.5, b * 0.25, a * 0.75, 1);
      FillPie(a, b, 0, 100, -1, 1, 1);
      (void)GetPixel(a, b);
    }
  for (int i = 64000; i < 64016; ++i) EXPECT_EQ(Buffer[i], 0) << i;
}

TEST_F(ColGraphTest, SetRGBWritesHardwareAndPalette) {
  SetRGB(77, 10, 20, 30);
  EXPECT_EQ(Palette[77].R, 10);
  EXPECT_EQ(Palette[77].G, 20);
  EXPECT_EQ(Palette[77].B, 30);
  std::uint8_t r, g, b;
  Platform::GetDac(77, r, g, b);
  EXPECT_EQ(r, 10);
  EXPECT_EQ(g, 20);
  EXPECT_EQ(b, 30);
}

TEST_F(ColGraphTest, OutBufferShowsTheFrame) {
  PutPixel(3, 4, 77);
  OutBuffer();
  std::vector<std::uint8_t> px;
  int w = 0, h = 0;
  Platform::Snapshot(px, w, h);
  ASSERT_EQ(w, 320);
  ASSERT_EQ(h, 200);
  EXPECT_EQ(px[4 * 320 + 3], 77);
  EXPECT_EQ(px[0], 0);
}

// The memory check: two console lines and exit code 203 when the free heap is too small.
void InitWithFree(Longint Free, Rtl::TProgram Which) {
  Platform::InitHeadless("", false);
  Copy = Which;
  UnitInit();
  Platform::SetHeapSize(Platform::HeapSize() - Rtl::MemAvail() + Free);
  std::fflush(stdout);
  if (!std::freopen("colgraph-memory.txt", "w", stdout)) std::abort();
  InitGraph();
  std::fflush(stdout);
  std::fprintf(stderr, "opened");
  std::exit(0);
}

std::string ReadText(const char* Name) {
  std::ifstream f(Name, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(f)), {});
}

TEST(ColGraphMemory, TooLittleMemoryEndsWith203) {
  fs::current_path(VORKAT_BINARY_DIR);
  EXPECT_EXIT(InitWithFree(66063, Rtl::TProgram::Game), ::testing::ExitedWithCode(203), "");
  EXPECT_EQ(ReadText("colgraph-memory.txt"),
            Rtl::Cp866ToUtf8(Rtl::CP("Не хватает памяти. Осталось всего 66063 байт.").View()) + "\n" +
                Rtl::Cp866ToUtf8(Rtl::CP("Всего для инициализации надо 66064 байт.").View()) + "\n");
  EXPECT_EXIT(InitWithFree(66064, Rtl::TProgram::Game), ::testing::ExitedWithCode(0), "opened");
  // The editor's copy needs what the game's does.
  EXPECT_EXIT(InitWithFree(66063, Rtl::TProgram::Editor), ::testing::ExitedWithCode(203), "");
  EXPECT_EXIT(InitWithFree(66064, Rtl::TProgram::Editor), ::testing::ExitedWithCode(0), "opened");
  // The blur tool's copy needs and reports 66048 bytes.
  EXPECT_EXIT(InitWithFree(66047, Rtl::TProgram::BlurTool), ::testing::ExitedWithCode(203), "");
  EXPECT_NE(ReadText("colgraph-memory.txt").find("66048"), std::string::npos);
  EXPECT_EXIT(InitWithFree(66048, Rtl::TProgram::BlurTool), ::testing::ExitedWithCode(0), "opened");
  std::remove("colgraph-memory.txt");
}

}  // namespace
