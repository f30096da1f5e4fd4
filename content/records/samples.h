// The sample records: which track, bus, weather and speed each one is driven with, and the
// drive itself through the game's race routines (the headless poll, the steps, the run
// counters, the finish), stored with the game's StoreRecord. The same drive gives the mouse and
// key script that makes a scripted session of the game drive the same run.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game/vorkat.h"

namespace Samples {

struct TPlan {
  const char* Record;  // file name in records\, unlike any track's name
  int Track;           // index of the default track
  Rtl::Byte Bus;       // bus model
  BusObj::TWeather Weather;
  double Cruise;       // km/h
  Rtl::Longint Seed;   // StartRan of the run
};

// The records the game folder gets.
const std::vector<TPlan>& Plans();

// Starts the game's units and Init on the headless platform (the current folder is the game
// folder); Stop: Done.
void Start();
void Stop();

struct TDrive {
  bool Finished = false;
  Rtl::Longint Takts = 0;
  std::string Script;  // per frame from the race's first frame: the moves, buttons, keys, "wait 1"
  std::uint64_t Hash = 0;  // the bus state's hash after the last frame
};

// Other hands than the mouse's: given the autopilot's answer for the next frame, they work the
// platform's input before the frame's poll (a gamepad, say); the poll's mouse and keys go to the
// race as they come. Script then has only the "wait 1" of each frame.
using THands = std::function<void(int Frame, int X, int Y, bool Clutch, char Key)>;

// Drives Plan on its track as the player Name with the given seed: the track loaded, the race
// started, frames until the finish (or Limit frames). With Store non-empty the finished run is
// stored as that record file. The race is tidied up either way and "tmp.rec" erased.
TDrive Drive(const TPlan& Plan, const Rtl::String15& Name, Rtl::Longint Seed, const std::string& Store,
             int Limit = 60000, const THands& Hands = {});
// Replays the record file through the race routines on the map of MapFile (the record's own
// when empty): true when it ends in the finish. Hash: the bus state's hash after the last step.
bool Replays(const std::string& RecordFile, const std::string& MapFile = "", std::uint64_t* Hash = nullptr);

}  // namespace Samples
