// The race palette, the shading table, grey, stars, snow and rain.
#include "game/tests/view/viewtest.h"

namespace viewtest {
namespace {

using ColGraph::Dark;
using ColGraph::Palette;

class Effects : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    // Map colours 0, 1, 2 (a snow race replaces them with its own).
    Models::TMap& D = *Models::Map.DataL;
    const int C[3][3] = {{8, 16, 24}, {40, 48, 56}, {0, 8, 63}};
    for (int i = 0; i < 3; ++i) D.R[i] = C[i][0], D.G[i] = C[i][1], D.B[i] = C[i][2];
  }
  static std::vector<int> Rgb(int I) { return {Palette[I].R, Palette[I].G, Palette[I].B}; }
  RaceView::TOptions Time(int Night, BusObj::TWeather W = BusObj::wNormal, bool Gray = false) {
    RaceView::TOptions O = At(0, 0, 0);
    O.Night = Night;
    O.Weather = W;
    O.Gray = Gray;
    return O;
  }
};

// Sky, ramp ends and the day's flat ground, for every time of day, clear and in snow.
TEST_F(Effects, PaletteRamps) {
  using V = std::vector<int>;
  const struct {
    int Night;
    BusObj::TWeather W;
    int Entry;
    V Want;
  } Cases[] = {
      // Morning: the sky (42, 42, 42); each ramp from its colour to the sky in eighths.
      {0, BusObj::wNormal, 176, {42, 42, 42}},
      {0, BusObj::wNormal, 247, {8, 16, 24}},
      {0, BusObj::wNormal, 251, {25, 29, 33}},
      {0, BusObj::wNormal, 255, {42, 42, 42}},
      {0, BusObj::wNormal, 183, {40, 48, 56}},
      {0, BusObj::wNormal, 191, {42, 42, 42}},
      {0, BusObj::wNormal, 119, {0, 8, 63}},
      {0, BusObj::wNormal, 127, {42, 42, 42}},
      {0, BusObj::wNormal, 55, {0, 32, 32}},
      {0, BusObj::wNormal, 59, {21, 37, 37}},
      {0, BusObj::wNormal, 63, {42, 42, 42}},
      // Day: short fog; the ground is one flat colour.
      {1, BusObj::wNormal, 176, {32, 63, 63}},
      {1, BusObj::wNormal, 247, {8, 16, 24}},
      {1, BusObj::wNormal, 255, {8, 16, 24}},
      {1, BusObj::wNormal, 188, {40, 48, 56}},
      {1, BusObj::wNormal, 189, {40, 48, 56}},
      {1, BusObj::wNormal, 191, {36, 55, 59}},
      {1, BusObj::wNormal, 124, {0, 8, 63}},
      {1, BusObj::wNormal, 127, {16, 35, 63}},
      {1, BusObj::wNormal, 60, {0, 32, 32}},
      {1, BusObj::wNormal, 61, {0, 32, 32}},
      {1, BusObj::wNormal, 63, {16, 47, 47}},
      // Day in snow: the snow's colours and the paler sky.
      {1, BusObj::wSnow, 176, {42, 52, 52}},
      {1, BusObj::wSnow, 247, {48, 48, 48}},
      {1, BusObj::wSnow, 255, {48, 48, 48}},
      {1, BusObj::wSnow, 183, {63, 63, 63}},
      {1, BusObj::wSnow, 191, {52, 57, 57}},
      // Evening and night.
      {2, BusObj::wNormal, 176, {0, 10, 21}},
      {2, BusObj::wNormal, 255, {0, 10, 21}},
      {2, BusObj::wSnow, 247, {48, 48, 48}},
      {2, BusObj::wSnow, 191, {0, 10, 21}},
      {3, BusObj::wNormal, 176, {0, 0, 0}},
      {3, BusObj::wNormal, 63, {0, 0, 0}},
      {3, BusObj::wSnow, 183, {63, 63, 63}},
      // Cube colours stay: 246 white, 245, 80.
      {3, BusObj::wNormal, 246, {63, 63, 63}},
      {1, BusObj::wNormal, 245, {52, 63, 63}},
      {1, BusObj::wNormal, 80, {0, 21, 21}},
  };
  for (const auto& c : Cases) {
    Draw(Time(c.Night, c.W));
    EXPECT_EQ(Rgb(c.Entry), c.Want) << "night " << c.Night << " weather " << int(c.W) << " entry " << c.Entry;
  }
  // A snow race shows the snow's colours and gives the map its own back at the end.
  Draw(Time(2, BusObj::wSnow));
  EXPECT_EQ(Models::Map.DataL->R[0], 48);
  Vorkat::RaceTearDown();
  EXPECT_EQ(Models::Map.DataL->R[0], 8);
  EXPECT_EQ(Models::Map.DataL->B[2], 63);
}

