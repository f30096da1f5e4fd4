// The speaker as the old run time drove it: a tone below 19 Hz needs a timer divisor beyond
// 16 bits, so such a call changes nothing and the speaker keeps its tone.
#include "platform/platform.h"
#include "runtime/rtl.h"

namespace Rtl {

void Sound(Word Hz) {
  if (Hz <= 18) return;
  Platform::Sound(Hz);
}

void NoSound() { Platform::NoSound(); }

}  // namespace Rtl
