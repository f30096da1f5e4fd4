// The 16-colour scene in a real window: the scene program runs with the SDL backend under Xvfb,
// the window's picture is taken from the X server and must equal the headless frame pixel for
// pixel; the program ends on a key sent with xdotool. Skipped when Xvfb or the tools are missing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "graphics/colgraph.h"
#include "graphics/vgagraph.h"
#include "platform/platform.h"
#include "tests/scenes/scene.h"

namespace fs = std::filesystem;

namespace {

bool OnPath(const char* Tool) { return std::system((std::string("command -v ") + Tool + " >/dev/null 2>&1").c_str()) == 0; }

// A binary PPM as written by ImageMagick's convert.
bool ReadPpm(const std::string& Path, int& W, int& H, std::vector<std::uint8_t>& Rgb) {
  std::ifstream f(Path, std::ios::binary);
  std::string magic;
  int maxv = 0;
  if (!(f >> magic >> W >> H >> maxv) || magic != "P6" || maxv != 255) return false;
  f.get();
  Rgb.resize(static_cast<std::size_t>(W) * H * 3);
  return static_cast<bool>(f.read(reinterpret_cast<char*>(Rgb.data()), static_cast<std::streamsize>(Rgb.size())));
}

TEST(ScenesWindow, VgaSceneInARealWindowEqualsTheHeadlessFrame) {
  for (const char* tool : {"xvfb-run", "Xvfb", "xdotool", "import", "convert", "timeout"})
    if (!OnPath(tool)) GTEST_SKIP() << tool << " is not installed";

  // The frame the window must show, drawn headless in this process.
  Platform::InitHeadless("", false);
  fs::current_path(VORKAT_GAME_DIR);
  ColGraph::UnitInit();
  VGAGraph::UnitInit();
  Scenes::DrawVga();
  int w = 0, h = 0;
  std::vector<std::uint8_t> want;
  Scenes::ShownRgb(w, h, want);
  VGAGraph::CloseGraph();

  const fs::path dir = fs::path(VORKAT_BINARY_DIR) / "scene-window";
  fs::create_directories(dir);
  const std::string png = (dir / "vga.png").string(), ppm = (dir / "vga.ppm").string(),
                    done = (dir / "ended").string();
  fs::remove(png);
  fs::remove(ppm);
  fs::remove(done);
  // Inside the X session: start the program, wait for its window, let it draw, take the window's
  // picture, press Esc in it and wait for the program to end.
  std::ostringstream inner;
  inner << "cd '" << VORKAT_GAME_DIR << "' && '" << SCENES_PROGRAM << "' --scale 1 vga & p=$!; "
        << "win=$(timeout 20 xdotool search --sync --onlyvisible --pid $p | head -1); "
        << "[ -n \"$win\" ] || { kill $p; exit 10; }; sleep 1.5; "
        << "import -window \"$win\" '" << png << "' || { kill $p; exit 11; }; "
        << "xdotool key --window \"$win\" Escape; "
        << "timeout 20 sh -c \"while kill -0 $p 2>/dev/null; do sleep 0.1; done\" && touch '" << done << "'; "
        << "kill $p 2>/dev/null; true";
  std::string script = (dir / "run.sh").string();
  {
    std::ofstream f(script);
    f << inner.str() << "\n";
  }
  const int rc = std::system(("xvfb-run -a -s '-screen 0 1024x768x24' sh '" + script + "'").c_str());
  ASSERT_EQ(rc, 0) << "the X session failed (" << rc << ")";
  ASSERT_TRUE(fs::exists(png)) << "no picture of the window";
  EXPECT_TRUE(fs::exists(done)) << "the program did not end on Esc";
  ASSERT_EQ(std::system(("convert '" + png + "' -depth 8 '" + ppm + "'").c_str()), 0);
  int ww = 0, wh = 0;
  std::vector<std::uint8_t> got;
  ASSERT_TRUE(ReadPpm(ppm, ww, wh, got));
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

}  // namespace
