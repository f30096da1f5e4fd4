// Collisions with the map's lines, the far-line marks, the map bounds and the finish.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "bus/busobj.h"
#include "platform/platform.h"
#include "track/testmaps/testmaps.h"

namespace {

using BusObj::Bus;
using Models::Map;

class BusCollide : public ::testing::Test {
 protected:
  void SetUp() override {
    Platform::InitHeadless("", false);
    BusObj::UnitInit();
    Models::Copy = Rtl::TProgram::Game;
    TestMaps::Begin();
    Bus.StartRan = 11;
    BusObj::BusInit(0);  // radius 1.25, 7.35 m ahead, 2.15 m behind
  }
  // The bus stands at (x, y) heading a; Crash tests that pose.
  bool CrashAt(double x, double y, double a = 0) {
    Bus.X = x;
    Bus.Y = y;
    Bus.Angle = a;
    return BusObj::Crash(x, y, a);
  }
  bool FastCrashAt(double x, double y, double a = 0) {
    Bus.X = x;
    Bus.Y = y;
    Bus.Angle = a;
    return BusObj::FastCrash(x, y, a);
  }
};

TEST_F(BusCollide, SideDistanceExactlyLWidthIsNoCrash) {
  TestMaps::Wall(1000, 1000, 2000, 1000);
  const double w = Bus.LWidth;
  struct {
    double y;
    bool Crash;
  } cases[] = {{1000 + w, false},
               {std::nextafter(1000 + w, 0.0), true},
               {1000 - w, false},
               {std::nextafter(1000 - w, 2000.0), true},
               {1000 + 5, false}};
  for (auto c : cases) {
    EXPECT_EQ(CrashAt(1500, c.y), c.Crash) << c.y;
    EXPECT_EQ(FastCrashAt(1500, c.y), c.Crash) << c.y;
  }
}

TEST_F(BusCollide, FrontAndBackEndsAreRounded) {
  // A wall across the road ahead: the front end's centre is LFor ahead, its radius LWidth.
  TestMaps::Wall(1100, 900, 1100, 1100);
  const double Reach = Bus.LFor + Bus.LWidth;
  const double BackReach = Bus.LBack + Bus.LWidth;
  struct {
    double x;
    bool Crash;
  } cases[] = {{1100 - Reach - 0.01, false}, {1100 - Reach + 0.01, true},
               {1100 + BackReach + 0.01, false}, {1100 + BackReach - 0.01, true}};
  for (auto c : cases) EXPECT_EQ(CrashAt(c.x, 1000), c.Crash) << c.x;
  // Turned by 90 degrees the same wall is beside the bus.
  EXPECT_FALSE(CrashAt(1100 - 1.3, 1000, 1.5707963267948966));
}

TEST_F(BusCollide, ArchesLetTheBusPassBetweenTheirPosts) {
  // A line across the road at X 1500, the bus straddling it.
  struct {
    Rtl::Byte Kind;
    bool Crash;
  } cases[] = {{Models::kArc, false}, {Models::kArc1, false}, {Models::kArc2, false},
               {Models::kArc12, false}, {Models::kArc | Models::kFar, false},  // Crash clears the far mark first
               {Models::kWall, true}, {Models::kHWall, true}, {Models::kFlat, true}};
  for (auto c : cases) {
    TestMaps::Begin();
    const int i = TestMaps::AddLine(1500, 990, 1500, 1010, Models::kFlat);
    Map.DataL->Lines[i].Kind = c.Kind;
    EXPECT_EQ(CrashAt(1500, 1000), c.Crash) << int(c.Kind);
    Map.DataL->Lines[i].Kind = c.Kind;
    if (c.Kind != (Models::kArc | Models::kFar)) {
      EXPECT_EQ(FastCrashAt(1500, 1000), c.Crash) << int(c.Kind);
    }
  }
  // Posts are obstacles: a bus brushing a post of an arch stops.
  TestMaps::Begin();
  TestMaps::Arc(1500, 990, 1500, 1010);
  EXPECT_TRUE(CrashAt(1500, 1010 - 1.0));
  EXPECT_FALSE(CrashAt(1500, 1010 - 1.3));
}

TEST_F(BusCollide, ABusLyingAcrossAShortWallCrashes) {
  // Neither end of either segment comes within LWidth of the other; they cross in the middle.
  TestMaps::Wall(1500, 995, 1500, 1005);
  for (double x : {1500.0, 1497.0, 1501.5}) {
    EXPECT_TRUE(CrashAt(x, 1000)) << x;
    EXPECT_TRUE(FastCrashAt(x, 1000)) << x;
  }
  const BusObj::TExLine Seg = BusObj::BusSegment(1500, 1000, 0);
  EXPECT_EQ(BusObj::DistL(Seg, Map.DataL->Lines[0]), 0);
  // The same line as an arch's beam is passed under.
  Map.DataL->Lines[0].Kind = Models::kArc;
  EXPECT_FALSE(CrashAt(1500, 1000));
  EXPECT_GT(BusObj::DistL(Seg, Map.DataL->Lines[0]), 4.0);
}

TEST_F(BusCollide, FarLinesAreMarkedAndNearOnesCleared) {
  const int Far = TestMaps::Wall(800, 100, 800, 200);
  const int Near = TestMaps::Wall(650, 100, 650, 200);
  EXPECT_FALSE(CrashAt(100, 100));
  EXPECT_EQ(Map.DataL->Lines[Far].Kind, Models::kWall | Models::kFar);
  EXPECT_EQ(Map.DataL->Lines[Near].Kind, Models::kWall);
  // Moving closer clears the mark again; the base kind is kept.
  EXPECT_FALSE(CrashAt(300, 100));
  EXPECT_EQ(Map.DataL->Lines[Far].Kind, Models::kWall);
  // FastCrash leaves the marks alone.
  Map.DataL->Lines[Near].Kind = Models::kWall | Models::kFar;
  EXPECT_FALSE(FastCrashAt(100, 100));
  EXPECT_EQ(Map.DataL->Lines[Near].Kind, Models::kWall | Models::kFar);
}

TEST_F(BusCollide, MapBoundsUseTheStoredPosition) {
  const int L = TestMaps::Wall(800, 100, 800, 200);
  struct {
    double x, y;
    bool Crash;
  } cases[] = {{0, 0, false}, {9999, 9999, false}, {-0.001, 5000, true}, {5000, 9999.5, true}, {10000, 10, true}};
  for (auto c : cases) {
    Map.DataL->Lines[L].Kind = Models::kWall;
    EXPECT_EQ(CrashAt(c.x, c.y), c.Crash) << c.x << "," << c.y;
    EXPECT_EQ(FastCrashAt(c.x, c.y), c.Crash) << c.x << "," << c.y;
    if (c.Crash) {
      EXPECT_EQ(Map.DataL->Lines[L].Kind, Models::kWall) << "marks untouched when outside";
    }
  }
  // The candidate pose may lie outside; only the next test, from there, reports it.
  Bus.X = 9998;
  Bus.Y = 5000;
  EXPECT_FALSE(BusObj::Crash(10003, 5000, 0));
}

TEST_F(BusCollide, FastCrashAgreesWithCrashNearTheBus) {
  TestMaps::Wall(1000, 1000, 1030, 1010);
  TestMaps::HWall(1010, 990, 1010, 1040);
  TestMaps::Arc(990, 1003, 1040, 1003);
  for (double x = 990; x <= 1040; x += 2.5)
    for (double y = 985; y <= 1045; y += 2.5)
      for (double a : {0.0, 0.7, 2.0, -1.2}) {
        const bool Fast = FastCrashAt(x, y, a);
        const bool Full = CrashAt(x, y, a);
        ASSERT_EQ(Fast, Full) << x << "," << y << " " << a;
      }
}

TEST_F(BusCollide, WinOnlyStandingStillInsideTheFinish) {
  TestMaps::SetFinish(100, 200, 150, 260);
  struct {
    double x, y, Speed;
    bool Win;
  } cases[] = {{120, 230, 0, true},   {100, 200, 0, true},  {150, 260, 0, true},
               {120, 230, 0.01, false}, {120, 230, -1e-300, false},
               {99.999, 230, 0, false}, {120, 260.001, 0, false}};
  for (auto c : cases) {
    Bus.X = c.x;
    Bus.Y = c.y;
    Bus.Speed = c.Speed;
    EXPECT_EQ(BusObj::Win(), c.Win) << c.x << "," << c.y << " " << c.Speed;
  }
}

// The plain measure of every line, as Crash and FastCrash must decide.
struct TPlain {
  bool Crash = false;
  std::vector<bool> Far;
};
TPlain PlainCrash(double x, double y, double a) {
  TPlain p;
  const BusObj::TExLine Seg = BusObj::BusSegment(x, y, a);
  for (int i = 0; i < Map.DataL->Count; ++i) {
    Models::TLine L = Map.DataL->Lines[i];
    L.Kind &= 0x7F;
    const double d = BusObj::DistL(Seg, L);
    p.Far.push_back(d >= 360000);
    if (d < 360000 && Bus.LWidth * Bus.LWidth > d) p.Crash = true;
  }
  return p;
}
bool PlainFastCrash(double x, double y, double a) {
  const BusObj::TExLine Seg = BusObj::BusSegment(x, y, a);
  bool r = false;
  for (int i = 0; i < Map.DataL->Count; ++i) {
    const Models::TLine& L = Map.DataL->Lines[i];
    if ((L.X1 <= x - 20 && L.X2 <= x - 20) || (L.X1 >= x + 20 && L.X2 >= x + 20) ||
        (L.Y1 <= y - 20 && L.Y2 <= y - 20) || (L.Y1 >= y + 20 && L.Y2 >= y + 20))
      continue;
    if (Bus.LWidth * Bus.LWidth > BusObj::DistL(Seg, L)) r = true;
  }
  return r;
}

TEST_F(BusCollide, ShortcutsDecideAsTheFullMeasure) {
  // Lines near the bus, around 600 m from it and far away; the bus drives a path through them.
  std::mt19937 Rng(6);
  auto U = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(Rng); };
  for (int Trial = 0; Trial < 20; ++Trial) {
    TestMaps::Begin();
    const int cx = 3000, cy = 3000;
    for (int i = 0; i < 400; ++i) {
      int x, y;
      const int Zone = i % 3;
      if (Zone == 0) {
        x = cx + U(-40, 40);
        y = cy + U(-40, 40);
      } else {
        const double r = Zone == 1 ? U(585, 615) : U(50, 1500);
        const double t = U(0, 6283) / 1000.0;
        x = cx + static_cast<int>(r * std::cos(t));
        y = cy + static_cast<int>(r * std::sin(t));
      }
      const Rtl::Byte Kinds[] = {0, 1, 2, 3, 7, 11, 15};
      TestMaps::AddLine(static_cast<Rtl::Integer>(x), static_cast<Rtl::Integer>(y),
                        static_cast<Rtl::Integer>(x + U(-8, 8)), static_cast<Rtl::Integer>(y + U(-8, 8)), Kinds[U(0, 6)]);
    }
    BusObj::BusInit(static_cast<Rtl::Integer>(Trial % 5));
    double x = cx - 150, y = cy + U(-20, 20), a = U(-300, 300) / 1000.0;
    for (int Step = 0; Step < 300; ++Step) {
      x += 1.1;
      a += U(-50, 50) / 1000.0;
      Bus.X = x;
      Bus.Y = y;
      const TPlain p = PlainCrash(x, y, a);
      ASSERT_EQ(BusObj::Crash(x, y, a), p.Crash) << Trial << " " << Step;
      for (int i = 0; i < Map.DataL->Count; ++i)
        ASSERT_EQ((Map.DataL->Lines[i].Kind & 0x80) != 0, p.Far[i]) << Trial << " " << Step << " line " << i;
      for (int i = 0; i < Map.DataL->Count; ++i) Map.DataL->Lines[i].Kind &= 0x7F;
      ASSERT_EQ(BusObj::FastCrash(x, y, a), PlainFastCrash(x, y, a)) << Trial << " " << Step;
    }
  }
}

TEST_F(BusCollide, PointDistances) {
  const BusObj::TExLine L{0, 0, 10, 0};
  struct {
    double x, y;
    bool Arc;
    double d;
  } cases[] = {{5, 3, false, 9}, {-3, 4, false, 25}, {13, 4, false, 25}, {5, 3, true, 34}, {0, 0, false, 0}};
  for (auto c : cases) EXPECT_DOUBLE_EQ(BusObj::Dist(c.x, c.y, L, c.Arc), c.d) << c.x << "," << c.y;
}

}  // namespace
