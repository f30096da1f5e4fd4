// A whole driven race from the menu: the player "???" picks the training road and the МАЗ, and
// the sample records' autopilot drives it through the session's mouse, button and keys; the run
// finishes, is saved under the proposed name and is byte for byte the autopilot's own record of
// that seed and name; the new player's file counts the race.
#include "game/tests/race/session.h"

namespace {

using namespace GameSession;

// Track rows of the scratch folder's list: city, country, town, training.
constexpr int TrainingRow = 3;

// The autopilot's run of sample plan 0 (the training road, МАЗ) as "???" with Seed: its
// session lines and, in its own scratch folder, the record it stores.
std::string Autopilot(const Scratch& In, std::int32_t Seed) {
  const std::string cmd = "cd '" + In.Dir.string() + "' && '" VORKAT_BINARY_DIR "/tools-bin/autopilot' 0 '\?\?\?' " +
                          std::to_string(Seed) + " drive.txt 'records\\expect.rcr' >/dev/null 2>&1";
  EXPECT_EQ(std::system(cmd.c_str()), 0) << "the autopilot did not finish";
  const Bytes b = ReadAll(In.Dir / "drive.txt");
  return std::string(b.begin(), b.end());
}

// The menu's choices and the autopilot's run to the finish; the record it stored lies in Expect.
std::string ToTheFinish(const Scratch& Expect) {
  const std::string Menu = "wait 2\n" + ClickRow(TrainingRow) + Key("Alt+Q");
  // The race starts in the menu pass that sees the start button released: after the menu's first
  // pass, the waits above and the tick of the press.
  const std::int32_t Seed = SeedAfter(1 + 2 + 2 + 2 + 2 + 1);
  const std::string Drive = Autopilot(Expect, Seed);
  EXPECT_FALSE(Drive.empty());
  return Menu + ClickStart + Drive;
}

TEST(DrivenRace, FinishesSavesTheAutopilotsRecordAndCountsThePlayer) {
  Scratch S("driven"), Expect("driven-autopilot");
  const std::string Script = ToTheFinish(Expect) +
                             "wait 3\nshot result.bmp\nkey Enter\nwait 3\nshot save.bmp\nkey Enter\nwait 3\n"
                             "shot menu.bmp\nkey Esc\nwait 2\nkey Enter\nwait 2\n";
  ASSERT_EQ(S.Run(Script), 0) << S.Err;
  EXPECT_EQ(S.Out, "");  // no memory report
  for (const char* Ext : {"rcr", "D3D", "RCM", "RCT"}) {
    SCOPED_TRACE(Ext);
    const Bytes Got = ReadAll(S.Dir / "records" / (std::string("training.") + Ext));
    EXPECT_GT(Got.size(), 0u);
    EXPECT_TRUE(Got == ReadAll(Expect.Dir / "records" / (std::string("expect.") + Ext)));
  }
  EXPECT_FALSE(S.Has("tmp.rec"));
  // The result box over the cleared menu screen, then the save dialog.
  const Shot R = S.Get("result.bmp"), V = S.Get("save.bmp");
  EXPECT_EQ(R.W, 640);
  EXPECT_NE(R.Hash(), V.Hash());
  // playerAA.plr: Name (32 bytes), Takts, Games, Fin, Exit, Success (8 bytes each).
  const Bytes P = ReadAll(S.Dir / "players" / "playerAA.plr");
  ASSERT_EQ(P.size(), 2218u);
  auto Comp = [&](std::size_t At) {
    std::int64_t v = 0;
    for (int i = 7; i >= 0; --i) v = v << 8 | P[At + i];
    return v;
  };
  EXPECT_EQ(P[0], 3);
  EXPECT_EQ(Comp(40), 1) << "Games";
  EXPECT_EQ(Comp(48), 1) << "Fin";
  EXPECT_EQ(Comp(64), 1) << "Success";
  EXPECT_GT(Comp(32), 500) << "Takts";
}

// Closing the window after a finish: the result box ends, the save dialog asks before it drops
// the run. "Нет" keeps the dialog and the run is saved; "Да" (or a second close) leaves the
// program without a record.
TEST(DrivenRace, ClosingAfterTheFinishAsksBeforeTheRunIsDropped) {
  struct Case {
    const char* What;
    std::string Then;
    bool Saved;
  } Cases[] = {
      {"Нет, then save", Key("Esc") + "shot dialog.bmp\n" + Key("Enter") + "wait 2\nclose\nwait 2\nclose\nwait 2\n", true},
      {"Да", Key("Enter"), false},
      {"a second close", "close\nwait 2\n", false},
  };
  for (const Case& c : Cases) {
    SCOPED_TRACE(c.What);
    Scratch S("driven-close"), Expect("driven-close-autopilot");
    const std::string Script = ToTheFinish(Expect) + "wait 3\nclose\nwait 3\nshot ask.bmp\n" + c.Then;
    ASSERT_EQ(S.Run(Script), 0) << S.Err;
    EXPECT_EQ(S.Out, "");
    EXPECT_EQ(S.Get("ask.bmp").W, 640);
    EXPECT_EQ(S.Has("records/training.rcr"), c.Saved);
    if (c.Saved) {
      EXPECT_TRUE(ReadAll(S.Dir / "records" / "training.rcr") == ReadAll(Expect.Dir / "records" / "expect.rcr"));
    }
    EXPECT_FALSE(S.Has("tmp.rec"));
    EXPECT_EQ(ReadAll(S.Dir / "players" / "playerAA.plr").size(), 2218u);
  }
}

}  // namespace
