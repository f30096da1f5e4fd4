// Storing a run as a record (the track, the header, "tmp.rec"), the save dialog as scripted
// sessions, and the opponent's header read again after a race.
#include <algorithm>
#include <set>
#include <vector>

#include "game/tests/records/gametest.h"

using namespace Vorkat;
using GameTest::ReadBytes;
using GameTest::S;
using Rtl::Byte;

namespace {

namespace fs = std::filesystem;

// The run being saved: Takts steps in "tmp.rec" (a counting byte pattern), the driver Name.
void MakeRun(Longint Takts, const std::string& Name, Longint TmpBytes = -1) {
  Gamer->Takts = Takts;
  Gamer->Name = Name;
  Gamer->Bus = 2;
  Gamer->MaxSpeed = 50;
  Gamer->AvSpeed = 20;
  Gamer->Dist = 300;
  BusObj::Bus.StartRan = 4242;
  std::vector<Byte> cmds(static_cast<std::size_t>(TmpBytes >= 0 ? TmpBytes : 4 * Takts));
  for (std::size_t i = 0; i < cmds.size(); ++i) cmds[i] = static_cast<Byte>(i * 7 + Takts);
  GameTest::WriteBytes("tmp.rec", cmds);
}

// The header of Gamer as WriteRecord stores it.
std::vector<Byte> Header() {
  Rtl::Assign(Models::F, "hdr.bin");
  Rtl::Rewrite(Models::F, 1);
  WriteRecord();
  Rtl::Close(Models::F);
  auto b = ReadBytes("hdr.bin");
  fs::remove("hdr.bin");
  return b;
}

std::set<std::string> Folder(const std::string& Dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(Dir)) names.insert(e.path().filename().string());
  return names;
}

const char* const Parts[] = {"abc.rcr", "abc.D3D", "abc.RCM", "abc.RCT"};

std::vector<std::vector<Byte>> FourFiles() {
  std::vector<std::vector<Byte>> v;
  for (const char* p : Parts) v.push_back(ReadBytes(std::string("records/") + p));
  return v;
}

TEST(StoreRecord, TheTrackTheHeaderAndTheCommands) {
  GameTest::Start();
  TestMaps::Corridor();
  ASSERT_TRUE(TestMaps::Save("ref.rc"));
  fs::create_directory("records");
  // A file of the folder under any other name is not touched.
  GameTest::WriteBytes("records/{rec}.D3D", {1, 2, 3});
  MakeRun(10, "Ann");
  BusObj::Weather = BusObj::wSnow;
  ASSERT_TRUE(StoreRecord(S("records\\abc.rcr")));
  EXPECT_EQ(ReadBytes("records/{rec}.D3D"), (std::vector<Byte>{1, 2, 3}));
  fs::remove("records/{rec}.D3D");
  auto want = ReadBytes("ref.rc");
  const auto hdr = Header();
  want.insert(want.end(), hdr.begin(), hdr.end());
  const auto cmds = ReadBytes("tmp.rec");
  want.insert(want.end(), cmds.begin(), cmds.end());
  EXPECT_EQ(ReadBytes("records/abc.rcr"), want);
  EXPECT_EQ(ReadBytes("records/abc.D3D"), ReadBytes("ref.D3D"));
  EXPECT_EQ(ReadBytes("records/abc.RCM"), ReadBytes("ref.RCM"));
  EXPECT_EQ(ReadBytes("records/abc.RCT"), ReadBytes("ref.RCT"));
  EXPECT_EQ(Folder("records"), (std::set<std::string>{"abc.rcr", "abc.D3D", "abc.RCM", "abc.RCT"}));

  // Saving again under the name replaces all four (another driver, another length).
  MakeRun(3, "Boris Godunov");
  ASSERT_TRUE(StoreRecord(S("records\\abc.rcr")));
  Longint at = 0;
  ASSERT_TRUE(ReadRecordFile(S("records\\abc.rcr"), at));
  EXPECT_EQ(Racer->Name.Str(), "Boris Godunov");
  EXPECT_EQ(+Racer->Takts, 3);
  EXPECT_EQ(Racer->Wth, BusObj::wSnow);
  EXPECT_EQ(ReadBytes("records/abc.rcr").size(), ReadBytes("ref.rc").size() + 34 + 13 + 12);
  EXPECT_EQ(Folder("records").size(), 4u);
}

