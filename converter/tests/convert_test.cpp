// The converter end to end: run in a folder with a mix of entries, compare the console lines
// as a set and the texture files byte for byte.
#include <algorithm>
#include <cstdlib>
#include <set>
#include <sstream>

#include "pictures/tests/pictest.h"

namespace {

using namespace pictest;

class Convert : public PicTest {
 protected:
  // Runs kestrov in the test folder: its exit code and its console lines.
  int Run(std::set<std::string>& Lines, std::vector<std::string>* Order = nullptr) {
    WriteFile(Dir.parent_path() / (Dir.filename().string() + ".scr"), Bytes{'#', '\n'});
    const std::string Cmd = "cd '" + Dir.string() + "' && '" VORKAT_GAME_DIR "/kestrov' --headless '" +
                            Dir.string() + ".scr' > '" + Dir.string() + ".out'";
    const int Status = std::system(Cmd.c_str());
    std::istringstream In(std::string(reinterpret_cast<const char*>(ReadFile(Dir.string() + ".out").data()),
                                      ReadFile(Dir.string() + ".out").size()));
    fs::remove(Dir.string() + ".out");
    fs::remove(Dir.string() + ".scr");
    std::string L;
    Lines.clear();
    while (std::getline(In, L)) {
      if (!L.empty() && L.back() == '\r') L.pop_back();
      Lines.insert(L);
      if (Order) Order->push_back(L);
    }
    return WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
  }
  static Bytes Bmp(std::int32_t X, std::int32_t Y) {
    TBmp B;
    B.X = X;
    B.Y = Y;
    B.Rows = PicTest::Rows(X, Y, [](int x, int r) { return x * 7 + r * 3; });
    return B.Make();
  }
  static Bytes AsTexture(Bytes B) {
    B[0] = 'T';
    B[1] = 'X';
    return B;
  }
};

TEST_F(Convert, AFolderWithAMix) {
  const Bytes A = Bmp(3, 2), B = Bmp(64, 64), C = Bmp(5, 3), E = Bmp(8, 8), F = Bmp(4, 4), Low = Bmp(2, 2);
  WriteFile(Dir / "A.BMP", A);
  WriteFile(Dir / "B.BMP", B);
  WriteFile(Dir / "C.BMP", C);  // not a power of two: still converted
  WriteFile(Dir / "low.bmp", Low);
  const Bytes Big = Bmp(255, 257);  // 66870 bytes: the copy runs over several buffers
  WriteFile(Dir / "BIG.BMP", Big);
  TBmp T16;
  T16.X = T16.Y = 4;
  T16.Bits = 4;
  WriteFile(Dir / "D16.BMP", T16.Make());
  TBmp T24 = T16;
  T24.Bits = 24;
  WriteFile(Dir / "D24.BMP", T24.Make());
  TBmp Off;
  Off.X = Off.Y = 4;
  Off.SizeDelta = 1;
  WriteFile(Dir / "SIZE.BMP", Off.Make());
  WriteFile(Dir / "TX.BMP", AsTexture(Bmp(4, 4)));  // already a texture: not a BMP
  fs::create_directories(Dir / "X.BMP");           // a folder that matches the pattern
  WriteFile(Dir / "E.BMP", E);
  WriteFile(Dir / "E.txr", Bytes(9000, 0x77));  // an older, longer texture: overwritten
  WriteFile(Dir / "F.BMP", F);
  fs::create_directories(Dir / "F.txr");  // a folder in the texture's place
  WriteFile(Dir / "R.BMP", F);
  WriteFile(Dir / "R.txr", Bytes(10, 0x33));  // a read-only texture: kept, as creating it fails
  fs::permissions(Dir / "R.txr", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  WriteFile(Dir / "NOTE.TXT", Bytes{'x'});
  WriteFile(Dir / "LONGFILENAME.BMP", A);  // not an 8.3 name: the search does not see it

  std::set<std::string> Lines;
  std::vector<std::string> Order;
  EXPECT_EQ(Run(Lines, &Order), 0);
  EXPECT_EQ(Lines, (std::set<std::string>{"A.BMP+", "B.BMP+", "C.BMP+", "low.bmp+", "BIG.BMP+", "D16.BMP-p", "D24.BMP-p",
                                          "SIZE.BMP-p", "TX.BMP-p", "X.BMP-p", "E.BMP+", "F.BMP-w",
                                          "R.BMP-w"}));
  EXPECT_EQ(Order.size(), Lines.size());  // one line per entry

  EXPECT_EQ(ReadFile(Dir / "A.txr"), AsTexture(A));
  EXPECT_EQ(ReadFile(Dir / "B.txr"), AsTexture(B));
  EXPECT_EQ(ReadFile(Dir / "C.txr"), AsTexture(C));
  EXPECT_EQ(ReadFile(Dir / "low.txr"), AsTexture(Low));
  EXPECT_EQ(ReadFile(Dir / "BIG.txr"), AsTexture(Big));
  EXPECT_EQ(ReadFile(Dir / "E.txr"), AsTexture(E));
  EXPECT_TRUE(fs::is_directory(Dir / "F.txr"));
  EXPECT_EQ(ReadFile(Dir / "R.txr"), Bytes(10, 0x33));
  EXPECT_EQ(ReadFile(Dir / "A.BMP"), A);  // the pictures are not touched

  // Nothing else was written: no texture for a refused picture, no temporary file left.
  std::set<std::string> Names;
  for (const auto& En : fs::directory_iterator(Dir)) Names.insert(En.path().filename().string());
  EXPECT_EQ(Names, (std::set<std::string>{"A.BMP", "B.BMP", "C.BMP", "low.bmp", "D16.BMP", "D24.BMP", "SIZE.BMP",
                                          "TX.BMP", "X.BMP", "E.BMP", "E.txr", "F.BMP", "F.txr", "NOTE.TXT",
                                          "LONGFILENAME.BMP", "A.txr", "B.txr", "C.txr", "low.txr", "R.BMP", "BIG.BMP", "BIG.txr",
                                          "R.txr"}));

  // The textures made of power-of-two pictures pass the texture test; the others load only.
  Rtl::Longint X, Y;
  EXPECT_TRUE(Pictures::IsTexture(Dos(Dir / "B.txr"), X, Y));
  EXPECT_TRUE(Pictures::IsTexture(Dos(Dir / "E.txr"), X, Y));
  EXPECT_FALSE(Pictures::IsTexture(Dos(Dir / "C.txr"), X, Y));
  Pictures::PPicture P = nullptr;
  EXPECT_TRUE(Pictures::LoadPicture(P, Dos(Dir / "C.txr")));
  Pictures::FreePicture(P);
}

TEST_F(Convert, AFolderWithoutPicturesGivesNoOutput) {
  WriteFile(Dir / "README.TXT", Bytes{'x'});
  std::set<std::string> Lines;
  EXPECT_EQ(Run(Lines), 0);
  EXPECT_TRUE(Lines.empty());
}

// A texture file that cannot be written completely leaves nothing behind: the line ends in
// "-w" and an older texture of that name is kept. /dev/full stands for a full disk.
TEST_F(Convert, AFullDiskLeavesNoDamagedTexture) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  const Bytes G = Bmp(16, 16);
  WriteFile(Dir / "G.BMP", G);
  WriteFile(Dir / "G.txr", Bytes{1, 2, 3});
  // The temporary file is where the writes go; a link to /dev/full makes every write fail.
  fs::create_symlink("/dev/full", Dir / "G.$$$");
  std::set<std::string> Lines;
  EXPECT_EQ(Run(Lines), 0);
  EXPECT_EQ(Lines, (std::set<std::string>{"G.BMP-w"}));
  EXPECT_EQ(ReadFile(Dir / "G.txr"), (Bytes{1, 2, 3}));
}

}  // namespace
