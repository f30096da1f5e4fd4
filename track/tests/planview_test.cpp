// Plan view and minimap: golden frames of typical views and the pixels that show each rule.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "graphics/vgagraph.h"
#include "platform/platform.h"
#include "tests/common/golden.h"
#include "track/testmaps/testmaps.h"

namespace {

using Models::Map;
using VGAGraph::GetPixel;

// The plan view as the editor places it, and the minimap.
constexpr int X1 = 13, Y1 = 13, X2 = 412, Y2 = 412;
constexpr int MX1 = 434, MY1 = 9, MX2 = 633, MY2 = 209;

const std::string FixtureFile = std::string(VORKAT_SOURCE_DIR) + "/track/tests/fixtures/planview.txt";


// FNV-1a of the four planes.
std::string PlanesHash() {
  std::uint64_t h = 14695981039346656037ull;
  for (int p = 0; p < 4; ++p)
    for (int i = 0; i < VGAGraph::VideoSize; ++i) h = (h ^ VGAGraph::Buffer[p][i]) * 1099511628211ull;
  char s[17];
  std::snprintf(s, sizeof s, "%016llx", static_cast<unsigned long long>(h));
  return s;
}

// The colour of a pixel, read from the planes (whatever the window).
int At(int x, int y) {
  int c = 0;
  for (int p = 0; p < 4; ++p) c |= ((VGAGraph::Buffer[p][y * 80 + x / 8] >> (7 - x % 8)) & 1) << p;
  return c;
}

// Pixels of colour C in the rectangle.
std::set<std::pair<int, int>> PixelsOf(int C, int XA = 0, int YA = 0, int XB = 639, int YB = 479) {
  std::set<std::pair<int, int>> out;
  for (int y = YA; y <= YB; ++y)
    for (int x = XA; x <= XB; ++x)
      if (At(x, y) == C) out.insert({x, y});
  return out;
}

// A fresh default map viewed as the editor starts: Scale 1, 400 pixels.
void Begin() {
  TestMaps::Begin();
  Map.Scale = 1;
  Map.Diff = 400;
  Map.Grid = Models::gmNone;
}

class PlanView : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Platform::InitHeadless("", false);
    std::filesystem::current_path(VORKAT_GAME_DIR);  // the font
    VGAGraph::UnitInit();
    VGAGraph::InitGraph(VGAGraph::VGA_640X480);
  }
  static void TearDownTestSuite() { VGAGraph::CloseGraph(); }
  void SetUp() override {
    Models::Copy = Rtl::TProgram::Editor;
    Begin();
    VGAGraph::ClearBuffer();
    VGAGraph::WinMinX = VGAGraph::WinMinY = 0;
    VGAGraph::WinMaxX = 639;
    VGAGraph::WinMaxY = 479;
  }
  // The corridor with a few objects, seen from (SX, SY).
  static void Sample() {
    TestMaps::Corridor();
    TestMaps::AddModel("M", {{0x01, 0x00, 0x00}});
    TestMaps::AddObject(0, 1000, 980, 0.3);
    TestMaps::AddObject(0, 1150, 1010, 2.0);
    TestMaps::AddObject(0, 1250, 990, -1.0);
  }
  static void Editor(int SX, int SY) {
    Map.ShX = static_cast<Rtl::Integer>(SX);
    Map.ShY = static_cast<Rtl::Integer>(SY);
    Models::StandShow(X1, Y1, X2, Y2, Map.ShX, Map.ShY, Map.Scale, false);
  }
};

