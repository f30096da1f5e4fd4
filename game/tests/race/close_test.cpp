// Closing the window: the menu asks as "Выйти в систему" does; a race, its pause and a replay
// open their exit dialog; a second close while a question is open leaves the program at once,
// with the player's file written, "tmp.rec" erased and the heap as it was.
#include "game/tests/race/session.h"

namespace {

using namespace GameSession;

constexpr int TrainingRow = 3;
constexpr int TrainRecordRow = 9;

// Two screens equal but for the mouse cursor at (X, Y).
bool SameButCursor(const Shot& A, const Shot& B, int X, int Y) {
  if (A.W != B.W || A.H != B.H) return false;
  for (int y = 0; y < A.H; ++y)
    for (int x = 0; x < A.W; ++x)
      if (A.At(x, y) != B.At(x, y) && !(x >= X && x < X + 16 && y >= Y && y < Y + 20)) return false;
  return true;
}

TEST(CloseSession, TheMenuAsksAndASecondCloseLeaves) {
  struct Case {
    const char* What;
    std::string Answer;  // after the question is on the screen
  } Cases[] = {
      {"a second close", "close\nwait 2\n"},
      {"Да", Key("Enter")},
  };
  for (const Case& c : Cases) {
    SCOPED_TRACE(c.What);
    Scratch S("close-menu");
    // "Нет" first: the menu comes back as it was.
    const std::string Script = "wait 2\nshot start.bmp\nclose\nwait 2\nshot ask.bmp\n" + Key("Esc") +
                               "shot again.bmp\nclose\nwait 2\n" + c.Answer;
    ASSERT_EQ(S.Run(Script), 0) << S.Err;
    EXPECT_EQ(S.Out, "");
    const Shot A = S.Get("start.bmp"), Q = S.Get("ask.bmp"), B = S.Get("again.bmp");
    EXPECT_NE(A.Hash(), Q.Hash());
    EXPECT_TRUE(SameButCursor(A, B, 320, 240));
  }
}

TEST(CloseSession, ARaceAndItsPauseOpenTheExitDialogAndASecondCloseLeaves) {
  Scratch S("close-race");
  // Close in the race: the exit dialog; ESC there goes on with the race. Pause, close: the
  // exit dialog again; a second close ends the race and the program.
  const std::string Script = "wait 2\n" + ClickRow(TrainingRow) + ClickStart + "wait 40\nclose\nwait 2\nshot exit.bmp\n" +
                             Key("Esc") + "shot race.bmp\nkey Space\nwait 2\nclose\nwait 2\nshot pause.bmp\nclose\nwait 2\n";
  ASSERT_EQ(S.Run(Script), 0) << S.Err;
  EXPECT_EQ(S.Out, "") << "memory report";
  const Shot X = S.Get("exit.bmp");
  EXPECT_EQ(X.W, 640);
  // The driven form has no speed bar below its buttons.
  bool Bar = false;
  for (int x = 210; x <= 429; ++x) Bar = Bar || X.At(x, 304) != X.At(5, 5);
  EXPECT_FALSE(Bar);
  EXPECT_EQ(S.Get("race.bmp").W, 320);
  EXPECT_EQ(S.Get("pause.bmp").W, 640);
  EXPECT_FALSE(S.Has("tmp.rec"));
  const Bytes P = ReadAll(S.Dir / "players" / "playerAA.plr");
  ASSERT_EQ(P.size(), 2218u) << "the player's file after a driven run";
  EXPECT_EQ(P[40], 1) << "Games";
}

TEST(CloseSession, AReplayOpensItsExitDialogAndASecondCloseLeaves) {
  Scratch S("close-replay");
  const std::string Script = "wait 2\n" + ClickRow(TrainRecordRow) + ClickStart +
                             "wait 40\nclose\nwait 2\nshot exit.bmp\nclose\nwait 2\n";
  ASSERT_EQ(S.Run(Script), 0) << S.Err;
  EXPECT_EQ(S.Out, "");
  const Shot X = S.Get("exit.bmp");
  EXPECT_EQ(X.W, 640);
  // The replay's form of the dialog has the speed bar (colour 14) below its buttons.
  bool Bar = false;
  for (int x = 210; x <= 429 && !Bar; ++x) Bar = X.At(x, 274) != X.At(5, 5);
  EXPECT_TRUE(Bar);
  EXPECT_FALSE(S.Has("players/playerAA.plr"));
}

}  // namespace
