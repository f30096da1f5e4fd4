#include "graphics/vgagraph.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "graphics/gfxcommon.h"
#include "platform/platform.h"

namespace VGAGraph {

TScreenBuffer Buffer = {nullptr, nullptr, nullptr, nullptr};
Word VideoSize = 0;
Byte GraphMode = 0;
Byte StartMode = 0;
Word MaxX = 0, GetMaxX = 0;
Word MaxY = 0, GetMaxY = 0;
Word MemX = 0;
Integer WinMinX = 0, WinMinY = 0, WinMaxX = 0, WinMaxY = 0;
bool Italic = false;
PCharTable Chars = nullptr;
Byte RPal[16], GPal[16], BPal[16];
Byte EGANum[16];
Byte AndMouse[32], OrMouse[32];
bool MouseColors[4];
Byte Buf[256], Buf2[256];

namespace {

constexpr Byte StdR[16] = {0, 0, 0, 0, 42, 42, 42, 42, 21, 21, 21, 21, 63, 63, 63, 63};
constexpr Byte StdG[16] = {0, 0, 42, 42, 0, 0, 21, 42, 21, 21, 63, 63, 21, 21, 63, 63};
constexpr Byte StdB[16] = {0, 42, 0, 42, 0, 42, 0, 42, 21, 63, 21, 63, 21, 63, 21, 63};
constexpr Byte StdEGANum[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};

// The built-in arrow: AND mask, then OR mask, two bytes a row.
constexpr Byte ArrowAnd[32] = {0x80, 0x00, 0xC0, 0x00, 0xF0, 0x00, 0x78, 0x00, 0x7E, 0x00, 0x3F,
                               0x00, 0x3B, 0xC0, 0x19, 0xF0, 0x1C, 0x78, 0x0C, 0x1E, 0x0E, 0x7F,
                               0x07, 0xFC, 0x07, 0xC0, 0x03, 0xC0, 0x03, 0x80, 0x01, 0x80};
constexpr Byte ArrowOr[32] = {0x80, 0x00, 0x40, 0x00, 0x70, 0x00, 0x38, 0x00, 0x3E, 0x00, 0x13,
                              0x00, 0x19, 0xC0, 0x08, 0x70, 0x0C, 0x18, 0x04, 0x0E, 0x06, 0x3F,
                              0x03, 0x60, 0x03, 0x40, 0x01, 0xC0, 0x01, 0x80, 0x00, 0x80};

constexpr int RowBytes = 80;
constexpr Word MaxPlane = 38400;

// What the display's own planes hold: OutBuffer copies into them band by band and shows them.
Byte Shown[4][MaxPlane];

bool Open() { return Buffer[0] != nullptr; }

// The batch: while one is open, what is painted inside its rectangle (whole bytes of the planes)
// goes to a copy holding one byte a pixel, put back into the planes when the batch ends. A pixel
// takes the colour painted last either way, so the planes end as direct painting leaves them;
// painting a pixel is one store instead of four masked ones.
struct TBatch {
  bool On = false;
  long X1 = 0, Y1 = 0, X2 = -1, Y2 = -1;  // pixels 8 B1 .. 8 B2 + 7 of the rows
};
TBatch Batch;
alignas(64) Byte Chunky[480 * 640];

inline bool InBatch(long X, long Y) { return Batch.On && X >= Batch.X1 && X <= Batch.X2 && Y >= Batch.Y1 && Y <= Batch.Y2; }
// The box X1..X2 x Y1..Y2 (ordered) lies in the batch.
inline bool BatchHolds(long X1, long Y1, long X2, long Y2) { return InBatch(X1, Y1) && InBatch(X2, Y2); }

// The eight pixels of a plane byte, one a byte in screen order (bit 7 first), as 0 or 1.
struct TSpread {
  std::uint64_t V[256];
  constexpr TSpread() : V() {
    for (int b = 0; b < 256; ++b)
      for (int i = 0; i < 8; ++i)
        if (b & (0x80 >> i)) V[b] |= std::uint64_t{1} << (8 * i);
  }
};
constexpr TSpread Spread;

inline std::uint64_t Load8(const Byte* P) {
  std::uint64_t v;
  std::memcpy(&v, P, 8);
  return v;
}
inline void Store8(Byte* P, std::uint64_t V) { std::memcpy(P, &V, 8); }

// Bit p of each of eight pixels, packed into a plane byte (first pixel in bit 7).
inline Byte Gather(std::uint64_t Pixels, int P) {
  return static_cast<Byte>((((Pixels >> P) & 0x0101010101010101ULL) * 0x8040201008040201ULL) >> 56);
}

// Eight pixels of the copy from the planes' byte Ofs.
inline void LoadUnit(long Ofs, Byte* To) {
  Store8(To, Spread.V[Buffer[0][Ofs]] | Spread.V[Buffer[1][Ofs]] << 1 | Spread.V[Buffer[2][Ofs]] << 2 |
                 Spread.V[Buffer[3][Ofs]] << 3);
}

void FlushBatch() {
  if (!Batch.On) return;
  Batch.On = false;
  if (!Open()) return;
  Byte* const plane[4] = {Buffer[0], Buffer[1], Buffer[2], Buffer[3]};  // a byte store may alias Buffer
  for (long y = Batch.Y1; y <= Batch.Y2; ++y) {
    long x = Batch.X1;
    const Byte* from = Chunky + y * 640;
    long ofs = y * RowBytes + (x >> 3);
#if defined(__SSE2__)
    // Sixteen pixels at a time: each half's bytes reversed, so that the sign bits the mask
    // instruction collects come out as two plane bytes (first pixel in bit 7).
    for (; x + 15 <= Batch.X2; x += 16, ofs += 2) {
      __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + x));
      v = _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, 0x1B), 0x1B);
      v = _mm_or_si128(_mm_srli_epi16(v, 8), _mm_slli_epi16(v, 8));
      const int m0 = _mm_movemask_epi8(_mm_slli_epi16(v, 7)), m1 = _mm_movemask_epi8(_mm_slli_epi16(v, 6));
      const int m2 = _mm_movemask_epi8(_mm_slli_epi16(v, 5)), m3 = _mm_movemask_epi8(_mm_slli_epi16(v, 4));
      const std::uint16_t m[4] = {static_cast<std::uint16_t>(m0), static_cast<std::uint16_t>(m1),
                                  static_cast<std::uint16_t>(m2), static_cast<std::uint16_t>(m3)};
      for (int p = 0; p < 4; ++p) {
        const Byte two[2] = {static_cast<Byte>(m[p]), static_cast<Byte>(m[p] >> 8)};
        std::memcpy(plane[p] + ofs, two, 2);
      }
    }
