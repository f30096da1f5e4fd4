// Rounding and the random generator.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "runtime/rtl.h"

namespace {

// Checks the conversions from real to integer against a table, and the random generator against
// fixed draws. The random tests write Rtl::RandSeed directly and every draw steps that shared
// state, so the order of the draws is part of what is tested. Reals are compared exactly, with no
// tolerance.
constexpr double Inf = std::numeric_limits<double>::infinity();

// One input with its four wanted results. Round goes to the nearest integer with ties to even,
// Trunc goes toward zero, HRound goes up and LRound goes down: -2.7 gives -3, -2, -2 and -3.
struct RoundCase {
  double X;
  Rtl::Longint Round, Trunc, HRound, LRound;
};

TEST(Rounding, TiesNegativesAndSaturation) {
  // Values outside the Longint range stop at its nearer end, infinities included, and NaN gives 0.
  const RoundCase cases[] = {
      {0.5, 0, 0, 1, 0},
      {1.5, 2, 1, 2, 1},
      {2.5, 2, 2, 3, 2},
      {3.5, 4, 3, 4, 3},
      {-0.5, 0, 0, 0, -1},
      {-1.5, -2, -1, -1, -2},
      {-2.5, -2, -2, -2, -3},
      {-2.7, -3, -2, -2, -3},
      {0.49999999999999994, 0, 0, 1, 0},  // adding 0.5 first would give 1
      {2.4999999999999996, 2, 2, 3, 2},
      {-0.0, 0, 0, 0, 0},
      {7.0, 7, 7, 7, 7},
      {2147483646.5, 2147483646, 2147483646, 2147483647, 2147483646},
      {2147483647.5, 2147483647, 2147483647, 2147483647, 2147483647},
      {-2147483648.5, -2147483647 - 1, -2147483647 - 1, -2147483647 - 1, -2147483647 - 1},
      {1e10, 2147483647, 2147483647, 2147483647, 2147483647},
      {-1e10, -2147483647 - 1, -2147483647 - 1, -2147483647 - 1, -2147483647 - 1},
      {Inf, 2147483647, 2147483647, 2147483647, 2147483647},
      {-Inf, -2147483647 - 1, -2147483647 - 1, -2147483647 - 1, -2147483647 - 1},
      {std::nan(""), 0, 0, 0, 0},
  };
  for (const RoundCase& c : cases) {
    SCOPED_TRACE(c.X);
    EXPECT_EQ(Rtl::Round(c.X), c.Round);
    EXPECT_EQ(Rtl::Trunc(c.X), c.Trunc);
    EXPECT_EQ(Rtl::HRound(c.X), c.HRound);
    EXPECT_EQ(Rtl::LRound(c.X), c.LRound);
  }
  EXPECT_EQ(Rtl::Int(-2.75), -2.0);
  EXPECT_EQ(Rtl::Frac(-2.75), -0.75);
  EXPECT_EQ(Rtl::Frac(3.25), 0.25);
}

// Values worked out by hand: s := s * 134775813 + 1 mod 2^32, real = ((s + 2^31) mod 2^32) / 2^32.
TEST(Random, FirstDrawsFromKnownSeeds) {
  struct Case {
    std::uint32_t Seed;
    std::uint32_t S[3];
    double R[3];
  };
  // From seed 0 the states are 1, then 134775813 + 1 = 0x8088406; the first real is (1 + 2^31) /
  // 2^32.
  const Case cases[] = {
      {0, {0x1, 0x8088406, 0xdc6dac1f}, {0.5000000002328306, 0.5313799395225942, 0.3610484672244638}},
      {12345, {0x62a6551e, 0x4a132197, 0x146983f4}, {0.8853505323641002, 0.7893544191028923, 0.5797350378707051}},
      {0xFFFFFFFF, {0xf7f77bfc, 0x33a35bed, 0x84feffa2}, {0.4686200609430671, 0.7017114118207246, 0.019515969324856997}},
  };
  for (const Case& c : cases) {
    Rtl::RandSeed = c.Seed;
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(Rtl::Random(), c.R[i]) << c.Seed << " draw " << i;
      EXPECT_EQ(Rtl::RandSeed, c.S[i]);
    }
  }
}

// The wanted values are s * N / 2^32 rounded down, s being the state after the step. The reals'
// shift by 2^31 is not used here: state 0xdc6dac1f is about 0.861 of 2^32, so N = 100 gives 86.
TEST(Random, DrawBelowN) {
  // One draw each for N = 1, 2, 100, 1000, MaxLongint in turn.
  struct Case {
    std::uint32_t Seed;
    Rtl::Longint Want[5];
  };
  const Rtl::Longint ns[5] = {1, 2, 100, 1000, 0x7FFFFFFF};
  const Case cases[] = {{0, {0, 0, 86, 202, 586093958}},
                        {1, {0, 1, 20, 272, 1442366880}},
                        {12345, {0, 0, 7, 553, 1360806764}}};
  for (const Case& c : cases) {
    // Seeded once per row, so the draw for N = 1 must step the state too, though its result can
    // only be 0.
    Rtl::RandSeed = c.Seed;
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Rtl::Random(ns[i]), c.Want[i]) << c.Seed << " N " << ns[i];
  }
}

TEST(Random, EdgesOfTheState) {
  // Seeds whose next state is 0xFFFFFFFF, 0, 2^31 and 2^31 - 1.
  Rtl::RandSeed = 0x4d60ae66;  // -> 0xFFFFFFFF: the largest draw below N is N - 1
  EXPECT_EQ(Rtl::Random(0x7FFFFFFF), 0x7FFFFFFE);
  // The draw above replaced the state, so the same seed is set again.
  Rtl::RandSeed = 0x4d60ae66;
  EXPECT_EQ(Rtl::Random(1000), 999);
  Rtl::RandSeed = 0x26b05733;  // -> 0: the smallest draw, and a real of exactly 0.5
  EXPECT_EQ(Rtl::Random(1000), 0);
  Rtl::RandSeed = 0x26b05733;
  EXPECT_EQ(Rtl::Random(), 0.5);
  Rtl::RandSeed = 0xa6b05733;  // -> 2^31: a real of 0
  EXPECT_EQ(Rtl::Random(), 0.0);
  Rtl::RandSeed = 0xcd60ae66;  // -> 2^31 - 1: the largest real, below 1
  EXPECT_EQ(Rtl::Random(), 4294967295.0 / 4294967296.0);
  // N <= 0 gives 0 and still steps the state.
  Rtl::RandSeed = 0;
  EXPECT_EQ(Rtl::Random(0), 0);
  EXPECT_EQ(Rtl::RandSeed, 1u);
  // Not seeded again: this draw runs from state 1, which makes the next state 0x8088406.
  EXPECT_EQ(Rtl::Random(-5), 0);
  EXPECT_EQ(Rtl::RandSeed, 0x8088406u);
}

}  // namespace
