// The speaker's square wave: frequency, volume, phase kept across changes, silence.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/internal.h"

namespace {

using Platform::Sdl::TSquareWave;

// Sign changes of the wave (zero crossings of the filtered signal).
int Crossings(const std::vector<float>& S) {
  int n = 0;
  for (std::size_t i = 1; i < S.size(); ++i)
    if ((S[i - 1] < 0) != (S[i] < 0)) ++n;
  return n;
}

TEST(Speaker, SquareWaveAtTheFrequencyAndVolume) {
  struct Case {
    unsigned Hz;
    int Volume;
    int Crossings;  // in one second
  } cases[] = {{1000, 50, 2000}, {440, 100, 880}, {100, 10, 200}, {23999, 50, 47998}, {24000, 50, 0}, {30000, 50, 0}, {0, 50, 0}};
  for (const Case& c : cases) {
    TSquareWave w;
    w.Setup(48000, c.Volume);
    std::vector<float> s(48000);
    w.Fill(s.data(), 48000, c.Hz);
    EXPECT_NEAR(Crossings(s), c.Crossings, 2) << c.Hz;
    float peak = 0;
    for (float v : s) peak = std::max(peak, std::fabs(v));
    if (c.Crossings && c.Hz <= 1000) {
      EXPECT_NEAR(peak, 0.4f * c.Volume / 100, 0.001f) << c.Hz;  // full swing below the filter
    }
    if (!c.Crossings) {
      EXPECT_EQ(peak, 0.0f) << c.Hz;
    }
  }
}

TEST(Speaker, NoStepWhenTheToneChangesOrStops) {
  // A change of frequency keeps the phase and the filter: the signal never jumps by the
  // whole swing from one sample to the next, and a stop fades out instead of cutting.
  TSquareWave w;
  w.Setup(48000, 100);
  std::vector<float> s(3000);
  w.Fill(s.data(), 1000, 1000);
  w.Fill(s.data() + 1000, 1000, 1500);
  w.Fill(s.data() + 2000, 1000, 0);
  float maxStep = 0;
  for (std::size_t i = 1; i < s.size(); ++i) maxStep = std::max(maxStep, std::fabs(s[i] - s[i - 1]));
  EXPECT_LT(maxStep, 0.8f * 0.6f);  // the low-pass spreads each edge over several samples
  EXPECT_NEAR(s[2999], 0.0f, 1e-6f);
  // The phase runs on: 1000 samples at 1000 Hz are 20.83 periods, so the 1500 Hz tone starts
  // in the second half of a period, below zero.
  TSquareWave fresh;
  fresh.Setup(48000, 100);
  std::vector<float> a(1000), b(4);
  fresh.Fill(a.data(), 1000, 1000);
  EXPECT_GT(fresh.Phase, 0.8);
  fresh.Fill(b.data(), 4, 1500);
  EXPECT_LT(b[3], 0.0f);  // phase 0.958; a wave started afresh would be above zero
}

}  // namespace
