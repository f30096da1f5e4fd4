// The controls demo in a real window under Xvfb: clicks and keys sent by xdotool, the window's
// picture read from the X server's frame buffer (Xvfb -fbdir keeps it as an XWD file).
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "demo_files.h"

namespace {

using namespace DemoFiles;

bool OnPath(const char* Prog) { return Shell(std::string("command -v ") + Prog + " >/dev/null 2>&1") == 0; }

// An XWD image of a 24-bit TrueColor screen: a header of 25 32-bit fields, colours, pixels.
struct Xwd {
  std::string B;
  std::size_t Pix = 0, Line = 0;
  bool Big = true;
  std::uint32_t Field(int i) const {
    const auto* p = reinterpret_cast<const unsigned char*>(&B[i * 4]);
    return Big ? (std::uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3])
               : (std::uint32_t(p[3]) << 24 | p[2] << 16 | p[1] << 8 | p[0]);
  }
  bool Load(const std::string& Path) {
    B = ReadText(Path);
    if (B.size() < 100) return false;
    Big = !(B[4] == 7 && B[5] == 0);
    if (Field(1) != 7 || Field(11) != 32) return false;
    Pix = Field(0) + std::size_t(Field(19)) * 12;
    Line = Field(12);
    return B.size() >= Pix + Line * Field(5);
  }
  bool Is(int X, int Y, int Colour) const {
    const auto* p = reinterpret_cast<const unsigned char*>(&B[Pix + Y * Line + X * 4]);
    const std::uint32_t v = Field(7) ? (std::uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3])
                                     : (std::uint32_t(p[3]) << 24 | p[2] << 16 | p[1] << 8 | p[0]);
    int r, g, b;
    Rgb16(Colour, r, g, b);
    return int((v >> 16) & 255) == r && int((v >> 8) & 255) == g && int(v & 255) == b;
  }
};

TEST(DemoWindow, ControlsAndMessageBoxInAWindow) {
  if (!OnPath("xvfb-run") || !OnPath("Xvfb") || !OnPath("xdotool")) GTEST_SKIP() << "Xvfb or xdotool is not installed";
  const std::string dir = ::testing::TempDir() + "controls_demo_window";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir + "/fb");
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
sleep 0.5; cp fb/Xvfb_screen0 main.xwd
xdotool mousemove --window "$id" 25 78 click 1
wait_for "box 1" || exit 1
sleep 0.3  # the box reacts to the press: let a poll see the release before the next click
xdotool mousemove --window "$id" 200 40 click 1
wait_for question || exit 1
sleep 0.5; cp fb/Xvfb_screen0 answer.xwd
xdotool key --window "$id" Escape
wait_for "answer 2" || exit 1
xdotool key --window "$id" alt+o
wait_for "open dialog" || exit 1
sleep 0.3
xdotool mousemove --window "$id" 260 200
sleep 0.5; cp fb/Xvfb_screen0 open.xwd
xdotool key --window "$id" Escape
wait_for "open 0 " || exit 1
xdotool key --window "$id" Escape
wait_for bye || exit 1
wait $pid
)";
  WriteText(dir + "/session.sh", session);
  const int rc = Shell("DIR='" + dir + "' DEMO='" + DEMO_PROGRAM + "' FONT='" + DEMO_FONT +
                       "' xvfb-run -a -s '-screen 0 1024x768x24 -fbdir " + dir + "/fb' sh '" + dir +
                       "/session.sh' 2>'" + dir + "/session.err'");
  ASSERT_EQ(rc, 0) << ReadText(dir + "/session.err") << ReadText(dir + "/err.txt");
  EXPECT_EQ(ReadText(dir + "/out.txt"), "ready\nbox 1\nquestion\nanswer 2\nopen dialog\nopen 0 \nbye\n");

  int wx = -1, wy = -1;
  std::istringstream geo(ReadText(dir + "/geo.txt"));
  for (std::string l; std::getline(geo, l);) {
    if (l.rfind("X=", 0) == 0) wx = std::stoi(l.substr(2));
    if (l.rfind("Y=", 0) == 0) wy = std::stoi(l.substr(2));
  }
  ASSERT_GE(wx, 0);
  Xwd main, answer;
  ASSERT_TRUE(main.Load(dir + "/main.xwd"));
  EXPECT_TRUE(main.Is(wx + 20, wy + 30, 14)) << "button frame";
  EXPECT_TRUE(main.Is(wx + 139, wy + 49, 7));
  EXPECT_TRUE(main.Is(wx + 400, wy + 73, 7)) << "list frame";
  ASSERT_TRUE(answer.Load(dir + "/answer.xwd"));
  EXPECT_TRUE(answer.Is(wx + 170, wy + 197, 15)) << "message box frame";
  EXPECT_TRUE(answer.Is(wx + 197, wy + 243, 14)) << "its Да button";
  Xwd open;
  ASSERT_TRUE(open.Load(dir + "/open.xwd"));
  EXPECT_TRUE(open.Is(wx + 200, wy + 80, 15)) << "file dialog frame";
  auto ink = [&](int X, int Y) {
    int n = 0;
    for (int y = Y; y < Y + 16; ++y)
      for (int x = X; x < X + 16; ++x) n += !open.Is(wx + x, wy + y, 0);
    return n;
  };
  EXPECT_GT(ink(260, 200), 20) << "the cursor follows the mouse inside the dialog";
  EXPECT_EQ(ink(300, 200), 0);
  std::filesystem::remove_all(dir);
}

}  // namespace
