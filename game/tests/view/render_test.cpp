// The renderer: exact pixels of small maps.
#include "game/tests/view/viewtest.h"

namespace viewtest {
namespace {

class Render : public ViewTest {};

TEST_F(Render, EmptyMapIsSkyBandAndGround) {
  DrawEye(1000, 1000.5, 0);
  for (int x : {0, 159, 319}) {
    for (int y = 0; y < 100; ++y) ASSERT_EQ(Px(x, y), 176) << y;
    for (int y = 100; y < 116; ++y) ASSERT_EQ(Px(x, y), 255 - (y - 100) / 2) << y;
    for (int y = 116; y < 200; ++y) ASSERT_EQ(Px(x, y), 247) << y;
  }
}

// A wall seen exactly edge-on covers one column, with the nearer end's scale.
TEST_F(Render, EdgeOnWallCoversOneColumn) {
  // Both ends on the ray of column 100.5 from the eye at (1000, 1000.5): depths 180 and 540.
  TestMaps::Wall(1180, 941, 1540, 822);
  DrawEye(1000, 1000.5, 0);
  const double h = 250.0 / 180;
  for (int x = 0; x < 320; ++x) {
    if (x == 100) continue;
    ASSERT_EQ(Px(x, 99), 176) << x;
  }
  // Rows HRound(100 - 2h) .. LRound(100 + h) of column 100 show the wall (texel 0 through Dark).
  const int top = static_cast<int>(std::ceil(100 - 2 * h)), bottom = static_cast<int>(std::floor(100 + h));
  for (int y = 0; y < 200; ++y) {
    const bool wall = y >= top && y <= bottom;
    const int want = wall ? ColGraph::Dark[0][1] : (y < 100 ? 176 : y < 116 ? 255 - (y - 100) / 2 : 247);
    ASSERT_EQ(Px(100, y), want) << y;
  }
  EXPECT_DOUBLE_EQ(Vorkat::nearH[100], h);
}

}  // namespace
}  // namespace viewtest
