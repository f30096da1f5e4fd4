// Pictures in memory: the 7-level recoding, the detail levels, the palettes, copying,
// comparing and saving.
#include <algorithm>

#include "pictures/tests/pictest.h"

namespace {

using namespace pictest;
using Pictures::PPicture;
using Rtl::TProgram;

class Memory : public PicTest {};

Rtl::Byte Code(int Low, int Mid, int Top) { return static_cast<Rtl::Byte>((Top << 6) | (Mid << 3) | Low); }

TEST_F(Memory, Picture8to7OverAllCodes) {
  // Levels 0..7 of red and green become 0, 0, 1, 2, 3, 4, 5, 6; blue stays.
  static const int Seven[8] = {0, 0, 1, 2, 3, 4, 5, 6};
  PPicture P = Mem(16, 16, Rows(16, 16, [](int x, int r) { return x * 16 + r; }));
  Pictures::Picture8to7(P);
  for (int b = 0; b < 256; ++b)
    EXPECT_EQ(P->Items[b], Code(Seven[b & 7], Seven[(b >> 3) & 7], b >> 6)) << "code " << b;
  EXPECT_EQ(P->Items[255], 246);
  EXPECT_EQ(P->Items[9], 0);
  // Only level 0 is recoded: an existing level keeps its codes.
  Pictures::MakePicture(P);
  const Rtl::Byte Level1 = P->Items1[1][0];
  Pictures::Picture8to7(P);
  EXPECT_EQ(P->Items1[1][0], Level1);
  Pictures::FreePicture(P);

  // Invalid and nil pictures are left alone.
  PPicture Q = Mem(1, 1, {{255}});
  Q->Valid = false;
  Pictures::Picture8to7(Q);
  Pictures::MakePicture(Q);
  EXPECT_EQ(Q->Items[0], 255);
  EXPECT_EQ(Q->Items1[1], nullptr);
  Pictures::FreePicture(Q);
  PPicture N = nullptr;
  Pictures::Picture8to7(N);
  Pictures::MakePicture(N);
  EXPECT_EQ(Rtl::MemAvail(), Heap0);
}

TEST_F(Memory, MakePictureLevelSizes) {
  PPicture P = Mem(8, 8, Rows(8, 8, [](int, int) { return 0; }));
  Pictures::MakePicture(P);
  EXPECT_EQ(P->Items1[0], P->Items);
  for (int L = 1; L <= 3; ++L) EXPECT_NE(P->Items1[L], nullptr) << L;
  for (int L = 4; L <= 7; ++L) EXPECT_EQ(P->Items1[L], nullptr) << L;
  Pictures::FreePicture(P);
  EXPECT_EQ(Rtl::MemAvail(), Heap0);  // every level released with its own size

  // A 4x2 texture: level 1 is 2x1, level 2 would be 1x0 and has no pixels.
  P = Mem(4, 2, Rows(4, 2, [](int, int) { return 0; }));
  Pictures::MakePicture(P);
  EXPECT_NE(P->Items1[1], nullptr);
  EXPECT_EQ(P->Items1[2], nullptr);
  Pictures::FreePicture(P);
  EXPECT_EQ(Rtl::MemAvail(), Heap0);
}

// Averages per field, halves rounded up, over 2x2 blocks of a 4x2 texture whose level-1
// pixels are (0, 0) and (1, 0). The blocks differ in every field.
TEST_F(Memory, MakePictureAveragesEachFieldRoundingHalvesUp) {
  const struct {
    const char* What;
    Rtl::Byte Block[4];  // (0,0) (0,1) (1,0) (1,1) of the block
    Rtl::Byte Want;
  } Cases[] = {
      {"low 1,1,1,0 -> 1", {Code(1, 0, 0), Code(1, 0, 0), Code(1, 0, 0), Code(0, 0, 0)}, Code(1, 0, 0)},
      {"low 1,1,0,0 -> 1 (half up)", {Code(1, 0, 0), Code(1, 0, 0), 0, 0}, Code(1, 0, 0)},
      {"low 1,0,0,0 -> 0", {Code(1, 0, 0), 0, 0, 0}, 0},
      {"mid 7,7,6,0 -> 5", {Code(0, 7, 0), Code(0, 7, 0), Code(0, 6, 0), 0}, Code(0, 5, 0)},
      {"top 3,3,0,0 -> 2 (half up)", {Code(0, 0, 3), Code(0, 0, 3), 0, 0}, Code(0, 0, 2)},
      {"top 3,1,0,0 -> 1", {Code(0, 0, 3), Code(0, 0, 1), 0, 0}, Code(0, 0, 1)},
      {"white stays white", {255, 255, 255, 255}, 255},
      {"all fields", {Code(7, 1, 2), Code(5, 2, 3), Code(6, 0, 1), Code(2, 4, 0)}, Code(5, 2, 2)},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.What);
    // The block at columns 0..1 is the case; the one at columns 2..3 is black.
    std::vector<Bytes> R = {{C.Block[0], C.Block[2], 0, 0}, {C.Block[1], C.Block[3], 0, 0}};
    PPicture P = Mem(4, 2, R);
    Pictures::MakePicture(P);
    ASSERT_NE(P->Items1[1], nullptr);
    EXPECT_EQ(P->Items1[1][0], C.Want);
    EXPECT_EQ(P->Items1[1][1], 0);
    Pictures::FreePicture(P);
  }
}

