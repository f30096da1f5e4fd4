// The blur tool in a real window under Xvfb: open a picture through the file dialog, blur it,
// show the full-screen preview, take a screenshot of the display, leave the program. The main
// screen in the window is compared with the headless screen pixel by pixel.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "blurtool/blur.h"
#include "blurtool/tests/session.h"
#include "tests/common/xvfb.h"

namespace {

using namespace TambloTest;

bool Have(const char* Tool) { return std::system(("command -v " + std::string(Tool) + " >/dev/null 2>&1").c_str()) == 0; }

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
  XvfbTest::Xvfb x;
  std::string why;
  ASSERT_TRUE(x.Start(s.Dir.string() + "/", why, "800x600x24")) << why;
  const std::string cmd = "cd '" + s.Dir.string() + "' && " + x.Env() + "sh ./drive.sh '" +
                          s.Dir.string() + "' >drive.log 2>&1";
  const int status = std::system(cmd.c_str());
  x.Stop();
  ASSERT_EQ(status, 0) << "the X session failed";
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

}  // namespace
