// Player files (their bytes, reading damaged ones, naming, the names list), the sampling of a
// driven race, the rating, the driving time and the information screen.
#include <cstring>
#include <limits>
#include <vector>

#include "game/tests/players/sample.h"
#include "game/tests/records/gametest.h"

using namespace Vorkat;
using GameTest::C;
using GameTest::ReadBytes;
using GameTest::S;
using GameTest::WriteBytes;
using Rtl::Byte;
using Rtl::Comp;

namespace {

namespace fs = std::filesystem;

// Builds the value from its lowest byte up, so the result does not depend on the host's byte order
// or on Off being aligned. B must hold Off + 8 bytes, as nothing here checks it. The cast brings
// back negative counters: FC followed by seven FF bytes reads as -4.
Comp At(const std::vector<Byte>& B, std::size_t Off) {
  std::uint64_t u = 0;
  for (int k = 0; k < 8; ++k) u |= static_cast<std::uint64_t>(B[Off + k]) << (8 * k);
  return static_cast<Comp>(u);
}

// Every field a value of its own.
void FillInfo() {
  TPlayerInfo& I = InfoAboutMe;
  // The player is a global shared by the tests, so it is reset first; otherwise bytes of an older,
  // longer name could stay behind the new one and show up in the memcmp checks.
  I = TPlayerInfo{};
  I.Name = C("Пётр");
  // Eight different bytes, so a swapped byte order or an offset wrong by one changes the value
  // read back.
  I.Takts = 0x0102030405060708;
  I.Games = 2;
  I.Fin = 3;
  I.Exit = -4;
  I.Success = 5;
  I.Crashes = 6;
  I.LastCrash = true;
  // The ranges of the arrays do not overlap (100..104, 200..239, 300..339, 1000..1180), so a value
  // read from the wrong place tells which array and index it came from.
  for (int i = 0; i < 5; ++i) I.WasBus[i] = 100 + i;
  for (int i = 0; i < 40; ++i) I.WasU[i] = 200 + i;
  for (int i = 0; i < 40; ++i) I.WasT[i] = 300 + i;
  I.WasN = 400;
  for (int i = 0; i < 181; ++i) I.WasSpd[i] = 1000 + i;
  I.Valid = true;
}

// Pins the file layout, which has no padding: a length byte and 31 name characters, then 8-byte
// counters from 32. The one-byte LastCrash at 80 puts what follows on odd offsets: WasBus at 81,
// WasU at 81 + 5 * 8 = 121, WasT at 121 + 40 * 8 = 441, WasN at 761, WasSpd at 769, Valid at 769 +
// 181 * 8 = 2217. Moving a field breaks the reading of existing player files.
TEST(PlayerFile, FieldsAtTheirOffsets) {
  GameTest::Start();
  fs::create_directory("players");
  FillInfo();
  WriteInfo(S("players\\playerAA.plr"));
  const auto b = ReadBytes("players/playerAA.plr");
  ASSERT_EQ(b.size(), 2218u);
  EXPECT_EQ(b[0], 4);
  EXPECT_EQ(std::string(b.begin() + 1, b.begin() + 5), C("Пётр"));
  EXPECT_EQ(At(b, 32), 0x0102030405060708);
  EXPECT_EQ(At(b, 40), 2);
  EXPECT_EQ(At(b, 48), 3);
  EXPECT_EQ(At(b, 56), -4);
  EXPECT_EQ(At(b, 64), 5);
  EXPECT_EQ(At(b, 72), 6);
  EXPECT_EQ(b[80], 1);
  EXPECT_EQ(At(b, 81), 100);
  EXPECT_EQ(At(b, 81 + 4 * 8), 104);
  EXPECT_EQ(At(b, 121), 200);
  EXPECT_EQ(At(b, 121 + 39 * 8), 239);
  EXPECT_EQ(At(b, 441), 300);
  EXPECT_EQ(At(b, 441 + 39 * 8), 339);
  EXPECT_EQ(At(b, 761), 400);
  EXPECT_EQ(At(b, 769), 1000);
  EXPECT_EQ(At(b, 769 + 180 * 8), 1180);
  EXPECT_EQ(b[2217], 1);
  // And back, field by field.
  const TPlayerInfo written = InfoAboutMe;
  // Emptied before reading, so that the comparison below cannot pass on values left from FillInfo.
  InfoAboutMe = TPlayerInfo{};
  ReadInfo(S("players\\playerAA.plr"));
  EXPECT_EQ(std::memcmp(&InfoAboutMe, &written, sizeof written), 0);
  EXPECT_EQ(fs::directory_iterator("players")->path().filename(), "playerAA.plr") << "nothing else left";
}

TEST(PlayerFile, DamagedShortLongAndMissingFiles) {
  GameTest::Start();
  fs::create_directory("players");
  FillInfo();
  WriteInfo(S("players\\full.plr"));
  const auto full = ReadBytes("players/full.plr");

  // A short file: its bytes, then zeros.
  WriteBytes("players/short.plr", std::vector<Byte>(full.begin(), full.begin() + 45));
  // 45 bytes are the name (32), Takts (8) and five of the eight bytes of Games. The 2 in Games
  // sits in its lowest byte and survives; Fin, from offset 48 on, lies wholly past the end and
  // reads as 0. The Valid byte is missing too, yet the player comes out valid.
  ReadInfo(S("players\\short.plr"));
  EXPECT_EQ(InfoAboutMe.Name.Str(), C("Пётр"));
  // EXPECT_EQ takes its arguments by reference; the unary plus hands it a copy of the value
  // instead of the field itself.
  EXPECT_EQ(+InfoAboutMe.Takts, 0x0102030405060708);
  EXPECT_EQ(+InfoAboutMe.Games, 2 & 0x1F) << "five bytes of Games: the low ones";
  EXPECT_EQ(+InfoAboutMe.Fin, 0);
  EXPECT_EQ(+InfoAboutMe.WasSpd[180], 0);
  EXPECT_TRUE(InfoAboutMe.Valid);

  // A long file: its first 2218 bytes.
  auto longer = full;
  longer.resize(3000, 0xEE);
  WriteBytes("players/long.plr", longer);
  ReadInfo(S("players\\long.plr"));
  // The last counter, at bytes 2209..2216, shows that the 782 extra bytes of 0xEE did not shift or
  // overwrite the record's end.
  EXPECT_EQ(+InfoAboutMe.WasSpd[180], 1180);

  // Out-of-range bytes: a name length above 31, Boolean bytes other than 0 and 1.
  auto odd = full;
  // The field has room for 31 characters after the length byte, so a length of 200 has to be cut
  // to 31 or later uses of the name would run into Takts.
  odd[0] = 200;
  odd[80] = 7;
  odd[2217] = 0;
  WriteBytes("players/odd.plr", odd);
  ReadInfo(S("players\\odd.plr"));
  EXPECT_EQ(InfoAboutMe.Name.Length(), 31);
  EXPECT_TRUE(InfoAboutMe.LastCrash);
  EXPECT_TRUE(InfoAboutMe.Valid) << "a read player is selected";

  // Missing, empty name, a folder of that name: a fresh player.
  for (const char* name : {"players\\none.plr", "", "players\\dir.plr"}) {
    // Repeating this in later rounds is harmless: create_directory on an existing folder returns
    // false without an error.
    fs::create_directory("players/dir.plr");
    // Starts from a filled, invalid player, so the test fails if ReadInfo returns early and leaves
    // the old one in place. The expected result is zero everywhere except Valid.
    FillInfo();
    InfoAboutMe.Valid = false;
    ReadInfo(S(name));
    TPlayerInfo fresh{};
    fresh.Valid = true;
    EXPECT_EQ(std::memcmp(&InfoAboutMe, &fresh, sizeof fresh), 0) << name;
  }
}

// The names of existing files Files (each holding a player named Names[i]); which file the
// player Who is saved to.
std::string SavedTo(const std::vector<std::string>& Files, const std::vector<std::string>& Names,
                    const std::string& Who, bool InList) {
  // The letters expected by FileLetters hold only if no player files of the preceding case are
  // left in the folder.
  GameTest::Start();
  fs::create_directory("players");
  // Files and Names run in parallel, so Names needs at least as many entries as Files. These
  // players are written with Games at 0, which keeps them apart from the one saved below.
  for (std::size_t i = 0; i < Files.size(); ++i) {
    InfoAboutMe = TPlayerInfo{};
    InfoAboutMe.Name = Names[i];
    WriteInfo(S("players\\" + Files[i]));
  }
  static VGACtrls::TList names;
  if (InList)
    GetAllNames(names);
  else
    VGACtrls::ClearList(names);
  InfoAboutMe = TPlayerInfo{};
  InfoAboutMe.Name = Who;
  // The marker by which the saved file is recognised: whichever file has 77 in Games, at offset
  // 40, is the one SaveInfo wrote.
  InfoAboutMe.Games = 77;
  SaveInfo(names);
  VGACtrls::ClearList(names);
  for (const auto& e : fs::directory_iterator("players")) {
    const std::vector<Byte> b = ReadBytes(e.path().string());
    // The size is checked first because At would read past the end of a shorter file.
    if (b.size() == 2218 && At(b, 40) == 77) return e.path().filename().string();
  }
  // No file carries the marker, so SaveInfo did not store the player; the cases with an empty Want
  // expect this.
  return "";
}

TEST(PlayerFile, FileLetters) {
  std::vector<std::string> az, an;
  // Fills all 26 second letters under the first letter A, so the next free pair has to carry over
  // to BA.
  for (char c = 'A'; c <= 'Z'; ++c) {
    az.push_back(std::string("player") + "A" + c + ".plr");
    an.push_back(std::string("n") + c);
  }
  struct Case {
    const char* What;
    std::vector<std::string> Files, Names;
    std::string Who;
    // False hands SaveInfo an empty list, so a known player's file can be found only by looking at
    // the files themselves.
    bool InList;
    std::string Want;
  };
  const Case cases[] = {
      {"no player yet", {}, {}, "Ann", true, "playerAA.plr"},
      {"AA and AB taken", {"playerAA.plr", "playerAB.plr"}, {"a", "b"}, "Ann", true, "playerAC.plr"},
      {"a gap is filled", {"playerAA.plr", "playerAC.plr"}, {"a", "c"}, "Ann", true, "playerAB.plr"},
      {"AA..AZ taken", az, an, "Ann", true, "playerBA.plr"},
      {"a known name keeps its file", {"playerAA.plr", "playerAB.plr"}, {"a", "Ann"}, "Ann", true, "playerAB.plr"},
      {"a known name not in the list is found on disk", {"playerAA.plr", "playerAB.plr"}, {"a", "Ann"}, "Ann", false,
       "playerAB.plr"},
      {"a name differing in case is another player", {"playerAA.plr"}, {"ann"}, "Ann", true, "playerAB.plr"},
      {"the keyboard driver never gets a file", {}, {}, C("П.Л.Шпальник"), true, ""},
      {"nor the hidden bus's driver", {}, {}, C("Гудилка"), true, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(SavedTo(c.Files, c.Names, c.Who, c.InList), c.Want) << c.What;
}

// Takes 26 * 26 = 676 names with one-byte files. The single zero byte is a name length of 0, so
// none of them belongs to "late" and a new pair must be found.
TEST(PlayerFile, LettersPastZZ) {
  GameTest::Start();
  fs::create_directory("players");
  // Every pair from AA to ZZ is taken: the first letter goes on past Z, over the characters a
  // file name cannot hold ("[", "\", "]"), to "^".
  for (char a = 'A'; a <= 'Z'; ++a)
    for (char b = 'A'; b <= 'Z'; ++b) WriteBytes(std::string("players/player") + a + b + ".plr", {0});
  InfoAboutMe = TPlayerInfo{};
  InfoAboutMe.Name = "late";
  VGACtrls::TList none;
  SaveInfo(none);
  EXPECT_TRUE(fs::exists("players/player^A.plr"));
}

TEST(PlayerFile, AllNamesSortedWithTheirLetters) {
  GameTest::Start();
  fs::create_directory("players");
  const std::pair<const char*, std::string> files[] = {
      {"playerAA.plr", "Zed"}, {"playerAB.plr", "Bob"}, {"playerAC.plr", "Ann"}, {"playerAD.plr", "A name of twenty chars"}};
  for (const auto& f : files) {
    InfoAboutMe = TPlayerInfo{};
    InfoAboutMe.Name = f.second;
    WriteInfo(S(std::string("players\\") + f.first));
  }
  fs::create_directory("players/playerAE.plr");  // a folder is no player
  // Its bytes would read as a short player file with the name "Xyz"; it is the file's own name
  // that has to keep it off the list.
  WriteBytes("players/other.plr", {3, 'X', 'y', 'z'});
  VGACtrls::TList names;
  GetAllNames(names);
  // An ASSERT, because the loop below indexes four items and must not run on a shorter list.
  ASSERT_EQ(names.Count, 4);
  // List items keep 15 characters of the name, fewer than the file does. The space sorts before
  // "n", which puts the long name ahead of "Ann". The letters come out in exactly the reverse of
  // the file order, so a list left in file order would fail.
  const std::pair<std::string, std::string> want[] = {
      {"A name of twent", "AD"}, {"Ann", "AC"}, {"Bob", "AB"}, {"Zed", "AA"}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(names.Items[i]->Str(), want[i].first);
    EXPECT_EQ(ItemLetters(*names.Items[i]), want[i].second);
  }
  // The driven race's player: from the list, by the name; a new name is a fresh player.
  ReadPlayer(names, "Bob");
  EXPECT_EQ(InfoAboutMe.Name.Str(), "Bob");
  InfoAboutMe.Games = 5;
  SaveInfo(names);
  ReadPlayer(names, "Bob");
  EXPECT_EQ(+InfoAboutMe.Games, 5);
  // Games was 5 just before, so a 0 shows that an unknown name resets the player rather than
  // keeping the last one's counters.
  ReadPlayer(names, "Newcomer");
  EXPECT_EQ(+InfoAboutMe.Games, 0);
  EXPECT_TRUE(InfoAboutMe.Valid);
  VGACtrls::ClearList(names);
  // Nothing there at all: an empty list.
  fs::remove_all("players");
  GetAllNames(names);
  EXPECT_EQ(names.Count, 0);
}

// A read-only player file is listed and read, and saving the player leaves it as it was.
TEST(PlayerFile, ReadOnlyFileIsReadAndKept) {
  GameTest::Start();
  fs::create_directory("players");
  InfoAboutMe = TPlayerInfo{};
  InfoAboutMe.Name = "Kept";
  InfoAboutMe.Games = 3;
  WriteInfo(S("players\\playerAA.plr"));
  fs::permissions("players/playerAA.plr", fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write, fs::perm_options::remove);
  const std::vector<Byte> before = ReadBytes("players/playerAA.plr");
  VGACtrls::TList names;
  GetAllNames(names);
  ASSERT_EQ(names.Count, 1);
  EXPECT_EQ(names.Items[0]->Str(), "Kept");
  ReadPlayer(names, "Kept");
  EXPECT_EQ(+InfoAboutMe.Games, 3);
  // Changed so that the memory differs from the file and a write that got through would show in
  // the bytes.
  InfoAboutMe.Games = 4;
  SaveInfo(names);
  EXPECT_EQ(ReadBytes("players/playerAA.plr"), before);
  // Still one entry: the player was not saved under another pair of letters instead.
  EXPECT_EQ(std::distance(fs::directory_iterator("players"), fs::directory_iterator{}), 1);
  VGACtrls::ClearList(names);
}

// ---------------------------------------------------------------------------------------------
// Sampling.

TEST(CountStatistics, PedalAndSpeedCells) {
  struct Case {
    Integer My;
    double Speed;
    // A function rather than a value, because the cell has to be read after CountStatistics has
    // run.
    Comp (*Cell)();  // the cell the sample should land in
  };
  // The boundaries of the pedal bands, at four positions a cell. The accelerator runs backwards: 0
  // and 3 give cell 39, 4 gives 38, 159 gives 0. From 160 to 319 no pedal is pressed. The brake
  // runs forwards, 320 giving cell 0 and 479 cell 39.
  const Case cases[] = {
      {0, 1, [] { return InfoAboutMe.WasU[39]; }},   {159, 1, [] { return InfoAboutMe.WasU[0]; }},
      {3, 1, [] { return InfoAboutMe.WasU[39]; }},   {4, 1, [] { return InfoAboutMe.WasU[38]; }},
      {160, 1, [] { return InfoAboutMe.WasN; }},     {319, 1, [] { return InfoAboutMe.WasN; }},
      {320, 1, [] { return InfoAboutMe.WasT[0]; }},  {479, 1, [] { return InfoAboutMe.WasT[39]; }},
  };
  for (const Case& c : cases) {
    GameTest::Start();
    HumanControl = true;
    VGACtrls::My = c.My;
    BusObj::Bus.Speed = c.Speed;
    CountStatistics();
    EXPECT_EQ(c.Cell(), 1) << c.My;
    // The sum over all pedal cells must be 1, so the sample went to the expected cell and nowhere
    // else.
    Comp total = InfoAboutMe.WasN;
    for (int k = 0; k < 40; ++k) total += CompAt(&InfoAboutMe.WasU, k) + CompAt(&InfoAboutMe.WasT, k);
    EXPECT_EQ(total, 1) << c.My;
    EXPECT_EQ(+InfoAboutMe.Takts, 1);
  }
  // The cell is the absolute speed times 20, rounded: 0.126 gives 2.52 and so 3, where cutting off
  // would give 2. 9.0 reaches the last cell, 180; 9.05 gives 181, which is past the array and must
  // not be counted, marked here by -1.
  const std::pair<double, int> speeds[] = {{2.5, 50}, {-2.5, 50}, {0.126, 3}, {9.0, 180}, {-9.0, 180}, {9.05, -1}};
  for (const auto& [speed, cell] : speeds) {
    GameTest::Start();
    HumanControl = true;
    VGACtrls::My = 200;
    BusObj::Bus.Speed = speed;
    CountStatistics();
    Comp total = 0;
    for (int k = 0; k <= 180; ++k) total += InfoAboutMe.WasSpd[k];
    EXPECT_EQ(total, cell >= 0 ? 1 : 0) << speed;
    if (cell >= 0) {
      EXPECT_EQ(+InfoAboutMe.WasSpd[cell], 1) << speed;
    }
  }
}

TEST(CountStatistics, CrashesOnceTheStopAndWhoIsCounted) {
  GameTest::Start();
  HumanControl = true;
  VGACtrls::My = 200;
  BusObj::Bus.Speed = 1;
  // A crash counts when the state turns from false to true, here at indices 1 and 6, hence 2
  // crashes in 7 samples. The first stretch is set through Crashed and the last through Fired, so
  // both must raise the same LastCrash.
  const bool states[] = {false, true, true, true, false, false, true};  // crashed or burnt
  for (std::size_t i = 0; i < std::size(states); ++i) {
    BusObj::Bus.Crashed = states[i] && i < 4;
    BusObj::Bus.Fired = states[i] && i >= 4;
    CountStatistics();
    EXPECT_EQ(InfoAboutMe.LastCrash, states[i]) << i;
  }
  EXPECT_EQ(+InfoAboutMe.Crashes, 2);
  EXPECT_EQ(+InfoAboutMe.Takts, 7);

  // Full statistics stop counting altogether.
  InfoAboutMe.Takts = 999999999;
  const TPlayerInfo before = InfoAboutMe;
  CountStatistics();
  EXPECT_EQ(std::memcmp(&InfoAboutMe, &before, sizeof before), 0);

  // Replays and keyboard driving count nothing.
  for (int mode = 0; mode < 2; ++mode) {
    GameTest::Start();
    // Mode 0 is a replay, with no human control; mode 1 is a human driving by keyboard.
    HumanControl = mode == 1;
    IsArrowControl = mode == 1;
    BusObj::Bus.Speed = 1;
    CountStatistics();
    EXPECT_EQ(+InfoAboutMe.Takts, 0) << mode;
  }
  // Counters at the 64-bit limit stay there.
  GameTest::Start();
  HumanControl = true;
  VGACtrls::My = 200;
  BusObj::Bus.Speed = 1;
  BusObj::Bus.Name = 1;
  BusObj::Bus.Crashed = true;
  const Comp top = std::numeric_limits<Comp>::max();
  // These are counters the two calls below would raise: My 200 leads to WasN, speed 1 to cell 20,
  // Name 1 to WasBus[1]. Takts is left out, since full statistics would stop the sampling before
  // it reached the others.
  InfoAboutMe.WasN = InfoAboutMe.WasSpd[20] = InfoAboutMe.Crashes = InfoAboutMe.Games = InfoAboutMe.WasBus[1] = top;
  CountStatistics();
  CountGame();
  EXPECT_EQ(+InfoAboutMe.WasN, top);
  EXPECT_EQ(+InfoAboutMe.WasSpd[20], top);
  EXPECT_EQ(+InfoAboutMe.Crashes, top);
  EXPECT_EQ(+InfoAboutMe.Games, top);
  EXPECT_EQ(+InfoAboutMe.WasBus[1], top);
  // The hidden bus counts a game and no bus share.
  GameTest::Start();
  // WasBus has entries 0..4, so an index of 5 would write past it into WasU.
  BusObj::Bus.Name = 5;
  CountGame();
  EXPECT_EQ(+InfoAboutMe.Games, 1);
  for (int b = 0; b < 5; ++b) EXPECT_EQ(CompAt(&InfoAboutMe.WasBus, b), 0) << b;
}

TEST(GetRating, Cases) {
  struct Case {
    const char* What;
    // Sets just the fields its case needs; the others are expected to be as GameTest::Start left
    // them.
    void (*Fill)();
    double Rating;
  };
  const Case cases[] = {
      {"nothing recorded", [] {}, 0},
      {"no pedal only", [] { InfoAboutMe.WasN = 10; }, 1},
      {"50 km/h only", [] { InfoAboutMe.WasSpd[50] = 10; }, 1},
      {"55 km/h only", [] { InfoAboutMe.WasSpd[55] = 10; }, 0.5},
      {"60 km/h and more count nothing good", [] { InfoAboutMe.WasSpd[60] = 10; }, 0},
      {"4000 perfect steps and one crash", [] {
         // One crash takes the rating to 0 at 4000 steps, not below it, while at 10000 steps it
         // costs half.
         InfoAboutMe.Takts = 4000;
         InfoAboutMe.WasN = 4000;
         InfoAboutMe.WasSpd[50] = 4000;
         InfoAboutMe.Crashes = 1;
       }, 0},
      {"10000 perfect steps and one crash", [] {
         InfoAboutMe.Takts = 10000;
         InfoAboutMe.WasN = 10000;
         InfoAboutMe.Crashes = 1;
       }, 0.5},
      {"the lightest accelerator, index 0", [] { InfoAboutMe.WasU[0] = 80; }, 1},
      {"the full accelerator, index 39", [] { InfoAboutMe.WasU[39] = 80; }, 0},
      {"hard braking adds to the total only", [] {
         // The step without a pedal weighs 3 in both the good part and the total. The brake step
         // adds 3 * 79 / 80 = 2.9625 to the total alone, 79 / 80 being the middle of cell 39 of
         // 40, so the rating is 3 / 5.9625, about 0.503.
         InfoAboutMe.WasN = 1;
         InfoAboutMe.WasT[39] = 1;
       }, 3.0 / (3 + 3 * 79.0 / 80)},
  };
  for (const Case& c : cases) {
    GameTest::Start();
    c.Fill();
    EXPECT_DOUBLE_EQ(GetRating(), c.Rating) << c.What;
  }
}

// The cases fit rounding to the nearest second at about 18.2065 steps a second: 9 steps are 0.49 s
// and show 0, 10 are 0.55 s and show 1. 65535 steps are 3599.54 s and must carry through to
// 1:00:00, not show 60 seconds. Hours grow past two digits.
TEST(ToTime, Steps) {
  const std::pair<Comp, const char*> cases[] = {
      {0, "0:00:00"},        {9, "0:00:00"},     {10, "0:00:01"},        {1093, "0:01:00"},
      {65536, "1:00:00"},    {65535, "1:00:00"}, {65527, "0:59:59"},     {655360, "9:59:56"},
      {6555000, "100:00:37"}};
  for (const auto& [n, want] : cases) EXPECT_EQ(ToTime(n).Str(), want) << n;
}

// ---------------------------------------------------------------------------------------------
// The information screen.

std::uint64_t FileHash(const std::string& Name) {
  // Xor, then multiply, byte by byte in FNV-1a manner, with unsigned wrap-around. Both constants
  // are tied to the hash expected in ShowPlayerInfo; changing either one changes it.
  std::uint64_t h = 1469598103934665603ull;
  for (Byte b : ReadBytes(Name)) h = (h ^ b) * 1099511628211ull;
  return h;
}

TEST(ShowPlayerInfo, ScreenAndWaysOut) {
  for (const char* out : {"key Enter", "key Esc", "click 550 408"}) {
    // The first shot is taken before the way out is used, so one hash serves all three. The key or
    // click has to be in the script for the screen to be left.
    GameTest::Start(std::string("wait 2\nshot info.bmp\n") + out + "\nwait 2\nshot after.bmp\n");
    SamplePlayer();
    ShowPlayerInfo();
    // Covers the whole picture file, so a change to a single pixel or colour fails here; a
    // deliberate change of the screen needs a new value.
    EXPECT_EQ(FileHash("info.bmp"), 4640449456660685992ull) << out;
  }
}

}  // namespace
