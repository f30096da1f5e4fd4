// The record check: an opponent's record replayed on the loaded track without the race view.
#include <cstdio>
#include <vector>

#include "bus/tests/fixtures.h"
#include "game/tests/records/gametest.h"

using namespace Vorkat;

namespace {

const BusFixtures::TScenario& Scenario(const std::string& Name) {
  for (const auto& s : BusFixtures::Scenarios())
    if (s.Name == Name) return s;
  throw std::runtime_error("no scenario " + Name);
}

struct TCheck {
  bool Passed;
  Longint Steps;
};

// The winning fixture's track with Change applied to the map and the commands, stored as a
// record with Takts steps (-1: all), chosen as the opponent and checked.
TCheck CheckFixture(const std::string& Name, void (*MapChange)(), std::vector<BusObj::TComand> Cmds, Longint Takts,
                 const std::string& Script = "") {
  const auto& sc = Scenario(Name);
  GameTest::Start(Script);
  sc.BuildMap();
  if (MapChange) MapChange();
  GameTest::WriteRecordFile("opp.rcr", Cmds.empty() ? sc.Commands : Cmds, static_cast<Byte>(sc.Options.Model),
                            sc.Options.Seed, sc.Options.Weather, Takts);
  GameTest::ChooseOpponent("opp.rcr");
  const bool ok = CheckRecord();
  return {ok, Gamer->Takts};
}

TEST(CheckRecord, WinningFixturePassesAndFaultsFail) {
  const auto& win = Scenario("maz_manual_check");
  const TCheck pass = CheckFixture("maz_manual_check", nullptr, {}, -1);
  ASSERT_TRUE(pass.Passed);
  EXPECT_FALSE(CheckAborted);
  EXPECT_LT(pass.Steps, static_cast<Longint>(win.Commands.size())) << "ends at the win, before the last command";

  struct Case {
    const char* What;
    void (*MapChange)();
    int ChangedCommand;
    Longint Takts;
  };
  const Case cases[] = {
      {"a wall across the way", [] { TestMaps::Wall(1230, 1950, 1230, 2050); }, -1, -1},
      {"first gear thrown in without the clutch", nullptr, 12, -1},
      {"one step fewer than the win needs", nullptr, -1, pass.Steps - 1},
      {"no steps at all", nullptr, -1, 0},
  };
  for (const Case& c : cases) {
    auto cmds = win.Commands;
    if (c.ChangedCommand >= 0) cmds[static_cast<std::size_t>(c.ChangedCommand)].ManualIndex_ = 1;
    const TCheck r = CheckFixture("maz_manual_check", c.MapChange, cmds, c.Takts);
    EXPECT_FALSE(r.Passed) << c.What;
    EXPECT_FALSE(CheckAborted) << c.What;
  }
  // The crash fixture's run ends at the wall: it never passes.
  EXPECT_FALSE(CheckFixture("volzh_arches_check", nullptr, {}, -1).Passed);
}

// The check replays the record bit for bit as the committed fixture (the bus state after its
// last step), from opponentSeek, in the opponent's seed and weather whatever the race's are;
// the race's weather is left as it was.
TEST(CheckRecord, ReplaysTheFixtureBitForBit) {
  for (const char* name : {"maz_manual_check", "volzh_arches_check"}) {
    const auto& sc = Scenario(name);
    std::string header;
    std::vector<std::uint64_t> hashes;
    ASSERT_TRUE(BusFixtures::ReadHashFile(BusFixtures::HashFile(sc), header, hashes)) << name;
    GameTest::Start();
    sc.BuildMap();
    GameTest::WriteRecordFile("opp.rcr", sc.Commands, static_cast<Byte>(sc.Options.Model), sc.Options.Seed,
                              sc.Options.Weather);
    GameTest::ChooseOpponent("opp.rcr");
    BusObj::Weather = BusObj::wSnow;
    BusObj::Bus.StartRan = 1;
    CheckRecord();
    ASSERT_EQ(static_cast<std::size_t>(Gamer->Takts), hashes.size()) << name;
    EXPECT_EQ(BusObj::StateHash(), hashes.back()) << name;
    EXPECT_EQ(BusObj::Weather, BusObj::wSnow) << name;
    // The commands read one step late are another run.
    GameTest::ChooseOpponent("opp.rcr");
    opponentSeek += 4;
    CheckRecord();
    EXPECT_FALSE(static_cast<std::size_t>(Gamer->Takts) == hashes.size() && BusObj::StateHash() == hashes.back())
        << name;
    // A header one command late is found, and its commands are read from behind it.
    GameTest::WriteRecordFile("late.rcr", sc.Commands, static_cast<Byte>(sc.Options.Model), sc.Options.Seed,
                              sc.Options.Weather, -1, true);
    GameTest::ChooseOpponent("late.rcr");
    EXPECT_EQ(opponentSeek, 8 * Models::Map.DataL->Count + 62 + 6 + 4) << name;
    CheckRecord();
    ASSERT_EQ(static_cast<std::size_t>(Gamer->Takts), hashes.size()) << name << " late";
    EXPECT_EQ(BusObj::StateHash(), hashes.back()) << name << " late";
  }
}

// ESC at the first look at the input (after 128 steps) stops the check: it fails, aborted. The
// display then shows the box, the plan view, the progress dots and the bus's dot, which the
// drawing buffer no longer holds (the pixels under it are put back).
TEST(CheckRecord, EscAbortsAndTheScreen) {
  const TCheck aborted = CheckFixture("maz_manual_check", nullptr, {}, -1, "key Esc\n");
  EXPECT_FALSE(aborted.Passed);
  EXPECT_TRUE(CheckAborted);
  EXPECT_EQ(aborted.Steps, 128);
  // 128 of 314 steps: 16 dots at y 166 from x 240, every 4 pixels.
  int dots = 0;
  for (int x = 240; x < 400; ++x) dots += VGAGraph::GetPixel(static_cast<Integer>(x), 166) == 15;
  EXPECT_EQ(dots, 16);
  EXPECT_EQ(VGAGraph::GetPixel(240 + 4 * 15, 166), 15);
  int inBuffer = 0, shown = 0;
  std::vector<std::uint8_t> px;
  int w = 0, h = 0;
  Platform::Snapshot(px, w, h);
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      inBuffer += VGAGraph::GetPixel(static_cast<Integer>(x), static_cast<Integer>(y)) == 9;
      shown += px[static_cast<std::size_t>(y * 640 + x)] == VGAGraph::EGANum[9];
    }
  EXPECT_EQ(inBuffer, 0);
  EXPECT_GT(shown, 8);
  EXPECT_EQ(GameTest::ScreenHash(), 16712047245623525786ull);
  // A whole check of the same record passes without a look at ESC after its end.
  EXPECT_TRUE(CheckFixture("maz_manual_check", nullptr, {}, -1, "wait 1\nkey Esc\n").Passed);
  EXPECT_FALSE(CheckAborted);
}

}  // namespace
