// The first-person race view: a column renderer. Walls are gathered into per-column buffers
// (nearest wall and nearest high wall of each of the 320 columns) and drawn one textured column
// at a time; ground lines, arches, the finish, objects and the opponent's box are then stepped
// pixel by pixel and tested against those buffers. Distance fog comes from the palette ramps
// and the shading table that the race palette sets up.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "game/view3d_internal.h"
#include "graphics/colgraph.h"
#include "pictures/pictures.h"

namespace Vorkat {

Byte Night = 1;
Boolean IsGray = false;
Boolean IsRule = true;
Byte IsTime = 1;
Byte IsMap = 0;
Byte ViewSide = 0;
BusObj::TBus RacerBus;
TSide FinishSides[4];
TStar Stars[StarCount];
TParticle Particles[ParticleCount];

double Cx = 0, Cy = 0, Dx = 1, Dy = 0;
double nearH[ViewColumns], highH[ViewColumns];
const Byte* nearTexel[ViewColumns];
const Byte* highTexel[ViewColumns];
Byte nearCountY[ViewColumns], highCountY[ViewColumns];
Byte nearLevel[ViewColumns], highLevel[ViewColumns];
Boolean nearIsHigh[ViewColumns];
Boolean WallsDrawn = false, StarsDrawn = false;

void ViewInit() {
  Night = 1;
  IsGray = false;
  IsRule = true;
  IsTime = 1;
  IsMap = 0;
  ViewSide = 0;
  RacerBus = BusObj::TBus{};
  for (TSide& s : FinishSides) s = TSide{};
  for (TStar& s : Stars) s = TStar{};
  InitParticles();
  Cx = Cy = Dy = 0;
  Dx = 1;
  WallsDrawn = StarsDrawn = false;
}

namespace View {

bool SpareHidden = true;

Byte FogColor(Byte Base, Longint H) {
  // H < 10000 wherever a pixel is drawn, so the product stays small.
  Longint g = H * (Night == 1 ? 4 : 2);
  if (g < 0) g = 0;
  if (g > 35) g = 35;
  return static_cast<Byte>(Base + 8 - g / 4);
}

bool ClipToEye(TEnd& A, TEnd& B) {
  // A line counts when one end lies more than 0.3 in front of the eye (NaN depths never do).
  if (!(A.d > 0.3) && !(B.d > 0.3)) return false;
  const double d1 = A.d, d2 = B.d;
  auto Cut = [&](double v1, double v2) { return (v2 * d1 - v1 * d2 + 0.15 * v1 - 0.15 * v2) / (d1 - d2); };
  if (A.d < 0.15) {
    const double u = Cut(A.u, B.u), z = Cut(A.z, B.z);
    A.u = u;
    A.z = z;
    A.d = 0.15;
    A.Clipped = true;
  } else if (B.d < 0.15) {
    const double u = Cut(A.u, B.u), z = Cut(A.z, B.z);
    B.u = u;
    B.z = z;
    B.d = 0.15;
    B.Clipped = true;
  }
  A.x = 160 - A.u / A.d;
  A.h = 250 / A.d;
  B.x = 160 - B.u / B.d;
  B.h = 250 / B.d;
  return true;
}

namespace {

// A slot that holds no texture (nil, or a Texture byte past the 16 slots) draws one texel of
// colour 0, as the placeholder slot of the loaded textures does.
Byte PlaceholderTexel = 0;
Pictures::TPicture MakePlaceholder() {
  Pictures::TPicture P;
  P.X = P.Y = 1;
  P.Items = &PlaceholderTexel;
  P.Items1[0] = &PlaceholderTexel;
  P.Valid = true;
  return P;
}
const Pictures::TPicture Placeholder = MakePlaceholder();

const Pictures::TPicture& SlotTexture(Byte Texture) {
  if (Texture >= Models::MaxTextures) return Placeholder;
  const Pictures::TPicture* P = Models::Map.TxrLibrary[Texture];
  if (P == nullptr || P->Items1[0] == nullptr) return Placeholder;
  return *P;
}

struct TWall {
  const Pictures::TPicture* P;
  Byte CountX, CountY;
  bool High;
  TEnd E1, E2;     // clipped ends
  double u1, d1;   // unclipped ends for the texture position
  double u2, d2;
};

// One column entry of a wall with scale h. The detail level and texture column are worked out
// only for a wall that takes the column: they have no other effect.
[[gnu::always_inline]] inline void ColumnEntry(const TWall& W, int c, double h) {
  const Byte He = Models::Map.He;
  const bool Takes = h > nearH[c] && h < 10000;
  if (!Takes && !(W.High && He * h > nearH[c] && h > highH[c] && h < 10000)) return;
  const Pictures::TPicture& P = *W.P;
  double step = (W.High ? (He + 1) : 3) * h / W.CountY / static_cast<double>(1L << P.OrdY);
  int level = 0;
  while (step < 0.5 && level < P.OrdY && level < P.OrdX && level < 7 && P.Items1[level + 1] != nullptr) {
    step = step * 2;
    ++level;
  }
  Longint t = 0;
  if (!(std::fabs(W.E1.x - W.E2.x) <= 0.2)) {
    const double p = ((160 - c) * W.d2 - W.u2) * 250;
    const double q = ((c - 160) * W.d1 + W.u1) * 250;
    const double s = p / (p + q);
    const Longint span = ((static_cast<Longint>(W.CountX) << P.OrdX) >> level) - 1;
    t = Nearest(s * span) & (((1L << P.OrdX) >> level) - 1);
  }
  const Longint stride = P.Y >> level;
  const Byte* texel = P.Items1[level] + t * stride;
  const Byte lv = static_cast<Byte>(P.OrdY - level);
  if (Takes) {
    nearH[c] = h;
    nearTexel[c] = texel;
    nearCountY[c] = W.CountY;
    nearLevel[c] = lv;
    nearIsHigh[c] = W.High;
    if (!W.High) return;
  }
  // A high wall: the column's high wall too (also when only its top shows above the nearer wall).
  highH[c] = h;
  highTexel[c] = texel;
  highCountY[c] = W.CountY;
  highLevel[c] = lv;
}

// Whether a wall whose scale is at most HMax takes none of the columns C0..C1: no column would
// pass the tests of ColumnEntry, so the per-column interpolation can be spared. The bound allows
// for the rounding of that interpolation, which can pass the larger end's scale by an ulp.
bool HiddenInSpan(Longint C0, Longint C1, double HMax, bool High) {
  if (!SpareHidden) return false;
  if (C0 > C1) return true;
  const double h = HMax * (1 + 1e-9);
  double minNear = nearH[C0], minHigh = highH[C0];
  for (Longint c = C0 + 1; c <= C1; ++c) {
    minNear = std::min(minNear, nearH[c]);
    minHigh = std::min(minHigh, highH[c]);
  }
  if (!(h <= minNear)) return false;
  return !High || Models::Map.He * h <= minNear || h <= minHigh;
}

void RasteriseWall(const TWall& W) {
  const double x1 = W.E1.x, x2 = W.E2.x, h1 = W.E1.h, h2 = W.E2.h;
  Longint c0, c1;
  if (x1 - 0.1 > x2) {
    c0 = Ceil(x2);
    c1 = Floor(x1);
  } else if (x2 - 0.1 > x1) {
    c0 = Ceil(x1);
    c1 = Floor(x2);
  } else {
    // Edge-on: one column.
    const Longint c = Floor(x2);
    if (c >= 0 && c < ViewColumns) ColumnEntry(W, c, std::max(h1, h2));
    return;
  }
  if (c0 < 0) c0 = 0;
  if (c1 > ViewColumns - 1) c1 = ViewColumns - 1;
  if (HiddenInSpan(c0, c1, std::max(h1, h2), W.High)) return;
  for (Longint c = c0; c <= c1; ++c) ColumnEntry(W, c, h1 + (c - x1) * (h2 - h1) / (x2 - x1));
}

Byte Shade(double h) {
  Longint s = Nearest(h);
  return static_cast<Byte>(std::clamp<Longint>(s, 0, 31));
}

void DrawWalls() {
  const Byte He = Models::Map.He;
  for (int c = 0; c < ViewColumns; ++c) {
    if (nearTexel[c] == nullptr) continue;
    const double h = nearH[c];
    const Longint top = nearIsHigh[c] ? Ceil(100 - He * h) : Ceil(100 - 2 * h);
    ColGraph::TexturedVertLine(static_cast<Integer>(c), top, Floor(100 + h), nearLevel[c], nearCountY[c],
                               Shade(h), 0, 199, nearTexel[c]);
    if (!nearIsHigh[c] && highTexel[c] != nullptr) {
      const double hh = highH[c];
      ColGraph::TexturedVertLine(static_cast<Integer>(c), Ceil(100 - He * hh), Floor(100 + hh),
                                 highLevel[c], highCountY[c], Shade(hh), 0, Floor(100 - 2 * nearH[c]),
                                 highTexel[c]);
    }
  }
}

void FlushWalls() {
  if (WallsDrawn) return;
  DrawWalls();
  WallsDrawn = true;
  DrawStars();
}

inline void Put(Longint x, Longint y, Byte c) {
  if (x >= 0 && x < 320 && y >= 0 && y < 200) ColGraph::Buffer[y * 320 + x] = c;
}

// Ground line (flat lines, finish sides) with its ramp.
void GroundLine(const TEnd& A, const TEnd& B, Byte Base) {
  Step(A.x, A.h, A.h, B.x, B.h, B.h, [&](Longint c, double, double h) {
    if (c < 0 || c >= ViewColumns) return;
    if (!(h > nearH[c] && h < 10000)) return;
    const Longint r = Nearest(h);
    Put(c, 100 + r, FogColor(Base, r));
  });
}

void ArchLine(const TEnd& A, const TEnd& B, Byte Kind) {
  if (-2 * A.h >= -1 || -2 * B.h >= -1) return;
  // Posts at the free ends; a depth-clipped end has none (its real end lies behind the eye).
  const TEnd* Ends[2] = {&A, &B};
  const Byte Marks[2] = {Models::kEnd1, Models::kEnd2};
  for (int i = 0; i < 2; ++i) {
    const TEnd& E = *Ends[i];
    if (!(Kind & Marks[i]) || E.Clipped) continue;
    const Longint x = Nearest(E.x);
    if (x < 0 || x >= ViewColumns || !(E.h > nearH[x])) continue;
    const Byte col = FogColor(119, Floor(E.h));
    Longint y1 = Nearest(101 - 2 * E.h), y2 = Floor(100 + E.h);
    if (y1 < 0) y1 = 0;
    if (y2 > 199) y2 = 199;
    for (Longint y = y1; y <= y2; ++y) ColGraph::Buffer[y * 320 + x] = col;
    nearH[x] = E.h;
  }
  Step(A.x, -2 * A.h, A.h, B.x, -2 * B.h, B.h, [&](Longint c, double, double h) {
    if (c < 0 || c >= ViewColumns) return;
    if (!(h > nearH[c] && h < 10000)) return;
    const Byte col = FogColor(119, Nearest(h));
    if (h >= 30) {
      Put(c, Nearest(100.5 - 2 * h), col);
      Put(c, Nearest(101.5 - 2 * h), col);
    } else {
      Put(c, Nearest(-2 * h) + 101, col);
    }
  });
}

TEnd ProjectEnd(double X, double Y, double Z) {
  TEnd E;
  const double a = X - Cx, b = Y - Cy;
  E.d = a * Dx + b * Dy;
  E.u = (a * Dy - b * Dx) * 180;
  E.z = Z;
  return E;
}

void SetCamera() {
  using BusObj::Bus;
  const double A = Bus.Angle, F = Bus.LFor, B = Bus.LBack, W = Bus.LWidth;
  const double ca = Rtl::Cos(A), sa = Rtl::Sin(A);
  if (ViewSide == 1) {
    Cx = Bus.X - B * ca + (W / 2) * sa;
    Cy = Bus.Y - B * sa - (W / 2) * ca;
  } else {
    Cx = Bus.X + F * ca + (W / 2) * sa;
    Cy = Bus.Y + F * sa - (W / 2) * ca;
  }
  switch (ViewSide) {
    case 1: Dx = -ca; Dy = -sa; break;
    case 2: Dx = sa; Dy = -ca; break;
    case 3: Dx = -sa; Dy = ca; break;
    default: Dx = ca; Dy = sa; break;
  }
}

void ResetColumns() {
  for (int c = 0; c < ViewColumns; ++c) {
    nearH[c] = -1;
    highH[c] = -1;
    nearTexel[c] = nullptr;
    highTexel[c] = nullptr;
    nearCountY[c] = highCountY[c] = 1;
    nearLevel[c] = highLevel[c] = 1;
    nearIsHigh[c] = false;
  }
  WallsDrawn = false;
  StarsDrawn = false;
}

void Background() {
  Byte* b = ColGraph::Buffer;
  std::memset(b, SkyColor, 100 * 320);
  for (int row = 100; row <= 115; ++row) std::memset(b + row * 320, 255 - (row - 100) / 2, 320);
  std::memset(b + 116 * 320, GroundColor, 84 * 320);
}

void DrawLines() {
  const Models::TMap& D = *Models::Map.DataL;
  const int n = std::clamp<int>(D.Count, 0, Models::MaxLines);
  // Walls first, whatever the table order, then flat lines and arches in table order.
  for (int i = 0; i < n; ++i) {
    const Models::TLine& L = D.Lines[i];
    if (L.Kind & Models::kFar) continue;
    const Byte base = L.Kind & 3;
    if (base != Models::kWall && base != Models::kHWall) continue;
    TWall W;
    W.E1 = ProjectEnd(L.X1, L.Y1, 0);
    W.E2 = ProjectEnd(L.X2, L.Y2, 0);
    W.u1 = W.E1.u, W.d1 = W.E1.d, W.u2 = W.E2.u, W.d2 = W.E2.d;
    if (!ClipToEye(W.E1, W.E2)) continue;
    W.P = &SlotTexture(L.Texture);
    W.CountX = L.CountX;
    W.CountY = L.CountY;
    W.High = base == Models::kHWall;
    RasteriseWall(W);
  }
  FlushWalls();
  for (int i = 0; i < n; ++i) {
    const Models::TLine& L = D.Lines[i];
    if (L.Kind & Models::kFar) continue;
    const Byte base = L.Kind & 3;
    if (base == Models::kWall || base == Models::kHWall) continue;
    TEnd A = ProjectEnd(L.X1, L.Y1, 0), B = ProjectEnd(L.X2, L.Y2, 0);
    if (!ClipToEye(A, B)) continue;
    if (base == Models::kFlat)
      GroundLine(A, B, 183);
    else
      ArchLine(A, B, L.Kind);
  }
}

void DrawFinish() {
  for (const TSide& S : FinishSides) {
    const double a1 = S.X1 - Cx, b1 = S.Y1 - Cy, a2 = S.X2 - Cx, b2 = S.Y2 - Cy;
    if (!(a1 * a1 + b1 * b1 < 360000) && !(a2 * a2 + b2 * b2 < 360000)) continue;
    TEnd A = ProjectEnd(S.X1, S.Y1, 0), B = ProjectEnd(S.X2, S.Y2, 0);
    if (ClipToEye(A, B)) GroundLine(A, B, 55);
  }
}

// Whether no pixel of an object at (A, B) from the eye can pass the walls of its columns. Its
// segment ends lie within 7.1 units of its place (nibbles up to 15 over 3, turned), so within a
// square of that half size around it in depth and across: every end is deeper than d - 7.1 and
// every pixel falls in the columns of the square's corners (with one column to spare for the
// rounding of a stepped column). When the largest scale there is no more than the nearest wall
// of each of those columns, every pixel would fail the test against it.
bool HiddenObject(double A, double B) {
  if (!SpareHidden) return false;
  constexpr double R = 7.1;
  const double d = A * Dx + B * Dy, l = A * Dy - B * Dx;
  if (!(d - R > 0.3)) return false;
  const double hMax = 250 / (d - R) * (1 + 1e-9);
  double xMin = 1e300, xMax = -1e300;
  for (double dl : {-R, R})
    for (double dd : {-R, R}) {
      const double x = 160 - (l + dl) * 180 / (d + dd);
      xMin = std::min(xMin, x);
      xMax = std::max(xMax, x);
    }
  const Longint c0 = std::max<Longint>(Floor(xMin) - 1, 0), c1 = std::min<Longint>(Ceil(xMax) + 1, ViewColumns - 1);
  for (Longint c = c0; c <= c1; ++c)
    if (!(hMax <= nearH[c])) return false;
  return true;
}

void DrawObjects() {
  const Models::TObjects* O = Models::Map.DataO;
  const Models::TModels* M = Models::Map.DataM;
  if (O == nullptr || M == nullptr) return;
  const int n = std::clamp<int>(O->Count, 0, Models::MaxObjects);
  const int models = std::min<int>(M->Count, Models::MaxModels);
  for (int i = 0; i < n; ++i) {
    const Models::TOneObject Ob = O->Points[i];
    if (Ob.Index >= models) continue;
    const double X = Ob.X, Y = Ob.Y;
    const double a = X - Cx, b = Y - Cy;
    if (!(a * a + b * b < 200000)) continue;
    if (!(std::fabs(a * Dy - b * Dx) - 10 < a * Dx + b * Dy)) continue;
    if (HiddenObject(a, b)) continue;
    const Models::T3DModel& Md = M->Models[Ob.Index];
    const double ct = Rtl::Cos(Ob.Angle), st = Rtl::Sin(Ob.Angle);
    const int segs = std::min<int>(Md.Count, Models::MaxModelLines);
    for (int s = 0; s < segs; ++s) {
      const Models::T3DPoint& p = Md.Lines[s];
      const int nx[2] = {p.X >> 4, p.X & 15}, ny[2] = {p.Y >> 4, p.Y & 15}, nz[2] = {p.Z >> 4, p.Z & 15};
      double wx[2], wy[2], wz[2];
      for (int k = 0; k < 2; ++k) {
        wx[k] = X + (nx[k] * ct - ny[k] * st) / 3;
        wy[k] = Y - (ny[k] * ct + nx[k] * st) / 3;
        wz[k] = nz[k] / 50.0 - 0.2;
      }
      Segment3D(wx[0], wy[0], wz[0], wx[1], wy[1], wz[1]);
    }
  }
}

void DrawOpponent() {
  const BusObj::TBus& R = RacerBus;
  const double ca = Rtl::Cos(R.Angle), sa = Rtl::Sin(R.Angle);
  const double W = R.LWidth, Lf = R.LFor + W, Lb = -(R.LBack + W);
  // Corners: front left, front right, rear right, rear left.
  const double cx[4] = {R.X + Lf * ca + W * sa, R.X + Lf * ca - W * sa, R.X + Lb * ca - W * sa, R.X + Lb * ca + W * sa};
  const double cy[4] = {R.Y + Lf * sa - W * ca, R.Y + Lf * sa + W * ca, R.Y + Lb * sa + W * ca, R.Y + Lb * sa - W * ca};
  auto Near = [&](int k) {
    const double a = cx[k] - Cx, b = cy[k] - Cy;
    return a * a + b * b < 360000;
  };
  auto Edge = [&](int k1, double z1, int k2, double z2) {
    if (Near(k1) || Near(k2)) Segment3D(cx[k1], cy[k1], z1, cx[k2], cy[k2], z2);
  };
  for (int k = 0; k < 4; ++k) Edge(k, 0.1, (k + 1) % 4, 0.1);
  for (int k = 0; k < 4; ++k) Edge(k, -0.07, (k + 1) % 4, -0.07);
  for (int k = 0; k < 4; ++k) Edge(k, 0.1, k, -0.07);
}

}  // namespace

void Segment3D(double X1, double Y1, double Z1, double X2, double Y2, double Z2) {
  TEnd A = ProjectEnd(X1, Y1, Z1), B = ProjectEnd(X2, Y2, Z2);
  if (!ClipToEye(A, B)) return;
  const double r1 = 2500 * A.z / A.d, r2 = 2500 * B.z / B.d;
  Step(A.x, r1, A.h, B.x, r2, B.h, [&](Longint c, double r, double h) {
    if (c < 0 || c >= ViewColumns) return;
    if (!(h > nearH[c] && h < 10000)) return;
    const Byte col = FogColor(183, Nearest(h));
    auto Set = [&](Longint y) {
      if (y < 0 || y > 199) return;
      Byte& old = ColGraph::Buffer[y * 320 + c];
      if (old >= 183 && old <= 191 && !(old > col)) return;
      old = col;
    };
    if (h >= 30) {
      Set(Nearest(r + 99.5));
      Set(Nearest(r + 100.5));
    } else {
      Set(Nearest(r + 100));
    }
  });
}

}  // namespace View

void DrawFrame() {
  using namespace View;
  if (ColGraph::Buffer == nullptr || Models::Map.DataL == nullptr) return;
  Background();
  SetCamera();
  ResetColumns();
  DrawLines();
  DrawFinish();
  DrawObjects();
  if (TrRacer != nullptr && TrRacer->Bus < 5) DrawOpponent();
  if (BusObj::Weather == BusObj::wSnow)
    DrawSnow();
  else if (BusObj::Weather == BusObj::wRain)
    DrawRain();
  BusObj::ShowDevice(BusObj::Tahometr);
  BusObj::ShowDevice(BusObj::Spidometr);
  if (IsRule) DrawCockpit(100, 155);
  if (IsTime >= 1) DrawClock();
}

}  // namespace Vorkat
