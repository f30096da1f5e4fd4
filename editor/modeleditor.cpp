// The model editor: builds the 3D line models of the map's library on a 16x16x16 node grid.
#include "editor/zemlor.h"

namespace Zemlor {

// Not built yet: returns at once.
void RunModelEditor(Integer /*Index*/) {}

}  // namespace Zemlor
