// The full-screen preview of a picture file on the 256-colour screen, until Esc.
#include "pictures/tests/pictest.h"

namespace {

using namespace pictest;

// Palette indices of a 256-colour screenshot, row y, column x.
struct TShot {
  Bytes F;
  int At(int x, int y) const {
    const std::uint32_t Off = F[10] | (F[11] << 8);
    return F.at(Off + static_cast<std::size_t>(199 - y) * 320 + x);
  }
};

class PreviewTest : public PicTest {
 protected:
  Rtl::String Cwd;
  void SetUp() override {
    PicTest::SetUp();
    // The screen's font is read from the current folder: the ready game folder has it.
    Rtl::GetDir(0, Cwd);
    Rtl::ChDir(Dos(VORKAT_GAME_DIR).View());
    ASSERT_EQ(Rtl::IOResult(), 0);
  }
  void TearDown() override {
    Rtl::ChDir(Cwd.View());
    Rtl::IOResult();
    PicTest::TearDown();
  }
};

TEST_F(PreviewTest, ScalesThePictureIntoTheScreenUntilEsc) {
  // 4x2: drawn 320 wide and Round(2 * 80 * 5 / 6) = 133 high, rows 29..161.
  TBmp B;
  B.X = 4;
  B.Y = 2;
  B.Rows = {{11, 12, 13, 14}, {21, 22, 23, 24}};
  const Rtl::String Name = Put("WIDE.BMP", B.Make());
  const std::string Shot = (Dir / "shot.bmp").string();
  // A key other than Esc does not end the preview; the shot is taken after it.
  Platform::InitHeadless("wait 2\nkey a\nwait 2\nshot " + Shot + "\nkey Esc\n", false);
  ColGraph::UnitInit();
  Pictures::Preview(Name);
  EXPECT_EQ(Platform::GetMode(), Platform::Mode::Text);  // CloseGraph went back
  EXPECT_EQ(Rtl::MemAvail(), Heap0);
  TShot S{ReadFile(Shot)};
  ASSERT_GT(S.F.size(), 1078u + 64000u - 1);
  const struct {
    int x, y, Want;
  } Points[] = {
      {0, 29, 11},   {79, 29, 11},   {80, 29, 12},   {319, 29, 14},  {10, 95, 11}, {10, 96, 21},
      {319, 161, 24}, {160, 120, 23}, {0, 28, 0},     {0, 162, 0},    {200, 190, 0},
  };
  for (const auto& P : Points) EXPECT_EQ(S.At(P.x, P.y), P.Want) << P.x << "," << P.y;
  // The caption: the name in colour 255, "ESC" in colour 152, on rows 191..198.
  int White = 0, Red = 0;
  for (int y = 191; y < 199; ++y)
    for (int x = 0; x < 320; ++x) {
      White += S.At(x, y) == 255;
      Red += S.At(x, y) == 152;
    }
  EXPECT_GT(White, 20);
  EXPECT_GT(Red, 10);
  // The 8x8x4 palette is on the screen: entry 23 is red 7, green 2, blue 0 (B, G, R in the shot).
  EXPECT_EQ(Bytes(S.F.begin() + 54 + 23 * 4, S.F.begin() + 57 + 23 * 4), (Bytes{0, 73, 255}));
}

TEST_F(PreviewTest, TallPictureKeepsItsProportions) {
  // 2x4: sy = 47.5, sx = 57: drawn 114 x 190 from column 103.
  TBmp B;
  B.X = 2;
  B.Y = 4;
  B.Rows = {{1, 2}, {3, 4}, {5, 6}, {7, 8}};
  const std::string Shot = (Dir / "tall.bmp").string();
  Platform::InitHeadless("wait 2\nshot " + Shot + "\nkey Esc\n", false);
  ColGraph::UnitInit();
  Pictures::Preview(Put("TALL.BMP", B.Make()));
  TShot S{ReadFile(Shot)};
  const struct {
    int x, y, Want;
  } Points[] = {{102, 0, 0}, {103, 0, 1}, {159, 0, 1}, {160, 0, 2}, {216, 189, 8}, {217, 0, 0}, {103, 48, 3}};
  for (const auto& P : Points) EXPECT_EQ(S.At(P.x, P.y), P.Want) << P.x << "," << P.y;
}

TEST_F(PreviewTest, AFileThatDoesNotLoadShowsNothing) {
  Platform::InitHeadless("", false);
  ColGraph::UnitInit();
  Pictures::Preview(Dos(Dir / "missing.bmp"));
  TBmp B;
  B.X = B.Y = 2;
  B.Bits = 4;
  Pictures::Preview(Put("BAD.BMP", B.Make()));
  EXPECT_EQ(Platform::GetMode(), Platform::Mode::Text);
  EXPECT_EQ(Rtl::MemAvail(), Heap0);
}

}  // namespace
