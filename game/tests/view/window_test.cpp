// raceview --show in a real window under Xvfb: the window's picture matches the BMP of the same
// frame drawn headless, through the palette and the 4:3 stretch; Esc ends the tool. Skipped when
// Xvfb or the X tools are missing.
#include <fstream>

#include "game/tests/view/viewtest.h"
#include "tests/common/xvfb.h"

namespace viewtest {
namespace {

using XvfbTest::ReadPpm;

class Window : public ViewTest {};

TEST_F(Window, ShowMatchesTheHeadlessFrameAndEndsOnEsc) {
  for (const char* tool : {"Xvfb", "xdotool", "import", "convert", "timeout"})
    if (!XvfbTest::OnPath(tool)) GTEST_SKIP() << tool << " is not installed";
  RichMap();
  ASSERT_TRUE(TestMaps::Save("street.rc"));
  const std::string prog = RACEVIEW_PROGRAM, dir = Dir.string();
  const std::string args = " --map street.rc --night 2 --rule 1 --time 0 --frames 3";
  ASSERT_EQ(std::system(("'" + prog + "'" + args + " --bmp want.bmp >/dev/null").c_str()), 0);
  {
    std::ofstream f("show.sh");
    f << "cd '" << dir << "' && '" << prog << "' --scale 1" << args << " --show >/dev/null 2>&1 & p=$!\n"
      << "win=$(timeout 20 xdotool search --sync --onlyvisible --pid $p | head -1)\n"
      << "[ -n \"$win\" ] || { kill $p; exit 10; }\nsleep 1.5\n"
      << "import -window \"$win\" got.png || { kill $p; exit 11; }\n"
      << "xdotool key --window \"$win\" Escape\n"
      << "timeout 20 sh -c \"while kill -0 $p 2>/dev/null; do sleep 0.1; done\" && touch ended\n"
      << "kill $p 2>/dev/null; true\n";
  }
  XvfbTest::Xvfb x;
  std::string why;
  ASSERT_TRUE(x.Start(dir + "/", why)) << why;
  const int rc = std::system((x.Env() + "sh show.sh").c_str());
  x.Stop();
  ASSERT_EQ(rc, 0) << "the X session failed";
  EXPECT_TRUE(fs::exists("ended")) << "raceview did not end on Esc";
  ASSERT_EQ(std::system("convert got.png -depth 8 got.ppm && convert want.bmp -depth 8 want.ppm"), 0);
  int w = 0, h = 0, ww = 0, wh = 0;
  std::vector<std::uint8_t> want, got;
  ASSERT_TRUE(ReadPpm("want.ppm", w, h, want));
  ASSERT_TRUE(ReadPpm("got.ppm", ww, wh, got));
  ASSERT_EQ(w, 320);
  ASSERT_EQ(h, 200);
  ASSERT_EQ(ww, 640);
  ASSERT_EQ(wh, 480);
  std::size_t checked = 0, differ = 0;
  XvfbTest::CompareStretched(want, got, checked, differ);
  EXPECT_GT(checked, 20000u);
  EXPECT_EQ(differ, 0u) << "of " << checked << " pixels";
}

}  // namespace
}  // namespace viewtest