TEST_F(PlanView, ScenesMatchTheirGoldenHashes) {
  // VORKAT_UPDATE_PLANVIEW=1 writes the hashes of this build as the new fixtures.
  const bool update = std::getenv("VORKAT_UPDATE_PLANVIEW") != nullptr;
  struct Scene {
    const char* Name;
    int Scale;
    Models::TGridMode Grid;
    int SX, SY;
    bool Minimap;
    Models::TShowMode Tab;
  } scenes[] = {
      {"small", 1, Models::gmSmall, 800, 800, false, Models::sm1km},
      {"average", 1, Models::gmAverage, 800, 800, false, Models::sm1km},
      {"big", 1, Models::gmBig, 800, 800, false, Models::sm1km},
      {"none", 1, Models::gmNone, 800, 800, false, Models::sm1km},
      {"checker5", 5, Models::gmSmall, 1050, 960, false, Models::sm1km},
      {"zoom10", 10, Models::gmBig, 1090, 980, false, Models::sm1km},
      {"mini1km", 1, Models::gmSmall, 900, 800, true, Models::sm1km},
      {"mini10km", 1, Models::gmSmall, 900, 800, true, Models::sm10km},
      {"miniall", 1, Models::gmSmall, 900, 800, true, Models::smAll},
  };
  auto want = Golden::Read(FixtureFile);
  std::map<std::string, std::string> got;
  for (const auto& s : scenes) {
    Begin();
    Sample();
    VGAGraph::ClearBuffer();
    Map.Scale = static_cast<Rtl::Byte>(s.Scale);
    Map.Grid = s.Grid;
    Map.Tab = s.Tab;
    if (s.Minimap) {
      Map.ShX = static_cast<Rtl::Integer>(s.SX);
      Map.ShY = static_cast<Rtl::Integer>(s.SY);
      Models::ShowMinimap(MX1, MY1, MX2, MY2, s.Tab);
    } else {
      Editor(s.SX, s.SY);
    }
    got[s.Name] = PlanesHash();
    if (!update) {
      EXPECT_EQ(got[s.Name], want[s.Name]) << s.Name;
    }
  }
  if (update) {
    Golden::Write(FixtureFile, got);
  }
}

TEST_F(PlanView, GridOfEachModeAtScaleOne) {
  struct Case {
    Models::TGridMode Grid;
    bool Dots, Lines100, Km;
  } cases[] = {{Models::gmSmall, true, true, true},
               {Models::gmAverage, false, true, true},
               {Models::gmBig, false, false, true},
               {Models::gmNone, false, false, false}};
  for (const auto& c : cases) {
    Begin();
    VGAGraph::ClearBuffer();
    Map.Grid = c.Grid;
    Editor(4700, 4700);  // both 700 m into their kilometre: white lines 300 px in
    EXPECT_EQ(At(X1 + 10, Y1 + 10) == 10, c.Dots) << int(c.Grid);
    EXPECT_EQ(At(X1 + 100, Y1 + 55) == 10, c.Lines100) << int(c.Grid);
    EXPECT_EQ(At(X1 + 300, Y1 + 55) == 15, c.Km) << int(c.Grid);
    EXPECT_EQ(At(X1 + 55, Y1 + 300) == 15, c.Km) << int(c.Grid);
    // Grid lines lie strictly inside the rectangle; the border keeps the fill.
    EXPECT_EQ(At(X1 + 100, Y1), 1);
    EXPECT_EQ(At(X1, Y1 + 100), 1);
  }
  // 600 m into the kilometre: no white line.
  Begin();
  VGAGraph::ClearBuffer();
  Map.Grid = Models::gmAverage;
  Editor(4600, 4600);
  EXPECT_TRUE(PixelsOf(15, X1, Y1, X2, Y2).empty());
}

TEST_F(PlanView, CheckerboardAtScaleFive) {
  Map.Scale = 5;
  Map.Grid = Models::gmSmall;
  Editor(2000, 2000);
  EXPECT_EQ(At(X1 + 5, Y1 + 10), 10);   // i + j odd
  EXPECT_EQ(At(X1 + 5, Y1 + 5), 1);     // even
  EXPECT_EQ(At(X1 + 395, Y1 + 390), 10);  // n = 79: i = 79, j = 78
  Map.Grid = Models::gmAverage;
  VGAGraph::ClearBuffer();
  Editor(2000, 2000);
  EXPECT_TRUE(PixelsOf(10, X1, Y1, X2, Y2).empty());
}

