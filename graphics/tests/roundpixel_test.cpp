// The inlined rounding of the per-pixel line loops gives what RoundL gives: halves to even, the
// 32-bit limits, NaN and infinities, and random values of every size.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "graphics/gfxcommon.h"

namespace {

TEST(RoundPixel, SameAsRoundL) {
  using L = std::numeric_limits<long double>;
  const long double Edge[] = {0.0L, -0.0L, 0.5L, -0.5L, 1.5L, -1.5L, 2.5L, -2.5L, 0.49999999999999999L,
                              2147483646.5L, 2147483646.75L, 2147483647.0L, 2147483647.5L, 3e9L,
                              -2147483647.5L, -2147483648.0L, -2147483648.25L, -2147483648.5L, -3e9L,
                              L::denorm_min(), -L::denorm_min(), L::min(), L::infinity(), -L::infinity(),
                              L::quiet_NaN(), L::max(), L::lowest()};
  for (long double x : Edge) EXPECT_EQ(GfxCommon::RoundPixel(x), GfxCommon::RoundL(x)) << static_cast<double>(x);
  std::mt19937_64 gen(16);
  std::uniform_real_distribution<long double> wide(-3e9L, 3e9L), narrow(-2000.0L, 2000.0L);
  int Differ = 0;
  for (int i = 0; i < 200000; ++i) {
    const long double halves = std::floor(narrow(gen)) + 0.5L;
    for (long double x : {wide(gen), narrow(gen), halves})
      Differ += GfxCommon::RoundPixel(x) != GfxCommon::RoundL(x);
  }
  EXPECT_EQ(Differ, 0);
}

}  // namespace
