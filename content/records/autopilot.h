// The sample records' autopilot: a driver that follows a default track's centre line, holds a
// speed, starts the engine in neutral, works the clutch and the gears on manual buses and stops
// in the finish. It sees only the bus it drives and answers with what a player's hands would do
// in the frame: the mouse position, the right button and a key. Its own trigonometry and the
// simulation's determinism make the same frames give the same answers on every machine.
#pragma once

#include <cstddef>

#include "bus/busobj.h"
#include "content/tracks/tracks.h"

namespace Autopilot {

struct TInput {
  Rtl::Integer X = 1200;  // wheel 0..2399
  Rtl::Integer Y = 479;   // pedals 0..479
  bool Clutch = false;    // right button held
  char Key = 0;           // a gear key this frame, or 0
};

class TPilot {
 public:
  // Cruise: the speed to hold in km/h.
  TPilot(const Tracks::TTrack& Track, double Cruise);
  // The hands for the next frame, from the bus as the last frame left it. Counting: the race's
  // countdown is still running (nothing of it reaches the bus).
  TInput Next(const BusObj::TBus& B, bool Counting);
  // Metres left along the road to the stop point.
  double Left() const { return Remaining; }

 private:
  const Tracks::TTrack& T;
  double Cruise;
  std::size_t Progress = 0;
  double Remaining = 1e9;
  int Phase = 0;       // 0 starting the engine, 1 engaging, 2 driving
  int Shift = 0;       // frames into a gear change (0: none)
  int Gear = 0;        // the gear asked for
  int Frames = 0;
};

// Angle of (X, Y) from the x axis, in (-pi, pi], with the run time's arc tangent.
double Atan2(double Y, double X);

}  // namespace Autopilot
