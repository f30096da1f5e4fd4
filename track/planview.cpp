// Models: the map seen from above on the 16-colour screen, for the editor's plan view and for
// the overview maps of the editor and the game.
#include <charconv>
#include <cmath>
#include <string_view>

#include "graphics/vgagraph.h"
#include "track/models.h"

namespace Models {

namespace {

using VGAGraph::LongLine;

// The view's projection: screen position of a map point, rounded, in 32 bits.
struct TView {
  Longint X1, Y1, X2, Y2;
  Integer SX, SY;
  double S;
  Longint PX(double x) const { return X1 + Rtl::Round((x - SX) * S); }
  Longint PY(double y) const { return Y1 + Rtl::Round((y - SY) * S); }
  // Both ends on the same side outside the rectangle: nothing of the segment can show.
  bool Rejected(Longint ax, Longint ay, Longint bx, Longint by) const {
    return (ax < X1 && bx < X1) || (ay < Y1 && by < Y1) || (ax > X2 && bx > X2) || (ay > Y2 && by > Y2);
  }
};

bool Fits16(Longint X, Longint Y) { return X >= -32768 && X <= 32767 && Y >= -32768 && Y <= 32767; }

void Circle32(Longint X, Longint Y, Integer R, Byte Color) {
  // A centre beyond 16 bits lies far outside every window.
  if (Fits16(X, Y)) VGAGraph::Circle(static_cast<Integer>(X), static_cast<Integer>(Y), R, Color);
}

Longint Limit(Longint V, Longint Lo, Longint Hi) { return V < Lo ? Lo : (V > Hi ? Hi : V); }

void EditorGrid(const TView& V) {
  const Integer X1 = static_cast<Integer>(V.X1), Y1 = static_cast<Integer>(V.Y1);
  const Integer X2 = static_cast<Integer>(V.X2), Y2 = static_cast<Integer>(V.Y2);
  if (Map.Scale == 1) {
    if (Map.Grid == gmSmall)
      for (int i = 1; i <= 39; ++i)
        for (int j = 1; j <= 39; ++j)
          VGAGraph::PutPixel(static_cast<Integer>(X1 + 10 * i), static_cast<Integer>(Y1 + 10 * j), 10);
    if (Map.Grid == gmSmall || Map.Grid == gmAverage)
      for (int i = 1; i <= 3; ++i) {
        LongLine(X1, Y1 + 100 * i, X2, Y1 + 100 * i, 10);
        LongLine(X1 + 100 * i, Y1, X1 + 100 * i, Y2, 10);
      }
    if (Map.Grid != gmNone) {
      // Kilometre lines: the view shows 400 m from a multiple of 100.
      const int hx = Map.ShX / 100 % 10, hy = Map.ShY / 100 % 10;
      if (hx >= 7 && hx <= 9) {
        const Longint x = X1 + 1000 - Map.ShX % 1000;
        LongLine(x, Y1, x, Y2, 15);
      }
      if (hy >= 7 && hy <= 9) {
        const Longint y = Y1 + 1000 - Map.ShY % 1000;
        LongLine(X1, y, X2, y, 15);
      }
    }
  } else if (Map.Scale > 4 && Map.Grid == gmSmall) {
    // A checkerboard of one-metre points.
    const int n = 399 / Map.Scale;
    for (int i = 1; i <= n; ++i)
      for (int j = 1; j <= n; ++j)
        if ((i + j) % 2 == 1)
          VGAGraph::PutPixel(static_cast<Integer>(X1 + Map.Scale * i), static_cast<Integer>(Y1 + Map.Scale * j), 10);
  }
}

// The colour of a line by its whole Kind byte; 0: not drawn (a line carrying marks). A table:
// the kinds of a map's lines follow no pattern a branch could learn.
struct TLineColours {
  Byte V[256] = {};
  constexpr TLineColours() {
    V[kFlat] = 2;
    V[kWall] = 6;
    V[kHWall] = 8;
    V[kArc] = 3;
  }
};
constexpr TLineColours LineColour;

// The lines to draw, gathered and painted together in table order.
class TLineList {
 public:
  void Add(Longint AX, Longint AY, Longint BX, Longint BY, Byte C) {
    List[K++] = {AX, AY, BX, BY, C};
    if (K == Block) Flush();
  }
#if defined(__SSE2__)
  void Add(__m128i Ends, Byte C) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&List[K].X1), Ends);
    List[K++].Color = C;
    if (K == Block) Flush();
  }
