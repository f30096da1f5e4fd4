// Reading BMP pictures and texture files: every check of LoadPicture in both copies, the pixel
// layout with its filler bytes, the colour translation, Name, IsTexture and IsPicture.
#include <algorithm>

#include "pictures/tests/pictest.h"

namespace {

using namespace pictest;
using Pictures::PPicture;
using Rtl::TProgram;

class Read : public PicTest {};

TBmp Small(std::int32_t X, std::int32_t Y) {
  TBmp B;
  B.X = X;
  B.Y = Y;
  B.Rows.assign(Y, Bytes(X, 0));
  return B;
}

// Every header check, in the game's and the blur tool's copy. Allocated: whether Items was
// allocated before the check failed (FreePicture must release it, and only it).
struct TCheckCase {
  const char* What;
  TBmp Bmp;
  bool GameOk, BlurOk;
};

TBmp With(TBmp B, void (*Change)(TBmp&)) {
  Change(B);
  return B;
}

TEST_F(Read, EveryHeaderCheckInBothCopies) {
  const TCheckCase Cases[] = {
      {"BM picture", Small(4, 4), true, true},
      {"TX texture", With(Small(4, 4), [](TBmp& B) { B.Sig = "TX"; }), true, true},
      {"other signature", With(Small(4, 4), [](TBmp& B) { B.Sig = "BA"; }), false, false},
      {"size field one more", With(Small(4, 4), [](TBmp& B) { B.SizeDelta = 1; }), false, false},
      {"size field one less", With(Small(4, 4), [](TBmp& B) { B.SizeDelta = -1; }), false, false},
      {"header size 12", With(Small(4, 4), [](TBmp& B) { B.HeaderSize = 12; }), false, true},
      {"header size 124", With(Small(4, 4), [](TBmp& B) { B.HeaderSize = 124; }), false, true},
      {"width 32768", Small(32768, 1), false, false},
      {"height 32768", Small(1, 32768), false, false},
      {"width 32767", Small(32767, 1), true, true},
      {"65534 pixels", Small(2, 32767), true, true},
      {"65535 pixels", Small(255, 257), false, true},
      {"65536 pixels", Small(256, 256), false, false},
      {"negative width", With(Small(4, 4), [](TBmp& B) { B.X = -4; B.Rows.clear(); }), false, false},
      {"two planes", With(Small(4, 4), [](TBmp& B) { B.Planes = 2; }), false, false},
      {"16 colours", With(Small(4, 4), [](TBmp& B) { B.Bits = 4; }), false, false},
      {"24-bit", With(Small(4, 4), [](TBmp& B) { B.Bits = 24; }), false, false},
      {"width 0", Small(0, 5), true, true},
  };
  for (TProgram Copy : {TProgram::Game, TProgram::BlurTool}) {
    for (const TCheckCase& C : Cases) {
      SCOPED_TRACE(std::string(C.What) + (Copy == TProgram::Game ? " (game)" : " (blur tool)"));
      Pictures::Copy = Copy;
      const Rtl::String Name = Put("p.bmp", C.Bmp.Make());
      PPicture P = reinterpret_cast<PPicture>(1);
      const bool Ok = Pictures::LoadPicture(P, Name);
      ASSERT_NE(P, nullptr);
      EXPECT_EQ(Ok, Copy == TProgram::Game ? C.GameOk : C.BlurOk);
      EXPECT_EQ(P->Valid, Ok);
      EXPECT_EQ(P->Items, P->Items1[0]);
      for (int L = 1; L < 8; ++L) EXPECT_EQ(P->Items1[L], nullptr);
      Pictures::FreePicture(P);
      EXPECT_EQ(P, nullptr);
      EXPECT_EQ(Rtl::MemAvail(), Heap0);  // no block kept, none released twice
    }
  }
}

TEST_F(Read, EmptyOrMissingFileFailsButAllocates) {
  for (const Rtl::String& Name : {Rtl::String(""), Dos(Dir / "missing.bmp"), Dos(Dir / "no" / "x.bmp"), Dos(Dir)}) {
    PPicture P = nullptr;
    EXPECT_FALSE(Pictures::LoadPicture(P, Name));
    ASSERT_NE(P, nullptr);
    EXPECT_FALSE(P->Valid);
    EXPECT_EQ(P->Items, nullptr);
    Pictures::FreePicture(P);
    Pictures::FreePicture(P);  // nil: nothing happens
    EXPECT_EQ(Rtl::MemAvail(), Heap0);
  }
}

TEST_F(Read, FailureAfterAllocationKeepsSizesAndReleasesOnce) {
  TBmp B = Small(64, 48);
  B.Bits = 4;  // fails after Items was allocated
  PPicture P = nullptr;
  EXPECT_FALSE(Pictures::LoadPicture(P, Put("p.bmp", B.Make())));
  ASSERT_NE(P->Items, nullptr);
  EXPECT_EQ(Rtl::MemAvail(), Heap0 - 64 * 48 - static_cast<Rtl::Longint>(sizeof(Pictures::TPicture)));
  EXPECT_EQ(P->OrdX, 6);
  EXPECT_EQ(P->OrdY, 5);
  Pictures::FreePicture(P);
  EXPECT_EQ(Rtl::MemAvail(), Heap0);
}

// Rows of widths 1 to 5 carry 3, 2, 1, 0 and 3 filler bytes; they must be skipped, and the
// bottom file row is the last picture row.
TEST_F(Read, ColumnMajorPixelsAndFillerBytes) {
  for (std::int32_t X = 1; X <= 5; ++X) {
    SCOPED_TRACE("width " + std::to_string(X));
    const std::int32_t Y = 3;
    TBmp B = Small(X, Y);
    B.Rows = PicTest::Rows(X, Y, [](int x, int r) { return 1 + x * 16 + r; });
    PPicture P = nullptr;
    ASSERT_TRUE(Pictures::LoadPicture(P, Put("p.bmp", B.Make())));
    EXPECT_EQ(P->X, X);
    EXPECT_EQ(P->Y, Y);
    for (int x = 0; x < X; ++x)
      for (int r = 0; r < Y; ++r) EXPECT_EQ(P->Items[x * Y + r], 1 + x * 16 + r) << x << "," << r;
    Pictures::FreePicture(P);
  }
}

TEST_F(Read, ThreeByTwoFirstPixelIsSecondFileRow) {
  // File rows: bottom row "10 11 12 filler", top row "20 21 22 filler".
  Bytes F = Small(3, 2).Make();
  const Bytes Pixels = {10, 11, 12, 0xEE, 20, 21, 22, 0xEE};
  std::copy(Pixels.begin(), Pixels.end(), F.begin() + 1078);
  PPicture P = nullptr;
  ASSERT_TRUE(Pictures::LoadPicture(P, Put("p.bmp", F)));
  const Bytes Want = {20, 10, 21, 11, 22, 12};  // column by column, top first
  EXPECT_EQ(Bytes(P->Items, P->Items + 6), Want);
  Pictures::FreePicture(P);
}

TEST_F(Read, PixelOffsetIsHonouredAndShortFilesReadAsZero) {
  TBmp B = Small(2, 2);
  B.Gap = 7;
  B.Rows = {{1, 2}, {3, 4}};
  PPicture P = nullptr;
  ASSERT_TRUE(Pictures::LoadPicture(P, Put("gap.bmp", B.Make())));
  EXPECT_EQ(Bytes(P->Items, P->Items + 4), (Bytes{1, 3, 2, 4}));
  Pictures::FreePicture(P);

  // Pixel data beyond the end of the file: the size field agrees, the pixels read as 0
  // (translated like any pixel of colour 0).
  Bytes Cut = Small(4, 4).Make();
  Cut.resize(1078 + 4);
  std::fill(Cut.begin() + 1078, Cut.end(), 9);
  Put32(Cut, 2, static_cast<std::uint32_t>(Cut.size()));
  ASSERT_TRUE(Pictures::LoadPicture(P, Put("cut.bmp", Cut)));
  for (int x = 0; x < 4; ++x) {
    EXPECT_EQ(P->Items[x * 4 + 3], 9);  // the bottom row is in the file
    EXPECT_EQ(P->Items[x * 4 + 0], 0);
  }
  Pictures::FreePicture(P);

  // An offset far outside the file reads every pixel as 0 without failing.
  Bytes Far = Small(2, 2).Make();
  Put32(Far, 10, 0x7FFFFFF0u);
  ASSERT_TRUE(Pictures::LoadPicture(P, Put("far.bmp", Far)));
  EXPECT_EQ(Bytes(P->Items, P->Items + 4), Bytes(4, 0));
  Pictures::FreePicture(P);
}

TEST_F(Read, OrdersOfSides) {
  const struct {
    std::int32_t X, Y;
    int OrdX, OrdY;
  } Cases[] = {{1, 1, 0, 0}, {2, 3, 1, 1}, {64, 48, 6, 5}, {255, 257, 7, 8}, {32767, 1, 14, 0}, {0, 4, 0, 2}};
  Pictures::Copy = TProgram::BlurTool;  // takes 65535 pixels
  for (const auto& C : Cases) {
    PPicture P = nullptr;
    ASSERT_TRUE(Pictures::LoadPicture(P, Put("p.bmp", Small(C.X, C.Y).Make()))) << C.X << "x" << C.Y;
    EXPECT_EQ(P->OrdX, C.OrdX) << C.X;
    EXPECT_EQ(P->OrdY, C.OrdY) << C.Y;
    Pictures::FreePicture(P);
  }
}

// A file whose palette is not the game's: each file colour goes to the nearest Palette entry
// by the sum of component distances; ties go to the lowest index.
TEST_F(Read, TranslationTiesGoToTheLowestIndex) {
  // Palette: everything white except 12 and 40 (and 41, a copy of 40).
  for (int j = 0; j < 256; ++j) ColGraph::Palette[j] = {63, 63, 63};
  ColGraph::Palette[12] = {36, 9, 0};  // 8-bit 146, 36, 0
  ColGraph::Palette[40] = {0, 45, 0};  // 8-bit 0, 182, 0
  ColGraph::Palette[41] = {0, 45, 0};
  struct {
    std::array<std::uint8_t, 3> BGR;
    int Want;
  } Cases[] = {
      {{0, 109, 73}, 12},   // 146 from both
      {{0, 110, 73}, 40},   // one closer to 40
      {{0, 182, 0}, 40},    // exactly 40 (and 41): the lower
      {{0, 36, 146}, 12},
      {{255, 255, 255}, 0},  // white: the first white entry
  };
  TBmp B = Small(5, 1);
  B.Pal.assign(256, {255, 255, 255});
  for (int i = 0; i < 5; ++i) {
    B.Pal[i] = Cases[i].BGR;
    B.Rows[0][i] = static_cast<std::uint8_t>(i);
  }
  for (TProgram Copy : {TProgram::Game, TProgram::BlurTool}) {
    Pictures::Copy = Copy;
    PPicture P = nullptr;
    ASSERT_TRUE(Pictures::LoadPicture(P, Put("p.bmp", B.Make())));
    for (int i = 0; i < 5; ++i) EXPECT_EQ(P->Items[i], Cases[i].Want) << "case " << i;
    Pictures::FreePicture(P);
  }
}

// The game rounds the Palette's 8-bit values before comparing; the blur tool does not.
TEST_F(Read, BlurToolComparesUnroundedColours) {
  for (int j = 0; j < 256; ++j) ColGraph::Palette[j] = {63, 63, 63};
  ColGraph::Palette[5] = {3, 0, 0};  // red 12.14 (12)
  ColGraph::Palette[9] = {1, 0, 0};  // red 4.05 (4)
  TBmp B = Small(1, 1);
  B.Pal.assign(256, {255, 255, 255});
  B.Pal[0] = {0, 0, 8};  // red 8: 4 from both when rounded, nearer 9 when not
  const Rtl::String Name = Put("p.bmp", B.Make());
  PPicture P = nullptr;
  ASSERT_TRUE(Pictures::LoadPicture(P, Name));
  EXPECT_EQ(P->Items[0], 5);
  Pictures::FreePicture(P);
  Pictures::Copy = TProgram::BlurTool;
  ASSERT_TRUE(Pictures::LoadPicture(P, Name));
  EXPECT_EQ(P->Items[0], 9);
  Pictures::FreePicture(P);
}

TEST_F(Read, TheGamesPaletteReadsBackIdentically) {
  TBmp B = Small(16, 16);
  B.Rows = PicTest::Rows(16, 16, [](int x, int r) { return r * 16 + x; });
  for (TProgram Copy : {TProgram::Game, TProgram::BlurTool}) {
    Pictures::Copy = Copy;
    PPicture P = nullptr;
    ASSERT_TRUE(Pictures::LoadPicture(P, Put("p.bmp", B.Make())));
    for (int x = 0; x < 16; ++x)
      for (int r = 0; r < 16; ++r) EXPECT_EQ(P->Items[x * 16 + r], r * 16 + x);
    Pictures::FreePicture(P);
  }
}

TEST_F(Read, NameFromTheFileName) {
  fs::create_directories(Dir / "tex");
  fs::create_directories(Dir / "a.b");
  const Bytes F = Small(1, 1).Make();
  WriteFile(Dir / "tex" / "BRICK.TXR", F);
  WriteFile(Dir / "a.b.bmp", F);
  WriteFile(Dir / "plain", F);
  WriteFile(Dir / "a.b" / "wall", F);
  WriteFile(Dir / "verylongname.bmp", F);
  const struct {
    fs::path File;
    const char *Game, *Blur;
  } Cases[] = {
      {Dir / "tex" / "BRICK.TXR", "BRICK", "BRICK.TXR"},
      {Dir / "a.b.bmp", "a", "a.b.bmp"},
      {Dir / "plain", "plain", "plain"},
      {Dir / "a.b" / "wall", "wall", "wall"},
      {Dir / "verylongname.bmp", "verylongname", "verylongname"},
  };
  for (TProgram Copy : {TProgram::Game, TProgram::BlurTool}) {
    Pictures::Copy = Copy;
    for (const auto& C : Cases) {
      PPicture P = nullptr;
      ASSERT_TRUE(Pictures::LoadPicture(P, Dos(C.File))) << C.File;
      EXPECT_EQ(P->Name.Str(), Copy == TProgram::Game ? C.Game : C.Blur);
      Pictures::FreePicture(P);
    }
  }
  // Only "\" separates folders: a "/" stays in the name.
  Pictures::Copy = TProgram::Game;
  std::string Mixed(Dos(Dir).View());
  Mixed += "\\tex/BRICK.TXR";
  PPicture P = nullptr;
  ASSERT_TRUE(Pictures::LoadPicture(P, Rtl::String(Mixed)));
  EXPECT_EQ(P->Name.Str(), "tex/BRICK");
  Pictures::FreePicture(P);
}

TEST_F(Read, BlurToolNeedsOneFreeBlockOfThePicturesSize) {
  Pictures::Copy = TProgram::BlurTool;
  const Rtl::String Name = Put("p.bmp", Small(64, 64).Make());
  const Rtl::Longint Keep = 64 * 64 - 1 + static_cast<Rtl::Longint>(sizeof(Pictures::TPicture));
  void* Hog = Rtl::GetMem(Rtl::MaxAvail() - Keep);
  PPicture P = nullptr;
  EXPECT_FALSE(Pictures::LoadPicture(P, Name));
  EXPECT_EQ(P->Items, nullptr);
  Pictures::FreePicture(P);
  Rtl::FreeMem(Hog, Heap0 - Keep);
  ASSERT_TRUE(Pictures::LoadPicture(P, Name));
  Pictures::FreePicture(P);
  EXPECT_EQ(Rtl::MemAvail(), Heap0);
}

// The converter's and the map loader's tests of a file.
TEST_F(Read, IsTextureAndIsPicture) {
  const struct {
    const char* What;
    TBmp Bmp;
    bool Texture, Picture;
    std::int32_t X, Y;
  } Cases[] = {
      {"64x64 texture", With(Small(64, 64), [](TBmp& B) { B.Sig = "TX"; }), true, false, 64, 64},
      {"1x1 texture", With(Small(1, 1), [](TBmp& B) { B.Sig = "TX"; }), true, false, 1, 1},
      {"32x64 texture", With(Small(32, 64), [](TBmp& B) { B.Sig = "TX"; }), true, false, 32, 64},
      {"64x48 texture", With(Small(64, 48), [](TBmp& B) { B.Sig = "TX"; }), false, false, 64, 48},
      {"256x256 texture", With(Small(256, 256), [](TBmp& B) { B.Sig = "TX"; }), false, false, 256, 256},
      {"texture, size off", With(Small(8, 8), [](TBmp& B) { B.Sig = "TX"; B.SizeDelta = 1; }), false, false, 8, 8},
      {"texture, header 12", With(Small(8, 8), [](TBmp& B) { B.Sig = "TX"; B.HeaderSize = 12; }), false, false, 8, 8},
      {"texture, 4 bits", With(Small(8, 8), [](TBmp& B) { B.Sig = "TX"; B.Bits = 4; }), false, false, 8, 8},
      {"texture, 2 planes", With(Small(8, 8), [](TBmp& B) { B.Sig = "TX"; B.Planes = 2; }), false, false, 8, 8},
      {"texture, width 0", With(Small(0, 8), [](TBmp& B) { B.Sig = "TX"; }), false, false, 0, 8},
      {"64x64 BMP", Small(64, 64), false, true, 64, 64},
      {"64x48 BMP", Small(64, 48), false, true, 64, 48},
      {"BMP header 12", With(Small(8, 8), [](TBmp& B) { B.HeaderSize = 12; }), false, true, 8, 8},
      {"BMP 65535 pixels", Small(255, 257), false, true, 255, 257},
      {"BMP 65536 pixels", Small(256, 256), false, false, 256, 256},
      {"BMP size off", With(Small(8, 8), [](TBmp& B) { B.SizeDelta = -1; }), false, false, 8, 8},
      {"16-colour BMP", With(Small(8, 8), [](TBmp& B) { B.Bits = 4; }), false, false, 8, 8},
      {"24-bit BMP", With(Small(8, 8), [](TBmp& B) { B.Bits = 24; }), false, false, 8, 8},
      {"BMP 2 planes", With(Small(8, 8), [](TBmp& B) { B.Planes = 2; }), false, false, 8, 8},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.What);
    const Rtl::String Name = Put("t.txr", C.Bmp.Make());
    Rtl::Longint X = -1, Y = -1;
    EXPECT_EQ(Pictures::IsTexture(Name, X, Y), C.Texture);
    if (C.Texture) {
      EXPECT_EQ(X, C.X);
      EXPECT_EQ(Y, C.Y);
    }
    EXPECT_EQ(Pictures::IsPicture(Name), C.Picture);
  }
  // The product of two huge sides must not wrap round into a small number.
  Bytes Huge = Small(1, 1).Make();
  Put32(Huge, 18, 65536);
  Put32(Huge, 22, 65536);
  EXPECT_FALSE(Pictures::IsPicture(Put("huge.bmp", Huge)));
  Rtl::Longint X, Y;
  for (const Rtl::String& Name : {Rtl::String(""), Dos(Dir / "missing.txr"), Dos(Dir)}) {
    EXPECT_FALSE(Pictures::IsTexture(Name, X, Y));
    EXPECT_FALSE(Pictures::IsPicture(Name));
  }
  // A 64x48 texture is refused by the test but still loads.
  PPicture P = nullptr;
  EXPECT_TRUE(Pictures::LoadPicture(P, Put("t.txr", With(Small(64, 48), [](TBmp& B) { B.Sig = "TX"; }).Make())));
  EXPECT_EQ(P->OrdY, 5);
  Pictures::FreePicture(P);
  EXPECT_EQ(Rtl::MemAvail(), Heap0);
}

}  // namespace

