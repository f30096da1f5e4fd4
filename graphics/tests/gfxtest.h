// Helpers of the graphics tests.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace GfxTest {

using Pixels = std::set<std::pair<int, int>>;

// Files a test writes go to a folder of the build tree, not into the game folder.
inline void ToScratch() {
  const std::filesystem::path dir = std::filesystem::path(VORKAT_BINARY_DIR) / "graphics-scratch";
  std::filesystem::create_directories(dir);
  std::filesystem::current_path(dir);
}

inline std::vector<unsigned char> ReadAll(const std::string& Name) {
  std::ifstream f(Name, std::ios::binary);
  return std::vector<unsigned char>((std::istreambuf_iterator<char>(f)), {});
}

}  // namespace GfxTest
