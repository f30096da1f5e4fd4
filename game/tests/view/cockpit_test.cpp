// The cockpit: wheel, pedals and gear indicator of every model; the clock; the minimap.
#include "game/tests/view/viewtest.h"

namespace viewtest {
namespace {

using BusObj::Bus;

class Cockpit : public ViewTest {
 protected:
  // A cleared frame with only the cockpit, for the given controls.
  static void DrawControls(int Gear, double Acc, double HydK, double Rt = 0) {
    Bus.ManualIndex = static_cast<Rtl::Shortint>(Gear);
    BusObj::Acc = Acc;
    BusObj::Rt = Rt;
    Bus.HydK = HydK;
    std::memset(ColGraph::Buffer, 0, 64000);
    Vorkat::DrawCockpit(100, 155);
  }
  // The top row of a pedal outline whose left edge is column X: its first 246 below the rim.
  static int PedalTop(int X) {
    for (int y = 176; y < 200; ++y)
      if (Px(X + 1, y) == 246) return y;
    return -1;
  }
  static bool Block(int X1, int Y1, int X2, int Y2, int C) {
    for (int y = Y1; y <= Y2; ++y)
      for (int x = X1; x <= X2; ++x)
        if (Px(x, y) != C) return false;
    return true;
  }
};

// Pedals: brake and accelerator shortened by the pedal value, the clutch by the coupling.
TEST_F(Cockpit, Pedals) {
  const struct {
    double Acc;
    int BrakeTop, AccTop;
  } Cases[] = {{-1, 190, 180}, {0, 180, 180}, {0.5, 180, 185}, {1, 180, 190}};
  for (int model : {0, 2}) {
    RaceView::TOptions O = At(0, 0, 0);
    O.Model = model;
    Draw(O);
    const bool Auto = Bus.Auto >= 1;
    const int brake = Auto ? 84 : 94, acc = Auto ? 106 : 116;
    for (const auto& c : Cases)
      for (double hyd : {0.0, 1.0}) {
        DrawControls(0, c.Acc, hyd);
        SCOPED_TRACE(testing::Message() << "model " << model << " acc " << c.Acc << " clutch " << hyd);
        EXPECT_EQ(PedalTop(brake), c.BrakeTop);
        EXPECT_EQ(PedalTop(acc), c.AccTop);
        EXPECT_EQ(Px(brake + 1, 195), 246);
        // The clutch only with a manual gearbox: full height when engaged (1), 10 rows shorter open.
        EXPECT_EQ(PedalTop(74), Auto ? -1 : hyd == 1 ? 180 : 190);
      }
  }
}

// The wheel: rim and two spokes turned by four radians at full lock.
TEST_F(Cockpit, WheelTurnsWithTheSteering) {
  Draw(At(0, 0, 0));
  DrawControls(0, 0, 1, 0);
  EXPECT_EQ(Px(124, 155), 246);  // rim, right
  EXPECT_EQ(Px(100, 135), 246);  // rim, top
  EXPECT_EQ(Px(100, 145), 0);    // spokes at 100 +- 57 degrees
  EXPECT_EQ(Px(90, 150), 246);
  DrawControls(0, 0, 1, 0.25);  // t = 1: one spoke straight up
  for (int y = 137; y <= 154; ++y) ASSERT_EQ(Px(100, y), 246) << y;
  EXPECT_EQ(Px(90, 150), 0);
}

// The gear indicator of every model for reverse, neutral, first and top gear.
TEST_F(Cockpit, GearIndicatorOfEachModel) {
  for (int model = 0; model <= 6; ++model) {
    RaceView::TOptions O = At(0, 0, 0);
    O.Model = model;
    Draw(O);
    const int n = Bus.CountT;
    const int a = (model == 3 || model == 4) ? 210 : 230, b = 190;
    std::vector<int> gears = {-1, 0, 1, n};
    for (int g : gears) {
      SCOPED_TRACE(testing::Message() << "model " << model << " gear " << g);
      DrawControls(g, 0, 1);
      switch (model) {
        case 0:
        case 1:
        case 4: {
          // Knob at the gate position of the gear.
          static const int Gate[3][8][2] = {
              {{4, -13}, {-2, -5}, {4, 4}, {0, -13}, {0, 4}, {-4, -13}, {-4, 4}, {-8, -13}},
              {{-6, 4}, {-4, -5}, {-6, -13}, {0, -13}, {0, 4}, {4, 4}, {4, -13}, {0, 0}},
              {{-8, -13}, {2, -5}, {-4, 4}, {-4, -13}, {0, 4}, {0, -13}, {4, 4}, {4, -13}}};
          const int m = model == 0 ? 0 : model == 1 ? 1 : 2;
          const int p = a + Gate[m][g + 1][0], q = b + Gate[m][g + 1][1];
          EXPECT_TRUE(Block(p - 1, q - 1, p + 1, q + 1, 246));
          EXPECT_EQ(Px(a, b - 5), 246);  // the lever's foot
          break;
        }
        case 2:
          ASSERT_EQ(Bus.Auto, 1);  // this seed gives the common variant: lamps
          for (int i = 1; i <= n; ++i) EXPECT_EQ(Px(a + 5 * (i - n), b), g == i ? 118 : 164) << i;
          EXPECT_EQ(Px(a + 4, b), g == 0 ? 6 : 4);
          EXPECT_EQ(Px(a + 9, b + 2), g == -1 ? 118 : 164);
          break;
        case 3:
          EXPECT_EQ(Px(a - 6, b), g > 0 ? 246 : 164);
          EXPECT_EQ(Px(a - 1, b - 2), g == 0 ? 6 : 4);
          EXPECT_EQ(Px(a + 4, b + 2), g == -1 ? 118 : 36);
          break;
        case 5: {
          const int k = g > 0 ? a - 8 + 4 * (g - n) : g == 0 ? a - 1 : a + 5;
          EXPECT_TRUE(Block(k, b - 3, k + 3, b + 3, 246));
          EXPECT_EQ(Px(a - 5 - 4 * n, b), 246);  // the gate's left end
          EXPECT_EQ(Px(a + 8, b), 246);          // and its right end
          break;
        }
        default: {
          // Model 6: wheel and pedals, no indicator.
          int lit = 0;
          for (int y = 170; y < 200; ++y)
            for (int x = 150; x < 320; ++x) lit += Px(x, y) != 0;
          EXPECT_EQ(lit, 0);
          EXPECT_EQ(Px(100, 135), 246);
        }
      }
    }
  }
}

// The automatic gearbox with push buttons (the rare variant): the selected button is pressed.
TEST_F(Cockpit, PushButtonsOfTheRareAutomatic) {
  RaceView::TOptions O = At(0, 0, 0);
  O.Model = 2;
  Draw(O);
  Bus.Auto = 2;
  const int n = Bus.CountT, a = 230, b = 190;
  for (int g = -1; g <= n; ++g) {
    DrawControls(g, 0, 0);
    for (int i = 1; i <= n; ++i) {
      const int x = a - 1 + 6 * (i - n);  // button of gear n + 1 - i
      const bool pressed = g == n + 1 - i;
      EXPECT_EQ(Px(x, b - 3), pressed ? 0 : 182) << g << " " << i;
      EXPECT_EQ(Px(x, b - 2), 182);
    }
    EXPECT_EQ(Px(a + 5, b + 2), g == 0 ? 0 : 182);
    EXPECT_EQ(Px(a + 11, b + 2), g == -1 ? 0 : 182);
  }
}

// The clock: the run time as hours (not taken modulo 24), minutes, seconds; or the time of day
// from the tick count.
TEST_F(Cockpit, Clock) {
  auto Digits = [](int H, int M, int S) {
    std::memset(ColGraph::Buffer, 0, 64000);
    ColGraph::OutNumberXY(280, 194, H, 2, 246);
    ColGraph::OutNumberXY(292, 194, M, 2, 246);
    ColGraph::OutNumberXY(304, 194, S, 2, 246);
    return std::vector<std::uint8_t>(ColGraph::Buffer, ColGraph::Buffer + 64000);
  };
  auto Clock = [] {
    std::memset(ColGraph::Buffer, 0, 64000);
    Vorkat::DrawClock();
    return std::vector<std::uint8_t>(ColGraph::Buffer, ColGraph::Buffer + 64000);
  };
  Draw(At(0, 0, 0));
  Vorkat::IsTime = 1;
  Vorkat::Gamer->Time = 3725.9;
  EXPECT_EQ(Clock(), Digits(1, 2, 5));
  Vorkat::Gamer->Time = 90061;  // 25 hours, 1 minute, 1 second
  EXPECT_EQ(Clock(), Digits(25, 1, 1));
  // 08:30:15 is tick 557391, which is 30614.98 s: the display shows 08:30:14.
  Platform::Core::Opt.ClockSecs = 8 * 3600 + 30 * 60 + 15;
  Platform::InitHeadless();
  Platform::Core::Opt.ClockSecs = -1;
  Vorkat::IsTime = 2;
  EXPECT_EQ(Clock(), Digits(8, 30, 14));
}

class Minimap : public ViewTest {
 protected:
  // Draws only the minimap over a frame cleared to colour 1.
  static void DrawMap(int Mode) {
    Vorkat::IsMap = static_cast<Rtl::Byte>(Mode);
    std::memset(ColGraph::Buffer, 1, 64000);
    Vorkat::DrawMinimap();
  }
  static bool Outside(int C) {
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 320; ++x)
        if ((x < 188 || y > 109) && Px(x, y) == C) return true;
    return false;
  }
};

// Frame, backing, lines without arches, the finish, a long line clipped to the box.
TEST_F(Minimap, LinesFrameAndBacking) {
  TestMaps::Arc(1005, 995, 1005, 1005);
  TestMaps::SetFinish(1010, 990, 1020, 1010);
  Draw(At(1000, 1000, 0));
  DrawMap(2);
  EXPECT_EQ(Px(200, 110), 246);
  EXPECT_EQ(Px(187, 50), 246);
  EXPECT_EQ(Px(190, 100), 8);      // the backing
  EXPECT_EQ(CountOf(245), 0);      // the arch is not shown
  EXPECT_GT(CountOf(80), 0);       // the finish
  EXPECT_FALSE(Outside(80));
  EXPECT_EQ(ColGraph::WMinX, 0);
  EXPECT_EQ(ColGraph::WMaxY, 199);
  DrawMap(1);
  EXPECT_EQ(CountOf(8), 0);
  EXPECT_EQ(Px(190, 100), 1);      // the view shows through

  // A line far past the box on both sides: ends 5000 units away, drawn across the box on the
  // row 55 + 2.5 * 5.
  Fresh();
  TestMaps::Wall(-4000, 1005, 6000, 1005);
  Draw(At(1000, 1000, 0));
  DrawMap(2);
  for (int x = 188; x < 320; ++x) ASSERT_TRUE(Px(x, 67) == 245 || Px(x, 68) == 245) << x;
  EXPECT_FALSE(Outside(245));
  // Lines whose two ends lie 30 or more on one side are left out.
  Fresh();
  TestMaps::Wall(1030, 900, 1031, 1100);
  Draw(At(1000, 1000, 0));
  DrawMap(2);
  EXPECT_EQ(CountOf(245), 0);
}

// Both buses: the opponent in colour 44 when within 100 units, the own bus in 54, and the own
// bus's marker on the ticks whose bit 3 is clear.
TEST_F(Minimap, BusesAndTheBlinkingMarker) {
  RaceView::TOptions O = At(1000, 1000, 0);
  O.HasOpponent = true;
  O.OppModel = 1;
  O.OppX = 1010, O.OppY = 1010, O.OppAngle = 0;
  Draw(O);
  DrawMap(2);
  EXPECT_EQ(Px(253, 57), 54);        // own circle
  EXPECT_EQ(Px(253 + 30, 55 + 25 + 2), 44);  // the opponent's circle, 10 east and 10 south
  // At 50 units it is drawn but falls outside the box; at 150 it is not drawn at all: neither
  // leaves a pixel outside the box.
  for (double d : {50.0, 150.0}) {
    Vorkat::RacerBus.X = 1000 + d;
    DrawMap(2);
    EXPECT_EQ(CountOf(44), 0) << d;
  }
  Vorkat::TrRacer->Bus = 5;
  Vorkat::RacerBus.X = 1010;
  DrawMap(2);
  EXPECT_EQ(CountOf(44), 0);
  for (int k = 0; k < 16; ++k) {
    const bool on = (Platform::Ticks() & 8) == 0;
    DrawMap(2);
    EXPECT_EQ(CountOf(6) > 0, on) << Platform::Ticks();
    Platform::WaitTickChange(Platform::Ticks());
  }
}

}  // namespace
}  // namespace viewtest
