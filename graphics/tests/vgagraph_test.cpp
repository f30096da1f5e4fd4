// VGAGraph: the planar layout, window rules, palette registers, runs and bars, lines, both
// escape machines and centring, slant and vertical text, the cursor and its save areas, the
// band-wise copy, the BMP file, the cursor and font files and the memory check.
#include "graphics/vgagraph.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "graphics/tests/gfxtest.h"
#include "platform/platform.h"

using namespace VGAGraph;
namespace fs = std::filesystem;

namespace {

using GfxTest::Pixels;
using GfxTest::ToScratch;

class VGATest : public ::testing::Test {
 protected:
  void SetUp() override {
    Platform::InitHeadless("", false);
    fs::current_path(VORKAT_GAME_DIR);
    UnitInit();
    InitGraph(VGA_640X480);
    ClearBuffer();
  }
  void TearDown() override { CloseGraph(); }

  static Pixels Inked() {
    Pixels p;
    for (int y = 0; y <= MaxY; ++y)
      for (int b = 0; b < 80; ++b) {
        const long a = y * 80L + b;
        const Byte any = Buffer[0][a] | Buffer[1][a] | Buffer[2][a] | Buffer[3][a];
        if (any)
          for (int k = 0; k < 8; ++k)
            if (any & (0x80 >> k)) p.insert({b * 8 + k, y});
      }
    return p;
  }
  // The colour of a pixel read from the planes directly (GetPixel honours the window).
  static int At(int x, int y) {
    const long a = y * 80L + (x >> 3);
    int c = 0;
    for (int p = 0; p < 4; ++p) c |= ((Buffer[p][a] >> (7 - (x & 7))) & 1) << p;
    return c;
  }
  static std::vector<Byte> Planes() {
    std::vector<Byte> v;
    for (auto p : Buffer) v.insert(v.end(), p, p + VideoSize);
    return v;
  }
  static void Randomise(unsigned Seed) {
    std::mt19937 g(Seed);
    for (auto p : Buffer)
      for (int i = 0; i < VideoSize; ++i) p[i] = static_cast<Byte>(g());
  }
};

TEST_F(VGATest, PixelLayoutIsFourBitPlanes) {
  PutPixel(13, 7, 10);  // colour 1010b: planes 1 and 3
  const long a = 7 * 80 + 13 / 8;
  const Byte bit = 0x80 >> (13 & 7);
  EXPECT_EQ(Buffer[0][a], 0);
  EXPECT_EQ(Buffer[1][a], bit);
  EXPECT_EQ(Buffer[2][a], 0);
  EXPECT_EQ(Buffer[3][a], bit);
  EXPECT_EQ(GetPixel(13, 7), 10);
  // Painting over clears the planes the new colour lacks.
  PutPixel(13, 7, 5);
  EXPECT_EQ(Buffer[0][a], bit);
  EXPECT_EQ(Buffer[1][a], 0);
  EXPECT_EQ(Buffer[2][a], bit);
  EXPECT_EQ(Buffer[3][a], 0);
}

TEST_F(VGATest, InitGraphModes) {
  struct Case { Byte mode; Word size, maxY; } cases[] = {
      {VGA_640X200, 16000, 199}, {VGA_640X350, 28000, 349}, {VGA_640X480, 38400, 479}};
  for (auto c : cases) {
    CloseGraph();
    InitGraph(c.mode);
    EXPECT_EQ(GraphMode, c.mode);
    EXPECT_EQ(VideoSize, c.size);
    EXPECT_EQ(MaxY, c.maxY);
    EXPECT_EQ(GetMaxY, c.maxY);
    EXPECT_EQ(MaxX, 639);
    EXPECT_EQ(MemX, 79);
    EXPECT_EQ(WinMaxY, c.maxY);
    EXPECT_EQ(WinMaxX, 639);
    // The bottom row is drawable, the one below it is not there.
    ClearBuffer();
    HorLine(0, 639, c.maxY, 15);
    VertLine(3, 0, 1000, 15);
    Bar(600, 0, 700, 2000, 15);
    EXPECT_EQ(At(5, c.maxY), 15);
  }
  EXPECT_EQ(Platform::GetMode(), Platform::Mode::Planar16);
  const Byte start = StartMode;
  CloseGraph();
  EXPECT_EQ(GraphMode, start);
  InitGraph(VGA_640X480);
}

TEST_F(VGATest, WindowRules) {
  WinMinX = 100;
  WinMinY = 100;
  WinMaxX = 200;
  WinMaxY = 200;
  WinPutPixel(100, 150, 4);
  WinPutPixel(200, 150, 4);
  WinPutPixel(150, 100, 4);
  WinPutPixel(150, 200, 4);
  EXPECT_TRUE(Inked().empty());
  WinPutPixel(101, 150, 4);
  PutPixel(100, 150, 4);
  PutPixel(200, 150, 4);
  PutPixel(99, 150, 4);
  EXPECT_EQ(Inked(), (Pixels{{101, 150}, {100, 150}, {200, 150}}));
  Bar(40, 40, 60, 60, 9);
  EXPECT_EQ(GetPixel(50, 50), 0);
  EXPECT_EQ(GetPixel(200, 150), 4);

  // NormWin clamps a window that reaches past the screen.
  WinMinX = -10;
  WinMinY = -20;
  WinMaxX = 700;
  WinMaxY = 500;
  NormWin();
  EXPECT_EQ(WinMinX, 0);
  EXPECT_EQ(WinMinY, 0);
  EXPECT_EQ(WinMaxX, 639);
  EXPECT_EQ(WinMaxY, 479);
  // Before NormWin a window past the screen still never writes outside the planes.
  WinMaxX = 32767;
  WinMaxY = 32767;
  PutPixel(700, 479, 3);
  PutPixel(10, 480, 3);
  EXPECT_EQ(GetPixel(700, 479), 0);
}

TEST_F(VGATest, SetRGBRecordsTheColourItsRegisterServes) {
  struct Case { Byte reg; int colour; } cases[] = {{20, 6}, {56, 8}, {63, 15}, {0, 0}, {5, 5}, {7, 7}, {6, -1}, {8, -1}};
  for (auto c : cases) {
    UnitInit();
    InitGraph(VGA_640X480);
    Byte r0[16], g0[16], b0[16];
    std::memcpy(r0, RPal, 16);
    std::memcpy(g0, GPal, 16);
    std::memcpy(b0, BPal, 16);
    SetRGB(c.reg, 11, 22, 33);
    std::uint8_t r, g, b;
    Platform::GetDac(c.reg, r, g, b);
    EXPECT_EQ(r, 11);
    EXPECT_EQ(b, 33);
    for (int k = 0; k < 16; ++k) {
      const bool hit = k == c.colour;
      EXPECT_EQ(RPal[k], hit ? 11 : r0[k]) << int(c.reg) << " colour " << k;
      EXPECT_EQ(GPal[k], hit ? 22 : g0[k]) << int(c.reg) << " colour " << k;
      EXPECT_EQ(BPal[k], hit ? 33 : b0[k]) << int(c.reg) << " colour " << k;
    }
  }
}

TEST(VGAStart, StartValues) {
  UnitInit();
  const Byte r[16] = {0, 0, 0, 0, 42, 42, 42, 42, 21, 21, 21, 21, 63, 63, 63, 63};
  const Byte g[16] = {0, 0, 42, 42, 0, 0, 21, 42, 21, 21, 63, 63, 21, 21, 63, 63};
  const Byte b[16] = {0, 42, 0, 42, 0, 42, 0, 42, 21, 63, 21, 63, 21, 63, 21, 63};
  const Byte ega[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};
  EXPECT_EQ(0, std::memcmp(RPal, r, 16));
  EXPECT_EQ(0, std::memcmp(GPal, g, 16));
  EXPECT_EQ(0, std::memcmp(BPal, b, 16));
  EXPECT_EQ(0, std::memcmp(EGANum, ega, 16));
  EXPECT_TRUE(MouseColors[0] && MouseColors[1] && MouseColors[2] && !MouseColors[3]);
  EXPECT_FALSE(Italic);
  SetMouseColor(9);
  EXPECT_TRUE(MouseColors[0] && !MouseColors[1] && !MouseColors[2] && MouseColors[3]);
}

TEST_F(VGATest, RunsAndBarsWriteTheSamePixelsAsSinglePixels) {
  // Whole bytes between masked end bytes must give exactly the covered pixels.
  const int xs[][2] = {{0, 0}, {0, 7}, {3, 5}, {7, 8}, {5, 20}, {8, 15}, {1, 638}, {630, 639}, {-50, 4}, {635, 900}};
  for (auto& x : xs) {
    ClearBuffer();
    Randomise(x[0] + 1000);
    HorLine(x[0], x[1], 33, 11);
    const auto runs = Planes();
    for (int xx = std::max(0, x[0]); xx <= std::min(639, x[1]); ++xx) PutPixel(xx, 33, 11);
    EXPECT_EQ(Planes(), runs) << x[0] << ".." << x[1];
    for (int xx = std::max(0, x[0]); xx <= std::min(639, x[1]); ++xx) ASSERT_EQ(At(xx, 33), 11);
  }
  ClearBuffer();
  Bar(12, 9, 3, 5, 6);  // corners ordered
  Pixels want;
  for (int y = 5; y <= 9; ++y)
    for (int x = 3; x <= 12; ++x) want.insert({x, y});
  EXPECT_EQ(Inked(), want);
  ClearBuffer();
  Bar(-100, -100, -1, 479, 6);
  Bar(640, 0, 900, 10, 6);
  Bar(0, 480, 10, 600, 6);
  EXPECT_TRUE(Inked().empty());
  Bar(-100, 470, 3, 9000, 6);
  EXPECT_EQ(Inked().size(), 40u);
  ClearBuffer();
  Rectangle(630, 470, 700, 500, 2);
  Pixels r;
  for (int x = 630; x <= 639; ++x) r.insert({x, 470});
  for (int y = 470; y <= 479; ++y) r.insert({630, y});
  EXPECT_EQ(Inked(), r);
}

TEST_F(VGATest, LinesUseWinPutPixel) {
  struct Case {
    const char* what;
    void (*draw)();
    Pixels want;
  } cases[] = {
      {"Line(1,1,4,2)", [] { Line(1, 1, 4, 2, 1); }, {{1, 1}, {2, 1}, {3, 2}, {4, 2}}},
      {"Line(1,1,3,3)", [] { Line(1, 1, 3, 3, 1); }, {{1, 1}, {2, 2}, {3, 3}}},
      {"Line on the window edge", [] { Line(0, 0, 5, 0, 1); }, {}},
      {"ExLine equal ends", [] { ExLine(4.6L, 7.4L, 4.6L, 7.4L, 1); }, {{5, 7}}},
      {"ExLine(1.4,1,3.6,1)", [] { ExLine(1.4L, 1, 3.6L, 1, 1); }, {{1, 1}, {2, 1}, {3, 1}, {4, 1}}},
      // The minor coordinate starts from the end point's own value: x = 1.4, 1.9, 2.4 -> 1, 2, 2.
      {"ExLine(1.4,1,2.4,3)", [] { ExLine(1.4L, 1, 2.4L, 3, 1); }, {{1, 1}, {2, 2}, {2, 3}}},
      {"Circle R=0", [] { Circle(50, 50, 0, 1); }, {{50, 50}}},
      {"Circle R=1", [] { Circle(50, 50, 1, 1); }, {{49, 50}, {51, 50}, {50, 49}, {50, 51}}},
  };
  for (auto& c : cases) {
    ClearBuffer();
    c.draw();
    EXPECT_EQ(Inked(), c.want) << c.what;
  }
  // A real line a billion pixels long draws its visible part without walking the whole length.
  ClearBuffer();
  ExLine(-1e9L, 100.2L, 1e9L, 100.2L, 1);
  ExLine(50.2L, -1e9L, 50.2L, 1e9L, 1);
  EXPECT_EQ(Inked().size(), 638u + 478u - 1u);
}

TEST_F(VGATest, FillOfsPixelDropsWholeBytesOffTheScreen) {
  FillOfsPixel(636, 3, 0xFF, 5);  // pixels 636..639 land, 640..643 would be byte 80
  Pixels want{{636, 3}, {637, 3}, {638, 3}, {639, 3}};
  EXPECT_EQ(Inked(), want);
  FillOfsPixel(-1, 4, 0xFF, 5);  // a negative X is far to the right: nothing
  FillOfsPixel(640, 5, 0xFF, 5);
  FillOfsPixel(0, -1, 0xFF, 5);
  FillOfsPixel(0, 480, 0xFF, 5);
  EXPECT_EQ(Inked(), want);
  // Clear mask bits leave the pixels as they were.
  ClearBuffer();
  Bar(0, 0, 15, 0, 9);
  FillOfsPixel(4, 0, 0xA0, 2);
  EXPECT_EQ(At(4, 0), 2);
  EXPECT_EQ(At(5, 0), 9);
  EXPECT_EQ(At(6, 0), 2);
  EXPECT_EQ(At(7, 0), 9);
}

// A font in which glyph c carries its code in row 0 and a marker pixel in rows 1..7, so a test
// can tell which character went into which cell and in which colour.
class VGATextTest : public VGATest {
 protected:
  void SetUp() override {
    VGATest::SetUp();
    for (int c = 0; c < 256; ++c) {
      (*Chars)[c][0] = static_cast<Byte>(c);
      for (int r = 1; r < 8; ++r) (*Chars)[c][r] = 0x80;
    }
  }
  struct CellSeen { int code; int colour; };
  // What cell n (0-based) starting at X shows on row Y: code and colour, or {-1, 0} if empty.
  static CellSeen Cell(int X, int Y, int n) {
    const int x0 = X + 8 * n;
    const int colour = At(x0, Y + 1);
    if (colour == 0) return {-1, 0};
    int code = 0;
    for (int k = 0; k < 8; ++k)
      if (At(x0 + k, Y)) code |= 0x80 >> k;
    return {code, colour};
  }
  static std::vector<std::pair<int, int>> Cells(int X, int Y) {
    std::vector<std::pair<int, int>> v;
    for (int n = 0; n < 12; ++n) {
      CellSeen s = Cell(X, Y, n);
      if (s.code < 0) break;
      v.push_back({s.code, s.colour});
    }
    return v;
  }
};

TEST_F(VGATextTest, EscapeMachines) {
  using Cs = std::vector<std::pair<int, int>>;
  const std::string z(1, '\0');
  struct Case {
    const char* what;
    std::string text;
    Cs plain, coloured;  // (character, colour) of each drawn cell
  } cases[] = {
      {"no escapes", "AB", {{'A', 9}, {'B', 9}}, {{'A', 9}, {'B', 9}}},
      {"escape pair", "A" + z + "\4B", {{'A', 9}, {'B', 9}}, {{'A', 9}, {'B', 4}}},
      {"escape at the start", z + "\4AB", {{'A', 9}, {'B', 9}}, {{'A', 4}, {'B', 4}}},
      {"code 17 returns to Color", z + "\4A" + z + "\21B", {{'A', 9}, {'B', 9}}, {{'A', 4}, {'B', 9}}},
      {"second escape right after an escape", z + "\4" + z + "\2A", {{2, 9}, {'A', 9}}, {{2, 4}, {'A', 4}}},
      {"plain hides the rest after code 18", "A" + z + "\22BC", {{'A', 9}}, {{'A', 9}, {'B', 2}, {'C', 2}}},
      {"coloured hides the rest after code 19", "A" + z + "\23BC", {{'A', 9}}, {{'A', 9}}},
      {"#0 at the end", "AB" + z, {{'A', 9}, {'B', 9}}, {{'A', 9}, {'B', 9}}},
  };
  for (auto& c : cases) {
    ClearBuffer();
    OutTextXY(16, 20, c.text, 9);
    EXPECT_EQ(Cells(16, 20), c.plain) << "OutTextXY: " << c.what;
    ClearBuffer();
    COutTextXY(16, 20, c.text, 9);
    EXPECT_EQ(Cells(16, 20), c.coloured) << "COutTextXY: " << c.what;
  }
}

TEST_F(VGATextTest, CentringCountsCellsWithoutEscapes) {
  const std::string z(1, '\0');
  struct Case { std::string text; int firstCell; } cases[] = {
      {"AB", 312}, {"A" + z + "\4B", 312}, {"ABC", 308}, {"", 320}};
  for (auto& c : cases) {
    ClearBuffer();
    MidTextXY(320, 40, c.text, 9);
    if (!c.text.empty()) {
      EXPECT_EQ(Cell(c.firstCell, 40, 0).code, 'A') << c.firstCell;
      EXPECT_EQ(At(c.firstCell - 1, 41), 0);
    }
    ClearBuffer();
    CMidTextXY(320, 40, c.text, 9);
    if (!c.text.empty()) {
      EXPECT_EQ(Cell(c.firstCell, 40, 0).code, 'A') << c.firstCell;
    }
  }
  EXPECT_EQ(TextWidth("ABCDE"), 40);
  EXPECT_EQ(TextWidth("A" + z + "\4BC"), 40);
  EXPECT_EQ(TextWidth(""), 0);
}

TEST_F(VGATextTest, ItalicShiftsTheTopHalf) {
  for (auto& g : *Chars) g.fill(0x80);
  Italic = true;
  OutTextXY(100, 100, "A", 7);
  Italic = false;
  for (int r = 0; r < 8; ++r) EXPECT_EQ(At(r < 4 ? 101 : 100, 100 + r), 7) << r;
  EXPECT_EQ(Inked().size(), 8u);
}

TEST_F(VGATextTest, DownTextTurnsGlyphsClockwise) {
  // Glyph 'L': a left column and a bottom row. Turned clockwise the column becomes the top row
  // and the bottom row becomes the left column. #0 is no escape here: its own glyph (a marker
  // in column 0 of rows 1..7) follows in the next cell down.
  (*Chars)['L'] = {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0xFF};
  DownTextXY(200, 100, std::string("L") + '\0', 3);
  Pixels want;
  for (int k = 0; k < 8; ++k) {
    want.insert({200 + k, 100});  // glyph column 0 -> output row 0
    want.insert({200, 100 + k});  // glyph row 7 -> output column 0
  }
  for (int k = 0; k < 7; ++k) want.insert({200 + k, 108});
  EXPECT_EQ(Inked(), want);
  EXPECT_EQ(At(200, 100), 3);
}

TEST_F(VGATextTest, TextIgnoresTheWindowButNotTheScreen) {
  WinMinX = 300;
  WinMaxX = 310;
  OutTextXY(8, 0, "A", 9);
  EXPECT_EQ(Cell(8, 0, 0).code, 'A');
  ClearBuffer();
  OutTextXY(636, 476, "A", 9);  // the part beyond the right edge and the bottom is dropped
  OutTextXY(-3, 0, "A", 9);    // a cell starting left of the screen is dropped whole
  for (auto p : Inked()) EXPECT_TRUE(p.first >= 636 && p.second >= 476) << p.first << "," << p.second;
  EXPECT_FALSE(Inked().empty());
}

TEST_F(VGATest, CursorSaveDrawRestoreLeavesTheBufferAsItWas) {
  const int points[][2] = {{0, 0}, {100, 100}, {3, 7}, {631, 200}, {632, 200}, {635, 300},
                           {639, 479}, {600, 470}, {5, 479}, {700, 10}, {10, 600}};
  Randomise(7);
  const auto before = Planes();
  for (auto& p : points) {
    for (int t = 0; t < 3; ++t) {
      GetBuf(p[0], p[1]);
      PutMouse(p[0], p[1]);
      PutBuf(p[0], p[1]);
      EXPECT_EQ(Planes(), before) << p[0] << "," << p[1];
      GetBuf2(p[0], p[1]);
      PutMouse(p[0], p[1]);
      PutBuf2(p[0], p[1]);
      EXPECT_EQ(Planes(), before) << p[0] << "," << p[1];
      Platform::WaitTickChange(Platform::Ticks());
    }
  }
}

TEST_F(VGATest, CursorShapeColoursAndMovingRow) {
  SetMouseColor(7);
  Bar(0, 0, 639, 479, 1);
  const int lit = 15 - (Platform::Ticks() & 15);
  PutMouse(100, 50);  // byte aligned
  for (int r = 0; r < 16; ++r)
    for (int c = 0; c < 16; ++c) {
      const int bit = 15 - c;
      const bool a = ((AndMouse[2 * r] << 8 | AndMouse[2 * r + 1]) >> bit) & 1;
      const bool o = ((OrMouse[2 * r] << 8 | OrMouse[2 * r + 1]) >> bit) & 1;
      const int want = o ? (r == lit ? 15 : 7) : (a ? 0 : 1);
      ASSERT_EQ(At(100 + c, 50 + r), want) << "row " << r << " col " << c;
    }
  // The arrow's tip is its top-left pixel, also at an unaligned position.
  Bar(0, 0, 639, 479, 1);
  PutMouse(203, 9);
  EXPECT_NE(At(203, 9), 1);
  EXPECT_EQ(At(202, 9), 1);
  EXPECT_EQ(At(204, 9), 1);
  // One tick later the bright row has moved up by one (wrapping to the bottom).
  Platform::WaitTickChange(Platform::Ticks());
  EXPECT_EQ(15 - (Platform::Ticks() & 15), (lit + 15) % 16);
}

TEST_F(VGATest, CursorAtTheRightAndBottomEdges) {
  Bar(0, 0, 639, 479, 1);
  const auto before = Planes();
  PutMouse(635, 100);  // 635 >= 632: only the first byte of each row
  for (int y = 0; y < 480; ++y)
    for (int b = 0; b < 80; ++b) {
      const long a = y * 80L + b;
      const bool changed = Buffer[0][a] != before[a] || Buffer[1][a] != before[38400 + a] ||
                           Buffer[2][a] != before[2 * 38400 + a] || Buffer[3][a] != before[3 * 38400 + a];
      if (changed) {
        EXPECT_EQ(b, 79) << y;
        EXPECT_TRUE(y >= 100 && y < 116) << y;
      }
    }
  EXPECT_NE(At(635, 100), 1);  // the tip is drawn
  // Near the bottom only the rows inside the 480 rows are drawn, nothing wraps or overflows.
  Bar(0, 0, 639, 479, 1);
  PutMouse(0, 470);
  EXPECT_NE(At(0, 470), 1);
  for (int y = 0; y < 470; ++y)
    for (int x = 0; x < 24; ++x) ASSERT_EQ(At(x, y), 1) << x << "," << y;
}

TEST_F(VGATest, CursorFileMissingShortAndFull) {
  ToScratch();
  Byte and0[32], or0[32];
  std::memcpy(and0, AndMouse, 32);
  std::memcpy(or0, OrMouse, 32);
  ReadMouse("missing.cur");
  EXPECT_EQ(0, std::memcmp(AndMouse, and0, 32));
  EXPECT_EQ(0, std::memcmp(OrMouse, or0, 32));

  const char* name = "test.cur";
  {
    std::ofstream f(name, std::ios::binary);
    for (int i = 0; i < 64; ++i) f.put(static_cast<char>(i + 1));
  }
  ReadMouse(name);
  for (int i = 0; i < 32; ++i) {
    EXPECT_EQ(AndMouse[i], i + 1);
    EXPECT_EQ(OrMouse[i], i + 33);
  }
  {
    std::ofstream f(name, std::ios::binary);
    for (int i = 0; i < 40; ++i) f.put(static_cast<char>(0xC0));
  }
  ReadMouse(name);  // a short file fills what it has; the rest stays
  EXPECT_EQ(AndMouse[31], 0xC0);
  EXPECT_EQ(OrMouse[7], 0xC0);
  EXPECT_EQ(OrMouse[8], 41);
  ReadMouse("");
  EXPECT_EQ(0, std::memcmp(AndMouse, and0, 32));
  EXPECT_EQ(0, std::memcmp(OrMouse, or0, 32));
  EXPECT_EQ(AndMouse[12], 0x3B);
  EXPECT_EQ(OrMouse[21], 0x3F);
  std::remove(name);
}

TEST_F(VGATest, FontFileMissingKeepsTheTable) {
  (*Chars)[65][3] = 0x5A;
  ReadCharTable("missing.fnt");
  EXPECT_EQ((*Chars)[65][3], 0x5A);
  ReadCharTable("stand8x8.fnt");
  EXPECT_NE((*Chars)[65][3], 0x5A);
}

TEST_F(VGATest, OutBufferInBandsShowsEveryRow) {
  for (Word count : {Word(1), Word(7), Word(479), Word(480), Word(1000)}) {
    ClearBuffer();
    OutBuffer(1);
    PutPixel(0, 0, 12);
    PutPixel(639, 479, 9);
    PutPixel(320, 240, 6);
    OutBuffer(count);
    std::vector<std::uint8_t> px;
    int w = 0, h = 0;
    Platform::Snapshot(px, w, h);
    ASSERT_EQ(w, 640);
    ASSERT_EQ(h, 480);
    EXPECT_EQ(px[0], EGANum[12]) << count;
    EXPECT_EQ(px[479 * 640 + 639], EGANum[9]) << count;
    EXPECT_EQ(px[240 * 640 + 320], EGANum[6]) << count;
    EXPECT_EQ(px[1], 0) << count;
  }
}

// OutRows shows the rows asked for (clipped to the mode) as OutBuffer would, and no other row.
TEST_F(VGATest, OutRowsShowsOnlyItsRows) {
  struct Case {
    Integer From, To;
    int ShownFrom, ShownTo;  // -1: nothing
  };
  const Case cases[] = {{166, 166, 166, 166}, {10, 20, 10, 20}, {-5, 3, 0, 3},
                        {475, 600, 475, 479}, {30, 29, -1, -1},  {500, 600, -1, -1}};
  for (const Case& c : cases) {
    ClearBuffer();
    OutBuffer(1);
    Bar(0, 0, 639, 479, 5);
    OutRows(c.From, c.To);
    std::vector<std::uint8_t> px;
    int w = 0, h = 0;
    Platform::Snapshot(px, w, h);
    for (int y = 0; y < 480; ++y) {
      const bool shown = y >= c.ShownFrom && y <= c.ShownTo;
      ASSERT_EQ(px[y * 640 + 3], shown ? EGANum[5] : 0) << c.From << ".." << c.To << " row " << y;
      ASSERT_EQ(px[y * 640 + 639], shown ? EGANum[5] : 0) << c.From << ".." << c.To << " row " << y;
    }
  }
}

TEST_F(VGATest, ShorterModeShowsNothingBelowItsLastRow) {
  // A full 480-row picture, then the 350- and 200-row modes: the rows below their last one
  // must not keep showing the earlier picture.
  Bar(0, 0, 639, 479, 12);
  OutBuffer(GetMaxY);
  for (Byte mode : {VGA_640X350, VGA_640X200}) {
    CloseGraph();
    InitGraph(mode);
    ClearBuffer();
    Bar(0, 0, 639, 479, 9);
    OutBuffer(GetMaxY);
    std::vector<std::uint8_t> px;
    int w = 0, h = 0;
    Platform::Snapshot(px, w, h);
    ASSERT_EQ(h, 480);
    EXPECT_EQ(px[MaxY * 640 + 5], EGANum[9]) << int(mode);
    for (int y = MaxY + 1; y < 480; ++y)
      for (int x = 0; x < 640; x += 7) ASSERT_EQ(px[y * 640 + x], 0) << int(mode) << ": " << x << "," << y;
  }
}

TEST_F(VGATest, ScreenFileLayout) {
  ToScratch();
  SetRGB(EGANum[3], 1, 32, 63);
  for (int y = 0; y < 480; ++y) HorLine(0, 639, y, static_cast<Byte>(y & 15));
  PutPixel(7, 0, 3);
  const char* name = "vgashot.bmp";
  ASSERT_TRUE(BufferToBmp256(name));
  const auto b = GfxTest::ReadAll(name);
  ASSERT_EQ(b.size(), 308278u);
  auto u32 = [&](int at) { return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | unsigned(b[at + 3]) << 24; };
  const unsigned header[][2] = {{2, 308278}, {6, 0}, {10, 1078}, {14, 40}, {18, 640}, {22, 480},
                                {30, 0}, {34, 307200}, {38, 3780}, {42, 3780}, {46, 0}, {50, 0}};
  EXPECT_EQ(b[0], 'B');
  EXPECT_EQ(b[1], 'M');
  for (auto& h : header) EXPECT_EQ(u32(h[0]), h[1]) << "offset " << h[0];
  EXPECT_EQ(b[26] | b[27] << 8, 1);
  EXPECT_EQ(b[28] | b[29] << 8, 8);
  // Colour 3 as blue, green, red, 0; colour 9 from the start palette; entries 16..255 zero.
  EXPECT_EQ(b[54 + 12], 255);
  EXPECT_EQ(b[54 + 13], 130);  // Round(32*255/63) = Round(129.52)
  EXPECT_EQ(b[54 + 14], 4);
  EXPECT_EQ(b[54 + 15], 0);
  EXPECT_EQ(b[54 + 36], 255);
  EXPECT_EQ(b[54 + 37], 85);
  EXPECT_EQ(b[54 + 38], 85);
  for (int i = 54 + 64; i < 1078; ++i) ASSERT_EQ(b[i], 0) << i;
  // Bottom row first; the top row is the last in the file.
  EXPECT_EQ(b[1078], 479 & 15);
  EXPECT_EQ(b[1078 + 479 * 640], 0);
  EXPECT_EQ(b[1078 + 479 * 640 + 7], 3);
  std::remove(name);
  EXPECT_FALSE(BufferToBmp256("no-such-folder\\x.bmp"));
}

// A screenshot that cannot be written whole reports failure and keeps the last good picture.
TEST_F(VGATest, ScreenshotOnAFullDiskKeepsTheOldFile) {
  ToScratch();
  ASSERT_TRUE(BufferToBmp256("zemlor.bmp"));
  const auto before = GfxTest::ReadAll("zemlor.bmp");
  HorLine(0, 639, 10, 12);
  EXPECT_FALSE(GfxTest::WithFileLimit(100000, [] { return BufferToBmp256("zemlor.bmp"); }));
  EXPECT_EQ(GfxTest::ReadAll("zemlor.bmp"), before);
  std::remove("zemlor.bmp");
}

TEST_F(VGATest, FarCoordinatesNeverLeaveThePlanes) {
  const Integer far[] = {-32768, -1000, -1, 0, 320, 632, 639, 640, 1000, 32767};
  for (Integer a : far)
    for (Integer b : far) {
      PutPixel(a, b, 1);
      WinPutPixel(a, b, 1);
      FillOfsPixel(a, b, 0xFF, 1);
      VertLine(a, b, -b, 1);
      HorLine(a, -a, b, 1);
      Line(a, b, -b, a, 1);
      Rectangle(a, b, b, a, 1);
      Bar(a, b, b, a, 1);
      Circle(a, b, 300, 1);
      OutTextXY(a, b, "far", 1);
      COutTextXY(a, b, "far", 1);
      MidTextXY(a, b, "far", 1);
      CMidTextXY(a, b, "far", 1);
      DownTextXY(a, b, "far", 1);
      ExLine(a * 3.5L, b * 0.5L, b * 0.25L, a * 0.75L, 1);
      GetBuf(a, b);
      PutMouse(a, b);
      PutBuf(a, b);
      GetBuf2(a, b);
      PutBuf2(a, b);
      (void)GetPixel(a, b);
    }
  SUCCEED();
}

void InitWithFree(Longint Free) {
  Platform::InitHeadless("", false);
  UnitInit();
  Platform::SetHeapSize(Platform::HeapSize() - Rtl::MaxAvail() + Free);
  std::fflush(stdout);
  if (!std::freopen("vgagraph-memory.txt", "w", stdout)) std::abort();
  InitGraph(VGA_640X480);
  std::fprintf(stderr, "opened");
  std::exit(0);
}

TEST(VGAMemory, TooLittleMemoryEndsWith203) {
  fs::current_path(VORKAT_BINARY_DIR);
  EXPECT_EXIT(InitWithFree(155647), ::testing::ExitedWithCode(203), "");
  std::ifstream f("vgagraph-memory.txt", std::ios::binary);
  std::string out((std::istreambuf_iterator<char>(f)), {});
  EXPECT_EQ(out, Rtl::Cp866ToUtf8(Rtl::CP("Не хватает памяти. Осталось всего 155647 байт.").View()) + "\n" +
                     Rtl::Cp866ToUtf8(Rtl::CP("Всего для инициализации надо 155648 байт.").View()) + "\n");
  EXPECT_EXIT(InitWithFree(155648), ::testing::ExitedWithCode(0), "opened");
  std::remove("vgagraph-memory.txt");
}

}  // namespace
