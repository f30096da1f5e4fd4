// In-process runs of the editor's two modal screens (the model editor, the settings dialog) on
// the headless screen, in a scratch game folder: the editor started as the program starts it,
// its main screen drawn behind, then the screen's passes played from a script.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "blurtool/tests/bmpfiles.h"
#include "controls/vgactrls.h"
#include "editor/zemlor.h"
#include "graphics/vgagraph.h"
#include "pictures/tests/pictest.h"
#include "platform/platform.h"
#include "runtime/rtl.h"
#include "track/models.h"

namespace ModalTest {

namespace fs = std::filesystem;
using Models::Map;

// Script pieces: a key and its pass, the mouse in passes of their own.
inline std::string Key(const std::string& K) { return "key " + K + "\nwait 2\n"; }
inline std::string Move(int X, int Y) { return "move " + std::to_string(X) + " " + std::to_string(Y) + "\nwait 1\n"; }
inline std::string Press(const char* B = "left") { return std::string("press ") + B + "\nwait 1\n"; }
inline std::string Release(const char* B = "left") { return std::string("release ") + B + "\nwait 1\n"; }
inline std::string Click(int X, int Y, const char* B = "left") { return Move(X, Y) + Press(B) + Release(B); }
inline std::string Type(const std::string& Utf8) {
  std::string s;
  for (std::size_t i = 0; i < Utf8.size();) {
    std::size_t n = 1;
    const unsigned char c = static_cast<unsigned char>(Utf8[i]);
    if (c >= 0xF0) n = 4; else if (c >= 0xE0) n = 3; else if (c >= 0xC0) n = 2;
    s += Key(Utf8.substr(i, n));
    i += n;
  }
  return s;
}

inline void WriteBytes(const fs::path& P, const std::vector<std::uint8_t>& B) {
  std::ofstream(P, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(B.data()),
                                                               static_cast<std::streamsize>(B.size()));
}

// A texture file of W x H pixels of colour C.
inline std::vector<std::uint8_t> Texture(int W, int H, std::uint8_t C = 9) {
  pictest::TBmp B;
  B.X = W;
  B.Y = H;
  B.Sig = "TX";
  B.Rows.assign(static_cast<std::size_t>(H), pictest::Bytes(static_cast<std::size_t>(W), C));
  return B.Make();
}

// A game folder of its own: maps\ (the current folder, with the font and the help texts) and
// textures\ beside it.
struct GameFolder {
  fs::path Root;
  explicit GameFolder(const std::string& Name) {
    Root = fs::path(VORKAT_BINARY_DIR) / "modaltmp" / Name;
    fs::remove_all(Root);
    fs::create_directories(Root / "maps");
    fs::create_directories(Root / "textures");
    for (const char* f : {"stand8x8.fnt", "maps/Model_ed.f1", "maps/Zemlor.f1"})
      fs::copy_file(fs::path(VORKAT_GAME_DIR) / f, Maps() / fs::path(f).filename());
  }
  ~GameFolder() {
    std::error_code ec;
    fs::remove_all(Root, ec);
  }
  fs::path Maps() const { return Root / "maps"; }
  fs::path Textures() const { return Root / "textures"; }
};

// The DOS name of a host folder, ending with "\".
inline Rtl::String DosFolder(const fs::path& P) {
  std::string S = "C:" + P.string() + "/";
  for (char& c : S)
    if (c == '/') c = '\\';
  return Rtl::String(S);
}

inline std::string Wait(int N) { return "wait " + std::to_string(N) + "\n"; }

// A drag from (X1, Y1) to (X2, Y2) through the middle.
inline std::string Drag(int X1, int Y1, int X2, int Y2) {
  return Move(X1, Y1) + Press() + Move((X1 + X2) / 2, (Y1 + Y2) / 2) + Move(X2, Y2) + Release();
}
// The open dialog's name edit: its text removed, Name typed, Enter.
inline std::string OpenName(const std::string& Name) {
  std::string s = Wait(2) + Key("Del") + Key("Del") + Key("Del");
  for (char c : Name) s += Key(std::string(1, c));
  return s + Key("Enter") + Wait(3);
}

// The model editor: the middle of row I of the model list, the name edit.
inline int Row(int I) { return 50 + 11 + 8 * I + 4; }
const int ListX = 100, EditX = 100, EditY = 334;
// Centre of the model view's cell (column CX, row CZ): the node (CX, Level, CZ).
inline int CellX(int CX) { return 195 + 26 * CX + 13; }
inline int CellY(int CZ) { return 30 + 26 * CZ + 13; }
inline std::string DragCells(int AX, int AZ, int BX, int BZ) { return Drag(CellX(AX), CellY(AZ), CellX(BX), CellY(BZ)); }

// The settings dialog: the middle of row I of either texture list, the lists' columns.
inline int RowY(int I) { return 180 + 11 + 8 * I + 4; }
const int TexturesX = 190, PicturesX = 320;

// 16x16x16 node of a segment: high nibbles node A, low nibbles node B.
inline Models::T3DPoint Seg(int AX, int AY, int AZ, int BX, int BY, int BZ) {
  return {static_cast<Rtl::Byte>(AX * 16 + BX), static_cast<Rtl::Byte>(AY * 16 + BY),
          static_cast<Rtl::Byte>(AZ * 16 + BZ)};
}

inline std::vector<std::uint32_t> Segments(int Model) {
  std::vector<std::uint32_t> r;
  const Models::T3DModel& M = Map.DataM->Models[Model];
  for (int k = 0; k < M.Count; ++k) r.push_back(M.Lines[k].X << 16 | M.Lines[k].Y << 8 | M.Lines[k].Z);
  return r;
}
inline std::uint32_t Packed(Models::T3DPoint P) { return P.X << 16 | P.Y << 8 | P.Z; }

// A model library file ("d3d"): count, then each model's name, segment count and segments.
struct TModelFile {
  struct Model {
    std::string Name;  // CP866
    std::vector<Models::T3DPoint> Lines;
  };
  std::vector<Model> Models_;
  std::vector<std::uint8_t> Bytes() const {
    std::vector<std::uint8_t> b{static_cast<std::uint8_t>(Models_.size())};
    for (const Model& m : Models_) {
      b.push_back(static_cast<std::uint8_t>(m.Name.size()));
      b.insert(b.end(), m.Name.begin(), m.Name.end());
      b.push_back(static_cast<std::uint8_t>(m.Lines.size()));
      for (auto l : m.Lines) b.insert(b.end(), {l.X, l.Y, l.Z});
    }
    return b;
  }
};

// The editor started in a scratch game folder (maps\ current, textures\ beside it) with an
// empty map, its main screen drawn: what the model editor and the settings dialog run over.
class Modal : public ::testing::Test {
 protected:
  GameFolder G{::testing::UnitTest::GetInstance()->current_test_info()->name()};
  fs::path Home;
  bool Started = false;
  Rtl::Longint HeapAtStart = 0;