#endif
    for (; x <= Batch.X2; x += 8, ++ofs) {
      const std::uint64_t v = Load8(from + x);
      for (int p = 0; p < 4; ++p) plane[p][ofs] = Gather(v, p);
    }
  }
}

// Fill < 0: the copy starts as the planes hold the rectangle; else as Bar(X1, Y1, X2, Y2, Fill)
// leaves it (only the pixels of the end bytes outside the rectangle are read).
void StartBatch(long X1, long Y1, long X2, long Y2, int Fill) {
  FlushBatch();
  if (!Open()) return;
  if (!GfxCommon::ClipRun(X1, X2, MaxX) || !GfxCommon::ClipRun(Y1, Y2, MaxY)) return;
  Batch = {true, X1 & ~7L, Y1, X2 | 7L, Y2};
  for (long y = Batch.Y1; y <= Batch.Y2; ++y) {
    Byte* const row = Chunky + y * 640;
    const long ofs = y * RowBytes;
    if (Fill < 0) {
      for (long x = Batch.X1; x <= Batch.X2; x += 8) LoadUnit(ofs + (x >> 3), row + x);
      continue;
    }
    if (X1 != Batch.X1) LoadUnit(ofs + (X1 >> 3), row + Batch.X1);
    if (X2 != Batch.X2) LoadUnit(ofs + (X2 >> 3), row + (X2 & ~7L));
    std::memset(row + X1, Fill, static_cast<std::size_t>(X2 - X1 + 1));
  }
}

// The pixels of Mask (first pixel in bit 7) among the eight of the copy from At, in Color.
inline void Blend8(Byte* At, Byte Mask, Byte Color) {
  const std::uint64_t m = Spread.V[Mask] * 0xFF;
  Store8(At, (Load8(At) & ~m) | (Color * 0x0101010101010101ULL & m));
}

// Paints the pixels of Mask in byte B of row Y with Color: in the batch's copy when it holds
// them, else in every plane.
inline void PaintByte(long Y, long B, Byte Mask, Byte Color) {
  if (InBatch(8 * B, Y)) {
    Blend8(Chunky + Y * 640 + 8 * B, Mask, Color);
    return;
  }
  const long ofs = Y * RowBytes + B;
  for (int p = 0; p < 4; ++p) {
    Byte& b = Buffer[p][ofs];
    const Byte fill = static_cast<Byte>(-((Color >> p) & 1));  // 0xFF where the colour has plane p
    b = static_cast<Byte>((b & ~Mask) | (fill & Mask));
  }
}

// The planes and the colour's fill of each, held in locals: a loop that paints through them
// need not reload the plane pointers after every byte it writes (a byte store may alias them).
struct TPaint {
  Byte* P[4];
  Byte Fill[4];
  explicit TPaint(Byte Color) {
    for (int p = 0; p < 4; ++p) {
      P[p] = Buffer[p];
      Fill[p] = static_cast<Byte>(-((Color >> p) & 1));
    }
  }
  void operator()(long Ofs, Byte Mask) const {
    for (int p = 0; p < 4; ++p) P[p][Ofs] = static_cast<Byte>((P[p][Ofs] & ~Mask) | (Fill[p] & Mask));
  }
};

// One pixel known to lie on the screen.
inline void SetPix(long X, long Y, Byte Color) {
  if (InBatch(X, Y))
    Chunky[Y * 640 + X] = Color;
  else
    PaintByte(Y, X >> 3, static_cast<Byte>(0x80 >> (X & 7)), Color);
}

inline bool OnScreen(long X, long Y) {
  return Open() && X >= 0 && X <= MaxX && Y >= 0 && Y <= MaxY;
}

// A 32-bit point of the line routines, strictly inside the window.
void WinPlot(long X, long Y, Byte Color) {
  if (GfxCommon::Fits16(X, Y)) WinPutPixel(static_cast<Integer>(X), static_cast<Integer>(Y), Color);
}

// 2^52 / (2 dMaj), the scale of the walk's fractions below (0 for a point); a table spares the
// short lines of a map the division.
struct TUnits {
  double V[1024];
  constexpr TUnits() : V() {
    for (int k = 1; k < 1024; ++k) V[k] = 0x1p52 / (2.0 * k);
  }
};
constexpr TUnits Units;
inline double UnitOf(long long DMaj) {
  return DMaj < 1024 ? Units.V[DMaj] : 0x1p52 / (2.0 * static_cast<double>(DMaj));
}

// The whole part of Numerator * Unit in fixed point; below 2^62, converted as a signed number
// (one instruction).
inline std::uint64_t Fraction(double Numerator, double Unit) {
  return static_cast<std::uint64_t>(static_cast<long long>(Numerator * Unit));
}

// The batch's walk of a line, one store a pixel. After j steps the minor coordinate has moved
// floor(A + j B) from its start, A = (R + 1/2) / (2 dMaj), B = dMin / dMaj, R the walk's
// remainder there (A < 1 and the true sum lies at least 2^-34 from any integer). Both are held
// with 52 fraction bits, each within 2^-51: after at most 640 steps the sum is within 2^-41 of
// the true one, so its whole part is exact, and no step waits on the one before. TwoDMin is
// 2 dMin; the move of a major and of a minor step in the copy are MajStep and MinStep.
inline void Steps(Byte* At, long N, std::uint64_t F, std::uint64_t Step, long MajStep, long MinStep, Byte Color) {
  for (; N > 0; --N) {
    At[MinStep * static_cast<long>(F >> 52)] = Color;
    At += MajStep;
    F += Step;
  }
}
inline void ChunkySteps(Byte* At, long N, long long DMaj, long long R, long long TwoDMin, long MajStep, long MinStep,
                        Byte Color) {
  const double unit = UnitOf(DMaj);
  Steps(At, N, Fraction(static_cast<double>(R) + 0.5, unit), Fraction(static_cast<double>(TwoDMin), unit), MajStep,
        MinStep, Color);
}