// Every failure shows the message, leaves the old record's four files as they were and leaves
// nothing new behind.
TEST(StoreRecord, FailuresKeepTheOldRecord) {
  struct Case {
    const char* What;
    std::string Name;
    Longint TmpBytes;  // -1: the run's own 4 x Takts; -2: no "tmp.rec"
    const char* ReadOnly = nullptr;  // a file of the old record made read-only
  };
  const Case cases[] = {
      {"no tmp.rec", "records\\abc.rcr", -2},
      {"a stale tmp.rec one command longer", "records\\abc.rcr", 4 * 10 + 4},
      {"a tmp.rec one command short", "records\\abc.rcr", 4 * 10 - 4},
      {"an empty name", "records\\.rcr", -1},
      {"a missing folder", "nofolder\\abc.rcr", -1},
      {"the old record read-only", "records\\abc.rcr", -1, "records/abc.rcr"},
      {"a companion of the old record read-only", "records\\abc.rcr", -1, "records/abc.RCM"},
  };
  for (const Case& c : cases) {
    GameTest::Start("wait 1\nkey Enter\n");
    TestMaps::Corridor();
    fs::create_directory("records");
    MakeRun(5, "Old");
    ASSERT_TRUE(StoreRecord(S("records\\abc.rcr")));
    const auto old = FourFiles();
    if (c.ReadOnly) fs::permissions(c.ReadOnly, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write, fs::perm_options::remove);
    TestMaps::Wall(100, 100, 200, 200);
    MakeRun(10, "New", c.TmpBytes == -2 ? 0 : c.TmpBytes);
    if (c.TmpBytes == -2) fs::remove("tmp.rec");
    VGAGraph::ClearBuffer();
    EXPECT_FALSE(StoreRecord(S(c.Name))) << c.What;
    EXPECT_EQ(FourFiles(), old) << c.What;
    EXPECT_EQ(Folder("records").size(), 4u) << c.What;
    EXPECT_FALSE(fs::exists("nofolder")) << c.What;
    // The message box was drawn (and answered by the script's Enter).
    int ink = 0;
    for (int y = 200; y < 280; ++y)
      for (int x = 200; x < 440; ++x) ink += VGAGraph::GetPixel(static_cast<Integer>(x), static_cast<Integer>(y)) != 0;
    EXPECT_GT(ink, 100) << c.What;
  }
}

// ---------------------------------------------------------------------------------------------
// The save dialog, driven by scripts.

struct Dialog {
  std::set<std::string> Records;  // the folder after the dialog
  std::string Edit;               // what the edit showed in the shot "dlg.bmp"
};

// A finished run on the Corridor track named MapName, the folder "records" holding Existing
// (each a stored record of the driver "Old"), then the dialog played by Script.
void RunDialog(const std::string& MapName, const std::vector<std::string>& Existing, const std::string& Script) {
  GameTest::Start(Script);
  TestMaps::Corridor();
  fs::create_directory("records");
  for (const std::string& e : Existing) {
    MakeRun(5, "Old");
    ASSERT_TRUE(StoreRecord(S("records\\" + e + ".rcr")));
  }
  MakeRun(10, "New");
  FileName = MapName;
  SaveRecordDialog();
}

std::string DriverOf(const std::string& Record) {
  Longint at = 0;
  if (!ReadRecordFile(S(Record), at)) return "?";
  return Racer->Name.Str();
}

std::set<std::string> RcrFiles() {
  std::set<std::string> s;
  for (const std::string& n : Folder("records"))
    if (n.size() > 4 && n.substr(n.size() - 4) == ".rcr") s.insert(n);
  return s;
}

