// Recorded runs of the bus: each names a map built in code, a model, a seed, a weather, the way
// it is replayed (race or record check) and how its commands were made. The command streams
// and the per-step state hashes are committed beside this file (fixtures/NAME.cmd, NAME.hash);
// the replay test compares every step's hash with them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bus/busobj.h"
#include "tools/busrun/busrun.h"

namespace BusFixtures {

struct TTrace {
  std::vector<std::uint64_t> Hashes;  // after every step
  std::vector<BusObj::TBus> States;   // after every step
  BusRun::TRunResult Result;
};

struct TScenario {
  std::string Name;
  void (*BuildMap)();
  BusRun::TOptions Options;            // Commands and MapFile are filled in by the user
  std::vector<BusObj::TComand> Commands;
  std::string Shows;                   // what the run must show, in words
  bool (*Expect)(const TTrace& T);     // checks that it does
};

const std::vector<TScenario>& Scenarios();

// Where the committed fixtures live.
std::string FixtureDir();
std::string CommandFile(const TScenario& S);
std::string HashFile(const TScenario& S);

// Builds the scenario's map and replays the command file (by its host path) the scenario's way.
TTrace Replay(const TScenario& S, const std::string& CommandFile);

// The committed hash file: a header line with the scenario's parameters, then one hex hash per step.
std::string HashHeader(const TScenario& S);
bool ReadHashFile(const std::string& Path, std::string& Header, std::vector<std::uint64_t>& Hashes);

// The map builders used by the scenarios (also handy for other tests).
void YardMap();     // a walled yard with a large finish ahead of the start
void ArchesMap();   // a corridor of high walls with arches across it, ending at a wall
void EmptyMap();    // no lines at all, start near the east edge

}  // namespace BusFixtures
