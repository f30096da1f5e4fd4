// The scenes of both screens against their golden hashes, and the scene program's own shots
// (headless, through a script) against the same pictures.
#include <gtest/gtest.h>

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
#include "tests/scenes/scene.h"

namespace fs = std::filesystem;

namespace {

struct Scene {
  const char* name;
  void (*draw)();
};
const Scene AllScenes[] = {{"vga", Scenes::DrawVga}, {"col", Scenes::DrawCol}, {"font", Scenes::DrawFontSheet}};

const std::string FixtureFile = std::string(VORKAT_SOURCE_DIR) + "/tests/scenes/fixtures/hashes.txt";

std::map<std::string, std::string> Fixtures() {
  std::map<std::string, std::string> m;
  std::ifstream f(FixtureFile);
  std::string name, hash;
  while (f >> name >> hash) m[name] = hash;
  return m;
}

// Draws a scene from the start values in a fresh headless display.
void Draw(const Scene& s) {
  Platform::InitHeadless("", false);
  fs::current_path(VORKAT_GAME_DIR);
  ColGraph::Copy = Rtl::TProgram::Game;
  ColGraph::UnitInit();
  VGAGraph::UnitInit();
  s.draw();
}

void Close() {
  if (ColGraph::Buffer) ColGraph::CloseGraph();
  if (VGAGraph::Buffer[0]) VGAGraph::CloseGraph();
}

TEST(Scenes, FramesMatchTheirGoldenHashes) {
  // VORKAT_UPDATE_SCENES=1 writes the hashes of this build as the new fixtures.
  const bool update = std::getenv("VORKAT_UPDATE_SCENES") != nullptr;
  auto want = Fixtures();
  std::map<std::string, std::string> got;
  for (const auto& s : AllScenes) {
    Draw(s);
    got[s.name] = Scenes::Hex(Scenes::ShownHash());
    int w, h;
    std::vector<std::uint8_t> rgb;
    Scenes::ShownRgb(w, h, rgb);
    Scenes::WritePpm(std::string(VORKAT_BINARY_DIR) + "/scene-" + s.name + ".ppm", w, h, rgb);
    Close();
    if (!update) {
      EXPECT_EQ(got[s.name], want[s.name]) << "scene " << s.name << " (picture in scene-" << s.name << ".ppm)";
    }
  }
  if (update) {
    std::ofstream f(FixtureFile);
    for (auto& [n, v] : got) f << n << " " << v << "\n";
  }
}

TEST(Scenes, SameSceneTwiceGivesTheSameFrame) {
  // Nothing in a scene depends on state left by an earlier one.
  for (const auto& s : AllScenes) {
    Draw(s);
    const auto first = Scenes::ShownHash();
    Close();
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
    f << "wait 3\nexit\n";
  }
  for (auto& c : cases) {
    const std::string cmd = "cd '" + std::string(VORKAT_GAME_DIR) + "' && '" + SCENES_PROGRAM + "' --headless '" +
                            script.string() + "' --heap " + c.heap + " " + c.scene + " > '" + out.string() + "'";
    const int rc = std::system(cmd.c_str());
    EXPECT_EQ(rc / 256, 203) << c.scene;
    std::ifstream f(out, std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(f)), {}), c.out) << c.scene;
  }
}

}  // namespace
