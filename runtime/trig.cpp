// The simulation's own sine, cosine and arc tangent. Only + - * / on doubles, integer arithmetic
// and sqrt, which IEEE 754 rounds exactly, so every machine and compiler gives the same bits.
// Error below one unit in the last place.
//
// Sine and cosine: the argument is reduced to r = x - n*pi/2, |r| <= pi/4, held as a pair of
// doubles (hi + lo). Up to 1e6 a four-part pi/2 serves (Cody-Waite: the first three parts have
// 33 bits, so n times each is exact); beyond, the product of the argument's integer mantissa with
// a 192-bit window of the bits of 2/pi gives the quadrant and the fraction (Payne-Hanek).
// Then Taylor polynomials of sin and cos on the reduced argument.
//
// Arc tangent: for |x| > 1, atan x = pi/2 - atan(1/x); then atan y = atan c + atan t with
// c = k/16 nearest to y and t = (y - c) / (1 + y c), |t| <= 1/32, in double-double arithmetic,
// and a short Taylor series for atan t.
#include <cmath>  // sqrt, nearbyint and ldexp only
#include <cstdint>
#include <cstring>

#include "runtime/rtl.h"

namespace Rtl {

namespace {

struct DD {
  double hi, lo;
};

DD TwoSum(double a, double b) {
  double s = a + b;
  double bb = s - a;
  double e = (a - (s - bb)) + (b - bb);
  return {s, e};
}

DD FastTwoSum(double a, double b) {  // |a| >= |b| or a == 0
  double s = a + b;
  double e = b - (s - a);
  return {s, e};
}

void Split(double a, double& h, double& l) {
  double t = 134217729.0 * a;  // 2^27 + 1
  h = t - (t - a);
  l = a - h;
}

DD TwoProd(double a, double b) {  // exact product (Dekker)
  double p = a * b;
  double ah, al, bh, bl;
  Split(a, ah, al);
  Split(b, bh, bl);
  double e = ((ah * bh - p) + ah * bl + al * bh) + al * bl;
  return {p, e};
}

DD AddD(DD a, double b) {
  DD s = TwoSum(a.hi, b);
  s.lo += a.lo;
  return FastTwoSum(s.hi, s.lo);
}

DD Add(DD a, DD b) {
  DD s = TwoSum(a.hi, b.hi);
  DD t = TwoSum(a.lo, b.lo);
  s.lo += t.hi;
  s = FastTwoSum(s.hi, s.lo);
  s.lo += t.lo;
  return FastTwoSum(s.hi, s.lo);
}

DD Neg(DD a) { return {-a.hi, -a.lo}; }

DD Mul(DD a, DD b) {
  DD p = TwoProd(a.hi, b.hi);
  p.lo += a.hi * b.lo + a.lo * b.hi;
  return FastTwoSum(p.hi, p.lo);
}

DD Div(DD a, DD b) {
  double q1 = a.hi / b.hi;
  DD p = Mul(b, {q1, 0.0});
  DD r = Add(a, Neg(p));
  double q2 = r.hi / b.hi;
  return FastTwoSum(q1, q2);
}

constexpr double Pio2Hi = 0x1.921fb54442d18p+0;  // pi/2 = Pio2Hi + Pio2Lo
constexpr double Pio2Lo = 0x1.1a62633145c07p-54;
constexpr double Pio4 = 0x1.921fb54442d18p-1;
constexpr double TwoOverPi = 0x1.45f306dc9c883p-1;
// pi/2 = P1 + P2 + P3 + P4 to about 160 bits; P1..P3 have 33 significant bits.
constexpr double P1 = 0x1.921fb54400000p+0;
constexpr double P2 = 0x1.0b4611a600000p-34;
constexpr double P3 = 0x1.3198a2e000000p-69;
constexpr double P4 = 0x1.b839a252049c1p-104;
constexpr double MediumLimit = 1.0e6;  // n < 2^20, so n * P1..P3 are exact

// The bits of 2/pi after the binary point, 64 a word, behind one word of zeros (the window of
// a large argument may start up to 63 bits before the point).
constexpr std::uint64_t TwoOverPiBits[24] = {
    0x0000000000000000ULL, 0xA2F9836E4E441529ULL, 0xFC2757D1F534DDC0ULL, 0xDB6295993C439041ULL,
    0xFE5163ABDEBBC561ULL, 0xB7246E3A424DD2E0ULL, 0x06492EEA09D1921CULL, 0xFE1DEB1CB129A73EULL,
    0xE88235F52EBB4484ULL, 0xE99C7026B45F7E41ULL, 0x3991D639835339F4ULL, 0x9C845F8BBDF9283BULL,
    0x1FF897FFDE05980FULL, 0xEF2F118B5A0A6D1FULL, 0x6D367ECF27CB09B7ULL, 0x4F463F669E5FEA2DULL,
    0x7527BAC7EBE5F17BULL, 0x3D0739F78A5292EAULL, 0x6BFB5FB11F8D5D08ULL, 0x56033046FC7B6BABULL,
    0xF0CFBC209AF4361DULL, 0xA9E391615EE61B08ULL, 0x6599855F14A06840ULL, 0x8DFFD8804D732731ULL};

std::uint64_t Bits(double x) {
  std::uint64_t b;
  std::memcpy(&b, &x, sizeof b);
  return b;
}

// 64 bits of 2/pi starting at bit position Q of the table (0 = the first bit of word 0).
std::uint64_t Window64(int q) {
  int w = q >> 6, off = q & 63;
  if (off == 0) return TwoOverPiBits[w];
  return (TwoOverPiBits[w] << off) | (TwoOverPiBits[w + 1] >> (64 - off));
}

// Large arguments: ax = m * 2^E with m an integer below 2^53. Bits of 2/pi that make m * 2^E * b
// a multiple of 4 do not matter; the window starts at the first bit that can matter.
int ReduceLarge(double ax, DD& r) {
  std::uint64_t b = Bits(ax);
  int e = static_cast<int>((b >> 52) & 0x7FF);
  std::uint64_t m = (b & ((1ULL << 52) - 1)) | (1ULL << 52);
  int E = e - 1075;
  int q = (E - 1) + 63;  // table position of the bit worth 2^(E-1) … with one word of zeros in front
  std::uint64_t w0 = Window64(q), w1 = Window64(q + 64), w2 = Window64(q + 128);
  // P = m * W (W = w0:w1:w2); the value m * 2^E * (2/pi) mod 4 is P / 2^190.
  unsigned __int128 t = static_cast<unsigned __int128>(m) * w2;
  std::uint64_t p0 = static_cast<std::uint64_t>(t);
  t = static_cast<unsigned __int128>(m) * w1 + (t >> 64);
  std::uint64_t p1 = static_cast<std::uint64_t>(t);
  t = static_cast<unsigned __int128>(m) * w0 + (t >> 64);
  std::uint64_t p2 = static_cast<std::uint64_t>(t);
  std::uint64_t p3 = static_cast<std::uint64_t>(t >> 64);
  // Scale to P / 2^192: the two low bits of p3 are the quadrant, p2:p1:p0 the fraction.
  p3 = (p3 << 2) | (p2 >> 62);
  p2 = (p2 << 2) | (p1 >> 62);
  p1 = (p1 << 2) | (p0 >> 62);
  p0 <<= 2;
  int n = static_cast<int>(p3 & 3);
  bool neg = false;
  if (p2 >> 63) {  // fraction >= 1/2: the next quadrant, and a negative remainder
    n = (n + 1) & 3;
    neg = true;
    p0 = ~p0;
    p1 = ~p1;
    p2 = ~p2;
    if (++p0 == 0 && ++p1 == 0) ++p2;
  }
  int lz = 0;
  while (p2 == 0 && lz < 128) {
    p2 = p1;
    p1 = p0;
    p0 = 0;
    lz += 64;
  }
  if (p2 == 0) {
    r = {0.0, 0.0};
    return n;
  }
  int s = __builtin_clzll(p2);
  if (s) {
    p2 = (p2 << s) | (p1 >> (64 - s));
    p1 = (p1 << s) | (p0 >> (64 - s));
  }
  lz += s;
  double hi = static_cast<double>(p2 >> 11);
  double lo = static_cast<double>(((p2 & 0x7FF) << 42) | (p1 >> 22));
  DD f = FastTwoSum(std::ldexp(hi, -53 - lz), std::ldexp(lo, -106 - lz));
  r = Mul(f, {Pio2Hi, Pio2Lo});
  if (neg) r = Neg(r);
  return n;
}

// ax > pi/4: r = ax - n * pi/2 with |r| about pi/4 at most; returns n mod 4.
int Reduce(double ax, DD& r) {
  if (ax >= MediumLimit) return ReduceLarge(ax, r);
  double k = RoundToInt(ax * TwoOverPi);  // ax * 2/pi < 2^20: never a negative zero
  double t = ax - k * P1;  // exact
  DD s = TwoSum(t, -(k * P2));
  s = AddD(s, -(k * P3));
  s = Add(s, Neg(TwoProd(k, P4)));
  r = s;
  return static_cast<int>(static_cast<std::int64_t>(k) & 3);
}

// Taylor coefficients 1/n! with alternating signs; the factorials are exact doubles.
constexpr double S1 = -1.0 / 6.0, S2 = 1.0 / 120.0, S3 = -1.0 / 5040.0, S4 = 1.0 / 362880.0,
                 S5 = -1.0 / 39916800.0, S6 = 1.0 / 6227020800.0, S7 = -1.0 / 1307674368000.0,
                 S8 = 1.0 / 355687428096000.0, S9 = -1.0 / 121645100408832000.0,
                 S10 = 1.0 / 51090942171709440000.0;
constexpr double C2 = 1.0 / 24.0, C3 = -1.0 / 720.0, C4 = 1.0 / 40320.0, C5 = -1.0 / 3628800.0,
                 C6 = 1.0 / 479001600.0, C7 = -1.0 / 87178291200.0, C8 = 1.0 / 20922789888000.0,
                 C9 = -1.0 / 6402373705728000.0, C10 = 1.0 / 2432902008176640000.0;

// sin(hi + lo) for |hi + lo| <= pi/4 (a little beyond is fine).
double SinK(DD r) {
  double x = r.hi;
  double z = x * x;
  double p = S2 + z * (S3 + z * (S4 + z * (S5 + z * (S6 + z * (S7 + z * (S8 + z * (S9 + z * S10)))))));
  // x^3 * S1 carries most of the tail: keep x^3 exact to two doubles.
  DD z2 = TwoProd(x, x);
  DD x3 = TwoProd(x, z2.hi);
  x3.lo += x * z2.lo;
  double c3 = x3.hi * S1;
  double tail = (x3.lo * S1 + x3.hi * z * p) + r.lo * (1.0 - 0.5 * z);
  DD s = TwoSum(x, c3);
  return s.hi + (s.lo + tail);
}

// cos(hi + lo) for |hi + lo| <= pi/4.
double CosK(DD r) {
  double x = r.hi;
  DD z2 = TwoProd(x, x);
  double z = z2.hi;
  double q = C2 + z * (C3 + z * (C4 + z * (C5 + z * (C6 + z * (C7 + z * (C8 + z * (C9 + z * C10)))))));
  double hz = 0.5 * z;
  double w = 1.0 - hz;
  return w + (((1.0 - w) - hz) + (z * z * q - (0.5 * z2.lo + x * r.lo)));
}

constexpr double AtanHi[17] = {
    0x0.0p+0,
    0x1.ff55bb72cfdeap-5, 0x1.fd5ba9aac2f6ep-4, 0x1.7b97b4bce5b02p-3, 0x1.f5b75f92c80ddp-3,
    0x1.362773707ebccp-2, 0x1.6f61941e4def1p-2, 0x1.a64eec3cc23fdp-2, 0x1.dac670561bb4fp-2,
    0x1.0657e94db30d0p-1, 0x1.1e00babdefeb4p-1, 0x1.345f01cce37bbp-1, 0x1.4978fa3269ee1p-1,
    0x1.5d58987169b18p-1, 0x1.700a7c5784634p-1, 0x1.819d0b7158a4dp-1, 0x1.921fb54442d18p-1};
constexpr double AtanLo[17] = {
    0x0.0p+0,
    -0x1.c934d86d23f1dp-60, -0x1.cd37686760c17p-59, 0x1.347b0b4f881cap-58, 0x1.8ab6e3cf7afbdp-57,
    -0x1.963a544b672d8p-57, -0x1.c63aae6f6e918p-56, -0x1.24dec1b50b7ffp-56, 0x1.a2b7f222f65e2p-56,
    -0x1.d5b495f6349e6p-56, -0x1.928df287a668fp-58, 0x1.1021137c71102p-55, 0x1.2419a87f2a458p-56,
    0x1.0028e4bc5e7cap-57, -0x1.8c34d25aadef6p-56, -0x1.bf76229d3b917p-56, 0x1.1a62633145c07p-55};

}  // namespace

double Sin(double x) {
  if (x != x) return x + x;
  double ax = x < 0 ? -x : x;
  if (ax > 1.7976931348623157e308) return x - x;  // infinity: NaN
  if (ax < 0x1p-26) return x;                     // sin x = x within half an ulp (keeps -0)
  if (ax <= Pio4) return SinK({x, 0.0});
  DD r;
  int n = Reduce(ax, r);
  double v;
  switch (n) {
    case 0: v = SinK(r); break;
    case 1: v = CosK(r); break;
    case 2: v = -SinK(r); break;
    default: v = -CosK(r); break;
  }
  return x < 0 ? -v : v;
}

double Cos(double x) {
  if (x != x) return x + x;
  double ax = x < 0 ? -x : x;
  if (ax > 1.7976931348623157e308) return x - x;
  if (ax < 0x1p-27) return 1.0;
  if (ax <= Pio4) return CosK({ax, 0.0});
  DD r;
  int n = Reduce(ax, r);
  switch (n) {
    case 0: return CosK(r);
    case 1: return -SinK(r);
    case 2: return -CosK(r);
    default: return SinK(r);
  }
}

void SinCos(double x, double& S, double& C) {
  const double ax = x < 0 ? -x : x;
  // Where either one takes a shortcut, or for NaN and infinities, each on its own.
  if (!(ax > Pio4) || ax > 1.7976931348623157e308) {
    S = Sin(x);
    C = Cos(x);
    return;
  }
  DD r;
  const int n = Reduce(ax, r);
  const double s = SinK(r), c = CosK(r);
  double v;
  switch (n) {
    case 0: v = s, C = c; break;
    case 1: v = c, C = -s; break;
    case 2: v = -s, C = -c; break;
    default: v = -c, C = s; break;
  }
  S = x < 0 ? -v : v;
}

double ArcTan(double x) {
  if (x != x) return x + x;
  double ax = x < 0 ? -x : x;
  if (ax < 0x1p-27) return x;  // atan x = x within half an ulp (keeps -0)
  double v;
  if (ax > 0x1p54) {
    v = Pio2Hi;  // pi/2 - 1/x rounds to pi/2 (infinity too)
  } else {
    bool inv = ax > 1.0;
    DD y = inv ? Div({1.0, 0.0}, {ax, 0.0}) : DD{ax, 0.0};
    int k = static_cast<int>(std::nearbyint(y.hi * 16.0));
    double c = k / 16.0;
    DD num = AddD(y, -c);
    DD yc = TwoProd(y.hi, c);
    yc.lo += y.lo * c;
    DD den = AddD(FastTwoSum(yc.hi, yc.lo), 1.0);
    DD t = Div(num, den);
    double t2 = t.hi * t.hi;
    double tail = t.hi * t2 *
                  (-1.0 / 3.0 + t2 * (1.0 / 5.0 + t2 * (-1.0 / 7.0 + t2 * (1.0 / 9.0 + t2 * (-1.0 / 11.0 + t2 * (1.0 / 13.0))))));
    DD a = Add({AtanHi[k], AtanLo[k]}, t);
    a = AddD(a, tail);
    if (inv) a = Add({Pio2Hi, Pio2Lo}, Neg(a));
    v = a.hi + a.lo;
  }
  return x < 0 ? -v : v;
}

double Sqrt(double x) { return std::sqrt(x); }

}  // namespace Rtl