// A clipped walk in the batch's copy: from its first visible step on.
void ChunkyWalk(const GfxCommon::TWalk& W, Byte Color) {
  const long sMaj = static_cast<long>(W.SMaj), sMin = static_cast<long>(W.SMin);
  ChunkySteps(Chunky + (W.XMajor ? W.Min * 640 + W.Maj : W.Maj * 640 + W.Min), static_cast<long>(W.KHi - W.K) + 1,
              (W.IncR1 - W.IncR2) / 2, W.D - W.IncR2, W.IncR1, W.XMajor ? sMaj : sMaj * 640, W.XMajor ? sMin * 640 : sMin,
              Color);
}

// The planes' walk: four masked stores a pixel; the minor step chosen without a branch (the
// choice is erratic).
void PlanarWalk(const GfxCommon::TWalk& W, Byte Color) {
  long x = static_cast<long>(W.XMajor ? W.Maj : W.Min);
  long row = static_cast<long>(W.XMajor ? W.Min : W.Maj) * RowBytes;
  const long xMaj = W.XMajor ? static_cast<long>(W.SMaj) : 0, rMaj = W.XMajor ? 0 : static_cast<long>(W.SMaj) * RowBytes;
  const long xMinor = W.XMajor ? 0 : static_cast<long>(W.SMin), rMinor = W.XMajor ? static_cast<long>(W.SMin) * RowBytes : 0;
  long long D = W.D;
  const long long more = W.IncR1 - W.IncR2;
  const long n = static_cast<long>(W.KHi - W.K) + 1;
  const TPaint paint(Color);
  for (long i = 0; i < n; ++i) {
    paint(row + (x >> 3), static_cast<Byte>(0x80 >> (x & 7)));
    const long long below = D >> 63;  // -1 while the error term is negative: no minor step
    x += xMaj + (xMinor & ~below);
    row += rMaj + (rMinor & ~below);
    D = (D + W.IncR2) + (more & below);
  }
}

// Every line but those of the common case in WinLine: cut to the box, then walked in the planes, or in the batch's copy when the
// box lies in it, or point by point. Kept apart so the common case above stays small.
[[gnu::noinline]] void ClipAndWalk(long long X1, long long Y1, long long X2, long long Y2, long long xMin, long long yMin,
                                   long long xMax, long long yMax, Byte Color) {
  GfxCommon::TWalk w;
  if (!GfxCommon::ClipWalk(X1, Y1, X2, Y2, xMin, yMin, xMax, yMax, w)) return;
  if (!Batch.On)
    PlanarWalk(w, Color);
  else if (!BatchHolds(xMin, yMin, xMax, yMax))
    ClippedWalk(w, [Color](long long x, long long y) { SetPix(static_cast<long>(x), static_cast<long>(y), Color); });
  else
    ChunkyWalk(w, Color);
}

// A line seen whole in the batch: its ends lie in the box (strictly inside the window, on the
// screen), and its walk from the start has dMaj steps and these moves in the copy.
inline bool InBox(long long X1, long long Y1, long long X2, long long Y2, long long xMin, long long yMin, long long xMax,
                  long long yMax) {
  return (X1 >= xMin) & (X1 <= xMax) & (Y1 >= yMin) & (Y1 <= yMax) & (X2 >= xMin) & (X2 <= xMax) & (Y2 >= yMin) &
         (Y2 <= yMax);
}
struct TWholeLine {
  long DMaj, DMin, MajStep, MinStep;
};
inline TWholeLine WholeLine(long long X1, long long Y1, long long X2, long long Y2) {
  const long dx = static_cast<long>(X2 - X1), dy = static_cast<long>(Y2 - Y1);
  const long adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
  const bool xMajor = adx > ady;
  const long sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -640 : 640;
  return {xMajor ? adx : ady, xMajor ? ady : adx, xMajor ? sx : sy, xMajor ? sy : sx};
}

// Bresenham's line through WinPutPixel: only the part strictly inside the window and on the
// screen is walked, each of its points painted directly.
inline void WinLine(long long X1, long long Y1, long long X2, long long Y2, Byte Color) {
  if (!Open()) return;
  const long long xMin = std::max<long long>(WinMinX + 1LL, 0), xMax = std::min<long long>(WinMaxX - 1LL, MaxX);
  const long long yMin = std::max<long long>(WinMinY + 1LL, 0), yMax = std::min<long long>(WinMaxY - 1LL, MaxY);
  if (Batch.On && InBox(X1, Y1, X2, Y2, xMin, yMin, xMax, yMax) && BatchHolds(xMin, yMin, xMax, yMax)) {
    // Seen whole, in the batch: the walk from its start, without the clipping (most lines of a
    // map); its remainder there is dMaj.
    const TWholeLine w = WholeLine(X1, Y1, X2, Y2);
    ChunkySteps(Chunky + Y1 * 640 + X1, w.DMaj + 1, w.DMaj, w.DMaj, 2 * w.DMin, w.MajStep, w.MinStep, Color);
    return;
  }
  ClipAndWalk(X1, Y1, X2, Y2, xMin, yMin, xMax, yMax, Color);
}

// The walks of a list's lines seen whole in the batch, all set up before any is walked: the
// set-up of one line no longer waits for the end of the walk before it (whose length no branch
// predictor learns), and four lines are set up at once.
//
// Such a line has dMaj < 640 and starts with the remainder dMaj, so the fraction of ChunkySteps
// after j steps is (2 dMaj + 1 + 4 j dMin) / (4 dMaj): an odd number over an even one, at least
// 1 / (4 dMaj) > 1 / 2560 from any integer. Here it is held with 22 fraction bits in 32: the
// start and the step are cut down (by less than one unit each, and at most 2^-29 units too
// high), so after j < 640 steps the sum lies less than 641 units below the true one and less
// than 2^-19 above it, well inside the 2^22 / 2560 > 1638 units of the margin: the whole part
// is that of the exact walk.
//
// Each walk goes two pixels a step; its first pixel is painted once more ahead of the steps, so
// that an odd count leaves an even rest behind it (the same pixels, the same colour).
struct TWholeWalks {
  static constexpr int Size = 256;
  std::int32_t First[Size];  // the first pixel in the copy
  std::int32_t Start[Size];  // the first pair's first pixel
  std::int32_t Pairs[Size];  // -1: not seen whole, through ClipAndWalk
  std::uint32_t F[Size], Step[Size];
  std::int32_t MajStep[Size], MinStep[Size];
};

