// The own sine, cosine and arc tangent against MPFR: every result must be one of the two doubles
// that enclose the true value (an error below one unit in the last place).
#include <gtest/gtest.h>
#include <mpfr.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "runtime/rtl.h"

namespace {

enum class Fn { Sin, Cos, ArcTan };

double Own(Fn f, double x) {
  switch (f) {
    case Fn::Sin: return Rtl::Sin(x);
    case Fn::Cos: return Rtl::Cos(x);
    default: return Rtl::ArcTan(x);
  }
}

const char* NameOf(Fn f) { return f == Fn::Sin ? "Sin" : f == Fn::Cos ? "Cos" : "ArcTan"; }

struct Mp {
  mpfr_t x, y;
  Mp() {
    mpfr_init2(x, 64);
    mpfr_init2(y, 320);
  }
  ~Mp() {
    mpfr_clear(x);
    mpfr_clear(y);
  }
};

std::uint64_t Bits(double d) {
  std::uint64_t b;
  std::memcpy(&b, &d, sizeof b);
  return b;
}

// True when Got is the true value rounded down or up (same bits, so the sign of zero counts).
::testing::AssertionResult Faithful(Fn f, double x) {
  static Mp m;
  double got = Own(f, x);
  mpfr_set_d(m.x, x, MPFR_RNDN);
  switch (f) {
    case Fn::Sin: mpfr_sin(m.y, m.x, MPFR_RNDN); break;
    case Fn::Cos: mpfr_cos(m.y, m.x, MPFR_RNDN); break;
    default: mpfr_atan(m.y, m.x, MPFR_RNDN); break;
  }
  double lo = mpfr_get_d(m.y, MPFR_RNDD), hi = mpfr_get_d(m.y, MPFR_RNDU);
  if (Bits(got) == Bits(lo) || Bits(got) == Bits(hi)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << NameOf(f) << "(" << std::hexfloat << x << ") = " << got
                                       << ", true value between " << lo << " and " << hi;
}

void CheckAll(double x) {
  for (Fn f : {Fn::Sin, Fn::Cos, Fn::ArcTan}) EXPECT_TRUE(Faithful(f, x));
}

TEST(Trig, RandomArgumentsOfEveryMagnitude) {
  std::mt19937_64 gen(20261222);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  std::uniform_int_distribution<int> expo(-40, 1023);
  for (int i = 0; i < 12000; ++i) {
    double small = unit(gen) * 8.0;  // the first turns, where most calls fall
    CheckAll(small);
    double wide = std::ldexp(unit(gen), expo(gen));
    CheckAll(wide);
  }
}

TEST(Trig, ZerosTinyAndSubnormalArguments) {
  const double cases[] = {0.0, -0.0, 5e-324, -5e-324, DBL_MIN, 1e-300, -1e-300, 0x1p-27, 0x1.0000000000001p-27,
                          0x1p-26, -0x1.fffffffffffffp-27, 1e-10, 1.4901161193847656e-08};
  for (double x : cases) CheckAll(x);
  EXPECT_EQ(Bits(Rtl::Sin(-0.0)), Bits(-0.0));
  EXPECT_EQ(Bits(Rtl::ArcTan(-0.0)), Bits(-0.0));
  EXPECT_EQ(Rtl::Cos(-0.0), 1.0);
}

TEST(Trig, NearMultiplesOfHalfPi) {
  // The doubles nearest to k*pi/2 and a few neighbours, where the reduction cancels most bits.
  static Mp m;
  mpfr_t t;
  mpfr_init2(t, 2200);
  std::vector<double> ks = {1, 2, 3, 4, 5, 7, 10, 100, 355, 1000, 12345, 636619, 636620, 636621, 1e7, 1e9,
                            6.5e11, 1e15, 0x1p52, 0x1p60, 1e20, 0x1p100, 1e150, 0x1p500, 1e300};
  for (double k : ks) {
    mpfr_const_pi(t, MPFR_RNDN);
    mpfr_mul_d(t, t, k / 2.0, MPFR_RNDN);
    double x = mpfr_get_d(t, MPFR_RNDN);
    for (int d = -3; d <= 3; ++d) {
      double y = x;
      for (int s = 0; s < (d < 0 ? -d : d); ++s) y = std::nextafter(y, d < 0 ? 0.0 : INFINITY);
      CheckAll(y);
      CheckAll(-y);
    }
  }
  mpfr_clear(t);
  // The double closest to a multiple of pi/2 of all doubles: 6381956970095103 * 2^797.
  CheckAll(std::ldexp(6381956970095103.0, 797));
  // Around pi/4 and the boundary of the medium reduction.
  for (double x : {0x1.921fb54442d18p-1, 0x1.921fb54442d19p-1, 0x1.921fb54442d17p-1, 999999.9999999999, 1e6,
                   1000000.0000000001})
    CheckAll(x);
}

TEST(Trig, LargeArguments) {
  for (double x : {1e6, 1e22, 0x1p1023, DBL_MAX, -DBL_MAX, 1e308, 0x1p54, 0x1.0000000000001p54, 1e16})
    CheckAll(x);
  // Arc tangent flattens to pi/2 correctly rounded.
  EXPECT_EQ(Rtl::ArcTan(DBL_MAX), 0x1.921fb54442d18p+0);
  EXPECT_EQ(Rtl::ArcTan(-1e300), -0x1.921fb54442d18p+0);
}

TEST(Trig, InfinitiesAndNaN) {
  const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_TRUE(std::isnan(Rtl::Sin(inf)));
  EXPECT_TRUE(std::isnan(Rtl::Sin(-inf)));
  EXPECT_TRUE(std::isnan(Rtl::Cos(inf)));
  EXPECT_TRUE(std::isnan(Rtl::Cos(-inf)));
  EXPECT_TRUE(std::isnan(Rtl::Sin(nan)));
  EXPECT_TRUE(std::isnan(Rtl::Cos(nan)));
  EXPECT_TRUE(std::isnan(Rtl::ArcTan(nan)));
  EXPECT_EQ(Rtl::ArcTan(inf), 0x1.921fb54442d18p+0);
  EXPECT_EQ(Rtl::ArcTan(-inf), -0x1.921fb54442d18p+0);
}

TEST(Trig, ExactAndSymmetricPoints) {
  EXPECT_EQ(Rtl::ArcTan(1.0), 0x1.921fb54442d18p-1);  // pi/4 rounded
  for (double x : {0.3, 1.0, 2.5, 1e5, 3e10}) {
    EXPECT_EQ(Bits(Rtl::Sin(-x)), Bits(-Rtl::Sin(x)));
    EXPECT_EQ(Bits(Rtl::Cos(-x)), Bits(Rtl::Cos(x)));
    EXPECT_EQ(Bits(Rtl::ArcTan(-x)), Bits(-Rtl::ArcTan(x)));
  }
  EXPECT_EQ(Rtl::Sqrt(2.0), 0x1.6a09e667f3bcdp+0);
}

// The same bits in every build: Release, Debug, sanitizers, g++ and clang at every optimisation
// level (records replay on any of them). The hash was taken from g++ and clang, -O0 to -O3.
TEST(Trig, SameBitsInEveryBuild) {
  std::uint64_t h = 1469598103934665603ULL, s = 88172645463325252ULL;
  for (int i = 0; i < 300000; ++i) {
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    double x = std::ldexp(static_cast<double>(s >> 11) / 9007199254740992.0 * 2 - 1, static_cast<int>(s % 80) - 20);
    if (i % 3 == 0) x = std::ldexp(x, static_cast<int>(s % 1000));
    for (double v : {Rtl::Sin(x), Rtl::Cos(x), Rtl::ArcTan(x)}) h = (h ^ Bits(v)) * 1099511628211ULL;
  }
  EXPECT_EQ(h, 0x08ef6b351850e5bbULL);
}

// SinCos shares one reduction: both results keep the bits of Sin and Cos, in every quadrant,
// at the shortcuts' edges, for negative zero, large arguments, infinities and NaN.
TEST(Trig, SinCosIsSinAndCos) {
  std::mt19937_64 gen(7);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  std::vector<double> xs = {0.0, -0.0, 0x1p-27, 0x1p-26, 0x1.921fb54442d18p-1, 0x1.921fb54442d19p-1,
                            -0x1.921fb54442d19p-1, 1e6, 1e22, DBL_MAX, -DBL_MAX,
                            std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()};
  for (int i = 0; i < 20000; ++i) xs.push_back(i % 2 ? unit(gen) * 20.0 : std::ldexp(unit(gen), static_cast<int>(gen() % 90) - 30));
  for (double x : xs) {
    double s = 1, c = 1;
    Rtl::SinCos(x, s, c);
    const double es = Rtl::Sin(x), ec = Rtl::Cos(x);
    if (std::isnan(es)) {
      EXPECT_TRUE(std::isnan(s) && std::isnan(c)) << x;
      continue;
    }
    ASSERT_EQ(Bits(s), Bits(es)) << std::hexfloat << x;
    ASSERT_EQ(Bits(c), Bits(ec)) << std::hexfloat << x;
  }
}

}  // namespace
