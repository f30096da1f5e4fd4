// Models: the plan view's origin kept inside the map, and the overview map with the frame of
// the part the plan view shows.
#include "graphics/vgagraph.h"
#include "track/models.h"

namespace Models {

namespace {
// Scale 0 (the unit's start value) counts as 1 where it divides.
int ScaleOr1() { return Map.Scale ? Map.Scale : 1; }
}  // namespace

static Integer KeepInMap(Integer V) {
  int scale = ScaleOr1();
  int hi = MaxCoord - Map.Diff / scale;
  int v = V;
  if (v < 0) v = 0;
  if (v > hi) v = hi;
  if (Map.Scale == 1) v = (v + 50) / 100 * 100;
  return static_cast<Integer>(v);
}

void SetShX(Integer X) { Map.ShX = KeepInMap(X); }
void SetShY(Integer Y) { Map.ShY = KeepInMap(Y); }

namespace {

Integer Within(int V, int Lo, int Hi) { return static_cast<Integer>(V < Lo ? Lo : (V > Hi ? Hi : V)); }

// The overview of everything the map holds: start, line ends and finish corners, 5 m around.
void FrameAll(Integer X1, Integer Y1, Integer X2, Integer Y2) {
  const TMap& L = *Map.DataL;
  int minX = L.Start.X, maxX = L.Start.X, minY = L.Start.Y, maxY = L.Start.Y;
  const auto take = [&](int x, int y) {
    if (x < minX) minX = x;
    if (x > maxX) maxX = x;
    if (y < minY) minY = y;
    if (y > maxY) maxY = y;
  };
  const int n = L.Count < 0 ? 0 : (L.Count > MaxLines ? MaxLines : L.Count);
  int i = 0;
#if defined(__SSE2__)
  // Both ends of a line at once: lanes X1 Y1 X2 Y2 of 16 bits.
  if (n > 0) {
    __m128i lo = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&L.Lines[0].X1)), hi = lo;
    for (; i < n; ++i) {
      const __m128i e = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&L.Lines[i].X1));
      lo = _mm_min_epi16(lo, e);
      hi = _mm_max_epi16(hi, e);
    }
    lo = _mm_min_epi16(lo, _mm_srli_epi64(lo, 32));
    hi = _mm_max_epi16(hi, _mm_srli_epi64(hi, 32));
    const int l = _mm_cvtsi128_si32(lo), h = _mm_cvtsi128_si32(hi);
    take(static_cast<Integer>(l), static_cast<Integer>(l >> 16));
    take(static_cast<Integer>(h), static_cast<Integer>(h >> 16));
  }
#endif
  for (; i < n; ++i) {
    take(L.Lines[i].X1, L.Lines[i].Y1);
    take(L.Lines[i].X2, L.Lines[i].Y2);
  }
  take(L.Finish.X1, L.Finish.Y1);
  take(L.Finish.X2, L.Finish.Y2);
  // Integer fields, as the system stores them (a corner at the limit wraps).
  Map.ShXMap = static_cast<Integer>(minX - 5);
  Map.ShYMap = static_cast<Integer>(minY - 5);
  if (maxX - minX > maxY - minY)
    Map.ScaleMap = static_cast<double>(X2 - X1) / (maxX - minX + 10);
  else
    Map.ScaleMap = static_cast<double>(Y2 - Y1) / (maxY - minY + 10);
}

}  // namespace

void ShowMinimap(Integer X1, Integer Y1, Integer X2, Integer Y2, TShowMode Mode) {
  switch (Mode) {
    case sm1km: {
      Map.ScaleMap = static_cast<double>(X2 - X1) / 1000;
      const int m = (1000 - Map.Diff / ScaleOr1()) / 2;
      Map.ShXMap = Within(Map.ShX - m, 0, 8999);
      Map.ShYMap = Within(Map.ShY - m, 0, 8999);
      break;
    }
    case sm10km:
      Map.ScaleMap = static_cast<double>(X2 - X1) / 10000;
      Map.ShXMap = 0;
      Map.ShYMap = 0;
      break;
    case smAll:
      if (Map.DataL) FrameAll(X1, Y1, X2, Y2);
      break;
    default:
      break;  // the previous framing stays
  }
  StandShow(X1, Y1, X2, Y2, Map.ShXMap, Map.ShYMap, Map.ScaleMap, true);
  // The frame of the plan view in the overview's projection.
  const int d = Map.Diff / ScaleOr1();
  const auto px = [&](double x) { return X1 + Rtl::Round((x - Map.ShXMap) * Map.ScaleMap); };
  const auto py = [&](double y) { return Y1 + Rtl::Round((y - Map.ShYMap) * Map.ScaleMap); };
  Longint ax = px(Map.ShX), ay = py(Map.ShY), bx = px(Map.ShX + d), by = py(Map.ShY + d);
  if ((ax < X1 && bx < X1) || (ay < Y1 && by < Y1) || (ax > X2 && bx > X2) || (ay > Y2 && by > Y2)) return;
  const auto lim = [](Longint v, Longint lo, Longint hi) { return v < lo ? lo : (v > hi ? hi : v); };
  ax = lim(ax, X1 + 1, X2 - 1);
  bx = lim(bx, X1 + 1, X2 - 1);
  ay = lim(ay, Y1 + 1, Y2 - 1);
  by = lim(by, Y1 + 1, Y2 - 1);
  VGAGraph::Rectangle(static_cast<Integer>(ax), static_cast<Integer>(ay), static_cast<Integer>(bx),
                      static_cast<Integer>(by), 13);
}

}  // namespace Models
