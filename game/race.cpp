// The race loop: one race from "Старт!" to the result, its set-up and tidy-up, and the
// program's globals it owns.
#include "game/vorkat.h"

namespace Vorkat {

Rtl::String FileName;
Boolean HumanControl = true;
Longint GameTime = 0;
BusObj::TWeather TmpWth = BusObj::wNormal;
Boolean IsSound = true;
Longint T = 0;
Longint Memory = 0;

}  // namespace Vorkat
