// The blur tool in a real window under Xvfb: open a picture through the file dialog, blur it,
// show the full-screen preview, take a screenshot of the display, leave the program. The main
// screen in the window is compared with the headless screen pixel by pixel.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "blurtool/blur.h"
#include "blurtool/tests/session.h"
#include "tests/common/xvfb.h"

namespace {

using namespace TambloTest;

bool Have(const char* Tool) { return std::system(("command -v " + std::string(Tool) + " >/dev/null 2>&1").c_str()) == 0; }

// Runs Body (a shell script with the window functions, in the scratch folder) under a private
// Xvfb with the given screen, without a window manager; false when the X session failed.
bool Drive(const Scratch& S, const std::string& Body, const char* Screen) {
  std::ofstream(S.Dir / "drive.sh") << "#!/bin/sh\n" << XvfbTest::WindowShell << "cd \"$1\" || exit 1\n" << Body;
  XvfbTest::Xvfb x;
  std::string why;
  if (!x.Start(S.Dir.string() + "/", why, Screen)) {
    ADD_FAILURE() << why;
    return false;
  }
  const std::string cmd = "cd '" + S.Dir.string() + "' && " + x.Env() + "sh ./drive.sh '" + S.Dir.string() +
                          "' >drive.log 2>&1";
  const int status = std::system(cmd.c_str());
  x.Stop();
  return status == 0;
}

std::string Word(const fs::path& File) {
  std::string w;
  std::ifstream(File) >> w;
  return w;
}

TEST(TambloWindow, OpenBlurPreviewScreenshotExit) {
  for (const char* tool : {"Xvfb", "xdotool", "import", "convert"})
    if (!Have(tool)) GTEST_SKIP() << tool << " is not installed";
  Scratch s("window");
  const Codes pic = NoisePicture(64, 48, 77);
  WriteBmp8(s.Dir / "pic.bmp", pic);
  // Keys go to the program's window; the pauses leave the program a few ticks for each.
  std::ofstream(s.Dir / "drive.sh") << "#!/bin/sh\n" << XvfbTest::WindowShell << R"(
cd "$1" || exit 1
# In a sanitizer build the leak check stays off here: the system's D-Bus library, opened by SDL,
# keeps blocks to the end. The headless sessions check the program's own heap.
ASAN_OPTIONS="detect_leaks=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}" ./tamblo --scale 1 >out.txt 2>err.txt &
pid=$!
findwindow || { echo nowindow >rc.txt; exit 0; }
xdotool mousemove --window "$wid" 20 400
sleep 0.5
k() { xdotool key --delay 120 "$@"; sleep 0.5; }
k F3
k Delete Delete Delete
xdotool type --delay 150 pic; sleep 0.3
k Return
sleep 0.5
xdotool mousemove --window "$wid" 639 479
sleep 0.5
import -window "$wid" main.png
k alt+w
sleep 1
k alt+e
sleep 1.5
import -window root shot.png
k Escape
sleep 0.5
k Escape
k Return
endwith rc.txt
)";
  std::string why;
  ASSERT_TRUE(XvfbTest::Drive(s.Dir.string(), why)) << why;
  std::string rc;
  std::ifstream(s.Dir / "rc.txt") >> rc;
  ASSERT_EQ(rc, "0") << "the program's exit (nowindow / hung / code)";
  ASSERT_TRUE(fs::exists(s.Dir / "shot.png"));
  // The 16-colour screen shows at most 16 colours; the blurred picture in the 256-colour
  // preview shows many more.
  const std::string count = "convert '" + (s.Dir / "shot.png").string() + "' -format %k info: >'" +
                            (s.Dir / "colours.txt").string() + "'";
  ASSERT_EQ(std::system(count.c_str()), 0);
  int colours = 0;
  std::ifstream(s.Dir / "colours.txt") >> colours;
  EXPECT_GT(colours, 40) << "the preview of the blurred picture is on the screen";
  // Leaving the changed picture, Enter answers "yes" to saving it: the file now holds the blur
  // with the default strength and radius.
  const Codes want = Blurred(pic, 5, 0.4, false);
  Bmp saved;
  ASSERT_TRUE(ReadBmp(s.Dir / "pic.bmp", saved));
  EXPECT_EQ(saved.AsCodes().Px, want.Px);
  // The window showed the main screen with the opened picture exactly as the headless screen
  // shows it: every pixel in the colour of its palette register (the cursor's one pixel in the
  // corner blinks and is left out).
  const std::string raw = "convert '" + (s.Dir / "main.png").string() + "' rgb:'" + (s.Dir / "main.rgb").string() + "'";
  ASSERT_EQ(std::system(raw.c_str()), 0);
  const auto shown = ReadAll(s.Dir / "main.rgb");
  ASSERT_EQ(shown.size(), 640u * 480 * 3) << "a 640x480 window";
  EXPECT_EQ(s.Run(Open("pic") + "move 639 479\n" + Shot("main.bmp") + "exit\n"), 0);
  const Bmp headless = s.Shot("main.bmp");
  ASSERT_EQ(headless.W, 640);
  EXPECT_EQ(XvfbTest::ScreenDiff(shown, [&](int x, int y) { return headless.Pal[headless.Index(x, y)]; }), "");
  if (const char* keep = std::getenv("TAMBLO_KEEP_SHOT")) fs::copy_file(s.Dir / "shot.png", keep, fs::copy_options::overwrite_existing);
}

