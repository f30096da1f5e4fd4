// The converter end to end: run in a folder with a mix of entries, compare the console lines
// as a set and the texture files byte for byte.
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <sstream>

#include "pictures/tests/pictest.h"
#include "platform/platform.h"

namespace {

using namespace pictest;

class Convert : public PicTest {
 protected:
  // Runs kestrov in the test folder: its exit code and its console lines.
  // Before: shell words put in front of the program (limits, a time-out). Unscripted: as a user
  // runs it, without --headless (standard error then goes to the lines too).
  int Run(std::set<std::string>& Lines, std::vector<std::string>* Order = nullptr, const std::string& Before = "",
          bool Scripted = true) {
    WriteFile(Dir.parent_path() / (Dir.filename().string() + ".scr"), Bytes{'#', '\n'});
    const std::string Cmd = "cd '" + Dir.string() + "' && " + Before + "'" VORKAT_GAME_DIR "/kestrov' " +
                            (Scripted ? "--headless '" + Dir.string() + ".scr'" : std::string()) + " > '" +
                            Dir.string() + ".out'" + (Scripted ? "" : " 2>&1");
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
  // The name under which the folder lists a host file.
  static std::string AliasIn(const fs::path& Folder, const std::string& HostName) {
    std::vector<Platform::DirEntry> Es;
    Platform::DirList(Dos(Folder).View(), Es);
    for (const auto& E : Es)
      if (E.HostName == HostName) return E.Name;
    return "";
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
  // A header cut short after its bit count: the fields past the end read as 0, so it passes the test
  // and its 30 bytes become a texture, whatever the entry before it (SH.BMP) left in the buffers.
  WriteFile(Dir / "SH.BMP", Bytes(64, 0xFF));
  Bytes Short(30, 0);
  Short[0] = 'B';
  Short[1] = 'M';
  Short[2] = 30;
  Short[26] = 1;
  Short[28] = 8;
  WriteFile(Dir / "SHORT.BMP", Short);
  WriteFile(Dir / "NOTE.TXT", Bytes{'x'});
  WriteFile(Dir / "LONGFILENAME.BMP", A);  // not an 8.3 name: converted under its short alias
  const std::string Long = AliasIn(Dir, "LONGFILENAME.BMP");
  ASSERT_EQ(Long.substr(0, 5), "LONG~");
  const std::string LongTxr = Long.substr(0, Long.size() - 3) + "txr";

  std::set<std::string> Lines;
  std::vector<std::string> Order;
  EXPECT_EQ(Run(Lines, &Order), 0);
  EXPECT_EQ(Lines, (std::set<std::string>{"A.BMP+", "B.BMP+", "C.BMP+", "low.bmp+", "BIG.BMP+", "D16.BMP-p", "D24.BMP-p",
                                          "SIZE.BMP-p", "TX.BMP-p", "X.BMP-p", "E.BMP+", "F.BMP-w",
                                          "R.BMP-w", "SH.BMP-p", "SHORT.BMP+", Long + "+"}));
  EXPECT_EQ(Order.size(), Lines.size());  // one line per entry

  EXPECT_EQ(ReadFile(Dir / "A.txr"), AsTexture(A));
  EXPECT_EQ(ReadFile(Dir / "B.txr"), AsTexture(B));
  EXPECT_EQ(ReadFile(Dir / "C.txr"), AsTexture(C));
  EXPECT_EQ(ReadFile(Dir / "low.txr"), AsTexture(Low));
  EXPECT_EQ(ReadFile(Dir / "BIG.txr"), AsTexture(Big));
  EXPECT_EQ(ReadFile(Dir / "E.txr"), AsTexture(E));
  EXPECT_TRUE(fs::is_directory(Dir / "F.txr"));
  EXPECT_EQ(ReadFile(Dir / "R.txr"), Bytes(10, 0x33));
  EXPECT_EQ(ReadFile(Dir / LongTxr), AsTexture(A));
  EXPECT_EQ(ReadFile(Dir / "SHORT.txr"), AsTexture(Short));
  EXPECT_EQ(ReadFile(Dir / "A.BMP"), A);  // the pictures are not touched

  // Nothing else was written: no texture for a refused picture, no temporary file left.
  std::set<std::string> Names;
  for (const auto& En : fs::directory_iterator(Dir)) Names.insert(En.path().filename().string());
  EXPECT_EQ(Names, (std::set<std::string>{"A.BMP", "B.BMP", "C.BMP", "low.bmp", "D16.BMP", "D24.BMP", "SIZE.BMP",
                                          "TX.BMP", "X.BMP", "E.BMP", "E.txr", "F.BMP", "F.txr", "NOTE.TXT",
                                          "LONGFILENAME.BMP", LongTxr, "A.txr", "B.txr", "C.txr", "low.txr", "R.BMP", "BIG.BMP", "BIG.txr",
                                          "R.txr", "SH.BMP", "SHORT.BMP", "SHORT.txr"}));

  // The textures made of power-of-two pictures pass the texture test; the others load only.
  Rtl::Longint X, Y;
  EXPECT_TRUE(Pictures::IsTexture(Dos(Dir / "B.txr"), X, Y));
  EXPECT_TRUE(Pictures::IsTexture(Dos(Dir / "E.txr"), X, Y));
  EXPECT_FALSE(Pictures::IsTexture(Dos(Dir / "C.txr"), X, Y));
  Pictures::PPicture P = nullptr;
  EXPECT_TRUE(Pictures::LoadPicture(P, Dos(Dir / "C.txr")));
  Pictures::FreePicture(P);
}

// A console program: it runs as a user starts it, without --headless, where there is no display.
TEST_F(Convert, RunsWithoutADisplay) {
  const Bytes A = Bmp(4, 4);
  WriteFile(Dir / "A.BMP", A);
  std::set<std::string> Lines;
  EXPECT_EQ(Run(Lines, nullptr, "env -u DISPLAY -u WAYLAND_DISPLAY ", false), 0);
  EXPECT_EQ(Lines, (std::set<std::string>{"A.BMP+"}));
  EXPECT_EQ(ReadFile(Dir / "A.txr"), AsTexture(A));
}

TEST_F(Convert, AFolderWithoutPicturesGivesNoOutput) {
  WriteFile(Dir / "README.TXT", Bytes{'x'});
  std::set<std::string> Lines;
  EXPECT_EQ(Run(Lines), 0);
  EXPECT_TRUE(Lines.empty());
}

// A texture file that cannot be written completely leaves nothing behind: the line ends in
// "-w" and an older texture of that name is kept. The host's file size limit stands for a full
// disk (the shell's ulimit, with the signal it sends ignored so that the write just fails).
TEST_F(Convert, AFullDiskLeavesNoDamagedTexture) {
  const Bytes G = Bmp(64, 64), H = Bmp(4, 4);  // 5174 and 1094 bytes
  WriteFile(Dir / "G.BMP", G);
  WriteFile(Dir / "G.txr", Bytes{1, 2, 3});
  WriteFile(Dir / "H.BMP", H);  // small enough to be written
  std::set<std::string> Lines;
  EXPECT_EQ(Run(Lines, nullptr, "trap '' XFSZ; ulimit -f 3; "), 0);
  EXPECT_EQ(Lines, (std::set<std::string>{"G.BMP-w", "H.BMP+"}));
  EXPECT_EQ(ReadFile(Dir / "G.txr"), (Bytes{1, 2, 3}));
  EXPECT_EQ(ReadFile(Dir / "H.txr"), AsTexture(H));
  std::set<std::string> Names;
  for (const auto& En : fs::directory_iterator(Dir)) Names.insert(En.path().filename().string());
  EXPECT_EQ(Names, (std::set<std::string>{"G.BMP", "G.txr", "H.BMP", "H.txr"})) << "no temporary file left";
}

// Entries that are no usable picture file are refused without hanging or writing: a FIFO and a
// device named like pictures, a picture over 4 GiB whose size field wraps round, an RLE8
// picture; a link placed at a name a save might once have used is never written through.
TEST_F(Convert, FilesThatAreNotPicturesAreRefused) {
  const Bytes A = Bmp(4, 4);
  ASSERT_EQ(mkfifo((Dir / "FIFO.BMP").c_str(), 0644), 0);
  fs::create_symlink("/dev/zero", Dir / "ZERO.BMP");
  {
    // 4 GiB and 1334 bytes, sparse: the size field says 1334.
    Bytes B = Bmp(16, 16);
    WriteFile(Dir / "HUGE.BMP", B);
    fs::resize_file(Dir / "HUGE.BMP", (std::uintmax_t(1) << 32) + B.size());
  }
  {
    TBmp R;
    R.X = R.Y = 4;
    R.Rows = PicTest::Rows(4, 4, [](int x, int r) { return x + r; });
    Bytes B = R.Make();
    B[30] = 1;  // BI_RLE8
    WriteFile(Dir / "RLE.BMP", B);
  }
  WriteFile(Dir / "A.BMP", A);
  const fs::path Outside = Dir.parent_path() / (Dir.filename().string() + ".outside");
  WriteFile(Outside, Bytes{9, 9});
  fs::create_symlink(Outside, Dir / "A.$$$");
  std::set<std::string> Lines;
  EXPECT_EQ(Run(Lines, nullptr, "timeout 20 "), 0);
  EXPECT_EQ(Lines, (std::set<std::string>{"FIFO.BMP-p", "ZERO.BMP-p", "HUGE.BMP-p", "RLE.BMP-p", "A.BMP+"}));
  EXPECT_EQ(ReadFile(Outside), (Bytes{9, 9}));
  fs::remove(Outside);
  for (const char* T : {"FIFO.txr", "ZERO.txr", "HUGE.txr", "RLE.txr"}) EXPECT_FALSE(fs::exists(Dir / T)) << T;
  EXPECT_EQ(ReadFile(Dir / "A.txr"), AsTexture(A));
}

// Two pictures whose names differ only in case make one texture name: the first one converted
// keeps it, the second gets "-w". An older texture of that name is still overwritten.
TEST_F(Convert, CaseDuplicatesInOneRun) {
  const Bytes Upper = Bmp(4, 4), Lower = Bmp(8, 8);
  WriteFile(Dir / "X.BMP", Upper);
  WriteFile(Dir / "x.bmp", Lower);
  WriteFile(Dir / "x.txr", Bytes(50, 1));
  std::vector<std::string> Order;
  std::set<std::string> Lines;
  EXPECT_EQ(Run(Lines, &Order), 0);
  ASSERT_EQ(Order.size(), 2u);
  EXPECT_EQ(Order[0], "X.BMP+") << "the search reports names in byte order";
  EXPECT_EQ(Order[1], "x.bmp-w");
  EXPECT_EQ(ReadFile(Dir / "x.txr"), AsTexture(Upper)) << "the old texture is replaced by the first";
  EXPECT_FALSE(fs::exists(Dir / "X.txr"));
}

}  // namespace
