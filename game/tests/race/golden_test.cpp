// Golden hashes of the game's screens on a small fixture: the menu, the menu with both result
// blocks, the countdown's first and last bars, the message column after a crash, the pause sign
// and both forms of the exit dialog. The 16-colour screens are hashed whole with their palette;
// of the race frames only what the overlay draws counts (the bar's rectangle, the pixels of the
// overlay's colours in its place), so a change of the view behind them does not show here.
// VORKAT_UPDATE_GOLDEN=1 writes the fixture file anew.
#include "game/tests/race/session.h"

#include <cstdlib>
#include <map>

#include "runtime/rtl.h"
#include "tests/common/golden.h"

namespace {

using namespace GameSession;

const std::string FixtureFile = VORKAT_SOURCE_DIR "/game/tests/race/golden.hashes";

std::uint64_t Fnv(std::uint64_t h, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) h = (h ^ ((v >> (8 * i)) & 255)) * 1099511628211ull;
  return h;
}
std::string Hex(std::uint64_t v) {
  char b[17];
  std::snprintf(b, sizeof b, "%016llx", static_cast<unsigned long long>(v));
  return b;
}
// The whole screen and its palette.
std::string Whole(const Shot& S) {
  std::uint64_t h = S.Hash();
  for (std::uint8_t c : S.Pal) h = Fnv(h, c);
  return Hex(h);
}
// The pixels of the rectangle.
std::string Crop(const Shot& S, int X1, int Y1, int X2, int Y2) {
  std::uint64_t h = 1469598103934665603ull;
  for (int y = Y1; y <= Y2; ++y)
    for (int x = X1; x <= X2; ++x) h = Fnv(h, S.At(x, y));
  return Hex(h);
}
// Where in the rectangle the pixels of the colours are, and which colour each one has.
std::string Mask(const Shot& S, int X1, int Y1, int X2, int Y2, std::initializer_list<std::uint8_t> Colours) {
  std::uint64_t h = 1469598103934665603ull;
  for (int y = Y1; y <= Y2; ++y)
    for (int x = X1; x <= X2; ++x)
      for (std::uint8_t c : Colours)
        if (S.At(x, y) == c) h = Fnv(Fnv(h, static_cast<std::uint32_t>(y * 320 + x)), c);
  return Hex(h);
}

TEST(GoldenScreens, MenuBlocksCountdownMessagesPauseAndExitDialogs) {
  Scratch S("golden");
  // A help text of its own, so that the menu does not change with the game's help.
  {
    std::ofstream f(S.Dir / "vorkat.f1", std::ios::binary);
    f << Rtl::CP("Справка.").View() << "\r\n\r\n<" << Rtl::CP("Раздел").View() << ">\r\n\r\n<"
      << Rtl::CP("Раздел").View() << ">\r\n" << Rtl::CP("Текст раздела.").View();
  }
  const std::string Script =
      "wait 2\nshot menu.bmp\n" + ClickRow(3) + ClickStart + "wait 1\nshot first.bmp\nwait 30\nshot last.bmp\n" +
      "wait 10\nkey Space\nwait 3\nshot pause.bmp\n" + Key("Esc") + "wait 1\nshot exit-driven.bmp\n" + Key("Esc") +
      Key("3") + "move 0 0\nwait 200\nshot crashed.bmp\n" + Key("Esc") + Key("Enter") + ClickRow(9) + Key("Alt+Z") +
      "shot blocks.bmp\n" + ClickStart + "wait 40\n" + Key("Esc") + "wait 1\nshot exit-replay.bmp\n" + Key("Enter") +
      Key("Enter") + Key("Esc") + Key("Enter");
  ASSERT_EQ(S.Run(Script), 0) << S.Err;
  std::map<std::string, std::string> Got;
  for (const char* n : {"menu", "blocks", "exit-driven", "exit-replay"}) Got[n] = Whole(S.Get(std::string(n) + ".bmp"));
  Got["countdown-first"] = Crop(S.Get("first.bmp"), 93, 92, 212, 107);
  Got["countdown-last"] = Crop(S.Get("last.bmp"), 92, 92, 93, 107);
  Got["messages"] = Mask(S.Get("crashed.bmp"), 0, 0, 319, 80, {6});
  Got["pause"] = Mask(S.Get("pause.bmp"), 60, 60, 260, 135, {2, 6});
  if (std::getenv("VORKAT_UPDATE_GOLDEN")) Golden::Write(FixtureFile, Got);
  const auto Want = Golden::Read(FixtureFile);
  for (const auto& [Name, Hash] : Got) {
    const auto it = Want.find(Name);
    ASSERT_TRUE(it != Want.end()) << Name << " has no golden hash (VORKAT_UPDATE_GOLDEN=1)";
    EXPECT_EQ(it->second, Hash) << Name;
  }
}

}  // namespace
