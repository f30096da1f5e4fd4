// What the controls demo's tests share: running a shell line, reading files, a help file for the
// demo, and the 16-colour palette as the display shows it.
#pragma once

#include <sys/wait.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace DemoFiles {

inline std::string ReadText(const std::string& Path) {
  std::ifstream f(Path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

inline void WriteText(const std::string& Path, const std::string& Text) {
  std::ofstream f(Path, std::ios::binary);
  f << Text;
}

inline int Shell(const std::string& Line) {
  const int st = std::system(Line.c_str());
  return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

// Two topics in CP866: "Первая тема", "Вторая тема".
inline std::string HelpText() {
  return "\x8F\xA5\xE0\xA2\xA0\xEF \xE2\xA5\xAC\xA0\r\n\x82\xE2\xAE\xE0\xA0\xEF \xE2\xA5\xAC\xA0\r\n-\r\n"
         "first topic line 1\r\nline 2\r\n-\r\nsecond topic\r\n";
}

// The 8-bit red, green and blue of colour C of the standard 16-colour set.
inline void Rgb16(int C, int& R, int& G, int& B) {
  static const int r6[16] = {0, 0, 0, 0, 42, 42, 42, 42, 21, 21, 21, 21, 63, 63, 63, 63};
  static const int g6[16] = {0, 0, 42, 42, 0, 0, 21, 42, 21, 21, 63, 63, 21, 21, 63, 63};
  static const int b6[16] = {0, 42, 0, 42, 0, 42, 0, 42, 21, 63, 21, 63, 21, 63, 21, 63};
  auto to8 = [](int c) { return (c * 255 * 2 + 63) / 126; };
  R = to8(r6[C]);
  G = to8(g6[C]);
  B = to8(b6[C]);
}

}  // namespace DemoFiles
