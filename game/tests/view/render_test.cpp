// The renderer: exact pixels of small maps. The eye stands at (1000, 1000.5) looking along +X
// unless a test says otherwise, so a point (X, Y) has depth d = X - 1000 and lies in column
// 160 + 180 (Y - 1000.5) / d, its ground on row 100 + 250 / d.
#include <cmath>
#include <limits>

#include "game/tests/view/viewtest.h"
#include "game/view3d_internal.h"

namespace viewtest {
namespace {

class Render : public ViewTest {
 protected:
  // The colour code a one-colour texture file of colour C (8x8x4) has after loading.
  static int Code(int Slot) { return Models::Map.TxrLibrary[Slot]->Items[0]; }
  static int Background(int Y) { return Y < 100 ? 176 : Y < 116 ? 255 - (Y - 100) / 2 : 247; }
  static void Plain(const std::string& Name, int Color, int Size = 4) {
    WriteTexture(Name, Size, Size, [&](int, int) { return Color; });
  }
};

TEST_F(Render, EmptyMapIsSkyBandAndGround) {
  DrawEye(1000, 1000.5, 0);
  for (int x : {0, 159, 319})
    for (int y = 0; y < 200; ++y) ASSERT_EQ(Px(x, y), Background(y)) << x << "," << y;
}

// A wall seen exactly edge-on covers one column, with the nearer end's scale.
TEST_F(Render, EdgeOnWallCoversOneColumn) {
  // Both ends on the ray of column 100.5: depths 180 and 540.
  TestMaps::Wall(1180, 941, 1540, 822);
  DrawEye(1000, 1000.5, 0);
  const double h = 250.0 / 180;
  for (int x = 0; x < 320; ++x)
    if (x != 100) {
      ASSERT_EQ(Px(x, 99), 176) << x;
    }
  const int top = static_cast<int>(std::ceil(100 - 2 * h)), bottom = static_cast<int>(std::floor(100 + h));
  for (int y = 0; y < 200; ++y)
    ASSERT_EQ(Px(100, y), y >= top && y <= bottom ? ColGraph::Dark[0][1] : Background(y)) << y;
  EXPECT_DOUBLE_EQ(Vorkat::nearH[100], h);
}

// A high wall behind a nearer normal wall shows only from the normal wall's top row up.
TEST_F(Render, HighWallBehindNormalWallShowsAboveIt) {
  Plain("near.txr", 7);
  Plain("high.txr", 56);
  TestMaps::SetTexture(0, "near.txr");
  TestMaps::SetTexture(1, "high.txr");
  TestMaps::AddLine(1020, 995, 1020, 1006, Models::kWall, 0);
  // The high wall wider than the near one, then one whose columns (149..171) all lie behind it.
  for (int Narrow = 0; Narrow < 2; ++Narrow) {
    SCOPED_TRACE(Narrow);
    if (Narrow) Models::Map.DataL->Lines[1].Y1 = 998, Models::Map.DataL->Lines[1].Y2 = 1003;
    else TestMaps::AddLine(1040, 970, 1040, 1031, Models::kHWall, 1);
    DrawEye(1000, 1000.5, 0);
    ASSERT_NE(Code(0), Code(1));
    // Column 160: near wall h 12.5 (rows 75..112), high wall h 6.25 (rows 38..106, cut at 75).
    for (int y = 0; y < 200; ++y) {
      const int want = y >= 38 && y <= 75 ? Code(1) : y >= 76 && y <= 112 ? Code(0) : Background(y);
      ASSERT_EQ(Px(160, y), want) << y;
    }
    EXPECT_FALSE(Vorkat::nearIsHigh[160]);
    EXPECT_DOUBLE_EQ(Vorkat::highH[160], 6.25);
    // Beside the near wall the wide high wall shows whole: column 50 lies past the near wall's end.
    EXPECT_EQ(Px(50, 60), Narrow ? 176 : Code(1));
    EXPECT_EQ(Px(50, 104), Narrow ? Background(104) : Code(1));
  }
}

// The texture column follows the position along the wall: the first end shows the last column.
TEST_F(Render, TextureColumnsRunFromTheSecondEndToTheFirst) {
  const int Colors[4] = {7, 56, 63, 192};
  WriteTexture("cols.txr", 4, 4, [&](int x, int) { return Colors[x]; });
  TestMaps::SetTexture(0, "cols.txr");
  // Columns 65.5 (first end) .. 254.5 (second end), depth 20.
  TestMaps::AddLine(1020, 990, 1020, 1011, Models::kWall, 0);
  DrawEye(1000, 1000.5, 0);
  const Pictures::TPicture& P = *Models::Map.TxrLibrary[0];
  const struct {
    int Column, Texel;
  } Cases[] = {{70, 3}, {150, 2}, {170, 1}, {250, 0}};
  for (const auto& c : Cases) EXPECT_EQ(Px(c.Column, 100), P.Items[c.Texel * 4]) << c.Column;
}

// Far walls take smaller detail levels, so that a texel stays half a pixel or more.
TEST_F(Render, DetailLevelKeepsTexelsHalfAPixel) {
  WriteTexture("grid.txr", 16, 16, [](int x, int y) { return (x * 16 + y) & 255; });
  TestMaps::SetTexture(0, "grid.txr");
  const struct {
    Models::Byte Kind;
    int Depth;
    int Level;  // column height as a power of two
  } Cases[] = {
      {Models::kWall, 20, 4},    // step 2.3
      {Models::kWall, 125, 3},   // step 0.375 -> 0.75
      {Models::kWall, 250, 2},   // step 0.1875 -> 0.375 -> 0.75
      {Models::kHWall, 250, 4},  // 11 units high: step 0.6875
      {Models::kHWall, 500, 3},
  };
  for (const auto& c : Cases) {
    SCOPED_TRACE(c.Depth);
    Fresh();
    TestMaps::SetTexture(0, "grid.txr");
    TestMaps::AddLine(static_cast<Models::Integer>(1000 + c.Depth), 990, static_cast<Models::Integer>(1000 + c.Depth),
                      1011, c.Kind, 0);
    DrawEye(1000, 1000.5, 0);
    EXPECT_EQ(Vorkat::nearLevel[160], c.Level);
    const Pictures::TPicture& P = *Models::Map.TxrLibrary[0];
    const int level = 4 - c.Level;
    const Models::Byte* t = Vorkat::nearTexel[160];
    const Models::Byte* lv = P.Items1[level];
    ASSERT_NE(lv, nullptr);
    EXPECT_TRUE(t >= lv && t < lv + (16 >> level) * (16 >> level));
    EXPECT_EQ((t - lv) % (16 >> level), 0);
  }
}

// Lines behind the eye are not drawn; a line across the eye plane is cut at depth 0.15.
TEST_F(Render, LinesBehindAndAcrossTheEyePlane) {
  TestMaps::Flat(950, 990, 995, 1011);   // behind
  TestMaps::Flat(1000, 990, 1000, 1011); // on the eye plane (depth 0 at both ends)
  DrawEye(1000, 1000.5, 0);
  EXPECT_EQ(CountOf(183, 191), 0);

  Fresh();
  TestMaps::Flat(990, 1001, 1100, 1001);  // from behind to depth 100, half a unit to the right
  DrawEye(1000, 1000.5, 0);
  // Stepped along the rows: row offset r in column 160 + 0.36 r, fogged by r.
  const struct {
    int R, Color;
  } Cases[] = {{3, 188}, {8, 183}, {50, 183}, {99, 183}};
  for (const auto& c : Cases) {
    const int x = static_cast<int>(std::nearbyint(160 + 0.36 * c.R));
    EXPECT_EQ(Px(x, 100 + c.R), c.Color) << c.R;
  }
  // Nothing of the part behind the eye, which would lie left of column 160.
  for (int y = 100; y < 200; ++y)
    for (int x = 0; x < 160; ++x) ASSERT_FALSE(Px(x, y) >= 183 && Px(x, y) <= 191) << x << "," << y;
}

// A line whose ends fall on one screen point is one pixel.
TEST_F(Render, ZeroLengthLineIsOnePixel) {
  TestMaps::Flat(1010, 1003, 1010, 1003);  // column 160 + 45 = 205, row 125
  DrawEye(1000, 1000.5, 0);
  EXPECT_EQ(CountOf(183, 191), 1);
  EXPECT_EQ(Px(205, 125), 183);
}

// Walls are rasterised before any flat line, whatever the table order: a line behind a wall
// stays hidden even when it comes first.
TEST_F(Render, WallHidesALineListedBeforeIt) {
  TestMaps::Flat(1050, 990, 1050, 1011);
  TestMaps::Wall(1020, 980, 1020, 1021);
  DrawEye(1000, 1000.5, 0);
  EXPECT_EQ(CountOf(183, 191), 0);
  EXPECT_EQ(Px(160, 100), ColGraph::Dark[0][12]);
}

// Posts stand at the free ends of arches: none where a wall carries the end, none at an end
// cut at the eye plane.
TEST_F(Render, ArchPosts) {
  auto PostRows = [](int X) { return RowsOf(X, 119, 127); };
  const std::vector<int> Post = {96, 97, 98, 99, 100, 101, 102};
  // Isolated: ends at depth 100 in columns 150.1 and 169.9, h 2.5; beam on row 96 between.
  TestMaps::Arc(1100, 995, 1100, 1006);
  DrawEye(1000, 1000.5, 0);
  EXPECT_EQ(PostRows(150), Post);
  EXPECT_EQ(PostRows(170), Post);
  EXPECT_EQ(PostRows(160), std::vector<int>{96});
  EXPECT_EQ(Px(150, 99), 125);

  // Carried at its first end by a wall running away from the eye (columns 151..156).
  Fresh();
  TestMaps::Arc(1100, 995, 1100, 1006);
  TestMaps::Wall(1100, 995, 1300, 995);
  DrawEye(1000, 1000.5, 0);
  EXPECT_EQ(PostRows(150), std::vector<int>{});
  EXPECT_EQ(PostRows(170), Post);

  // An arch from behind the eye along its line of sight: the cut end's column 148 is on the
  // screen, but it gets no post.
  Fresh();
  TestMaps::Arc(990, 1000, 1100, 1000);
  DrawEye(1000, 1000.01, 0);
  for (int y = 100; y < 200; ++y) ASSERT_FALSE(Px(148, y) >= 119 && Px(148, y) <= 127) << y;
  EXPECT_GT(CountOf(119, 127), 0);  // the beam
}

// A map with walls only still gets its walls and stars; stars never show below a wall's top.
TEST_F(Render, WallsAndStarsWithoutFlatLines) {
  TestMaps::Wall(1020, 980, 1020, 1021);
  RaceView::TOptions O = At(0, 0, 0);
  O.Night = 3;
  DrawEye(1000, 1000.5, 0, O);
  EXPECT_EQ(Px(160, 100), ColGraph::Dark[0][12]);
  EXPECT_GT(CountOf(246), 0);
  // Wall columns 2..319 (the wall spans columns 1.9 .. 352): its top is row 75 in column 160.
  for (int x = 2; x < 320; ++x) {
    const double limit = 100 - 2 * Vorkat::nearH[x] - 1;
    for (int y : RowsOf(x, 246)) ASSERT_LT(y, limit) << x;
  }
}

// Lines far from the bus (marked by the collision test) are not drawn; the finish sides are
// drawn when one end is within 600 units of the eye.
TEST_F(Render, FarLinesAndTheFinish) {
  TestMaps::Wall(1700, 900, 1700, 1100);
  TestMaps::SetFinish(1580, 990, 1700, 1010);  // near corner 580 units away
  DrawEye(1000, 1000.5, 0);
  for (int y = 0; y < 100; ++y) ASSERT_EQ(Px(160, y), 176) << y;
  EXPECT_GT(CountOf(55, 63), 0);

  Fresh();
  TestMaps::SetFinish(1610, 990, 1700, 1010);
  DrawEye(1000, 1000.5, 0);
  EXPECT_EQ(CountOf(55, 63), 0);
}

// Objects: the model's segments in ramp 183, tested against the walls and against nearer
// painted pixels; an object just beside the eye is still drawn; an object naming a model past
// the library's count is not.
TEST_F(Render, Objects) {
  // A vertical post at the model's corner: from 3 units high (z nibble 0) to the ground (15).
  const int post = TestMaps::AddModel("post", {{0x00, 0x00, 0x0F}});
  // A diagonal on the ground from (0, 0) to (15, 15): 5 units along X and 5 units to the left.
  const int diag = TestMaps::AddModel("diag", {{0x0F, 0x0F, 0xFF}});
  // Eye at (1000, 1000) here.
  TestMaps::AddObject(static_cast<Models::Byte>(post), 1020, 1000, 0);  // column 160, h 12.5
  TestMaps::AddObject(static_cast<Models::Byte>(diag), 1002, 1005, 0);  // 5 aside at depth 2
  TestMaps::AddObject(2, 1030, 997, 0);                                 // no model 2: column 142
  DrawEye(1000, 1000, 0);
  // The post: row offsets -25 .. 12.5.
  std::vector<int> post160;
  for (int y = 75; y <= 112; ++y) post160.push_back(y);
  std::vector<int> got = RowsOf(160, 183, 191);
  std::erase_if(got, [](int y) { return y > 120; });  // the diagonal's near end lies lower
  EXPECT_EQ(got, post160);
  // The diagonal reaches the view from outside the 90-degree cone, right of column 160.
  int right = 0;
  for (int x = 161; x < 320; ++x) right += !RowsOf(x, 183, 191).empty();
  EXPECT_GT(right, 0);
  EXPECT_EQ(RowsOf(142, 183, 191), std::vector<int>{});

  // In front of a wall the post shows whole; behind one it is hidden (the diagonal's near end
  // stays in front of it).
  const int wall = TestMaps::Wall(1040, 990, 1040, 1011);
  DrawEye(1000, 1000, 0);
  got = RowsOf(160, 183, 191);
  std::erase_if(got, [](int y) { return y > 120; });
  EXPECT_EQ(got, post160);
  Models::Map.DataL->Lines[wall].X1 = Models::Map.DataL->Lines[wall].X2 = 1010;
  DrawEye(1000, 1000, 0);
  for (int y = 75; y <= 112; ++y) ASSERT_FALSE(Px(160, y) >= 183 && Px(160, y) <= 191) << y;
}

// Depth order among painted pixels: a farther object's pixel never replaces a nearer one,
// whichever is drawn first.
TEST_F(Render, NearerPaintedPixelIsKept) {
  const int post = TestMaps::AddModel("post", {{0x00, 0x00, 0x0F}});
  RaceView::TOptions O = At(0, 0, 0);
  O.Night = 0;  // fog levels 2 h
  for (bool nearFirst : {true, false}) {
    SCOPED_TRACE(nearFirst);
    Models::Map.DataO->Count = 0;
    // Posts at depths 40 (h 6.25, colour 188, rows 88..106) and 80 (h 3.125, colour 190,
    // rows 94..103), both in column 160.
    const int nearIdx = nearFirst ? 0 : 1;
    for (int k = 0; k < 2; ++k) {
      const int depth = (k == nearIdx) ? 40 : 80;
      TestMaps::AddObject(static_cast<Models::Byte>(post), static_cast<Models::Integer>(1000 + depth), 1000, 0);
    }
    DrawEye(1000, 1000, 0, O);
    for (int y = 94; y <= 103; ++y) EXPECT_EQ(Px(160, y), 188) << y;
    EXPECT_EQ(Px(160, 88), 188);
  }
}

// The opponent's box: twelve edges in ramp 183 when one end is within 600 units.
TEST_F(Render, OpponentBox) {
  RaceView::TOptions O = At(0, 0, 0);
  O.HasOpponent = true;
  O.OppModel = 0;
  O.OppX = 1030, O.OppY = 1000.5, O.OppAngle = 0;
  DrawEye(1000, 1000.5, 0, O);
  const int n = CountOf(183, 191);
  EXPECT_GT(n, 0);
  // Without an opponent nothing; 700 units away nothing either.
  O.HasOpponent = false;
  DrawEye(1000, 1000.5, 0, O);
  EXPECT_EQ(CountOf(183, 191), 0);
  O.HasOpponent = true;
  O.OppX = 1700;
  DrawEye(1000, 1000.5, 0, O);
  EXPECT_EQ(CountOf(183, 191), 0);
}

}  // namespace
}  // namespace viewtest

