// The default tracks: see tracks.h.
#include "content/tracks/tracks.h"

#include <array>
#include <set>
#include <tuple>

namespace Tracks {

using Models::TLine;
using Models::TMap;
using Rtl::Byte;
using Rtl::Integer;

namespace {

constexpr double Pi = 3.14159265358979323846;

// Texture slots every track names (files of the ready game folder's textures\).
const char* const TextureNames[16] = {"BRICK.txr",  "STONE.txr",  "COBBLE.txr", "STONEBRK.txr",
                                      "MOSSY.txr",  "WOOD.txr",   "PLANKS.txr", "SAND.txr",
                                      "SANDSTN.txr", "GRASS.txr", "DIRT.txr",   "GRAVEL.txr",
                                      "ICE.txr",    "STEEL.txr",  "GLASS.txr",  "DESERT.txr"};
enum Tex : Byte { tBrick, tStone, tCobble, tStoneBrk, tMossy, tWood, tPlanks, tSand, tSandstn, tGrass,
                  tDirt, tGravel, tIce, tSteel, tGlass, tDesert };

// Models of the library, by index.
enum Mod : Byte { mTree, mLamp, mStop, mHouse, mBush, mFir };

Integer Clamp(double v) {
  const Rtl::Longint r = Rtl::Round(v);
  return static_cast<Integer>(r < 0 ? 0 : (r > Models::MaxCoord ? Models::MaxCoord : r));
}

// A road centre line made like a turtle's path: straight pieces and arcs, points about every
// Step metres. Headings follow the bus: direction (cos a, sin a).
struct TPath {
  std::vector<TPointD> P;
  double A = 0;
  double Step = 8;

  TPath(double X, double Y, double Heading) : A(Heading) { P.push_back({X, Y}); }
  void Straight(double Len) {
    int n = static_cast<int>(Len / Step);
    if (n < 1) n = 1;
    const double d = Len / n;
    for (int i = 0; i < n; ++i) {
      const TPointD& L = P.back();
      P.push_back({L.X + Rtl::Cos(A) * d, L.Y + Rtl::Sin(A) * d});
    }
  }
  // Turn by Deg degrees (positive: the heading grows) on an arc of radius R.
  void Turn(double Deg, double R) {
    if (Deg > -1 && Deg < 1) return;
    const double Total = Deg * Pi / 180;
    const double Len = (Total < 0 ? -Total : Total) * R;
    int n = static_cast<int>(Len / Step) + 1;
    if (n < 2) n = 2;
    const double dA = Total / n;
    const double Chord = 2 * R * Rtl::Sin((dA < 0 ? -dA : dA) / 2);
    for (int i = 0; i < n; ++i) {
      const double Mid = A + dA / 2;
      const TPointD& L = P.back();
      P.push_back({L.X + Rtl::Cos(Mid) * Chord, L.Y + Rtl::Sin(Mid) * Chord});
      A += dA;
    }
  }
};

struct TBuilder {
  TMap& M;
  Models::TObjects& O;
  std::set<std::tuple<int, int, int, int, int, int, int, int>> Keys;

  TBuilder() : M(*Models::Map.DataL), O(*Models::Map.DataO) {}

  static int Rank(Byte Kind) {
    switch (Kind & 3) {
      case Models::kWall: return 0;
      case Models::kHWall: return 1;
      case Models::kFlat: return 2;
      default: return 3;
    }
  }

