// Models: the plan view's origin, kept inside the map.
#include "track/models.h"

namespace Models {

static Integer KeepInMap(Integer V) {
  int scale = Map.Scale ? Map.Scale : 1;
  int hi = MaxCoord - Map.Diff / scale;
  int v = V;
  if (v < 0) v = 0;
  if (v > hi) v = hi;
  if (Map.Scale == 1) v = (v + 50) / 100 * 100;
  return static_cast<Integer>(v);
}

void SetShX(Integer X) { Map.ShX = KeepInMap(X); }
void SetShY(Integer Y) { Map.ShY = KeepInMap(Y); }

}  // namespace Models