// The renderer's inline roundings give what the run time's do, on ties, on both sides of every
// whole number, at the ends of the 32-bit range and beyond, and on values that are no numbers.
TEST(RenderRounding, AgreesWithTheRunTime) {
  std::vector<double> v = {0.0, -0.0, 0.5, -0.5, 1.5, -1.5, 2.5, -2.5, 0.49999999999999994, 2.4999999999999996,
                           2147483646.5, 2147483646.9, 2147483647.0, 2147483647.5, -2147483647.5, -2147483648.0,
                           -2147483648.5, 1e10, -1e10, 1e300, -1e300, std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity(), std::nan(""), 4503599627370496.5,
                           std::numeric_limits<double>::denorm_min(), -std::numeric_limits<double>::denorm_min()};
  for (int k = -300; k <= 300; ++k)
    for (double d : {-0.5, 0.0, 0.5})
      for (double e : {0.0, 1e-9}) {
        v.push_back(k + d + e);
        v.push_back(k + d - e);
        v.push_back(std::nextafter(k + d, 1e9));
        v.push_back(std::nextafter(k + d, -1e9));
      }
  std::uint32_t s = 12345;
  for (int i = 0; i < 20000; ++i) {
    s = s * 1664525u + 1013904223u;
    v.push_back((static_cast<double>(s) - 2147483648.0) / (1 << (s % 24)));
  }
  for (double x : v) {
    SCOPED_TRACE(x);
    ASSERT_EQ(Vorkat::View::Nearest(x), Rtl::Round(x));
    ASSERT_EQ(Vorkat::View::Floor(x), Rtl::LRound(x));
    ASSERT_EQ(Vorkat::View::Ceil(x), Rtl::HRound(x));
  }
}

