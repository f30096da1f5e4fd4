// Fuzz target: any four files load within their limits, compare and save again.
// Input: byte 0 bit 0 picks the program's copy, bits 1..4 leave a file out, bit 5 saves the
// loaded map again; bytes 1..6 give the lengths of the first three files (the rest is the
// fourth): the map file, its models, objects and textures.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "track/testmaps/testmaps.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  static bool started = false;
  if (!started) {
    Platform::InitHeadless("", false);
    started = true;
  }
  if (Size < 7) return 0;
  Models::Copy = (Data[0] & 1) ? Rtl::TProgram::Editor : Rtl::TProgram::Game;
  TestMaps::Begin();
  std::size_t pos = 7;
  const char* names[4] = {"fz.rc", "fz.D3D", "fz.RCM", "fz.RCT"};
  for (int k = 0; k < 4; ++k) {
    std::size_t want = k < 3 ? static_cast<std::size_t>(Data[1 + 2 * k] | (Data[2 + 2 * k] << 8))
                             : Size - pos;
    if (want > Size - pos) want = Size - pos;
    if ((Data[0] >> (k + 1)) & 1) continue;  // leave this file out
    TestMaps::WriteFile(names[k], std::vector<std::uint8_t>(Data + pos, Data + pos + want));
    pos += want;
  }
  Rtl::String name("fz.rc");
  if (Models::OpenMap(name)) {
    const Models::TMap& D = *Models::Map.DataL;
    if (D.Count < 0 || D.Count > Models::MaxLines) __builtin_trap();
    Models::EqualMap(name);
    Models::MakeArcs();
    if (Data[0] & 0x20) {
      Rtl::String out("fzout.rc");
      TestMaps::Save(out.Str());
    }
  }
  // Nothing is left behind in the working folder, the saved copy included.
  for (const char* n : {"fz.rc", "fz.D3D", "fz.RCM", "fz.RCT", "fzout.rc", "fzout.D3D", "fzout.RCM",
                        "fzout.RCT"}) {
    Rtl::File F;
    Rtl::Assign(F, n);
    Rtl::Erase(F);
    Rtl::IOResult();
  }
  return 0;
}
