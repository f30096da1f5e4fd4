// The race view's effects: the race palette with the sky of the time of day and the fog ramps,
// the shading table of the walls, the grey mode, the star field, snow and rain.
#include <algorithm>
#include <cmath>

#include "game/view3d_internal.h"
#include "graphics/colgraph.h"
#include "pictures/pictures.h"

namespace Vorkat {

namespace {

using ColGraph::TRGB;

TRGB SkyRGB() {
  switch (Night) {
    case 0: return {42, 42, 42};
    case 1: return BusObj::Weather != BusObj::wNormal ? TRGB{42, 52, 52} : TRGB{32, 63, 63};
    case 2: return {0, 10, 21};
    default: return {0, 0, 0};
  }
}

// The sky in the cube's levels (red, green 0..6, blue 0..3).
void FogLevels(int& Rf, int& Gf, int& Bf) {
  switch (Night) {
    case 0: Rf = 4, Gf = 4, Bf = 2; break;
    case 1:
      // The day's blue is the cube level nearest the sky's blue: 63 is level 3, 52 level 2.
      if (BusObj::Weather != BusObj::wNormal)
        Rf = 4, Gf = 5, Bf = 2;
      else
        Rf = 3, Gf = 6, Bf = 3;
      break;
    case 2: Rf = 0, Gf = 1, Bf = 1; break;
    default: Rf = Gf = Bf = 0; break;
  }
}

void SetEntry(int m, int R, int G, int B) {
  ColGraph::SetRGB(static_cast<Byte>(m), static_cast<Byte>(R), static_cast<Byte>(G), static_cast<Byte>(B));
}

void Ramps(const TRGB& S) {
  const Models::TMap& D = *Models::Map.DataL;
  const TRGB c0{D.R[0], D.G[0], D.B[0]}, c1{D.R[1], D.G[1], D.B[1]}, c2{D.R[2], D.G[2], D.B[2]};
  // Mix of a map colour (weight A) and the sky (weight B), shifted right by Sh.
  auto Mix = [&](int m, const TRGB& c, int A, int B, int Sh) {
    SetEntry(m, (A * c.R + B * S.R) >> Sh, (A * c.G + B * S.G) >> Sh, (A * c.B + B * S.B) >> Sh);
  };
  if (Night != 1) {
    for (int m = 247; m <= 255; ++m) Mix(m, c0, 255 - m, m - 247, 3);
    for (int m = 183; m <= 191; ++m) Mix(m, c1, 191 - m, m - 183, 3);
    for (int m = 119; m <= 127; ++m) Mix(m, c2, 127 - m, m - 119, 3);
    for (int m = 55; m <= 63; ++m)
      SetEntry(m, (S.R * (m - 55)) >> 3, (S.G * (m - 55) + 32 * (63 - m)) >> 3, (S.B * (m - 55) + 32 * (63 - m)) >> 3);
  } else {
    for (int m = 247; m <= 255; ++m) SetEntry(m, c0.R, c0.G, c0.B);
    for (int m = 183; m <= 188; ++m) SetEntry(m, c1.R, c1.G, c1.B);
    for (int m = 189; m <= 191; ++m) Mix(m, c1, 193 - m, m - 189, 2);
    for (int m = 119; m <= 124; ++m) SetEntry(m, c2.R, c2.G, c2.B);
    for (int m = 125; m <= 127; ++m) Mix(m, c2, 129 - m, m - 125, 2);
    for (int m = 55; m <= 60; ++m) SetEntry(m, 0, 32, 32);
    for (int m = 61; m <= 63; ++m)
      SetEntry(m, (S.R * (m - 61)) >> 2, (S.G * (m - 61) + 32 * (65 - m)) >> 2, (S.B * (m - 61) + 32 * (65 - m)) >> 2);
  }
}

void ShadingTable() {
  int f[3];
  FogLevels(f[0], f[1], f[2]);
  for (int c = 0; c < 256; ++c) {
    const int v[3] = {c & 7, (c >> 3) & 7, c >> 6};
    for (int s = 0; s < 32; ++s) {
      int o[3];
      Byte e;
      if (Night == 1) {
        if (s >= 2) {
          ColGraph::Dark[c][s] = static_cast<Byte>(c);
          continue;
        }
        for (int k = 0; k < 3; ++k) o[k] = ((s + 2) * v[k] + (2 - s) * f[k]) >> 2;
      } else if (Night == 2) {
        if (s >= 9) {
          ColGraph::Dark[c][s] = static_cast<Byte>(c);
          continue;
        }
        for (int k = 0; k < 3; ++k) o[k] = (s * v[k] + (8 - s) * f[k]) >> 3;
      } else {
        if (s <= 1) {
          ColGraph::Dark[c][s] = SkyColor;
          continue;
        }
        if (s >= 19) {
          ColGraph::Dark[c][s] = static_cast<Byte>(c);
          continue;
        }
        for (int k = 0; k < 3; ++k) o[k] = ((s - 2) * v[k] + (18 - s) * f[k]) >> 4;
      }
      e = static_cast<Byte>(o[0] + 8 * o[1] + 64 * o[2]);
      ColGraph::Dark[c][s] = e;
    }
  }
}

// Ramp pixel of scale h with the depth test against painted pixels: a flake or drop never
// covers a nearer painted line, object or arch. True when the pixel may be set.
bool RampAllows(Byte Old, Byte New) {
  if (Old >= 183 && Old <= 191) return Old > New;
  if (Old >= 119 && Old <= 127) return Old + 64 > New;
  return true;
}

Byte RampColor(double h) {
  Longint g = Rtl::Round(h);
  // h <= 250 / 0.3 here, so the product stays small.
  g *= (Night == 1 ? 4 : 2);
  g = std::clamp<Longint>(g, 0, 35);
  return static_cast<Byte>(183 + 8 - g / 4);
}

// Visibility of a particle pixel against the walls of its column.
inline bool Visible(int px, int py, double h) {
  return nearH[px] < h || (highH[px] < h && py < 100 - 2 * nearH[px]);
}

// One flake (Disc) or drop of a particle; true when at least one pixel passed the visibility test.
bool DrawFlake(double x, double y, double z, bool Disc) {
  if (z <= -1) return false;
  const double a = x - Cx, b = y - Cy;
  const double d = a * Dx + b * Dy;
  if (!(d > 0.3)) return false;
  const double h = 250 / d;
  const long cx = 160 - static_cast<long>(Rtl::Round((a * Dy - b * Dx) * 180 / d));
  const long cy = static_cast<long>(Rtl::Round(-z * 250 / d)) + 100;
  const Byte col = RampColor(h);
  bool drawn = false;
  Byte* buf = ColGraph::Buffer;
  if (Disc) {
    const long r = Rtl::Round(3 / d);
    const long x0 = std::max(cx - r, 0L), x1 = std::min(cx + r, 319L);
    const long y0 = std::max(cy - r, 0L), y1 = std::min(cy + r, 199L);
    for (long py = y0; py <= y1; ++py)
      for (long px = x0; px <= x1; ++px) {
        if ((px - cx) * (px - cx) + (py - cy) * (py - cy) > r * r) continue;
        if (!Visible(static_cast<int>(px), static_cast<int>(py), h)) continue;
        drawn = true;
        Byte& old = buf[py * 320 + px];
        if (RampAllows(old, col)) old = col;
      }
  } else {
    if (cx < 0 || cx > 319) return false;
    const long L = Rtl::Round(6 / d);
    const long y0 = std::max(cy - L, 0L), y1 = std::min(cy + L, 199L);
    for (long py = y0; py <= y1; ++py) {
      if (!Visible(static_cast<int>(cx), static_cast<int>(py), h)) continue;
      drawn = true;
      Byte& old = buf[py * 320 + cx];
      if (RampAllows(old, col)) old = SkyColor;
    }
  }
  return drawn;
}

// Draws the five flakes of every particle, lets the drawn ones fall and places spent ones anew.
void MoveParticles(bool Snow) {
  using BusObj::Bus;
  constexpr double Pi2 = 2 * 3.14159265358979323846;
  for (TParticle& P : Particles) {
    const double x = P.X, y = P.Y, z = P.Z;
    DrawFlake(x - 1, y - 1, z - 1, Snow);
    DrawFlake(x + 1, y + 1, z - 1, Snow);
    DrawFlake(x + 1, y - 1, z + 1, Snow);
    DrawFlake(x - 1, y + 1, z + 1, Snow);
    // The height as stored (4 bytes) decides whether the particle is spent.
    P.Z = static_cast<float>(DrawFlake(x, y, z, Snow) ? z - 0.1 - 0.1 * Rtl::Random() : -1);
    if (P.Z > -1) continue;
    const bool Against = Snow && ((Bus.Speed < 0 && ViewSide != 1) || (Bus.Speed >= 0 && ViewSide == 1));
    double rho, alpha;
    if (Against) {
      const double r = Rtl::Random();
      rho = 5 + 195 * (r * r);
      alpha = Pi2 * Rtl::Random();
      P.X = static_cast<float>(Cx + rho * Rtl::Cos(alpha));
      P.Y = static_cast<float>(Cy + rho * Rtl::Sin(alpha));
      P.Z = static_cast<float>(0.8 * rho * Rtl::Random());
    } else {
      const double r = Rtl::Random();
      rho = 200 * (r * r);
      alpha = Pi2 * Rtl::Random();
      P.X = static_cast<float>(Cx + rho * Rtl::Cos(alpha));
      P.Y = static_cast<float>(Cy + rho * Rtl::Sin(alpha));
      P.Z = static_cast<float>(0.4 * rho * Rtl::Random());
    }
  }
}

}  // namespace

void SetupRacePalette() {
  Pictures::SetPalette7x7x4();
  Pictures::SetAllPalette();
  const TRGB S = SkyRGB();
  ColGraph::SetRGB(SkyColor, S.R, S.G, S.B);
  if (Models::Map.DataL != nullptr) Ramps(S);
  ShadingTable();
  if (IsGray) PaletteToGray();
}

void PaletteToGray() {
  for (int c = 0; c < 256; ++c) {
    const TRGB p = ColGraph::Palette[c];
    const Byte v = static_cast<Byte>((p.R + p.G + p.B + 2) / 3);
    ColGraph::SetRGB(static_cast<Byte>(c), v, v, v);
  }
}

void InitParticles() {
  for (TParticle& P : Particles) P = TParticle{0, 0, -1};
}

void DrawStars() {
  if (StarsDrawn) return;
  if ((Night != 2 && Night != 3) || BusObj::Weather != BusObj::wNormal) return;
  constexpr double Pi = 3.14159265358979323846;
  const double He = Models::Map.He;
  for (const TStar& S : Stars) {
    const double phi = S.A * Pi / 16384 - BusObj::Bus.Angle;
    const double c = Rtl::Cos(phi);
    if (!(c > 0.7)) continue;
    const Longint x = Rtl::Round(175 * Rtl::Sin(phi) / c) + 160;
    if (x < 0 || x > 319) continue;
    if (S.Y < 100 - He * highH[x] - 1 && S.Y < 100 - 2 * nearH[x] - 1) ColGraph::PutPixel(static_cast<Integer>(x), S.Y, 246);
  }
  StarsDrawn = true;
}

void DrawSnow() {
  using BusObj::Bus;
  MoveParticles(true);
  if (!(ViewSide == 1 && Bus.Speed > 0)) return;
  // Snow settles on the rear window, denser towards the bottom.
  const double k = 5 * Bus.Speed * Bus.Speed;
  const long long r0 = k < 1e6 ? 204 - static_cast<long long>(Rtl::Round(k)) : -1;
  if (r0 > 199) return;
  Byte* buf = ColGraph::Buffer;
  for (Longint p = static_cast<Longint>(std::max<long long>(r0, 0) * 320); p <= 63999; ++p)
    if (Rtl::Random(65535 - p) < 100) buf[p] = 246;
}

void DrawRain() { MoveParticles(false); }

}  // namespace Vorkat
