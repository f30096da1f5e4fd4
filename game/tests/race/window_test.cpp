// The game in a real window under Xvfb: a track started from the menu, the mouse on the wheel
// and pedals, a screenshot, the pause, the exit dialog; then a sample replay at speed to its end
// and the program left with "Да".
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "game/tests/race/session.h"
#include "tests/common/xvfb.h"

namespace {

using namespace GameSession;

// Distinct colours of a PNG screenshot.
int Colours(const fs::path& Png) {
  const fs::path Out = Png.string() + ".count";
  const std::string cmd = "convert '" + Png.string() + "' -format %k info: >'" + Out.string() + "'";
  if (std::system(cmd.c_str()) != 0) return -1;
  int n = -1;
  std::ifstream(Out) >> n;
  return n;
}

TEST(GameWindow, RaceScreenshotPauseExitThenAReplayToItsEnd) {
  for (const char* tool : {"Xvfb", "xdotool", "import", "convert"})
    if (!XvfbTest::OnPath(tool)) GTEST_SKIP() << tool << " is not installed";
  Scratch S("window");
  // Window coordinates are the menu's own (scale 1). Rows of the track list: training 3, the
  // sample record of the training road 9.
  std::ofstream(S.Dir / "drive.sh") << "#!/bin/sh\n" << XvfbTest::WindowShell << R"(
cd "$1" || exit 1
ASAN_OPTIONS="detect_leaks=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}" ./vorkat --scale 1 >out.txt 2>err.txt &
pid=$!
# Under a heavy load the window may take longer than findwindow's own wait.
for i in $(seq 600); do xdotool search --onlyvisible --name . >/dev/null 2>&1 && break; sleep 0.1; done
findwindow || { echo nowindow >rc.txt; exit 0; }
click() { xdotool mousemove --window "$wid" "$1" "$2"; sleep 0.3; xdotool click 1; sleep 0.6; }
k() { xdotool key --delay 100 "$@"; sleep 0.5; }
sleep 0.5
import -window "$wid" menu.png
click 40 68
click 560 60
sleep 2.5
for i in 1 2 3 4 5 6 7 8; do xdotool mousemove_relative -- 0 -30; sleep 0.05; done
sleep 1
import -window "$wid" race.png
k F4
k space
sleep 0.5
import -window "$wid" pause.png
k Escape
sleep 1
import -window "$wid" exit.png
click 260 250
sleep 0.5
click 40 116
click 560 60
sleep 1
for i in $(seq 40); do xdotool key u; sleep 0.05; done
for i in $(seq 100); do
  sleep 0.3
  import -window "$wid" end.png
  c=$(convert end.png -format %k info:)
  [ "$c" -le 16 ] && break
done
k Return
k Escape
k Return
endwith rc.txt
)";
  XvfbTest::Xvfb X;
  std::string Why;
  ASSERT_TRUE(X.Start(S.Dir.string() + "/", Why, "800x600x24")) << Why;
  const std::string cmd = "cd '" + S.Dir.string() + "' && " + X.Env() + "sh ./drive.sh '" + S.Dir.string() +
                          "' >drive.log 2>&1";
  const int Status = std::system(cmd.c_str());
  X.Stop();
  ASSERT_EQ(Status, 0) << "the X session failed";
  std::string Rc;
  std::ifstream(S.Dir / "rc.txt") >> Rc;
  ASSERT_EQ(Rc, "0") << "the program's exit (nowindow / hung / code)";
  // The menu and the dialogs on the 16-colour screen, the race in 256 colours.
  EXPECT_LE(Colours(S.Dir / "menu.png"), 16);
  EXPECT_GT(Colours(S.Dir / "race.png"), 16);
  EXPECT_GT(Colours(S.Dir / "pause.png"), 16);
  EXPECT_LE(Colours(S.Dir / "exit.png"), 16);
  EXPECT_LE(Colours(S.Dir / "end.png"), 16) << "the replay did not reach its end";
  Shot F4;
  ASSERT_TRUE(ReadShot(S.Dir / "SCRSHOTS" / "train000.bmp", F4));
  EXPECT_EQ(F4.W, 320);
  EXPECT_EQ(F4.H, 240);
  // The driven run was left standing or rolling: the new player's file counts one race.
  const Bytes P = ReadAll(S.Dir / "players" / "playerAA.plr");
  ASSERT_EQ(P.size(), 2218u);
  EXPECT_EQ(P[40], 1) << "Games";
  EXPECT_EQ(S.Out, "");
  EXPECT_EQ(ReadAll(S.Dir / "out.txt").size(), 0u) << "no memory report";
}

}  // namespace
