// Fuzz target of the two readers of the graphics units: the font file and the cursor file.
// Any content, of any length, must load without reading or writing past the tables.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "graphics/colgraph.h"
#include "graphics/vgagraph.h"
#include "platform/platform.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  // The input goes to a file of this process's own in the temporary folder, never into the
  // folder the fuzzer was started from.
  static std::string file;
  static bool started = false;
  if (!started) {
    file = (std::filesystem::temp_directory_path() /
            ("vorkat-graphics-fuzz-" + std::to_string(std::random_device{}()) + ".bin"))
               .string();
    std::atexit([] { std::remove(file.c_str()); });  // and it goes when the run ends
    Platform::InitHeadless("", false);
    VGAGraph::UnitInit();
    VGAGraph::InitGraph(VGAGraph::VGA_640X480);
    started = true;
  }
  const char* name = file.c_str();
  if (FILE* f = std::fopen(name, "wb")) {
    std::fwrite(Data, 1, Size, f);
    std::fclose(f);
  }
  VGAGraph::ReadCharTable(name);
  VGAGraph::ReadMouse(name);
  VGAGraph::ClearBuffer();
  VGAGraph::OutTextXY(0, 0, std::string(reinterpret_cast<const char*>(Data), Size > 80 ? 80 : Size), 15);
  VGAGraph::GetBuf(620, 470);
  VGAGraph::PutMouse(620, 470);
  VGAGraph::PutBuf(620, 470);
  return 0;
}