// On an X server without a window manager (nobody to resize a window), fullscreen still covers
// the screen: the 4:3 picture in the middle, black bars beside it, the mouse landing where the
// picture shows; Alt+Enter goes back to the window and fullscreen again.
TEST(TambloWindow, FullscreenWithoutAWindowManager) {
  for (const char* tool : {"Xvfb", "xdotool", "import", "convert"})
    if (!Have(tool)) GTEST_SKIP() << tool << " is not installed";
  Scratch s("fullscreen");
  // The 1024x600 screen shows the 640x480 picture at 1.25 times from x = 112 on.
  ASSERT_TRUE(Drive(s, R"(
ASAN_OPTIONS="detect_leaks=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}" ./tamblo --fullscreen >out.txt 2>err.txt &
pid=$!
findwindow || { echo nowindow >rc.txt; exit 0; }
sleep 1
xdotool getwindowgeometry --shell "$wid" >full.txt
xdotool mousemove 910 598
sleep 0.7
import -window root full.png
xdotool key --delay 120 alt+Return; sleep 1
xdotool getwindowgeometry --shell "$wid" >window.txt
xdotool key --delay 120 alt+Return; sleep 1
xdotool getwindowgeometry --shell "$wid" >again.txt
# "Выход" at (319, 360) of the picture, then "Да" of its question at (292, 251)
xdotool mousemove 511 450; sleep 0.5
xdotool click 1; sleep 1
xdotool mousemove 477 314; sleep 0.5
xdotool click 1
endwith rc.txt
)", "1024x600x24"));
  EXPECT_EQ(Word(s.Dir / "rc.txt"), "0") << "clicks on the exit button and its yes end the program (nowindow / hung / code)";
  auto geometry = [&](const char* File) {
    std::ifstream f(s.Dir / File);
    std::string all, line;
    while (std::getline(f, line))
      if (line.rfind("WINDOW=", 0) != 0 && line.rfind("SCREEN=", 0) != 0) all += line + " ";
    return all;
  };
  EXPECT_EQ(geometry("full.txt"), "X=0 Y=0 WIDTH=1024 HEIGHT=600 ");
  EXPECT_NE(geometry("window.txt").find("WIDTH=640 HEIGHT=480 "), std::string::npos) << geometry("window.txt");
  EXPECT_EQ(geometry("again.txt"), "X=0 Y=0 WIDTH=1024 HEIGHT=600 ");
  // The screen against the headless one: black beside the picture, and inside it every point
  // whose neighbours have its colour (the scaling blends only at edges) in that colour.
  const std::string raw = "convert '" + (s.Dir / "full.png").string() + "' rgb:'" + (s.Dir / "full.rgb").string() + "'";
  ASSERT_EQ(std::system(raw.c_str()), 0);
  const auto shown = ReadAll(s.Dir / "full.rgb");
  ASSERT_EQ(shown.size(), 1024u * 600 * 3);
  auto at = [&](int x, int y) { return &shown[(static_cast<std::size_t>(y) * 1024 + x) * 3]; };
  int bad = 0;
  for (int y = 0; y < 600; y += 7)
    for (int x : {0, 50, 111, 912, 990, 1023}) bad += at(x, y)[0] || at(x, y)[1] || at(x, y)[2];
  EXPECT_EQ(bad, 0) << "pixels beside the picture that are not black";
  EXPECT_EQ(s.Run("move 639 479\n" + Shot("start.bmp") + "exit\n"), 0);
  const Bmp headless = s.Shot("start.bmp");
  ASSERT_EQ(headless.W, 640);
  int checked = 0;
  std::ostringstream diff;
  for (int y = 1; y < 470; y += 2)
    for (int x = 1; x < 630; x += 2) {
      const int c = headless.Index(x, y);
      bool flat = true;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) flat = flat && headless.Index(x + dx, y + dy) == c;
      if (!flat) continue;
      ++checked;
      const std::uint8_t* got = at(112 + (x * 5 + 2) / 4, (y * 5 + 2) / 4);
      const auto& want = headless.Pal[c];
      if ((got[0] != want[0] || got[1] != want[1] || got[2] != want[2]) && diff.tellp() < 300)
        diff << "(" << x << "," << y << ") ";
    }
  EXPECT_GT(checked, 50000);
  EXPECT_EQ(diff.str(), "") << "points of the picture shown in another colour";
}