namespace viewtest {
namespace {

// Passing over hidden walls and objects changes no pixel: a dense town of random walls, high
// walls, lines, arches and objects, seen from many places in every direction, gives the same
// frames with that work done anyway.
TEST_F(Render, SparingHiddenWorkKeepsEveryFrame) {
  WriteTexture("a.txr", 16, 8, [](int x, int y) { return 18 + ((x ^ y) & 7) * 8; });
  WriteTexture("b.txr", 4, 32, [](int x, int y) { return 146 + (x + y) % 4; });
  TestMaps::SetTexture(0, "a.txr");
  TestMaps::SetTexture(1, "b.txr");
  std::uint32_t s = 77;
  auto Rand = [&](int n) {
    s = s * 1664525u + 1013904223u;
    return static_cast<int>((s >> 8) % static_cast<std::uint32_t>(n));
  };
  for (int i = 0; i < 1500; ++i) {
    const int x = 850 + Rand(300), y = 850 + Rand(300), k = Rand(20);
    const Models::Byte kind = k < 12 ? Models::kWall : k < 14 ? Models::kHWall : k < 19 ? Models::kFlat : Models::kArc;
    TestMaps::AddLine(static_cast<Models::Integer>(x), static_cast<Models::Integer>(y),
                      static_cast<Models::Integer>(x + Rand(41) - 20), static_cast<Models::Integer>(y + Rand(41) - 20), kind,
                      static_cast<Models::Byte>(Rand(2)), static_cast<Models::Byte>(1 + Rand(4)),
                      static_cast<Models::Byte>(1 + Rand(3)));
  }
  std::vector<Models::T3DPoint> segs(Models::MaxModelLines);
  for (Models::T3DPoint& p : segs)
    p = {static_cast<Models::Byte>(Rand(256)), static_cast<Models::Byte>(Rand(256)), static_cast<Models::Byte>(Rand(256))};
  const int model = TestMaps::AddModel("junk", segs);
  for (int i = 0; i < 300; ++i)
    TestMaps::AddObject(static_cast<Models::Byte>(model), static_cast<Models::Integer>(900 + Rand(200)),
                        static_cast<Models::Integer>(900 + Rand(200)), Rand(628) / 100.0);
  int differ = 0, objectPixels = 0;
  for (int pose = 0; pose < 24; ++pose) {
    const double x = 950 + Rand(100), y = 950 + Rand(100), a = Rand(628) / 100.0;
    RaceView::TOptions O = At(0, 0, 0);
    O.View = pose % 4;
    std::vector<std::uint8_t> frame[2];
    for (int spare = 0; spare < 2; ++spare) {
      Vorkat::View::SpareHidden = spare == 1;
      DrawEye(x, y, a, O);
      frame[spare].assign(ColGraph::Buffer, ColGraph::Buffer + 64000);
    }
    Vorkat::View::SpareHidden = true;
    differ += frame[0] != frame[1];
    objectPixels += CountOf(183, 191);
  }
  EXPECT_EQ(differ, 0);
  EXPECT_GT(objectPixels, 1000);  // the frames do show objects and lines
}

}  // namespace
}  // namespace viewtest
