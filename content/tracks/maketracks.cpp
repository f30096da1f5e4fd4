// maketracks: writes the default tracks into the "maps\" folder of the current folder (the ready
// game folder), each as its four files through the map unit's own save.
#include <cstdio>

#include "content/tracks/tracks.h"
#include "platform/platform.h"

int main() {
  Platform::InitHeadless("", false);
  Models::Copy = Rtl::TProgram::Game;
  Models::UnitInit();
  Models::AllocMap();
  Models::SetLandscapeRGB = [](Rtl::Byte, Rtl::Byte, Rtl::Byte, Rtl::Byte) {};
  int Failed = 0;
  for (int i = 0; i < Tracks::Count(); ++i) {
    const Tracks::TTrack T = Tracks::Build(i);
    Rtl::String Name("maps\\" + T.FileName);
    if (!Models::SaveMap(Name)) {
      std::fprintf(stderr, "maketracks: cannot write maps/%s\n", T.FileName.c_str());
      Failed = 1;
    }
  }
  Models::FreeMap();
  return Failed;
}
