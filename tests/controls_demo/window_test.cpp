// The controls demo in a real window under a private Xvfb: clicks and keys sent by xdotool, the
// window's picture read from the X server's frame buffer.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "demo_files.h"
#include "tests/common/xvfb.h"

namespace {

using namespace DemoFiles;

// Whether the screen's pixel shows colour C of the 16-colour set.
bool Is(const XvfbTest::Xwd& S, int X, int Y, int C) {
  int r, g, b, er, eg, eb;
  S.Rgb(X, Y, r, g, b);
  // Expected values come from the same table the headless test uses, so both tests agree on what a
  // colour number looks like.
  Rgb16(C, er, eg, eb);
  return r == er && g == eg && b == eb;
}

TEST(DemoWindow, ControlsAndMessageBoxInAWindow) {
  // A machine without these tools skips the test instead of failing it.
  if (!XvfbTest::OnPath("Xvfb") || !XvfbTest::OnPath("xdotool")) GTEST_SKIP() << "Xvfb or xdotool is not installed";
  XvfbTest::Xvfb X;
  std::string why;
  if (!X.Start(::testing::TempDir(), why)) GTEST_SKIP() << why;
  // Placed beside the server's frame buffer folder, not in it, and emptied first in case an
  // earlier run left files.
  const std::string dir = X.FbDir + "_run";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  WriteText(dir + "/demo.f1", HelpText());
  // The session: start, wait for "ready", read the geometry, take pictures around the actions.
  const std::string session = R"(
set -u
cd "$DIR"
wait_for() { for i in $(seq 1 200); do grep -qx "$1" out.txt && return 0; sleep 0.05; done; echo "no $1" >&2; return 1; }
# The host's X and D-Bus libraries keep their blocks to the end: no leak report for them.
ASAN_OPTIONS="detect_leaks=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}" SDL_AUDIODRIVER=dummy "$DEMO" --scale 1 "$FONT" demo.f1 >out.txt 2>err.txt &
pid=$!
wait_for ready || exit 1
id=$(xdotool search --sync --name controls_demo | head -n 1)
xdotool getwindowgeometry --shell "$id" >geo.txt
sleep 0.5; cp "$SCREEN" main.xwd
xdotool mousemove --window "$id" 25 78 click 1
wait_for "box 1" || exit 1
sleep 0.3  # the box reacts to the press: let a poll see the release before the next click
xdotool mousemove --window "$id" 200 40 click 1
wait_for question || exit 1
sleep 0.5; cp "$SCREEN" answer.xwd
xdotool key --window "$id" Escape
wait_for "answer 2" || exit 1
xdotool key --window "$id" alt+o
wait_for "open dialog" || exit 1
sleep 0.3
xdotool mousemove --window "$id" 260 200
sleep 0.5; cp "$SCREEN" open.xwd
xdotool key --window "$id" Escape
wait_for "open 0 " || exit 1
xdotool key --window "$id" Escape
wait_for bye || exit 1
wait $pid
)";
  // The script goes through a file, so its quotes and dollar signs need no escaping in the command
  // line; what varies reaches it as environment variables.
  WriteText(dir + "/session.sh", session);
  // The script's last command waits for the demo, so 0 means that every awaited line came and the
  // demo itself ended with 0. Each wait_for gives up after 200 tries of 0.05 s, about 10 s, and
  // names the missing line in session.err.
  const int rc = Shell(X.Env() + "DIR='" + dir + "' SCREEN='" + X.ScreenFile() + "' DEMO='" + DEMO_PROGRAM +
                       "' FONT='" + DEMO_FONT + "' sh '" + dir + "/session.sh' 2>'" + dir + "/session.err'");
  ASSERT_EQ(rc, 0) << ReadText(dir + "/session.err") << ReadText(dir + "/err.txt");
  // Escape answers the question with 2. The file dialog is closed here without a click in its
  // list, so the path after "open 0 " stays empty.
  EXPECT_EQ(ReadText(dir + "/out.txt"), "ready\nbox 1\nquestion\nanswer 2\nopen dialog\nopen 0 \nbye\n");

  int wx = -1, wy = -1;
  std::istringstream geo(ReadText(dir + "/geo.txt"));
  // rfind with position 0 matches only at the start of a line, so "X=12" gives wx = 12 and other
  // lines are ignored.
  for (std::string l; std::getline(geo, l);) {
    if (l.rfind("X=", 0) == 0) wx = std::stoi(l.substr(2));
    if (l.rfind("Y=", 0) == 0) wy = std::stoi(l.substr(2));
  }
  // Still -1 if xdotool printed no position, which would shift every pixel check below.
  ASSERT_GE(wx, 0);
  XvfbTest::Xwd main, answer;
  ASSERT_TRUE(main.Load(dir + "/main.xwd"));
  // The picture covers the whole X screen, so the window's origin is added. With --scale 1 the
  // offsets are the canvas coordinates of the headless test.
  EXPECT_TRUE(Is(main, wx + 20, wy + 30, 14)) << "button frame";
  EXPECT_TRUE(Is(main, wx + 139, wy + 49, 7));
  EXPECT_TRUE(Is(main, wx + 400, wy + 73, 7)) << "list frame";
  ASSERT_TRUE(answer.Load(dir + "/answer.xwd"));
  EXPECT_TRUE(Is(answer, wx + 170, wy + 197, 15)) << "message box frame";
  EXPECT_TRUE(Is(answer, wx + 197, wy + 243, 14)) << "its Да button";
  XvfbTest::Xwd open;
  ASSERT_TRUE(open.Load(dir + "/open.xwd"));
  EXPECT_TRUE(Is(open, wx + 200, wy + 80, 15)) << "file dialog frame";
  // Counts the pixels that aren't black in a 16x16 block, so the result lies between 0 and 256.
  auto ink = [&](int X, int Y) {
    int n = 0;
    for (int y = Y; y < Y + 16; ++y)
      for (int x = X; x < X + 16; ++x) n += !Is(open, wx + x, wy + y, 0);
    return n;
  };
  EXPECT_GT(ink(260, 200), 20) << "the cursor follows the mouse inside the dialog";
  // The block 40 pixels to the right must be empty; this shows that the ink counted above is the
  // cursor and not something the dialog draws along that row.
  EXPECT_EQ(ink(300, 200), 0);
  // A failed ASSERT returns before this line and leaves the pictures and logs in place.
  std::filesystem::remove_all(dir);
}

}  // namespace