// The shading table for black (0) and white (246) by time of day.
TEST_F(Effects, ShadingTable) {
  const struct {
    int Night;
    BusObj::TWeather W;
    int Color, Shade, Want;
  } Cases[] = {
      // Morning: the two farthest shades are the sky, 2..18 mix into fog (4, 4, 2).
      {0, BusObj::wNormal, 0, 0, 176},   {0, BusObj::wNormal, 0, 1, 176},   {0, BusObj::wNormal, 0, 2, 164},
      {0, BusObj::wNormal, 0, 8, 82},    {0, BusObj::wNormal, 0, 9, 82},    {0, BusObj::wNormal, 0, 18, 0},
      {0, BusObj::wNormal, 0, 19, 0},    {0, BusObj::wNormal, 246, 2, 164}, {0, BusObj::wNormal, 246, 18, 246},
      {0, BusObj::wNormal, 246, 31, 246},
      // Night: fog black.
      {3, BusObj::wNormal, 246, 1, 176}, {3, BusObj::wNormal, 246, 2, 0},   {3, BusObj::wNormal, 246, 8, 82},
      {3, BusObj::wNormal, 246, 9, 82},  {3, BusObj::wNormal, 246, 18, 246}, {3, BusObj::wNormal, 246, 19, 246},
      // Evening: fog (0, 1, 1) over shades 0..8.
      {2, BusObj::wNormal, 246, 0, 72},  {2, BusObj::wNormal, 246, 1, 72},  {2, BusObj::wNormal, 246, 2, 81},
      {2, BusObj::wNormal, 246, 8, 246}, {2, BusObj::wNormal, 246, 9, 246}, {2, BusObj::wSnow, 246, 0, 72},
      // Day: fog (3, 6, 3), or (4, 5, 2) with weather, over shades 0 and 1 only.
      {1, BusObj::wNormal, 0, 0, 89},    {1, BusObj::wNormal, 0, 1, 8},     {1, BusObj::wNormal, 0, 2, 0},
      {1, BusObj::wNormal, 0, 31, 0},    {1, BusObj::wSnow, 0, 0, 82},      {1, BusObj::wRain, 0, 1, 9},
      {1, BusObj::wSnow, 0, 2, 0},
  };
  for (const auto& c : Cases) {
    Draw(Time(c.Night, c.W));
    EXPECT_EQ(Dark[c.Color][c.Shade], c.Want) << "night " << c.Night << " weather " << int(c.W) << " colour "
                                              << c.Color << " shade " << c.Shade;
  }
}

// Grey: every entry grey, the shading table as it was.
TEST_F(Effects, GreyTurnsEveryEntryGreyAndLeavesTheShades) {
  for (int night = 0; night < 4; ++night) {
    SCOPED_TRACE(night);
    Draw(Time(night, BusObj::wSnow));
    std::vector<std::uint8_t> dark(&Dark[0][0], &Dark[0][0] + 256 * 32);
    std::vector<ColGraph::TRGB> pal(Palette, Palette + 256);
    Draw(Time(night, BusObj::wSnow, true));
    EXPECT_TRUE(std::equal(dark.begin(), dark.end(), &Dark[0][0]));
    for (int c = 0; c < 256; ++c) {
      const int v = (pal[c].R + pal[c].G + pal[c].B + 2) / 3;
      ASSERT_EQ(Rgb(c), (std::vector<int>{v, v, v})) << c;
      std::uint8_t r, g, b;
      Platform::GetDac(static_cast<std::uint8_t>(c), r, g, b);
      ASSERT_EQ(r, v);
    }
  }
}

// Stars only in a clear evening or night.
TEST_F(Effects, StarsOnlyInClearEveningAndNight) {
  const struct {
    int Night;
    BusObj::TWeather W;
    bool Stars;
  } Cases[] = {{0, BusObj::wNormal, false}, {1, BusObj::wNormal, false}, {2, BusObj::wNormal, true},
               {3, BusObj::wNormal, true},  {2, BusObj::wSnow, false},   {3, BusObj::wRain, false}};
  for (const auto& c : Cases) {
    Draw(Time(c.Night, c.W));
    int stars = 0;
    for (int i = 0; i < 100 * 320; ++i) stars += ColGraph::Buffer[i] == 246;
    EXPECT_EQ(stars > 0, c.Stars) << c.Night << " " << int(c.W);
  }
  // They turn with the heading, whatever the view: looking left shows the same stars as
  // looking ahead.
  RaceView::TOptions O = Time(3);
  Draw(O);
  std::vector<std::uint8_t> ahead(ColGraph::Buffer, ColGraph::Buffer + 100 * 320);
  O.View = 2;
  Draw(O);
  EXPECT_TRUE(std::equal(ahead.begin(), ahead.end(), ColGraph::Buffer));
}