// The pixels of the plain per-pixel Bresenham walk between 64-bit ends, strictly inside the view.
std::set<std::pair<int, int>> Reference(long long ax, long long ay, long long bx, long long by) {
  std::set<std::pair<int, int>> out;
  const long long DX = std::llabs(bx - ax), DY = std::llabs(by - ay);
  const long long NX = ax > bx ? -1 : 1, NY = ay > by ? -1 : 1;
  long long x = ax, y = ay;
  const auto plot = [&] {
    if (x > X1 && x < X2 && y > Y1 && y < Y2) out.insert({static_cast<int>(x), static_cast<int>(y)});
  };
  plot();
  if (DX > DY) {
    long long D = 2 * DY - DX;
    while (x != bx) {
      x += NX;
      if (D < 0) D += 2 * DY; else { y += NY; D += 2 * (DY - DX); }
      plot();
    }
  } else {
    long long D = 2 * DX - DY;
    while (y != by) {
      y += NY;
      if (D < 0) D += 2 * DX; else { x += NX; D += 2 * (DX - DY); }
      plot();
    }
  }
  return out;
}

TEST_F(PlanView, TenKilometreLinesAtScaleTenAreTheExactWalkCutToTheView) {
  Map.Scale = 10;
  Map.Grid = Models::gmNone;
  TestMaps::SetStart(9000, 100, 0);
  struct Case {
    int x1, y1, x2, y2, SX, SY;
  } cases[] = {{0, 0, 9999, 6999, 4990, 3480}, {9999, 13, 3, 9990, 4980, 5010}, {200, 9999, 230, 0, 200, 4000},
               {0, 5000, 9999, 5003, 3000, 4990}};
  for (const auto& c : cases) {
    Begin();
    VGAGraph::ClearBuffer();
    Map.Scale = 10;
    Map.Grid = Models::gmNone;
    TestMaps::SetStart(9000, 100, 0);
    TestMaps::Flat(static_cast<Rtl::Integer>(c.x1), static_cast<Rtl::Integer>(c.y1), static_cast<Rtl::Integer>(c.x2),
                   static_cast<Rtl::Integer>(c.y2));
    Editor(c.SX, c.SY);
    const auto want = Reference(X1 + (c.x1 - c.SX) * 10LL, Y1 + (c.y1 - c.SY) * 10LL, X1 + (c.x2 - c.SX) * 10LL,
                                Y1 + (c.y2 - c.SY) * 10LL);
    EXPECT_FALSE(want.empty());
    EXPECT_EQ(PixelsOf(2, X1, Y1, X2, Y2), want) << c.x1 << "," << c.y1;
  }
}

// The map's lines painted one at a time straight into the planes, as the plan view defines them:
// the background, then each line in table order (projected, rejected, a point in the editor
// drawn as a circle of radius 2).
void LinesOneByOne(int SX, int SY, double S, bool Mini) {
  const int saved[4] = {VGAGraph::WinMinX, VGAGraph::WinMinY, VGAGraph::WinMaxX, VGAGraph::WinMaxY};
  VGAGraph::WinMinX = X1;
  VGAGraph::WinMinY = Y1;
  VGAGraph::WinMaxX = X2;
  VGAGraph::WinMaxY = Y2;
  VGAGraph::Bar(X1, Y1, X2, Y2, 1);
  const auto p = [&](double v, int Sh, int Base) { return Base + Rtl::Round((v - Sh) * S); };
  for (int i = 0; i < Map.DataL->Count; ++i) {
    const Models::TLine& l = Map.DataL->Lines[i];
    const int colour[4] = {2, 6, 8, 3};
    if (l.Kind > Models::kArc) continue;
    const Rtl::Byte c = static_cast<Rtl::Byte>(colour[l.Kind]);
    const Rtl::Longint ax = p(l.X1, SX, X1), ay = p(l.Y1, SY, Y1), bx = p(l.X2, SX, X1), by = p(l.Y2, SY, Y1);
    if ((ax < X1 && bx < X1) || (ay < Y1 && by < Y1) || (ax > X2 && bx > X2) || (ay > Y2 && by > Y2)) continue;
    if (ax == bx && ay == by && !Mini) {
      if (ax >= -32768 && ax <= 32767 && ay >= -32768 && ay <= 32767)
        VGAGraph::Circle(static_cast<Rtl::Integer>(ax), static_cast<Rtl::Integer>(ay), 2, c);
    } else {
      VGAGraph::LongLine(ax, ay, bx, by, c);
    }
  }
  VGAGraph::WinMinX = saved[0];
  VGAGraph::WinMinY = saved[1];
  VGAGraph::WinMaxX = saved[2];
  VGAGraph::WinMaxY = saved[3];
}

