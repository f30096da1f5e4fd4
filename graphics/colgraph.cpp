#include "graphics/colgraph.h"

#include <cassert>
#include <cmath>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

#include "graphics/gfxcommon.h"
#include "platform/platform.h"

namespace ColGraph {

Rtl::TProgram Copy = Rtl::TProgram::Game;
PLayer Buffer = nullptr;
TRGB Palette[256];
Byte Dark[256][32];
Integer WMinX = 0, WMinY = 0, WMaxX = 0, WMaxY = 0;
Word GetMaxX = 0, GetMaxY = 0;
Word MaxX = 0, MaxY = 0;
Word VideoSize = 0;
Byte StartMode = 0;
PCharTable Chars = nullptr;

namespace {

constexpr int Width = 320;
Longint BufferBytes = 0;  // what InitGraph allocated, for CloseGraph

bool Open() { return Buffer != nullptr; }

// A 32-bit counter that wraps on overflow, as the original's did.
inline Longint Wrap32(std::int64_t v) { return static_cast<Longint>(static_cast<std::uint32_t>(v)); }

inline bool OnScreen(long X, long Y) {
  return Open() && X >= 0 && X <= MaxX && Y >= 0 && Y <= MaxY;
}

// A 32-bit point of the drawing routines, through PutPixel's clipping.
void Plot(long X, long Y, Byte Color) {
  if (GfxCommon::Fits16(X, Y)) PutPixel(static_cast<Integer>(X), static_cast<Integer>(Y), Color);
}

void DrawText(long X, long Y, std::string_view t, Byte Color, bool Escapes) {
  if (!Chars) return;
  long cell = 0;
  bool pending = false;
  Byte cur = Color;
  for (unsigned char ch : t) {
    if (Escapes) {
      if (ch == 0) {
        pending = true;
        continue;
      }
      if (pending) {
        cur = ch;
        pending = false;
        continue;
      }
    }
    const long x0 = X + 8 * cell++;
    for (int r = 0; r < 8; ++r) {
      const Byte row = (*Chars)[ch][r];
      for (int c = 0; c < 8; ++c)
        if (row & (0x80 >> c)) Plot(x0 + c, Y + r, cur);
    }
  }
}

}  // namespace

void UnitInit() {
  if (Open()) CloseGraph();
  std::memset(Palette, 0, sizeof Palette);
  std::memset(Dark, 0, sizeof Dark);
  WMinX = WMinY = WMaxX = WMaxY = 0;
  GetMaxX = GetMaxY = MaxX = MaxY = 0;
  VideoSize = 0;
  StartMode = 0;
  Chars = nullptr;
}

Longint HRound(double x) { return GfxCommon::CeilL(x); }
Longint LRound(double x) { return GfxCommon::FloorL(x); }

void InitGraph() {
  VideoSize = ScreenBytes;
  const bool blur = Copy == Rtl::TProgram::BlurTool;
  const Longint spare = blur ? 0 : 16;
  GfxCommon::CheckMemory(Rtl::MemAvail(), VideoSize + spare + CharsSize);
  StartMode = static_cast<Byte>(Platform::GetMode());
  Platform::SetMode(Platform::Mode::Col256);
  MaxX = GetMaxX = 319;
  MaxY = GetMaxY = 199;
  WMinX = 0;
  WMinY = 0;
  WMaxX = 319;
  WMaxY = 199;
  // Fresh memory is zeroed: a frame drawn before ClearBuffer shows colour 0.
  BufferBytes = VideoSize + spare;
  Buffer = static_cast<PLayer>(Rtl::GetMem(BufferBytes));
  std::memset(Buffer, 0, static_cast<std::size_t>(BufferBytes));
  Chars = GfxCommon::NewFontTable();
}

void CloseGraph() {
  Platform::SetMode(static_cast<Platform::Mode>(StartMode));
  if (Buffer) Rtl::FreeMem(Buffer, BufferBytes);
  Buffer = nullptr;
  GfxCommon::FreeFontTable(Chars);
}

void ReadCharTable(TText FileName) {
  if (Chars) GfxCommon::ReadBytes(FileName.V, &(*Chars)[0][0], CharsSize);
}

void SetRGB(Byte Number, Byte R, Byte G, Byte B) {
  Platform::SetDac(Number, R, G, B);
  Palette[Number] = {R, G, B};
}

void ClearBuffer() {
  if (Open()) std::memset(Buffer, 0, VideoSize);
}

void OutBuffer() {
  if (Open()) Platform::PresentFrame(Buffer);
}

void PutPixel(Integer X, Integer Y, Byte Color) {
  if (Copy != Rtl::TProgram::BlurTool &&
      !(X >= WMinX && X <= WMaxX && Y >= WMinY && Y <= WMaxY))
    return;
  // The blur tool's copy has no window; every copy stays inside the screen.
  if (OnScreen(X, Y)) Buffer[Y * Width + X] = Color;
}

Byte GetPixel(Integer X, Integer Y) { return OnScreen(X, Y) ? Buffer[Y * Width + X] : 0; }

void VertLine(Integer X, Integer Y1, Integer Y2, Byte Color) {
  if (!Open() || X < 0 || X > static_cast<Integer>(MaxX)) return;
  long y1 = Y1, y2 = Y2;
  if (!GfxCommon::ClipRun(y1, y2, MaxY)) return;
  for (long y = y1; y <= y2; ++y) Buffer[y * Width + X] = Color;
}

void HorLine(Integer X1, Integer X2, Integer Y, Byte Color) {
  if (!Open() || Y < 0 || Y > static_cast<Integer>(MaxY)) return;
  long x1 = X1, x2 = X2;
  if (!GfxCommon::ClipRun(x1, x2, MaxX)) return;
  std::memset(Buffer + Y * Width + x1, Color, static_cast<std::size_t>(x2 - x1 + 1));
}

void TexturedVertLine(Integer X, Longint Y1, Longint Y2, Word Pow2, Word Repeats, Byte Shade,
                      Longint TopClip, Longint BottomClip, const Byte* Texels) {
  if (!Open() || X < 0 || X > static_cast<Integer>(MaxX)) return;
  if (Y1 > Y2) std::swap(Y1, Y2);
  if (Y1 > static_cast<Longint>(MaxY) || Y2 < 0 || Y1 == Y2) return;
  // The counters are 32-bit and the texel total a 16-bit product, wrapping as they did.
  const Longint T = static_cast<Rtl::Integer>(static_cast<std::uint32_t>(Repeats) << (Pow2 & 31));
  const Longint L = static_cast<Longint>(static_cast<std::uint32_t>(Y2) - static_cast<std::uint32_t>(Y1) + 1u);
  if (L <= 0) return;  // a span beyond the 32-bit range
  const Longint mask = static_cast<Longint>((1u << (Pow2 & 31)) - 1u);
  Longint k = 0, e = 0;
  if (Y1 < 0) {
    const Longint skip = static_cast<Longint>(
        static_cast<std::uint32_t>(0u - static_cast<std::uint32_t>(Y1)) * static_cast<std::uint32_t>(T));
    k = skip / L;
    e = skip % L;
    Y1 = 0;
  }
  const Longint Bottom = BottomClip > 199 ? 199 : BottomClip;
  if (Texels == nullptr) return;
  for (Longint y = Y1; y <= Y2; ++y) {
    if (y > Bottom) break;
    if (y >= TopClip) Buffer[y * Width + X] = Dark[Texels[k & mask]][Shade & 31];
    e = Wrap32(static_cast<std::int64_t>(e) + T);
    while (e > L) {
      e -= L;
      ++k;
    }
  }
}

void Line(Integer X1, Integer Y1, Integer X2, Integer Y2, Byte Color) {
  if (!Open()) return;
  // Only the part PutPixel can show is walked: the window (the blur tool's copy: the screen)
  // within the screen.
  const bool blur = Copy == Rtl::TProgram::BlurTool;
  const long long xMin = blur ? 0 : std::max<long long>(WMinX, 0), xMax = blur ? MaxX : std::min<long long>(WMaxX, MaxX);
  const long long yMin = blur ? 0 : std::max<long long>(WMinY, 0), yMax = blur ? MaxY : std::min<long long>(WMaxY, MaxY);
  GfxCommon::ClippedBresenham(X1, Y1, X2, Y2, xMin, yMin, xMax, yMax,
                              [&](long long x, long long y) { Buffer[y * Width + x] = Color; });
}

void ExLine(double X1, double Y1, double X2, double Y2, Byte Color) {
  // Extended precision throughout, as the coprocessor computed it.
  long double x1 = X1, y1 = Y1, x2 = X2, y2 = Y2;
  long double Dx = x1 - x2, Dy = y1 - y2;
  if (Dx < 0) Dx = -Dx;
  if (Dy < 0) Dy = -Dy;
  if (Dx == 0 && Dy == 0) {
    Plot(GfxCommon::RoundPixel(x1), GfxCommon::RoundPixel(y1), Color);
    return;
  }
  // What PutPixel can show of this copy.
  const bool blur = Copy == Rtl::TProgram::BlurTool;
  const long xStart = blur ? 0L : std::max<long>(WMinX, 0), xEnd = blur ? 319 : WMaxX;
  const long yStart = blur ? 0L : std::max<long>(WMinY, 0), yEnd = blur ? 199 : WMaxY;
  const auto plot = [&](long x, long y) { Plot(x, y, Color); };
  if (Dy < Dx) {
    if (x1 > x2) {
      std::swap(x1, x2);
      std::swap(y1, y2);
    }
    // The minor coordinate starts on the exact line at the first rounded column.
    const long a = GfxCommon::RoundPixel(x1), b = GfxCommon::RoundPixel(x2);
    GfxCommon::RealLineSteps(a, b, (a * (y2 - y1) + y1 * x2 - y2 * x1) / Dx, (y2 - y1) / Dx, xStart, xEnd, plot);
  } else {
    if (y1 > y2) {
      std::swap(x1, x2);
      std::swap(y1, y2);
    }
    const long a = GfxCommon::RoundPixel(y1), b = GfxCommon::RoundPixel(y2);
    GfxCommon::RealLineSteps(a, b, (a * (x2 - x1) + x1 * y2 - x2 * y1) / Dy, (x2 - x1) / Dy, yStart, yEnd,
                             [&](long y, long x) { plot(x, y); });
  }
}

void FastRectangle(Integer X1, Integer Y1, Integer X2, Integer Y2, Byte Color) {
  HorLine(X1, X2, Y1, Color);
  HorLine(X1, X2, Y2, Color);
  VertLine(X1, Y1, Y2, Color);
  VertLine(X2, Y1, Y2, Color);
}

void FastBar(Integer X1, Integer Y1, Integer X2, Integer Y2, Byte Color) {
  long x1 = X1, x2 = X2, y1 = Y1, y2 = Y2;
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  // The caller keeps the bar on the screen; a bar that leaves it is a caller's fault, caught in
  // debug builds and cut to the screen otherwise, never written past the buffer.
  assert(Open() && x1 >= 0 && y1 >= 0 && x2 <= MaxX && y2 <= MaxY && "FastBar off the screen");
  if (!Open() || !GfxCommon::ClipRun(x1, x2, MaxX) || !GfxCommon::ClipRun(y1, y2, MaxY)) return;
  for (long y = y1; y <= y2; ++y)
    std::memset(Buffer + y * Width + x1, Color, static_cast<std::size_t>(x2 - x1 + 1));
}

namespace {
void Plot4(long X, long Y, long dx, long dy, Byte Color) {
  GfxCommon::Mirror4(X, Y, dx, dy, [&](long x, long y) { Plot(x, y, Color); });
}
}  // namespace

void Circle(Integer X, Integer Y, Integer R, Byte Color) {
  GfxCommon::MidpointLoop(R, [&](long i, long j) {
    Plot4(X, Y, i, j, Color);
    Plot4(X, Y, j, i, Color);
  });
}

void Ellipse(Integer X, Integer Y, Integer Rx, Integer Ry, Byte Color) {
  if (Rx == Ry) {
    Circle(X, Y, Rx, Color);
  } else if (Ry < Rx) {
    const double f = static_cast<double>(Ry) / Rx;
    GfxCommon::MidpointLoop(Rx, [&](long i, long j) {
      Plot4(X, Y, i, GfxCommon::RoundPixel(f * j), Color);
      Plot4(X, Y, j, GfxCommon::RoundPixel(f * i), Color);
    });
  } else {
    const double f = static_cast<double>(Rx) / Ry;
    GfxCommon::MidpointLoop(Ry, [&](long i, long j) {
      Plot4(X, Y, GfxCommon::RoundPixel(f * j), i, Color);
      Plot4(X, Y, GfxCommon::RoundPixel(f * i), j, Color);
    });
  }
}

void KeptSinCos(double A, double& S, double& C) {
  struct TEntry {
    std::uint64_t Bits = 0;
    bool Used = false;
    double S = 0, C = 0;
  };
  static TEntry Kept[1024];
  std::uint64_t bits;
  std::memcpy(&bits, &A, sizeof bits);
  TEntry& e = Kept[(bits ^ (bits >> 29) ^ (bits >> 43)) & 1023];
  if (!e.Used || e.Bits != bits) e = {bits, true, Rtl::Sin(A), Rtl::Cos(A)};
  S = e.S;
  C = e.C;
}

void FillPie(double X, double Y, double R1, double R2, double A1, double A2, Byte Color) {
  // The run time's own sine and cosine: the same pixels on every machine.
  double sin1, cos1, sin2, cos2;
  KeptSinCos(A1, sin1, cos1);
  KeptSinCos(A2, sin2, cos2);
  const double s1 = 5 * sin1, c1 = 6 * cos1;
  const double s2 = 5 * sin2, c2 = 6 * cos2;
  const double H = 1.2 * R2;
  auto q = [](double a, double b) -> double {
    if (std::fabs(b) > 0.001) return a / b;
    return a > 0 ? 65535.0 : -65535.0;
  };
  Longint first = HRound(Y - R2), last = LRound(Y + R2);
  // Rows outside the window cannot show; each row is computed on its own.
  const Longint rowMin = Copy == Rtl::TProgram::BlurTool ? 0 : WMinY;
  const Longint rowMax = Copy == Rtl::TProgram::BlurTool ? 199 : WMaxY;
  if (first < rowMin) first = rowMin;
  if (last > rowMax) last = rowMax;
  // A row outside the wedge is passed over after a cheap estimate of its two crossings (one
  // multiplication each, within a billionth of the exact quotient's value at these sizes) when
  // the estimate alone shows that the exact row draws nothing: its span empty, or skipped by
  // the tests below. Every other row is computed exactly as written.
  const auto modest = [](double v) { return std::fabs(v) < 1e4; };  // false for NaN too
  const bool estimate = modest(X) && modest(Y) && modest(R2) && modest(H);
  const double k1 = estimate && std::fabs(s1) > 0.001 ? c1 / s1 : 0;
  const double k2 = estimate && std::fabs(s2) > 0.001 ? c2 / s2 : 0;
  // Columns worked out in this call carry its number (all are cleared when the count wraps).
  static double ddx2[320];
  static std::uint32_t stamp[320], call = 0;
  if (++call == 0) {
    std::memset(stamp, 0, sizeof stamp);
    call = 1;
  }
  // The estimated crossings that give L and R at a row (none where the span is open on that
  // side); within the rows on one side of the centre each is linear in dy (or constant).
  struct TEstimate {
    bool HasL = true, HasR = true;
    double EL = 0, ER = 0, Slack = 0;
  };
  const auto estimateAt = [&](Longint i, double dy) {
    const auto near = [&](double k, double c, double s) {  // cross(c, s) give or take Slack
      return std::fabs(s) > 0.001 ? X + dy * k : X + (dy * c > 0 ? 65535.0 : -65535.0);
    };
    TEstimate e;
    if (s1 > 0 && s2 > 0) {
      e.EL = near(k2, c2, s2), e.ER = near(k1, c1, s1);
    } else if (s1 > 0) {
      e.HasL = false, e.ER = i < Y ? near(k2, c2, s2) : near(k1, c1, s1);
    } else if (s2 > 0) {
      e.HasR = false, e.EL = i < Y ? near(k1, c1, s1) : near(k2, c2, s2);
    } else {
      e.EL = near(k1, c1, s1), e.ER = near(k2, c2, s2);
    }
    e.Slack = 1e-9 * (1 + std::fabs(X) + std::fabs(e.EL - X) + std::fabs(e.ER - X));
    return e;
  };
  // The tests that show a row draws nothing, one bit each; for the ends of a block (below) with
  // twice the slack, an upper bound of the span's distance and a lower inner limit.
  // L = ceil of its crossing and R = floor of its own, so a crossing beyond the other gives
  // L > R; the later corrections of L and R never reopen such a span. The last test: a span that
  // lies wholly inside the inner circle, every d short of R1 * R1 (5/6 as one factor: an
  // estimate well inside the margin).
  const bool inner = modest(R1);
  const double innerLimit = R1 * R1 - 1e-6 * (1 + R1 * R1), blockLimit = innerLimit - 1e-9 * (1 + R1 * R1);
  const auto emptyTests = [&](const TEstimate& e, double dy, bool BlockEnd) {
    const double sl = BlockEnd ? 2 * e.Slack : e.Slack;
    unsigned t = 0;
    if (e.HasL && e.HasR && e.EL - e.ER > 2 * sl) t |= 1;
    if (e.HasR && e.ER < -sl) t |= 2;
    if (e.HasR && X - H > e.ER + sl) t |= 4;
    if (e.HasL && e.EL > 319 + sl) t |= 8;
    if (e.HasL && X + H < e.EL - sl) t |= 16;
    if (e.HasL && e.HasR && inner) {
      const double m = BlockEnd ? (std::max(std::fabs(e.EL - X), std::fabs(e.ER - X)) + sl + 1) * (5.0 / 6.0)
                                : (std::max(std::fabs(e.EL - sl - X), std::fabs(e.ER + sl - X)) + 1) * (5.0 / 6.0);
      if (dy * dy + m * m < (BlockEnd ? blockLimit : innerLimit)) t |= 32;
    }
    return t;
  };
  const auto row = [&](Longint i) {
    const double dy = i - Y;
    if (estimate && emptyTests(estimateAt(i, dy), dy, false)) return;
    auto cross = [&](double c, double s) { return X + q(dy * c, s); };
    double L, R;
    if (s1 > 0 && s2 > 0) {
      L = HRound(cross(c2, s2));
      R = LRound(cross(c1, s1));
    } else if (s1 > 0) {
      L = -65535;
      R = i < Y ? LRound(cross(c2, s2)) : LRound(cross(c1, s1));
    } else if (s2 > 0) {
      L = i < Y ? HRound(cross(c1, s1)) : HRound(cross(c2, s2));
      R = 65535;
    } else {
      L = HRound(cross(c1, s1));
      R = LRound(cross(c2, s2));
    }
    if (X - H > R || R < 0 || X + H < L || L >= 320) return;
    if (X - H > L) L = LRound(X - H);
    if (L < 0) L = 0;
    if (X + H < R) R = HRound(X + H);
    if (R >= 320) R = 319;
    // The squared column distance depends on the column alone: each one is worked out once a
    // call, as the rule writes it, when a row first reaches it.
    for (Longint x = static_cast<Longint>(L); x <= static_cast<Longint>(R); ++x) {
      if (stamp[x] != call) {
        const double ddx = (x - X) * 5 / 6;
        ddx2[x] = ddx * ddx;
        stamp[x] = call;
      }
      const double d = dy * dy + ddx2[x];
      if (R1 * R1 <= d && d <= R2 * R2) Plot(x, i, Color);
    }
  };
  // Rows in blocks of eight on one side of the centre row: each test above, made a little wider,
  // is a convex function of dy there being negative, so when one test holds at both ends of a
  // block it holds for every row between, and the block is passed over; else its rows are
  // taken one by one.
  for (Longint i = first; i <= last;) {
    Longint end = i;
    const Longint b = std::min<Longint>(i + 7, last);
    if (estimate && b > i && (b < Y || i > Y)) {
      const double dyA = i - Y, dyB = b - Y;
      if (emptyTests(estimateAt(i, dyA), dyA, true) & emptyTests(estimateAt(b, dyB), dyB, true)) {
        i = b + 1;
        continue;
      }
      end = b;
    }
    for (; i <= end; ++i) row(i);
  }
}

void OutTextXY(Integer X, Integer Y, TText Text, Byte Color) { DrawText(X, Y, Text.V, Color, false); }

void MidTextXY(Integer X, Integer Y, TText Text, Byte Color) {
  DrawText(X - 4L * static_cast<long>(Text.V.size()), Y, Text.V, Color, false);
}

void COutTextXY(Integer X, Integer Y, TText Text, Byte Color) { DrawText(X, Y, Text.V, Color, true); }

void OutDigitXY(Integer X, Integer Y, Integer Digit, Byte Color) {
  enum : unsigned { Top = 1, Mid = 2, Bot = 4, Lf = 8, LfUp = 16, LfLo = 32, Rt = 64, RtUp = 128, RtLo = 256 };
  static constexpr unsigned Strokes[10] = {
      Lf | Top | Rt | Bot,              Rt,
      Top | Mid | Bot | LfLo | RtUp,    Top | Mid | Bot | Rt,
      Rt | LfUp | Mid,                  Top | Mid | Bot | RtLo | LfUp,
      Top | Mid | Bot | RtLo | Lf,      Rt | Top,
      Top | Mid | Bot | Rt | Lf,        Top | Mid | Bot | Rt | LfUp};
  if (Digit < 0 || Digit > 9) return;
  const unsigned s = Strokes[Digit];
  const auto I = [](long v) { return static_cast<Integer>(v); };
  const long x = X, y = Y;
  if (s & Top) HorLine(X, I(x + 2), Y, Color);
  if (s & Mid) HorLine(X, I(x + 2), I(y + 2), Color);
  if (s & Bot) HorLine(X, I(x + 2), I(y + 4), Color);
  if (s & Lf) VertLine(X, Y, I(y + 4), Color);
  if (s & LfUp) VertLine(X, Y, I(y + 2), Color);
  if (s & LfLo) VertLine(X, I(y + 2), I(y + 4), Color);
  if (s & Rt) VertLine(I(x + 2), Y, I(y + 4), Color);
  if (s & RtUp) VertLine(I(x + 2), Y, I(y + 2), Color);
  if (s & RtLo) VertLine(I(x + 2), I(y + 2), I(y + 4), Color);
}

namespace {
int DigitCount(Longint N) {
  int n = 0;
  do {
    ++n;
    N /= 10;
  } while (N != 0);
  return n;
}

// Digits from the units upwards, the units one at X; Pascal div and mod (towards zero).
void DigitsLeftwards(long X, Integer Y, Longint N, int Count, Byte Color) {
  for (int k = 0; k < Count; ++k) {
    const long x = X - 4L * k;
    if (x >= -32768 && x <= 32767 && Y - 2 >= -32768)
      OutDigitXY(static_cast<Integer>(x), static_cast<Integer>(Y - 2), static_cast<Integer>(N % 10), Color);
    N /= 10;
  }
}
}  // namespace

void MidNumberXY(Integer X, Integer Y, Longint N, Byte Color) {
  DigitsLeftwards(X, Y, N, DigitCount(N), Color);
}

void OutNumberXY(Integer X, Integer Y, Longint N, Byte Width, Byte Color) {
  const int L = std::max(DigitCount(N), static_cast<int>(Width));
  DigitsLeftwards(X + 4L * (L - 1), Y, N, L, Color);
}

bool ScreenToBMP256(TText FileName) {
  Byte pal[1024] = {};
  for (int c = 0; c < 256; ++c) {
    pal[4 * c] = GfxCommon::To8Bit(Palette[c].B);
    pal[4 * c + 1] = GfxCommon::To8Bit(Palette[c].G);
    pal[4 * c + 2] = GfxCommon::To8Bit(Palette[c].R);
  }
  static Byte rows[320 * 240];
  for (int r = 239; r >= 0; --r) {
    const Integer sy = static_cast<Integer>(Rtl::Round(r * 199.0 / 239.0));
    for (int x = 0; x < 320; ++x) rows[(239 - r) * 320 + x] = GetPixel(static_cast<Integer>(x), sy);
  }
  return GfxCommon::WriteBmp8(FileName.V, 320, 240, pal, rows);
}

}  // namespace ColGraph
