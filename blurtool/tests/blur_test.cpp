// The blur on small pictures with results worked out by hand, and the fast blur against the plain
// one-pixel-at-a-time loop, byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <vector>

#include "blurtool/blur.h"

namespace {

using Rtl::Byte;
using Rtl::Longint;

struct Pic {
  Longint W, H;
  std::vector<Byte> Px;  // column by column
  Byte& At(Longint x, Longint y) { return Px[x * H + y]; }
};

Pic Uniform(Longint W, Longint H, Byte c) { return {W, H, std::vector<Byte>(W * H, c)}; }

Pic Noise(Longint W, Longint H, std::uint32_t seed) {
  Pic p = Uniform(W, H, 0);
  for (auto& b : p.Px) {
    seed = seed * 134775813u + 1;
    b = static_cast<Byte>(seed >> 24);
  }
  return p;
}

enum class Way { Plain, Fast };

std::vector<Byte> Blur(const Pic& p, Longint R, double S, bool Tor, Way way, unsigned Threads = 0,
                       Tamblo::TLanes Lanes = Tamblo::TLanes::Auto) {
  std::vector<Byte> out(p.Px.size(), 0xEE);
  Tamblo::TBlurArgs a;
  a.Src = p.Px.data();
  a.Dst = out.data();
  a.W = p.W;
  a.H = p.H;
  a.R_ = R;
  a.S = S;
  a.Tor = Tor;
  if (way == Way::Plain)
    Tamblo::BlurPlain(a);
  else
    Tamblo::BlurFast(a, nullptr, nullptr, Threads, nullptr, Lanes);
  return out;
}

const Way Ways[] = {Way::Plain, Way::Fast};
const char* NameOf(Way w) { return w == Way::Plain ? "plain" : "fast"; }

TEST(TambloBlur, UniformPictureStaysAsItIs) {
  const Byte codes[] = {0, 7, 56, 192, 255, 0x25, 0x9A};
  const double strengths[] = {0.1, 0.4, 0.73, 1.0};
  for (Way w : Ways)
    for (Byte c : codes)
      for (double s : strengths)
        for (bool tor : {false, true}) {
          const Pic p = Uniform(7, 5, c);
          EXPECT_EQ(Blur(p, tor ? 9 : 3, s, tor, w), p.Px)
              << NameOf(w) << " code " << int(c) << " strength " << s << " torus " << tor;
        }
}

// Corner pixel (0, 0) of red level 0 in a 5x5 picture whose other pixels are all red level 7,
// radius 2, strength 1. Weights 1/(d^2 + 4): centre 1/4, d^2 = 1: 1/5, 2: 1/6, 4: 1/8.
// Without the torus the quarter disc inside counts: (1/5+1/8+1/5+1/6+1/8) / (that + 1/4) = 0.766,
// 7 * 0.766 = 5.36 -> 5. On the torus the whole disc of 13 samples: 1.967 / 2.217 = 0.887 -> 6.
TEST(TambloBlur, CornerPixelWithAndWithoutTorus) {
  struct Case { bool Tor; Byte Expected; } cases[] = {{false, 5}, {true, 6}};
  for (Way w : Ways)
    for (const Case& k : cases) {
      Pic p = Uniform(5, 5, 7);
      p.At(0, 0) = 0;
      EXPECT_EQ(Blur(p, 2, 1.0, k.Tor, w)[0], k.Expected) << NameOf(w) << " torus " << k.Tor;
    }
}

// A 2x1 picture on the torus with radius 2: every sample of the 13-sample disc exists, the two
// pixels repeating at different offsets, each with the weight of its offset. Samples at odd
// horizontal offsets come from the other pixel: 2/5 + 4/6 = 1.067 of the 2.217 total.
// Pixel 0 (red 0) beside red 7: 7 * 0.481 = 3.37 -> 3; pixel 1 (red 7): 7 * 0.519 = 3.63 -> 4.
TEST(TambloBlur, RadiusLargerThanPictureOnTorus) {
  for (Way w : Ways) {
    Pic p = Uniform(2, 1, 0);
    p.At(1, 0) = 7;
    EXPECT_EQ(Blur(p, 2, 1.0, true, w), (std::vector<Byte>{3, 4})) << NameOf(w);
  }
}

// A row of five pixels, radius 2, strength 1: the red middle pixel (code 7) among neighbours of
// red level 0. The neighbours take part: weights 1/4 (centre), 2 x 1/5, 2 x 1/8, so the middle
// keeps 0.25 / 0.9 = 0.278 of its red (7 * 0.278 = 1.94 -> 2) and gets 0.722 of the neighbours'
// levels (green 7 * 0.722 = 5.06 -> 5, blue 3 * 0.722 = 2.17 -> 2).
TEST(TambloBlur, PixelsWithoutRedTakePart) {
  struct Case { const char* What; Byte Neighbour, Expected; } cases[] = {
      {"green", 0x38, 5 * 8 + 2}, {"blue", 0xC0, 2 * 64 + 2}, {"black", 0x00, 2}};
  for (Way w : Ways)
    for (const Case& k : cases) {
      Pic p = Uniform(5, 1, k.Neighbour);
      p.At(2, 0) = 7;
      EXPECT_EQ(Blur(p, 2, 1.0, false, w)[2], k.Expected) << NameOf(w) << " " << k.What;
    }
}

// Strength mixes the average with the pixel's own levels: the corner case above at strength 0.5
// gives 0.5 * 0.766 = 0.383 -> 7 * 0.383 = 2.68 -> 3 (torus off) and 0.5 * 0.887 -> 3.10 -> 3.
// A lone red pixel in black at strength 0.1 keeps 0.9 + 0.1 * (1/4) / 2.217 = 0.911 -> 6.38 -> 6.
TEST(TambloBlur, StrengthMixesWithOwnColour) {
  for (Way w : Ways) {
    Pic p = Uniform(5, 5, 7);
    p.At(0, 0) = 0;
    EXPECT_EQ(Blur(p, 2, 0.5, false, w)[0], 3) << NameOf(w);
    EXPECT_EQ(Blur(p, 2, 0.5, true, w)[0], 3) << NameOf(w);
    Pic q = Uniform(5, 5, 0);
    q.At(2, 2) = 7;
    EXPECT_EQ(Blur(q, 2, 0.1, false, w)[2 * 5 + 2], 6) << NameOf(w);
  }
}

// Pictures and settings on which the fast blur must repeat the plain loop: both torus settings,
// radii up to well beyond the picture, thin pictures, column heights that are not a multiple of
// the lane count.
struct EqualCase { Longint W, H, R; double S; };
const Tamblo::TLanes Layouts[] = {Tamblo::TLanes::Auto, Tamblo::TLanes::Columns, Tamblo::TLanes::Rows};
const EqualCase EqualCases[] = {
    {13, 11, 2, 0.4},  {13, 11, 5, 1.0},  {20, 17, 7, 0.1}, {17, 20, 30, 0.55},
    {1, 9, 4, 1.0},    {9, 1, 3, 0.8},    {1, 1, 2, 1.0},   {3, 2, 50, 0.37},
    {24, 16, 11, 0.9}, {31, 7, 2, 0.23},
};

TEST(TambloBlur, FastEqualsPlainByteForByte) {
  std::uint32_t seed = 7;
  for (const EqualCase& k : EqualCases)
    for (bool tor : {false, true}) {
      const Pic p = Noise(k.W, k.H, seed++);
      const std::vector<Byte> ref = Blur(p, k.R, k.S, tor, Way::Plain);
      for (unsigned threads : {1u, 3u, 0u})
        for (Tamblo::TLanes lanes : Layouts)
          EXPECT_EQ(Blur(p, k.R, k.S, tor, Way::Fast, threads, lanes), ref)
              << k.W << "x" << k.H << " radius " << k.R << " strength " << k.S << " torus " << tor
              << " threads " << threads << " lanes " << int(lanes);
    }
}

// The eight levels hide most rounding differences of the sums, so the sums themselves are
// compared: every pixel's four sums must have the same bits as the one-sample-at-a-time order.
TEST(TambloBlur, FastSumsEqualPlainBitForBit) {
  std::uint32_t seed = 70;
  for (const EqualCase& k : EqualCases)
    for (bool tor : {false, true}) {
      const Pic p = Noise(k.W, k.H, seed++);
      std::vector<Byte> out(p.Px.size());
      Tamblo::TBlurArgs a{p.Px.data(), out.data(), k.W, k.H, k.R, k.S, tor};
      for (Tamblo::TLanes lanes : {Tamblo::TLanes::Columns, Tamblo::TLanes::Rows}) {
        std::vector<Tamblo::TSums> sums(p.Px.size());
        Tamblo::BlurFast(a, nullptr, nullptr, 2, sums.data(), lanes);
        int bad = 0;
        for (Longint x = 0; x < k.W; ++x)
          for (Longint y = 0; y < k.H; ++y) {
            const Tamblo::TSums ref = Tamblo::WaterSums(a, x, y), got = sums[x * k.H + y];
            const double r[4] = {ref.R, ref.G, ref.B, ref.Count}, g[4] = {got.R, got.G, got.B, got.Count};
            for (int i = 0; i < 4; ++i)
              if (std::bit_cast<std::uint64_t>(r[i]) != std::bit_cast<std::uint64_t>(g[i]) && bad++ < 3)
                ADD_FAILURE() << k.W << "x" << k.H << " radius " << k.R << " torus " << tor << " lanes "
                              << int(lanes) << " pixel (" << x << ", " << y << ") sum " << i << ": " << g[i]
                              << " instead of " << r[i];
          }
      }
    }
}

// Sharp edges and smooth ramps put many results near the rounding halves, where any change in
// the order of the additions would show.
TEST(TambloBlur, FastEqualsPlainOnRampsAndEdges) {
  Pic p = Uniform(40, 30, 0);
  for (Longint x = 0; x < p.W; ++x)
    for (Longint y = 0; y < p.H; ++y)
      p.At(x, y) = static_cast<Byte>(((x / 5) & 7) | (((y / 4) & 7) << 3) | (((x + y) / 18 & 3) << 6));
  for (Longint r : {2, 6, 19})
    for (bool tor : {false, true})
      for (Tamblo::TLanes lanes : Layouts)
        EXPECT_EQ(Blur(p, r, 0.65, tor, Way::Fast, 0, lanes), Blur(p, r, 0.65, tor, Way::Plain))
            << "radius " << r << " torus " << tor << " lanes " << int(lanes);
}

// A picture as wide and low as the reader allows: from radius 12 on, the automatic choice lays
// the lanes along the rows (32767 widened columns would hold over a million samples) and still
// gives the plain loop's bytes.
TEST(TambloBlur, FastEqualsPlainOnWideLowPicture) {
  const Pic p = Noise(32767, 2, 4242);
  EXPECT_EQ(Blur(p, 12, 0.7, false, Way::Fast), Blur(p, 12, 0.7, false, Way::Plain));
}

TEST(TambloBlur, ProgressBarWidth) {
  struct Case { Longint X, W, Bar, Percent; } cases[] = {
      {0, 256, 0, 0},  {255, 256, 199, 100}, {1, 3, 100, 50},  // Round(99.5) = 100 (half to even)
      {0, 2, 0, 0},    {1, 2, 199, 100},     {0, 1, 199, 100},  // one column: the full bar
  };
  for (const Case& k : cases) {
    const Longint p = Tamblo::BlurProgress(k.X, k.W);
    EXPECT_EQ(p, k.Bar) << k.X << " of " << k.W;
    EXPECT_EQ((p + 1) / 2, k.Percent) << k.X << " of " << k.W;
  }
}

// The fast blur reports each column once, in order, on the calling thread, and when column X is
// reported the columns up to X already hold their final bytes (with either lane layout).
TEST(TambloBlur, FastReportsFinishedColumnsInOrder) {
  const Pic p = Noise(37, 6, 99);
  const std::vector<Byte> ref = Blur(p, 4, 0.8, true, Way::Plain);
  struct Ctx {
    const std::vector<Byte>* Ref;
    const std::vector<Byte>* Out;
    Longint H;
    std::vector<Longint> Seen;
    bool Ready = true;
  } ctx{&ref, nullptr, p.H, {}};
  std::vector<Byte> out(p.Px.size(), 0xEE);
  ctx.Out = &out;
  Tamblo::TBlurArgs a;
  a.Src = p.Px.data();
  a.Dst = out.data();
  a.W = p.W;
  a.H = p.H;
  a.R_ = 4;
  a.S = 0.8;
  a.Tor = true;
  for (Tamblo::TLanes lanes : {Tamblo::TLanes::Columns, Tamblo::TLanes::Rows}) {
  ctx.Seen.clear();
  std::fill(out.begin(), out.end(), 0xEE);
  Tamblo::BlurFast(
      a,
      [](void* c, Longint X) {
        auto& k = *static_cast<Ctx*>(c);
        k.Seen.push_back(X);
        for (Longint i = 0; i < (X + 1) * k.H; ++i)
          if ((*k.Out)[i] != (*k.Ref)[i]) k.Ready = false;
      },
      &ctx, 4, nullptr, lanes);
  std::vector<Longint> expected;
  for (Longint x = 0; x < p.W; ++x) expected.push_back(x);
  EXPECT_EQ(ctx.Seen, expected) << int(lanes);
  EXPECT_TRUE(ctx.Ready) << int(lanes);
  EXPECT_EQ(out, ref) << int(lanes);
  }
}

TEST(TambloBlur, EmptyPictureIsLeftAlone) {
  for (Way w : Ways) {
    const Pic p = Uniform(0, 0, 0);
    EXPECT_TRUE(Blur(p, 5, 0.4, true, w).empty()) << NameOf(w);
  }
}

}  // namespace
