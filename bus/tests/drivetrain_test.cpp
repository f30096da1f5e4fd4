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

constexpr Word Brake = 479, Idle = 240, Centre = 1200;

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
  // With the clutch open the lever takes the key; neutral holds the shaft at 400 rpm.
  Steps(3, Idle, Centre, '0', true);
  EXPECT_EQ(Bus.Index, 0);
  EXPECT_EQ(Bus.w1, 400);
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

// The engine's running law on a bus with idle 600 and maximum 3000 rpm (minw 300).
TEST_F(BusDrive, EngineRunningLawOverItsBranches) {
  struct {
    const char* What;
    double w, Acc;
    double Want;
    int StoppedBefore, StoppedAfter;
  } cases[] = {
      {"governed range, full accelerator", 1650, 1, 0.928125, 0, 0},
      {"governed range, half accelerator", 1350, 0.5, 0.49067755282402037, 0, 0},
      {"above the governed speed", 3060, 1, -0.09777777777777778, 0, 0},
      {"above the governed speed of half accelerator", 2460, 0.5, -0.09777777777777778, 0, 0},
      {"at or below half idle", 270, 1, -0.066, 0, 0},
      {"exactly half idle", 300, 1, 0, 0, 0},
      {"turning backwards during the count-down", -60, 0, 0.09777777777777778, 40, 39},
      {"below 0.4 idle: stalls, and the count-down follows the running law", 150, 1, -0.18333333333333332, 0, 39},
  };
  for (auto c : cases) {
    Init(0);
    Bus.Hol = 600;
    Bus.MaxOb = 3000;
    Bus.Stopped = static_cast<Rtl::Shortint>(c.StoppedBefore);
    EXPECT_NEAR(BusObj::f(c.w, c.Acc), c.Want, 1e-13) << c.What;
    EXPECT_EQ(Bus.Stopped, c.StoppedAfter) << c.What;
  }
}

// The coupling of the automatic gearboxes: when it slips (with its hysteresis) and how far it
// closes. Idle 600, BestW 2000, smoothed accelerator 0.5, engine 1000 rpm, coupling at 0.2.
TEST_F(BusDrive, CouplingLawOfTheAutomatics) {
  struct {
    int Auto, Index;
    bool WasSlipping;
    double w1;
    bool Slips;
  } cases[] = {
      {1, 1, false, 5000, true},  {1, -1, false, 0, true},     {1, 2, true, 0, false},
      {2, 1, false, 5000, true},  {2, 2, false, 5000, true},   {2, -1, false, 5000, true},
      {2, 3, true, 1512, true},   {2, 3, true, 1513, false},   {2, 3, false, 1437, true},
      {2, 3, false, 1438, false}, {3, 1, true, 799, true},     {3, 1, true, 800, false},
      {3, 1, false, 674, true},   {3, 1, false, 675, false},   {3, -1, true, 799, true},
      {3, 2, true, 0, false},     {4, 1, false, 5000, true},   {4, 2, true, 1024, true},
      {4, 2, true, 1025, false},  {4, -1, false, 799, true},   {4, -1, false, 800, false},
      {4, 3, true, 0, false},     {5, 1, true, 924, true},     {5, 1, true, 925, false},
      {5, 1, false, 849, true},   {5, 1, false, 850, false},   {5, 2, true, 0, false},
  };
  for (auto c : cases) {
    Init(2, 1357);
    Bus.Auto = static_cast<Rtl::Byte>(c.Auto);
    Bus.CountT = 3;
    Bus.Hol = 600;
    Bus.BestW = 2000;
    Bus.LastAcc = 0.5;
    Bus.Index = static_cast<Rtl::Shortint>(c.Index);
    Bus.IsHyd = c.WasSlipping;
    Bus.w1 = c.w1;
    Bus.w2 = 1000;
    Bus.HydK = 0.2;
    Bus.Speed = 1;
    BusObj::GetHydK(0);
    EXPECT_EQ(Bus.IsHyd, c.Slips) << "kind " << c.Auto << " gear " << c.Index << " w1 " << c.w1;
    // Slipping: half of (w2 / top)^2, top 1.4 BestW for kind 5; locked: closes by 0.06 a step.
    const double Want = !c.Slips ? 0.26 : c.Auto == 5 ? 0.06377551020408163 : 0.125;
    EXPECT_NEAR(Bus.HydK, Want, 1e-15) << "kind " << c.Auto << " gear " << c.Index << " w1 " << c.w1;
  }
  struct {
    const char* What;
    int Index;
    double w2, HydK, Pedal, Speed;
    double Want;
  } values[] = {
      {"neutral opens it", 0, 1000, 0.2, 0, 1, 0},
      {"engine stopped", 1, 0, 0.2, 0, 1, 0},
      {"above BestW: one half", 1, 3000, 0.6, 0, 1, 0.5},
      {"closes by at most 0.04 while slipping", 1, 1000, 0, 0, 1, 0.04},
      {"opens at once", 1, 1000, 0.9, 0, 1, 0.125},
      {"hard braking at a standstill opens it", 1, 1000, 0.2, -0.8, 0.05, 0},
      {"braking a little less", 1, 1000, 0.2, -0.79375, 0, 0.125},
      {"hard braking while rolling", 1, 1000, 0.2, -1, 0.0501, 0.125},
      {"hard braking rolling backwards", 1, 1000, 0.2, -1, -0.0501, 0.125},
  };
  for (auto v : values) {
    Init(2, 1357);
    ASSERT_EQ(Bus.Auto, 1);
    Bus.BestW = 2000;
    Bus.Index = static_cast<Rtl::Shortint>(v.Index);
    Bus.w1 = 0;
    Bus.w2 = v.w2;
    Bus.HydK = v.HydK;
    Bus.Speed = v.Speed;
    BusObj::GetHydK(v.Pedal);
    EXPECT_NEAR(Bus.HydK, v.Want, 1e-15) << v.What;
  }
  // The drivetrain step hands the pedal itself to the coupling, brake included.
  for (double Pedal : {-0.9, -0.5}) {
    Init(2, 1357);
    Bus.Stopped = 0;
    Bus.Index = 1;
    Bus.w2 = 1000;
    Bus.HydK = 0.2;
    BusObj::AccPM(Pedal);
    EXPECT_EQ(Bus.HydK == 0, Pedal < -0.8) << Pedal;
  }
}

