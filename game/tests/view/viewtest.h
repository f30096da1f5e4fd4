// Test helpers of the race view: a fresh game state in a private folder, small maps built in
// code, textures written as files, frames drawn the way raceview draws them, and pixel reads.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bus/busobj.h"
#include "game/vorkat.h"
#include "graphics/colgraph.h"
#include "graphics/vgagraph.h"
#include "pictures/pictures.h"
#include "pictures/tests/pictest.h"
#include "platform/internal.h"
#include "platform/platform.h"
#include "tools/raceview/raceview.h"
#include "track/testmaps/testmaps.h"

namespace viewtest {

namespace fs = std::filesystem;

class ViewTest : public testing::Test {
 protected:
  fs::path Dir, Was;

  void SetUp() override {
    Platform::InitHeadless();
    Was = fs::current_path();
    const testing::TestInfo* t = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(t->test_suite_name()) + "_" + t->name();
    for (char& c : name)
      if (c == '/') c = '_';
    Dir = fs::temp_directory_path() / ("vorkat_view_" + std::to_string(::getpid())) / name;
    fs::remove_all(Dir);
    fs::create_directories(Dir / "textures");
    fs::current_path(Dir);
    ColGraph::UnitInit();
    VGAGraph::UnitInit();
    Pictures::UnitInit();
    BusObj::UnitInit();
    Vorkat::ViewInit();
    RaceView::Prepare();
    TestMaps::Begin();
  }

  void TearDown() override {
    if (ColGraph::Buffer != nullptr) Vorkat::RaceTearDown();
    fs::current_path(Was);
    fs::remove_all(Dir);
  }

  // A new empty map, the race before it torn down.
  void Fresh() {
    if (ColGraph::Buffer != nullptr) Vorkat::RaceTearDown();
    TestMaps::Begin();
  }

  // The options of a frame at a pose: no instruments, wheel or clock unless asked.
  static RaceView::TOptions At(double X, double Y, double Angle) {
    RaceView::TOptions O;
    O.HasStart = true;
    O.StartX = X, O.StartY = Y, O.StartAngle = Angle;
    O.Rule = 0;
    O.Time = 0;
    O.SpeedMode = O.RpmMode = 2;
    return O;
  }

  // Sets up as the race does and draws one frame (and the minimap when asked).
  void Draw(const RaceView::TOptions& O) {
    if (ColGraph::Buffer != nullptr) Vorkat::RaceTearDown();
    std::string err;
    ASSERT_TRUE(RaceView::SetUp(O, err)) << err;
    RaceView::DrawOne();
    Dump();
  }

  // Sets up as the race does, then puts the eye of view 0 at (EX, EY) with heading A (radians,
  // the bus's sign) and draws one frame with the given view.
  void DrawEye(double EX, double EY, double A, RaceView::TOptions O = At(0, 0, 0)) {
    if (ColGraph::Buffer != nullptr) Vorkat::RaceTearDown();
    O.HasStart = false;
    std::string err;
    ASSERT_TRUE(RaceView::SetUp(O, err)) << err;
    using BusObj::Bus;
    const double c = Rtl::Cos(A), s = Rtl::Sin(A), F = Bus.LFor, W = Bus.LWidth;
    Bus.X = EX - F * c - (W / 2) * s;
    Bus.Y = EY - F * s + (W / 2) * c;
    Bus.Angle = A;
    BusObj::Crash(Bus.X, Bus.Y, Bus.Angle);
    RaceView::DrawOne();
    Dump();
  }

  // VORKAT_VIEW_DUMP=folder writes each frame drawn as a BMP there (for looking at them).
  void Dump() {
    const char* d = std::getenv("VORKAT_VIEW_DUMP");
    if (d == nullptr) return;
    static int n = 0;
    const testing::TestInfo* t = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(t->name()) + "_" + std::to_string(++n) + ".bmp";
    for (char& c : name)
      if (c == '/') c = '_';
    ColGraph::OutBuffer();
    std::string err;
    Platform::Session::WriteShot((fs::path(d) / name).string(), err);
  }

  static std::uint8_t Px(int X, int Y) { return ColGraph::Buffer[Y * 320 + X]; }
  // The rows of column X that show colour C (or a colour of C..C2).
  static std::vector<int> RowsOf(int X, int C, int C2 = -1) {
    if (C2 < 0) C2 = C;
    std::vector<int> r;
    for (int y = 0; y < 200; ++y)
      if (Px(X, y) >= C && Px(X, y) <= C2) r.push_back(y);
    return r;
  }
  static int CountOf(int C, int C2 = -1) {
    if (C2 < 0) C2 = C;
    int n = 0;
    for (int i = 0; i < 64000; ++i) n += ColGraph::Buffer[i] >= C && ColGraph::Buffer[i] <= C2;
    return n;
  }