// 2^22 / (2 dMaj), the scale of the 22-bit fractions.
struct TUnits22 {
  double V[640];
  constexpr TUnits22() : V() {
    for (int k = 1; k < 640; ++k) V[k] = 0x1p22 / (2.0 * k);
  }
};
constexpr TUnits22 Units22;

// One line's set-up (the lines past the last group of four, and machines without SSE2).
void SetUpWalk(const TLongLine& L, int I, long long xMin, long long yMin, long long xMax, long long yMax, TWholeWalks& W) {
  const long long X1 = L.X1, Y1 = L.Y1, X2 = L.X2, Y2 = L.Y2;
  const bool whole = InBox(X1, Y1, X2, Y2, xMin, yMin, xMax, yMax);
  const TWholeLine g = WholeLine(X1, Y1, X2, Y2);
  const long dMaj = whole ? g.DMaj : 0, dMin = whole ? g.DMin : 0, maj = g.MajStep;
  const double unit = Units22.V[dMaj];
  const std::uint32_t step = static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<double>(2 * dMin) * unit));
  const bool odd = (dMaj & 1) == 0;  // dMaj + 1 pixels
  W.First[I] = static_cast<std::int32_t>(Y1 * 640 + X1);
  W.Start[I] = static_cast<std::int32_t>(Y1 * 640 + X1 + (odd ? maj : 0));
  W.Pairs[I] = whole ? static_cast<std::int32_t>((dMaj + 1) >> 1) : -1;
  W.F[I] = static_cast<std::uint32_t>(static_cast<std::int32_t>((static_cast<double>(dMaj) + 0.5) * unit)) + (odd ? step : 0);
  W.Step[I] = step;
  W.MajStep[I] = static_cast<std::int32_t>(maj);
  W.MinStep[I] = static_cast<std::int32_t>(g.MinStep);
}

#if defined(__SSE2__)
inline __m128i Select(__m128i Mask, __m128i A, __m128i B) {
  return _mm_or_si128(_mm_and_si128(Mask, A), _mm_andnot_si128(Mask, B));
}
// The 22-bit fractions of four lanes: trunc(N * Unit) for numerators N (doubles of two lanes each).
inline __m128i Fractions22(__m128d N01, __m128d N23, __m128d U01, __m128d U23) {
  return _mm_unpacklo_epi64(_mm_cvttpd_epi32(_mm_mul_pd(N01, U01)), _mm_cvttpd_epi32(_mm_mul_pd(N23, U23)));
}

// The same set-up for lines I..I + 3, the same values lane by lane.
void SetUpWalks(const TLongLine* L, int I, long long xMin, long long yMin, long long xMax, long long yMax, TWholeWalks& W) {
  __m128i r0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&L[I].X1));
  __m128i r1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&L[I + 1].X1));
  __m128i r2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&L[I + 2].X1));
  __m128i r3 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&L[I + 3].X1));
  const __m128i t0 = _mm_unpacklo_epi32(r0, r1), t1 = _mm_unpacklo_epi32(r2, r3);  // X1 X1' Y1 Y1'
  const __m128i t2 = _mm_unpackhi_epi32(r0, r1), t3 = _mm_unpackhi_epi32(r2, r3);  // X2 X2' Y2 Y2'
  const __m128i x1 = _mm_unpacklo_epi64(t0, t1), y1 = _mm_unpackhi_epi64(t0, t1);
  const __m128i x2 = _mm_unpacklo_epi64(t2, t3), y2 = _mm_unpackhi_epi64(t2, t3);
  // The box lies on the screen: its limits and their neighbours fit in 32 bits.
  const __m128i loX = _mm_set1_epi32(static_cast<int>(xMin - 1)), hiX = _mm_set1_epi32(static_cast<int>(xMax + 1));
  const __m128i loY = _mm_set1_epi32(static_cast<int>(yMin - 1)), hiY = _mm_set1_epi32(static_cast<int>(yMax + 1));
  const __m128i inX = _mm_and_si128(_mm_and_si128(_mm_cmpgt_epi32(x1, loX), _mm_cmplt_epi32(x1, hiX)),
                                    _mm_and_si128(_mm_cmpgt_epi32(x2, loX), _mm_cmplt_epi32(x2, hiX)));
  const __m128i inY = _mm_and_si128(_mm_and_si128(_mm_cmpgt_epi32(y1, loY), _mm_cmplt_epi32(y1, hiY)),
                                    _mm_and_si128(_mm_cmpgt_epi32(y2, loY), _mm_cmplt_epi32(y2, hiY)));
  const __m128i whole = _mm_and_si128(inX, inY);
  // Differences of the lines seen whole only (the others' could leave 32 bits).
  const __m128i dx = _mm_and_si128(whole, _mm_sub_epi32(x2, x1)), dy = _mm_and_si128(whole, _mm_sub_epi32(y2, y1));
  const __m128i sdx = _mm_srai_epi32(dx, 31), sdy = _mm_srai_epi32(dy, 31);
  const __m128i adx = _mm_sub_epi32(_mm_xor_si128(dx, sdx), sdx), ady = _mm_sub_epi32(_mm_xor_si128(dy, sdy), sdy);
  const __m128i xMajor = _mm_cmpgt_epi32(adx, ady);
  const __m128i dMaj = Select(xMajor, adx, ady), dMin = Select(xMajor, ady, adx);
  const __m128i sx = _mm_or_si128(sdx, _mm_set1_epi32(1));
  const __m128i sy = _mm_add_epi32(_mm_and_si128(sdy, _mm_set1_epi32(-1280)), _mm_set1_epi32(640));
  const __m128i maj = Select(xMajor, sx, sy);
  alignas(16) std::int32_t m[4];
  _mm_store_si128(reinterpret_cast<__m128i*>(m), dMaj);
  const __m128d u01 = _mm_set_pd(Units22.V[m[1]], Units22.V[m[0]]), u23 = _mm_set_pd(Units22.V[m[3]], Units22.V[m[2]]);
  const __m128i twoMin = _mm_add_epi32(dMin, dMin);
  const __m128i step = Fractions22(_mm_cvtepi32_pd(twoMin), _mm_cvtepi32_pd(_mm_unpackhi_epi64(twoMin, twoMin)), u01, u23);
  const __m128d half = _mm_set1_pd(0.5);
  const __m128i f = Fractions22(_mm_add_pd(_mm_cvtepi32_pd(dMaj), half),
                                _mm_add_pd(_mm_cvtepi32_pd(_mm_unpackhi_epi64(dMaj, dMaj)), half), u01, u23);
  const __m128i odd = _mm_cmpeq_epi32(_mm_and_si128(dMaj, _mm_set1_epi32(1)), _mm_setzero_si128());
  const __m128i first = _mm_add_epi32(_mm_add_epi32(_mm_slli_epi32(y1, 9), _mm_slli_epi32(y1, 7)), x1);
  const __m128i pairs = _mm_or_si128(_mm_and_si128(whole, _mm_srli_epi32(_mm_add_epi32(dMaj, _mm_set1_epi32(1)), 1)),
                                     _mm_andnot_si128(whole, _mm_set1_epi32(-1)));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(W.First + I), first);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(W.Start + I), _mm_add_epi32(first, _mm_and_si128(odd, maj)));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(W.Pairs + I), pairs);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(W.F + I), _mm_add_epi32(f, _mm_and_si128(odd, step)));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(W.Step + I), step);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(W.MajStep + I), maj);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(W.MinStep + I), Select(xMajor, sy, sx));
}
#endif

