// The line and map settings dialog: a line's texture and repeat counts, the map's texture
// table and landscape colours, and applying a line's settings to the lines around it.
#include "editor/zemlor.h"

namespace Zemlor {

// Not built yet: returns at once.
void Customize(Integer /*SelLine*/) {}

}  // namespace Zemlor