TEST_F(Memory, MakePictureLevelsComeFromLevelZeroInColumnOrder) {
  // 4x4 tile of 2x2 blocks: A (lows 2,2,1,1: sum 6, average 2) and B (2,1,1,1: sum 5, average 1)
  // as A B / B A. Level 1 is 2 1 / 1 2; level 2 from level 0 is (22 + 8) div 16 = 1, while
  // averaging level 1 would give 2.
  static const int Tile[4][4] = {{2, 2, 2, 1}, {1, 1, 1, 1}, {2, 1, 2, 2}, {1, 1, 1, 1}};  // rows top first
  auto Low = [](int x, int r) { return Tile[r][x]; };
  // An 8x4 texture: the right half is green 7, so levels must read column by column.
  PPicture P = Mem(8, 4, Rows(8, 4, [&](int x, int r) { return x < 4 ? Low(x, r) : Code(0, 7, 0); }));
  Pictures::MakePicture(P);
  const Rtl::Byte* L1 = P->Items1[1];  // 4 columns of 2
  EXPECT_EQ(Bytes(L1, L1 + 8), (Bytes{2, 1, 1, 2, Code(0, 7, 0), Code(0, 7, 0), Code(0, 7, 0), Code(0, 7, 0)}));
  const Rtl::Byte* L2 = P->Items1[2];  // 2 columns of 1
  EXPECT_EQ(Bytes(L2, L2 + 2), (Bytes{1, Code(0, 7, 0)}));
  EXPECT_EQ(P->Items1[3], nullptr);  // 1x0
  Pictures::FreePicture(P);
}

TEST_F(Memory, FixedPalettes) {
  Pictures::SetPalette8x8x4();
  EXPECT_EQ(ColGraph::Palette[0].R, 0);
  EXPECT_EQ(ColGraph::Palette[255].R, 63);
  EXPECT_EQ(ColGraph::Palette[255].G, 63);
  EXPECT_EQ(ColGraph::Palette[255].B, 63);
  EXPECT_EQ(ColGraph::Palette[Code(3, 5, 2)].R, 27);
  EXPECT_EQ(ColGraph::Palette[Code(3, 5, 2)].G, 45);
  EXPECT_EQ(ColGraph::Palette[Code(3, 5, 2)].B, 42);

  Pictures::SetPalette7x7x4();
  const int Levels[8] = {0, 10, 21, 32, 42, 52, 63, 74};
  for (int i = 0; i < 256; ++i) {
    EXPECT_EQ(ColGraph::Palette[i].R, Levels[i & 7]) << i;
    EXPECT_EQ(ColGraph::Palette[i].G, Levels[(i >> 3) & 7]) << i;
    EXPECT_EQ(ColGraph::Palette[i].B, 21 * (i >> 6)) << i;
  }
}