void BatchLines(const TLongLine* L, int Count, long long xMin, long long yMin, long long xMax, long long yMax) {
  TWholeWalks w;
  for (int first = 0; first < Count; first += TWholeWalks::Size) {
    const int n = std::min(TWholeWalks::Size, Count - first);
    const TLongLine* const l = L + first;
    int i = 0;
#if defined(__SSE2__)
    for (; i + 4 <= n; i += 4) SetUpWalks(l, i, xMin, yMin, xMax, yMax, w);
#endif
    for (; i < n; ++i) SetUpWalk(l[i], i, xMin, yMin, xMax, yMax, w);
    for (i = 0; i < n; ++i) {
      const Byte c = l[i].Color;
      if (w.Pairs[i] < 0) {
        ClipAndWalk(l[i].X1, l[i].Y1, l[i].X2, l[i].Y2, xMin, yMin, xMax, yMax, c);
        continue;
      }
      Chunky[w.First[i]] = c;
      Byte* at = Chunky + w.Start[i];
      Byte* next = at + w.MajStep[i];
      const long minor = w.MinStep[i], maj2 = 2L * w.MajStep[i];
      const std::uint32_t step = w.Step[i], step2 = 2 * step;
      std::uint32_t f = w.F[i], g = f + step;
      for (long k = w.Pairs[i]; k > 0; --k) {
        at[minor * static_cast<long>(f >> 22)] = c;
        next[minor * static_cast<long>(g >> 22)] = c;
        at += maj2;
        next += maj2;
        f += step2;
        g += step2;
      }
    }
  }
}

// Pixels X1..X2 (ordered, on the screen) of row Y straight into the planes: masked end bytes,
// whole bytes between.
void PlanarRun(long X1, long X2, long Y, Byte Color) {
  long b1 = X1 >> 3, b2 = X2 >> 3;
  Byte m1 = static_cast<Byte>(0xFF >> (X1 & 7));
  Byte m2 = static_cast<Byte>(0xFF << (7 - (X2 & 7)));
  long row = Y * RowBytes;
  const TPaint paint(Color);
  if (b1 == b2) {
    paint(row + b1, static_cast<Byte>(m1 & m2));
    return;
  }
  paint(row + b1, m1);
  for (int p = 0; p < 4; ++p)
    std::memset(Buffer[p] + row + b1 + 1, (Color & (1 << p)) ? 0xFF : 0x00, static_cast<std::size_t>(b2 - b1 - 1));
  paint(row + b2, m2);
}

// Fills pixels X1..X2 (ordered, on the screen) of row Y: the batch's part in its copy.
void FillRun(long X1, long X2, long Y, Byte Color) {
  if (!Batch.On || Y < Batch.Y1 || Y > Batch.Y2 || X2 < Batch.X1 || X1 > Batch.X2) {
    PlanarRun(X1, X2, Y, Color);
    return;
  }
  if (X1 < Batch.X1) PlanarRun(X1, Batch.X1 - 1, Y, Color);
  if (X2 > Batch.X2) PlanarRun(Batch.X2 + 1, X2, Y, Color);
  const long a = std::max(X1, Batch.X1), b = std::min(X2, Batch.X2);
  std::memset(Chunky + Y * 640 + a, Color, static_cast<std::size_t>(b - a + 1));
}

Byte Glyph(Byte c, int r) { return Chars ? (*Chars)[c][r] : 0; }

// One character cell of the horizontal text routines, with the slant.
void DrawCell(long X, long Y, Byte c, Byte Color) {
  if (Chars && BatchHolds(X, Y, X + 8, Y + 7)) {
    // The whole cell (slanted or not) in the batch's copy: each row one masked store.
    for (int r = 0; r < 8; ++r) Blend8(Chunky + (Y + r) * 640 + (Italic ? X + 1 - r / 4 : X), (*Chars)[c][r], Color);
    return;
  }
  for (int r = 0; r < 8; ++r) {
    long x = Italic ? X + 1 - r / 4 : X;
    long y = Y + r;
    if (GfxCommon::Fits16(x, y))
      FillOfsPixel(static_cast<Integer>(x), static_cast<Integer>(y), Glyph(c, r), Color);
  }
}

// Plain text: escape pairs are skipped, the rest drawn in Color.
void PlainText(long X, Integer Y, std::string_view t, Byte Color) {
  int s = 17;
  long cell = 0;
  for (unsigned char ch : t) {
    if (s == 18) {
      s = ch;
    } else if (ch == 0) {
      if (s == 17) s = 18;
    } else if (s >= 18) {
    } else {
      s = 17;
      DrawCell(X + 8 * cell++, Y, ch, Color);
    }
  }
}