TEST_F(PlanView, ManyLinesArePaintedAsOneByOneInTableOrder) {
  // Random maps of crossing lines of every kind (marked ones, points, lines reaching far out of
  // the view) at scales with every projection path, on a random screen: the view's planes must
  // be those of the lines painted one at a time.
  std::mt19937 g(20261223);
  const double scales[] = {1, 0.173, 10, 3.7, -0.5, 16384, 16385, 60000, -40000};  // no end beyond 32 bits
  int compared = 0;
  for (int round = 0; round < 60; ++round) {
    const double S = scales[round % (sizeof scales / sizeof *scales)];
    const bool mini = round % 2 == 1;
    Begin();
    const int SX = 2000 + static_cast<int>(g() % 3000), SY = 2000 + static_cast<int>(g() % 3000);
    // Start and finish at the origin, which these views never show.
    TestMaps::SetStart(0, 0, 0);
    TestMaps::SetFinish(0, 0, 0, 0);
    const auto near = [&](int Sh) { return Sh + static_cast<int>(std::lround(200 / S)) + static_cast<int>(g() % 41) - 20; };
    const int n = 50 + static_cast<int>(g() % 900);
    for (int i = 0; i < n; ++i) {
      const int x = near(SX), y = near(SY);
      const int len = g() % 8 == 0 ? static_cast<int>(g() % 6000) : static_cast<int>(g() % 40);
      const Rtl::Byte kinds[] = {Models::kFlat, Models::kWall, Models::kHWall, Models::kArc, Models::kArc1, 200};
      const auto clamp = [](int v) { return static_cast<Rtl::Integer>(std::clamp(v, 0, 32767)); };
      TestMaps::AddLine(clamp(x), clamp(y), clamp(x + static_cast<int>(g() % (2 * len + 1)) - len),
                        clamp(g() % 5 == 0 ? y : y + static_cast<int>(g() % (2 * len + 1)) - len), kinds[g() % 6]);
    }
    const double startX = X1 + (0.0 - SX) * S, startY = Y1 + (0.0 - SY) * S;
    if (std::abs(startX - 200) < 300 || std::abs(startY - 200) < 300) continue;
    for (int i = 0; i < VGAGraph::VideoSize; ++i)
      for (int p = 0; p < 4; ++p) VGAGraph::Buffer[p][i] = static_cast<Rtl::Byte>(g());
    std::vector<Rtl::Byte> screen[4];
    for (int p = 0; p < 4; ++p) screen[p].assign(VGAGraph::Buffer[p], VGAGraph::Buffer[p] + VGAGraph::VideoSize);
    LinesOneByOne(SX, SY, S, mini);
    std::vector<Rtl::Byte> want[4];
    for (int p = 0; p < 4; ++p) want[p].assign(VGAGraph::Buffer[p], VGAGraph::Buffer[p] + VGAGraph::VideoSize);
    for (int p = 0; p < 4; ++p) std::copy(screen[p].begin(), screen[p].end(), VGAGraph::Buffer[p]);
    Models::StandShow(X1, Y1, X2, Y2, static_cast<Rtl::Integer>(SX), static_cast<Rtl::Integer>(SY), S, mini);
    for (int p = 0; p < 4; ++p)
      ASSERT_TRUE(std::equal(want[p].begin(), want[p].end(), VGAGraph::Buffer[p])) << "scale " << S << " round " << round;
    ++compared;
  }
  EXPECT_GT(compared, 40);
}

TEST_F(PlanView, ZeroLengthLineIsACircleInTheEditorAndAPixelInTheMinimap) {
  TestMaps::Flat(1100, 1100, 1100, 1100);
  TestMaps::SetStart(5000, 5000, 0);
  Editor(1000, 1000);
  const int px = X1 + 100, py = Y1 + 100;
  EXPECT_EQ(At(px + 2, py), 2);
  EXPECT_EQ(At(px, py - 2), 2);
  EXPECT_EQ(At(px, py), 1);
  VGAGraph::ClearBuffer();
  Models::StandShow(X1, Y1, X2, Y2, 1000, 1000, 1.0, true);
  EXPECT_EQ(PixelsOf(2, X1, Y1, X2, Y2), (std::set<std::pair<int, int>>{{px, py}}));
}

