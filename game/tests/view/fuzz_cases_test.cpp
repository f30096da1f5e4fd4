// The fuzz target's entry on chosen inputs: poses outside the map, not numbers or huge, on a
// line end; zero-length lines and 5120 lines on one point; the lowest and highest wall height;
// the largest repeat counts on the longest and widest textures; every option at once with
// values that are not numbers. Each frame is looked at, not only survived.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "bus/busobj.h"
#include "game/vorkat.h"
#include "graphics/colgraph.h"
#include "tools/raceview/raceview.h"
#include "track/testmaps/testmaps.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size);
namespace RaceViewFuzz {
extern void (*AfterFrame)();
}

namespace {

using Bytes = std::vector<std::uint8_t>;
const double NaN = std::numeric_limits<double>::quiet_NaN();
const double Inf = std::numeric_limits<double>::infinity();

// One input of the entry: the option bytes, the eleven reals, the map built by Build and saved,
// and the bytes every named texture gets.
struct TInput {
  std::uint8_t B[6] = {3, 0xA4, 0x38, 0, 1, 0};  // clear day, view 0, nothing shown, model 0, no opponent
  double V[11] = {};
  Bytes Txr;
};

Bytes Encode(const TInput& In, const std::function<void()>& Build) {
  RaceView::Prepare();
  TestMaps::Begin();
  Build();
  EXPECT_TRUE(TestMaps::Save("src.rc"));
  Bytes files[4];
  const char* ext[4] = {"rc", "D3D", "RCM", "RCT"};
  for (int k = 0; k < 4; ++k) files[k] = TestMaps::ReadFile(std::string("src.") + ext[k]);
  Bytes out(In.B, In.B + 6);
  for (double v : In.V) {
    std::uint8_t b[8];
    std::memcpy(b, &v, 8);
    out.insert(out.end(), b, b + 8);
  }
  for (const Bytes& f : files) {
    EXPECT_LT(f.size(), 65536u);
    out.push_back(static_cast<std::uint8_t>(f.size()));
    out.push_back(static_cast<std::uint8_t>(f.size() >> 8));
  }
  for (const Bytes& f : files) out.insert(out.end(), f.begin(), f.end());
  out.insert(out.end(), In.Txr.begin(), In.Txr.end());
  return out;
}

// What the frame showed, and the bus's size, taken before the race is torn down.
Bytes Frame;
double LFor = 0, LWidth = 0;
void Keep() {
  Frame.assign(ColGraph::Buffer, ColGraph::Buffer + 64000);
  LFor = BusObj::Bus.LFor;
  LWidth = BusObj::Bus.LWidth;
}

void Feed(const TInput& In, const std::function<void()>& Build) {
  static bool Started = false;
  if (!Started) {
    // The first call settles the entry in its own folder.
    LLVMFuzzerTestOneInput(nullptr, 0);
    Started = true;
  }
  const Bytes b = Encode(In, Build);
  Frame.clear();
  RaceViewFuzz::AfterFrame = Keep;
  LLVMFuzzerTestOneInput(b.data(), b.size());
  RaceViewFuzz::AfterFrame = nullptr;
}

// A "TX" texture of W x H texels: a checkerboard of indices 18 and 82.
Bytes Texture(int W, int H) {
  return TestMaps::TxPicture(W, H, [](int x, int y) { return static_cast<std::uint8_t>(18 + ((x + y) & 1) * 64); });
}

// The frame without lines: sky, the band into the fog, ground.
bool Empty() {
  if (Frame.size() != 64000) return false;
  for (int y = 0; y < 200; ++y) {
    const int c = y < 100 ? 176 : y < 116 ? 255 - (y - 100) / 2 : 247;
    for (int x = 0; x < 320; ++x)
      if (Frame[y * 320 + x] != c) return false;
  }
  return true;
}

// The columns where a colour of C..C2 shows.
std::vector<int> ColumnsOf(int C, int C2 = -1) {
  if (C2 < 0) C2 = C;
  std::vector<int> v;
  for (int x = 0; x < 320; ++x)
    for (int y = 0; y < 200; ++y)
      if (Frame[y * 320 + x] >= C && Frame[y * 320 + x] <= C2) {
        v.push_back(x);
        break;
      }
  return v;
}

// The topmost row in column X that is not sky.
int TopOf(int X) {
  for (int y = 0; y < 200; ++y)
    if (Frame[y * 320 + X] != 176) return y;
  return 200;
}

// A street ahead of (1000, 1000) along +X: walls on both sides, a wall across at X 1100.
void Street() {
  TestMaps::SetStart(1000, 1000, 0);
  TestMaps::Wall(950, 990, 1200, 990);
  TestMaps::Wall(950, 1010, 1200, 1010);
  TestMaps::Wall(1100, 990, 1100, 1010);
  TestMaps::Flat(960, 1000, 1090, 1000);
}

TEST(RaceViewFuzzCases, PosesWithoutAFrameOfLinesDrawOnlySkyAndGround) {
  struct {
    const char* Name;
    double X, Y, A;
  } Cases[] = {
      {"not a number", NaN, NaN, NaN},
      {"X not a number", NaN, 1000, 0},
      {"angle not a number", 1000, 1000, NaN},
      {"infinite", Inf, -Inf, Inf},
      {"huge", 1e300, -1e300, 1e300},
      {"outside the map, far", -50000, 90000, 0.5},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    TInput In;
    In.V[0] = C.X, In.V[1] = C.Y, In.V[2] = C.A;
    Feed(In, Street);
    EXPECT_TRUE(Empty());
  }
  // The same street from its start is drawn: the cases above are empty for their pose alone.
  TInput In;
  In.B[4] = 0;
  Feed(In, Street);
  ASSERT_EQ(Frame.size(), 64000u);
  EXPECT_FALSE(Empty());
}

TEST(RaceViewFuzzCases, EyeOnALineEnd) {
  // The bus's size for model 0 first, then a pose that puts the eye exactly on the end of
  // lines of every kind that run away from it ahead and aside.
  TInput In;
  In.B[4] = 0;
  Feed(In, Street);
  ASSERT_GT(LFor, 0);
  In.B[4] = 1;
  In.V[0] = 1000 - LFor, In.V[1] = 1000 + LWidth / 2, In.V[2] = 0;
  Feed(In, [] {
    TestMaps::SetStart(1000, 1000, 0);
    TestMaps::Wall(1000, 1000, 1030, 1000);
    TestMaps::HWall(1000, 1000, 1000, 1030);
    TestMaps::Flat(1000, 1000, 1040, 1010);
    TestMaps::Arc(1000, 1000, 1040, 990);
    TestMaps::Wall(1060, 980, 1060, 1020);
  });
  ASSERT_EQ(Frame.size(), 64000u);
  // The wall across at 60 units still shows: its columns carry the placeholder texel, colour 0.
  EXPECT_GT(ColumnsOf(0).size(), 50u);
}

TEST(RaceViewFuzzCases, ZeroLengthLinesAreOnePoint) {
  // Zero-length lines of each kind 20 units ahead, alone and 5120 times over on one point: a
  // wall is one column edge-on, a flat line one pixel of its ramp, an arch one post (its two
  // free ends fall on one column; the post hides the beam's one point).
  for (int Copies : {1, Models::MaxLines / 4}) {
    SCOPED_TRACE(Copies);
    TInput In;
    In.B[4] = 0;
    Feed(In, [Copies] {
      TestMaps::SetStart(1000, 1000, 0);
      for (int i = 0; i < Copies; ++i) {
        TestMaps::Wall(1025, 1000, 1025, 1000);
        TestMaps::Flat(1020, 1003, 1020, 1003);
        TestMaps::Arc(1020, 997, 1020, 997);
        TestMaps::HWall(1025, 1000, 1025, 1000);
      }
    });
    ASSERT_EQ(Frame.size(), 64000u);
    EXPECT_EQ(ColumnsOf(0).size(), 1u);
    int Line = 0;
    for (std::uint8_t c : Frame) Line += c >= 183 && c <= 191;
    EXPECT_EQ(Line, 1);
    EXPECT_EQ(ColumnsOf(119, 127).size(), 1u);
  }
}

TEST(RaceViewFuzzCases, WallHeightFromLowestToHighest) {
  // A high wall across the road 40 units ahead: its top is 4 scales above the horizon at the
  // lowest height, 40 scales (cut at the top of the screen) at the highest.
  int Top[2] = {};
  const Models::Byte He[2] = {4, 40};
  for (int k = 0; k < 2; ++k) {
    TInput In;
    In.B[4] = 0;
    Feed(In, [&] {
      TestMaps::SetStart(1000, 1000, 0);
      TestMaps::HWall(1040, 900, 1040, 1100);
      Models::Map.He = He[k];
    });
    ASSERT_EQ(Frame.size(), 64000u);
    Top[k] = TopOf(160);
  }
  EXPECT_GT(Top[0], 60);
  EXPECT_LT(Top[0], 100);
  EXPECT_EQ(Top[1], 0);
}

TEST(RaceViewFuzzCases, LargestRepeatsOnTheLongestAndWidestTextures) {
  for (auto [W, H] : {std::pair{2, 16384}, std::pair{16384, 2}}) {
    SCOPED_TRACE(W);
    TInput In;
    In.B[4] = 0;
    In.Txr = Texture(W, H);
    Feed(In, [] {
      TestMaps::SetStart(1000, 1000, 0);
      TestMaps::SetTexture(0, "big.txr");
      TestMaps::AddLine(1030, 900, 1030, 1100, Models::kWall, 0, 99, 99);
      TestMaps::AddLine(1000, 995, 1030, 995, Models::kHWall, 0, 99, 99);
    });
    ASSERT_EQ(Frame.size(), 64000u);
    // The wall across fills every column between the horizon and the ground under it, in the
    // texture's colours (not the empty slot's colour 0).
    for (int x : {0, 100, 160, 319}) {
      EXPECT_NE(Frame[101 * 320 + x], 176) << x;
      EXPECT_NE(Frame[101 * 320 + x], 0) << x;
    }
  }
}

TEST(RaceViewFuzzCases, EveryOptionWithValuesThatAreNotNumbers) {
  // Snow looking back with the wheel, the run time, the minimap on its backing, the faces, an
  // opponent, the gear set, and every value not a number or huge.
  for (int Variant = 0; Variant < 3; ++Variant) {
    SCOPED_TRACE(Variant);
    TInput In;
    In.B[0] = 2 | 4 | 8 | (1 << 4) | (2 << 6);
    In.B[1] = 1 | (3 << 2);
    In.B[2] = 4 | (2 << 3);
    In.B[3] = 0x80 | 2;
    In.B[4] = 0x3F | 0x40;
    In.B[5] = 40;
    const double Bad[3] = {NaN, 1e300, -Inf};
    for (double& v : In.V) v = Bad[Variant];
    In.V[0] = 1000, In.V[1] = 1000;  // the driven bus on the street, all else bad
    Feed(In, Street);
    ASSERT_EQ(Frame.size(), 64000u);
    // The clock's digits, the wheel and the minimap's frame are drawn in white.
    int White = 0;
    for (std::uint8_t c : Frame) White += c == 246;
    EXPECT_GT(White, 100);
  }
}

}  // namespace
