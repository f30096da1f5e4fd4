// What the two screens share inside the graphics folder: the font file, the memory check of
// InitGraph, the 8-bit BMP writer and clipped rounding helpers. Not part of either public header.
#pragma once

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
// and filled from "stand8x8.fnt" of the current folder; and its release.
ColGraph::PCharTable NewFontTable();
void FreeFontTable(ColGraph::PCharTable& Table);

// The two console lines of a failed memory check, then exit code 203, when Have < Need.
void CheckMemory(Rtl::Longint Have, Rtl::Longint Need);

// Palette entry: 6-bit component to the 8-bit value of a BMP file.
Rtl::Byte To8Bit(Rtl::Byte c);

// Writes an uncompressed 8-bit BMP: Pal holds 256 entries of blue, green, red, 0; Rows holds
// Height rows of Width bytes, already in file order (bottom row first). Width is a multiple
// of 4. False when the file cannot be created; write errors are not detected.
bool WriteBmp8(std::string_view FileName, int Width, int Height, const Rtl::Byte* Pal,
               const Rtl::Byte* Rows);

// Rounding to nearest-even for the drawing code, limited to the 32-bit range (NaN gives 0).
Rtl::Longint RoundL(long double x);

// Whether a 32-bit coordinate pair survives as 16-bit drawing coordinates.
inline bool Fits16(long x, long y) {
  return x >= -32768 && x <= 32767 && y >= -32768 && y <= 32767;
}

// The loop of a real line: the major coordinate runs from A to B, the minor one starts at V and
// grows by Step; Plot gets (major, rounded minor). Positions before Start or after End cannot
// show: the loop ends after End, and a start far before Start is taken in one multiplication
// (long lines of a zoomed-in plan stay fast; nearby starts keep the step-by-step sum).
template <typename F>
void RealLineSteps(long A, long B, long double V, long double Step, long Start, long End, F Plot) {
  constexpr long Near = 4096;
  long pos = A;
  if (Start - pos > Near) {
    const long n = Start - pos - 1;
    V = V + n * Step;
    pos += n;
  }
  for (; pos <= B && pos <= End; ++pos) {
    Plot(pos, RoundL(V));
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

// Bresenham's integer line from (X1, Y1) to (X2, Y2), end points included; equal DX and DY
// count as y-major. Plot gets every point in drawing order.
template <typename F>
void Bresenham(long X1, long Y1, long X2, long Y2, F Plot) {
  const long DX = X2 > X1 ? X2 - X1 : X1 - X2, DY = Y2 > Y1 ? Y2 - Y1 : Y1 - Y2;
  const long NX = X1 > X2 ? -1 : 1, NY = Y1 > Y2 ? -1 : 1;
  const bool xMajor = DX > DY;
  // The major coordinate steps every time, the minor one when D says so.
  long x = X1, y = Y1;
  long& major = xMajor ? x : y;
  long& minor = xMajor ? y : x;
  const long end = xMajor ? X2 : Y2, stepMajor = xMajor ? NX : NY, stepMinor = xMajor ? NY : NX;
  const long dMaj = xMajor ? DX : DY, dMin = xMajor ? DY : DX;
  long D = 2 * dMin - dMaj;
  const long IncR1 = 2 * dMin, IncR2 = 2 * (dMin - dMaj);
  Plot(x, y);
  while (major != end) {
    major += stepMajor;
    if (D < 0) {
      D += IncR1;
    } else {
      minor += stepMinor;
      D += IncR2;
    }
    Plot(x, y);
  }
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
