// Feeds arbitrary bytes to an image button as its picture file, at a rectangle taken from the
// first bytes (anywhere on or off the screen).
#include <cstddef>
#include <cstdint>

#include "controls/vgactrls.h"
#include "graphics/vgagraph.h"
#include "platform/platform.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  static bool started = false;
  if (!started) {
    Platform::InitHeadless("", false);
    VGAGraph::InitGraph(VGAGraph::VGA_640X480);
    started = true;
  }
  if (Size < 4) return 0;
  const char* name = "fuzzimg.img";
  int h = -1;
  if (Platform::FileCreate(name, h) != 0) return 0;
  std::uint32_t put = 0;
  Platform::FileWrite(h, Data + 4, static_cast<std::uint32_t>(Size - 4), put);
  Platform::FileClose(h);
  VGACtrls::TButton b;
  b.Caption = "@fuzzimg.img";
  const auto at = [&](int i) { return static_cast<Rtl::Integer>((Data[i] - 64) * 12); };
  b.Rect = {true, at(0), at(1), at(2), at(3)};
  VGACtrls::ShowTextButton(b);
  Platform::FileErase(name);
  return 0;
}
