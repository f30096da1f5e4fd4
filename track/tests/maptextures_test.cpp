// Map textures: which slots load, the budget, placeholders of their own, the heap balance.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "pictures/pictures.h"
#include "pictures/tests/pictest.h"
#include "platform/platform.h"
#include "track/testmaps/testmaps.h"

namespace {

namespace fs = std::filesystem;
using Models::Map;
using pictest::TBmp;

// A texture file of X x Y pixels, all of colour C (8x8x4 palette).
pictest::Bytes Texture(int X, int Y, int C = 9, const char* Sig = "TX") {
  TBmp B;
  B.X = X;
  B.Y = Y;
  B.Sig = Sig;
  // Y rows of X bytes each, so Rows agrees with the X and Y set above; C is cut to one byte.
  B.Rows.assign(static_cast<std::size_t>(Y), pictest::Bytes(static_cast<std::size_t>(X), static_cast<std::uint8_t>(C)));
  return B.Make();
}

// Accepts just the 1 x 1 picture with zero origin, a single pixel of code 0, level 0 sharing the
// Items block and levels 1 to 7 null. A null slot gives false, so a picture that was never made
// fails the tests as well.
bool IsPlaceholder(const Pictures::TPicture* P) {
  if (P == nullptr || P->X != 1 || P->Y != 1 || P->OrdX != 0 || P->OrdY != 0 || P->Items == nullptr) return false;
  for (int L = 1; L < 8; ++L)
    if (P->Items1[L] != nullptr) return false;
  return P->Items[0] == 0 && P->Items1[0] == P->Items;
}

// Each test works in a folder of its own as the current directory, where its "textures" subfolder
// lies. Home is taken when the fixture is constructed, before SetUp changes the directory.
class MapTextures : public ::testing::Test {
 protected:
  fs::path Home = fs::current_path();
  fs::path Dir;
  void SetUp() override {
    Platform::InitHeadless("", false);
    Pictures::UnitInit();
    Pictures::SetPalette8x8x4();
    Models::Copy = Rtl::TProgram::Game;
    TestMaps::Begin();
    // The process id and the test name keep tests that run in parallel out of each other's files.
    Dir = fs::temp_directory_path() / ("maptxr-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(Dir);
    fs::create_directories(Dir / "textures");
    fs::current_path(Dir);
  }
  void TearDown() override {
    Models::ClearMapTxrs();
    // The hook is global and would otherwise fire in the next test's load.
    Models::BeforeTextureLoad = nullptr;
    // The directory is left before it is deleted.
    fs::current_path(Home);
    fs::remove_all(Dir);
  }
  void Put(const std::string& Name, const pictest::Bytes& B) { pictest::WriteFile(Dir / "textures" / Name, B); }
};

TEST_F(MapTextures, BudgetStopsLoadingOnceSixtyFourKilopixelsAreExceeded) {
  for (int i = 0; i < 6; ++i) {
    std::string n = "T0.TXR";
    n[1] = static_cast<char>('0' + i);
    Put(n, Texture(128, 128));
    TestMaps::SetTexture(i, n);
  }
  Models::LoadMapTxrs();
  // 0..3 sum to 65536, still within the budget, so 4 loads too (81920); 5 does not.
  for (int i = 0; i < 5; ++i) {
    ASSERT_NE(Map.TxrLibrary[i], nullptr);
    EXPECT_EQ(Map.TxrLibrary[i]->X, 128) << "slot " << i;
    EXPECT_TRUE(Map.TxrLibrary[i]->Valid);
  }
  // Slot 5 has a usable file and is refused for the budget alone; slots 6 to 15 were given no file
  // here.
  for (int i = 5; i < 16; ++i) EXPECT_TRUE(IsPlaceholder(Map.TxrLibrary[i])) << "slot " << i;
  // Every slot has a picture of its own.
  for (int i = 0; i < 16; ++i)
    for (int j = 0; j < i; ++j) EXPECT_NE(Map.TxrLibrary[i], Map.TxrLibrary[j]);
}

TEST_F(MapTextures, UnusableSlotsGetPlaceholdersAndGoodOnesAreRecodedWithLevels) {
  fs::create_directories(Dir / "up");
  pictest::WriteFile(Dir / "up" / "OUT.TXR", Texture(8, 8));
  Put("GOOD.TXR", Texture(8, 8, 255));
  Put("PIC.BMP", Texture(8, 8, 9, "BM"));
  // 48 is not a power of two, unlike the sides of the textures that load in these tests.
  Put("ODD.TXR", Texture(64, 48));
  struct Case {
    const char* Name;
    bool Loads;
  } cases[] = {{"", false}, {"NONE.TXR", false}, {"PIC.BMP", false}, {"ODD.TXR", false},
               {"..\\up\\OUT.TXR", false}, {"GOOD.TXR", true}};
  // The place in the table is the slot number, so GOOD.TXR must stay sixth for the look at slot 5
  // below.
  for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) Map.TxrNames[i] = cases[i].Name;
  Models::LoadMapTxrs();
  for (int i = 0; i < static_cast<int>(std::size(cases)); ++i)
    EXPECT_EQ(!IsPlaceholder(Map.TxrLibrary[i]), cases[i].Loads) << cases[i].Name;
  const Pictures::TPicture* good = Map.TxrLibrary[5];
  EXPECT_EQ(good->Items[0], 246);  // white of the 8x8x4 palette in the 7x7x4 codes
  EXPECT_NE(good->Items1[1], nullptr);
  // Halving 8 gives 4, 2 and 1, so level 3 is the last one an 8 x 8 texture can have.
  EXPECT_NE(good->Items1[3], nullptr);
}

TEST_F(MapTextures, LoadClearLoadClearBalancesTheHeap) {
  Put("A.TXR", Texture(32, 32));
  TestMaps::SetTexture(0, "A.TXR");
  TestMaps::SetTexture(3, "MISSING.TXR");
  const Rtl::Longint before = Rtl::MemAvail();
  Models::LoadMapTxrs();
  const Rtl::Longint loaded = Rtl::MemAvail();
  EXPECT_LT(loaded, before);
  Models::LoadMapTxrs();  // a second load releases the first
  // Had the first set of pictures been kept, less memory would be free now than after one load.
  EXPECT_EQ(Rtl::MemAvail(), loaded);
  Models::ClearMapTxrs();
  for (auto* P : Map.TxrLibrary) EXPECT_EQ(P, nullptr);
  Models::LoadMapTxrs();
  Models::ClearMapTxrs();
  EXPECT_EQ(Rtl::MemAvail(), before);
}

TEST_F(MapTextures, AFailedLoadLeavesNoBlockBehind) {
  // The file passes the texture check, then turns into one LoadPicture gives up on after it has
  // taken the pixel block.
  Put("A.TXR", Texture(16, 16));
  TestMaps::SetTexture(2, "A.TXR");
  // Static, so that the hook's lambda can use it without a capture; assigned separately because
  // Dir belongs to the current test.
  static fs::path file;
  file = Dir / "textures" / "A.TXR";
  Models::BeforeTextureLoad = [](int I) {
    if (I != 2) return;
    TBmp B;
    B.X = B.Y = 16;
    B.Sig = "TX";
    // Size and signature stay as they were; the bit depth is what changes between the check and
    // the load.
    B.Bits = 4;
    pictest::WriteFile(file, B.Make());
  };
  const Rtl::Longint before = Rtl::MemAvail();
  Models::LoadMapTxrs();
  EXPECT_TRUE(IsPlaceholder(Map.TxrLibrary[2]));
  Models::ClearMapTxrs();
  EXPECT_EQ(Rtl::MemAvail(), before);
}

TEST_F(MapTextures, NoTextureFolderGivesSixteenPlaceholders) {
  fs::remove_all(Dir / "textures");
  // Slot 0 has a name, so the missing folder is met by a real lookup and not just by empty slots.
  TestMaps::SetTexture(0, "A.TXR");
  Models::LoadMapTxrs();
  for (auto* P : Map.TxrLibrary) EXPECT_TRUE(IsPlaceholder(P));
}

}  // namespace