  // Adds a line; the repetition counts of a line that would compare equal to one already there
  // are moved on until it is unique, so the saved order never depends on the sort's swaps.
  void Line(Integer X1, Integer Y1, Integer X2, Integer Y2, Byte Kind, Byte Texture, int CountX, int CountY) {
    if (X1 == X2 && Y1 == Y2) return;
    if (M.Count >= Models::MaxLines) return;
    if (CountX < 1) CountX = 1;
    if (CountX > 99) CountX = 99;
    if (CountY < 1) CountY = 1;
    if (CountY > 99) CountY = 99;
    auto KeyOf = [&](int cx, int cy) {
      return std::make_tuple(Rank(Kind), X1 & 255, Y1 & 255, X2 & 255, Y2 & 255, int(Texture), cx, cy);
    };
    int Tries = 0;
    while (Keys.count(KeyOf(CountX, CountY)) && Tries < 99 * 99) {
      CountX = CountX % 99 + 1;
      if (++Tries % 99 == 0) CountY = CountY % 99 + 1;
    }
    Keys.insert(KeyOf(CountX, CountY));
    TLine& L = M.Lines[M.Count++];
    L.X1 = X1;
    L.Y1 = Y1;
    L.X2 = X2;
    L.Y2 = Y2;
    L.Kind = Kind;
    L.Texture = Texture;
    L.CountX = static_cast<Byte>(CountX);
    L.CountY = static_cast<Byte>(CountY);
  }

  // A wall piece with its texture repeated about every 4 metres.
  void Wall(Integer X1, Integer Y1, Integer X2, Integer Y2, Byte Kind, Byte Texture, int CountY = 1) {
    const double dx = X2 - X1, dy = Y2 - Y1;
    const double Len = Rtl::Sqrt(dx * dx + dy * dy);
    Line(X1, Y1, X2, Y2, Kind, Texture, Rtl::Round(Len / 4) + 1, CountY);
  }