// The game's and the editor's SetPalette8x8x4 only fill the array; the blur tool's also writes
// the hardware. SetAllPalette writes all 256 entries.
TEST_F(Memory, PaletteReachesTheDisplayOnlyWhereItShould) {
  auto Dac = [](int i) {
    std::uint8_t R, G, B;
    Platform::GetDac(static_cast<std::uint8_t>(i), R, G, B);
    return std::array<int, 3>{R, G, B};
  };
  for (int i = 0; i < 256; ++i) Platform::SetDac(static_cast<std::uint8_t>(i), 1, 2, 3);
  for (TProgram Copy : {TProgram::Game, TProgram::Editor}) {
    Pictures::Copy = Copy;
    Pictures::SetPalette8x8x4();
    EXPECT_EQ(Dac(255), (std::array<int, 3>{1, 2, 3}));
  }
  Pictures::Copy = TProgram::BlurTool;
  Pictures::SetPalette8x8x4();
  for (int i : {0, 100, 255}) EXPECT_EQ(Dac(i), (std::array<int, 3>{9 * (i & 7), 9 * ((i >> 3) & 7), 21 * (i >> 6)}));

  Pictures::Copy = TProgram::Game;
  Pictures::SetPalette7x7x4();
  Pictures::SetAllPalette();
  EXPECT_EQ(Dac(6), (std::array<int, 3>{63, 0, 0}));
  EXPECT_EQ(Dac(255)[0] & 63, 74 & 63);  // 74 shows as its low 6 bits
  EXPECT_EQ(ColGraph::Palette[7].R, 74);
}

TEST_F(Memory, CopyPictMakesAnIndependentCopy) {
  PPicture S = Mem(8, 4, Rows(8, 4, [](int x, int r) { return x * 4 + r; }));
  S->Name = "SRC";
  Pictures::MakePicture(S);
  PPicture D = Mem(2, 2, {{1, 2}, {3, 4}});
  Pictures::MakePicture(D);
  Pictures::CopyPict(S, D);
  EXPECT_EQ(D->X, 8);
  EXPECT_EQ(D->Y, 4);
  EXPECT_EQ(D->OrdX, 3);
  EXPECT_EQ(D->OrdY, 2);
  EXPECT_TRUE(D->Valid);
  EXPECT_EQ(D->Name.Str(), "SRC");
  EXPECT_NE(D->Items, S->Items);
  EXPECT_EQ(D->Items1[0], D->Items);
  for (int L = 1; L < 8; ++L) EXPECT_EQ(D->Items1[L], nullptr);
  EXPECT_TRUE(Pictures::EqualPict(S, D));
  S->Items[5] = 200;  // changing the source leaves the copy
  EXPECT_EQ(D->Items[5], 5);
  EXPECT_FALSE(Pictures::EqualPict(S, D));
  Pictures::FreePicture(S);
  for (int k = 0; k < 32; ++k) EXPECT_EQ(D->Items[k], k);  // still its own block
  Pictures::FreePicture(D);
  EXPECT_EQ(Rtl::MemAvail(), Heap0);  // the old blocks of D were released
}

