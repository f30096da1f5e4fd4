// Vorkat: the game's main module. Every routine and global that the game's files share is
// declared here; each global is defined once, in the file of the topic that owns it.
//   race.cpp                      the race loop, its set-up and tidy-up, the program's globals
//   menu.cpp, main.cpp            the main menu, Init and Done
//   view3d.cpp                    the first-person view and the globals of the race view
//   raceeffects.cpp, cockpit.cpp  palette, stars, weather; wheel, pedals, gears, clock, minimap
//   keyboard.cpp                  the race's keyboard handler and driving keys
//   records.cpp, recordcheck.cpp  race records, replays, the save dialog and the record check
//   players.cpp, playerinfo.cpp   player files, statistics and the information screen
#pragma once

#include "bus/busobj.h"
#include "runtime/rtl.h"
#include "track/models.h"

namespace Vorkat {

using Rtl::Boolean;
using Rtl::Byte;
using Rtl::Integer;
using Rtl::Longint;
using Rtl::Shortint;
using Rtl::Word;

// =============================================================================================
// Race records (records.cpp).

#pragma pack(push, 1)
// The header of a run: 58 bytes, packed.
struct TRecord {
  double Time;          // run time in seconds = Takts * DTime
  Longint Takts;        // steps of the run
  Rtl::String15 Name;   // player name
  Byte Bus;             // bus model 0..4 (5: none / hidden)
  double MaxSpeed;      // km/h
  double AvSpeed;       // km/h
  double Dist;          // metres
  Longint StartRan;     // seed the bus was set up with
  BusObj::TWeather Wth; // weather of the run
};
#pragma pack(pop)
static_assert(sizeof(TRecord) == 58);
using PRecord = TRecord*;

extern PRecord Gamer;    // the run being made or replayed
extern PRecord Racer;    // the header last read from a record file
extern PRecord TrRacer;  // the opponent; Bus = 5: no opponent

// Gamer, Racer, TrRacer on the heap, in that order (Init), and back (Done).
void AllocRecords();
void FreeRecords();

// --- records: further declarations below this line -------------------------------------------


// =============================================================================================
// Keyboard handler and driving keys (keyboard.cpp).


// =============================================================================================
// Player profiles and statistics (players.cpp, playerinfo.cpp).


// =============================================================================================
// The race view (view3d.cpp, raceeffects.cpp, cockpit.cpp).

// The view's options and state (view3d.cpp), with their start values.
extern Byte Night;        // time of day: 0 morning, 1 day, 2 evening, 3 night
extern Boolean IsGray;    // grey palette
extern Boolean IsRule;    // steering wheel and pedals shown (true)
extern Byte IsTime;       // time display: 0 none, 1 run time (start), 2 time of day
extern Byte IsMap;        // minimap: 0 none (start), 1 over the view, 2 on a dark backing
extern Byte ViewSide;     // camera: 0 front, 1 rear, 2 left, 3 right
extern BusObj::TBus RacerBus;  // the opponent's bus between its steps

// One side of the finish rectangle, drawn on the ground and on the minimap.
struct TSide {
  Integer X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
};
extern TSide FinishSides[4];

constexpr int StarCount = 1024;
constexpr int ParticleCount = 256;
struct TStar {
  Word A = 0;  // heading 0..32766 (32768 = a full turn)
  Byte Y = 0;  // row 0..99
};
struct TParticle {
  float X = 0, Y = 0, Z = -1;  // Z: height above the eye; -1 is the ground (spent)
};
extern TStar Stars[StarCount];
extern TParticle Particles[ParticleCount];

// The camera of the frame being drawn: the eye on the ground and the unit view direction.
extern double Cx, Cy, Dx, Dy;
// The column buffers of the frame: nearest wall (or post) and nearest high wall per column.
constexpr int ViewColumns = 320;
extern double nearH[ViewColumns], highH[ViewColumns];
extern const Byte* nearTexel[ViewColumns];
extern const Byte* highTexel[ViewColumns];
extern Byte nearCountY[ViewColumns], highCountY[ViewColumns];
extern Byte nearLevel[ViewColumns], highLevel[ViewColumns];
extern Boolean nearIsHigh[ViewColumns];
extern Boolean WallsDrawn, StarsDrawn;

constexpr Byte SkyColor = 176;
constexpr Byte GroundColor = 247;

// Sets the view's options and state back to their start values (tests, tools).
void ViewInit();
// The whole race view for Bus, RacerBus, ViewSide, Weather, Night, IsRule, IsTime.
void DrawFrame();

// Race palette, shading table, grey, stars, snow and rain (raceeffects.cpp).
void SetupRacePalette();
void PaletteToGray();
void InitParticles();
void DrawStars();
void DrawSnow();
void DrawRain();

// Wheel, pedals, gear indicator, clock and minimap (cockpit.cpp).
void DrawCockpit(Integer X, Integer Y);
void DrawGearLever(Integer A, Integer B);
void DrawClock();
void DrawMinimap();

// The race's own set-up and tidy-up around the frame loop (race.cpp): the start steps from the
// 256-colour screen to the first frame, seeded from Bus.StartRan as the caller set it, and the
// end steps that undo them (line marks, snow colours, textures, the 16-colour screen back).
extern Longint StartCountdown;  // frames before the run starts
extern Integer TaktsPerFrame;   // steps per frame, 1..99
void RaceSetUp();
void RaceTearDown();


// =============================================================================================
// The race loop (race.cpp): the program's globals, the race and its parts.

extern Rtl::String FileName;     // the track being raced
extern Boolean HumanControl;     // driving (true) or replaying (false)
extern Longint GameTime;         // Gamer->Takts after every step
extern BusObj::TWeather TmpWth;  // Weather while the opponent's bus is set up
extern Boolean IsSound;          // the engine note is on
extern Longint T;                // BIOS tick at the start of the current frame or pass
extern Longint Memory;           // free heap at start-up

// --- race loop: further declarations below this line -----------------------------------------


// =============================================================================================
// The main menu and the program (menu.cpp, main.cpp).


}  // namespace Vorkat