// Braking in neutral and a shaft braked to a halt bring the speed to exactly 0 (the finish test
// needs it); the engine speed does not pass through 0 in one step.
TEST_F(BusDrive, DrivetrainStepStopsExactly) {
  struct {
    const char* What;
    int Index;
    double Speed;
  } cases[] = {{"neutral, rolling forward", 0, 0.001}, {"neutral, rolling backward", 0, -0.001},
               {"first gear", 1, 0.001}, {"reverse", -1, -0.001}};
  for (auto c : cases) {
    Init(0);
    Bus.Stopped = 0;
    Bus.Index = static_cast<Rtl::Shortint>(c.Index);
    Bus.HydK = 0;  // clutch open: the engine does not drive the shaft
    Bus.Speed = c.Speed;
    Bus.w1 = c.Index ? c.Speed / Bus.Transmission[c.Index] * 1500 : 400;
    Bus.w2 = Bus.Hol;
    BusObj::AccPM(-1);
    EXPECT_EQ(Bus.Speed, 0) << c.What;
  }
  // The grip limits the brake: on snow the full pedal brakes as half of it does on a dry road.
  double Lost[2];
  for (int Snow = 0; Snow < 2; ++Snow) {
    Init(0, 2468, Snow ? BusObj::wSnow : BusObj::wNormal);
    Bus.Stopped = 0;
    Bus.w2 = Bus.Hol;
    Bus.Speed = 2;
    BusObj::Rt = 1.0 / 1200;
    BusObj::AccPM(Snow ? -1 : -0.5);
    Lost[Snow] = 2 - Bus.Speed;
  }
  EXPECT_EQ(Lost[0], Lost[1]);
  // The starter lifts a backwards-turning engine: it stops at 0 instead of crossing it.
  Init(0);
  Bus.Stopped = -5;
  Bus.w2 = -50;
  BusObj::AccPM(0);
  EXPECT_EQ(Bus.w2, 0);
}

// A shift opens the coupling by the gearbox kind: kind 2 fully, kind 4 less when it leaves
// first gear, the others to 0.3 AntiSqr(LastAcc) (0.225 at LastAcc 0.5).
TEST_F(BusDrive, ShiftOpensTheCouplingByKind) {
  struct {
    int Auto, From;
    Rtl::Shortint Lever;
    int To;
    double HydK;
  } cases[] = {
      {1, 1, 3, 2, 0.225}, {2, 1, 3, 2, 0},  {3, 1, 3, 2, 0.225},  {4, 1, 3, 2, 0.1125}, {4, 2, 3, 3, 0.225},
      {5, 1, 3, 2, 0.225}, {1, 1, 63, -1, 0.225}, {2, 1, 63, -1, 0}, {4, 1, 63, -1, 0.225},
  };
  for (auto c : cases) {
    Init(2, 1357);
    ASSERT_EQ(Bus.CountT, 3);
    Bus.Auto = static_cast<Rtl::Byte>(c.Auto);
    Bus.LastAcc = 0.5;
    Bus.Index = static_cast<Rtl::Shortint>(c.From);
    Bus.ManualIndex = static_cast<Rtl::Shortint>(c.From);
    Com.ManualIndex_ = c.Lever;
    Bus.HydK = 1;
    // Just past the up-shift point of the gear (U = 0.7 at LastAcc 0.5); standing for reverse.
    Bus.Speed = c.To > 0 ? Bus.Transmission[c.From] * 0.7 * Bus.BWK * 1.01 : 0;
    Bus.w2 = c.To > 0 ? Bus.Speed / Bus.Transmission[c.To] * 1500 : 0;
    BusObj::SetIndex();
    EXPECT_EQ(Bus.Index, c.To) << "kind " << c.Auto << " from " << c.From;
    EXPECT_DOUBLE_EQ(Bus.HydK, c.HydK) << "kind " << c.Auto << " from " << c.From << " to " << c.To;
    EXPECT_FALSE(Bus.Fired);
  }
}
