// Headless sessions of the game: a scratch copy of the ready game folder with the program, a
// script run in it, and what the run left (exit code, output, screenshots, files).
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "game/tests/race/gamefolder.h"
#include "platform/platform.h"

namespace GameSession {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

inline Bytes ReadAll(const fs::path& P) {
  std::ifstream F(P, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(F), {});
}

// An 8-bit BMP as a session's "shot" writes it: size and palette indices, top row first.
struct Shot {
  int W = 0, H = 0;
  std::vector<std::uint8_t> Px;
  std::vector<std::uint8_t> Pal;  // blue, green, red, 0 of each entry
  std::uint8_t At(int X, int Y) const { return Px[static_cast<std::size_t>(Y) * W + X]; }
  std::uint64_t Hash() const {
    std::uint64_t h = 1469598103934665603ull;
    for (std::uint8_t b : Px) h = (h ^ b) * 1099511628211ull;
    return h;
  }
};

inline bool ReadShot(const fs::path& P, Shot& S) {
  const Bytes B = ReadAll(P);
  if (B.size() < 1078 || B[0] != 'B' || B[1] != 'M') return false;
  auto U32 = [&](std::size_t i) { return B[i] | B[i + 1] << 8 | B[i + 2] << 16 | static_cast<std::uint32_t>(B[i + 3]) << 24; };
  S.W = static_cast<int>(U32(18));
  S.H = static_cast<int>(U32(22));
  const std::uint32_t Off = U32(10);
  const int Row = (S.W + 3) & ~3;
  if (B.size() < Off + static_cast<std::size_t>(Row) * S.H) return false;
  S.Pal.assign(B.begin() + 54, B.begin() + 1078);
  S.Px.resize(static_cast<std::size_t>(S.W) * S.H);
  for (int y = 0; y < S.H; ++y)
    for (int x = 0; x < S.W; ++x) S.Px[static_cast<std::size_t>(y) * S.W + x] = B[Off + static_cast<std::size_t>(S.H - 1 - y) * Row + x];
  return true;
}

// A scratch copy of the game folder (program, font, help, tracks, records, textures; empty
// players\ and SCRSHOTS\), removed at the end.
struct Scratch {
  fs::path Dir;
  int Code = -1;
  std::string Out, Err;

  explicit Scratch(const std::string& Name) {
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    Dir = fs::temp_directory_path() / ("vorkat-" + Name + "-" + std::to_string(stamp));
    fs::remove_all(Dir);
    GameFolder::CopyData(Dir);
    fs::copy_file(fs::path(VORKAT_GAME_DIR) / "vorkat", Dir / "vorkat");
  }
  ~Scratch() {
    std::error_code ec;
    if (!std::getenv("VORKAT_KEEP_SESSIONS")) fs::remove_all(Dir, ec);
  }
  // Runs the game headless with the script and the extra options; the exit code in Code.
  int Run(const std::string& Script, const std::string& Options = "") {
    std::ofstream(Dir / "session.txt") << Script;
    const std::string cmd = "cd '" + Dir.string() + "' && { ./vorkat --headless session.txt --shots . " + Options +
                            " >out.txt 2>err.txt; echo $? >rc.txt; }";
    if (std::system(cmd.c_str()) != 0) return -1;
    const Bytes o = ReadAll(Dir / "out.txt"), e = ReadAll(Dir / "err.txt");
    Out.assign(o.begin(), o.end());
    Err.assign(e.begin(), e.end());
    Code = -1;
    std::ifstream(Dir / "rc.txt") >> Code;
    return Code;
  }
  Shot Get(const std::string& Name) const {
    Shot s;
    EXPECT_TRUE(ReadShot(Dir / Name, s)) << Name;
    return s;
  }
  bool Has(const fs::path& P) const { return fs::exists(Dir / P); }
};

// Menu positions: a track-list row (0 the first), the buttons.
inline std::string ClickRow(int Row) { return "click 40 " + std::to_string(44 + 8 * Row) + "\nwait 2\n"; }
inline const char* const ClickStart = "click 560 60\n";
inline std::string Key(const std::string& K) { return "key " + K + "\nwait 2\n"; }

// The seed a driven run gets when its race starts Ticks ticks after the session's start (the
// run's seed is the time of day packed as the run time's Randomize packs it).
inline std::int32_t SeedAfter(int Ticks) {
  Platform::InitHeadless("", false);
  for (int i = 0; i < Ticks; ++i) Platform::WaitTickChange(Platform::Ticks());
  std::uint16_t h, m, s, c;
  Platform::GetTime(h, m, s, c);
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(h) << 24 | static_cast<std::uint32_t>(m) << 16 |
                                   static_cast<std::uint32_t>(s) << 8 | c);
}

}  // namespace GameSession