#endif
  void Flush() {
    VGAGraph::LongLines(List, K);
    K = 0;
  }

 private:
  static constexpr int Block = 256;
  VGAGraph::TLongLine List[Block];
  int K = 0;
};

// A one-pixel line in the editor is drawn as a small circle.
void Point(TLineList& Draw, Longint X, Longint Y, Byte C) {
  Draw.Flush();
  Circle32(X, Y, 2, C);
}

void Lines(const TView& V, bool Mini) {
  const TMap& L = *Map.DataL;
  const int n = L.Count < 0 ? 0 : (L.Count > MaxLines ? MaxLines : L.Count);
  TLineList draw;
  int i = 0;
#if defined(__SSE2__)
  // With a moderate scale no product of a 16-bit difference leaves the 32-bit range: all four
  // ends of a line are projected at once, rounded as Round rounds, and tested together.
  if (std::abs(V.S) <= 16384) {
    const __m128d sh = _mm_set_pd(V.SY, V.SX), s = _mm_set1_pd(V.S);
    const __m128i lo = _mm_set_epi32(V.Y1, V.X1, V.Y1, V.X1), hi = _mm_set_epi32(V.Y2, V.X2, V.Y2, V.X2);
    for (; i < n; ++i) {
      const TLine& l = L.Lines[i];
      const Byte c = LineColour.V[l.Kind];
      if (c == 0) continue;
      __m128i e = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&l.X1));  // X1 Y1 X2 Y2, 16 bits each
      e = _mm_srai_epi32(_mm_unpacklo_epi16(e, e), 16);
      const __m128i a = _mm_cvtpd_epi32(_mm_mul_pd(_mm_sub_pd(_mm_cvtepi32_pd(e), sh), s));
      const __m128i b = _mm_cvtpd_epi32(_mm_mul_pd(_mm_sub_pd(_mm_cvtepi32_pd(_mm_unpackhi_epi64(e, e)), sh), s));
      const __m128i p = _mm_add_epi32(_mm_unpacklo_epi64(a, b), lo);  // ax ay bx by
      // The rejection tests: both ends before or both beyond the rectangle in x or in y.
      const int before = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmplt_epi32(p, lo)));
      const int beyond = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpgt_epi32(p, hi)));
      if ((before & (before >> 2)) | (beyond & (beyond >> 2))) continue;
      if (!Mini && _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(p, _mm_shuffle_epi32(p, _MM_SHUFFLE(1, 0, 3, 2))))) == 15)
        Point(draw, _mm_cvtsi128_si32(p), _mm_cvtsi128_si32(_mm_shuffle_epi32(p, 1)), c);
      else
        draw.Add(p, c);
    }
  }
#endif
  for (; i < n; ++i) {
    const TLine& l = L.Lines[i];
    const Byte c = LineColour.V[l.Kind];
    if (c == 0) continue;
    const Longint ax = V.PX(l.X1), ay = V.PY(l.Y1), bx = V.PX(l.X2), by = V.PY(l.Y2);
    if (V.Rejected(ax, ay, bx, by)) continue;
    if (ax == bx && ay == by && !Mini)
      Point(draw, ax, ay, c);
    else
      draw.Add(ax, ay, bx, by, c);
  }
  draw.Flush();
}

void Start(const TView& V, bool Mini) {
  const TStart s = Map.DataL->Start;
  const Longint px = V.PX(s.X), py = V.PY(s.Y);
  if (V.X1 - 31 > px || V.Y1 - 31 > py || px > V.X2 + 31 || py > V.Y2 + 31) return;
  if (Mini) {
    Circle32(px, py, 3, 12);
    return;
  }
  Circle32(px, py, 10, 12);
  Circle32(px, py, 30, 12);
  const double a = s.Angle, c = Rtl::Cos(a), sn = Rtl::Sin(a);
  LongLine(Rtl::Round(px + 13 * c), Rtl::Round(py - 13 * sn), Rtl::Round(px + 27 * c), Rtl::Round(py - 27 * sn), 12);
}

