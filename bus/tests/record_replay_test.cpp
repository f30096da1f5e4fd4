// A run driven with the mouse and keys and recorded to "tmp.rec" replays bit for bit from it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bus/tests/fixtures.h"
#include "controls/vgactrls.h"
#include "platform/platform.h"
#include "track/testmaps/testmaps.h"

namespace {

using BusObj::Bus;

// The driver's hand over 5000 steps: gear changes with the clutch, wheel swings, pedal work.
struct THand {
  Rtl::Integer Mx, My;
  Rtl::Char Key;
  bool Right;
};
THand HandAt(int s, int Model) {
  THand h{1200, 479, 0, false};
  const bool Manual = Model == 0 || Model == 1 || Model == 4;
  const int t = s % 1400;  // the wheel swings gently left and right
  h.Mx = static_cast<Rtl::Integer>(1200 + (t < 700 ? t - 350 : 1050 - t) / 3);
  if (s < 12) return h;
  const int p = (s - 12) % 900;
  if (Manual) {
    if (p < 4) {
      // Clutch down, first gear, clutch up.
      h.Right = true;
      h.My = 240;
      h.Key = '1';
    } else if (p < 300) {
      h.My = 60;
    } else if (p < 304) {
      h.Right = true;
      h.Key = '2';
    } else if (p < 600) {
      h.My = 60;
    } else if (p < 690) {
      h.My = 240;
    } else if (p < 694) {
      h.Right = true;
      h.Key = '0';
    } else {
      h.My = 479;
    }
  } else {
    if (p == 0) h.Key = Model == 5 ? '1' : '3';
    h.My = p < 600 ? 20 : 400;
    if (p == 800) h.Key = 8;  // reverse after braking
    if (p >= 800) h.My = 100;
    if (p == 880) h.Key = '0';
  }
  return h;
}

class BusRecordReplay : public ::testing::TestWithParam<int> {};

TEST_P(BusRecordReplay, TheRecordedStreamReproducesEveryStep) {
  const int Model = GetParam();
  Platform::InitHeadless("", false);
  // A folder per model: the cases may run side by side.
  const std::string Dir = "bus_recrep" + std::to_string(Model);
  Rtl::MkDir(Dir);
  Rtl::IOResult();
  Rtl::ChDir(Dir);
  ASSERT_EQ(Rtl::IOResult(), 0);
  Rtl::File T;
  Rtl::Assign(T, "tmp.rec");
  Rtl::Erase(T);
  Rtl::IOResult();

  BusFixtures::YardMap();
  constexpr int Steps = 5000;
  auto Start = [&] {
    BusObj::UnitInit();
    Bus.StartRan = 31415 + Model;
    BusObj::Weather = BusObj::wRain;
    BusObj::BusInit(static_cast<Rtl::Integer>(Model));
    const Models::TStart& S = Models::Map.DataL->Start;
    Bus.X = S.X;
    Bus.Y = S.Y;
    Bus.Angle = -S.Angle;
    BusObj::Com.ManualIndex_ = 0;
    BusObj::Crash(Bus.X, Bus.Y, Bus.Angle);
  };
  static BusObj::TComandHistory Buf;
  Start();
  BusObj::CanWrite = true;
  Buf.Count = 0;
  VGACtrls::UnitInit();
  std::vector<std::uint64_t> Live;
  double Fastest = 0;
  std::size_t Recorded = 0;  // a crashed bus takes no input and records none
  int Gears = 0;
  for (int s = 0; s < Steps; ++s) {
    const THand h = HandAt(s, Model);
    VGACtrls::Mx = h.Mx;
    VGACtrls::My = h.My;
    VGACtrls::Key = h.Key;
    VGACtrls::RMouse = h.Right;
    if (!Bus.Crashed) ++Recorded;
    BusObj::GetAccRt("", true, &Buf);
    BusObj::Move(true);
    Live.push_back(BusObj::StateHash());
    if (Bus.Speed > Fastest) Fastest = Bus.Speed;
    Gears |= 1 << (Bus.Index + 1);
  }
  // The run really drives: it gets going and uses several gears.
  EXPECT_GT(Fastest, 0.5) << "model " << Model;
  EXPECT_GE(__builtin_popcount(Gears), 3) << "model " << Model;
  BusObj::BufClose(&Buf);
  ASSERT_TRUE(BusObj::CanWrite);
  ASSERT_EQ(TestMaps::ReadFile("tmp.rec").size(), 4 * Recorded);
  EXPECT_GT(Recorded, 4096u) << "the stream spans a flush";

  Start();
  Buf.Count = 0;
  Buf.Pos = 0;
  for (int s = 0; s < Steps; ++s) {
    BusObj::GetAccRt("tmp.rec", false, &Buf);
    BusObj::Move(true);
    ASSERT_EQ(BusObj::StateHash(), Live[s]) << "model " << Model << ": first difference at step " << s + 1;
  }
  Rtl::ChDir("..");
  Rtl::IOResult();
}

INSTANTIATE_TEST_SUITE_P(BusModels, BusRecordReplay, ::testing::Values(0, 1, 2, 3, 4, 5));

}  // namespace
