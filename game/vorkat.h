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

extern Integer PictureTimer;    // frames left of "Картинка не сохранена!"
extern Integer ResultTimer;     // frames left of "Ваш результат не сохранится."; -1: not shown yet
extern Boolean ExitChosen;      // the exit dialog answered "Выйти"
extern Boolean Won;             // Win after the last frame
extern Boolean SaveDialogRan;   // the last race offered its run for saving
extern Integer KeptX, KeptY;    // the virtual mouse of keyboard driving

// The menu screen after a race or a dialog: cleared, the menu palette, the map's three colours.
void SetMenuScreen();
// H:MM:SS of a run time (hours unpadded), and a value with two decimals.
Rtl::String TimeText(double Seconds);
Rtl::String Decimals2(double V);
// "Поздравляю! Ваше время: ..." of a finished run.
Rtl::String ResultText(const TRecord& R);
// The screenshot file of a track: the name part of Track filled with "_" or cut to 5, Number in
// three digits, ".bmp".
Rtl::String ScreenshotName(const Rtl::String& Track, int Number);
void SaveScreenshot();
void DrawOverlays();
void DrawPause();
// The exit dialog on the 16-colour screen; true for "Выйти". "Продолжить" reopens the race screen.
Boolean AskExit();
// A race in parts, for the program, the record generator and tests: the start (false: no race),
// one step, the simulating half of a frame (poll, countdown, steps), its showing half (view,
// overlays, shake, sound), the run counters, the keys; a whole frame (true: go on); the end.
Boolean RaceStart();
void RaceStep(Integer i);
void SimulateFrame();
void ShowRaceFrame();
void CountRun();
void FrameKeys();
Boolean RaceFrame();
void RaceEnd();
void Race();


// =============================================================================================
// The main menu and the program (menu.cpp, main.cpp).

// The units' start values with the game's copies, the program's start, the menu, the end.
void StartUnits();
void Init();
void Run();
void Done();
// The menu's ten palette entries.
void SetMenuPalette();
// The result block of a header in the plan view, its last line at Y (opponent: with the map).
void ShowResultBlock(const TRecord& R, Integer Y, Boolean Opponent);


}  // namespace Vorkat
