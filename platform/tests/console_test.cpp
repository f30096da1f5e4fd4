// The console stand-in of the window backend, linked into this test as into the converter: the
// timer runs on the host's clock from the start time, a graphics mode ends the program as it would
// without a display, and the rest of a run (files, text mode) works without any display.
#include <gtest/gtest.h>

#include <chrono>

#include "platform/internal.h"

namespace {

using namespace Platform;

void Start(const char* Clock) {
  char prog[] = "console", opt[] = "--clock";
  char value[16];
  std::snprintf(value, sizeof value, "%s", Clock);
  char* argv[] = {prog, opt, value};
  Init(3, argv, "console");
}

TEST(Console, TheTimerRunsOnTheHostClockFromTheStartTime) {
  Start("10:00:00");
  EXPECT_FALSE(Headless());
  const std::int32_t T0 = Ticks();
  EXPECT_GE(T0, Core::TicksOfSeconds(36000) - 1);
  EXPECT_LE(T0, Core::TicksOfSeconds(36000) + 1);
  std::uint16_t H, M, S, S100;
  GetTime(H, M, S, S100);
  EXPECT_EQ(H * 3600 + M * 60 + S, 36000);

  // A wait for the tick to change sleeps until the next one: about 55 ms, never a busy return.
  const auto Before = std::chrono::steady_clock::now();
  const std::int32_t T1 = Ticks();
  WaitTickChange(T1);
  const std::int32_t T2 = Ticks();
  const double Ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - Before).count();
  EXPECT_NE(T2, T1);
  EXPECT_LE(Ms, 500.0);
  WaitTickChange(T2);
  EXPECT_NE(Ticks(), T2);
  Shutdown();
}

TEST(ConsoleDeathTest, AGraphicsModeEndsTheProgramAsWithoutADisplay) {
  EXPECT_EXIT(
      {
        Start("12:00:00");
        SetMode(Mode::Text);  // text mode stays on the console
        SetMode(Mode::Planar16);
      },
      ::testing::ExitedWithCode(1), "console: no display \\(a console program has no window\\)");
}

}  // namespace