TEST_F(Memory, CopyPictOfAnInvalidPictureAndIntoAFailedLoad) {
  // An invalid source: Dest takes its sizes and flag but no pixels.
  PPicture S = Mem(4, 4, Rows(4, 4, [](int, int) { return 1; }));
  S->Valid = false;
  PPicture D = Mem(2, 2, {{1, 2}, {3, 4}});
  Pictures::CopyPict(S, D);
  EXPECT_FALSE(D->Valid);
  EXPECT_EQ(D->Items, nullptr);
  EXPECT_EQ(D->Items1[0], nullptr);
  EXPECT_EQ(D->X, 4);
  Pictures::FreePicture(D);

  // Dest whose load failed after its pixels were allocated: they are released, not lost.
  TBmp B;
  B.X = B.Y = 16;
  B.Bits = 4;
  PPicture F = nullptr;
  ASSERT_FALSE(Pictures::LoadPicture(F, Put("f.bmp", B.Make())));
  ASSERT_NE(F->Items, nullptr);
  S->Valid = true;
  Pictures::CopyPict(S, F);
  EXPECT_TRUE(Pictures::EqualPict(S, F));
  Pictures::FreePicture(F);
  Pictures::FreePicture(S);
  EXPECT_EQ(Rtl::MemAvail(), Heap0);

  // Nil on either side does nothing.
  PPicture N = nullptr;
  Pictures::CopyPict(N, N);
}

TEST_F(Memory, EqualPict) {
  auto Pic = [](int X, int Y, int Fill, bool Valid) {
    PPicture P = Mem(X, Y, Rows(X, Y, [&](int, int) { return Fill; }));
    P->Valid = Valid;
    return P;
  };
  const struct {
    const char* What;
    PPicture A, B;
    bool Want;
  } Cases[] = {
      {"both invalid, other sizes", Pic(2, 2, 1, false), Pic(3, 1, 2, false), true},
      {"valid and invalid", Pic(2, 2, 1, true), Pic(2, 2, 1, false), false},
      {"equal", Pic(2, 3, 7, true), Pic(2, 3, 7, true), true},
      {"same bytes, sides swapped", Pic(2, 3, 7, true), Pic(3, 2, 7, true), false},
      {"other width", Pic(2, 2, 7, true), Pic(4, 2, 7, true), false},
      {"one byte differs", Pic(2, 3, 7, true), [&] { PPicture P = Pic(2, 3, 7, true); P->Items[5] = 8; return P; }(), false},
      {"other names", [&] { PPicture P = Pic(1, 1, 0, true); P->Name = "A"; return P; }(), Pic(1, 1, 0, true), true},
  };
  for (auto C : Cases) {
    EXPECT_EQ(Pictures::EqualPict(C.A, C.B), C.Want) << C.What;
    EXPECT_EQ(Pictures::EqualPict(C.B, C.A), C.Want) << C.What;
    Pictures::FreePicture(C.A);
    Pictures::FreePicture(C.B);
  }
  // Detail levels are not compared.
  PPicture A = Pic(4, 4, 9, true), B = Pic(4, 4, 9, true);
  Pictures::MakePicture(A);
  EXPECT_TRUE(Pictures::EqualPict(A, B));
  Pictures::FreePicture(A);
  Pictures::FreePicture(B);
  EXPECT_EQ(Rtl::MemAvail(), Heap0);
}

