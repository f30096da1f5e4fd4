// The display as the headless backend keeps it: DAC, both modes, the snapshot and the BMP shot.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/internal.h"

namespace {

using namespace Platform;
using Bytes = std::vector<std::uint8_t>;

// Reads four bytes, lowest first, as BMP stores its numbers. The top byte is widened to unsigned
// before the shift, since a byte of 0x80 or more moved up by 24 would reach the sign bit of an
// int. Nothing checks the range, so callers assert the file size first.
std::uint32_t U32(const Bytes& b, std::size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (std::uint32_t(b[at + 3]) << 24);
}

// A file that cannot be opened gives an empty result, which the size assertions in the callers
// then report.
Bytes ReadFile(const std::string& p) {
  std::ifstream f(p, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(f), {});
}

// Four planes showing colour (x / 40) % 16 in every row: 40-pixel stripes of all 16 colours.
struct Stripes {
  std::vector<std::uint8_t> P[4];
  // Points into this object's own P, so a copied Stripes would still refer to the buffers of the
  // one it was copied from.
  const std::uint8_t* Ptr[4];
  Stripes() {
    for (int p = 0; p < 4; ++p) P[p].assign(38400, 0);
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) {
        int c = (x / 40) % 16;
        // Bit p of the colour goes to plane p. At x = 41 the colour is 1, so only plane 0 is set,
        // in byte 5 of the row with mask 0x40.
        for (int p = 0; p < 4; ++p)
          if (c & (1 << p)) P[p][y * 80 + x / 8] |= 0x80 >> (x % 8);
      }
    for (int p = 0; p < 4; ++p) Ptr[p] = P[p].data();
  }
};

TEST(Display, SixBitComponentsShowAsEightBit) {
  struct Case {
    std::uint8_t In, Shown;
  } cases[] = {{0, 0}, {1, 4}, {21, 85}, {32, 130}, {42, 170}, {63, 255}, {64, 0}, {65, 4}, {255, 255}};
  for (const Case& c : cases) EXPECT_EQ(Core::To8Bit(c.In), c.Shown) << int(c.In);
  InitHeadless("", false);
  SetDac(7, 70, 63, 128);
  std::uint8_t r, g, b;
  GetDac(7, r, g, b);
  EXPECT_EQ(r, 6);   // the low 6 bits only
  EXPECT_EQ(g, 63);
  EXPECT_EQ(b, 0);
}

TEST(Display, ModesLoadTheBiosPalette) {
  InitHeadless("", false);
  EXPECT_EQ(GetMode(), Mode::Text);
  SetMode(Mode::Planar16);
  std::uint8_t r, g, b;
  GetDac(20, r, g, b);  // brown, colour 6
  EXPECT_EQ((std::vector<int>{r, g, b}), (std::vector<int>{42, 21, 0}));
  GetDac(56, r, g, b);  // dark grey, colour 8
  EXPECT_EQ((std::vector<int>{r, g, b}), (std::vector<int>{21, 21, 21}));
  GetDac(63, r, g, b);
  EXPECT_EQ((std::vector<int>{r, g, b}), (std::vector<int>{63, 63, 63}));
  SetMode(Mode::Col256);
  EXPECT_EQ(GetMode(), Mode::Col256);
  // Here the brown sits at entry 6 itself, while the 16-colour mode reaches it through register
  // 20.
  GetDac(6, r, g, b);
  EXPECT_EQ((std::vector<int>{r, g, b}), (std::vector<int>{42, 21, 0}));
  GetDac(31, r, g, b);
  EXPECT_EQ((std::vector<int>{r, g, b}), (std::vector<int>{63, 63, 63}));
}

TEST(Display, SixteenColourPixelsShowTheirEgaRegister) {
  InitHeadless("", false);
  SetMode(Mode::Planar16);
  Stripes s;
  PresentPlanes(s.Ptr);
  Bytes px;
  int w, h;
  Snapshot(px, w, h);
  ASSERT_EQ(w, 640);
  ASSERT_EQ(h, 480);
  // Indexed by colour. A snapshot holds DAC register numbers, so colour 6 reads back as 20 and
  // colour 8 as 56.
  const int ega[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};
  for (int c = 0; c < 16; ++c) {
    EXPECT_EQ(px[c * 40], ega[c]) << c;
    // The last pixel of the stripe in the bottom row; with the first pixel in the top row this
    // pins both edges of each stripe.
    EXPECT_EQ(px[479 * 640 + c * 40 + 39], ega[c]) << c;
  }
}

