// Feeds arbitrary bytes to the text loader as a help file.
#include <cstddef>
#include <cstdint>

#include "controls/vgactrls.h"
#include "platform/platform.h"

// Writes the input to a file, lets Load split it into at most 2048 heap lines, and releases them
// only when Load succeeds, because a failed load leaves count at -5; the platform is started once
// per process.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  static bool started = false;
  if (!started) {
    Platform::InitHeadless("", false);
    started = true;
  }
  const char* name = "fuzzload.f1";
  int h = -1;
  if (Platform::FileCreate(name, h) != 0) return 0;
  std::uint32_t put = 0;
  Platform::FileWrite(h, Data, static_cast<std::uint32_t>(Size), put);
  Platform::FileClose(h);
  VGACtrls::PShortString items[2048] = {};
  Rtl::Integer count = -5;
  if (VGACtrls::Load(name, count, 2048, items)) VGACtrls::FreeLines(items, count);
  Platform::FileErase(name);
  return 0;
}
