// raceview: draws race frames of any map, pose, view, time of day, weather and options, set up
// the way a race is set up, and prints a hash of each frame (the 64000 pixels, then the palette).
// The library part serves the tool, the view's tests, the fuzz target and the benchmark.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bus/busobj.h"

namespace RaceView {

struct TOptions {
  std::string MapFile;
  int Model = 0;
  Rtl::Longint Seed = 1;
  BusObj::TWeather Weather = BusObj::wNormal;
  bool HasStart = false;
  double StartX = 0, StartY = 0, StartAngle = 0;  // the map's sign of the heading
  std::string Commands;
  Rtl::Longint Steps = -1;  // -1: every command of the stream (none without --commands)
  Rtl::Longint PerFrame = 1;
  int View = 0, Night = 1, Rule = 1, Time = 1, Minimap = 0, SpeedMode = 0, RpmMode = 0;
  bool Gray = false;
  bool HasOpponent = false;
  int OppModel = 0;
  double OppX = 0, OppY = 0, OppAngle = 0;
  bool HasAcc = false, HasRt = false, HasGear = false, HasClutch = false, HasSpeed = false, HasRunTime = false;
  double AccV = 0, RtV = 0, ClutchV = 0, SpeedV = 0, RunTimeV = 0;
  int Gear = 0;
  Rtl::Longint Frames = 1;
  std::string Bmp, Tables;
  bool Show = false;
};

// Parses the tool's arguments (without the program name). False with a one-line message.
bool ParseArgs(const std::vector<std::string>& Args, TOptions& O, std::string& Error);

// The tables and buffers a race has (map, record headers, command buffers), once.
void Prepare();
// Sets up the race on the map in Models::Map as the race does (RaceSetUp), with the view
// options, the pose, the opponent, the initial steps and the overrides. False (with a message)
// when an option does not fit the model (--gear).
bool SetUp(const TOptions& O, std::string& Error);
// One simulation step of the driven bus from the command stream (none without one).
void StepBus(const TOptions& O);
// DrawFrame, then the minimap when it is on.
void DrawOne();
// FNV-1a 64 of the buffer (top row first), then R, G, B of palette entries 0..255 as the
// display shows them (6 bits).
std::uint64_t FrameHash();
// The palette as the game holds it (768 bytes; the cube's unused red level 7 is 74, which the
// display shows as 10) and the shading table (8192 bytes).
std::vector<std::uint8_t> Tables();

// The whole tool. Returns the exit code.
int Main(const std::vector<std::string>& Args);

}  // namespace RaceView
