// The virtual clock of the headless backend: start time, tick waits, the 64-poll rule, the
// time of day, the tone log.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/internal.h"

namespace {

using namespace Platform;

struct ClockTest : ::testing::Test {
  void TearDown() override { Core::Opt = Core::TOptions{}; }
};

TEST_F(ClockTest, StartsAtTheClockOption) {
  struct Case {
    int Secs;
    std::int32_t Ticks;
  } cases[] = {
      {-1, 786520},          // default 12:00:00: 43200 * 1193180 / 65536 = 786520.02
      {0, 0},
      {1, 18},               // 18.2 rounds down
      {3600, 65543},         // 65543.33
      {23 * 3600 + 59 * 60 + 59, 1573022},
  };
  for (const Case& c : cases) {
    Core::Opt.ClockSecs = c.Secs;
    InitHeadless("", false);
    EXPECT_EQ(Ticks(), c.Ticks) << c.Secs;
  }
}

TEST_F(ClockTest, TicksWrapAtMidnight) {
  Core::Opt.ClockSecs = 23 * 3600 + 59 * 60 + 59;
  InitHeadless("", false);
  std::int32_t t = Ticks();
  while (Ticks() >= t) {
    t = Ticks();
    WaitTickChange(t);
  }
  EXPECT_EQ(t, 0x1800AF);
  EXPECT_EQ(Ticks(), 0);
}

TEST_F(ClockTest, WaitPassesExactlyOneTick) {
  InitHeadless("", false);
  std::int32_t t0 = Ticks();
  WaitTickChange(t0);
  EXPECT_EQ(Ticks(), t0 + 1);
  // A wait for a tick that has already gone returns at once.
  WaitTickChange(t0);
  EXPECT_EQ(Ticks(), t0 + 1);
}

TEST_F(ClockTest, SixtyFourPollsWithoutAWaitMakeATick) {
  InitHeadless("", false);
  std::int32_t t0 = Ticks();
  for (int i = 0; i < 63; ++i) PumpEvents();
  EXPECT_EQ(Ticks(), t0);
  PumpEvents();
  EXPECT_EQ(Ticks(), t0 + 1);
  // A tick wait starts the count again.
  for (int i = 0; i < 40; ++i) PumpEvents();
  WaitTickChange(Ticks());
  EXPECT_EQ(Ticks(), t0 + 2);
  for (int i = 0; i < 63; ++i) PumpEvents();
  EXPECT_EQ(Ticks(), t0 + 2);
  Idle();  // counts as a poll
  EXPECT_EQ(Ticks(), t0 + 3);
}

TEST_F(ClockTest, BusyLoopsMoveTheScriptOn) {
  // A loop that only polls still sees the script's events in time.
  InitHeadless("wait 2\nkey q\n", false);
  int polls = 0;
  while (!KeyPressed() && polls < 1000) {
    PumpEvents();
    ++polls;
  }
  EXPECT_EQ(ReadKey(), 'q');
  EXPECT_EQ(polls, 2 * 64);  // the 128th poll makes tick 2 and delivers the key
}

TEST_F(ClockTest, TimeOfDayFollowsTheTicks) {
  Core::Opt.ClockSecs = 13 * 3600 + 14 * 60 + 15;
  InitHeadless("", false);
  std::uint16_t h, m, s, cs;
  GetTime(h, m, s, cs);
  EXPECT_EQ(h, 13);
  EXPECT_EQ(m, 14);
  EXPECT_EQ(s, 15);  // the time given, not the time of the nearest tick (47655.005 s)
  EXPECT_EQ(cs, 0);
  for (int i = 0; i < 19; ++i) WaitTickChange(Ticks());
  GetTime(h, m, s, cs);
  EXPECT_EQ(s, 16);
  EXPECT_EQ(cs, 4);  // 19 ticks are 1.0436 s
  Core::Opt.ClockSecs = 12 * 3600;
  InitHeadless("", false);
  GetTime(h, m, s, cs);
  EXPECT_EQ((std::vector<int>{h, m, s, cs}), (std::vector<int>{12, 0, 0, 0}));
  // The day turns over at midnight.
  Core::Opt.ClockSecs = 23 * 3600 + 59 * 60 + 59;
  InitHeadless("", false);
  for (int i = 0; i < 19; ++i) WaitTickChange(Ticks());
  GetTime(h, m, s, cs);
  EXPECT_EQ((std::vector<int>{h, m, s, cs}), (std::vector<int>{0, 0, 0, 4}));
  std::uint16_t y, mo, d, dow;
  GetDate(y, mo, d, dow);
  EXPECT_EQ(y, 2000);
  EXPECT_EQ(dow, 6);
}

TEST_F(ClockTest, ToneLogHasOneLinePerChange) {
  std::string path = ::testing::TempDir() + std::to_string(getpid()) + "_tones.txt";
  InitHeadless("", false);
  ASSERT_TRUE(Core::OpenToneLog(path));
  std::int32_t t0 = Ticks();
  Sound(440);
  Sound(440);  // no change
  WaitTickChange(Ticks());
  Sound(880);
  WaitTickChange(Ticks());
  NoSound();
  NoSound();
  Sound(0);
  Core::CloseToneLog();
  std::ifstream f(path);
  std::stringstream got;
  got << f.rdbuf();
  std::ostringstream want;
  want << t0 << " 440\n" << t0 + 1 << " 880\n" << t0 + 2 << " 0\n";
  EXPECT_EQ(got.str(), want.str());
  std::filesystem::remove(path);
}

}  // namespace
