// Helpers of the blur tool's end-to-end tests: a scratch folder with the program and the font,
// 256-colour and 16-colour BMP files, reading BMP files back (pictures and screenshots) and
// the key sequences that work the file dialogs.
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

namespace TambloTest {

namespace fs = std::filesystem;

// A picture as colour codes, column by column.
struct Codes {
  int W = 0, H = 0;
  std::vector<std::uint8_t> Px;
  std::uint8_t At(int x, int y) const { return Px[static_cast<std::size_t>(x) * H + y]; }
};

// A BMP file as read back: palette indices row by row from the top, and the palette.
struct Bmp {
  int W = 0, H = 0, Bits = 0;
  std::vector<std::uint8_t> Rows;  // W*H indices, top row first
  std::uint8_t Pal[256][3] = {};   // R, G, B
  std::uint8_t Index(int x, int y) const { return Rows[static_cast<std::size_t>(y) * W + x]; }
  Codes AsCodes() const {
    Codes c{W, H, std::vector<std::uint8_t>(static_cast<std::size_t>(W) * H)};
    for (int x = 0; x < W; ++x)
      for (int y = 0; y < H; ++y) c.Px[static_cast<std::size_t>(x) * H + y] = Index(x, y);
    return c;
  }
};

inline std::vector<std::uint8_t> ReadAll(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

inline void Put16(std::vector<std::uint8_t>& b, unsigned v) {
  b.push_back(v & 0xFF);
  b.push_back((v >> 8) & 0xFF);
}
inline void Put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back((v >> (8 * i)) & 0xFF);
}
inline unsigned Get(const std::vector<std::uint8_t>& d, std::size_t at, int n) {
  unsigned v = 0;
  for (int i = n - 1; i >= 0; --i) v = (v << 8) | d.at(at + i);
  return v;
}

// An 8-bit BMP with the 8x8x4 palette in 8-bit form, so that file index c loads as code c.
inline void WriteBmp8(const fs::path& p, const Codes& c) {
  const unsigned row = (c.W + 3) & ~3u;
  std::vector<std::uint8_t> b{'B', 'M'};
  Put32(b, 1078 + row * c.H);
  Put32(b, 0);
  Put32(b, 1078);
  Put32(b, 40);
  Put32(b, c.W);
  Put32(b, c.H);
  Put16(b, 1);
  Put16(b, 8);
  for (int i = 0; i < 6; ++i) Put32(b, 0);
  for (int i = 0; i < 256; ++i) {
    b.push_back(static_cast<std::uint8_t>((i >> 6) * 85));
    b.push_back(static_cast<std::uint8_t>((((i >> 3) & 7) * 255 + 3) / 7));
    b.push_back(static_cast<std::uint8_t>(((i & 7) * 255 + 3) / 7));
    b.push_back(0);
  }
  for (int y = c.H - 1; y >= 0; --y) {
    for (int x = 0; x < c.W; ++x) b.push_back(c.At(x, y));
    for (unsigned k = c.W; k < row; ++k) b.push_back(0);
  }
  std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), b.size());
}

// A 4-bit BMP of 8x8 pixels (16 colours), which the blur tool does not take.
inline void WriteBmp4(const fs::path& p) {
  std::vector<std::uint8_t> b{'B', 'M'};
  Put32(b, 118 + 4 * 8);
  Put32(b, 0);
  Put32(b, 118);
  Put32(b, 40);
  Put32(b, 8);
  Put32(b, 8);
  Put16(b, 1);
  Put16(b, 4);
  for (int i = 0; i < 6; ++i) Put32(b, 0);
  for (int i = 0; i < 16; ++i) {
    b.push_back(static_cast<std::uint8_t>(i * 17));
    b.push_back(static_cast<std::uint8_t>(i * 17));
    b.push_back(static_cast<std::uint8_t>(255 - i * 17));
    b.push_back(0);
  }
  for (int i = 0; i < 32; ++i) b.push_back(static_cast<std::uint8_t>(i * 7));
  std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), b.size());
}

inline bool ReadBmp(const fs::path& p, Bmp& out) {
  const std::vector<std::uint8_t> d = ReadAll(p);
  if (d.size() < 54 || d[0] != 'B' || d[1] != 'M') return false;
  out.W = static_cast<int>(Get(d, 18, 4));
  out.H = static_cast<int>(Get(d, 22, 4));
  out.Bits = static_cast<int>(Get(d, 28, 2));
  if (out.Bits != 8) return false;
  const unsigned off = Get(d, 10, 4), row = (out.W + 3) & ~3u;
  if (d.size() < off + static_cast<std::size_t>(row) * out.H) return false;
  for (int i = 0; i < 256; ++i)
    for (int k = 0; k < 3; ++k) out.Pal[i][k] = d[54 + 4 * i + 2 - k];
  out.Rows.resize(static_cast<std::size_t>(out.W) * out.H);
  for (int y = 0; y < out.H; ++y)
    for (int x = 0; x < out.W; ++x)
      out.Rows[static_cast<std::size_t>(y) * out.W + x] = d[off + static_cast<std::size_t>(out.H - 1 - y) * row + x];
  return true;
}

// A picture with every level in use: a noise of colour codes.
inline Codes NoisePicture(int W, int H, std::uint32_t seed) {
  Codes c{W, H, std::vector<std::uint8_t>(static_cast<std::size_t>(W) * H)};
  for (auto& b : c.Px) {
    seed = seed * 134775813u + 1;
    b = static_cast<std::uint8_t>(seed >> 24);
  }
  return c;
}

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
