// Rounding and the system's one random generator.
#include <cmath>

#include "runtime/rtl.h"

namespace Rtl {

namespace {
// An integral double to Longint, saturating; NaN gives 0.
Longint Saturate(double v) {
  // Only NaN differs from itself. The range checks must precede the cast, since converting an
  // out-of-range double to an integer is undefined.
  if (v != v) return 0;
  if (v >= 2147483647.0) return 2147483647;
  if (v <= -2147483648.0) return -2147483647 - 1;
  return static_cast<Longint>(v);
}
}  // namespace

Longint Trunc(double x) { return Saturate(std::trunc(x)); }
Longint HRound(double x) { return Saturate(std::ceil(x)); }
Longint LRound(double x) { return Saturate(std::floor(x)); }
double Int(double x) { return std::trunc(x); }
double Frac(double x) { return x - std::trunc(x); }

std::uint32_t RandSeed = 0;

namespace {
std::uint32_t Step() {
  RandSeed = RandSeed * 134775813u + 1u;
  return RandSeed;
}
}  // namespace

double Random() {
  // From seed 0 the first s is 1, which gives just over 0.5.
  std::uint32_t s = Step() + 0x80000000u;
  return static_cast<double>(s) / 4294967296.0;
}

Longint Random(Longint N) {
  std::uint32_t s = Step();
  // Checked after the draw, so a call with N <= 0 still advances the sequence.
  if (N <= 0) return 0;
  // The result lies in 0..N-1: s = 134775814 with N = 100 gives 3.
  return static_cast<Longint>((static_cast<std::uint64_t>(s) * static_cast<std::uint32_t>(N)) >> 32);
}

}  // namespace Rtl
