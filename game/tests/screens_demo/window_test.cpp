// The screens demo in a real window under Xvfb: the information screen shows exactly what the
// headless screen shows, and keyboard driving reads the window's raw keys: Up held moves the
// pedal to 40, left Ctrl + C stops the program.
#include <fstream>
#include <string>

#include "blurtool/tests/bmpfiles.h"
#include "game/tests/screens_demo/demo.h"
#include "tests/common/xvfb.h"

namespace {

using namespace DemoTest;

TEST(ScreensDemoWindow, InformationScreenAndKeyboardDriving) {
  for (const char* tool : {"Xvfb", "xdotool", "import", "convert"})
    if (!XvfbTest::OnPath(tool)) GTEST_SKIP() << tool << " is not installed";
  Scratch s("window");
  std::ofstream(s.Dir / "drive.sh") << "#!/bin/sh\n" << XvfbTest::WindowShell << R"(
cd "$1" || exit 1
export ASAN_OPTIONS="detect_leaks=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
start() {
  "$DEMO" --scale 1 "$1" >"$1.out" 2>"$1.err" &
  pid=$!
  findwindow || { echo nowindow >"$1.rc"; return 1; }
  sleep 0.5
}
if start info; then
  xdotool mousemove --window "$wid" 600 400
  sleep 0.3
  xdotool mousemove --window "$wid" 639 479
  sleep 0.7
  import -window "$wid" info.png
  xdotool key Return
  endwith info.rc
fi
if start keys; then
  xdotool keydown Up
  sleep 1
  xdotool keyup Up
  sleep 0.3
  xdotool keydown Control_L
  xdotool key c
  xdotool keyup Control_L
  endwith keys.rc
fi
)";
  XvfbTest::Xvfb x;
  std::string why;
  ASSERT_TRUE(x.Start(s.Dir.string() + "/", why, "800x600x24")) << why;
  const std::string cmd = "cd '" + s.Dir.string() + "' && " + x.Env() + "DEMO='" SCREENS_DEMO "' sh ./drive.sh '" +
                          s.Dir.string() + "' >drive.log 2>&1";
  const int status = std::system(cmd.c_str());
  x.Stop();
  ASSERT_EQ(status, 0) << "the X session failed";

  // The information screen: every pixel as the headless shot shows it (the cursor's corner
  // pixel left out).
  auto rc = [&](const char* What) {
    std::string r;
    std::ifstream(s.Dir / (std::string(What) + ".rc")) >> r;
    return r;
  };
  EXPECT_EQ(rc("info"), "0");
  const std::string raw = "convert '" + (s.Dir / "info.png").string() + "' rgb:'" + (s.Dir / "info.rgb").string() + "'";
  ASSERT_EQ(std::system(raw.c_str()), 0);
  const auto shown = TambloTest::ReadAll(s.Dir / "info.rgb");
  ASSERT_EQ(shown.size(), 640u * 480 * 3) << "a 640x480 window";
  std::string out;
  ASSERT_EQ(s.Run("info", "wait 2\nmove 639 479\nwait 3\nshot info.bmp\nkey Esc\nwait 2\n", out), 0);
  TambloTest::Bmp headless;
  ASSERT_TRUE(TambloTest::ReadBmp(s.Dir / "info.bmp", headless));
  EXPECT_EQ(XvfbTest::ScreenDiff(shown, [&](int x, int y) { return headless.Pal[headless.Index(x, y)]; }), "");

  if (const char* keep = std::getenv("SCREENS_DEMO_KEEP_SHOT"))
    fs::copy_file(s.Dir / "info.png", keep, fs::copy_options::overwrite_existing);

  // Keyboard driving in the window.
  EXPECT_EQ(rc("keys"), "0");
  const std::string keys = ReadText(s.Dir / "keys.out");
  EXPECT_NE(keys.find("kept 1200 40\n"), std::string::npos) << keys;
  EXPECT_NE(keys.find("CTRL+C pressed. Program terminated.\n"), std::string::npos) << keys;
  EXPECT_FALSE(fs::exists(s.Dir / "tmp.rec"));
}

}  // namespace