// Flakes: discs in ramp 183 fogged by depth; nothing at or below the ground or nearer than 0.3;
// a particle whose own flake was not drawn is placed anew in the same frame, a drawn one falls.
TEST_F(Effects, FlakesAndTheirParticles) {
  Draw(Time(1, BusObj::wSnow));  // the camera of a frame, looking along +X
  const double cx = Vorkat::Cx, cy = Vorkat::Cy;
  auto Run = [&](float X, float Y, float Z) {
    // The others behind the eye: not drawn, placed anew after their turn.
    for (auto& P : Vorkat::Particles) P = {static_cast<float>(cx - 50), static_cast<float>(cy), 5};
    Vorkat::Particles[0] = {X, Y, Z};
    std::memset(ColGraph::Buffer, 0, 64000);
    Vorkat::DrawSnow();
  };
  // Own flake 10 ahead at z -0.52: row 113, radius 0 (3 / 10); its two upper companions at
  // z 0.48, the lower two under the ground.
  Run(static_cast<float>(cx + 10), static_cast<float>(cy), -0.52f);
  EXPECT_EQ(Px(160, 113), 183);
  int drawn = 0;
  for (int i = 0; i < 64000; ++i) drawn += ColGraph::Buffer[i] != 0;
  EXPECT_EQ(drawn, 3);
  const float z = Vorkat::Particles[0].Z;
  EXPECT_LE(z, -0.52f - 0.1f + 1e-6f);
  EXPECT_GE(z, -0.52f - 0.2f - 1e-6f);
  // Own flake 0.25 ahead: not drawn, the particle is placed anew (z from 0 up).
  Run(static_cast<float>(cx + 0.25), static_cast<float>(cy), 0.f);
  EXPECT_GE(Vorkat::Particles[0].Z, 0.f);
  EXPECT_NE(Vorkat::Particles[0].X, static_cast<float>(cx + 0.25));
  // A near flake is a disc: radius 3 at depth 1.
  Run(static_cast<float>(cx + 1), static_cast<float>(cy), 0.f);
  EXPECT_EQ(RowsOf(160, 183, 191), (std::vector<int>{97, 98, 99, 100, 101, 102, 103}));
  EXPECT_EQ(RowsOf(162, 183, 191), (std::vector<int>{98, 99, 100, 101, 102}));
}

// Snow settles on the rear window only looking back while moving forward fast enough, from
// row 204 - nearest(5 Speed^2) down; at Speed 8 from row 0.
TEST_F(Effects, RearWindowSnow) {
  const struct {
    int View;
    double Speed;
    int FirstRow;  // 200: none
  } Cases[] = {{1, 0.94, 200}, {1, 0.96, 199}, {1, 2, 184}, {1, 8, 0}, {0, 8, 200}, {1, -3, 200}};
  for (const auto& c : Cases) {
    RaceView::TOptions O = Time(1, BusObj::wSnow);
    O.View = c.View;
    O.HasSpeed = true;
    O.SpeedV = c.Speed;
    Draw(O);
    int first = 200, last = -1;
    for (int p = 0; p < 64000; ++p)
      if (ColGraph::Buffer[p] == 246) first = std::min(first, p / 320), last = p / 320;
    SCOPED_TRACE(c.Speed);
    if (c.FirstRow == 200) {
      EXPECT_EQ(first, 200);
    } else {
      EXPECT_GE(first, c.FirstRow);
      EXPECT_LE(first, c.FirstRow + 12);
      EXPECT_EQ(last, 199);
    }
  }
}

// Rain: streaks in the sky colour, one column wide, falling frame by frame.
TEST_F(Effects, RainStreaks) {
  Draw(Time(1, BusObj::wRain));
  EXPECT_EQ(CountOf(176), 100 * 320);  // the first frame only places the drops
  for (int f = 0; f < 5; ++f) Vorkat::DrawFrame();
  EXPECT_GT(CountOf(176), 100 * 320);
  EXPECT_EQ(CountOf(183, 191), 0);
}

}  // namespace
}  // namespace viewtest