  void Object(Byte Index, double X, double Y, double Angle) {
    if (O.Count >= Models::MaxObjects) return;
    if (X < 0 || Y < 0 || X > Models::MaxCoord || Y > Models::MaxCoord) return;
    Models::TOneObject& Ob = O.Points[O.Count++];
    Ob.Index = Index;
    Ob.X = Clamp(X);
    Ob.Y = Clamp(Y);
    Ob.Angle = Angle;
  }
};

// The two sides of a road along the centre line C, HW metres off it, as whole-metre points.
// Side +1 is to the left of the direction of travel (the side the heading grows towards).
std::vector<std::array<Integer, 2>> Side(const std::vector<TPointD>& C, double HW, int Sign) {
  std::vector<std::array<Integer, 2>> S;
  const std::size_t n = C.size();
  for (std::size_t i = 0; i < n; ++i) {
    // Unit normals of the pieces before and after the point; the offset follows their bisector
    // and is lengthened so that both pieces keep the full distance.
    auto Normal = [&](std::size_t a, std::size_t b) {
      const double dx = C[b].X - C[a].X, dy = C[b].Y - C[a].Y;
      const double l = Rtl::Sqrt(dx * dx + dy * dy);
      return TPointD{-dy / l, dx / l};
    };
    TPointD n1 = Normal(i == 0 ? 0 : i - 1, i == 0 ? 1 : i);
    TPointD n2 = Normal(i + 1 < n ? i : n - 2, i + 1 < n ? i + 1 : n - 1);
    TPointD b{n1.X + n2.X, n1.Y + n2.Y};
    const double bl = Rtl::Sqrt(b.X * b.X + b.Y * b.Y);
    b = {b.X / bl, b.Y / bl};
    const double k = HW / (b.X * n2.X + b.Y * n2.Y);
    const std::array<Integer, 2> p{Clamp(C[i].X + Sign * b.X * k), Clamp(C[i].Y + Sign * b.Y * k)};
    if (S.empty() || S.back() != p) S.push_back(p);
  }
  return S;
}

struct TRoadStyle {
  Byte Kind = Models::kWall;
  Byte TexLeft = tBrick, TexRight = tBrick;
  int CountY = 1;
  bool EdgeLines = false;   // painted lines one metre inside both walls
  int ArchEvery = 0;        // an arch across the road at every n-th point of the sides (0: none)
  Byte ArchTex = tSteel;
};

// Walls along both sides of the centre line, closed across both ends, with the optional
// painted edge lines and arches. Returns the two sides.
void Road(TBuilder& B, const std::vector<TPointD>& C, double HW, const TRoadStyle& St) {
  const auto L = Side(C, HW, +1), R = Side(C, HW, -1);
  for (std::size_t i = 0; i + 1 < L.size(); ++i)
    B.Wall(L[i][0], L[i][1], L[i + 1][0], L[i + 1][1], St.Kind, St.TexLeft, St.CountY);
  for (std::size_t i = 0; i + 1 < R.size(); ++i)
    B.Wall(R[i][0], R[i][1], R[i + 1][0], R[i + 1][1], St.Kind, St.TexRight, St.CountY);
  B.Wall(L.front()[0], L.front()[1], R.front()[0], R.front()[1], St.Kind, St.TexLeft, St.CountY);
  B.Wall(L.back()[0], L.back()[1], R.back()[0], R.back()[1], St.Kind, St.TexRight, St.CountY);
  if (St.EdgeLines) {
    const auto EL = Side(C, HW - 1, +1), ER = Side(C, HW - 1, -1);
    for (std::size_t i = 0; i + 1 < EL.size(); i += 2)
      B.Line(EL[i][0], EL[i][1], EL[i + 1][0], EL[i + 1][1], Models::kFlat, 0, 1, 1);
    for (std::size_t i = 0; i + 1 < ER.size(); i += 2)
      B.Line(ER[i][0], ER[i][1], ER[i + 1][0], ER[i + 1][1], Models::kFlat, 0, 1, 1);
  }
  if (St.ArchEvery > 0 && L.size() == R.size())
    for (std::size_t i = St.ArchEvery; i + St.ArchEvery < L.size(); i += St.ArchEvery)
      B.Line(L[i][0], L[i][1], R[i][0], R[i][1], Models::kArc, St.ArchTex, 3, 1);
}

// Objects beside the road, Off metres outside its centre line, every Every metres on
// alternating sides; models taken in turn from Kinds.
void Roadside(TBuilder& B, const std::vector<TPointD>& C, double Off, double Every,
              const std::vector<Byte>& Kinds) {
  double Along = 0, Next = Every / 2;
  int k = 0;
  for (std::size_t i = 0; i + 1 < C.size(); ++i) {
    const double dx = C[i + 1].X - C[i].X, dy = C[i + 1].Y - C[i].Y;
    const double l = Rtl::Sqrt(dx * dx + dy * dy);
    while (Next <= Along + l) {
      const double t = (Next - Along) / l;
      const double s = (k % 2 == 0) ? 1 : -1;
      const double x = C[i].X + dx * t - dy / l * Off * s;
      const double y = C[i].Y + dy * t + dx / l * Off * s;
      B.Object(Kinds[static_cast<std::size_t>(k) % Kinds.size()], x, y, 0.25 * k);
      ++k;
      Next += Every;
    }
    Along += l;
  }
}

// The index of the centre point Metres along the line.
std::size_t At(const std::vector<TPointD>& C, double Metres) {
  double Along = 0;
  for (std::size_t i = 0; i + 1 < C.size(); ++i) {
    if (Along >= Metres) return i;
    const double dx = C[i + 1].X - C[i].X, dy = C[i + 1].Y - C[i].Y;
    Along += Rtl::Sqrt(dx * dx + dy * dy);
  }
  return C.size() - 1;
}

// The length of the centre line in metres.
double Length(const std::vector<TPointD>& C) {
  double Total = 0;
  for (std::size_t i = 0; i + 1 < C.size(); ++i) {
    const double dx = C[i + 1].X - C[i].X, dy = C[i + 1].Y - C[i].Y;
    Total += Rtl::Sqrt(dx * dx + dy * dy);
  }
  return Total;
}

// Start pose on the centre line's point StartIndex (heading kept to the map file's steps of
// pi/128); the finish a square of Size metres around the centre 45 metres before the road ends.
void StartAndFinish(TTrack& T, std::size_t StartIndex, double Heading, int Size) {
  TMap& M = *Models::Map.DataL;
  const std::size_t StopIndex = At(T.Centre, Length(T.Centre) - 45);
  M.Start.X = Clamp(T.Centre[StartIndex].X);
  M.Start.Y = Clamp(T.Centre[StartIndex].Y);
  // The bus's heading is the stored angle with the opposite sign; a step of the heading byte.
  int A = Rtl::Round(-Heading * 128 / Pi) % 256;
  if (A < 0) A += 256;
  M.Start.Angle = A * Pi / 128;
  T.Stop = T.Centre[StopIndex];
  M.Finish.X1 = Clamp(T.Stop.X - Size / 2.0);
  M.Finish.Y1 = Clamp(T.Stop.Y - Size / 2.0);
  M.Finish.X2 = Clamp(T.Stop.X + Size / 2.0);
  M.Finish.Y2 = Clamp(T.Stop.Y + Size / 2.0);
}

void Colours(Byte R0, Byte G0, Byte B0, Byte R1, Byte G1, Byte B1, Byte R2, Byte G2, Byte B2) {
  TMap& M = *Models::Map.DataL;
  M.R[0] = R0; M.G[0] = G0; M.B[0] = B0;
  M.R[1] = R1; M.G[1] = G1; M.B[1] = B1;
  M.R[2] = R2; M.G[2] = G2; M.B[2] = B2;
}

void Clear() {
  TMap& M = *Models::Map.DataL;
  M = TMap{};
  Models::Map.DataO->Count = 0;
  FillModels(*Models::Map.DataM);
  for (int i = 0; i < 16; ++i) Models::Map.TxrNames[i] = TextureNames[i];
  Models::Map.He = 10;
  Models::Map.DefTex = 0;
  Models::Map.DefY = 1;
  Models::Map.IsRec = false;
}

// ---------------------------------------------------------------------------------------------
// A short training road: a straight, a right bend, a straight, a gentle left bend, the finish.
TTrack Training() {
  TTrack T;
  T.FileName = "training.rc";
  T.HalfWidth = 8;
  TPath P(1000, 5000, 0);
  P.Straight(140);
  P.Turn(90, 70);
  P.Straight(100);
  P.Turn(-90, 90);
  P.Straight(120);
  T.Centre = P.P;
  TBuilder B;
  TRoadStyle St;
  St.TexLeft = tBrick;
  St.TexRight = tStone;
  St.EdgeLines = true;
  Road(B, T.Centre, T.HalfWidth, St);
  Roadside(B, T.Centre, T.HalfWidth + 6, 25, {mTree, mLamp, mBush, mFir});
  StartAndFinish(T, At(T.Centre, 20), 0, 16);
  Models::Map.He = 10;
  Colours(14, 24, 10, 40, 40, 36, 50, 30, 18);
  return T;
}

// A town: high walls of houses along a street with bends, arches over it, lamps and a stop.
TTrack Town() {
  TTrack T;
  T.FileName = "town.rc";
  T.HalfWidth = 9;
  TPath P(3000, 3000, Pi / 2);
  P.Step = 10;
  P.Straight(200);
  P.Turn(-90, 40);
  P.Straight(240);
  P.Turn(90, 50);
  P.Straight(160);
  P.Turn(90, 45);
  P.Straight(200);
  P.Turn(-90, 60);
  P.Straight(150);
  T.Centre = P.P;
  TBuilder B;
  TRoadStyle St;
  St.Kind = Models::kHWall;
  St.TexLeft = tStoneBrk;
  St.TexRight = tSandstn;
  St.CountY = 3;
  St.ArchEvery = 9;
  St.ArchTex = tSteel;
  Road(B, T.Centre, T.HalfWidth, St);
  // A stop and lamps in the recesses behind the houses' fronts are not seen; they stand by
  // the far ends instead, where the street is closed.
  Roadside(B, T.Centre, T.HalfWidth + 4, 40, {mHouse, mLamp, mStop, mHouse});
  StartAndFinish(T, At(T.Centre, 25), Pi / 2, 18);
  Models::Map.He = 14;
  Colours(22, 22, 24, 44, 40, 30, 48, 20, 16);
  return T;
}

// A winding country road through fields, fenced with planks, trees along it.
TTrack Country() {
  TTrack T;
  T.FileName = "country.rc";
  T.HalfWidth = 8;
  TPath P(6000, 2000, 0);
  P.Step = 8;
  P.Straight(80);
  const double Bends[][2] = {{40, 120}, {-70, 100}, {50, 140}, {-30, 200}, {80, 90}, {-60, 110},
                             {-40, 150}, {70, 100}, {-70, 130}};
  for (const auto& b : Bends) {
    P.Turn(b[0], b[1]);
    P.Straight(60);
  }
  // Back to heading east for the finish straight.
  double Deg = -P.A * 180 / Pi;
  P.Turn(Deg, 120);
  P.Straight(120);
  T.Centre = P.P;
  TBuilder B;
  TRoadStyle St;
  St.TexLeft = tPlanks;
  St.TexRight = tWood;
  St.EdgeLines = true;
  Road(B, T.Centre, T.HalfWidth, St);
  Roadside(B, T.Centre, T.HalfWidth + 5, 14, {mTree, mFir, mBush, mTree, mFir});
  Roadside(B, T.Centre, T.HalfWidth + 16, 33, {mFir, mHouse, mTree});
  StartAndFinish(T, At(T.Centre, 20), 0, 16);
  Models::Map.He = 8;
  Colours(16, 30, 10, 36, 30, 20, 40, 40, 44);
  return T;
}

// A dense city: a fenced route through a grid of streets between blocks of tall houses, each
// house a closed outline of short high walls; some three thousand lines.
TTrack City() {
  TTrack T;
  T.FileName = "city.rc";
  T.HalfWidth = 8;
  TPath P(7000, 6000, 0);
  P.Step = 10;
  P.Straight(180);
  P.Turn(90, 30);
  P.Straight(180);
  P.Turn(-90, 30);
  P.Straight(160);
  P.Turn(-90, 30);
  P.Straight(240);
  P.Turn(90, 30);
  P.Straight(140);
  P.Turn(90, 30);
  P.Straight(120);
  P.Turn(-90, 30);
  P.Straight(160);
  T.Centre = P.P;
  TBuilder B;
  TRoadStyle St;
  St.TexLeft = tCobble;
  St.TexRight = tMossy;
  Road(B, T.Centre, T.HalfWidth, St);

  // Houses on a grid around the route, kept well clear of it.
  double MinX = 1e9, MinY = 1e9, MaxX = -1e9, MaxY = -1e9;
  for (const auto& c : T.Centre) {
    MinX = c.X < MinX ? c.X : MinX;
    MinY = c.Y < MinY ? c.Y : MinY;
    MaxX = c.X > MaxX ? c.X : MaxX;
    MaxY = c.Y > MaxY ? c.Y : MaxY;
  }
  auto NearRoute = [&](double x1, double y1, double x2, double y2, double Margin) {
    for (const auto& c : T.Centre)
      if (c.X > x1 - Margin && c.X < x2 + Margin && c.Y > y1 - Margin && c.Y < y2 + Margin) return true;
    return false;
  };
  const Byte HouseTex[] = {tBrick, tStoneBrk, tSandstn, tDesert, tGlass, tSteel, tCobble};
  int n = 0;
  for (int gy = Rtl::Trunc(MinY) - 160; gy < MaxY + 160; gy += 44)
    for (int gx = Rtl::Trunc(MinX) - 160; gx < MaxX + 160; gx += 52) {
      const int w = 30 + (n * 7) % 12, h = 24 + (n * 5) % 10;
      const double x1 = gx, y1 = gy, x2 = gx + w, y2 = gy + h;
      ++n;
      if (NearRoute(x1, y1, x2, y2, T.HalfWidth + 12)) continue;
      const Byte Tex = HouseTex[n % 7];
      // Each side in pieces of about 10 metres, as a street of separate houses would be.
      const Integer X[4] = {Clamp(x1), Clamp(x2), Clamp(x2), Clamp(x1)};
      const Integer Y[4] = {Clamp(y1), Clamp(y1), Clamp(y2), Clamp(y2)};
      for (int s = 0; s < 4; ++s) {
        const int e = (s + 1) % 4;
        const int Pieces = (std::abs(X[e] - X[s]) + std::abs(Y[e] - Y[s])) / 10;
        for (int k = 0; k < Pieces; ++k) {
          const Integer ax = static_cast<Integer>(X[s] + (X[e] - X[s]) * k / Pieces);
          const Integer ay = static_cast<Integer>(Y[s] + (Y[e] - Y[s]) * k / Pieces);
          const Integer bx = static_cast<Integer>(X[s] + (X[e] - X[s]) * (k + 1) / Pieces);
          const Integer by = static_cast<Integer>(Y[s] + (Y[e] - Y[s]) * (k + 1) / Pieces);
          B.Wall(ax, ay, bx, by, Models::kHWall, Tex, 4 + (n + k) % 3);
        }
      }
    }
  Roadside(B, T.Centre, T.HalfWidth + 3, 30, {mLamp, mStop, mLamp, mBush});
  StartAndFinish(T, At(T.Centre, 20), 0, 16);
  Models::Map.He = 16;
  Colours(18, 18, 20, 46, 46, 40, 52, 40, 20);
  return T;
}

// One segment of a model from (x1, y1, z1) to (x2, y2, z2) on the 16-step grid; z 15 is the
// ground, 0 the top.
void Seg(Models::T3DModel& M, int x1, int y1, int z1, int x2, int y2, int z2) {
  if (M.Count >= Models::MaxModelLines) return;
  Models::T3DPoint& P = M.Lines[M.Count++];
  P.X = static_cast<Byte>(x1 << 4 | x2);
  P.Y = static_cast<Byte>(y1 << 4 | y2);
  P.Z = static_cast<Byte>(z1 << 4 | z2);
}

// A closed ring of segments through the points (x, y) at height z.
void Ring(Models::T3DModel& M, std::initializer_list<std::array<int, 2>> Pts, int z) {
  const auto* p = Pts.begin();
  const std::size_t n = Pts.size();
  for (std::size_t i = 0; i < n; ++i)
    Seg(M, p[i][0], p[i][1], z, p[(i + 1) % n][0], p[(i + 1) % n][1], z);
}

}  // namespace

void FillModels(Models::TModels& L) {
  L = Models::TModels{};
  L.Count = 6;
  {
    Models::T3DModel& M = L.Models[mTree];
    M.Name = Rtl::CP("Дерево");
    Seg(M, 7, 7, 15, 7, 7, 8);
    Ring(M, {{{3, 5}}, {{7, 2}}, {{11, 5}}, {{11, 10}}, {{7, 12}}, {{3, 10}}}, 7);
    Ring(M, {{{4, 6}}, {{7, 4}}, {{10, 6}}, {{10, 9}}, {{7, 11}}, {{4, 9}}}, 3);
    for (const auto& p : {std::array<int, 2>{3, 5}, {7, 2}, {11, 5}, {11, 10}, {7, 12}, {3, 10}})
      Seg(M, 7, 7, 8, p[0], p[1], 7);
    for (const auto& p : {std::array<int, 2>{4, 6}, {7, 4}, {10, 6}, {10, 9}, {7, 11}, {4, 9}})
      Seg(M, p[0], p[1], 3, 7, 7, 1);
  }
  {
    Models::T3DModel& M = L.Models[mLamp];
    M.Name = Rtl::CP("Фонарь");
    Seg(M, 7, 7, 15, 7, 7, 0);
    Seg(M, 7, 7, 0, 12, 7, 0);
    Seg(M, 12, 7, 0, 12, 7, 2);
    Seg(M, 11, 6, 2, 13, 8, 2);
    Seg(M, 11, 8, 2, 13, 6, 2);
    Seg(M, 6, 6, 15, 8, 8, 15);
    Seg(M, 6, 8, 15, 8, 6, 15);
  }
  {
    Models::T3DModel& M = L.Models[mStop];
    M.Name = Rtl::CP("Остановка");
    for (const auto& p : {std::array<int, 2>{1, 3}, {14, 3}, {1, 12}, {14, 12}}) Seg(M, p[0], p[1], 15, p[0], p[1], 4);
    Ring(M, {{{0, 2}}, {{15, 2}}, {{15, 13}}, {{0, 13}}}, 4);
    Ring(M, {{{0, 2}}, {{15, 2}}, {{15, 13}}, {{0, 13}}}, 3);
    for (int x = 3; x <= 12; x += 3) Seg(M, x, 12, 15, x, 12, 4);  // the back wall's frame
    Seg(M, 1, 12, 9, 14, 12, 9);
    Ring(M, {{{3, 9}}, {{12, 9}}, {{12, 11}}, {{3, 11}}}, 11);  // the bench
    Seg(M, 3, 9, 11, 3, 9, 15);
    Seg(M, 12, 9, 11, 12, 9, 15);
    Ring(M, {{{5, 1}}, {{10, 1}}}, 2);  // the sign
    Seg(M, 7, 1, 15, 7, 1, 2);
  }
  {
    Models::T3DModel& M = L.Models[mHouse];
    M.Name = Rtl::CP("Дом");
    Ring(M, {{{0, 0}}, {{15, 0}}, {{15, 12}}, {{0, 12}}}, 15);
    Ring(M, {{{0, 0}}, {{15, 0}}, {{15, 12}}, {{0, 12}}}, 6);
    for (const auto& p : {std::array<int, 2>{0, 0}, {15, 0}, {15, 12}, {0, 12}}) Seg(M, p[0], p[1], 15, p[0], p[1], 6);
    Seg(M, 0, 6, 0, 15, 6, 0);  // the ridge
    for (const auto& p : {std::array<int, 2>{0, 0}, {0, 12}}) Seg(M, p[0], p[1], 6, 0, 6, 0);
    for (const auto& p : {std::array<int, 2>{15, 0}, {15, 12}}) Seg(M, p[0], p[1], 6, 15, 6, 0);
    Ring(M, {{{3, 0}}, {{6, 0}}}, 9);  // windows on the front
    Ring(M, {{{3, 0}}, {{6, 0}}}, 11);
    Seg(M, 3, 0, 9, 3, 0, 11);
    Seg(M, 6, 0, 9, 6, 0, 11);
    Ring(M, {{{9, 0}}, {{12, 0}}}, 9);
    Ring(M, {{{9, 0}}, {{12, 0}}}, 11);
    Seg(M, 9, 0, 9, 9, 0, 11);
    Seg(M, 12, 0, 9, 12, 0, 11);
    Seg(M, 7, 0, 15, 7, 0, 10);  // the door
    Seg(M, 8, 0, 15, 8, 0, 10);
    Seg(M, 7, 0, 10, 8, 0, 10);
  }
  {
    Models::T3DModel& M = L.Models[mBush];
    M.Name = Rtl::CP("Куст");
    Ring(M, {{{4, 7}}, {{7, 4}}, {{10, 7}}, {{7, 10}}}, 13);
    for (const auto& p : {std::array<int, 2>{4, 7}, {7, 4}, {10, 7}, {7, 10}}) {
      Seg(M, 7, 7, 15, p[0], p[1], 13);
      Seg(M, p[0], p[1], 13, 7, 7, 11);
    }
  }
  {
    Models::T3DModel& M = L.Models[mFir];
    M.Name = Rtl::CP("Ель");
    Seg(M, 7, 7, 15, 7, 7, 12);
    for (int tier = 0; tier < 3; ++tier) {
      const int z = 12 - tier * 4, r = 6 - tier * 2;
      const std::array<std::array<int, 2>, 4> c{{{7 - r, 7}, {7, 7 - r}, {7 + r, 7}, {7, 7 + r}}};
      for (int i = 0; i < 4; ++i) {
        Seg(M, c[i][0], c[i][1], z, c[(i + 1) % 4][0], c[(i + 1) % 4][1], z);
        Seg(M, c[i][0], c[i][1], z, 7, 7, z - 5 < 0 ? 0 : z - 5);
      }
    }
  }
}

int Count() { return 4; }

std::string FileNameOf(int Index) {
  static const char* const Names[4] = {"training.rc", "town.rc", "country.rc", "city.rc"};
  return Names[Index];
}

TTrack Build(int Index) {
  Clear();
  switch (Index) {
    case 0: return Training();
    case 1: return Town();
    case 2: return Country();
    default: return City();
  }
}

}  // namespace Tracks
