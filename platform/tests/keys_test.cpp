// Key names of scripts: the bytes each puts into the key buffer and the scan codes it sends;
// the mouse position in the units' range.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/internal.h"

namespace {

using namespace Platform;
using Bytes = std::vector<std::uint8_t>;

Bytes Scans;
void Collect(std::uint8_t c) { Scans.push_back(c); }

TEST(Keys, NamesGiveBufferBytesAndScanCodes) {
  struct Case {
    const char* Key;
    Bytes Buffer, Codes;
  } cases[] = {
      {"Enter", {13}, {0x1C, 0x9C}},
      {"Esc", {27}, {0x01, 0x81}},
      {"Tab", {9}, {0x0F, 0x8F}},
      {"Backspace", {8}, {0x0E, 0x8E}},
      {"Space", {32}, {0x39, 0xB9}},
      {"Ins", {0, 82}, {0xE0, 0x52, 0xE0, 0xD2}},
      {"Del", {0, 83}, {0xE0, 0x53, 0xE0, 0xD3}},
      {"Home", {0, 71}, {0xE0, 0x47, 0xE0, 0xC7}},
      {"End", {0, 79}, {0xE0, 0x4F, 0xE0, 0xCF}},
      {"PgUp", {0, 73}, {0xE0, 0x49, 0xE0, 0xC9}},
      {"PgDn", {0, 81}, {0xE0, 0x51, 0xE0, 0xD1}},
      {"Up", {0, 72}, {0xE0, 0x48, 0xE0, 0xC8}},
      {"Down", {0, 80}, {0xE0, 0x50, 0xE0, 0xD0}},
      {"Left", {0, 75}, {0xE0, 0x4B, 0xE0, 0xCB}},
      {"Right", {0, 77}, {0xE0, 0x4D, 0xE0, 0xCD}},
      {"F1", {0, 59}, {0x3B, 0xBB}},
      {"F10", {0, 68}, {0x44, 0xC4}},
      {"Ctrl+F1", {0, 94}, {0x1D, 0x3B, 0xBB, 0x9D}},
      {"Ctrl+F2", {0, 95}, {0x1D, 0x3C, 0xBC, 0x9D}},
      {"Alt+F1", {0, 104}, {0x38, 0x3B, 0xBB, 0xB8}},
      {"Alt+F10", {0, 113}, {0x38, 0x44, 0xC4, 0xB8}},
      {"Ctrl+Left", {0, 115}, {0x1D, 0xE0, 0x4B, 0xE0, 0xCB, 0x9D}},
      {"Ctrl+Right", {0, 116}, {0x1D, 0xE0, 0x4D, 0xE0, 0xCD, 0x9D}},
      {"Ctrl+PgUp", {0, 132}, {0x1D, 0xE0, 0x49, 0xE0, 0xC9, 0x9D}},
      {"Ctrl+PgDn", {0, 118}, {0x1D, 0xE0, 0x51, 0xE0, 0xD1, 0x9D}},
      {"Alt+X", {0, 45}, {0x38, 0x2D, 0xAD, 0xB8}},
      {"alt+o", {0, 24}, {0x38, 0x18, 0x98, 0xB8}},
      {"Alt+щ", {0, 24}, {0x38, 0x18, 0x98, 0xB8}},  // the key it shares with O
      {"Alt+0", {0, 129}, {0x38, 0x0B, 0x8B, 0xB8}},
      {"Alt+1", {0, 120}, {0x38, 0x02, 0x82, 0xB8}},
      {"Ctrl+C", {3}, {0x1D, 0x2E, 0xAE, 0x9D}},
      {"Shift+Tab", {0, 15}, {0x2A, 0x0F, 0x8F, 0xAA}},
      {"Shift+F1", {0, 84}, {0x2A, 0x3B, 0xBB, 0xAA}},
      {"Shift+a", {'A'}, {0x2A, 0x1E, 0x9E, 0xAA}},
      {"a", {'a'}, {0x1E, 0x9E}},
      {"A", {'A'}, {0x2A, 0x1E, 0x9E, 0xAA}},
      {"!", {'!'}, {0x2A, 0x02, 0x82, 0xAA}},
      {"+", {'+'}, {0x2A, 0x0D, 0x8D, 0xAA}},
      {"ш", {0xE8}, {0x17, 0x97}},
      {"Ш", {0x98}, {0x2A, 0x17, 0x97, 0xAA}},
      {"Shift+ш", {0x98}, {0x2A, 0x17, 0x97, 0xAA}},
      {"Shift+а", {0x80}, {0x2A, 0x21, 0xA1, 0xAA}},
      {"Shift+ё", {0xF0}, {0x2A, 0x29, 0xA9, 0xAA}},
      {"Shift+1", {'!'}, {0x2A, 0x02, 0x82, 0xAA}},
      {"ё", {0xF1}, {0x29, 0xA9}},
      {"░", {0xB0}, {}},  // no key types it: buffer only
  };
  for (const Case& c : cases) {
    InitHeadless(std::string("key ") + c.Key + "\n", false);
    Scans.clear();
    SetScanCodeHook(Collect);
    PumpEvents();
    Bytes buf;
    while (KeyPressed()) buf.push_back(ReadKey());
    EXPECT_EQ(buf, c.Buffer) << c.Key;
    EXPECT_EQ(Scans, c.Codes) << c.Key;
  }
  SetScanCodeHook(nullptr);
}

TEST(Mouse, HostPointerOnTheCanvasInTheMouseRange) {
  struct Case {
    int Canvas, Size, Lo, Hi, Pos;
  } cases[] = {
      {0, 640, 0, 639, 0},      {639, 640, 0, 639, 639},   // the screen's range: as it is
      {100, 640, 200, 400, 100},                            // a smaller zone: clamped afterwards
      {0, 640, 0, 2399, 0},     {320, 640, 0, 2399, 1200}, // a race's range: spread over the canvas
      {639, 640, 0, 2399, 2396}, {479, 480, 0, 479, 479},
      {0, 640, -100, 100, -100}, {320, 640, -100, 100, 0}, // a range off the screen
  };
  for (const Case& c : cases) {
    int pos = Core::CanvasToMouse(c.Canvas, c.Size, static_cast<std::int16_t>(c.Lo), static_cast<std::int16_t>(c.Hi));
    EXPECT_EQ(pos, c.Pos) << c.Canvas << " in " << c.Lo << ".." << c.Hi;
    // Setting the position puts the host pointer where it reads back the same position.
    double back = Core::MouseToCanvas(pos, c.Size, static_cast<std::int16_t>(c.Lo), static_cast<std::int16_t>(c.Hi));
    EXPECT_EQ(Core::CanvasToMouse(static_cast<int>(back), c.Size, static_cast<std::int16_t>(c.Lo),
                                  static_cast<std::int16_t>(c.Hi)), pos);
  }
}

TEST(Mouse, SetPositionIsClampedToTheRange) {
  InitHeadless("", false);
  std::int16_t x, y;
  bool l, r;
  GetMouse(x, y, l, r);
  EXPECT_EQ(x, 320);  // the driver's reset puts the mouse in the middle of the screen
  EXPECT_EQ(y, 240);
  SetMouseRange(0, 0, 2399, 479);
  SetMousePos(2400, -1);
  GetMouse(x, y, l, r);
  EXPECT_EQ(x, 2399);
  EXPECT_EQ(y, 0);
  SetMousePos(1200, 240);
  GetMouse(x, y, l, r);
  EXPECT_EQ(x, 1200);
  EXPECT_EQ(y, 240);
}

TEST(Keys, ReadKeyOnAnEmptyBufferGivesZero) {
  InitHeadless("", false);
  EXPECT_FALSE(KeyPressed());
  EXPECT_EQ(ReadKey(), 0);
}

TEST(Keys, TheBufferHoldsFifteenKeys) {
  // As the BIOS buffer: 15 keys whether plain or extended; the keys beyond are lost.
  std::string s;
  for (int i = 0; i < 10; ++i) s += "key F1\n";
  for (int i = 0; i < 10; ++i) s += "key z\n";
  InitHeadless(s, false);
  PumpEvents();
  Bytes buf;
  while (KeyPressed()) buf.push_back(ReadKey());
  Bytes expect;
  for (int i = 0; i < 10; ++i) expect.insert(expect.end(), {0, 59});
  for (int i = 0; i < 5; ++i) expect.push_back('z');
  EXPECT_EQ(buf, expect);
}

TEST(Keys, InitHeadlessEmptiesTheBufferAndRemovesTheHook) {
  InitHeadless("key a\n", false);
  SetScanCodeHook(Collect);
  PumpEvents();
  Scans.clear();
  InitHeadless("key b\n", false);
  PumpEvents();
  EXPECT_TRUE(Scans.empty());
  EXPECT_EQ(ReadKey(), 'b');
  EXPECT_FALSE(KeyPressed());
}

}  // namespace