TEST_F(Memory, SavePictureBytesOfAThreeByTwoPicture) {
  // Rows top first: 1 2 3 / 4 5 6.
  PPicture P = Mem(3, 2, {{1, 2, 3}, {4, 5, 6}});
  ASSERT_TRUE(Pictures::SavePicture(P, Dos(Dir / "out.bmp")));
  const Bytes F = ReadFile(Dir / "out.bmp");
  ASSERT_EQ(F.size(), 1086u);
  const Bytes Head = {'B', 'M', 0x3E, 0x04, 0, 0, 0, 0, 0, 0, 0x36, 0x04, 0, 0, 40, 0, 0, 0,
                      3, 0, 0, 0, 2, 0, 0, 0, 1, 0, 8, 0, 0, 0, 0, 0, 8, 0, 0, 0,
                      0xC4, 0x0E, 0, 0, 0xC4, 0x0E, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(Bytes(F.begin(), F.begin() + 54), Head);
  // Palette entries as blue, green, red, 0.
  const struct {
    int Index;
    Bytes Want;
  } Pal[] = {{0, {0, 0, 0, 0}}, {1, {0, 0, 36, 0}}, {2, {0, 0, 73, 0}}, {3, {0, 0, 109, 0}},
             {4, {0, 0, 146, 0}}, {5, {0, 0, 182, 0}}, {6, {0, 0, 219, 0}}, {7, {0, 0, 255, 0}},
             {8, {0, 36, 0, 0}}, {56, {0, 255, 0, 0}}, {64, {85, 0, 0, 0}}, {128, {170, 0, 0, 0}},
             {255, {255, 255, 255, 0}}, {0x9B, {170, 109, 109, 0}}};
  for (const auto& E : Pal)
    EXPECT_EQ(Bytes(F.begin() + 54 + E.Index * 4, F.begin() + 58 + E.Index * 4), E.Want) << E.Index;
  // Bottom row first, each with one zero byte.
  EXPECT_EQ(Bytes(F.begin() + 1078, F.end()), (Bytes{4, 5, 6, 0, 1, 2, 3, 0}));

  // It loads back as the same picture (the file carries the game's palette).
  PPicture Q = nullptr;
  ASSERT_TRUE(Pictures::LoadPicture(Q, Dos(Dir / "out.bmp")));
  EXPECT_TRUE(Pictures::EqualPict(P, Q));
  EXPECT_TRUE(Pictures::IsPicture(Dos(Dir / "out.bmp")));
  Pictures::FreePicture(Q);
  Pictures::FreePicture(P);
}

TEST_F(Memory, SavePictureRowPadding) {
  for (int X = 1; X <= 5; ++X) {
    PPicture P = Mem(X, 1, Rows(X, 1, [](int x, int) { return 100 + x; }));
    ASSERT_TRUE(Pictures::SavePicture(P, Dos(Dir / "w.bmp")));
    const Bytes F = ReadFile(Dir / "w.bmp");
    const std::size_t Row = (X + 3) & ~3;
    ASSERT_EQ(F.size(), 1078 + Row) << X;
    for (int x = 0; x < X; ++x) EXPECT_EQ(F[1078 + x], 100 + x);
    for (std::size_t x = X; x < Row; ++x) EXPECT_EQ(F[1078 + x], 0);
    Pictures::FreePicture(P);
  }
}

// A save replaces an older file only when it is complete, and leaves no temporary file.
TEST_F(Memory, SavePictureFailuresAndReplacing) {
  PPicture P = Mem(2, 2, {{1, 2}, {3, 4}});
  EXPECT_FALSE(Pictures::SavePicture(P, ""));
  EXPECT_FALSE(Pictures::SavePicture(P, Dos(Dir / "nofolder" / "x.bmp")));

  WriteFile(Dir / "old.bmp", Bytes(5000, 0x55));
  ASSERT_TRUE(Pictures::SavePicture(P, Dos(Dir / "old.bmp")));
  EXPECT_EQ(ReadFile(Dir / "old.bmp").size(), 1078u + 8);

  // A folder in the file's place: the save fails and the folder stays.
  fs::create_directories(Dir / "busy.bmp");
  EXPECT_FALSE(Pictures::SavePicture(P, Dos(Dir / "busy.bmp")));
  EXPECT_TRUE(fs::is_directory(Dir / "busy.bmp"));

  // A read-only file stays as it is, as creating it would fail.
  WriteFile(Dir / "ro.bmp", Bytes(10, 0x33));
  fs::permissions(Dir / "ro.bmp", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  EXPECT_FALSE(Pictures::SavePicture(P, Dos(Dir / "ro.bmp")));
  EXPECT_EQ(ReadFile(Dir / "ro.bmp"), Bytes(10, 0x33));

  std::vector<std::string> Left;
  for (const auto& E : fs::directory_iterator(Dir)) Left.push_back(E.path().filename().string());
  std::sort(Left.begin(), Left.end());
  EXPECT_EQ(Left, (std::vector<std::string>{"busy.bmp", "old.bmp", "ro.bmp"}));
  Pictures::FreePicture(P);
  EXPECT_EQ(Rtl::MemAvail(), Heap0);
}

}  // namespace
