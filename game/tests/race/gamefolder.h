// A copy of the ready game folder's data (font, help, tracks, records, textures; empty folders
// players and SCRSHOTS) in a folder of its own, for the sessions and the benchmark.
#pragma once

#include <filesystem>

namespace GameFolder {

inline void CopyData(const std::filesystem::path& To) {
  namespace fs = std::filesystem;
  const fs::path Game(VORKAT_GAME_DIR);
  fs::create_directories(To);
  for (const char* f : {"stand8x8.fnt", "vorkat.f1"}) fs::copy_file(Game / f, To / f);
  for (const char* d : {"maps", "records", "textures"}) {
    fs::create_directories(To / d);
    for (const auto& e : fs::directory_iterator(Game / d))
      if (e.is_regular_file()) fs::copy_file(e.path(), To / d / e.path().filename());
  }
  fs::create_directories(To / "players");
  fs::create_directories(To / "SCRSHOTS");
}

}  // namespace GameFolder
