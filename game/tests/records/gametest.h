// Shared set-up of the game's record and player tests: a folder of the test's own, a headless
// session with a script, the 16-colour screen with the game's font, the map tables, the record
// headers and the command buffers at the program's start values.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "bus/busobj.h"
#include "controls/vgactrls.h"
#include "game/vorkat.h"
#include "graphics/vgagraph.h"
#include "platform/platform.h"
#include "track/models.h"
#include "track/testmaps/testmaps.h"

namespace GameTest {

namespace fs = std::filesystem;

// Each test works in an empty folder of its own (tests run in parallel).
inline void EnterWorkDir() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "all";
  const auto dir = fs::path(VORKAT_BINARY_DIR) / "gametmp" / name;
  fs::current_path(VORKAT_BINARY_DIR);
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::current_path(dir);
}

// A fresh program: script, every unit's start values, the game's copies, the screen and font,
// the map tables (emptied), the three headers and the two command buffers.
inline void Start(std::string_view Script = "") {
  EnterWorkDir();
  Platform::InitHeadless(Script, false);
  VGAGraph::UnitInit();
  VGACtrls::UnitInit();
  VGACtrls::Copy = Rtl::TProgram::Game;
  Models::Copy = Rtl::TProgram::Game;
  TestMaps::Begin();
  BusObj::UnitInit();
  Vorkat::UnitInit();
  if (!Vorkat::Gamer) Vorkat::AllocRecords();
  *Vorkat::Gamer = Vorkat::TRecord{};
  *Vorkat::Racer = Vorkat::TRecord{};
  *Vorkat::TrRacer = Vorkat::TRecord{};
  Vorkat::TrRacer->Bus = 5;
  // The bus unit's start values drop the buffers' pointers: the test program's two stay for
  // all its tests.
  static BusObj::TComandHistory* const gamerBuf =
      static_cast<BusObj::TComandHistory*>(Rtl::GetMem(BusObj::ComandHistorySize));
  static BusObj::TComandHistory* const racerBuf =
      static_cast<BusObj::TComandHistory*>(Rtl::GetMem(BusObj::ComandHistorySize));
  BusObj::GamerBuf = gamerBuf;
  BusObj::RacerBuf = racerBuf;
  VGAGraph::InitGraph(VGAGraph::VGA_640X480);
  VGAGraph::ReadCharTable(VORKAT_BINARY_DIR "/game/stand8x8.fnt");
  VGAGraph::ClearBuffer();
}

inline std::string C(std::string_view Utf8) { return Rtl::Utf8ToCp866(Utf8); }
inline Rtl::String S(std::string_view V) { return Rtl::String(V); }

// Host files of the test's folder.
inline void WriteBytes(const std::string& Host, const std::vector<Rtl::Byte>& B) {
  fs::create_directories(fs::path(Host).parent_path().empty() ? fs::path(".") : fs::path(Host).parent_path());
  std::FILE* f = std::fopen(Host.c_str(), "wb");
  ASSERT_TRUE(f) << Host;
  if (!B.empty()) std::fwrite(B.data(), 1, B.size(), f);
  std::fclose(f);
}
inline std::vector<Rtl::Byte> ReadBytes(const std::string& Host) {
  std::vector<Rtl::Byte> b;
  std::FILE* f = std::fopen(Host.c_str(), "rb");
  if (!f) return b;
  int c;
  while ((c = std::fgetc(f)) != EOF) b.push_back(static_cast<Rtl::Byte>(c));
  std::fclose(f);
  return b;
}

// A record file Name of the loaded map (its four files) with Gamer's header (Takts := the number
// of commands unless Takts >= 0, the seed and weather given) and the commands behind it; Late:
// the header one command after its place.
inline void WriteRecordFile(const std::string& Name, const std::vector<BusObj::TComand>& Cmds, Rtl::Byte Model,
                            Rtl::Longint Seed, BusObj::TWeather W, Rtl::Longint Takts = -1,
                            bool Late = false) {
  ASSERT_TRUE(TestMaps::Save(Name)) << Name;
  Vorkat::Gamer->Takts = Takts >= 0 ? Takts : static_cast<Rtl::Longint>(Cmds.size());
  Vorkat::Gamer->Name = "Tester";
  Vorkat::Gamer->Bus = Model;
  BusObj::Bus.StartRan = Seed;
  const BusObj::TWeather kept = BusObj::Weather;
  BusObj::Weather = W;
  Rtl::Assign(Models::F, Name);
  Rtl::Reset(Models::F, 1);
  Rtl::Seek(Models::F, Rtl::FileSize(Models::F));
  if (Late) {  // one command of an earlier stream before the header
    const Rtl::Byte junk[4] = {1, 2, 3, 4};
    Rtl::BlockWrite(Models::F, junk, 4);
  }
  Vorkat::WriteRecord();
  for (const BusObj::TComand& c : Cmds) {
    Rtl::Byte b[4];
    BusObj::EncodeComand(c, b);
    Rtl::BlockWrite(Models::F, b, 4);
  }
  Rtl::Close(Models::F);
  ASSERT_EQ(Rtl::IOResult(), 0);
  BusObj::Weather = kept;
}

// The record Name as the opponent, as the menu chooses it.
inline void ChooseOpponent(const std::string& Name) {
  Rtl::Longint at = 0;
  ASSERT_TRUE(Vorkat::ReadRecordFile(S(Name), at)) << Name << " " << Vorkat::RRResult;
  *Vorkat::TrRacer = *Vorkat::Racer;
  Vorkat::OppFileName = Name;
  Vorkat::opponentSeek = Vorkat::RecSeek();
}

// FNV-1a of what the display shows.
inline std::uint64_t ScreenHash() {
  std::vector<std::uint8_t> px;
  int w = 0, h = 0;
  Platform::Snapshot(px, w, h);
  std::uint64_t x = 1469598103934665603ull;
  for (std::uint8_t p : px) x = (x ^ p) * 1099511628211ull;
  return x;
}

}  // namespace GameTest
