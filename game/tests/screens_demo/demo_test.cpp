// The screens demo as a program, headless: the emergency stop of keyboard driving, the arrows,
// the information screen and the save dialog.
#include "game/tests/screens_demo/demo.h"

namespace {

using namespace DemoTest;

const std::string StopLine = "CTRL+C pressed. Program terminated.\n";

TEST(ScreensDemo, LeftCtrlAndCStopTheProgram) {
  Scratch s("stop");
  std::string out;
  // Up held for 8 ticks: the pedal reaches 40 and stays; then left Ctrl + C.
  EXPECT_EQ(s.Run("keys", "wait 2\nhold Up\nwait 8\nhold LCtrl\nwait 1\nkey c\nwait 5\n", out), 0);
  EXPECT_NE(out.find("kept 1200 40\n"), std::string::npos) << out;
  ASSERT_GE(out.size(), StopLine.size());
  EXPECT_EQ(out.substr(out.size() - StopLine.size()), StopLine) << out;
  EXPECT_FALSE(fs::exists(s.Dir / "tmp.rec")) << "the run's command file is removed";
  // Ctrl + C typed (not held) with left Ctrl: the same.
  EXPECT_EQ(s.Run("keys", "wait 2\nkey Ctrl+c\nwait 5\n", out), 0);
  EXPECT_NE(out.find(StopLine), std::string::npos) << out;
}

TEST(ScreensDemo, RightCtrlAndCDoNotStop) {
  Scratch s("rctrl");
  std::string out;
  EXPECT_EQ(s.Run("keys", "wait 2\nhold RCtrl\nwait 1\nkey c\nwait 3\nunhold RCtrl\nhold Left\nwait 3\nkey Esc\nwait 2\n",
                  out),
            0);
  EXPECT_EQ(out.find(StopLine), std::string::npos) << out;
  EXPECT_NE(out.find("kept 1080 240\n"), std::string::npos) << out;
  EXPECT_NE(out.find("left\n"), std::string::npos) << out;
  EXPECT_FALSE(fs::exists(s.Dir / "tmp.rec"));
}

TEST(ScreensDemo, InformationScreenAndSaveDialog) {
  Scratch s("screens");
  std::string out;
  EXPECT_EQ(s.Run("info", "wait 2\nshot info.bmp\nkey Esc\nwait 2\n", out), 0);
  EXPECT_EQ(Fnv(ReadText(s.Dir / "info.bmp")), InfoShotHash) << "the same screen as in the test process";
  EXPECT_EQ(s.Run("save", "wait 2\nkey Enter\nwait 2\n", out), 0);
  // The track's 2 lines, the header of "Demo", the 20 commands of "tmp.rec".
  EXPECT_EQ(fs::file_size(s.Dir / "records" / "track1.rcr"), 28u + 16 + 34 + 4 + 80);
}

// A winning run stored by the program and checked as a record: passed, four files, and the
// check's screen (box, plan view, dots) stays for the shot.
TEST(ScreensDemo, StoredRunPassesTheCheck) {
  Scratch s("check");
  std::string out;
  EXPECT_EQ(s.Run("check", "wait 2\nshot check.bmp\nkey Esc\nwait 2\n", out), 0);
  EXPECT_EQ(out, "check passed\n");
  for (const char* f : {"check.rcr", "check.D3D", "check.RCM", "check.RCT"})
    EXPECT_TRUE(fs::exists(s.Dir / "records" / f)) << f;
  EXPECT_FALSE(fs::exists(s.Dir / "records" / "{rec}.rc$")) << "the temporary track is gone";
  EXPECT_TRUE(fs::exists(s.Dir / "check.bmp"));
}

}  // namespace