TEST_F(PlanView, MarkedArchIsHiddenUntilItsMarksAreCleared) {
  const int a = TestMaps::Arc(1050, 1100, 1150, 1100);
  Map.DataL->Lines[a].Kind = Models::kArc12;
  Editor(1000, 1000);
  EXPECT_TRUE(PixelsOf(3, X1, Y1, X2, Y2).empty());
  Map.DataL->Lines[a].Kind &= 3;
  Editor(1000, 1000);
  EXPECT_EQ(At(X1 + 100, Y1 + 100), 3);
}

TEST_F(PlanView, StartMarkerNearTheEdgeAndBeyondIt) {
  // 29 px left of the view the outer circle still reaches in; 32 px and more the marker is skipped.
  TestMaps::SetStart(971, 1200, 0);
  Editor(1000, 1000);
  EXPECT_FALSE(PixelsOf(12, X1, Y1, X2, Y2).empty());
  TestMaps::SetStart(968, 1200, 0);
  VGAGraph::ClearBuffer();
  Editor(1000, 1000);
  EXPECT_TRUE(PixelsOf(12, X1, Y1, X2, Y2).empty());
  // The heading stroke points along the start's angle (screen y up for a positive angle).
  TestMaps::SetStart(1200, 1200, 3.141592653589793 / 2);
  VGAGraph::ClearBuffer();
  Editor(1000, 1000);
  EXPECT_EQ(At(X1 + 200, Y1 + 200 - 20), 12);
  EXPECT_EQ(At(X1 + 200, Y1 + 200 + 20), 1);
}

TEST_F(PlanView, ObjectNumbersStayInsideTheView) {
  TestMaps::SetStart(5000, 5000, 0);
  TestMaps::AddModel("M", {{0x01, 0x00, 0x00}});
  TestMaps::AddObject(0, 1398, 1398, 0);  // bottom right corner: the number moves in
  Editor(1000, 1000);
  const auto nine = PixelsOf(9);
  ASSERT_FALSE(nine.empty());
  for (auto [x, y] : nine) {
    EXPECT_GE(x, X2 - 16);
    EXPECT_LE(x, X2 - 9);
    EXPECT_GE(y, Y2 - 8);
    EXPECT_LT(y, Y2);
  }
  // Top left, partly outside: the number stays at X1 + 1, Y1 + 1 at least.
  Begin();
  TestMaps::SetStart(5000, 5000, 0);
  TestMaps::AddModel("M", {{0x01, 0x00, 0x00}});
  TestMaps::AddObject(12, 998, 1001, 0);
  VGAGraph::ClearBuffer();
  Editor(1000, 1000);
  for (auto [x, y] : PixelsOf(9)) {
    EXPECT_GT(x, X1);
    EXPECT_GT(y, Y1);
    EXPECT_LE(x, X1 + 16);  // "13": two cells from X1 + 1
  }
}

TEST_F(PlanView, WindowIsRestoredAndNothingIsDrawnOutside) {
  VGAGraph::WinMinX = 5;
  VGAGraph::WinMinY = 6;
  VGAGraph::WinMaxX = 700;  // beyond the screen: NormWin would cut it, the saved value comes back
  VGAGraph::WinMaxY = 300;
  Sample();
  Map.Scale = 1;
  Models::StandShow(X1, Y1, X2, Y2, 800, 800, 1.0, false);
  EXPECT_EQ((std::vector<int>{VGAGraph::WinMinX, VGAGraph::WinMinY, VGAGraph::WinMaxX, VGAGraph::WinMaxY}),
            (std::vector<int>{5, 6, 700, 300}));
  EXPECT_EQ(PixelsOf(0, X1, Y1, X2, Y2).size(), 0u);
  EXPECT_EQ(PixelsOf(0).size(), 640u * 480 - 400u * 400);
}

// ---------------------------------------------------------------------------------------------
// Minimap.

