// Sessions of the menu: players known and new, the focus, the information button without a
// player, the separator, leaving; the opponent; the hidden names; snow; files that are missing
// or damaged.
#include "game/tests/race/session.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "bus/busobj.h"
#include "runtime/rtl.h"

namespace {

using namespace GameSession;

constexpr int TrainingRow = 3, SeparatorRow = 4, TownRecordRow = 8, TrainRecordRow = 9;
const std::string ToRace = "wait 2\n" + ClickRow(TrainingRow) + ClickStart;
// Leaving a standing race ("Выйти"), and leaving the program ("Да").
const std::string LeaveRace = Key("Esc") + Key("Enter");
const std::string LeaveGame = Key("Esc") + Key("Enter");
// The mouse cursor out of the way of the screens compared.
const std::string Park = "move 639 479\nwait 2\n";

// The name field: clicked, its text deleted, Name typed (UTF-8).
std::string NameField(const std::string& Name, int Old) {
  std::string s = "click 200 190\nwait 2\n";
  for (int i = 0; i < Old; ++i) s += Key("Backspace");
  return s + "type " + Name + "\nwait 2\n";
}

// The player files of the folder by the names they hold (CP866).
std::map<std::string, Bytes> Players(const Scratch& S) {
  std::map<std::string, Bytes> m;
  for (const auto& e : fs::directory_iterator(S.Dir / "players")) {
    Bytes b = ReadAll(e.path());
    if (b.size() == 2218) m[std::string(b.begin() + 1, b.begin() + 1 + b[0])] = b;
  }
  return m;
}
std::int64_t Comp(const Bytes& P, std::size_t At) {
  std::int64_t v = 0;
  for (int i = 7; i >= 0; --i) v = v << 8 | P[At + i];
  return v;
}
constexpr std::size_t GamesAt = 40, WasBusAt = 81;

// Whether two screens differ inside the rectangle.
bool Differ(const Shot& A, const Shot& B, int X1, int Y1, int X2, int Y2) {
  for (int y = Y1; y <= Y2; ++y)
    for (int x = X1; x <= X2; ++x)
      if (A.At(x, y) != B.At(x, y)) return true;
  return false;
}
bool Has(const Shot& S, int X1, int Y1, int X2, int Y2, std::uint8_t C) {
  for (int y = Y1; y <= Y2; ++y)
    for (int x = X1; x <= X2; ++x)
      if (S.At(x, y) == C) return true;
  return false;
}
// The plan view of the menu, and the in-race minimap's frame line.
constexpr int PX1 = 313, PY1 = 153, PX2 = 622, PY2 = 462;
bool MinimapOn(const Shot& S) {
  for (int x = 188; x <= 318; ++x)
    if (S.At(x, 110) != 246) return false;
  return true;
}

TEST(MenuSession, KnownAndNewPlayersAndTheDefaultBus) {
  Scratch S("names");
  // "???" with everything as the menu starts; then a new name; then "???" picked from the list.
  const std::string Script = ToRace + "wait 40\n" + LeaveRace + NameField("Петя", 3) + ClickStart + "wait 40\n" +
                             LeaveRace + "click 160 44\nwait 2\n" + ClickStart + "wait 40\n" + LeaveRace + LeaveGame;
  ASSERT_EQ(S.Run(Script), 0) << S.Err;
  EXPECT_EQ(S.Out, "");
  const auto P = Players(S);
  ASSERT_EQ(P.size(), 2u);
  const std::string Q = "???", Petya(Rtl::CP("Петя").View());
  ASSERT_TRUE(P.count(Q) && P.count(Petya));
  EXPECT_EQ(Comp(P.at(Q), GamesAt), 2);
  EXPECT_EQ(Comp(P.at(Petya), GamesAt), 1);
  // Bus 2 ("ЛиАЗ авт") is the default.
  EXPECT_EQ(Comp(P.at(Q), WasBusAt + 8 * 2), 2);
  EXPECT_TRUE(S.Has("players/playerAA.plr"));
}

TEST(MenuSession, FocusInformationSeparatorAndLeaving) {
  Scratch S("menu");
  const std::string Script = "wait 2\n" + Park + "shot start.bmp\n" + Key("Down") + "shot nofocus.bmp\n" + Key("Tab") +
                             Key("Down") + "shot focus.bmp\n" + Key("Alt+C") + "shot noplayer.bmp\n" + Key("Enter") +
                             "shot back.bmp\n" + ClickRow(SeparatorRow) + ClickStart + Park + "wait 2\nshot separator.bmp\n" +
                             Key("Esc") + "shot ask.bmp\n" + Key("Esc") + "shot stay.bmp\n" + LeaveGame;
  ASSERT_EQ(S.Run(Script), 0) << S.Err;
  const Shot A = S.Get("start.bmp"), N = S.Get("nofocus.bmp"), F = S.Get("focus.bmp"), I = S.Get("noplayer.bmp"),
             B = S.Get("back.bmp"), Sep = S.Get("separator.bmp"), Q = S.Get("ask.bmp"), St = S.Get("stay.bmp");
  // No control has the focus at start: Down moves nothing. After Tab the track list moves and
  // the plan view shows the next track.
  EXPECT_FALSE(Differ(A, N, PX1, PY1, PX2, PY2));
  EXPECT_FALSE(Differ(A, N, 10, 30, 129, 172));
  EXPECT_TRUE(Differ(A, F, PX1, PY1, PX2, PY2));
  // No player yet: the message, then the menu again with its plan view (the hot key took the
  // focus from the list).
  EXPECT_TRUE(Differ(F, I, 200, 200, 440, 280));
  EXPECT_FALSE(Differ(F, B, PX1, PY1, PX2, PY2));
  // The separator: the plan view cleared; "Старт!" there starts nothing.
  for (int y = PY1; y <= PY2; y += 7)
    for (int x = PX1; x <= PX2; x += 7) ASSERT_EQ(Sep.At(x, y), Sep.At(PX1, PY1)) << x << "," << y;
  EXPECT_EQ(Sep.W, 640);
  EXPECT_FALSE(S.Has("players/playerAA.plr"));
  // ESC asks; "Нет" keeps the menu.
  EXPECT_TRUE(Differ(Sep, Q, 200, 200, 440, 280));
  EXPECT_FALSE(Differ(Sep, St, 0, 0, 638, 478));  // all but the parked cursor
}

TEST(MenuSession, HelpLinksAndAMissingHelpText) {
  Scratch S("help"), N("nohelp");
  fs::remove(N.Dir / "vorkat.f1");
  // Line 4 is the link "<Меню>": one click selects it, a double click goes to its heading.
  const std::string Script = "wait 2\nshot start.bmp\nclick 40 256\nwait 8\nshot one.bmp\nclick 40 256\nclick 40 256\n"
                             "wait 2\nshot link.bmp\n" + LeaveGame;
  ASSERT_EQ(S.Run(Script), 0) << S.Err;
  const Shot A = S.Get("start.bmp"), One = S.Get("one.bmp"), L = S.Get("link.bmp");
  EXPECT_TRUE(Differ(One, L, 12, 224, 270, 460)) << "the list did not move to the heading";
  ASSERT_EQ(N.Run("wait 2\nshot start.bmp\n" + LeaveGame), 0) << N.Err;
  EXPECT_TRUE(Differ(A, N.Get("start.bmp"), 12, 224, 270, 460));
  EXPECT_EQ(N.Out, "");
}

TEST(MenuSession, TheOpponentsBlockItsCheckAndARecordThatDoesNotFit) {
  Scratch S("opponent");
  // The training road's record as the opponent, then a race on its track and back; the
  // opponent button on a track removes it.
  const std::string Script = "wait 2\n" + ClickRow(TrainRecordRow) + Key("Alt+Z") + ClickRow(TrainingRow) +
                             "shot set.bmp\n" + ClickStart + "wait 60\nshot race.bmp\n" + LeaveRace +
                             "shot after.bmp\n" + Key("Alt+Z") + "shot removed.bmp\n" + LeaveGame;
  ASSERT_EQ(S.Run(Script), 0) << S.Err;
  // The opponent's block (colour 13) ends at y = 233 - 18 + 7.
  EXPECT_TRUE(Has(S.Get("set.bmp"), 323, 159, 600, 222, 13));
  EXPECT_EQ(S.Get("race.bmp").W, 320);
  EXPECT_TRUE(Has(S.Get("after.bmp"), 323, 159, 600, 222, 13));
  EXPECT_FALSE(Has(S.Get("removed.bmp"), 323, 159, 600, 222, 13));

  // The town's record on the training road does not reach the finish: the question, "Нет": no race.
  Scratch W("misfit");
  const std::string Misfit = "wait 2\n" + ClickRow(TownRecordRow) + Key("Alt+Z") + ClickRow(TrainingRow) + ClickStart +
                             "wait 5\nshot ask.bmp\n" + Key("Esc") + "shot menu.bmp\n" + LeaveGame;
  ASSERT_EQ(W.Run(Misfit), 0) << W.Err;
  EXPECT_EQ(W.Get("ask.bmp").W, 640);
  const Bytes P = ReadAll(W.Dir / "players" / "playerAA.plr");
  ASSERT_EQ(P.size(), 2218u) << "the player is written after the driven race's turn, raced or not";
  EXPECT_EQ(Comp(P, GamesAt), 0) << "no race";
  EXPECT_FALSE(Has(W.Get("menu.bmp"), 323, 159, 600, 222, 13)) << "the opponent is removed";

  // A listed record that cannot be opened (a link to nowhere), picked after one that could: the
  // opponent button removes the opponent instead of taking the header shown before. Rows:
  // aaa.rcr 5, pl_train 10.
  Scratch J("stale");
  fs::create_symlink(J.Dir / "gone" / "x.rcr", J.Dir / "records" / "aaa.rcr");
  const std::string Stale = "wait 2\n" + ClickRow(10) + ClickRow(5) + Key("Alt+Z") + ClickRow(TrainingRow) + Park +
                            "shot menu.bmp\n" + LeaveGame;
  ASSERT_EQ(J.Run(Stale), 0) << J.Err;
  EXPECT_FALSE(Has(J.Get("menu.bmp"), 323, 159, 600, 222, 13));
}

TEST(MenuSession, HiddenNamesAndTheMinimap) {
  // An ordinary player: F6 shows nothing while the run may be saved.
  Scratch O("ordinary");
  ASSERT_EQ(O.Run(ToRace + "wait 40\n" + Key("F6") + "shot f6.bmp\n" + LeaveRace + LeaveGame), 0) << O.Err;
  EXPECT_FALSE(MinimapOn(O.Get("f6.bmp")));
  // "Гудилка": the minimap at once, no player file, nothing to save.
  Scratch G("hidden");
  const std::string Hidden = "wait 2\n" + ClickRow(TrainingRow) + NameField("Гудилка", 3) + ClickStart + "wait 40\n" +
                             Key("F6") + "shot f6.bmp\n" + LeaveRace + LeaveGame;
  ASSERT_EQ(G.Run(Hidden), 0) << G.Err;
  EXPECT_TRUE(MinimapOn(G.Get("f6.bmp")));
  EXPECT_TRUE(fs::is_empty(G.Dir / "players"));
  // "П.Л.Шпальник" drives with the arrows; Ctrl+C ends the program with its line. A "tmp.rec"
  // left behind by it is no harm to the next run (the driven race test).
  Scratch K("arrows");
  const std::string Arrows = "wait 2\n" + ClickRow(TrainingRow) + NameField("П.Л.Шпальник", 3) + ClickStart +
                             "wait 40\nhold Up\nwait 20\nunhold Up\nshot moved.bmp\n" + Key("Ctrl+C") + "wait 5\n";
  ASSERT_EQ(K.Run(Arrows), 0) << K.Err;
  EXPECT_NE(K.Out.find("CTRL+C pressed. Program terminated."), std::string::npos) << K.Out;
  EXPECT_TRUE(fs::is_empty(K.Dir / "players"));
}

TEST(MenuSession, SnowGivesTheMapItsColoursBackAfterTheRace) {
  Scratch S("snow");
  // A race without snow, then one with: the menu after each shows the same plan view and palette.
  const std::string Script = ToRace + "wait 10\nshot plain.bmp\nwait 30\n" + LeaveRace + Park + "shot after1.bmp\n" +
                             "click 20 190\nwait 2\n" + ClickStart + "wait 10\nshot snow.bmp\nwait 30\n" + LeaveRace +
                             Park + "shot after2.bmp\n" + LeaveGame;
  ASSERT_EQ(S.Run(Script), 0) << S.Err;
  const Shot P = S.Get("plain.bmp"), W = S.Get("snow.bmp"), A1 = S.Get("after1.bmp"), A2 = S.Get("after2.bmp");
  EXPECT_TRUE(Differ(P, W, 0, 0, 319, 199));
  EXPECT_FALSE(Differ(A1, A2, PX1, PY1, PX2, PY2));
  EXPECT_TRUE(A1.Pal == A2.Pal) << "the map's colours in entries 1-3";
}

TEST(MenuSession, MissingFoldersAndDamagedFiles) {
  std::string Faster;
  for (int i = 0; i < 98; ++i) Faster += "key U\nwait 1\n";
  struct Case {
    const char* What;
    void (*Break)(const fs::path&);
    std::string Script;
  } Cases[] = {
      {"no players, records, SCRSHOTS",
       [](const fs::path& D) {
         for (const char* d : {"players", "records", "SCRSHOTS"}) fs::remove_all(D / d);
       },
       ToRace + "wait 40\n" + Key("F4") + LeaveRace + LeaveGame},
      {"no maps", [](const fs::path& D) { fs::remove_all(D / "maps"); },
       "wait 2\n" + ClickRow(0) + ClickStart + "wait 2\n" + LeaveGame},
      {"an unreadable track first in the list",
       [](const fs::path& D) { std::ofstream(D / "maps" / "aaa.rc") << "not a track"; },
       "wait 2\n" + ClickRow(0) + ClickStart + "wait 2\n" + LeaveGame},
      {"a record of any bytes",
       [](const fs::path& D) {
         std::ofstream f(D / "records" / "aaa.rcr", std::ios::binary);
         for (int i = 0; i < 3000; ++i) f.put(static_cast<char>(i * 37 + 11));
       },
       "wait 2\n" + ClickRow(5) + ClickStart + "wait 2\n" + Key("Alt+Z") + ClickRow(TrainingRow) + ClickStart +
           "wait 40\n" + LeaveRace + LeaveGame},
      {"a record that crashes",
       [](const fs::path& D) {
         // From its 100th step on, full throttle in third with the wheel at full lock.
         const fs::path R = D / "records" / "pl_train.rcr";
         Bytes B = ReadAll(R);
         const std::size_t Commands = fs::file_size(D / "maps" / "training.rc") + 43;  // the header of "Автопилот"
         Rtl::Byte C[4];
         BusObj::EncodeComand(BusObj::TComand{0, 0, 0, 3}, C);
         for (std::size_t i = Commands + 400; i + 4 <= B.size(); i += 4) std::copy(C, C + 4, B.begin() + i);
         std::ofstream(R, std::ios::binary).write(reinterpret_cast<const char*>(B.data()), B.size());
       },
       "wait 2\n" + ClickRow(TrainRecordRow) + ClickStart + "wait 40\n" + Faster + "wait 60\nshot end.bmp\n" +
           Key("Enter") + LeaveGame},
      {"more files than the list holds",
       [](const fs::path& D) {
         for (int i = 0; i < 600; ++i) {
           char name[16];
           std::snprintf(name, sizeof name, "t%03d.rc", i);
           std::ofstream(D / "maps" / name) << i;
         }
       },
       "wait 2\n" + ClickRow(0) + ClickStart + "wait 2\n" + LeaveGame},
  };
  for (const Case& c : Cases) {
    SCOPED_TRACE(c.What);
    Scratch S("bad");
    c.Break(S.Dir);
    EXPECT_EQ(S.Run(c.Script), 0) << S.Err;
    EXPECT_EQ(S.Out, "");
  }
}

}  // namespace
