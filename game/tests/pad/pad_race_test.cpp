// Races driven with a gamepad through the game's race routines: the autopilot's hands on the
// stick, the triggers, the clutch and the gear buttons instead of the mouse and the digit keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include "content/records/samples.h"
#include "platform/pad.h"
#include "platform/platform.h"

namespace {

namespace fs = std::filesystem;
namespace P = Platform::Pad;
using Platform::Core::Mouse;
using Platform::Core::Opt;

struct PadRace : ::testing::Test {
  fs::path Cwd;
  void SetUp() override {
    Cwd = fs::current_path();
    const fs::path dir = fs::path(VORKAT_BINARY_DIR) / "gametmp" /
                         (std::string("PadRace.") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir / "records");
    fs::create_directories(dir / "players");
    const fs::path game(VORKAT_GAME_DIR);
    for (const char* sub : {"maps", "textures"}) fs::copy(game / sub, dir / sub, fs::copy_options::recursive);
    fs::copy_file(game / "stand8x8.fnt", dir / "stand8x8.fnt");
    fs::current_path(dir);
    Platform::InitHeadless("", false);
    Samples::Start();
  }
  void TearDown() override {
    Samples::Stop();
    fs::current_path(Cwd);
  }
};

// A stick or trigger value that the pad reads as the travel T (0..1, beyond the dead zone);
// Pressed with T 0 gives the least travel that still counts.
int Travel(double T, bool Pressed = true) {
  if (!Pressed) return 0;
  const double dz = Opt.PadDeadzone / 100.0;
  return std::min(32767, static_cast<int>(std::ceil((dz + std::clamp(T, 0.0, 1.0) * (1 - dz)) * 32767)) + 1);
}

// The stick for the wheel position X in the mouse range the race set.
int Stick(int X) {
  const int lo = Mouse.X1, hi = Mouse.X2, c = (lo + hi + 1) / 2;
  if (X == c) return 0;
  const double half = X > c ? hi - c : c - lo;
  const int v = Travel(std::abs(X - c) / half);
  return X > c ? v : -v;
}

// The autopilot's answer on the pad: steering, one trigger for the pedal band its Y lies in, the
// left shoulder for its clutch, and for a gear key the buttons that ask the pad for that gear
// (one press a frame, let go the frame after). Lag counts the frames on which the bus's gear
// was not the one asked although the last gear press was more than its clutch time ago.
struct TPadHands {
  bool Auto3 = false;     // Волжанин: any forward gear shows as its top gear
  bool Shoulder = true;   // the clutch held as the pilot asks; false: only the gear buttons' own
  int Want = 0, LastPress = -100, Lag = 0, Presses = 0;
  P::Button Held = P::Button::Count;
  void operator()(int Frame, int X, int Y, bool Clutch, char Key) {
    const int shown = BusObj::Bus.ManualIndex;
    const int asked = P::AskedGear();
    const int expect = Auto3 && asked > 0 ? BusObj::Bus.CountT : asked;
    if (Frame - LastPress > 4 && shown != expect) ++Lag;
    P::SetAxis(P::Axis::LeftX, Stick(X));
    P::SetAxis(P::Axis::RightTrigger, Travel((159.0 - Y) / 159, Y < 160));
    P::SetAxis(P::Axis::LeftTrigger, Travel((Y - 320) / 159.0, Y >= 320));
    P::SetButton(P::Button::LeftShoulder, Shoulder && Clutch);
    if (Key) Want = Key == 8 ? -1 : Key - '0';
    if (Held != P::Button::Count) {
      P::SetButton(Held, false);
      Held = P::Button::Count;
    } else if (Want != asked) {
      Held = Want == 0 ? P::Button::Y
             : Want < 0 ? P::Button::RightStick
             : Want > asked ? P::Button::RightShoulder
                            : P::Button::X;
      P::SetButton(Held, true);
      LastPress = Frame;
      ++Presses;
    }
  }
};

// A manual and an automatic bus driven to the finish with the pad alone: the gear the bus shows
// follows every press, the record is stored and replays to the same bus, bit for bit.
TEST_F(PadRace, DrivenToTheFinishStoredAndReplayedExactly) {
  const struct {
    std::size_t Plan;
    bool Shoulder;
  } Cases[] = {{0, true}, {0, false}, {1, true}};
  for (const auto& c : Cases) {
    const std::size_t plan = c.Plan;
    const Samples::TPlan& Plan = Samples::Plans()[plan];
    SCOPED_TRACE(std::string(Plan.Record) + (c.Shoulder ? "" : " without the shoulder"));
    TPadHands Hands;
    Hands.Auto3 = Plan.Bus == 3;
    Hands.Shoulder = c.Shoulder;
    const std::string Rec = "records\\padrun" + std::to_string(plan) + ".rcr";
    const Samples::TDrive D = Samples::Drive(Plan, Rtl::CP("Геймпад"), Plan.Seed + 1, Rec, 60000, std::ref(Hands));
    ASSERT_TRUE(D.Finished);
    EXPECT_TRUE(P::InUse()) << "the pad had the controls";
    EXPECT_GE(Hands.Presses, 1);
    EXPECT_EQ(Hands.Lag, 0) << "frames on which the gear shown was not the gear asked";
    std::uint64_t Replayed = 0;
    EXPECT_TRUE(Samples::Replays(Rec, "", &Replayed));
    EXPECT_EQ(Replayed, D.Hash);
    EXPECT_EQ(Vorkat::Racer->Takts, D.Takts);
  }
}

// A pad pulled out in the middle of a run: from the next frame the pedals are up (rest) and the
// wheel comes back to straight by the race's 50 positions a step, and the run goes on.
TEST_F(PadRace, PulledOutTheWheelStraightensAndThePedalsComeUp) {
  const int Removed = 80;
  std::vector<int> Rt, Acc;
  auto Hands = [&](int Frame, int, int, bool, char) {
    Rt.push_back(BusObj::Com.Rt_);
    Acc.push_back(BusObj::Com.Acc_);
    if (Frame == 40) {
      P::SetAxis(P::Axis::LeftX, 32767);
      P::SetAxis(P::Axis::RightTrigger, 20000);
      P::SetButton(P::Button::RightShoulder, true);  // first gear
    }
    if (Frame == 41) P::SetButton(P::Button::RightShoulder, false);
    if (Frame == Removed) P::Neutral();
  };
  const Samples::TDrive D = Samples::Drive(Samples::Plans()[1], "Pad", 7, "", 140, Hands);
  EXPECT_FALSE(D.Finished);
  ASSERT_EQ(Rt.size(), 140u);
  // Rt[f] is the command of frame f - 1.
  EXPECT_GT(Rt[Removed], 1400);
  EXPECT_LT(Acc[Removed], 160);
  EXPECT_EQ(Acc[Removed + 1], 240);
  for (int f = Removed + 1; f < 140; ++f) {
    EXPECT_EQ(Acc[f], 240) << f;
    EXPECT_EQ(Rt[f], std::max(1200, Rt[f - 1] - 50)) << f;
  }
  EXPECT_EQ(Rt.back(), 1200);
}

// The keyboard-driven run (its own player name): the d-pad gives the arrow keys' make and break
// codes, the left shoulder the clutch as Enter, the right shoulder a gear as its digit.
TEST_F(PadRace, KeyboardDrivenRunTakesTheDpadClutchAndGears) {
  std::vector<int> Rt;
  std::vector<double> HydK;
  std::vector<int> Gear;
  auto Hands = [&](int Frame, int, int, bool, char) {
    Rt.push_back(BusObj::Com.Rt_);
    HydK.push_back(BusObj::Bus.HydK);
    Gear.push_back(BusObj::Bus.ManualIndex);
    if (Frame == 40) P::SetButton(P::Button::DpRight, true);
    if (Frame == 46) P::SetButton(P::Button::DpRight, false);
    if (Frame == 60) P::SetButton(P::Button::LeftShoulder, true);
    if (Frame == 70) P::SetButton(P::Button::RightShoulder, true);
    if (Frame == 71) P::SetButton(P::Button::RightShoulder, false);
    if (Frame == 75) P::SetButton(P::Button::LeftShoulder, false);
  };
  const Samples::TDrive D = Samples::Drive(Samples::Plans()[0], Vorkat::ArrowName, 7, "", 90, Hands);
  ASSERT_EQ(Rt.size(), 90u);
  ASSERT_EQ(BusObj::Bus.Auto, 0) << "a manual bus";
  EXPECT_EQ(Rt[40], 1200);
  EXPECT_GT(Rt[46], 1200) << "the right arrow held turns the wheel";
  EXPECT_LT(Rt[60], Rt[46]) << "let go, it comes back";
  EXPECT_GT(HydK[59], 0.9);
  EXPECT_EQ(HydK[64], 0) << "the clutch held as Enter";
  EXPECT_EQ(Gear[69], 0);
  EXPECT_EQ(Gear[73], 1) << "the gear up as the digit 1";
  EXPECT_EQ(Gear[89], 1);
}

}  // namespace
