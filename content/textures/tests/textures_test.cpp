// The default textures of the ready game folder: usable textures of the sizes a map can hold,
// each with real detail, and one shown full-screen by the editor's preview.
#include <set>

#include "pictures/tests/pictest.h"

namespace {

using namespace pictest;

class DefaultTextures : public PicTest {};

TEST_F(DefaultTextures, UsableTexturesThatFitAMap) {
  const fs::path Folder = fs::path(VORKAT_GAME_DIR) / "textures";
  int Count = 0;
  for (const auto& E : fs::directory_iterator(Folder)) {
    const std::string Name = E.path().filename().string();
    if (E.path().extension() != ".txr") continue;
    SCOPED_TRACE(Name);
    ++Count;
    // 8.3 names.
    EXPECT_LE(E.path().stem().string().size(), 8u);
    Rtl::Longint X = 0, Y = 0;
    ASSERT_TRUE(Pictures::IsTexture(Dos(E.path()), X, Y));
    // At most 4096 pixels each, so any 16 of them fit the map's 65536-pixel budget.
    EXPECT_LE(X * Y, 4096);
    EXPECT_GE(X, 32);
    EXPECT_GE(Y, 32);
    // The race's way: load, recode, detail levels. Each texture has real detail.
    Pictures::PPicture P = nullptr;
    ASSERT_TRUE(Pictures::LoadPicture(P, Dos(E.path())));
    std::set<int> Codes(P->Items, P->Items + X * Y);
    EXPECT_GE(Codes.size(), 4u);
    Pictures::Picture8to7(P);
    Pictures::MakePicture(P);
    EXPECT_NE(P->Items1[5], nullptr);
    Pictures::FreePicture(P);
  }
  EXPECT_GE(Count, 12);
  for (const char* Must : {"BRICK", "STONE", "COBBLE", "WOOD", "PLANKS", "SAND", "GRASS", "GRAVEL", "ICE", "SNOW",
                           "STEEL", "GLASS"})
    EXPECT_TRUE(fs::exists(Folder / (std::string(Must) + ".txr"))) << Must;
  EXPECT_EQ(Rtl::MemAvail(), Heap0);
}

// The editor's preview of a default texture; the shot stays in the build folder to be looked at.
TEST_F(DefaultTextures, PreviewOfBrick) {
  Rtl::String Cwd;
  Rtl::GetDir(0, Cwd);
  Rtl::ChDir(Dos(VORKAT_GAME_DIR).View());
  ASSERT_EQ(Rtl::IOResult(), 0);
  const std::string Shot = std::string(VORKAT_BINARY_DIR) + "/content/textures/preview-brick.bmp";
  Platform::InitHeadless("wait 2\nshot " + Shot + "\nkey Esc\n", false);
  ColGraph::UnitInit();
  Pictures::Preview("textures\\BRICK.txr");
  Rtl::ChDir(Cwd.View());
  const Bytes F = ReadFile(Shot);
  ASSERT_EQ(F.size(), 1078u + 64000u);
  // 64x64 is drawn 190 rows high and Round(64 * 190 / 64 * 6 / 5) = 228 columns wide, centred.
  std::set<int> Left, Inside;
  for (int y = 0; y < 190; ++y) {
    Left.insert(F[1078 + (199 - y) * 320 + 45]);
    Inside.insert(F[1078 + (199 - y) * 320 + 160]);
  }
  EXPECT_EQ(Left, std::set<int>{0});
  EXPECT_GE(Inside.size(), 4u);
}

}  // namespace
