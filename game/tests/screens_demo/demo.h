// The screens demo in a scratch folder holding the game's font: headless sessions and the
// window session share it.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace DemoTest {

namespace fs = std::filesystem;

inline std::string ReadText(const fs::path& P) {
  std::ifstream f(P, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

inline std::uint64_t Fnv(const std::string& Bytes) {
  std::uint64_t h = 1469598103934665603ull;
  for (unsigned char b : Bytes) h = (h ^ b) * 1099511628211ull;
  return h;
}

// The information screen's shot, as the in-process test pins it.
constexpr std::uint64_t InfoShotHash = 4640449456660685992ull;

struct Scratch {
  fs::path Dir;
  explicit Scratch(const std::string& Name) {
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    Dir = fs::temp_directory_path() / ("screens-demo-" + Name + "-" + std::to_string(stamp));
    fs::remove_all(Dir);
    fs::create_directories(Dir);
    fs::copy_file(fs::path(VORKAT_GAME_DIR) / "stand8x8.fnt", Dir / "stand8x8.fnt");
  }
  ~Scratch() {
    std::error_code ec;
    fs::remove_all(Dir, ec);
  }
  // Runs the demo headless: its exit code, standard output in Out.
  int Run(const std::string& What, const std::string& Script, std::string& Out) const {
    std::ofstream(Dir / "session.txt") << Script;
    fs::remove(Dir / "rc.txt");
    const std::string cmd = "cd '" + Dir.string() + "' && { '" SCREENS_DEMO "' --headless session.txt --shots . " +
                            What + " >out.txt 2>err.txt; echo $? >rc.txt; }";
    if (std::system(cmd.c_str()) != 0) return -1;
    Out = ReadText(Dir / "out.txt");
    int rc = -1;
    std::ifstream(Dir / "rc.txt") >> rc;
    return rc;
  }
};

}  // namespace DemoTest