// Coloured text: #0 c selects colour c, code 17 returns to Color.
void ColourText(long X, Integer Y, std::string_view t, Byte Color) {
  int s = 18;
  Byte cur = Color;
  long cell = 0;
  for (unsigned char ch : t) {
    if (s == 19) {
      s = (ch == 17) ? Color : ch;
      cur = static_cast<Byte>(s);
    } else if (ch == 0) {
      if (s == 18) s = 19;
    } else if (s >= 19) {
    } else {
      s = 18;
      DrawCell(X + 8 * cell++, Y, ch, cur);
    }
  }
}

// Cells of a text for centring: every escape start and every escape code takes one off.
long CountCells(std::string_view t, int Base) {
  long n = static_cast<long>(t.size());
  int s = Base;
  for (unsigned char ch : t) {
    if (s == Base + 1) {
      --n;
      s = Base;
    } else if (ch == 0 && s == Base) {
      --n;
      s = Base + 1;
    }
  }
  return n;
}

// The save area's strip: byte k of row r, when it lies on the screen and inside the planes.
template <typename F>
void ForStrip(Integer X, Integer Y, int Bytes, F f) {
  if (!Open() || X < 0 || Y < 0) return;
  for (int r = 0; r < 16; ++r)
    for (int k = 0; k < Bytes; ++k) {
      long addr = static_cast<long>(Y + r) * RowBytes + (X >> 3) + k;
      if (X < 640 - 8 * k && addr < VideoSize) f(r, k, addr);
    }
}

void SaveStrip(Byte* Area, Integer X, Integer Y) {
  FlushBatch();
  ForStrip(X, Y, 4, [&](int r, int k, long addr) {
    for (int p = 0; p < 4; ++p) Area[p * 64 + r * 4 + k] = Buffer[p][addr];
  });
}

void RestoreStrip(const Byte* Area, Integer X, Integer Y) {
  FlushBatch();
  ForStrip(X, Y, 4, [&](int r, int k, long addr) {
    for (int p = 0; p < 4; ++p) Buffer[p][addr] = Area[p * 64 + r * 4 + k];
  });
}

}  // namespace

void BeginBatch(Integer X1, Integer Y1, Integer X2, Integer Y2, Integer Fill) {
  StartBatch(X1, Y1, X2, Y2, Fill < 0 ? -1 : Fill & 15);
}
void EndBatch() { FlushBatch(); }

void UnitInit() {
  Batch.On = false;
  if (Open()) CloseGraph();
  VideoSize = 0;
  GraphMode = StartMode = 0;
  MaxX = GetMaxX = MaxY = GetMaxY = MemX = 0;
  WinMinX = WinMinY = WinMaxX = WinMaxY = 0;
  Italic = false;
  Chars = nullptr;
  std::memcpy(RPal, StdR, 16);
  std::memcpy(GPal, StdG, 16);
  std::memcpy(BPal, StdB, 16);
  std::memcpy(EGANum, StdEGANum, 16);
  std::memcpy(AndMouse, ArrowAnd, 32);
  std::memcpy(OrMouse, ArrowOr, 32);
  MouseColors[0] = MouseColors[1] = MouseColors[2] = true;
  MouseColors[3] = false;
  std::memset(Buf, 0, sizeof Buf);
  std::memset(Buf2, 0, sizeof Buf2);
  std::memset(Shown, 0, sizeof Shown);
}

namespace {
struct StartValues {
  StartValues() { UnitInit(); }
} startValues;
}  // namespace

void InitGraph(Byte Mode) {
  FlushBatch();
  VideoSize = Mode > 16 ? 38400 : (Mode == 16 ? 28000 : 16000);
  GfxCommon::CheckMemory(Rtl::MaxAvail(), 4L * VideoSize + CharsSize);
  StartMode = static_cast<Byte>(Platform::GetMode());
  GraphMode = Mode;
  Platform::SetMode(Platform::Mode::Planar16);
  // Switching the mode clears the display's planes: rows a shorter mode lacks show nothing.
  std::memset(Shown, 0, sizeof Shown);
  MaxX = GetMaxX = 639;
  MemX = 79;
  MaxY = GetMaxY = Mode > 16 ? 479 : (Mode == 16 ? 349 : 199);
  WinMinX = 0;
  WinMinY = 0;
  WinMaxX = static_cast<Integer>(MaxX);
  WinMaxY = static_cast<Integer>(MaxY);
  // Fresh memory is zeroed: a screen drawn before ClearBuffer shows colour 0.
  for (auto& plane : Buffer) {
    plane = static_cast<Byte*>(Rtl::GetMem(VideoSize));
    std::memset(plane, 0, VideoSize);
  }
  Chars = GfxCommon::NewFontTable();
  ReadMouse("");
}

void CloseGraph() {
  FlushBatch();
  GraphMode = StartMode;
  Platform::SetMode(static_cast<Platform::Mode>(StartMode));
  for (auto& plane : Buffer) {
    if (plane) Rtl::FreeMem(plane, VideoSize);
    plane = nullptr;
  }
  GfxCommon::FreeFontTable(Chars);
}

void ReadCharTable(TText FileName) {
  if (Chars) GfxCommon::ReadBytes(FileName.V, &(*Chars)[0][0], CharsSize);
}

void SetRGB(Byte Number, Byte R, Byte G, Byte B) {
  Platform::SetDac(Number, R, G, B);
  for (int c = 0; c < 16; ++c)
    if (EGANum[c] == Number) {
      RPal[c] = R;
      GPal[c] = G;
      BPal[c] = B;
    }
}

void ClearBuffer() {
  FlushBatch();
  if (!Open()) return;
  for (auto plane : Buffer) std::memset(plane, 0, VideoSize);
}

void OutBuffer(Word Count) {
  FlushBatch();
  if (!Open() || Count == 0) return;
  const std::uint32_t L = VideoSize / Count;
  for (std::uint32_t piece = 0; piece < Count; ++piece) {
    std::uint32_t from = piece * L;
    std::uint32_t len = (piece + 1 == Count) ? VideoSize - from : L;
    for (int p = 0; p < 4; ++p) std::memcpy(Shown[p] + from, Buffer[p] + from, len);
  }
  const std::uint8_t* planes[4] = {Shown[0], Shown[1], Shown[2], Shown[3]};
  Platform::PresentPlanes(planes, 0, MaxY + 1);
}

