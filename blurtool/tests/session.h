// Helpers of the blur tool's end-to-end tests: a scratch folder with the program and the font,
// the key sequences that work the file dialogs, and what a screenshot shows.
#pragma once

#include <gtest/gtest.h>

#include "blurtool/blur.h"
#include "blurtool/tests/bmpfiles.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace TambloTest {

// A scratch folder holding a copy of the program and the font; removed at the end.
struct Scratch {
  fs::path Dir;
  explicit Scratch(const std::string& Name) {
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    Dir = fs::temp_directory_path() / ("tamblo-" + Name + "-" + std::to_string(stamp));
    fs::remove_all(Dir);
    fs::create_directories(Dir);
    fs::copy_file(fs::path(VORKAT_GAME_DIR) / "stand8x8.fnt", Dir / "stand8x8.fnt");
    fs::copy_file(fs::path(VORKAT_GAME_DIR) / "tamblo", Dir / "tamblo");
  }
  ~Scratch() {
    std::error_code ec;
    fs::remove_all(Dir, ec);
  }
  // Runs the program headless with the script; returns its exit code, standard output in Out.
  int Run(const std::string& Script, std::string* Out = nullptr) const {
    std::ofstream(Dir / "session.txt") << Script;
    fs::remove(Dir / "rc.txt");
    const std::string cmd = "cd '" + Dir.string() +
                            "' && { ./tamblo --headless session.txt --shots . >out.txt 2>err.txt; echo $? >rc.txt; }";
    if (std::system(cmd.c_str()) != 0) return -1;
    if (Out) {
      const auto o = ReadAll(Dir / "out.txt");
      Out->assign(o.begin(), o.end());
    }
    int rc = -1;
    std::ifstream(Dir / "rc.txt") >> rc;
    return rc;
  }
  Bmp Shot(const std::string& Name) const {
    Bmp b;
    EXPECT_TRUE(ReadBmp(Dir / Name, b)) << Name;
    return b;
  }
};

// Key sequences. A key waits two ticks so that no poll sees two keys at once.
// The picture blurred by the plain one-thread loop: what a session's blur must give.
inline Codes Blurred(const Codes& c, int R, double S, bool Tor) {
  Codes out = c;
  Tamblo::TBlurArgs a;
  a.Src = c.Px.data();
  a.Dst = out.Px.data();
  a.W = c.W;
  a.H = c.H;
  a.R_ = R;
  a.S = S;
  a.Tor = Tor;
  Tamblo::BlurPlain(a);
  return out;
}

inline std::string Key(const std::string& K) { return "key " + K + "\nwait 2\n"; }
// The file name edit of a file dialog: "NEW" removed, Name typed, Enter.
inline std::string TypeName(const std::string& Name) {
  std::string s = Key("Del") + Key("Del") + Key("Del");
  for (char c : Name) s += Key(std::string(1, c));
  return s + Key("Enter") + "wait 3\n";
}
inline std::string Open(const std::string& Name) { return Key("F3") + "wait 2\n" + TypeName(Name); }
inline std::string SaveAs(const std::string& Name) { return Key("Alt+A") + "wait 2\n" + TypeName(Name); }
inline std::string Shot(const std::string& Name) { return "wait 2\nshot " + Name + "\n"; }

// Screen colours of the 16-colour screenshots (the shot's index is the colour).
constexpr int White = 15, Yellow = 14, Grey = 7, Black = 0;

// Which message box a 16-colour screenshot shows. The frames are centred, 200 or 400 pixels
// wide (left edge at x = 220 or 120); the buttons' top row is 38 rows above the frame's bottom:
// OK alone spans x = 293..348, yes/no start at x = 273, yes/no/cancel at x = 197.
enum class Box { None, OK200, YesNo200, OK400, YesNoCancel400 };
inline Box BoxOn(const Bmp& s) {
  if (s.W != 640 || s.H != 480) return Box::None;
  auto edge = [&](int x) {
    return s.Index(x, 230) == White && s.Index(x, 240) == White && s.Index(x, 250) == White;
  };
  const int left = edge(120) ? 120 : edge(220) ? 220 : 0;
  if (left == 0) return Box::None;
  int bottom = 240;
  while (bottom + 1 < 480 && s.Index(left, bottom + 1) == White) ++bottom;
  const int row = bottom - 38;
  if (left == 220) return s.Index(280, row) == Yellow ? Box::YesNo200 : Box::OK200;
  return s.Index(200, row) == Yellow ? Box::YesNoCancel400 : Box::OK400;
}
inline const char* NameOf(Box b) {
  const char* n[] = {"none", "OK 200", "yes/no 200", "OK 400", "yes/no/cancel 400"};
  return n[static_cast<int>(b)];
}

}  // namespace TambloTest