TEST(Display, PlanesArePresentedInRowBands) {
  InitHeadless("", false);
  SetMode(Mode::Planar16);
  Stripes s;
  PresentPlanes(s.Ptr, 100, 2);
  // 470 + 50 would end at row 520, but the planes hold 480 rows, so just the last ten may be read.
  PresentPlanes(s.Ptr, 470, 50);  // clipped at the bottom
  Bytes px;
  int w, h;
  Snapshot(px, w, h);
  auto row = [&](int y) { return px[y * 640 + 41]; };  // colour 1 shows register 1
  EXPECT_EQ(row(99), 0);
  EXPECT_EQ(row(100), 1);
  EXPECT_EQ(row(101), 1);
  EXPECT_EQ(row(102), 0);
  EXPECT_EQ(row(469), 0);
  EXPECT_EQ(row(470), 1);
  EXPECT_EQ(row(479), 1);
  // Bit 7 of a plane byte is the leftmost pixel.
  std::vector<std::uint8_t> one(38400, 0), none(38400, 0);
  one[0] = 0x80;
  // Planes 0 and 2 carry the bit, so the pixel has colour 1 + 4 = 5, which also shows register 5.
  const std::uint8_t* planes[4] = {one.data(), none.data(), one.data(), none.data()};
  PresentPlanes(planes, 0, 1);
  Snapshot(px, w, h);
  EXPECT_EQ(px[0], 5);
  EXPECT_EQ(px[1], 0);
}

TEST(Display, WindowPixelsOfPlanesAndFrameFollowThePalette) {
  // The window's fast conversions give each pixel the palette entry of its colour.
  std::vector<std::uint8_t> p[4];
  // A fixed seed repeats the same bytes on every run. The high byte of each step is taken because
  // the low bits of such a generator repeat quickly.
  std::uint32_t seed = 12345;
  for (auto& plane : p) {
    plane.resize(38400);
    for (auto& b : plane) b = static_cast<std::uint8_t>((seed = seed * 1103515245u + 12345u) >> 24);
  }
  const std::uint8_t* ptr[4] = {p[0].data(), p[1].data(), p[2].data(), p[3].data()};
  std::uint32_t pal16[16];
  for (int c = 0; c < 16; ++c) pal16[c] = 0xFF000000u | (c * 0x0A0B0Cu);
  // 0xEE is no possible 4-bit colour, so a write outside the band is noticed.
  std::vector<std::uint8_t> colours(640 * 480, 0xEE);
  std::vector<std::uint32_t> argb(640 * 480, 0);
  Core::PlanesToColours(ptr, 3, 470, colours.data(), pal16, argb.data());
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      std::size_t i = std::size_t(y) * 640 + x;
      if (y < 3 || y >= 473) {
        ASSERT_EQ(colours[i], 0xEE) << "row " << y << " is outside the band";
        continue;
      }
      int c = 0;
      // The slow reference, one bit at a time: x = 10 reads bit 5 of byte 1 in each plane.
      for (int k = 0; k < 4; ++k) c |= ((p[k][y * 80 + x / 8] >> (7 - x % 8)) & 1) << k;
      ASSERT_EQ(colours[i], c) << x << "," << y;
      ASSERT_EQ(argb[i], pal16[c]) << x << "," << y;
    }
  std::uint32_t pal[256];
  // Larger products spill past 24 bits, but only into the top byte, which is already all ones; the
  // odd factor keeps all entries distinct.
  for (int i = 0; i < 256; ++i) pal[i] = 0xFF000000u | (i * 0x030507u);
  std::vector<std::uint8_t> frame(64000);
  for (int i = 0; i < 64000; ++i) frame[i] = static_cast<std::uint8_t>(i * 31 + i / 320);
  Core::Frame256ToArgb(frame.data(), pal, argb.data(), 64000);
  for (int i = 0; i < 64000; ++i) ASSERT_EQ(argb[i], pal[frame[i]]) << i;
}