void OutRows(Integer FirstRow, Integer LastRow) {
  FlushBatch();
  const long from = std::max<long>(FirstRow, 0), to = std::min<long>(LastRow, MaxY);
  if (!Open() || from > to) return;
  for (int p = 0; p < 4; ++p)
    std::memcpy(Shown[p] + from * RowBytes, Buffer[p] + from * RowBytes, (to - from + 1) * RowBytes);
  const std::uint8_t* planes[4] = {Shown[0], Shown[1], Shown[2], Shown[3]};
  Platform::PresentPlanes(planes, static_cast<int>(from), static_cast<int>(to - from + 1));
}

void NormWin() {
  if (WinMinX < 0) WinMinX = 0;
  if (WinMinY < 0) WinMinY = 0;
  if (WinMaxX > static_cast<Integer>(MaxX)) WinMaxX = static_cast<Integer>(MaxX);
  if (WinMaxY > static_cast<Integer>(MaxY)) WinMaxY = static_cast<Integer>(MaxY);
}

void PutPixel(Integer X, Integer Y, Byte Color) {
  if (X >= WinMinX && X <= WinMaxX && Y >= WinMinY && Y <= WinMaxY && OnScreen(X, Y))
    SetPix(X, Y, Color);
}

Byte GetPixel(Integer X, Integer Y) {
  FlushBatch();
  if (!(X >= WinMinX && X <= WinMaxX && Y >= WinMinY && Y <= WinMaxY) || !OnScreen(X, Y)) return 0;
  long ofs = static_cast<long>(Y) * RowBytes + (X >> 3);
  int bit = 7 - (X & 7);
  Byte c = 0;
  for (int p = 0; p < 4; ++p) c = static_cast<Byte>(c | (((Buffer[p][ofs] >> bit) & 1) << p));
  return c;
}

void WinPutPixel(Integer X, Integer Y, Byte Color) {
  if (X > WinMinX && X < WinMaxX && Y > WinMinY && Y < WinMaxY && OnScreen(X, Y))
    SetPix(X, Y, Color);
}

void FillOfsPixel(Integer X, Integer Y, Byte Mask, Byte Color) {
  // X is taken as an unsigned word, as the shift sees it: negative X lies far to the right.
  const Word ux = static_cast<Word>(X);
  const Word b = ux >> 3;
  if (b > 79 || Y < 0 || Y > static_cast<Integer>(MaxY) || !Open()) return;
  if (BatchHolds(ux, Y, ux + 7L, Y)) {
    // The eight pixels from X on, in one masked store to the batch's copy.
    Blend8(Chunky + Y * 640L + ux, Mask, Color);
    return;
  }
  const int s = ux & 7;
  PaintByte(Y, b, static_cast<Byte>(Mask >> s), Color);
  if (s != 0 && b < 79) PaintByte(Y, b + 1, static_cast<Byte>(Mask << (8 - s)), Color);
}

void VertLine(Integer X, Integer Y1, Integer Y2, Byte Color) {
  if (!Open() || X < 0 || X > static_cast<Integer>(MaxX)) return;
  long y1 = Y1, y2 = Y2;
  if (!GfxCommon::ClipRun(y1, y2, MaxY)) return;
  for (long y = y1; y <= y2; ++y) SetPix(X, y, Color);
}

void HorLine(Integer X1, Integer X2, Integer Y, Byte Color) {
  if (!Open() || Y < 0 || Y > static_cast<Integer>(MaxY)) return;
  long x1 = X1, x2 = X2;
  if (!GfxCommon::ClipRun(x1, x2, MaxX)) return;
  FillRun(x1, x2, Y, Color);
}

void Line(Integer X1, Integer Y1, Integer X2, Integer Y2, Byte Color) { WinLine(X1, Y1, X2, Y2, Color); }

void LongLine(Longint X1, Longint Y1, Longint X2, Longint Y2, Byte Color) { WinLine(X1, Y1, X2, Y2, Color); }

void LongLines(const TLongLine* Lines, int Count) {
  if (!Open() || Count <= 0) return;
  const long long xMin = std::max<long long>(WinMinX + 1LL, 0), xMax = std::min<long long>(WinMaxX - 1LL, MaxX);
  const long long yMin = std::max<long long>(WinMinY + 1LL, 0), yMax = std::min<long long>(WinMaxY - 1LL, MaxY);
  if (Batch.On && BatchHolds(xMin, yMin, xMax, yMax))
    BatchLines(Lines, Count, xMin, yMin, xMax, yMax);
  else
    for (int i = 0; i < Count; ++i) WinLine(Lines[i].X1, Lines[i].Y1, Lines[i].X2, Lines[i].Y2, Lines[i].Color);
}

void ExLine(long double X1, long double Y1, long double X2, long double Y2, Byte Color) {
  long double Dx = X1 - X2, Dy = Y1 - Y2;
  if (Dx < 0) Dx = -Dx;
  if (Dy < 0) Dy = -Dy;
  if (Dx == 0 && Dy == 0) {
    WinPlot(GfxCommon::RoundPixel(X1), GfxCommon::RoundPixel(Y1), Color);
    return;
  }
  // WinPutPixel shows only what lies strictly inside the window and on the screen.
  const auto plot = [&](long x, long y) { WinPlot(x, y, Color); };
  if (Dy < Dx) {
    if (X2 < X1) {
      std::swap(X1, X2);
      std::swap(Y1, Y2);
    }
    GfxCommon::RealLineSteps(GfxCommon::RoundPixel(X1), GfxCommon::RoundPixel(X2), Y1, (Y2 - Y1) / Dx,
                             std::max<long>(WinMinX, 0), WinMaxX - 1L, plot);
  } else {
    if (Y2 < Y1) {
      std::swap(X1, X2);
      std::swap(Y1, Y2);
    }
    GfxCommon::RealLineSteps(GfxCommon::RoundPixel(Y1), GfxCommon::RoundPixel(Y2), X1, (X2 - X1) / Dy,
                             std::max<long>(WinMinY, 0), WinMaxY - 1L,
                             [&](long y, long x) { plot(x, y); });
  }
}

