// The race's keyboard handler, the arrow keys as a virtual mouse and the keys of a race.
#include <cstring>
#include <vector>

#include "game/tests/records/gametest.h"

using namespace Vorkat;
using GameTest::C;

namespace {

std::vector<int> HeldBits() {
  std::vector<int> bits;
  for (int n = 0; n < 256; ++n)
    if (Pressed(static_cast<Byte>(n))) bits.push_back(n);
  return bits;
}

void Feed(const std::vector<int>& Codes) {
  for (int c : Codes) New09(static_cast<std::uint8_t>(c));
}

// The make code of the key whose bit is Bit (E0h first for the grey keys).
void Hold(int Bit) {
  if (Bit >= 128) New09(0xE0);
  New09(static_cast<std::uint8_t>(Bit & 127));
}

std::vector<int> Chained;
void Collect(std::uint8_t C) { Chained.push_back(C); }

TEST(New09, ScanCodeSequences) {
  struct Case {
    const char* What;
    std::vector<int> Codes;
    std::vector<int> Held;
  };
  const Case cases[] = {
      {"grey Up with Num Lock on: no left shift", {0xE0, 0x2A, 0xE0, 0x48}, {200}},
      {"grey Up without Num Lock", {0xE0, 0x48}, {200}},
      {"left shift alone", {0x2A}, {0x2A}},
      {"right Ctrl is 157, not 29", {0xE0, 0x1D}, {157}},
      {"left Ctrl", {0x1D}, {29}},
      {"make then break", {0x1E, 0x9E}, {}},
      {"grey make, grey break", {0xE0, 0x4B, 0xE0, 0xCB}, {}},
      {"grey Up with Num Lock, released with the fake shift's break", {0xE0, 0x2A, 0xE0, 0x48, 0xE0, 0xC8, 0xE0, 0xAA},
       {}},
      {"plain break of a grey key's code clears the plain bit only", {0xE0, 0x48, 0xC8}, {200}},
      {"two keys held", {0x1E, 0xE0, 0x50}, {0x1E, 0xD0}},
      {"a prefix is forgotten after a make", {0xE0, 0x1C, 0x1C}, {0x1C, 0x9C}},
  };
  for (const Case& c : cases) {
    GameTest::Start();
    Feed(c.Codes);
    EXPECT_EQ(HeldBits(), c.Held) << c.What;
    EXPECT_EQ(WasK, 0) << c.What;
  }
}

TEST(New09, PrefixState) {
  GameTest::Start();
  New09(0xE0);
  EXPECT_EQ(WasK, 1);
  New09(0x2A);
  EXPECT_EQ(WasK, 2);
  EXPECT_TRUE(HeldBits().empty());
}

TEST(New09, ChainsToTheHookThatWasSetAndRestoresIt) {
  GameTest::Start();
  Chained.clear();
  Platform::SetScanCodeHook(Collect);
  InstallNew09();
  EXPECT_EQ(Old09, &Collect);
  EXPECT_EQ(Platform::GetScanCodeHook(), &New09);
  Feed({0xE0, 0x48});
  EXPECT_EQ(Chained, (std::vector<int>{0xE0, 0x48}));
  RemoveNew09();
  EXPECT_EQ(Platform::GetScanCodeHook(), &Collect);
  Platform::SetScanCodeHook(nullptr);
}

// The platform's raw stream reaches the handler through the input poll; a key still held when
// the handler is removed stays marked (the race never clears the table).
TEST(New09, ScriptedHoldThroughThePollAndKeptAfterRemoval) {
  GameTest::Start("hold Up\nhold Left\nwait 1\nunhold Left\nwait 1\nhold RCtrl\nwait 1\n");
  InstallNew09();
  VGACtrls::GetInputState();
  EXPECT_EQ(HeldBits(), (std::vector<int>{0xC8, 0xCB}));
  Platform::WaitTickChange(Platform::Ticks());
  VGACtrls::GetInputState();
  EXPECT_EQ(HeldBits(), (std::vector<int>{0xC8}));
  RemoveNew09();
  Platform::WaitTickChange(Platform::Ticks());
  VGACtrls::GetInputState();
  EXPECT_EQ(HeldBits(), (std::vector<int>{0xC8})) << "nothing is seen without the handler";
  EXPECT_EQ(Platform::GetScanCodeHook(), nullptr);
}

// Frames of the arrow mapping: how many frames from a start to a target and where it stays.
TEST(ArrowsToMouse, FrameCounts) {
  struct Case {
    const char* What;
    std::vector<int> Held;
    Integer X0, Y0;
    int Frames;
    Integer X, Y;  // after Frames frames
    int Extra;     // further frames that change nothing
  };
  const Case cases[] = {
      {"Up: the accelerator down to 40 in 5 frames", {0xC8}, 1200, 240, 5, 1200, 40, 10},
      {"released from 40: back to 240 in 5 frames", {}, 1200, 40, 5, 1200, 240, 10},
      {"Down: the brake to 440 in 5 frames", {0xD0}, 1200, 240, 5, 1200, 440, 10},
      {"released from 440: back to 240 in 5", {}, 1200, 440, 5, 1200, 240, 10},
      {"released from the full brake 479: 240 in 6", {}, 1200, 479, 6, 1200, 240, 3},
      {"Up and Down: the accelerator wins", {0xC8, 0xD0}, 1200, 240, 5, 1200, 40, 3},
      {"Left: full lock 0 in 30 frames", {0xCB}, 1200, 240, 30, 0, 240, 5},
      {"released from 0: straight in 30", {}, 0, 240, 30, 1200, 240, 5},
      {"released from 2399: straight in 30", {}, 2399, 240, 30, 1200, 240, 5},
      {"Right: 2399 in 30", {0xCD}, 1200, 240, 30, 2399, 240, 5},
      {"Left and Right: Left wins", {0xCB, 0xCD}, 1200, 240, 30, 0, 240, 2},
  };
  for (const Case& c : cases) {
    GameTest::Start();
    for (int k : c.Held) Hold(k);
    Integer x = c.X0, y = c.Y0;
    for (int f = 0; f < c.Frames - 1; ++f) ArrowsToMouse(x, y);
    EXPECT_FALSE(x == c.X && y == c.Y) << c.What << ": reached a frame early";
    ArrowsToMouse(x, y);
    EXPECT_EQ(x, c.X) << c.What;
    EXPECT_EQ(y, c.Y) << c.What;
    for (int f = 0; f < c.Extra; ++f) ArrowsToMouse(x, y);
    EXPECT_EQ(x, c.X) << c.What << ": stays";
    EXPECT_EQ(y, c.Y) << c.What << ": stays";
    EXPECT_EQ(VGACtrls::Mx, x);
    EXPECT_EQ(VGACtrls::My, y);
  }
}

TEST(ArrowsToMouse, EnterIsTheClutchAndTheKeptCopyWinsOverTheRealMouse) {
  GameTest::Start();
  Integer x = 1200, y = 240;
  VGACtrls::Mx = 5;
  VGACtrls::My = 400;
  VGACtrls::RMouse = true;
  ArrowsToMouse(x, y);
  EXPECT_EQ(VGACtrls::Mx, 1200);
  EXPECT_EQ(VGACtrls::My, 240);
  EXPECT_FALSE(VGACtrls::RMouse);
  New09(0x1C);
  ArrowsToMouse(x, y);
  EXPECT_TRUE(VGACtrls::RMouse);
  New09(0x9C);
  ArrowsToMouse(x, y);
  EXPECT_FALSE(VGACtrls::RMouse);
}

// At speed the wheel keeps to the range the drivetrain gives the mouse, 1200 - K .. K + 1199 with
// K = trunc(1320 / Speed), put in order (reversing turns it round); at walking pace the whole travel.
TEST(ArrowsToMouse, WheelZoneAtSpeed) {
  struct Case {
    double Speed;
    int Key;
    Integer Lock;
  };
  const Case cases[] = {{0, 0xCB, 0},      {1.1, 0xCB, 0},      {2.0, 0xCB, 540},  {2.0, 0xCD, 1859},
                        {-2.0, 0xCB, 539}, {-2.0, 0xCD, 1860}, {4.0, 0xCB, 870}, {6.0, 0xCD, 1419}};
  for (const Case& c : cases) {
    GameTest::Start();
    BusObj::Bus.Speed = c.Speed;
    Hold(c.Key);
    Integer x = 1200, y = 240;
    for (int f = 0; f < 40; ++f) ArrowsToMouse(x, y);
    EXPECT_EQ(x, c.Lock) << "speed " << c.Speed << " key " << c.Key;
  }
}

TEST(RaceKey, EveryBinding) {
  struct Case {
    std::string Keys;
    Rtl::Char Scan;
    TRaceKey Want;
  };
  const Case cases[] = {
      {" ", 0, rkPause},
      {"\x1B", 0, rkExit},
      {"Uu" + C("Гг"), 0, rkFaster},
      {"Ii" + C("Шш"), 0, rkSlower},
      {"Ww" + C("Цц"), 0, rkFront},
      {"Ss" + C("Ыы"), 0, rkBack},
      {"Aa" + C("Фф"), 0, rkLeft},
      {"Dd" + C("Вв"), 0, rkRight},
      {std::string(1, '\0'), 0x3B, rkSpeedometer},
      {std::string(1, '\0'), 0x3C, rkTachometer},
      {std::string(1, '\0'), 0x3D, rkSound},
      {std::string(1, '\0'), 0x3E, rkScreenshot},
      {std::string(1, '\0'), 0x3F, rkRepair},
      {std::string(1, '\0'), 0x40, rkMinimap},
      {std::string(1, '\0'), 0x5E, rkWheel},
      {std::string(1, '\0'), 0x5F, rkTime},
      // Gears belong to the drivetrain; other keys and other codes do nothing.
      {"0123456789\x08\x0Dxq" + C("гшйЙ"), 0, rkNone},
      {std::string(1, '\0'), 0x41, rkNone},
      {std::string(1, '\0'), 0x54, rkNone},
      {std::string(1, '\0'), 0x48, rkNone},
  };
  for (const Case& c : cases)
    for (char k : c.Keys) {
      const auto key = static_cast<Rtl::Char>(k);
      if (c.Want == rkNone && (key == 0x83 || key == 0x98 || key == 0xA3 || key == 0xE8)) continue;
      EXPECT_EQ(RaceKey(key, c.Scan), c.Want) << "key " << int(key) << " scan " << int(c.Scan);
    }
  // A character code that happens to equal a function key's scan code is a character.
  EXPECT_EQ(RaceKey(0x3B, 0), rkNone);
}

}  // namespace