TEST(Display, ShotOfThe256ColourScreen) {
  InitHeadless("", false);
  SetMode(Mode::Col256);
  SetDac(1, 63, 0, 32);
  Bytes frame(64000);
  for (int i = 0; i < 64000; ++i) frame[i] = static_cast<std::uint8_t>(i % 320 == 0 ? 1 : i % 256);
  // Differs from the 1 that starts every other row, so a picture stored upside down would fail
  // below.
  frame[0] = 2;  // the top left pixel
  PresentFrame(frame.data());
  std::string path = ::testing::TempDir() + std::to_string(getpid()) + "_shot256.bmp";
  std::string err;
  ASSERT_TRUE(Session::WriteShot(path, err)) << err;
  Bytes b = ReadFile(path);
  // File header, info header, 256 palette entries of four bytes, then the pixels. A row of 320
  // bytes is a multiple of four and needs no padding.
  ASSERT_EQ(b.size(), 14u + 40 + 1024 + 64000);
  EXPECT_EQ(b[0], 'B');
  EXPECT_EQ(b[1], 'M');
  EXPECT_EQ(U32(b, 2), b.size());
  EXPECT_EQ(U32(b, 10), 14u + 40 + 1024);
  EXPECT_EQ(U32(b, 18), 320u);
  EXPECT_EQ(U32(b, 22), 200u);
  EXPECT_EQ(b[28], 8);
  EXPECT_EQ(U32(b, 46), 256u);
  // Palette entries are blue, green, red, 0.
  EXPECT_EQ((Bytes{b[58], b[59], b[60], b[61]}), (Bytes{130, 0, 255, 0}));
  // Rows go bottom up: the last row of the file is the top of the screen.
  const std::size_t pix = 14 + 40 + 1024;
  EXPECT_EQ(b[pix + 199 * 320], 2);
  EXPECT_EQ(b[pix + 198 * 320], 1);
  EXPECT_EQ(b[pix + 199 * 320 + 5], 5);
  std::filesystem::remove(path);
}

TEST(Display, ShotOfThe16ColourScreenHasSixteenColours) {
  InitHeadless("", false);
  SetMode(Mode::Planar16);
  // Must follow SetMode, which loads the palette afresh.
  SetDac(20, 10, 20, 30);  // colour 6
  Stripes s;
  PresentPlanes(s.Ptr);
  std::string path = ::testing::TempDir() + std::to_string(getpid()) + "_shot16.bmp";
  std::string err;
  ASSERT_TRUE(Session::WriteShot(path, err)) << err;
  Bytes b = ReadFile(path);
  ASSERT_EQ(b.size(), 14u + 40 + 64 + 640 * 480);
  EXPECT_EQ(U32(b, 18), 640u);
  EXPECT_EQ(U32(b, 22), 480u);
  EXPECT_EQ(U32(b, 46), 16u);
  // Entry 6 starts 24 bytes into the palette, blue first: 30, 20 and 10 widen to 121, 81 and 40.
  EXPECT_EQ((Bytes{b[54 + 24], b[54 + 25], b[54 + 26]}), (Bytes{121, 81, 40}));
  const std::size_t pix = 14 + 40 + 64;
  // The file keeps colour numbers, not the registers a snapshot gives. This is the bottom row of
  // the screen, but the stripes are alike in every row.
  for (int c = 0; c < 16; ++c) EXPECT_EQ(b[pix + c * 40], c);
  std::filesystem::remove(path);
}

TEST(Display, ShotCommandWritesIntoTheShotsFolderAndTextModeIsRefused) {
  std::string dir = ::testing::TempDir() + std::to_string(getpid()) + "_shots_dir";
  std::filesystem::remove_all(dir);
  Core::Opt.Shots = dir;
  InitHeadless("shot text.bmp\nwait 1\nshot sub/a.bmp\n", false);
  testing::internal::CaptureStderr();
  // Runs the script up to its wait, so the first shot meets text mode.
  PumpEvents();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "script:1: shot: the display is in text mode\n");
  SetMode(Mode::Col256);
  // The tick that ends the script's wait; the graphics mode has to be set before it for the second
  // shot to succeed.
  WaitTickChange(Ticks());
  EXPECT_TRUE(std::filesystem::exists(dir + "/sub/a.bmp"));
  EXPECT_FALSE(std::filesystem::exists(dir + "/text.bmp"));
  // There is no fixture to restore the options, so the folder is cleared here for later tests.
  Core::Opt = Core::TOptions{};
  std::filesystem::remove_all(dir);
}

TEST(Display, SnapshotOfTheTextModeIsEmpty) {
  InitHeadless("", false);
  // Filled beforehand, so the test shows that Snapshot empties the buffer and zeroes the size.
  Bytes px{1, 2};
  int w = 1, h = 1;
  Snapshot(px, w, h);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 0);
  EXPECT_TRUE(px.empty());
}

}  // namespace