// Closing the real window asks as the exit button does ("yes" ends the program); a second close
// while the question is open leaves at once, and a changed picture is not saved.
TEST(TambloWindow, ClosingTheWindow) {
  for (const char* tool : {"Xvfb", "xdotool", "import"})
    if (!Have(tool)) GTEST_SKIP() << tool << " is not installed";
  const std::string xclose = VORKAT_BINARY_DIR "/tests-bin/xclose";
  if (!fs::exists(xclose)) GTEST_SKIP() << "xclose was not built (no Xlib)";
  Scratch s("close");
  const Codes pic = NoisePicture(32, 16, 5);
  WriteBmp8(s.Dir / "pic.bmp", pic);
  ASSERT_TRUE(Drive(s, "xclose='" + xclose + R"('
export ASAN_OPTIONS="detect_leaks=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
./tamblo >out1.txt 2>err1.txt &
pid=$!
findwindow || { echo nowindow >rc1.txt; exit 0; }
sleep 0.5
"$xclose" "$wid"
sleep 1
kill -0 $pid 2>/dev/null && echo asks >asks1.txt
xdotool key --delay 120 Return
endwith rc1.txt
./tamblo >out2.txt 2>err2.txt &
pid=$!
findwindow || { echo nowindow >rc2.txt; exit 0; }
k() { xdotool key --delay 120 "$@"; sleep 0.5; }
k F3
k Delete Delete Delete
xdotool type --delay 150 pic; sleep 0.3
k Return
k alt+w
sleep 1
"$xclose" "$wid"
sleep 1.5
kill -0 $pid 2>/dev/null && echo asks >asks2.txt
"$xclose" "$wid"
endwith rc2.txt
)", "800x600x24"));
  EXPECT_EQ(Word(s.Dir / "asks1.txt"), "asks") << "the close asks first";
  EXPECT_EQ(Word(s.Dir / "rc1.txt"), "0") << "and Enter (yes) ends the program";
  EXPECT_EQ(Word(s.Dir / "asks2.txt"), "asks") << "changed: the program asks before it ends";
  EXPECT_EQ(Word(s.Dir / "rc2.txt"), "0") << "the second close leaves";
  Bmp kept;
  ASSERT_TRUE(ReadBmp(s.Dir / "pic.bmp", kept));
  EXPECT_EQ(kept.AsCodes().Px, pic.Px) << "nothing was saved";
}

}  // namespace
