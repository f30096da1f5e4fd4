// The dashboard instruments' faces. Move feeds their values; the faces themselves are drawn
// by the race view's instrument code, which plugs in here.
#include "bus/busobj.h"

namespace BusObj {

void ShowSpeed(Integer, Integer, double) {}
void ShowW(Integer, Integer, double) {}

}  // namespace BusObj
