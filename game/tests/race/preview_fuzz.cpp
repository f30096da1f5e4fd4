// Fuzz target: the menu's preview of one file of any bytes, as a record below the separator: the
// track read from it and its plan view, the result block or "  Нет результатов!", and then the
// same file as the opponent (its block beside the record's). Input byte 0 bit 0: the file is a
// track above the separator instead (no record header is read).
#include <cstddef>
#include <cstdint>
#include <fstream>

#include "game/vorkat.h"
#include "platform/platform.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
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
