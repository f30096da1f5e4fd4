// Instruments: the needle's spring and the engine note heard through the tone log.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "bus/busobj.h"
#include "platform/platform.h"

namespace {

using BusObj::Bus;
using BusObj::TDevice;

std::vector<double> Drawn;
void Record(Rtl::Integer, Rtl::Integer, double A) { Drawn.push_back(A); }

// What the dial shows over N frames, from rest at From towards a steady Value.
std::vector<double> Frames(double From, double Value, int N) {
  TDevice D;
  D.VisValue = From;
  D.Value = Value;
  D.Draw = Record;
  Drawn.clear();
  for (int i = 0; i < N; ++i) BusObj::ShowDevice(D);
  return Drawn;
}

TEST(Needle, SwingsTowardsItsValueWithOneOvershoot) {
  const double want[] = {0, 0.15, 0.3825, 0.6379, 0.871, 1.0535, 1.1732, 1.231, 1.2369, 1.2054, 1.1526};
  const auto got = Frames(0, 1, 11);
  ASSERT_EQ(got.size(), std::size(want));
  for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 6e-5) << "frame " << i;
  // Settles on its value.
  EXPECT_NEAR(Frames(0, 1, 200).back(), 1, 1e-12);
}

TEST(Needle, FallsBackBelowRestOnceAndReturns) {
  // An instrument switched to mode 1 gets Value 0: the needle swings past rest to about -0.237
  // (the peak of the same spring) and comes back.
  const auto got = Frames(1, 0, 17);
  int firstBelow = -1;
  for (std::size_t i = 0; i < got.size(); ++i)
    if (got[i] < 0 && firstBelow < 0) firstBelow = static_cast<int>(i);
  EXPECT_EQ(firstBelow, 5);
  EXPECT_NEAR(*std::min_element(got.begin(), got.end()), -0.2369, 6e-5);
  EXPECT_GT(got.back(), got[8]);
}

TEST(Needle, WithoutADrawRoutineOnlyMoves) {
  TDevice D;
  D.Value = 2;
  BusObj::ShowDevice(D);
  EXPECT_DOUBLE_EQ(D.DVisValue, 0.3);
  EXPECT_DOUBLE_EQ(D.VisValue, 0.3);
}

// The speaker through the platform's tone log, one frame per tick.
class EngineNote : public ::testing::Test {
 protected:
  std::string Dir = ::testing::TempDir() + "dash_" + std::to_string(getpid());
  std::string Log = Dir + "/tones.txt";
  void SetUp() override {
    std::filesystem::create_directories(Dir);
    const std::string script = Dir + "/s.script";
    std::ofstream(script) << "wait 100000\n";
    std::vector<std::string> a = {"t", "--tone-log", Log, "--headless", script};
    std::vector<char*> argv;
    for (auto& s : a) argv.push_back(s.data());
    Platform::Init(static_cast<int>(argv.size()), argv.data(), "t");
    BusObj::UnitInit();
    Bus.Hol = 800;
  }
  void TearDown() override {
    Platform::Shutdown();
    std::filesystem::remove_all(Dir);
  }
  // Frequencies of the log's lines in order (the tick of each line made relative to the first).
  std::vector<std::string> Tones() {
    Platform::Shutdown();
    std::ifstream f(Log);
    std::vector<std::string> out;
    long t, hz, t0 = -1;
    while (f >> t >> hz) {
      if (t0 < 0) t0 = t;
      out.push_back(std::to_string(t - t0) + " " + std::to_string(hz));
    }
    return out;
  }
  void Frame(double w2, double Timer) {
    Bus.w2 = w2;
    BusObj::timer = Timer;
    BusObj::SoundBus();
    Platform::WaitTickChange(Platform::Ticks());
  }
};

TEST_F(EngineNote, SteadyAboveIdleWarbleBelowSilentAtTenOrLess) {
  Frame(1000, 0);   // above idle: w / 4
  Frame(800, 0);    // at idle: the warble, of no depth there
  Frame(600, 0);    // below idle: phase 0.75, (600 + 0.8 sin 0.75 * 200) / 4 = 177.27
  Frame(400, 0.5);  // half idle: phase 1.0, (400 + 0.8 sin 1 * 400) / 4 = 167.32
  Frame(11, 0);     // 2.78 Hz: too low for the speaker, the tone stays
  Frame(10, 0);     // silent
  Frame(-5, 0);     // turning backwards: silent (no change to log)
  Frame(11, 0);     // still silent: the low tone is ignored
  Frame(401, 0);    // just above half idle: (401 + 0.8 sin(401 / 800) * 399) / 4 = 138.6
  // The last line is the platform silencing the speaker as it shuts down.
  EXPECT_EQ(Tones(), (std::vector<std::string>{"0 250", "1 200", "2 177", "3 167", "5 0", "8 139", "9 0"}));
}

TEST_F(EngineNote, PhaseWrapsBelow2000Pi) {
  const double top = 2000 * 3.141592653589793;
  Frame(160, top - 0.1);  // the phase passes 2000 pi by 0.1
  EXPECT_LT(BusObj::timer, top);
  EXPECT_DOUBLE_EQ(BusObj::timer, (top - 0.1 + 0.2) - top);
  Frame(160, top - 0.3);  // not past it: kept
  EXPECT_DOUBLE_EQ(BusObj::timer, top - 0.1);
}

}  // namespace