TEST_F(PlanView, MinimapFramingByMode) {
  TestMaps::SetStart(2000, 3000, 0);
  TestMaps::Flat(1500, 2900, 2600, 3100);
  TestMaps::SetFinish(2500, 3050, 2550, 3080);
  Map.Scale = 2;
  Map.Diff = 400;
  Map.ShX = 1900;
  Map.ShY = 50;
  struct Case {
    Models::TShowMode Mode;
    int ShXMap, ShYMap;
    double ScaleMap;
  } cases[] = {
      {Models::sm1km, 1500, 0, 0.199},               // m = (1000 - 200) div 2 = 400; 50 - 400 kept at 0
      {Models::sm10km, 0, 0, 0.0199},
      {Models::smAll, 1495, 2895, 199.0 / 1110},     // x span 1100 > y span 200
      {static_cast<Models::TShowMode>(7), 1495, 2895, 199.0 / 1110},  // the last framing stays
  };
  for (const auto& c : cases) {
    Models::ShowMinimap(MX1, MY1, MX2, MY2, c.Mode);
    EXPECT_EQ(Map.ShXMap, c.ShXMap) << int(c.Mode);
    EXPECT_EQ(Map.ShYMap, c.ShYMap) << int(c.Mode);
    EXPECT_DOUBLE_EQ(Map.ScaleMap, c.ScaleMap) << int(c.Mode);
  }
  // The taller side decides, and near the top of the map the kilometre view is kept at 8999.
  Map.ShX = Map.ShY = 9600;
  Models::ShowMinimap(MX1, MY1, MX2, MY2, Models::sm1km);
  EXPECT_EQ(Map.ShXMap, 8999);
  TestMaps::Flat(2000, 1000, 2000, 3500);
  Models::ShowMinimap(MX1, MY1, MX2, MY2, Models::smAll);
  EXPECT_DOUBLE_EQ(Map.ScaleMap, 200.0 / 2510);
}

TEST_F(PlanView, MinimapOfAMapWithoutLinesFramesStartAndFinish) {
  TestMaps::SetStart(4000, 4000, 0);
  TestMaps::SetFinish(4100, 4020, 4120, 4050);
  Models::ShowMinimap(MX1, MY1, MX2, MY2, Models::smAll);
  EXPECT_EQ(Map.ShXMap, 3995);
  EXPECT_EQ(Map.ShYMap, 3995);
  EXPECT_DOUBLE_EQ(Map.ScaleMap, 199.0 / 130);
  EXPECT_FALSE(PixelsOf(12, MX1, MY1, MX2, MY2).empty());  // the start circle
  EXPECT_FALSE(PixelsOf(11, MX1, MY1, MX2, MY2).empty());  // the finish box
}

TEST_F(PlanView, MinimapFrameAbsentWhenThePlanViewIsOffTheMap) {
  TestMaps::Corridor();
  Map.Scale = 1;
  Map.ShX = 900;
  Map.ShY = 800;
  Models::ShowMinimap(MX1, MY1, MX2, MY2, Models::sm10km);
  EXPECT_FALSE(PixelsOf(13).empty());
  VGAGraph::ClearBuffer();
  Map.ShX = Map.ShY = -1000;  // as the game's menu leaves them for its previews
  Models::ShowMinimap(MX1, MY1, MX2, MY2, Models::smAll);
  EXPECT_TRUE(PixelsOf(13).empty());
  EXPECT_FALSE(PixelsOf(6, MX1, MY1, MX2, MY2).empty());  // the walls are there
}

TEST_F(PlanView, MinimapGridOnlyForTheTenKilometreTab) {
  TestMaps::Corridor();
  for (auto tab : {Models::sm1km, Models::sm10km, Models::smAll})
    for (auto grid : {Models::gmSmall, Models::gmNone}) {
      VGAGraph::ClearBuffer();
      Map.Tab = tab;
      Map.Grid = grid;
      Map.ShX = Map.ShY = -1000;
      Models::ShowMinimap(MX1, MY1, MX2, MY2, Models::sm10km);
      const bool want = tab == Models::sm10km && grid != Models::gmNone;
      EXPECT_EQ(At(MX1 + 20, MY1 + 55) == 15, want) << int(tab) << " " << int(grid);
    }
}

}  // namespace
