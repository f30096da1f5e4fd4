// Controls, engine, clutch, gearbox and motion as a driver meets them.
#include <gtest/gtest.h>

#include <cmath>

#include "bus/busobj.h"
#include "controls/vgactrls.h"
#include "platform/platform.h"
#include "track/testmaps/testmaps.h"

namespace {

using BusObj::Bus;
using BusObj::Com;
using Rtl::Word;

constexpr Word Brake = 479, Idle = 240, Half = 80, Centre = 1200;

class BusDrive : public ::testing::Test {
 protected:
  void SetUp() override {
    Platform::InitHeadless("", false);
    VGACtrls::UnitInit();
    TestMaps::Begin();  // an empty map: nothing to hit
    TestMaps::SetStart(5000, 5000, 0);
  }
  void Init(int Model, Rtl::Longint Seed = 2468, BusObj::TWeather W = BusObj::wNormal) {
    BusObj::UnitInit();
    Bus.StartRan = Seed;
    BusObj::Weather = W;
    BusObj::BusInit(static_cast<Rtl::Integer>(Model));
    Bus.X = 5000;
    Bus.Y = 5000;
    Bus.Angle = 0;
    Com.Acc_ = Brake;
    Com.Rt_ = Centre;
  }
  // One driven step with the mouse at (Wheel, Pedal), a key typed and the right button.
  void Step(Word Pedal = Brake, Word Wheel = Centre, Rtl::Char Key = 0, bool Clutch = false) {
    VGACtrls::Mx = static_cast<Rtl::Integer>(Wheel);
    VGACtrls::My = static_cast<Rtl::Integer>(Pedal);
    VGACtrls::Key = Key;
    VGACtrls::RMouse = Clutch;
    BusObj::GetAccRt("", false, nullptr);
    BusObj::Move(true);
  }
  void Steps(int n, Word Pedal = Brake, Word Wheel = Centre, Rtl::Char Key = 0, bool Clutch = false) {
    for (int i = 0; i < n; ++i) Step(Pedal, Wheel, Key, Clutch);
  }
};

TEST_F(BusDrive, EngineStartsInNeutralOnTheNinthStep) {
  for (int Model : {0, 1, 2, 3, 4, 5}) {
    Init(Model);
    for (int s = 1; s <= 12; ++s) {
      Step();
      const int Want = s < 9 ? -10 + s : 0;
      ASSERT_EQ(Bus.Stopped, Want) << "model " << Model << " step " << s;
    }
    EXPECT_GT(Bus.w2, 0.4 * Bus.Hol) << "model " << Model;
  }
}

TEST_F(BusDrive, AGearEngagedWhileStartingStallsTheEngine) {
  // The automatic takes its gear at once: engaged from step k on.
  struct {
    int k;
    int StallStep;  // 0: the engine starts
  } cases[] = {{1, 3}, {3, 3}, {5, 5}, {9, 9}, {10, 0}, {12, 0}};
  for (auto c : cases) {
    Init(2, 1357);
    ASSERT_EQ(Bus.Auto, 1);
    int Stall = 0;
    for (int s = 1; s <= 14; ++s) {
      Step(Brake, Centre, s == c.k ? '3' : 0);
      if (Bus.Stopped == 40 && Stall == 0) Stall = s;
    }
    EXPECT_EQ(Stall, c.StallStep) << "gear from step " << c.k;
    if (c.StallStep == 0) {
      EXPECT_EQ(Bus.Stopped, 0) << "gear from step " << c.k;
    }
  }
}

TEST_F(BusDrive, StalledEngineRestartsOnThe39thStepInNeutral) {
  struct {
    int GearStep;     // step (counted from the stall) in which D is selected for one step; 0 none
    int RestartStep;  // 0: not within 40 steps
  } cases[] = {{0, 39}, {32, 39}, {33, 0}, {39, 0}};
  for (auto c : cases) {
    Init(2, 1357);
    Steps(12);
    ASSERT_EQ(Bus.Stopped, 0);
    Bus.w2 = 0.3 * Bus.Hol;  // the engine has just died
    int Restart = 0;
    for (int s = 1; s <= 40; ++s) {
      Rtl::Char key = 0;
      if (c.GearStep && s == c.GearStep) key = '3';
      if (c.GearStep && s == c.GearStep + 1) key = '0';
      Step(Brake, Centre, key);
      if (s == 1) {
        EXPECT_EQ(Bus.Stopped, 39);
      }
      if (Bus.Stopped == 0 && Restart == 0) Restart = s;
    }
    EXPECT_EQ(Restart, c.RestartStep) << "gear in step " << c.GearStep;
    if (c.GearStep >= 33) {
      EXPECT_GT(Bus.Stopped, 0) << "the count started over";
    }
  }
}

TEST_F(BusDrive, ClutchEngagementLaws) {
  struct {
    const char* What;
    double w1, w2;     // shaft and engine speed when the pedal comes up
    double FirstHydK;  // HydK after the first released step
  } cases[] = {
      {"standing start: x1.1 + 0.003", 0, 900, 0.003},
      {"rolling: +0.15", 1000, 1200, 0.15},
      {"speeds far apart: +0.01", 0, 2100, 0.01},
  };
  for (auto c : cases) {
    Init(0);
    Steps(12);
    // Clutch down with first gear until it is open.
    Steps(3, Idle, Centre, '1', true);
    ASSERT_EQ(Bus.Index, 1) << c.What;
    ASSERT_EQ(Bus.HydK, 0) << c.What;
    // Press once more at the shaft speed of the case, then release.
    Bus.Speed = c.w1 * Bus.Transmission[1] / 1500;
    Bus.w1 = c.w1;
    Step(Idle, Centre, 0, true);
    Bus.w1 = c.w1;
    Bus.w2 = c.w2;
    VGACtrls::RMouse = false;
    BusObj::GetAccRt("", false, nullptr);
    EXPECT_DOUBLE_EQ(Bus.HydK, c.FirstHydK) << c.What;
  }
  // The gentle law goes on by the factor 1.1 per step.
  Init(0);
  Steps(12);
  Steps(3, Idle, Centre, '1', true);
  double want = 0;
  for (int s = 0; s < 5; ++s) {
    Step(Idle);
    want = want * 1.1 + 0.003;
    EXPECT_DOUBLE_EQ(Bus.HydK, want) << s;
  }
}

TEST_F(BusDrive, GearKeysAreIgnoredWhileTheClutchIsEngaged) {
  Init(0);
  Steps(12);
  Step(Idle, Centre, '2');
  EXPECT_EQ(Bus.Index, 0);
  EXPECT_EQ(Bus.ManualIndex, 0);
  EXPECT_EQ(Com.ManualIndex_, 0) << "the lever snaps back to the engaged gear";
  // In reverse, the snapped-back lever reads 63.
  Steps(3, Idle, Centre, 8, true);
  ASSERT_EQ(Bus.Index, -1);
  Steps(10, Idle);
  Step(Idle, Centre, '1');
  EXPECT_EQ(Bus.Index, -1);
  EXPECT_EQ(Com.ManualIndex_, 63);
  // A digit above the top gear is no gear key at all.
  Init(2, 1357);
  Step(Brake, Centre, '3');
  Step(Brake, Centre, '7');
  EXPECT_EQ(Bus.ManualIndex, 3);
}

TEST_F(BusDrive, RecordedCommandKeepsTheClutchBit) {
  Init(0);
  BusObj::TComandHistory Buf;
  VGACtrls::Mx = Centre;
  VGACtrls::My = Idle;
  VGACtrls::Key = '1';
  VGACtrls::RMouse = true;
  BusObj::GetAccRt("", true, &Buf);
  ASSERT_EQ(Buf.Count, 1);
  EXPECT_EQ(Buf.Comands[0].ManualIndex_, 65);
  // The clutch was not open yet: the lever shows the engaged gear again, without the pedal bit.
  EXPECT_EQ(Com.ManualIndex_, 0);
}

TEST_F(BusDrive, WheelAndPedalPositions) {
  struct {
    Word Wheel, Pedal;
    double Rt, Acc;
  } cases[] = {
      {0, 0, -1, 1},
      {1199, 159, -1.0 / 1200, 1.0 / 160},
      {1200, 160, 1.0 / 1200, 0},  // the centre steers very slightly right
      {1201, 319, 2.0 / 1200, 0},
      {2399, 320, 1, -1.0 / 160},
      {1800, 479, 601.0 / 1200, -1},
  };
  for (auto c : cases) {
    Init(0);
    Com.Rt_ = c.Wheel;  // no wheel-rate limit for this step
    VGACtrls::Mx = static_cast<Rtl::Integer>(c.Wheel);
    VGACtrls::My = static_cast<Rtl::Integer>(c.Pedal);
    BusObj::GetAccRt("", false, nullptr);
    EXPECT_EQ(BusObj::Rt, c.Rt) << c.Wheel;
    EXPECT_EQ(BusObj::Acc, c.Acc) << c.Pedal;
  }
}

TEST_F(BusDrive, WheelTurnsAtMostFiftyPerStepAndItsRangeNarrowsWithSpeed) {
  Init(0);
  Step(Brake, 2000);
  EXPECT_EQ(Com.Rt_, 1250);
  EXPECT_EQ(VGACtrls::Mx, 1250);
  Step(Brake, 0);
  EXPECT_EQ(Com.Rt_, 1200);
  // At speed 2 the range is 1200 - 660 .. 660 + 1199; backwards K is -660 and the same
  // formulas give the ends exchanged, 539 .. 1860.
  struct {
    double v;
    Rtl::Integer Lo, Hi;
  } cases[] = {{2.0, 540, 1859}, {-2.0, 539, 1860}, {1.0, 0, 2399}, {-1.1, 0, 2399}};
  for (auto [v, Lo, Hi] : cases) {
    Bus.Speed = v;
    BusObj::GetAccRt("", false, nullptr);
    Rtl::Integer x = 0, y = 0;
    bool l = false, r = false;
    Platform::SetMousePos(0, 0);
    Platform::GetMouse(x, y, l, r);
    EXPECT_EQ(x, Lo) << v;
    Platform::SetMousePos(3000, 0);
    Platform::GetMouse(x, y, l, r);
    EXPECT_EQ(x, Hi) << v;
  }
}

TEST_F(BusDrive, AutomaticShiftPointsAtFullThrottle) {
  Init(2, 1357);
  ASSERT_EQ(Bus.Auto, 1);
  const double T1 = Bus.Transmission[1], T2 = Bus.Transmission[2];
  const double B = Bus.BWK;
  struct {
    int From;
    double Speed;
    int To;
  } cases[] = {
      {1, T1 * B * 1.001, 2},         // up once the shaft would reach BestW in first gear
      {1, T1 * B * 0.999, 1},
      {2, T2 * B * 1.001, 3},
      {2, T1 * B * 0.85 * 1.001, 2},  // down only below 0.85 BestW in the next lower gear
      {2, T1 * B * 0.85 * 0.999, 1},
      {3, T2 * B * 0.85 * 0.999, 2},
      {0, 0, 1},                      // from neutral, standing
  };
  for (auto c : cases) {
    Init(2, 1357);
    Bus.LastAcc = 1;
    Bus.Index = static_cast<Rtl::Shortint>(c.From);
    Bus.ManualIndex = 3;
    Com.ManualIndex_ = 3;
    Bus.Speed = c.Speed;
    Bus.w1 = c.From ? c.Speed / Bus.Transmission[c.From] * 1500 : 0;
    Bus.w2 = Bus.w1;
    BusObj::SetIndex();
    EXPECT_EQ(Bus.Index, c.To) << "from " << c.From << " at " << c.Speed;
    if (c.To != c.From) {
      EXPECT_DOUBLE_EQ(Bus.w1, c.Speed / Bus.Transmission[c.To] * 1500);
      EXPECT_DOUBLE_EQ(Bus.HydK, 0.3);
    }
    EXPECT_FALSE(Bus.Fired);
  }
}

TEST_F(BusDrive, VolzhaninLeverHasOnlyReverseNeutralAndDrive) {
  struct {
    Rtl::Shortint Lever;
    int Want;
  } cases[] = {{1, 5}, {2, 5}, {4, 5}, {5, 5}, {0, 0}, {63, -1}};
  for (auto c : cases) {
    Init(3);
    Com.ManualIndex_ = c.Lever;
    BusObj::SetIndex();
    EXPECT_EQ(Bus.ManualIndex, c.Want) << int(c.Lever);
  }
  Init(2, 1357);
  Com.ManualIndex_ = 2;
  BusObj::SetIndex();
  EXPECT_EQ(Bus.ManualIndex, 2) << "other automatics keep the digit";
}

TEST_F(BusDrive, ClutchHeatBurnsTheClutchAndCoolsInNeutral) {
  Init(0);
  const double Burn = 700 * Bus.MaxOb;
  // At the limit: burnt in this step, held in neutral.
  Bus.Temp2 = Burn;
  Bus.Index = 1;
  Bus.ManualIndex = 1;
  Com.ManualIndex_ = 1;
  BusObj::SetIndex();
  EXPECT_TRUE(Bus.Fired);
  EXPECT_EQ(Bus.Index, 0);
  // Neutral: 10 % per step.
  Init(0);
  Bus.Temp2 = 1000;
  BusObj::SetIndex();
  EXPECT_DOUBLE_EQ(Bus.Temp2, 900);
  // Slipping in gear heats by (w2 - w1)^2 HydK, then cools by 0.9 + 0.09 HydK.
  Init(0);
  Bus.Index = 1;
  Bus.ManualIndex = 1;
  Com.ManualIndex_ = 1;
  Bus.HydK = 0.5;
  Bus.w1 = 100;
  Bus.w2 = 1100;
  BusObj::SetIndex();
  EXPECT_DOUBLE_EQ(Bus.Temp2, 1000000 * 0.5 * (0.9 + 0.09 * 0.5));
  // Heat above the limit is capped so that the next step burns it.
  Bus.w2 = 5000;
  Bus.HydK = 1;
  BusObj::SetIndex();
  EXPECT_EQ(Bus.Temp2, Burn);
  EXPECT_FALSE(Bus.Fired);
  BusObj::SetIndex();
  EXPECT_TRUE(Bus.Fired);
}

TEST_F(BusDrive, AutomaticGearboxBreaksOnAShaftMismatch) {
  struct {
    double dw, HydK;
    int Index;
    bool Fired;
  } cases[] = {{2000, 0.3, 1, true}, {2000, 0.05, 1, false}, {100, 0.3, 1, false}};
  for (auto c : cases) {
    Init(2, 1357);
    Bus.Index = static_cast<Rtl::Shortint>(c.Index);
    Bus.ManualIndex = 1;
    Com.ManualIndex_ = 1;
    Bus.HydK = c.HydK;
    Bus.w1 = 0;
    Bus.w2 = c.dw;
    BusObj::SetIndex();
    EXPECT_EQ(Bus.Fired, c.Fired) << c.dw << " " << c.HydK;
    if (c.Fired) {
      EXPECT_EQ(Bus.Index, 0);
    }
  }
}

TEST_F(BusDrive, SteeringIsContinuousAtItsChangeOverSpeeds) {
  for (BusObj::TWeather w : {BusObj::wNormal, BusObj::wRain, BusObj::wSnow}) {
    Init(0, 2468, w);
    const double Sens = Bus.Sensivity;
    for (double Edge : {1.1 * Sens, 0.5 * Sens}) {
      double Turn[2], Post[2];
      for (int side = 0; side < 2; ++side) {
        const double Target = Edge * (side ? 1 + 1e-9 : 1 - 1e-9);
        double Pre = Target;
        for (int it = 0; it < 3; ++it) {
          Init(0, 2468, w);
          Bus.Speed = Pre;
          BusObj::Rt = 1;
          BusObj::Acc = 0;
          BusObj::Move(false);
          Pre += Target - Bus.Speed;
        }
        Turn[side] = Bus.Angle;
        Post[side] = Bus.Speed;
      }
      ASSERT_LT(Post[0], Edge);
      ASSERT_GT(Post[1], Edge);
      EXPECT_NEAR(Turn[0], Turn[1], 1e-6 * std::abs(Turn[1])) << "weather " << int(w) << " at " << Edge;
      EXPECT_GT(Turn[0], 0) << "full right lock turns right";
    }
  }
}

TEST_F(BusDrive, StrongDecelerationStopsTheTurn) {
  struct {
    bool EngineDead;  // the engine side stands: the shaft is braked hard
    bool Turns;
  } cases[] = {{true, false}, {false, true}};
  for (auto c : cases) {
    Init(0);
    Bus.Stopped = 0;
    Bus.Index = 1;
    Bus.HydK = 1;
    Bus.Speed = 2;
    Bus.w1 = 2 / Bus.Transmission[1] * 1500;
    Bus.w2 = c.EngineDead ? 0 : Bus.w1;
    BusObj::Rt = 1;
    BusObj::Acc = 0;
    const double s0 = Bus.Speed;
    BusObj::Move(false);
    if (c.EngineDead) {
      EXPECT_LT(Bus.Speed - s0, -0.3125);
    }
    EXPECT_EQ(Bus.Angle != 0, c.Turns) << "engine dead " << c.EngineDead;
  }
}

TEST_F(BusDrive, CrashedBusStandsAndTakesNoInput) {
  Init(0);
  Steps(12);
  Bus.Crashed = true;
  Bus.Speed = 1;
  Bus.w2 = 800;
  const BusObj::TComand Before = Com;
  Step(0, 2000, '1', true);
  EXPECT_EQ(Com.Rt_, Before.Rt_);
  EXPECT_EQ(Com.ManualIndex_, Before.ManualIndex_);
  EXPECT_EQ(Bus.Speed, 0);
  EXPECT_EQ(Bus.w2, 0);
  EXPECT_EQ(Bus.X, 5000);
  EXPECT_EQ(BusObj::Tahometr.Value, 0);
}

TEST_F(BusDrive, InstrumentModesFeedTheirValues) {
  struct {
    Rtl::Byte IsSpeed, IsObor;
    bool SpeedShown, RpmShown;
  } cases[] = {{0, 0, true, true}, {1, 0, false, true}, {0, 2, true, false}, {2, 1, false, false}};
  for (auto c : cases) {
    Init(0);
    Steps(12);
    BusObj::IsSpeed = c.IsSpeed;
    BusObj::IsObor = c.IsObor;
    Bus.Speed = -0.5;
    Step(Idle);
    EXPECT_EQ(BusObj::Spidometr.Value, c.SpeedShown ? std::abs(Bus.Speed) : 0);
    EXPECT_EQ(BusObj::Tahometr.Value, c.RpmShown ? std::abs(Bus.w2) : 0);
    EXPECT_GT(Bus.w2, 0);
  }
}

TEST_F(BusDrive, EngineLawInTheStarterWindow) {
  Init(0);
  // Neutral: the starter turns the engine.
  Bus.Stopped = -5;
  EXPECT_EQ(BusObj::f(0, 0), 0.00077 * Bus.Hol);
  // In gear the dead engine brakes, also below -20 rpm, and the count starts over.
  Bus.Index = 1;
  for (double w : {100.0, 0.0, -20.0, -100.0, -5000.0}) {
    Bus.Stopped = -5;
    const double r = BusObj::f(w, 0);
    EXPECT_TRUE(std::isfinite(r)) << w;
    EXPECT_EQ(Bus.Stopped, 40);
    if (w > 0) {
      EXPECT_LT(r, 0) << w;
    }
    if (w < -20) {
      EXPECT_GT(r, 0) << "turning backwards, it is pulled towards standstill: " << w;
    }
  }
  // A fired bus never stalls.
  Init(0);
  Bus.Stopped = 0;
  Bus.Fired = true;
  BusObj::f(10, 0);
  EXPECT_EQ(Bus.Stopped, 0);
}

}  // namespace
