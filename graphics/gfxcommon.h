// What the two screens share inside the graphics folder: the font file, the memory check of
// InitGraph, the 8-bit BMP writer and clipped rounding helpers. Not part of either public header.
#pragma once

#include <cmath>
#include <cstdint>
#include <string_view>
#include <utility>

#include "graphics/colgraph.h"
#include "runtime/rtl.h"

namespace GfxCommon {

// Reads up to Size bytes of the file into Dest in file order; a missing file leaves Dest as it
// is, a short one leaves the bytes past its end as they are.
void ReadBytes(std::string_view FileName, Rtl::Byte* Dest, std::uint32_t Size);

// The font table of a screen: a fresh heap block, zeroed (a missing font gives invisible text)
// and filled from "stand8x8.fnt" of the current folder or beside the program; and its release.
ColGraph::PCharTable NewFontTable();
void FreeFontTable(ColGraph::PCharTable& Table);

// The two console lines of a failed memory check, then exit code 203, when Have < Need.
void CheckMemory(Rtl::Longint Have, Rtl::Longint Need);

// Palette entry: 6-bit component to the 8-bit value of a BMP file.
Rtl::Byte To8Bit(Rtl::Byte c);

// Writes an uncompressed 8-bit BMP: Pal holds 256 entries of blue, green, red, 0; Rows holds
// Height rows of Width bytes, already in file order (bottom row first). Width is a multiple
// of 4. Written through the safe save: false when the file cannot be written whole, and then
// an old file of that name is kept.
bool WriteBmp8(std::string_view FileName, int Width, int Height, const Rtl::Byte* Pal,
               const Rtl::Byte* Rows);

// Rounding to nearest-even for the drawing code, limited to the 32-bit range (NaN gives 0).
// llrintl rounds in the current mode (to nearest, ties to even) as nearbyintl does, without
// saving the floating-point environment or switching the control word for a cast.
inline Rtl::Longint RoundL(long double x) {
  if (!(x == x)) return 0;
  if (x >= 2147483647.0L) return 2147483647;
  if (x <= -2147483648.0L) return -2147483647 - 1;
  return static_cast<Rtl::Longint>(std::llrintl(x));
}

// An integral double to the 32-bit range (NaN gives 0); with floor and ceil, the run time's
// LRound and HRound, inline for the drawing loops.
inline Rtl::Longint Saturate(double v) {
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return 2147483647;
  if (v <= -2147483648.0) return -2147483647 - 1;
  return static_cast<Rtl::Longint>(v);
}
inline Rtl::Longint FloorL(double x) { return Saturate(std::floor(x)); }
inline Rtl::Longint CeilL(double x) { return Saturate(std::ceil(x)); }

// RoundL for the drawing routines, inlined: the same result. The x87 store rounds in the current
// mode (nearest-even), as rintl does, without the call and the control-word switch of a cast.
inline Rtl::Longint RoundPixel(long double x) {
  if (!(x == x)) return 0;
  if (x >= 2147483647.0L) return 2147483647;
  if (x <= -2147483648.0L) return -2147483647 - 1;
#if defined(__x86_64__) || defined(__i386__)
  Rtl::Longint r;
  asm("fistpl %0" : "=m"(r) : "t"(x) : "st");
  return r;
#else
  return RoundL(x);
#endif
}

// Whether a 32-bit coordinate pair survives as 16-bit drawing coordinates.
inline bool Fits16(long x, long y) {
  return x >= -32768 && x <= 32767 && y >= -32768 && y <= 32767;
}

// The loop of a real line: the major coordinate runs from A to B, the minor one starts at V and
// grows by Step; Plot gets (major, rounded minor). Positions before Start or after End cannot
// show: the loop ends after End, and up to Start the step is added once per position without
// plotting, so every point is the one the plain sum gives. Only a start more than 2^24 positions
// before Start (far beyond any map at any zoom) is taken in one multiplication, against the hang
// of a line with ends near the 32-bit limit.
template <typename F>
void RealLineSteps(long A, long B, long double V, long double Step, long Start, long End, F Plot) {
  constexpr long Exact = 1L << 24;
  long pos = A;
  if (Start - pos > Exact) {
    const long n = Start - pos - 1;
    V = V + n * Step;
    pos += n;
  }
  for (; pos < Start && pos <= B; ++pos) V = V + Step;
  for (; pos <= B && pos <= End; ++pos) {
    Plot(pos, RoundPixel(V));
    V = V + Step;
  }
}

// Orders a run A..B and cuts it to 0..Max; false when nothing of it lies there.
inline bool ClipRun(long& A, long& B, long Max) {
  if (A > B) std::swap(A, B);
  if (A > Max || B < 0) return false;
  if (A < 0) A = 0;
  if (B > Max) B = Max;
  return true;
}

// The visible part of Bresenham's walk: steps K..KHi, the walk's position and error term at
// step K, its increments and directions. XMajor: the major coordinate is x.
struct TWalk {
  bool XMajor;
  long long K, KHi;
  long long Maj, Min, D;
  long long IncR1, IncR2, SMaj, SMin;
};

// Bresenham's integer line from (X1, Y1) to (X2, Y2), end points included: DX := |X2 - X1|,
// DY := |Y2 - Y1|; equal DX and DY count as y-major. Fills W with the steps of the whole walk
// whose points lie in [XMin, XMax] x [YMin, YMax]; false when there is none. The minor
// coordinate after k steps of the major one is floor((2k dMin + dMaj) / (2 dMaj)) (the walk's
// own error term in closed form), so the first and last visible steps are found directly.
// Ends may be anywhere in the 32-bit range; the divisions run in 64 bits when their operands
// are small enough (every line of a screen-sized view), else in 128.
inline bool ClipWalk(long long X1, long long Y1, long long X2, long long Y2, long long XMin, long long YMin,
                     long long XMax, long long YMax, TWalk& W) {
  using Wide = __int128;
  if (XMin > XMax || YMin > YMax) return false;
  const long long DX = X2 > X1 ? X2 - X1 : X1 - X2, DY = Y2 > Y1 ? Y2 - Y1 : Y1 - Y2;
  const bool xMajor = DX > DY;
  const long long dMaj = xMajor ? DX : DY, dMin = xMajor ? DY : DX;
  const long long a0 = xMajor ? X1 : Y1, b0 = xMajor ? Y1 : X1;
  const long long sMaj = (xMajor ? X1 > X2 : Y1 > Y2) ? -1 : 1;
  const long long sMin = (xMajor ? Y1 > Y2 : X1 > X2) ? -1 : 1;
  const long long lo = xMajor ? XMin : YMin, hi = xMajor ? XMax : YMax;
  const long long mlo = xMajor ? YMin : XMin, mhi = xMajor ? YMax : XMax;
  // Steps k = 0..dMaj whose major coordinate a0 + sMaj k lies in lo..hi.
  long long kLo = sMaj > 0 ? lo - a0 : a0 - hi, kHi = sMaj > 0 ? hi - a0 : a0 - lo;
  if (kLo < 0) kLo = 0;
  if (kHi > dMaj) kHi = dMaj;
  if (kLo > kHi) return false;
  // Minor offsets t = m_k (b0 + sMin t) that lie in mlo..mhi, turned into steps.
  const long long tLo = sMin > 0 ? mlo - b0 : b0 - mhi, tHi = sMin > 0 ? mhi - b0 : b0 - mlo;
  if (tHi < 0) return false;
  constexpr long long Small = 1LL << 28;
  const bool small = dMaj < Small && tLo < Small && tHi < Small;
  // n / d rounded down, n >= 0, d > 0.
  const auto div = [small](Wide n, Wide d) {
    return small ? static_cast<long long>(n) / static_cast<long long>(d) : static_cast<long long>(n / d);
  };
  if (tLo > 0) {
    if (dMin == 0) return false;
    const Wide d = 2 * static_cast<Wide>(dMin);
    const long long k = div((2 * static_cast<Wide>(tLo) - 1) * dMaj + d - 1, d);
    if (k > kLo) kLo = k;
  }
  // The walk ends at t = dMin: only a minor range ending before that cuts the last steps.
  if (dMin > 0 && tHi < dMin) {
    const Wide d = 2 * static_cast<Wide>(dMin);
    const long long last = div((2 * static_cast<Wide>(tHi) + 1) * dMaj + d - 1, d) - 1;
    if (last < kHi) kHi = last;
  }
  if (kLo > kHi) return false;
  // The walk from step kLo on, with its error term D as the whole walk has it there.
  const long long m = kLo == 0 ? 0 : div(2 * static_cast<Wide>(kLo) * dMin + dMaj, 2 * static_cast<Wide>(dMaj));
  W.XMajor = xMajor;
  W.K = kLo;
  W.KHi = kHi;
  W.D = static_cast<long long>(2 * (static_cast<Wide>(kLo) + 1) * dMin - dMaj - 2 * static_cast<Wide>(m) * dMaj);
  W.IncR1 = 2 * dMin;
  W.IncR2 = 2 * (dMin - dMaj);
  W.SMaj = sMaj;
  W.SMin = sMin;
  W.Maj = a0 + sMaj * kLo;
  W.Min = b0 + sMin * m;
  return true;
}

// The walk W: Plot gets its points in drawing order.
template <typename F>
void ClippedWalk(const TWalk& W, F Plot) {
  long long maj = W.Maj, min = W.Min, D = W.D;
  for (long long k = W.K;; ++k) {
    if (W.XMajor)
      Plot(maj, min);
    else
      Plot(min, maj);
    if (k == W.KHi) break;
    maj += W.SMaj;
    if (D < 0) {
      D += W.IncR1;
    } else {
      min += W.SMin;
      D += W.IncR2;
    }
  }
}

// The walk of ClipWalk: Plot gets, in drawing order, exactly its visible points.
template <typename F>
void ClippedBresenham(long long X1, long long Y1, long long X2, long long Y2, long long XMin, long long YMin,
                      long long XMax, long long YMax, F Plot) {
  TWalk w;
  if (ClipWalk(X1, Y1, X2, Y2, XMin, YMin, XMax, YMax, w)) ClippedWalk(w, Plot);
}

// The midpoint circle loop: Step gets (i, j) for every octant step of radius R.
template <typename F>
void MidpointLoop(long R, F Step) {
  long i = 0, j = R, D = 3 - 2 * R;
  while (i <= j) {
    Step(i, j);
    if (D < 0) {
      D += 4 * i + 6;
    } else {
      D += 4 * (i - j) + 10;
      --j;
    }
    ++i;
  }
}

// The four points (X ± dx, Y ± dy).
template <typename F>
void Mirror4(long X, long Y, long dx, long dy, F Plot) {
  Plot(X + dx, Y + dy);
  Plot(X - dx, Y + dy);
  Plot(X + dx, Y - dy);
  Plot(X - dx, Y - dy);
}

}  // namespace GfxCommon
