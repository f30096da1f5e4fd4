// Fuzz target: any model library file loads within its limits.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/platform.h"
#include "track/testmaps/testmaps.h"

// Writes arbitrary bytes to a file, reads it with ReadMod, and traps when an accepted library
// exceeds MaxModels models, MaxModelLines lines in one model, or 15 characters in a name. A
// refused file passes; the headless platform starts once per process.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  static bool started = false;
  if (!started) {
    Platform::InitHeadless("", false);
    started = true;
  }
  TestMaps::Begin();
  TestMaps::WriteFile("fz.d3d", std::vector<std::uint8_t>(Data, Data + Size));
  Rtl::String name("fz.d3d");
  if (Models::ReadMod(name)) {
    const Models::TModels& M = *Models::Map.DataM;
    if (M.Count > Models::MaxModels) __builtin_trap();
    for (int m = 0; m < M.Count; ++m)
      if (M.Models[m].Count > Models::MaxModelLines || M.Models[m].Name.Length() > 15)
        __builtin_trap();
  }
  Rtl::File F;
  Rtl::Assign(F, "fz.d3d");
  Rtl::Erase(F);
  Rtl::IOResult();
  return 0;
}
