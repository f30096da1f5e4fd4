// The editor program end to end: headless sessions in a scratch game folder (maps\ with the
// program and the font, textures\ with two textures), started as the README says.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "editor/tests/main/editortest.h"
#include "platform/platform.h"
#include "track/models.h"
#include "tools/busrun/busrun.h"
#include "track/testmaps/testmaps.h"

namespace {

using namespace ZemlorTest;
using Models::Map;

class Session : public ::testing::Test {
 protected:
  GameFolder G{"session", true};
  std::string Out, Err;

  static void SetUpTestSuite() { Platform::InitHeadless("", false); }

  // Runs "./zemlor Args" in maps\ with the script; returns the exit code.
  int Run(const std::string& Script, const std::string& Args = "") {
    std::ofstream(G.Maps() / "session.txt") << Script;
    fs::remove(G.Maps() / "rc.txt");
    const std::string cmd = "cd '" + G.Maps().string() + "' && { ./zemlor --headless session.txt --shots . " + Args +
                            " >out.txt 2>err.txt; echo $? >rc.txt; }";
    if (std::system(cmd.c_str()) != 0) return -1;
    const auto o = TambloTest::ReadAll(G.Maps() / "out.txt"), e = TambloTest::ReadAll(G.Maps() / "err.txt");
    Out.assign(o.begin(), o.end());
    Err.assign(e.begin(), e.end());
    int rc = -1;
    std::ifstream(G.Maps() / "rc.txt") >> rc;
    return rc;
  }
  // The number of lines of a map in maps\, read back through the map unit (-1: no such map).
  int LinesOf(const std::string& Base) {
    TestMaps::Begin();
    Rtl::String n((G.Maps() / (Base + ".rc")).string());
    if (!Models::OpenMap(n)) return -1;
    return Map.DataL->Count;
  }
  void WriteMap(const std::string& Base, int Lines) {
    TestMaps::Begin();
    for (int i = 0; i < Lines; ++i) TestMaps::Wall(5000, 5000 + 10 * i, 5100, 5000 + 10 * i);
    ASSERT_TRUE(TestMaps::Save((G.Maps() / (Base + ".rc")).string()));
  }
};

// Exit with nothing to lose: the question, Enter says yes.
const std::string Leave = Key("Esc") + Key("Enter") + "wait 5\n";

TEST_F(Session, StartedWithoutANameSavesUnderTheNameTyped) {
  EXPECT_EQ(Run(Drag(100, 100, 200, 100) + Key("F2") + "wait 2\n" + TypeName("first") + Leave), 0) << Err;
  EXPECT_EQ(LinesOf("first"), 1);
  EXPECT_EQ(Out, "") << "no memory report";
}

TEST_F(Session, ANameGetsItsExtensionAndAMissingMapGivesANewOne) {
  struct Case {
    std::string What;
    std::string Args;
    std::string SavedAs;
    int Lines;
  };
  // F2 saves under the file name the editor holds: the opened map, or (after a failed open, an
  // empty name) the name typed into the dialog.
  const Case Cases[] = {
      {"dot-less", "track", "track", 3},
      {"with its extension", "track.rc", "track", 3},
      {"with a folder in host form", "../maps/track", "track", 3},
      {"missing", "missing", "other", 1},
      {"unopenable: a folder in its place", "folder", "other", 1},
      {"over-long", std::string(300, 'a'), "other", 1},
  };
  fs::create_directory(G.Maps() / "folder.rc");
  for (const Case& c : Cases) {
    WriteMap("track", 2);
    fs::remove(G.Maps() / "other.rc");
    const std::string Dialog = c.SavedAs == "other" ? "wait 2\n" + TypeName("other") : "";
    EXPECT_EQ(Run(Drag(100, 100, 200, 100) + Key("F2") + Dialog + Leave, c.Args), 0) << c.What << Err;
    EXPECT_EQ(LinesOf(c.SavedAs), c.Lines) << c.What;
    EXPECT_FALSE(fs::exists(G.Maps() / "missing.rc")) << c.What;
    EXPECT_TRUE(fs::is_directory(G.Maps() / "folder.rc")) << c.What;
    if (c.SavedAs == "track") {
      EXPECT_FALSE(fs::exists(G.Maps() / "other.rc")) << c.What;
    } else {
      EXPECT_EQ(LinesOf("track"), 2) << c.What << ": the map on disk is left alone";
    }
  }
}

// The pixels in which two shots differ.
int Differing(const TambloTest::Bmp& A, const TambloTest::Bmp& B) {
  int n = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      const auto* a = A.Pal[A.Index(x, y)];
      const auto* b = B.Pal[B.Index(x, y)];
      n += a[0] != b[0] || a[1] != b[1] || a[2] != b[2];
    }
  return n;
}

