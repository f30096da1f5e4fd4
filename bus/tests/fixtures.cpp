/*
 * Describes recorded bus runs in code and replays them through the simulation. Command builders
 * chain stretches of equal commands, map builders lay down walls, start and finish, and the
 * scenario list ties both to a check of the outcome. Replay resets the shared state, builds the
 * map, applies the options and runs the command file, keeping a hash and a copy of the bus after
 * each step. The checks read nothing but that trace.
 */
#include "bus/tests/fixtures.h"

#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "track/testmaps/testmaps.h"

namespace BusFixtures {

using BusObj::TBus;
using BusObj::TComand;
using Rtl::Shortint;
using Rtl::Word;

namespace {

// A lever value is a gear plus this bit for a pressed clutch: third gear with the clutch down is 3
// | 64 = 67. Reverse still fits below the bit.
constexpr Shortint Clutch = 64;
constexpr Shortint Reverse = 63;
// Pedal positions run from full throttle at 0 through idle at 240 to full brake at 479, so a
// literal such as 400 brakes partly.
constexpr Word Full = 0, Half = 80, Light = 130, Idle = 240, Brake = 479;
constexpr Word Straight = 1200;

// A command stream made of stretches of equal commands.
struct TCmds {
  std::vector<TComand> V;
  TCmds& Hold(int Steps, Word Pedal, Word Wheel, Shortint Lever) {
    for (int i = 0; i < Steps; ++i) V.push_back(TComand{Pedal, Wheel, 0, Lever});
    return *this;
  }
};

// Neutral with the brake held until the engine has started.
TCmds Started() {
  TCmds c;
  c.Hold(12, Brake, Straight, 0);
  return c;
}

// Clutch down, gear in, clutch up at a pedal position.
void Shift(TCmds& c, Shortint Gear, Word Pedal, int Steps) {
  // Takes Steps + 3 commands in all: Shift(c, 2, Half, 40) adds three with lever 66 at idle, then
  // forty with lever 2.
  c.Hold(3, Idle, Straight, static_cast<Shortint>(Gear | Clutch));
  c.Hold(Steps, Pedal, Straight, Gear);
}

template <typename P>
bool Any(const TTrace& T, P Pred) {
  for (const TBus& b : T.States)
    if (Pred(b)) return true;
  return false;
}

bool ManualDriveStop(const TTrace& T) {
  return Any(T, [](const TBus& b) { return b.Index == 3; }) &&
         Any(T, [](const TBus& b) { return b.Speed > 1; }) && T.Result.Won && !T.Result.Crashed;
}

bool AutomaticShifts(const TTrace& T) {
  // Up to the top gear at full throttle, then down again while braking.
  std::size_t Top = 0;
  for (std::size_t i = 0; i < T.States.size(); ++i)
    if (T.States[i].Index == 3) { Top = i; break; }
  // Top stays 0 when third gear never shows, so a hit on the very first step counts as none.
  // Returning here also keeps front() below away from an empty trace.
  if (Top == 0) return false;
  bool Down = false;
  for (std::size_t i = Top; i < T.States.size(); ++i)
    if (T.States[i].Index == 1) Down = true;
  return Down && T.States.front().Auto == 1 && !T.Result.Crashed;
}

bool StallAndRestart(const TTrace& T) {
  std::size_t Stall = 0;
  for (std::size_t i = 0; i < T.States.size(); ++i)
    if (T.States[i].Stopped > 7) { Stall = i; break; }
  if (Stall == 0) return false;
  // Searching from the stall onward keeps earlier running from counting as a restart. w2 must also
  // exceed half of Hol, so a cleared Stopped alone is not enough.
  for (std::size_t i = Stall; i < T.States.size(); ++i)
    if (T.States[i].Stopped == 0 && T.States[i].w2 > T.States[i].Hol * 0.5) return true;
  return false;
}

bool BurntClutch(const TTrace& T) {
  return !T.States.front().Fired && T.States.back().Fired && T.States.back().Index == 0;
}

bool WallCrash(const TTrace& T) {
  return T.Result.Crashed && T.States.back().Crashed && T.States.back().Speed == 0 &&
         Any(T, [](const TBus& b) { return b.Speed > 1.5; });
}

bool ThroughArches(const TTrace& T) {
  // Past the last arch (X 1180) without touching it, then into the end wall.
  bool Past = false;
  for (const TBus& b : T.States) {
    // The last arch is at X 1180 and the end wall at 1260, so an uncrashed state beyond 1190 lies
    // between the two.
    if (b.X > 1190 && !b.Crashed) Past = true;
  }
  return Past && T.Result.Crashed;
}

bool Reversing(const TTrace& T) {
  return Any(T, [](const TBus& b) { return b.Speed < -0.5; }) &&
         Any(T, [](const TBus& b) { return b.Speed > 0.5; }) && T.States.front().Auto == 5;
}

bool LeavesMap(const TTrace& T) {
  // The step that leaves the map is allowed; the next test reports it.
  return T.Result.Crashed && T.States.back().X > 9999 && T.States.front().Auto == 2;
}

bool CheckWins(const TTrace& T) { return T.Result.Won && !T.Result.Crashed; }

bool CheckCrashes(const TTrace& T) { return T.Result.Crashed && !T.Result.Won; }

BusRun::TOptions Opt(int Model, Rtl::Longint Seed, BusObj::TWeather W, bool Check = false) {
  BusRun::TOptions o;
  o.Model = Model;
  o.Seed = Seed;
  o.Weather = W;
  o.Check = Check;
  return o;
}

std::vector<TComand> ManualRun() {
  TCmds c = Started();
  Shift(c, 1, Half, 40);
  Shift(c, 2, Half, 40);
  Shift(c, 3, Half, 40);
  c.Hold(20, Idle, 1260, 3);
  c.Hold(3, Idle, Straight, Clutch);
  c.Hold(150, Brake, Straight, 0);
  return c.V;
}

std::vector<TComand> AutomaticRun() {
  TCmds c = Started();
  c.Hold(400, Full, Straight, 3);
  c.Hold(30, Idle, Straight, 3);
  c.Hold(200, 400, Straight, 3);
  return c.V;
}

std::vector<TComand> StallRun() {
  // Does not begin with Started(): its twelve neutral steps would let the engine start, and here
  // the gear has to be in from the first step.
  TCmds c;
  // Clutch down and first gear while the starter still turns: the engine dies.
  c.Hold(2, Brake, Straight, 1 | Clutch);
  c.Hold(10, Brake, Straight, 1 | Clutch);
  // Neutral and wait for the starter, then drive off gently.
  c.Hold(50, Brake, Straight, 0 | Clutch);
  c.Hold(5, Idle, Straight, 0);
  Shift(c, 1, Light, 60);
  return c.V;
}

std::vector<TComand> BurnRun() {
  TCmds c = Started();
  // Sixth gear from standing with the accelerator down: the clutch slips until it burns.
  c.Hold(3, Full, Straight, 6 | Clutch);
  c.Hold(400, Full, Straight, 6);
  return c.V;
}

std::vector<TComand> CrashRun() {
  TCmds c = Started();
  c.Hold(600, Full, Straight, 5);
  return c.V;
}

std::vector<TComand> ArchesRun() {
  TCmds c = Started();
  Shift(c, 1, Half, 40);
  Shift(c, 2, Half, 60);
  Shift(c, 3, Half, 700);
  return c.V;
}

std::vector<TComand> ReverseRun() {
  TCmds c = Started();
  c.Hold(120, Half, 1500, Reverse);
  c.Hold(60, Brake, Straight, Reverse);
  c.Hold(120, Half, 900, 1);
  return c.V;
}

std::vector<TComand> EdgeRun() {
  TCmds c = Started();
  c.Hold(300, Full, Straight, 3);
  return c.V;
}

// The first seed from 1 up that gives model 2's rare variant.
Rtl::Longint RareSeed() {
  // The first draw is thrown away and the next, from 0 to 9, must be 0. This has to match the
  // draws made when model 2 is set up; if it does not, LeavesMap fails on Auto.
  for (Rtl::Longint s = 1;; ++s) {
    Rtl::RandSeed = static_cast<std::uint32_t>(s);
    Rtl::Random();
    if (Rtl::Random(10) == 0) return s;
  }
}

}  // namespace

void YardMap() {
  TestMaps::Begin();
  TestMaps::Wall(1000, 1000, 3000, 1000);
  TestMaps::Wall(3000, 1000, 3000, 3000);
  TestMaps::Wall(3000, 3000, 1000, 3000);
  TestMaps::Wall(1000, 3000, 1000, 1000);
  TestMaps::HWall(1900, 1100, 1900, 1300);
  TestMaps::Flat(1100, 2600, 2900, 2600);
  TestMaps::SetStart(1200, 2000, 0);
  TestMaps::SetFinish(1210, 1800, 2900, 2200);
}

// The corridor is 20 units wide around the start's Y of 2000. The loop sets arches at X 1060,
// 1100, 1140 and 1180, each ending 2 units in from the walls. The finish lies far outside, beyond
// the end wall.
void ArchesMap() {
  TestMaps::Begin();
  TestMaps::HWall(1000, 1990, 1300, 1990);
  TestMaps::HWall(1000, 2010, 1300, 2010);
  TestMaps::HWall(1000, 1990, 1000, 2010);
  for (Rtl::Integer x = 1060; x <= 1180; x += 40) TestMaps::Arc(x, 1992, x, 2008);
  TestMaps::Flat(1000, 2100, 1300, 2100);
  TestMaps::Wall(1260, 1990, 1260, 2010);
  TestMaps::SetStart(1020, 2000, 0);
  TestMaps::SetFinish(5000, 5000, 5010, 5010);
}

void EmptyMap() {
  TestMaps::Begin();
  // The finish lies far behind the start, so a bus driving east cannot win before it leaves the
  // map.
  TestMaps::SetStart(9900, 5000, 0);
  TestMaps::SetFinish(100, 100, 110, 110);
}

const std::vector<TScenario>& Scenarios() {
  static const std::vector<TScenario> List = [] {
    std::vector<TScenario> v;
    // The name also forms the fixture file names and the test name, so it must be unique and keep
    // to letters, digits and underscores.
    v.push_back({"maz_manual_stop", YardMap, Opt(0, 12345, BusObj::wNormal), ManualRun(),
                 "three gears with the clutch, a turn, neutral and braking to a stop inside the finish",
                 ManualDriveStop});
    v.push_back({"maz_manual_check", YardMap, Opt(0, 12345, BusObj::wNormal, true), ManualRun(),
                 "the same run checked the record check's way: it wins", CheckWins});
    v.push_back({"liaz_auto_rain", YardMap, Opt(2, 777, BusObj::wRain), AutomaticRun(),
                 "the automatic shifts up to its top gear at full throttle and down again when braking",
                 AutomaticShifts});
    v.push_back({"liaz_stall_snow", YardMap, Opt(1, 4242, BusObj::wSnow), StallRun(),
                 "a gear engaged while starting stalls the engine; neutral restarts it", StallAndRestart});
    v.push_back({"ikarus_burn", YardMap, Opt(4, 99, BusObj::wNormal), BurnRun(),
                 "sixth gear from standing at full throttle burns the clutch", BurntClutch});
    v.push_back({"volzh_crash", ArchesMap, Opt(3, 31337, BusObj::wNormal), CrashRun(),
                 "full throttle through the arches into the end wall", WallCrash});
    v.push_back({"maz_arches_snow", ArchesMap, Opt(0, 2024, BusObj::wSnow), ArchesRun(),
                 "second gear through four arches between their posts, then the end wall", ThroughArches});
    v.push_back({"volzh_arches_check", ArchesMap, Opt(3, 31337, BusObj::wNormal, true), CrashRun(),
                 "the crash run checked the record check's way: the wall is found", CheckCrashes});
    v.push_back({"hidden_reverse_snow", YardMap, Opt(5, 5555, BusObj::wSnow), ReverseRun(),
                 "the hidden model backs up steering, brakes and drives forward", Reversing});
    v.push_back({"liaz_rare_edge", EmptyMap, Opt(2, RareSeed(), BusObj::wNormal), EdgeRun(),
                 "model 2's rare variant drives off the east edge of the map", LeavesMap});
    return v;
  }();
  return List;
}

std::string FixtureDir() { return std::string(VORKAT_SOURCE_DIR) + "/bus/tests/fixtures"; }
std::string CommandFile(const TScenario& S) { return FixtureDir() + "/" + S.Name + ".cmd"; }
std::string HashFile(const TScenario& S) { return FixtureDir() + "/" + S.Name + ".hash"; }

TTrace Replay(const TScenario& S, const std::string& CommandFile) {
  // The simulation keeps its state in globals, so each replay resets them first; otherwise an
  // earlier run could change the hashes.
  BusObj::UnitInit();
  Models::Copy = Rtl::TProgram::Game;
  S.BuildMap();
  BusRun::TOptions o = S.Options;
  o.Commands = CommandFile;
  BusRun::SetUp(o);
  TTrace T;
  const Rtl::Longint n = BusRun::CommandCount(CommandFile);
  // Runs after each step, so both vectors have the same length and index i in each is step i + 1.
  // The state is copied because the next step overwrites Bus.
  T.Result = BusRun::Run(o, n, [&](Rtl::Longint) {
    T.Hashes.push_back(BusObj::StateHash());
    T.States.push_back(BusObj::Bus);
  });
  return T;
}

std::string HashHeader(const TScenario& S) {
  const BusRun::TOptions& o = S.Options;
  // Indexed by TWeather, so the names must follow the enum's order and a new weather needs an
  // entry.
  static const char* const W[] = {"normal", "rain", "snow"};
  char b[200];
  std::snprintf(b, sizeof b, "# %s model=%d seed=%ld weather=%s way=%s", S.Name.c_str(), o.Model,
                static_cast<long>(o.Seed), W[o.Weather], o.Check ? "check" : "race");
  return b;
}

// Hashes are appended, so pass an empty vector. False means only that the file could not be
// opened: an empty file gives an empty header and true, and a line that does not start with a hex
// number makes std::stoull throw.
bool ReadHashFile(const std::string& Path, std::string& Header, std::vector<std::uint64_t>& Hashes) {
  std::ifstream in(Path);
  if (!in) return false;
  std::getline(in, Header);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    Hashes.push_back(std::stoull(line, nullptr, 16));
  }
  return true;
}

}  // namespace BusFixtures
