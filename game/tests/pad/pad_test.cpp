// Races driven with a gamepad: through the game's race routines, the autopilot's hands on the
// stick, the triggers, the clutch and the gear buttons instead of the mouse and the digit keys;
// and scripted sessions of the program played with the pad alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "content/records/samples.h"
#include "platform/pad.h"
#include "platform/platform.h"

namespace {

namespace fs = std::filesystem;
namespace P = Platform::Pad;
using Platform::Core::Mouse;
using Platform::Core::Opt;

std::vector<std::uint8_t> ReadBytes(const fs::path& Path) {
  std::ifstream f(Path, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// A scratch game folder with the ready game's tracks, textures and font.
fs::path GameCopy(const std::string& Name) {
  const fs::path dir = fs::path(VORKAT_BINARY_DIR) / "gametmp" / Name;
  fs::remove_all(dir);
  fs::create_directories(dir / "records");
  fs::create_directories(dir / "players");
  const fs::path game(VORKAT_GAME_DIR);
  for (const char* sub : {"maps", "textures"}) fs::copy(game / sub, dir / sub, fs::copy_options::recursive);
  fs::remove(dir / "maps" / "zemlor");
  for (const char* f : {"stand8x8.fnt", "vorkat.f1"}) fs::copy_file(game / f, dir / f);
  return dir;
}

std::string TestName() { return ::testing::UnitTest::GetInstance()->current_test_info()->name(); }

// The program in the folder Dir with the script; its exit code (its standard error in Err).
int RunGame(const fs::path& Dir, const std::string& Script, std::string& Err) {
  std::ofstream(Dir / "s.txt") << Script;
  const std::string cmd =
      "cd '" + Dir.string() + "' && '" VORKAT_PROGRAM "' --headless s.txt --shots shots >out.txt 2>err.txt";
  const int rc = std::system(cmd.c_str());
  const auto e = ReadBytes(Dir / "err.txt");
  Err.assign(e.begin(), e.end());
  return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

std::string Press(const char* Button, int Wait = 2) {
  return std::string("pad button ") + Button + " down\npad button " + Button + " up\nwait " + std::to_string(Wait) +
         "\n";
}

struct TShot {
  int Width = 0;
  std::vector<std::uint8_t> Pixels;  // as stored, palette included
};

TShot Shot(const fs::path& Path) {
  TShot s;
  const auto b = ReadBytes(Path);
  if (b.size() < 54) return s;
  s.Width = b[18] | b[19] << 8;
  s.Pixels.assign(b.begin() + 54, b.end());
  return s;
}

struct PadRace : ::testing::Test {
  fs::path Cwd;
  void SetUp() override {
    Cwd = fs::current_path();
    fs::current_path(GameCopy("PadRace." + TestName()));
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
  // The same hands as a script's pad commands, a "wait 1" between frames.
  std::string Script;
  int Axes[6] = {}, Buttons[21] = {};

  void Axis(P::Axis A, const char* Name, int V) {
    P::SetAxis(A, V);
    if (Axes[static_cast<int>(A)] == V) return;
    Axes[static_cast<int>(A)] = V;
    Script += std::string("pad axis ") + Name + " " + std::to_string(V) + "\n";
  }
  void Button(P::Button B, bool Down) {
    static const char* const Names[] = {"a", "b", "x", "y", "back", "guide", "start", "leftstick", "rightstick",
                                        "leftshoulder", "rightshoulder"};
    P::SetButton(B, Down);
    if (Buttons[static_cast<int>(B)] == Down) return;
    Buttons[static_cast<int>(B)] = Down;
    Script += std::string("pad button ") + Names[static_cast<int>(B)] + (Down ? " down\n" : " up\n");
  }
  void operator()(int Frame, int X, int Y, bool Clutch, char Key) {
    if (Frame > 0) Script += "wait 1\n";
    const int shown = BusObj::Bus.ManualIndex;
    const int asked = P::AskedGear();
    const int expect = Auto3 && asked > 0 ? BusObj::Bus.CountT : asked;
    if (Frame - LastPress > 4 && shown != expect) ++Lag;
    Axis(P::Axis::LeftX, "leftx", Stick(X));
    Axis(P::Axis::RightTrigger, "righttrigger", Travel((159.0 - Y) / 159, Y < 160));
    Axis(P::Axis::LeftTrigger, "lefttrigger", Travel((Y - 320) / 159.0, Y >= 320));
    Button(P::Button::LeftShoulder, Shoulder && Clutch);
    if (Key) Want = Key == 8 ? -1 : Key - '0';
    if (Held != P::Button::Count) {
      Button(Held, false);
      Held = P::Button::Count;
    } else if (Want != asked) {
      Held = Want == 0 ? P::Button::Y
             : Want < 0 ? P::Button::RightStick
             : Want > asked ? P::Button::RightShoulder
                            : P::Button::X;
      Button(Held, true);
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

// X moves the focus to the list of tracks, the d-pad picks one, Y is "Старт!", the triggers and
// the stick drive, Start pauses and goes on, B asks to leave and A leaves; in the menu B asks to
// leave the program and A says yes. The script ends there: a step the pad could not take leaves
// the program waiting for a tick the script no longer has (exit code 3).
TEST(PadSession, FromTheMenuThroughARaceAndOutByThePadAlone) {
  const fs::path dir = GameCopy("PadSession." + TestName());
  const std::string script = "wait 10\n" + Press("x") + "shot m0.bmp\n" + Press("dpdown") + Press("dpdown") +
                             "shot m1.bmp\n" + Press("y", 40) + "shot r0.bmp\n" +
                             "pad axis righttrigger 32767\npad axis leftx 20000\nwait 30\nshot r1.bmp\n" +
                             Press("start", 3) + "shot p0.bmp\nwait 10\nshot p1.bmp\n" + Press("start", 10) +
                             "shot r2.bmp\n" + Press("b", 3) + "shot e0.bmp\n" + Press("a", 5) + "shot m2.bmp\n" +
                             Press("b", 3) + Press("a", 3);
  std::string err;
  ASSERT_EQ(RunGame(dir, script, err), 0) << err;
  const fs::path shots = dir / "shots";
  const TShot m0 = Shot(shots / "m0.bmp"), m1 = Shot(shots / "m1.bmp"), m2 = Shot(shots / "m2.bmp");
  const TShot r0 = Shot(shots / "r0.bmp"), r1 = Shot(shots / "r1.bmp"), r2 = Shot(shots / "r2.bmp");
  const TShot p0 = Shot(shots / "p0.bmp"), p1 = Shot(shots / "p1.bmp"), e0 = Shot(shots / "e0.bmp");
  for (const TShot* s : {&m0, &m1, &m2, &e0}) EXPECT_EQ(s->Width, 640);
  for (const TShot* s : {&r0, &r1, &r2, &p0, &p1}) EXPECT_EQ(s->Width, 320);
  EXPECT_NE(m0.Pixels, m1.Pixels) << "the d-pad moved the selection and the plan of the track";
  EXPECT_NE(r0.Pixels, r1.Pixels) << "the bus drove";
  EXPECT_EQ(p0.Pixels, p1.Pixels) << "the pause holds the race";
  EXPECT_NE(p1.Pixels, r2.Pixels) << "Start again goes on";
  EXPECT_NE(e0.Pixels, m2.Pixels);
}

// The whole way by the pad in the program: the training track and the МАЗ (a manual bus) picked in
// the menu, the race driven to the finish with the stick, the triggers, the clutch and the gear
// buttons (the hands of the autopilot, found first through the race routines on the same seed),
// the result taken and the record saved with A, the program left. The record is the one the
// routines stored, byte for byte, and replays to the same bus.
TEST_F(PadRace, ProgramDrivenToTheFinishAndSavedByThePadAlone) {
  // The menu: the tracks' list, three down to "training.rc"; four more Tabs to the buses, two up
  // to the МАЗ; Y starts: the menu sees it in the tick of its press and starts the race in the
  // next, where the race's first frame polls.
  const std::string menu = "wait 10\n" + Press("x") + Press("dpdown") + Press("dpdown") + Press("dpdown") +
                           Press("x") + Press("x") + Press("x") + Press("x") + Press("dpup") + Press("dpup") +
                           Press("y", 1);
  const int StartTick = 10 + 10 * 2 + 1;
  for (int t = 0; t < StartTick; ++t) Platform::WaitTickChange(Platform::Ticks());
  Rtl::Randomize();
  const Rtl::Longint Seed = static_cast<Rtl::Longint>(Rtl::RandSeed);
  const Samples::TPlan& Plan = Samples::Plans()[0];
  ASSERT_EQ(Plan.Track, 0);
  ASSERT_EQ(Plan.Bus, 0);
  TPadHands Hands;
  const Samples::TDrive D = Samples::Drive(Plan, "???", Seed, "records\\training.rcr", 60000, std::ref(Hands));
  ASSERT_TRUE(D.Finished);

  const fs::path dir = GameCopy("PadRace.Program");
  const std::string script = menu + Hands.Script + "wait 3\n" +
                             Press("a", 5) + "shot saving.bmp\n" + Press("a", 5) + Press("b", 3) + Press("a", 3);
  std::string err;
  ASSERT_EQ(RunGame(dir, script, err), 0) << err;
  const auto Saved = ReadBytes(dir / "records" / "training.rcr");
  ASSERT_FALSE(Saved.empty()) << "the record was saved";
  EXPECT_EQ(Saved, ReadBytes("records/training.rcr"));
  std::uint64_t Replayed = 0;
  const fs::path here = fs::current_path();
  fs::copy_file(dir / "records" / "training.rcr", here / "records" / "program.rcr");
  EXPECT_TRUE(Samples::Replays("records\\program.rcr", "", &Replayed));
  EXPECT_EQ(Replayed, D.Hash);
}

}  // namespace
