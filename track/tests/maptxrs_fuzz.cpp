// Fuzz target: texture files of any bytes under the 16 names of a map. Every slot ends with a
// loaded texture (its size, within the budget) or a 1 x 1 placeholder of its own, and clearing
// gives back every byte the load took.
// Input: byte 0 bit 0 leaves the "textures" folder out; bytes 1..32 give the lengths of the
// first 16 files (little-endian 16-bit), the files follow in order (the last takes the rest);
// a slot whose length is 0xFFFF has no file. Names are T0.TXR .. TF.TXR; slot 15 is named "".
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "pictures/pictures.h"
#include "platform/platform.h"
#include "track/testmaps/testmaps.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  static fs::path dir;
  if (dir.empty()) {
    Platform::InitHeadless("", false);
    Pictures::UnitInit();
    Pictures::SetPalette8x8x4();
    Models::Copy = Rtl::TProgram::Game;
    dir = fs::temp_directory_path() / ("fuzz-maptxrs-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    fs::current_path(dir);
  }
  if (Size < 33) return 0;
  fs::remove_all(dir / "textures");
  const bool folder = !(Data[0] & 1);
  if (folder) fs::create_directories(dir / "textures");
  TestMaps::Begin();
  std::size_t pos = 33;
  for (int i = 0; i < 16; ++i) {
    std::string name = "T0.TXR";
    name[1] = "0123456789ABCDEF"[i];
    Models::Map.TxrNames[i] = i == 15 ? "" : name;
    const std::size_t len = static_cast<std::size_t>(Data[1 + 2 * i] | Data[2 + 2 * i] << 8);
    if (len == 0xFFFF || !folder) continue;
    const std::size_t n = len < Size - pos ? len : Size - pos;
    std::ofstream(dir / "textures" / name, std::ios::binary).write(reinterpret_cast<const char*>(Data + pos), static_cast<std::streamsize>(n));
    pos += n;
  }
  const Rtl::Longint before = Rtl::MemAvail();
  Models::LoadMapTxrs();
  long total = 0;
  for (int i = 0; i < 16; ++i) {
    const Pictures::TPicture* P = Models::Map.TxrLibrary[i];
    if (P == nullptr || P->Items == nullptr || P->Items1[0] != P->Items) __builtin_trap();
    for (int j = 0; j < i; ++j)
      if (Models::Map.TxrLibrary[j] == P) __builtin_trap();
    const bool placeholder = P->X == 1 && P->Y == 1 && P->Items[0] == 0;
    if (placeholder) continue;
    // A texture: only under a name, with a folder, within the budget counted before it.
    if (!folder || i == 15 || total > 65536 || P->X < 1 || P->Y < 1) __builtin_trap();
    total += static_cast<long>(P->X) * P->Y;
  }
  Models::ClearMapTxrs();
  for (auto* P : Models::Map.TxrLibrary)
    if (P != nullptr) __builtin_trap();
  if (Rtl::MemAvail() != before) __builtin_trap();
  return 0;
}
