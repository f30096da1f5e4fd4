// The scenes of both screens against their golden hashes, and the scene program's own shots
// (headless, through a script) against the same pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "graphics/colgraph.h"
#include "graphics/vgagraph.h"
#include "platform/platform.h"
#include "runtime/rtl.h"
#include "tests/common/golden.h"
#include "tests/scenes/scene.h"

namespace fs = std::filesystem;

namespace {

// The name is the fixture key, part of the file names and the scene program's argument. It has to
// match a word scenes_main.cpp tests for, since that program draws the 16-colour scene for a name
// it does not know.
struct Scene {
  const char* name;
  void (*draw)();
};
// The order counts: later tests take AllScenes[0] as the 16-colour scene and AllScenes[1] as the
// 256-colour one.
const Scene AllScenes[] = {{"vga", Scenes::DrawVga}, {"col", Scenes::DrawCol}, {"font", Scenes::DrawFontSheet}};

const std::string FixtureFile = std::string(VORKAT_SOURCE_DIR) + "/tests/scenes/fixtures/hashes.txt";

std::map<std::string, std::string> Fixtures() { return Golden::Read(FixtureFile); }

// Draws a scene from the start values in a fresh headless display.
void Draw(const Scene& s) {
  // The display is set up before the units and the drawing. The scene's screen stays open
  // afterwards, so the caller can read the picture or the buffer and must then call Close.
  Platform::InitHeadless("", false);
  fs::current_path(VORKAT_GAME_DIR);
  ColGraph::Copy = Rtl::TProgram::Game;
  ColGraph::UnitInit();
  VGAGraph::UnitInit();
  s.draw();
}

// A scene opens one of the two screens, so each is closed only if its buffer pointer shows it is
// open.
void Close() {
  if (ColGraph::Buffer) ColGraph::CloseGraph();
  if (VGAGraph::Buffer[0]) VGAGraph::CloseGraph();
}

TEST(Scenes, FramesMatchTheirGoldenHashes) {
  // VORKAT_UPDATE_SCENES=1 writes the hashes of this build as the new fixtures.
  const bool update = std::getenv("VORKAT_UPDATE_SCENES") != nullptr;
  // Not const, because want[s.name] adds an empty string for a scene without a fixture; the
  // comparison then fails instead of throwing.
  auto want = Fixtures();
  std::map<std::string, std::string> got;
  for (const auto& s : AllScenes) {
    Draw(s);
    got[s.name] = Scenes::Hex(Scenes::ShownHash());
    int w, h;
    std::vector<std::uint8_t> rgb;
    Scenes::ShownRgb(w, h, rgb);
    // Written before the comparison and in update mode too, so there is a picture to look at when
    // a hash differs or a new one is stored.
    Scenes::WritePpm(std::string(VORKAT_BINARY_DIR) + "/scene-" + s.name + ".ppm", w, h, rgb);
    Close();
    if (!update) {
      EXPECT_EQ(got[s.name], want[s.name]) << "scene " << s.name << " (picture in scene-" << s.name << ".ppm)";
    }
  }
  if (update) {
    Golden::Write(FixtureFile, got);
  }
}

TEST(Scenes, SameSceneTwiceGivesTheSameFrame) {
  // Nothing in a scene depends on state left by an earlier one.
  for (const auto& s : AllScenes) {
    Draw(s);
    const auto first = Scenes::ShownHash();
    Close();
    // Drawing the 16-colour scene in between would expose state it leaves behind; when s is that
    // scene itself, it runs three times in a row.
    Draw(AllScenes[0]);
    Close();
    Draw(s);
    EXPECT_EQ(Scenes::ShownHash(), first) << s.name;
    Close();
  }
}

TEST(Scenes, ProgramShotsShowTheScenes) {
  const fs::path dir = fs::path(VORKAT_BINARY_DIR) / "scene-shots";
  fs::create_directories(dir);
  for (const auto& s : AllScenes) {
    Draw(s);
    int w = 0, h = 0;
    std::vector<std::uint8_t> want;
    Scenes::ShownRgb(w, h, want);
    Close();

    const fs::path script = dir / (std::string(s.name) + ".script");
    {
      std::ofstream f(script);
      f << "wait 3\nshot " << s.name << ".bmp\nexit\n";
    }
    const fs::path shot = dir / (std::string(s.name) + ".bmp");
    // A shot left by an earlier run must not pass for this one's if the program writes none.
    fs::remove(shot);
    const std::string cmd = "cd '" + std::string(VORKAT_GAME_DIR) + "' && '" + SCENES_PROGRAM + "' --headless '" +
                            script.string() + "' --shots '" + dir.string() + "' " + s.name;
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    int sw = 0, sh = 0;
    std::vector<std::uint8_t> got;
    ASSERT_TRUE(Scenes::ReadBmpRgb(shot.string(), sw, sh, got)) << shot;
    EXPECT_EQ(sw, w);
    EXPECT_EQ(sh, h);
    EXPECT_TRUE(got == want) << "scene " << s.name << ": the program's shot differs from the drawn frame";
  }
}

TEST(Scenes, UnitBmpWritersShowTheScenes) {
  // Each unit's own BMP writer against the frame on the display: the 16-colour file pixel for
  // pixel (the cursors exist only on the display, so their strips are left out), the 256-colour
  // file with its 240 rows taken from screen rows Round(r * 199 / 239).
  const fs::path dir = fs::path(VORKAT_BINARY_DIR) / "scene-unit-bmp";
  fs::create_directories(dir);
  {
    Draw(AllScenes[0]);
    int w = 0, h = 0;
    std::vector<std::uint8_t> shown;
    Scenes::ShownRgb(w, h, shown);
    const std::string file = (dir / "vga.bmp").string();
    // The bounds are inclusive: 0..639 and 0..479 make the 640 x 480 image asserted below.
    VGAGraph::WinMinX = 0;
    VGAGraph::WinMinY = 0;
    VGAGraph::WinMaxX = 639;
    VGAGraph::WinMaxY = 479;
    ASSERT_TRUE(VGAGraph::BufferToBmp256(file));
    Close();
    int bw = 0, bh = 0;
    std::vector<std::uint8_t> bmp;
    ASSERT_TRUE(Scenes::ReadBmpRgb(file, bw, bh, bmp));
    ASSERT_EQ(bw, 640);
    ASSERT_EQ(bh, 480);
    auto underCursor = [](int x, int y) {
      // Two rectangles: 32 x 16 pixels from (600, 440), and 8 x 10 in the bottom right corner from
      // (632, 470).
      return (x >= 600 && x < 632 && y >= 440 && y < 456) || (x >= 632 && y >= 470);
    };
    std::size_t differ = 0, cursor = 0;
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) {
        const std::size_t i = (static_cast<std::size_t>(y) * 640 + x) * 3;
        const bool same = bmp[i] == shown[i] && bmp[i + 1] == shown[i + 1] && bmp[i + 2] == shown[i + 2];
        if (same) continue;
        if (underCursor(x, y))
          ++cursor;
        else
          ++differ;
      }
    EXPECT_EQ(differ, 0u) << "BufferToBmp256 differs from the shown frame (" << file << ")";
    // The two strips hold 512 + 80 = 592 pixels; more than 20 of them must differ, or the cursor
    // is missing from the display or was saved with the buffer.
    EXPECT_GT(cursor, 20u) << "the shown frame has the cursor, the buffer not";
  }
  {
    Draw(AllScenes[1]);
    int w = 0, h = 0;
    std::vector<std::uint8_t> shown;
    Scenes::ShownRgb(w, h, shown);
    const std::string file = (dir / "col.bmp").string();
    ColGraph::ScreenToBMP256(file);
    Close();
    int bw = 0, bh = 0;
    std::vector<std::uint8_t> bmp;
    ASSERT_TRUE(Scenes::ReadBmpRgb(file, bw, bh, bmp));
    ASSERT_EQ(bw, 320);
    ASSERT_EQ(bh, 240);
    for (int r = 0; r < 240; ++r) {
      // Spreads 200 screen rows over 240 image rows, so some repeat: r = 2 gives 1.67 and r = 3
      // gives 2.50 (just under the half), both row 2, while r = 239 gives the last row, 199.
      const int sy = static_cast<int>(Rtl::Round(r * 199.0 / 239.0));
      // A row is 320 pixels of 3 bytes, 960 in all.
      ASSERT_TRUE(std::equal(bmp.begin() + r * 960, bmp.begin() + (r + 1) * 960, shown.begin() + sy * 960))
          << "image row " << r << " is not screen row " << sy << " (" << file << ")";
    }
  }
}