  void SetUp() override {
    Home = fs::current_path();
    fs::current_path(G.Maps());
  }
  void TearDown() override {
    Stop();
    fs::current_path(Home);
  }
  void Stop() {
    if (!Started) return;
    Zemlor::Done();
    Started = false;
  }
  // A fresh editor playing Script. The script must end the screen under test: when it runs out
  // first, the headless platform ends the test process (exit code 3), so a screen that never
  // closes fails at once instead of hanging.
  void Start(const std::string& Script) {
    Stop();
    Models::FreeMap();
    Platform::InitHeadless(Script + Wait(20), true);
    Zemlor::StartUnits();
    Zemlor::Init();
    Zemlor::Path = DosFolder(G.Maps());
    Zemlor::SetUpControls();
    Zemlor::Screen();
    HeapAtStart = Rtl::MemAvail();
    Started = true;
  }
  // Passes of the model editor until it closes.
  void RunEditor(Rtl::Integer Index) { Zemlor::RunModelEditor(Index); }
  // N passes of the model editor after Enter.
  void Passes(int N) {
    for (int i = 0; i < N && !Zemlor::ModelEditor::CanClose; ++i) Zemlor::ModelEditor::Pass();
  }
};

// A library of N models named "m1".."mN" with one segment each.
inline void FillLibrary(int N) {
  Models::TModels& L = *Map.DataM;
  L.Count = static_cast<Rtl::Byte>(N);
  for (int i = 0; i < N; ++i) {
    char name[8];
    std::snprintf(name, sizeof name, "m%d", i + 1);
    L.Models[i].Name = Rtl::String15(name);
    L.Models[i].Count = 1;
    L.Models[i].Lines[0] = Seg(i, 0, 0, i, 0, 1);
  }
}

// Pixel colour of the drawing buffer.
inline int Px(int X, int Y) { return VGAGraph::GetPixel(static_cast<Rtl::Integer>(X), static_cast<Rtl::Integer>(Y)); }

// 64-bit FNV-1a of the buffer's pixels in a rectangle (inclusive).
inline std::uint64_t Hash(int X1, int Y1, int X2, int Y2) {
  std::uint64_t h = 1469598103934665603ull;
  for (int y = Y1; y <= Y2; ++y)
    for (int x = X1; x <= X2; ++x) {
      h ^= static_cast<std::uint64_t>(Px(x, y));
      h *= 1099511628211ull;
    }
  return h;
}

// Whether a shot shows the message box of Answer(Text, qOK, Width): its lines in its frame.
inline bool ShowsMessage(const fs::path& Shot, const std::string& Text, int Width) {
  TambloTest::Bmp b;
  if (!TambloTest::ReadBmp(Shot, b)) return false;
  Rtl::String lines[9];
  const int m = VGACtrls::WrapQuestion(Rtl::String(Text), static_cast<Rtl::Integer>(Width), lines);
  const int X1 = 320 - Width / 2, X2 = 320 + Width / 2, Y1 = 239 - 34 - 4 * m;
  VGAGraph::Bar(static_cast<Rtl::Integer>(X1 + 3), static_cast<Rtl::Integer>(Y1 + 3),
                static_cast<Rtl::Integer>(X2 - 3), static_cast<Rtl::Integer>(Y1 + 20 + 8 * m + 1), 0);
  for (int k = 0; k < m; ++k)
    VGACtrls::MidTextXY(320, static_cast<Rtl::Integer>(Y1 + 20 + 8 * k), lines[k], 14);
  for (int y = Y1 + 3; y <= Y1 + 20 + 8 * m + 1; ++y)
    for (int x = X1 + 3; x <= X2 - 3; ++x)
      if (b.Index(x, y) != Px(x, y)) return false;
  return true;
}

}  // namespace ModalTest
