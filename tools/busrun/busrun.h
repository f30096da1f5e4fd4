// busrun: replays a command stream on a map the way the race (or the record check) does and
// reports the bus state after every step. The library part serves the tool, the recorded-run
// fixtures and their replay test.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "bus/busobj.h"

namespace BusRun {

struct TOptions {
  std::string MapFile;
  int Model = 0;
  Rtl::Longint Seed = 0;
  BusObj::TWeather Weather = BusObj::wNormal;
  std::string Commands;       // the 4-byte command stream (DOS or host-relative name)
  bool HasStart = false;      // --start given
  double StartX = 0, StartY = 0, StartAngle = 0;
  Rtl::Longint Steps = -1;    // -1: every command of the stream
  bool Check = false;         // the record check's way
};

// A whole number within Lo..Hi, and a real, each the whole text (the tools' option values).
bool ParseLong(const std::string& s, long long Lo, long long Hi, long long& V);
bool ParseReal(const std::string& s, double& V);

// Parses the tool's arguments (without the program name). False with a message on bad input.
bool ParseArgs(const std::vector<std::string>& Args, TOptions& O, std::string& Error);

struct TRunResult {
  Rtl::Longint Steps = 0;
  bool Won = false;
  bool Crashed = false;
  std::uint64_t Hash = 0;
};

// Sets the bus up on the map in Models::Map as the race does: seed, weather, BusInit, the
// map's start (or the given pose) with the heading's sign turned, the start command.
void SetUp(const TOptions& O);
// Runs the command stream from SetUp's state. Race way: the start pose's Crash for the marks,
// then GetAccRt, Move with the crash test and Win after each step, ending when the bus stands
// in the finish. Check way: Move without the test, then FastCrash and Win, ending at a win or a
// crash. PerStep (if given) is called after every step with the step number (1-based).
TRunResult Run(const TOptions& O, Rtl::Longint Steps, const std::function<void(Rtl::Longint)>& PerStep);
// The number of whole commands in the stream file (0 when it cannot be opened).
Rtl::Longint CommandCount(const std::string& FileName);

// The state line of a step and the last line, as the tool prints them.
std::string StateLine(Rtl::Longint Step);
std::string EndLine(const TRunResult& R);

// The whole tool: loads the map with OpenMap, runs, prints. Returns the exit code.
int Main(const std::vector<std::string>& Args);

}  // namespace BusRun
