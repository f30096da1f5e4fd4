// The scene program: draws one test scene ("vga", "col" or "font") and shows it until a key is
// pressed or half a minute has passed (headless: until the script ends it).
#include <cstring>

#include "graphics/colgraph.h"
#include "graphics/vgagraph.h"
#include "platform/platform.h"
#include "runtime/rtl.h"
#include "tests/scenes/scene.h"

int main(int argc, char** argv) {
  Rtl::Startup(argc, argv, "scenes");
  const Rtl::String which = Rtl::ParamCount() >= 1 ? Rtl::ParamStr(1) : Rtl::String("vga");
  if (which == std::string_view("col")) {
    Scenes::DrawCol();
  } else if (which == std::string_view("font")) {
    Scenes::DrawFontSheet();
  } else {
    Scenes::DrawVga();
  }
  const std::int32_t start = Platform::Ticks();
  for (;;) {
    Platform::PumpEvents();
    if (Platform::KeyPressed()) break;
    if (Platform::Ticks() - start > 546) break;
    Platform::WaitTickChange(Platform::Ticks());
  }
  if (ColGraph::Buffer) ColGraph::CloseGraph();
  if (VGAGraph::Buffer[0]) VGAGraph::CloseGraph();
  return 0;
}