void Rectangle(Integer X1, Integer Y1, Integer X2, Integer Y2, Byte Color) {
  HorLine(X1, X2, Y1, Color);
  HorLine(X1, X2, Y2, Color);
  VertLine(X1, Y1, Y2, Color);
  VertLine(X2, Y1, Y2, Color);
}

void Bar(Integer X1, Integer Y1, Integer X2, Integer Y2, Byte Color) {
  if (!Open()) return;
  long x1 = X1, x2 = X2, y1 = Y1, y2 = Y2;
  if (!GfxCommon::ClipRun(x1, x2, MaxX) || !GfxCommon::ClipRun(y1, y2, MaxY)) return;
  for (long y = y1; y <= y2; ++y) FillRun(x1, x2, y, Color);
}

void Circle(Integer X, Integer Y, Integer R, Byte Color) {
  const auto walk = [&](auto plot) {
    GfxCommon::MidpointLoop(R, [&](long i, long j) {
      GfxCommon::Mirror4(X, Y, i, j, plot);
      GfxCommon::Mirror4(X, Y, j, i, plot);
    });
  };
  // Every point lies within R of the centre in both directions: a circle wholly inside the
  // window and on the screen is painted without testing each point.
  const long x = X, y = Y, r = R;
  const bool inside = Open() && x - r > WinMinX && x + r < WinMaxX && y - r > WinMinY && y + r < WinMaxY &&
                      x - r >= 0 && x + r <= MaxX && y - r >= 0 && y + r <= MaxY;
  if (inside && BatchHolds(x - r, y - r, x + r, y + r))
    walk([Color](long px, long py) { Chunky[py * 640 + px] = Color; });
  else if (inside && !Batch.On)
    walk([paint = TPaint(Color)](long px, long py) { paint(py * RowBytes + (px >> 3), static_cast<Byte>(0x80 >> (px & 7))); });
  else
    walk([&](long px, long py) { WinPlot(px, py, Color); });
}

void OutTextXY(Integer X, Integer Y, TText Text, Byte Color) { PlainText(X, Y, Text.V, Color); }

void MidTextXY(Integer X, Integer Y, TText Text, Byte Color) {
  PlainText(X - 4 * CountCells(Text.V, 17), Y, Text.V, Color);
}

void COutTextXY(Integer X, Integer Y, TText Text, Byte Color) { ColourText(X, Y, Text.V, Color); }

void CMidTextXY(Integer X, Integer Y, TText Text, Byte Color) {
  ColourText(X - 4 * CountCells(Text.V, 18), Y, Text.V, Color);
}

void DownTextXY(Integer X, Integer Y, TText Text, Byte Color) {
  long i = 0;
  for (unsigned char ch : Text.V) {
    for (int j = 0; j < 8; ++j) {
      Byte b = 0;
      for (int k = 0; k < 8; ++k)
        if (Glyph(ch, k) & (1 << (7 - j))) b = static_cast<Byte>(b | (1 << k));
      long y = Y + 8 * i + j;
      if (GfxCommon::Fits16(X, y)) FillOfsPixel(X, static_cast<Integer>(y), b, Color);
    }
    ++i;
  }
}

Integer TextWidth(TText Text) { return static_cast<Integer>(8 * Text.V.size()); }

void GetBuf(Integer X, Integer Y) { SaveStrip(Buf, X, Y); }
void PutBuf(Integer X, Integer Y) { RestoreStrip(Buf, X, Y); }
void GetBuf2(Integer X, Integer Y) { SaveStrip(Buf2, X, Y); }
void PutBuf2(Integer X, Integer Y) { RestoreStrip(Buf2, X, Y); }

void PutMouse(Integer X, Integer Y) {
  FlushBatch();
  const int s = X & 7;
  const int lit = 15 - (Platform::Ticks() & 0xFF & 15);  // the row shown in colour 15
  ForStrip(X, Y, 3, [&](int r, int k, long addr) {
    const std::uint32_t a = ((AndMouse[2 * r] << 8 | AndMouse[2 * r + 1]) << 8) >> s;
    const std::uint32_t o = ((OrMouse[2 * r] << 8 | OrMouse[2 * r + 1]) << 8) >> s;
    const int sh = 8 * (2 - k);
    const Byte ab = static_cast<Byte>(a >> sh), ob = static_cast<Byte>(o >> sh);
    for (int p = 0; p < 4; ++p) {
      Byte v = static_cast<Byte>(Buffer[p][addr] & ~ab);
      if (MouseColors[p] || r == lit) v = static_cast<Byte>(v | ob);
      Buffer[p][addr] = v;
    }
  });
}

void ReadMouse(TText FileName) {
  if (FileName.V.empty()) {
    std::memcpy(AndMouse, ArrowAnd, 32);
    std::memcpy(OrMouse, ArrowOr, 32);
    return;
  }
  Byte masks[64];
  std::memcpy(masks, AndMouse, 32);
  std::memcpy(masks + 32, OrMouse, 32);
  GfxCommon::ReadBytes(Rtl::ProgramFile(FileName.V).View(), masks, 64);
  std::memcpy(AndMouse, masks, 32);
  std::memcpy(OrMouse, masks + 32, 32);
}

void SetMouseColor(Byte Color) {
  for (int i = 0; i < 4; ++i) MouseColors[i] = (Color >> i) & 1;
}

bool BufferToBmp256(TText FileName) {
  FlushBatch();
  Byte pal[1024] = {};
  for (int c = 0; c < 16; ++c) {
    pal[4 * c] = GfxCommon::To8Bit(BPal[c]);
    pal[4 * c + 1] = GfxCommon::To8Bit(GPal[c]);
    pal[4 * c + 2] = GfxCommon::To8Bit(RPal[c]);
  }
  static Byte rows[640 * 480];
  for (int y = 479; y >= 0; --y)
    for (int x = 0; x < 640; ++x)
      rows[(479 - y) * 640 + x] = GetPixel(static_cast<Integer>(x), static_cast<Integer>(y));
  return GfxCommon::WriteBmp8(FileName.V, 640, 480, pal, rows);
}

}  // namespace VGAGraph
