// The game's default tracks, built in memory into Models::Map: a short training road, a town of
// high walls and arches, a winding country road and a dense city. Each track keeps the centre
// line of its road from the start to the finish, which the sample records' autopilot follows.
// Everything is computed with the run time's own trigonometry and rounding, so the tracks come
// out the same on every machine.
#pragma once

#include <string>
#include <vector>

#include "track/models.h"

namespace Tracks {

struct TPointD {
  double X = 0, Y = 0;
};

struct TTrack {
  std::string FileName;         // "maps\" name, 8.3, lower case
  std::vector<TPointD> Centre;  // road centre from the start pose to beyond the finish
  double HalfWidth = 0;         // half the width between the road's walls, metres
  TPointD Stop;                 // where the bus is to stand still inside the finish
};

// The number of default tracks.
int Count();
// The track's file name without building it.
std::string FileNameOf(int Index);
// Builds track Index (0 .. Count() - 1) into Models::Map, whose tables must be allocated.
// Lines, start, finish, colours, wall height, models, objects and texture names are all set;
// no two different lines compare equal in SaveMap's order, so the track saves again to the same
// files after it has been loaded.
TTrack Build(int Index);

// The model library every track carries (trees, lamps, a bus stop, houses, bushes).
void FillModels(Models::TModels& M);

}  // namespace Tracks
