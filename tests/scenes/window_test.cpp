// The scenes in a real window: the scene program runs with the SDL backend under Xvfb, the
// window's picture is taken from the X server and compared with the headless frame (the
// 16-colour screen pixel for pixel, the stretched 256-colour screen where scaling cannot blend);
// the program ends on a key sent with xdotool. Skipped when Xvfb or the tools are missing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "graphics/colgraph.h"
#include "graphics/vgagraph.h"
#include "platform/platform.h"
#include "tests/common/xvfb.h"
#include "tests/scenes/scene.h"

namespace fs = std::filesystem;

namespace {

bool OnPath(const char* Tool) { return std::system((std::string("command -v ") + Tool + " >/dev/null 2>&1").c_str()) == 0; }

using XvfbTest::ReadPpm;

bool ToolsMissing(std::string& Which) {
  for (const char* tool : {"Xvfb", "xdotool", "import", "convert", "timeout"})
    if (!OnPath(tool)) {
      Which = tool;
      return true;
    }
  return false;
}

// The frame a scene shows headless, drawn in this process, as RGB.
void Headless(void (*Draw)(), int& W, int& H, std::vector<std::uint8_t>& Rgb) {
  Platform::InitHeadless("", false);
  fs::current_path(VORKAT_GAME_DIR);
  ColGraph::UnitInit();
  VGAGraph::UnitInit();
  Draw();
  Scenes::ShownRgb(W, H, Rgb);
  if (ColGraph::Buffer) ColGraph::CloseGraph();
  if (VGAGraph::Buffer[0]) VGAGraph::CloseGraph();
}

// Runs the scene program in a window under Xvfb: waits for its window, lets it draw, takes the
// window's picture, presses Esc in it and waits for the program to end.
void InWindow(const std::string& Scene, int& W, int& H, std::vector<std::uint8_t>& Rgb) {
  const fs::path dir = fs::path(VORKAT_BINARY_DIR) / "scene-window";
  fs::create_directories(dir);
  const std::string png = (dir / (Scene + ".png")).string(), ppm = (dir / (Scene + ".ppm")).string(),
                    done = (dir / (Scene + ".ended")).string(), script = (dir / (Scene + ".sh")).string();
  fs::remove(png);
  fs::remove(ppm);
  fs::remove(done);
  {
    std::ofstream f(script);
    f << "cd '" << VORKAT_GAME_DIR << "' && '" << SCENES_PROGRAM << "' --scale 1 " << Scene << " 2>/dev/null & p=$!\n"
      << "win=$(timeout 20 xdotool search --sync --onlyvisible --pid $p | head -1)\n"
      << "[ -n \"$win\" ] || { kill $p; exit 10; }\nsleep 1.5\n"
      << "import -window \"$win\" '" << png << "' || { kill $p; exit 11; }\n"
      << "xdotool key --window \"$win\" Escape\n"
      << "timeout 20 sh -c \"while kill -0 $p 2>/dev/null; do sleep 0.1; done\" && touch '" << done << "'\n"
      << "kill $p 2>/dev/null; true\n";
  }
  XvfbTest::Xvfb x;
  std::string why;
  ASSERT_TRUE(x.Start(dir.string() + "/", why)) << why;
  const int rc = std::system((x.Env() + "sh '" + script + "'").c_str());
  x.Stop();
  ASSERT_EQ(rc, 0) << "the X session failed (" << rc << ")";
  ASSERT_TRUE(fs::exists(png)) << "no picture of the window";
  EXPECT_TRUE(fs::exists(done)) << "the program did not end on Esc";
  ASSERT_EQ(std::system(("convert '" + png + "' -depth 8 '" + ppm + "'").c_str()), 0);
  ASSERT_TRUE(ReadPpm(ppm, W, H, Rgb));
}

TEST(ScenesWindow, VgaSceneInARealWindowEqualsTheHeadlessFrame) {
  std::string missing;
  if (ToolsMissing(missing)) GTEST_SKIP() << missing << " is not installed";
  int w = 0, h = 0, ww = 0, wh = 0;
  std::vector<std::uint8_t> want, got;
  Headless(Scenes::DrawVga, w, h, want);
  InWindow("vga", ww, wh, got);
  if (HasFatalFailure()) return;
  const std::string png = (fs::path(VORKAT_BINARY_DIR) / "scene-window" / "vga.png").string();
  ASSERT_EQ(ww, w);
  ASSERT_EQ(wh, h);
  // The one row of each cursor shown in white follows the timer tick, which runs in real time
  // in the window: there a pixel may be white on one side and the cursor colour on the other.
  auto inCursor = [](int x, int y) {
    return (x >= 600 && x < 632 && y >= 440 && y < 456) || (x >= 632 && y >= 470);
  };
  std::size_t differ = 0, tickRow = 0;
  for (std::size_t i = 0; i < got.size(); i += 3) {
    if (got[i] == want[i] && got[i + 1] == want[i + 1] && got[i + 2] == want[i + 2]) continue;
    const int p = static_cast<int>(i / 3);
    const bool white = (got[i] & got[i + 1] & got[i + 2]) == 255 || (want[i] & want[i + 1] & want[i + 2]) == 255;
    if (inCursor(p % w, p / w) && white)
      ++tickRow;
    else
      ++differ;
  }
  EXPECT_EQ(differ, 0u) << "pixels of the window differ from the headless frame (" << png << ")";
  EXPECT_LE(tickRow, 4u * 16u) << "at most the moving rows of the two cursors";
}

TEST(ScenesWindow, ColSceneFillsTheFourByThreeWindow) {
  std::string missing;
  if (ToolsMissing(missing)) GTEST_SKIP() << missing << " is not installed";
  int w = 0, h = 0, ww = 0, wh = 0;
  std::vector<std::uint8_t> want, got;
  Headless(Scenes::DrawCol, w, h, want);
  ASSERT_EQ(w, 320);
  ASSERT_EQ(h, 200);
  InWindow("col", ww, wh, got);
  if (HasFatalFailure()) return;
  ASSERT_EQ(ww, 640);
  ASSERT_EQ(wh, 480);
  std::size_t checked = 0, differ = 0;
  XvfbTest::CompareStretched(want, got, checked, differ);
  EXPECT_GT(checked, 32000u);
  EXPECT_EQ(differ, 0u) << "of " << checked << " pixels";
}

}  // namespace
