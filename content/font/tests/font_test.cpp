// The generated font: 2048 bytes in CP866 order; ink for every code but the three that are
// blank in CP866; a few glyphs that matter in the menus have the shape they should.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Glyph = std::array<unsigned char, 8>;

std::vector<unsigned char> Font() {
  std::ifstream f(std::string(VORKAT_GAME_DIR) + "/stand8x8.fnt", std::ios::binary);
  return std::vector<unsigned char>((std::istreambuf_iterator<char>(f)), {});
}

Glyph Of(const std::vector<unsigned char>& F, int Code) {
  Glyph g;
  for (int r = 0; r < 8; ++r) g[r] = F[Code * 8 + r];
  return g;
}

int Ink(const Glyph& g) {
  int n = 0;
  for (auto b : g) n += __builtin_popcount(b);
  return n;
}

// Leftmost and rightmost ink column of a glyph (0 = left).
std::pair<int, int> Columns(const Glyph& g) {
  int lo = 8, hi = -1;
  for (auto b : g)
    for (int c = 0; c < 8; ++c)
      if (b & (0x80 >> c)) { lo = std::min(lo, c); hi = std::max(hi, c); }
  return {lo, hi};
}

TEST(Font, SizeAndInk) {
  const auto f = Font();
  ASSERT_EQ(f.size(), 2048u);
  for (int c = 0; c < 256; ++c) {
    const bool blank = c == 0 || c == 32 || c == 255;
    if (blank)
      EXPECT_EQ(Ink(Of(f, c)), 0) << c;
    else
      EXPECT_GT(Ink(Of(f, c)), 0) << c;
  }
}

TEST(Font, ShapesThatMatter) {
  const auto f = Font();
  ASSERT_EQ(f.size(), 2048u);
  // ─ (196): one full-width row, nothing else.
  const Glyph h = Of(f, 196);
  int full = 0;
  for (auto b : h) full += b == 0xFF;
  EXPECT_EQ(full, 1);
  EXPECT_EQ(Ink(h), 8);
  // ► (16) is a wedge anchored at the left, widest in the middle; ◄ (17) has the same rows
  // anchored at the right.
  const Glyph r = Of(f, 16), l = Of(f, 17);
  int widestRow = 0;
  for (int i = 0; i < 8; ++i)
    if (__builtin_popcount(r[i]) > __builtin_popcount(r[widestRow])) widestRow = i;
  const int rightmost = Columns(l).second;
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(__builtin_popcount(l[i]), __builtin_popcount(r[i])) << "row " << i;
    if (r[i]) {
      EXPECT_TRUE(r[i] & 0x80) << "► rows start at the left, row " << i;
    }
    if (l[i]) {
      EXPECT_TRUE(l[i] & (0x80 >> rightmost)) << "◄ rows end at the right, row " << i;
    }
  }
  EXPECT_GT(__builtin_popcount(r[widestRow]), 4);
  EXPECT_GT(widestRow, 1);
  EXPECT_LT(widestRow, 6);
  // ▲ (30) and ▼ (31): one is the other upside down, the point up resp. down.
  const Glyph up = Of(f, 30), down = Of(f, 31);
  int top = 0, bottom = 7;
  while (!up[top]) ++top;
  while (!up[bottom]) --bottom;
  EXPECT_LT(__builtin_popcount(up[top]), __builtin_popcount(up[bottom]));
  int dtop = 0, dbottom = 7;
  while (!down[dtop]) ++dtop;
  while (!down[dbottom]) --dbottom;
  EXPECT_GT(__builtin_popcount(down[dtop]), __builtin_popcount(down[dbottom]));
  // √ (251): its long stroke rises to the right, the hook sits low on the left.
  const Glyph v = Of(f, 251);
  auto [lo, hi] = Columns(v);
  EXPECT_LE(lo, 1);
  EXPECT_GE(hi, 5);
  int firstRowWithLeftInk = -1;
  for (int i = 0; i < 8 && firstRowWithLeftInk < 0; ++i)
    if (v[i] & (0xC0)) firstRowWithLeftInk = i;
  int firstRowWithInk = 0;
  while (!v[firstRowWithInk]) ++firstRowWithInk;
  EXPECT_GT(firstRowWithLeftInk, firstRowWithInk + 2);
  // Letters keep their CP866 places: 'А' (128) and 'а' (160) differ, 'р' (224) is no 'п' (175).
  EXPECT_NE(Of(f, 128), Of(f, 160));
  EXPECT_NE(Of(f, 224), Of(f, 175));
}

}  // namespace