  // A texture file "textures\NAME" of W x H texels, texel (x, y) = F(x, y) as a 8x8x4 index.
  template <class Fn>
  static void WriteTexture(const std::string& Name, int W, int H, Fn F) {
    pictest::TBmp B;
    B.X = W;
    B.Y = H;
    B.Sig = "TX";
    B.Rows.assign(static_cast<std::size_t>(H), pictest::Bytes(static_cast<std::size_t>(W)));
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) B.Rows[y][x] = static_cast<std::uint8_t>(F(x, y));
    pictest::WriteFile(fs::path("textures") / Name, B.Make());
  }

  // A short street with its textures: walls of three textures (repeated along and up), high
  // buildings behind them, centre dashes and a stop line, an arch carried by the walls and a
  // free one, lamps and benches, the finish across the street. Start (1000, 1000) along +X.
  void RichMap() {
    Fresh();
    WriteTexture("brick.txr", 16, 16, [](int x, int y) { return ((y % 4 == 0) || ((x + (y / 4) * 4) % 8 == 0)) ? 73 : 5 + 8 * ((x * y) % 3); });
    WriteTexture("stone.txr", 32, 16, [](int x, int y) { return (x ^ y) & 1 ? 146 : 18 + ((x / 4 + y / 4) % 4) * 64; });
    WriteTexture("tall.txr", 8, 32, [](int x, int y) { return y % 8 < 2 ? 255 : (x % 4 == 0 ? 200 : 100 + y); });
    TestMaps::SetTexture(0, "brick.txr");
    TestMaps::SetTexture(1, "stone.txr");
    TestMaps::SetTexture(2, "tall.txr");
    TestMaps::SetStart(1000, 1000, 0);
    Models::TMap& D = *Models::Map.DataL;
    const int C[3][3] = {{20, 22, 24}, {60, 60, 20}, {50, 10, 10}};
    for (int i = 0; i < 3; ++i) D.R[i] = C[i][0], D.G[i] = C[i][1], D.B[i] = C[i][2];
    using Models::kHWall;
    using Models::kWall;
    // Left (Y 990) and right (Y 1012) walls, split at the carried arch (X 1080).
    TestMaps::AddLine(950, 990, 1080, 990, kWall, 0, 4, 1);
    TestMaps::AddLine(1080, 990, 1200, 990, kWall, 1, 3, 2);
    TestMaps::AddLine(950, 1012, 1080, 1012, kWall, 1, 2, 1);
    TestMaps::AddLine(1080, 1012, 1200, 1012, kWall, 0, 6, 1);
    TestMaps::AddLine(950, 990, 950, 1012, kWall, 0, 1, 1);
    // Buildings behind the walls, one past the end of the street.
    TestMaps::AddLine(1000, 980, 1100, 980, kHWall, 2, 5, 1);
    TestMaps::AddLine(1050, 1025, 1150, 1025, kHWall, 2, 4, 2);
    TestMaps::AddLine(1200, 980, 1200, 1030, kHWall, 1, 2, 1);
    TestMaps::AddLine(1250, 960, 1250, 1040, kHWall, 5, 1, 1);  // an empty slot
    for (int x = 960; x < 1200; x += 12) TestMaps::Flat(static_cast<Models::Integer>(x), 1001, static_cast<Models::Integer>(x + 6), 1001);
    TestMaps::Flat(1150, 990, 1150, 1012);
    TestMaps::Arc(1080, 990, 1080, 1012);
    TestMaps::Arc(1130, 995, 1130, 1007);
    const int lamp = TestMaps::AddModel("lamp", {{0x00, 0x00, 0x0F}, {0x03, 0x00, 0x00}, {0x33, 0x00, 0x02}});
    const int bench = TestMaps::AddModel("bench", {{0x06, 0x00, 0xCC}, {0x66, 0x03, 0xCC}, {0x06, 0x33, 0xCC},
                                                   {0x00, 0x03, 0xCF}, {0x66, 0x03, 0xCF}});
    TestMaps::AddObject(static_cast<Models::Byte>(lamp), 1020, 992, 0);
    TestMaps::AddObject(static_cast<Models::Byte>(lamp), 1060, 1010, 3.14159);
    TestMaps::AddObject(static_cast<Models::Byte>(bench), 1040, 1008, 0.7);
    TestMaps::AddObject(static_cast<Models::Byte>(bench), 1110, 991, -1.2);
    TestMaps::SetFinish(1160, 995, 1190, 1007);
  }
};

}  // namespace viewtest