TEST(SaveRecordDialog, Sessions) {
  // The edit starts with the map's name cut before its first "."; Enter saves it.
  RunDialog("maps\\track1.rc", {}, "wait 2\nkey Enter\nwait 2\n");
  EXPECT_EQ(RcrFiles(), (std::set<std::string>{"track1.rcr"}));
  EXPECT_EQ(DriverOf("records\\track1.rcr"), "New");
  RunDialog("maps\\abc", {}, "wait 2\nkey Enter\nwait 2\n");
  EXPECT_EQ(RcrFiles(), (std::set<std::string>{"abc.rcr"}));

  // A typed name (the old text deleted first), saved with the button.
  RunDialog("maps\\track1.rc", {},
            "wait 2\nkey Del\nwait 2\nkey Del\nwait 2\nkey Del\nwait 2\nkey Del\nwait 2\nkey Del\nwait 2\nkey Del\n"
            "wait 2\ntype my_1\nwait 2\nclick 260 370\nwait 2\n");
  EXPECT_EQ(RcrFiles(), (std::set<std::string>{"my_1.rcr"}));

  // ESC and "Отмена" leave without saving.
  RunDialog("maps\\track1.rc", {}, "wait 2\nkey Esc\nwait 2\n");
  EXPECT_TRUE(RcrFiles().empty());
  RunDialog("maps\\track1.rc", {}, "wait 2\nclick 370 370\nwait 2\n");
  EXPECT_TRUE(RcrFiles().empty());

  // A file picked in the list puts its name into the edit; the replace question: no keeps
  // the dialog open with nothing written (ESC then leaves), yes replaces.
  RunDialog("maps\\track1.rc", {"aaa", "bbb"}, "wait 2\nclick 300 148\nwait 2\nkey Enter\nwait 2\nkey Esc\nwait 2\nkey Esc\nwait 2\n");
  EXPECT_EQ(RcrFiles(), (std::set<std::string>{"aaa.rcr", "bbb.rcr"}));
  EXPECT_EQ(DriverOf("records\\bbb.rcr"), "Old");
  RunDialog("maps\\track1.rc", {"aaa", "bbb"}, "wait 2\nclick 300 148\nwait 2\nkey Enter\nwait 2\nkey Enter\nwait 2\n");
  EXPECT_EQ(DriverOf("records\\bbb.rcr"), "New");
  EXPECT_EQ(DriverOf("records\\aaa.rcr"), "Old");

  // Tab from the edit to the list and Down: the edit follows the list's selection.
  RunDialog("maps\\track1.rc", {"aaa", "bbb"}, "wait 2\nkey Tab\nwait 2\nkey Down\nwait 2\nkey Enter\nwait 2\nkey Enter\nwait 2\n");
  EXPECT_EQ(DriverOf("records\\bbb.rcr"), "New");

  // An empty name cannot be saved: the message twice (the store's, then the dialog's), and
  // the dialog stays until ESC.
  RunDialog("maps\\a.rc", {}, "wait 2\nkey Del\nwait 2\nkey Enter\nwait 2\nkey Enter\nwait 2\nkey Enter\nwait 2\nkey Esc\nwait 2\n");
  EXPECT_TRUE(RcrFiles().empty());
  EXPECT_EQ(Folder("records").size(), 0u);
}

TEST(SaveRecordDialog, Screen) {
  RunDialog("maps\\track1.rc", {"aaa", "bbb"}, "wait 2\nshot dlg.bmp\nkey Esc\nwait 2\n");
  const auto bmp = ReadBytes("dlg.bmp");
  ASSERT_FALSE(bmp.empty());
  std::uint64_t h = 1469598103934665603ull;
  for (Byte b : bmp) h = (h ^ b) * 1099511628211ull;
  EXPECT_EQ(h, 7072103814927453079ull);
}

// ---------------------------------------------------------------------------------------------
// The opponent after a race.

TEST(ReReadOpponent, AfterTheRecordWasReplacedOrDeleted) {
  GameTest::Start();
  TestMaps::Corridor();
  fs::create_directory("records");
  MakeRun(5, "Al");
  ASSERT_TRUE(StoreRecord(S("records\\opp.rcr")));
  GameTest::ChooseOpponent("records\\opp.rcr");
  const Longint oldSeek = opponentSeek;
  *Racer = TRecord{};
  Racer->Name = "previewed";

  // Replaced by a run of a driver with a longer name: the header and the offset are new.
  MakeRun(7, "Alexander");
  ASSERT_TRUE(StoreRecord(S("records\\opp.rcr")));
  ReReadOpponent();
  EXPECT_EQ(TrRacer->Bus, 2);
  EXPECT_EQ(TrRacer->Name.Str(), "Alexander");
  EXPECT_EQ(+TrRacer->Takts, 7);
  EXPECT_EQ(opponentSeek, oldSeek + 7);
  EXPECT_EQ(Racer->Name.Str(), "previewed") << "Racer is left alone";

  // Deleted: no opponent.
  fs::remove("records/opp.rcr");
  ReReadOpponent();
  EXPECT_EQ(TrRacer->Bus, 5);
  EXPECT_EQ(Racer->Name.Str(), "previewed");
}

}  // namespace