namespace {

// The generator run on an altered copy of the uncompressed console font (PSF1 with a table of
// 16-bit characters, 0xFFFE starting a sequence and 0xFFFF ending each glyph's entry).
std::vector<unsigned char> ReadFile(const std::string& Path) {
  std::ifstream f(Path, std::ios::binary);
  return std::vector<unsigned char>((std::istreambuf_iterator<char>(f)), {});
}

std::size_t TableStart(const std::vector<unsigned char>& Psf) {
  const std::size_t glyphs = (Psf[2] & 1) ? 512 : 256;
  return 4 + glyphs * Psf[3];
}

// Runs makefont on Psf; the font it writes, or nothing when it fails.
std::vector<unsigned char> Generate(const std::vector<unsigned char>& Psf, const std::string& Name) {
  const std::filesystem::path dir = std::filesystem::path(VORKAT_BINARY_DIR) / "font-scratch";
  std::filesystem::create_directories(dir);
  const std::string in = (dir / (Name + ".psf")).string(), out = (dir / (Name + ".fnt")).string();
  {
    std::ofstream f(in, std::ios::binary);
    f.write(reinterpret_cast<const char*>(Psf.data()), static_cast<std::streamsize>(Psf.size()));
  }
  std::filesystem::remove(out);
  const std::string cmd = "'" + std::string(MAKEFONT_PROGRAM) + "' '" + in + "' '" + out + "' 2>/dev/null";
  if (std::system(cmd.c_str()) != 0) return {};
  return ReadFile(out);
}

TEST(FontGenerator, CharactersOfASequenceDoNotCountAsTheGlyphs) {
  auto psf = ReadFile(CONSOLE_FONT_PSF);
  ASSERT_GT(psf.size(), 4u);
  ASSERT_EQ(psf[0], 0x36);
  ASSERT_EQ(psf[3], 8);
  // Glyph 0's entry gets the sequence И + combining breve: И must still come from its own glyph.
  std::size_t pos = TableStart(psf);
  while (pos + 1 < psf.size() && !(psf[pos] == 0xFF && psf[pos + 1] == 0xFF)) pos += 2;
  ASSERT_LT(pos + 1, psf.size());
  const unsigned char seq[] = {0xFE, 0xFF, 0x18, 0x04, 0x06, 0x03};
  psf.insert(psf.begin() + static_cast<std::ptrdiff_t>(pos), std::begin(seq), std::end(seq));
  const auto got = Generate(psf, "sequence");
  ASSERT_EQ(got.size(), 2048u);
  EXPECT_EQ(got, Font());
}

TEST(FontGenerator, GlyphsTheConsoleFontLacksAreDrawn) {
  // Without ► and ⌂ in the font's table the generator draws them; a character that it neither
  // finds nor draws (the heart) makes it fail instead of writing a font with a hole.
  auto psf = ReadFile(CONSOLE_FONT_PSF);
  ASSERT_GT(psf.size(), 4u);
  auto drop = [](std::vector<unsigned char> p, std::initializer_list<unsigned> chars) {
    for (std::size_t i = TableStart(p); i + 1 < p.size(); i += 2)
      for (unsigned u : chars)
        if (static_cast<unsigned>(p[i] | p[i + 1] << 8) == u) {
          p[i] = 0xFD;  // U+FFFD, which no CP866 code asks for
          p[i + 1] = 0xFF;
        }
    return p;
  };
  const auto got = Generate(drop(psf, {0x25BA, 0x2302}), "drawn");
  ASSERT_EQ(got.size(), 2048u);
  const Glyph pointer{0x80, 0xE0, 0xF8, 0xFE, 0xF8, 0xE0, 0x80, 0x00};
  const Glyph house{0x00, 0x10, 0x38, 0x6C, 0xC6, 0xC6, 0xFE, 0x00};
  EXPECT_EQ(Of(got, 16), pointer);
  EXPECT_EQ(Of(got, 127), house);
  const auto font = Font();
  for (int c = 0; c < 256; ++c)
    if (c != 16 && c != 127) {
      EXPECT_EQ(Of(got, c), Of(font, c)) << c;
    }

  EXPECT_TRUE(Generate(drop(psf, {0x2665}), "hole").empty());
}

}  // namespace