namespace {

// The little-endian field helpers on an open byte file; bytes beyond the end read as 0.
TEST_F(Read, FieldHelpers) {
  Rtl::File F;
  Rtl::Assign(F, Dos(Dir / "fields.bin").View());
  Rtl::Rewrite(F, 1);
  ASSERT_EQ(Rtl::IOResult(), 0);
  Pictures::WriteLong(F, 0x12345678);
  Pictures::WriteLong(F, -2);
  Pictures::WriteByte(F, 0xAB);
  Pictures::Empty(F, 300);
  Pictures::WriteByte(F, 0xCD);
  Rtl::Close(F);
  ASSERT_EQ(Rtl::IOResult(), 0);
  const Bytes B = ReadFile(Dir / "fields.bin");
  ASSERT_EQ(B.size(), 4u + 4 + 1 + 300 + 1);
  EXPECT_EQ(Bytes(B.begin(), B.begin() + 9), (Bytes{0x78, 0x56, 0x34, 0x12, 0xFE, 0xFF, 0xFF, 0xFF, 0xAB}));
  EXPECT_EQ(std::count(B.begin() + 9, B.end() - 1, 0), 300);

  Rtl::Reset(F, 1);
  ASSERT_EQ(Rtl::IOResult(), 0);
  EXPECT_EQ(Pictures::ReadWord(F), 0x5678);
  EXPECT_EQ(Pictures::ReadWord(F), 0x1234);
  EXPECT_EQ(Pictures::ReadLong(F), -2);
  Rtl::Seek(F, static_cast<Rtl::Longint>(B.size()) - 1);
  EXPECT_EQ(Pictures::ReadLong(F), 0xCD);  // three bytes past the end
  EXPECT_EQ(Pictures::ReadWord(F), 0);
  Rtl::Close(F);
  Rtl::IOResult();
}

}  // namespace
