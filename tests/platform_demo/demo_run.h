// Running the demo program and reading what it leaves behind.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace DemoRun {

inline std::string ReadText(const std::string& Path) {
  std::ifstream f(Path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

inline std::vector<std::uint8_t> ReadBytes(const std::string& Path) {
  std::string s = ReadText(Path);
  return std::vector<std::uint8_t>(s.begin(), s.end());
}

// Runs a shell command line; gives the exit code (-1 when it did not exit normally).
inline int Shell(const std::string& Line) {
  int st = std::system(Line.c_str());
  return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

// The 8-bit form of a 6-bit DAC component, as the display shows it.
inline int To8(int C6) { return (C6 * 255 * 2 + 63) / 126; }

}  // namespace DemoRun