// Without "Zemlor.f1" beside it, F1 says so in a message box; after OK the main screen is back
// as it was and the editor goes on.
TEST_F(Session, AMissingHelpFileIsReportedAndTheScreenComesBack) {
  ASSERT_FALSE(fs::exists(G.Maps() / "Zemlor.f1"));
  ASSERT_EQ(Run(Move(639, 479) + "wait 2\nshot before.bmp\n" + Key("F1") + "wait 2\nshot box.bmp\n" + Key("Enter") +
                    "wait 3\nshot after.bmp\n" + Leave),
            0)
      << Err;
  TambloTest::Bmp Before, Box, After;
  ASSERT_TRUE(TambloTest::ReadBmp(G.Maps() / "before.bmp", Before));
  ASSERT_TRUE(TambloTest::ReadBmp(G.Maps() / "box.bmp", Box));
  ASSERT_TRUE(TambloTest::ReadBmp(G.Maps() / "after.bmp", After));
  EXPECT_GT(Differing(Before, Box), 1000) << "a message box is shown";
  EXPECT_EQ(Differing(Before, After), 0);
}

// A save that fails (one of the four files read-only) says so and keeps all four files as they
// were; leaving, the editor still asks about the unsaved changes ("no" leaves).
TEST_F(Session, AFailedSaveKeepsTheOldFourFiles) {
  WriteMap("track", 2);
  fs::permissions(G.Maps() / "track.RCT", fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  const auto Before = G.Four("track");
  ASSERT_EQ(Run(Drag(100, 100, 200, 100) + Key("F2") + "wait 2\nshot failed.bmp\n" + Key("Enter") + Key("Esc") +
                    "wait 2\nshot ask.bmp\n" + Key("Alt+N") + "wait 5\n",
                "track"),
            0)
      << Err;
  EXPECT_EQ(G.Four("track"), Before);
  TambloTest::Bmp Failed, Ask;
  ASSERT_TRUE(TambloTest::ReadBmp(G.Maps() / "failed.bmp", Failed));
  ASSERT_TRUE(TambloTest::ReadBmp(G.Maps() / "ask.bmp", Ask));
  EXPECT_GT(Differing(Failed, Ask), 1000) << "the message, then the question";
  fs::permissions(G.Maps() / "track.RCT", fs::perms::owner_write, fs::perm_options::add);
}

TEST_F(Session, F4WritesTheScreenAsShownWithoutTheCursor) {
  WriteMap("shot", 3);
  ASSERT_EQ(Run(Move(300, 300) + Key("F4") + "wait 2\nshot seen.bmp\n" + Leave, "shot"), 0) << Err;
  TambloTest::Bmp F4, Seen;
  ASSERT_TRUE(TambloTest::ReadBmp(G.Maps() / "zemlor.bmp", F4));
  ASSERT_TRUE(TambloTest::ReadBmp(G.Maps() / "seen.bmp", Seen));
  ASSERT_EQ(F4.W, 640);
  ASSERT_EQ(F4.H, 480);
  ASSERT_EQ(Seen.W, 640);
  int Differ = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      const auto* a = F4.Pal[F4.Index(x, y)];
      const auto* b = Seen.Pal[Seen.Index(x, y)];
      const bool Same = a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
      const bool Cursor = x >= 300 && x < 316 && y >= 300 && y < 316;
      if (!Same) {
        ++Differ;
        EXPECT_TRUE(Cursor) << x << "," << y;
        if (!Cursor) return;
      }
    }
  EXPECT_GT(Differ, 0) << "the shot shows the cursor";
}

// A track drawn in the editor races in the game: the start facing east with a wall across the
// way 150 m ahead, saved; the bus at full throttle crashes into the wall. Without the wall the
// same run goes on to its end.
TEST_F(Session, ADrawnTrackRacesAndItsWallStopsTheBus) {
  struct Case {
    const char* Base;
    bool Wall;
  };
  const Case Cases[] = {{"walled", true}, {"open", false}};
  for (const Case& c : Cases) {
    const std::string Wall = c.Wall ? Key("Alt+E") + Drag(250, 150, 250, 250) : "";
    ASSERT_EQ(Run(Key("Alt+T") + Drag(100, 200, 140, 200) + Wall + SaveAs(c.Base) + Leave), 0) << c.Base << Err;
    ::testing::internal::CaptureStdout();
    const int Code = BusRun::Main({"--map", (G.Maps() / (std::string(c.Base) + ".rc")).string(), "--model", "3",
                                   "--seed", "31337", "--weather", "normal", "--commands",
                                   std::string(VORKAT_SOURCE_DIR) + "/bus/tests/fixtures/volzh_crash.cmd"});
    const std::string Lines = ::testing::internal::GetCapturedStdout();
    ASSERT_EQ(Code, 0) << c.Base;
    const std::string Last = Lines.substr(Lines.rfind("end "));
    EXPECT_NE(Last.find(c.Wall ? "crashed=1" : "crashed=0"), std::string::npos) << c.Base << ": " << Last;
  }
}

}  // namespace
