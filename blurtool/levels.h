// The three levels of a colour code as fractions, and the final mix of one pixel: shared by the
// plain and the fast blur so that both compute the same expressions.
#pragma once

#include "runtime/rtl.h"

namespace Tamblo {

inline double LevelR(Rtl::Byte c) { return (c & 7) / 7.0; }
inline double LevelG(Rtl::Byte c) { return ((c >> 3) & 7) / 7.0; }
inline double LevelB(Rtl::Byte c) { return (c >> 6) / 3.0; }

// Mixes the averages with the pixel's own levels at strength S and makes the new colour code.
inline Rtl::Byte MixLevels(double S, double MidR, double MidG, double MidB, double r0, double g0,
                           double b0) {
  MidR = S * MidR + (1 - S) * r0;
  MidG = S * MidG + (1 - S) * g0;
  MidB = S * MidB + (1 - S) * b0;
  Rtl::Longint red = Rtl::Round(7 * MidR), green = Rtl::Round(7 * MidG), blue = Rtl::Round(3 * MidB);
  if (red < 0) red = 0;
  if (red > 7) red = 7;
  if (green < 0) green = 0;
  if (green > 7) green = 7;
  if (blue < 0) blue = 0;
  if (blue > 3) blue = 3;
  return static_cast<Rtl::Byte>(blue * 64 + green * 8 + red);
}

}  // namespace Tamblo
