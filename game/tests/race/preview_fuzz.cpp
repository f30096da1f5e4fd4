// Fuzz target: the menu's preview of one file of any bytes, as a record below the separator: the
// track read from it and its plan view, the result block or "  Нет результатов!", and then the
// same file as the opponent (its block beside the record's). Input byte 0 bit 0: the file is a
// track above the separator instead (no record header is read).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "game/vorkat.h"
#include "platform/platform.h"

namespace {

namespace fs = std::filesystem;

// Each input is looked at in a folder of the target's own (with the game's font), entered and
// left again, so that paths relative to where the fuzzer started (its corpus) still work.
struct TInDir {
  fs::path Back;
  explicit TInDir(const fs::path& Dir) : Back(fs::current_path()) { fs::current_path(Dir); }
  ~TInDir() { fs::current_path(Back); }
};

const fs::path& OwnDir() {
  static const fs::path Dir = [] {
    const fs::path d = fs::temp_directory_path() / ("vorkat-preview-fuzz-" + std::to_string(::getpid()));
    fs::create_directories(d);
    std::error_code ec;
    fs::copy_file(fs::path(VORKAT_GAME_DIR) / "stand8x8.fnt", d / "stand8x8.fnt", fs::copy_options::overwrite_existing,
                  ec);
    return d;
  }();
  return Dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  const TInDir In(OwnDir());
  static bool Started = false;
  if (!Started) {
    Platform::InitHeadless("", false);
    Vorkat::StartUnits();
    Vorkat::Init();
    Started = true;
  }
  if (Size < 1) return 0;
  std::ofstream("fzprev.rcr", std::ios::binary)
      .write(reinterpret_cast<const char*>(Data + 1), static_cast<std::streamsize>(Size - 1));
  const bool Record = (Data[0] & 1) == 0;
  Vorkat::FileName = Rtl::String("fzprev.rcr");
  Vorkat::TrRacer->Bus = 5;
  const bool Read = Vorkat::ShowPreview(Record, true);
  if (Read && !Record) __builtin_trap();
  if (Read) {
    if (Vorkat::Racer->Bus > 4) __builtin_trap();
    *Vorkat::TrRacer = *Vorkat::Racer;
    Vorkat::OppFileName = Vorkat::FileName;
    Vorkat::ShowPreview(true, false);
  }
  Vorkat::TrRacer->Bus = 5;
  return 0;
}
