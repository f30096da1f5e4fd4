// Helpers of the graphics tests.
#pragma once

#include <sys/resource.h>

#include <csignal>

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

// Runs Fn with the host's file size limit at Bytes (a full disk for every file written then);
// the signal the limit sends is ignored, so writes just fail.
template <typename Fn>
auto WithFileLimit(unsigned long Bytes, Fn F) {
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  rlimit small = old;
  small.rlim_cur = Bytes;
  auto oldSig = signal(SIGXFSZ, SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &small);
  auto r = F();
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, oldSig);
  return r;
}

}  // namespace GfxTest