// Both heaps are smaller than the need named in the expected text: 150000 against 155648, and
// 66000 against 66064. The output must match byte for byte, both lines included.
TEST(Scenes, TooSmallHeapStopsTheProgramWith203) {
  // The memory check of each screen, through the platform's --heap option.
  struct Case { const char* scene; const char* heap; std::string out; } cases[] = {
      {"vga", "150000",
       Rtl::Cp866ToUtf8(Rtl::CP("Не хватает памяти. Осталось всего 150000 байт.").View()) + "\n" +
           Rtl::Cp866ToUtf8(Rtl::CP("Всего для инициализации надо 155648 байт.").View()) + "\n"},
      {"col", "66000",
       Rtl::Cp866ToUtf8(Rtl::CP("Не хватает памяти. Осталось всего 66000 байт.").View()) + "\n" +
           Rtl::Cp866ToUtf8(Rtl::CP("Всего для инициализации надо 66064 байт.").View()) + "\n"},
  };
  const fs::path dir = fs::path(VORKAT_BINARY_DIR) / "scene-shots";
  fs::create_directories(dir);
  const fs::path script = dir / "heap.script", out = dir / "heap.txt";
  {
    std::ofstream f(script);
    // Ends a run that got past the memory check, so the test fails on the exit code instead of
    // waiting for the program's own time limit.
    f << "wait 3\nexit\n";
  }
  for (auto& c : cases) {
    const std::string cmd = "cd '" + std::string(VORKAT_GAME_DIR) + "' && '" + SCENES_PROGRAM + "' --headless '" +
                            script.string() + "' --heap " + c.heap + " " + c.scene + " > '" + out.string() + "'";
    const int rc = std::system(cmd.c_str());
    // std::system returns a wait status with the exit code in its second byte: 203 arrives as
    // 51968, and 51968 / 256 = 203.
    EXPECT_EQ(rc / 256, 203) << c.scene;
    std::ifstream f(out, std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(f)), {}), c.out) << c.scene;
  }
}

}  // namespace
