// Helpers of the editor's tests: a scratch game folder (maps\ with the font, textures\ with two
// known textures), script pieces that work the mouse, and reading the four files of a map.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "blurtool/tests/session.h"

namespace ZemlorTest {

namespace fs = std::filesystem;
using TambloTest::Key;
using TambloTest::TypeName;

// A texture file: a 256-colour BMP of W x H whose signature is "TX".
inline void WriteTexture(const fs::path& P, int W, int H) {
  TambloTest::WriteBmp8(P, TambloTest::NoisePicture(W, H, static_cast<std::uint32_t>(W * 131 + H)));
  std::fstream f(P, std::ios::in | std::ios::out | std::ios::binary);
  f.write("TX", 2);
}

// A game folder of its own: maps\ (the current folder of the editor, with the font and, when
// asked, the program), textures\ with brick.txr (64 x 64) and wide.txr (128 x 32).
struct GameFolder {
  fs::path Root;
  explicit GameFolder(const std::string& Name, bool WithProgram = false) {
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    Root = fs::temp_directory_path() / ("zemlor-" + Name + "-" + std::to_string(stamp));
    fs::remove_all(Root);
    fs::create_directories(Root / "maps");
    fs::create_directories(Root / "textures");
    fs::copy_file(fs::path(VORKAT_GAME_DIR) / "stand8x8.fnt", Maps() / "stand8x8.fnt");
    if (WithProgram) fs::copy_file(fs::path(VORKAT_GAME_DIR) / "maps" / "zemlor", Maps() / "zemlor");
    WriteTexture(Root / "textures" / "brick.txr", 64, 64);
    WriteTexture(Root / "textures" / "wide.txr", 128, 32);
  }
  ~GameFolder() {
    std::error_code ec;
    fs::permissions(Maps(), fs::perms::all, ec);
    fs::remove_all(Root, ec);
  }
  fs::path Maps() const { return Root / "maps"; }
  // The four files of a map in maps\ by its base name: map file, D3D, RCM, RCT.
  std::vector<std::vector<std::uint8_t>> Four(const std::string& Base) const {
    std::vector<std::vector<std::uint8_t>> r;
    for (const char* e : {".rc", ".D3D", ".RCM", ".RCT"}) r.push_back(TambloTest::ReadAll(Maps() / (Base + e)));
    return r;
  }
};

// Mouse pieces of a script: each step in a pass of its own.
inline std::string Move(int X, int Y) { return "move " + std::to_string(X) + " " + std::to_string(Y) + "\nwait 1\n"; }
inline std::string Press(const char* B = "left") { return std::string("press ") + B + "\nwait 1\n"; }
inline std::string Release(const char* B = "left") { return std::string("release ") + B + "\nwait 1\n"; }
inline std::string Click(int X, int Y, const char* B = "left") { return Move(X, Y) + Press(B) + Release(B); }
// A drag from (X1, Y1) to (X2, Y2) through the middle.
inline std::string Drag(int X1, int Y1, int X2, int Y2, const char* B = "left") {
  return Move(X1, Y1) + Press(B) + Move((X1 + X2) / 2, (Y1 + Y2) / 2) + Move(X2, Y2) + Release(B);
}
// Alt+A, the name typed into the save dialog, Enter.
inline std::string SaveAs(const std::string& Name) { return Key("Alt+A") + "wait 2\n" + TypeName(Name); }

}  // namespace ZemlorTest
