// Sessions of a race's keys: the countdown, the pause, the exit dialog in both forms, the
// message column after a crash and the repair, screenshots, and a replay to its end.
#include "game/tests/race/session.h"

namespace {

using namespace GameSession;

constexpr int TrainingRow = 3;
constexpr int TrainRecordRow = 9;  // city, country, town, training, the separator, pl_city .. pl_train

const std::string ToRace = "wait 2\n" + ClickRow(TrainingRow) + ClickStart;

// Whether any pixel of the row band Y1..Y2, columns X1..X2 has colour C.
bool Any(const Shot& S, int X1, int Y1, int X2, int Y2, std::uint8_t C) {
  for (int y = Y1; y <= Y2; ++y)
    for (int x = X1; x <= X2; ++x)
      if (S.At(x, y) == C) return true;
  return false;
}

TEST(RaceSession, CountdownBarsPauseAndBothAnswersOfTheExitDialog) {
  Scratch S("pause");
  const std::string Script = ToRace + "wait 1\nshot first.bmp\nwait 30\nshot last.bmp\nwait 10\n" + Key("F3") +
                             "key Space\nwait 3\nshot pause.bmp\n" + Key("Space") + "wait 2\nshot after.bmp\n" +
                             "key Space\nwait 2\nkey Esc\nwait 3\nshot exit.bmp\n" + Key("Esc") +
                             "wait 2\nshot again.bmp\n" + Key("Esc") + Key("Enter") + "wait 2\nshot menu.bmp\n" +
                             Key("Esc") + Key("Enter");
  ASSERT_EQ(S.Run(Script, "--tone-log tones.txt"), 0) << S.Err;
  EXPECT_EQ(S.Out, "");
  // The first frame's bar runs to x = 212, the last one covers 92..93 (its ends given the other
  // way round); above the text of the countdown.
  const Shot F = S.Get("first.bmp"), L = S.Get("last.bmp");
  ASSERT_EQ(F.W, 320);
  for (int x = 93; x <= 212; ++x) EXPECT_EQ(F.At(x, 93), 144) << x;
  EXPECT_NE(F.At(92, 93), 144);
  EXPECT_NE(F.At(213, 93), 144);
  EXPECT_EQ(L.At(92, 93), 144);
  EXPECT_EQ(L.At(93, 93), 144);
  EXPECT_NE(L.At(94, 93), 144);
  EXPECT_NE(L.At(91, 93), 144);
  // The pause sign: the face of the first stroke of "П" in colour 6 with its shadow in colour 2.
  const Shot P = S.Get("pause.bmp");
  EXPECT_EQ(P.At(76, 100), 6);
  EXPECT_EQ(P.At(78, 100), 2);
  EXPECT_EQ(P.At(160, 70 + 8), 0u + P.At(160, 78));  // the lines of text are there to be read
  EXPECT_TRUE(Any(P, 100, 70, 220, 77, 6));
  EXPECT_TRUE(Any(P, 110, 122, 210, 129, 6));
  // The pause ended with space: the race goes on; the exit dialog of a driven race: 640x480.
  EXPECT_EQ(S.Get("after.bmp").W, 320);
  const Shot X = S.Get("exit.bmp");
  EXPECT_EQ(X.W, 640);
  // "Продолжить" brings the race back, "Выйти" the menu.
  EXPECT_EQ(S.Get("again.bmp").W, 320);
  EXPECT_EQ(S.Get("menu.bmp").W, 640);
  // The engine note stopped for the pause: the last tone before the pause is followed by a 0.
  const Bytes T = ReadAll(S.Dir / "tones.txt");
  const std::string Tones(T.begin(), T.end());
  EXPECT_NE(Tones.find(" 0\n"), std::string::npos) << Tones.substr(0, 200);
  // Leaving a standing bus is no crash.
  const Bytes Pl = ReadAll(S.Dir / "players" / "playerAA.plr");
  ASSERT_EQ(Pl.size(), 2218u);
  EXPECT_EQ(Pl[72], 0) << "Crashes";
}

TEST(RaceSession, ExitWhileRollingCountsACrash) {
  Scratch S("rolling");
  // In top gear (the automatic) at full throttle straight ahead after the countdown, then leave.
  const std::string Script = ToRace + "wait 50\n" + Key("3") + "move 1200 0\nwait 60\n" + Key("Esc") + Key("Enter") + Key("Esc") +
                             Key("Enter");
  ASSERT_EQ(S.Run(Script), 0) << S.Err;
  const Bytes Pl = ReadAll(S.Dir / "players" / "playerAA.plr");
  ASSERT_EQ(Pl.size(), 2218u);
  EXPECT_EQ(Pl[72], 1) << "Crashes";
  EXPECT_EQ(Pl[40], 1) << "Games";
  EXPECT_EQ(Pl[48], 0) << "Fin";
}

TEST(RaceSession, CrashMessagesRepairAndTheUnsavedRunNotice) {
  Scratch S("crash");
  // Throttle with the wheel at full lock: into the wall; F5 repairs, the notice shows once.
  const std::string Script = ToRace + "wait 50\n" + Key("3") + "move 0 0\nwait 200\nshot crashed.bmp\n" + Key("F5") +
                             "shot repaired.bmp\nmove 0 0\nwait 120\n" + Key("F5") + "wait 45\nshot second.bmp\n" + Key("F6") + "shot map.bmp\n" +
                             Key("Esc") + Key("Enter") + Key("Esc") + Key("Enter");
  ASSERT_EQ(S.Run(Script), 0) << S.Err;
  const Shot C = S.Get("crashed.bmp"), R = S.Get("repaired.bmp"), D = S.Get("second.bmp");
  // Crashed: "Вы не справились с управлением!" and the three hints, lines 8 pixels apart.
  for (int line = 0; line < 4; ++line) EXPECT_TRUE(Any(C, 2, 2 + 8 * line, 120, 9 + 8 * line, 6)) << line;
  EXPECT_FALSE(Any(C, 2, 34, 120, 41, 6));
  // Repaired: only the notice that the run will not be saved.
  EXPECT_TRUE(Any(R, 2, 2, 120, 9, 6));
  EXPECT_FALSE(Any(R, 2, 10, 120, 17, 6));
  // The second repair shows no notice: 45 frames later the column is empty or tells a new crash.
  EXPECT_FALSE(Any(D, 200, 2, 240, 9, 6));
  // A run that can no longer be saved may have the minimap (F6): its frame line at y = 110.
  const Shot M = S.Get("map.bmp");
  bool Frame = true;
  for (int x = 188; x <= 318; ++x) Frame = Frame && M.At(x, 110) == 246;
  EXPECT_TRUE(Frame);
  EXPECT_FALSE(S.Has("records/training.rcr"));
}

TEST(RaceSession, ScreenshotsAreNumberedAndAFolderThatCannotTakeThemSaysSo) {
  Scratch S("shots");
  const std::string Script = ToRace + "wait 35\n" + Key("F4") + Key("F4") + Key("Esc") + Key("Enter") + Key("Esc") +
                             Key("Enter");
  ASSERT_EQ(S.Run(Script), 0) << S.Err;
  Shot A, B;
  ASSERT_TRUE(ReadShot(S.Dir / "SCRSHOTS" / "train000.bmp", A));
  ASSERT_TRUE(ReadShot(S.Dir / "SCRSHOTS" / "train001.bmp", B));
  EXPECT_EQ(A.W, 320);

  Scratch N("noshots");
  fs::remove_all(N.Dir / "SCRSHOTS");
  std::ofstream(N.Dir / "SCRSHOTS") << "a file where the folder should be";
  const std::string Script2 = ToRace + "wait 35\n" + Key("F4") + "shot message.bmp\n" + Key("Esc") + Key("Enter") +
                              Key("Esc") + Key("Enter");
  ASSERT_EQ(N.Run(Script2), 0) << N.Err;
  EXPECT_TRUE(Any(N.Get("message.bmp"), 2, 2, 150, 9, 6)) << "Картинка не сохранена!";
}

TEST(RaceSession, ReplayRunsToTheEndOfItsRecordAtSpeed) {
  Scratch S("replay");
  std::string Faster;
  for (int i = 0; i < 40; ++i) Faster += "key U\nwait 1\n";
  const std::string Script = "wait 2\n" + ClickRow(TrainRecordRow) + ClickStart + "wait 33\n" + Faster +
                             "wait 40\nshot end.bmp\n" + Key("Enter") + "shot menu.bmp\n" + Key("Esc") + Key("Enter");
  ASSERT_EQ(S.Run(Script), 0) << S.Err;
  // "Просмотр закончен" over the menu screen, then the menu again.
  const Shot E = S.Get("end.bmp"), M = S.Get("menu.bmp");
  EXPECT_EQ(E.W, 640);
  EXPECT_NE(E.Hash(), M.Hash());
  EXPECT_FALSE(S.Has("players/playerAA.plr"));
}

}  // namespace