void Finish(const TView& V) {
  const TRectangle f = Map.DataL->Finish;
  Longint ax = V.PX(f.X1), ay = V.PY(f.Y1), bx = V.PX(f.X2), by = V.PY(f.Y2);
  if (V.Rejected(ax, ay, bx, by)) return;
  ax = Limit(ax, V.X1 + 1, V.X2 - 1);
  bx = Limit(bx, V.X1 + 1, V.X2 - 1);
  ay = Limit(ay, V.Y1 + 1, V.Y2 - 1);
  by = Limit(by, V.Y1 + 1, V.Y2 - 1);
  VGAGraph::Bar(static_cast<Integer>(ax), static_cast<Integer>(ay), static_cast<Integer>(bx), static_cast<Integer>(by), 11);
}

// One stroke of an object marker between two points in metres, unless rejected like a line;
// First runs before the stroke is drawn with the screen position of its start.
template <typename F>
void Stroke(const TView& V, double x1, double y1, double x2, double y2, F First) {
  const Longint ax = V.PX(x1), ay = V.PY(y1), bx = V.PX(x2), by = V.PY(y2);
  if (V.Rejected(ax, ay, bx, by)) return;
  First(ax, ay);
  LongLine(ax, ay, bx, by, 2);
}

void Objects(const TView& V) {
  const TObjects& O = *Map.DataO;
  const int n = O.Count < 0 ? 0 : (O.Count > MaxObjects ? MaxObjects : O.Count);
  const auto none = [](Longint, Longint) {};
  for (int i = 0; i < n; ++i) {
    const TOneObject o = O.Points[i];
    const double x = o.X, y = o.Y, a = o.Angle;
    // Three sides of a 5 m square, turned by the object's angle.
    double s, c;
    Rtl::SinCos(a, s, c);
    const double ux = 5 * c, uy = -5 * s;
    const double vx = -5 * s, vy = -5 * c;
    Longint tx = 0, ty = 0;
    bool number = false;
    Stroke(V, x, y, x + ux, y + uy, [&](Longint ax, Longint ay) {
      Circle32(ax, ay, 3, 2);
      // The number at the start + (4, 4), kept inside: at most X2 - 16, then at least X1 + 1.
      tx = ax + 4 > V.X2 - 16 ? V.X2 - 16 : ax + 4;
      if (tx < V.X1 + 1) tx = V.X1 + 1;
      ty = ay + 4 > V.Y2 - 8 ? V.Y2 - 8 : ay + 4;
      if (ty < V.Y1 + 1) ty = V.Y1 + 1;
      number = true;
    });
    if (number) {
      char digits[12];
      const auto end = std::to_chars(digits, digits + sizeof digits, o.Index + 1).ptr;
      VGAGraph::OutTextXY(static_cast<Integer>(tx), static_cast<Integer>(ty), std::string_view(digits, end - digits), 9);
    }
    Stroke(V, x, y, x + vx, y + vy, none);
    Stroke(V, x + ux + vx, y + uy + vy, x + vx, y + vy, none);
  }
}

}  // namespace

void StandShow(Integer X1, Integer Y1, Integer X2, Integer Y2, Integer SX, Integer SY, double S, Boolean Mini) {
  using namespace VGAGraph;
  const Integer saved[4] = {WinMinX, WinMinY, WinMaxX, WinMaxY};
  WinMinX = X1;
  WinMinY = Y1;
  WinMaxX = X2;
  WinMaxY = Y2;
  NormWin();
  const TView V{X1, Y1, X2, Y2, SX, SY, S};
  // Everything but the object numbers stays inside the window: painted there as a batch, which
  // starts with the background, Bar(X1, Y1, X2, Y2, 1).
  BeginBatch(X1, Y1, X2, Y2, 1);
  if (!Mini) EditorGrid(V);
  if (Map.DataL) {
    Lines(V, Mini);
    Start(V, Mini);
    Finish(V);
  }
  if (!Mini && Map.DataO) Objects(V);
  if (Mini && Map.Grid != gmNone && Map.Tab == sm10km)
    for (int i = 1; i <= 9; ++i) {
      LongLine(X1, Y1 + 20 * i, X2, Y1 + 20 * i, 15);
      LongLine(X1 + 20 * i, Y1, X1 + 20 * i, Y2, 15);
    }
  EndBatch();
  WinMinX = saved[0];
  WinMinY = saved[1];
  WinMaxX = saved[2];
  WinMaxY = saved[3];
}

}  // namespace Models
