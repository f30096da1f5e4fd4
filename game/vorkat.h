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

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "bus/busobj.h"
#include "controls/vgactrls.h"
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

// Start values of the records', keyboard's and players' state (the program's start; tests).
void UnitInit();

constexpr Byte NameMask = 0x5A;  // the one-byte mask of the stored driver's name

extern Integer RRResult;          // result of the last ReadRecord: 0, -1, -2, 1 or the bus 5..255
extern Rtl::String RecFileName;   // empty when driving; the record file when replaying
extern Rtl::String OppFileName;   // the opponent's record file
extern Longint opponentSeek;      // file offset of the opponent's commands
extern Boolean CheckAborted;      // the record check was left with ESC (the race does not start)

// Parts of a header in the map unit's open file F (reads through ByteRead).
void ExRead(double& D);
void ExWrite(double D);
void ReadLong(Longint& L);
void WriteLong(Longint L);
// The header at the current position of F into Racer; RRResult tells why it failed. Racer keeps
// what was read before a failure. On success Bus.StartRan := Racer->StartRan.
Boolean ReadRecord();
// Gamer as a header at the current position of F (weather of the run, seed of the driven Bus).
void WriteRecord();
void WriteRecordTo(std::vector<Byte>& Out);  // the same at the end of Out
// Offset of the commands in a record whose header is in Racer and whose track is the loaded map
// (4 more when the last header read began one command late).
Longint RecSeek();
// Appends every byte of the file Name to the open file To; false when Name cannot be read or
// a write fails (To then holds what was written before).
Boolean CopyFrom(Rtl::File& To, const Rtl::String& Name);
// The loaded track, the header of Gamer and the commands of "tmp.rec" as the record FileName
// with its three companions. On failure the message is shown, nothing is left behind and the
// previous record of that name stays as it was.
Boolean StoreRecord(const Rtl::String& FileName);
// The save dialog after a run that may be saved.
void SaveRecordDialog();
// Replays the opponent's record (TrRacer, OppFileName, opponentSeek) on the loaded map without
// the race view: true when it reaches the finish within its steps without a crash. Sets
// CheckAborted when ESC was pressed.
Boolean CheckRecord();
// Opens the record file Name and reads its header into Racer (the menu's preview and replay);
// CommandsAt := the file offset right after the header. False when it cannot be opened or read.
Boolean ReadRecordFile(const Rtl::String& Name, Longint& CommandsAt);
// After a driven race: the opponent's header again from OppFileName into TrRacer, opponentSeek
// right after it; an unreadable file removes the opponent (TrRacer->Bus := 5). Racer unchanged.
void ReReadOpponent();


// =============================================================================================
// Keyboard handler and driving keys (keyboard.cpp).

extern Byte KeyState[32];              // bit n: the key of make code n (128 + n after E0h) is held
extern Byte WasK;                      // prefix state: bit 0 an E0h came, 2 the fake shift
extern void (*Old09)(std::uint8_t);    // the scan-code hook that was set before New09
extern Boolean IsArrowControl;         // the race is driven with the arrow keys

Boolean Pressed(Byte Code);
// The race's keyboard handler: one raw scan code as the keyboard interrupt read it.
void New09(std::uint8_t C);
void InstallNew09();  // Old09 := the platform's hook, hook := New09
void RemoveNew09();   // hook := Old09
// Each frame in keyboard mode: the kept virtual mouse moved by the held arrows; RMouse := Enter.
void ArrowsToMouse(Integer& KeptX, Integer& KeptY);

// What a key of the race asks for (the race loop carries it out; the gears stay with GetAccRt).
enum TRaceKey : Byte {
  rkNone, rkPause, rkExit, rkFaster, rkSlower, rkFront, rkBack, rkLeft, rkRight,
  rkSpeedometer, rkTachometer, rkSound, rkScreenshot, rkRepair, rkMinimap, rkWheel, rkTime
};
TRaceKey RaceKey(Rtl::Char Key, Rtl::Char ScanKey);


// =============================================================================================
// Player profiles and statistics (players.cpp, playerinfo.cpp).

#pragma pack(push, 1)
// A player's statistics: 2218 bytes, the player file's one record.
struct TPlayerInfo {
  Rtl::String31 Name;
  Rtl::Comp Takts;       // steps driven while moving
  Rtl::Comp Games;       // races started
  Rtl::Comp Fin;         // finishes
  Rtl::Comp Exit;        // kept, never changed
  Rtl::Comp Success;     // finishes that could be saved
  Rtl::Comp Crashes;     // breakdowns
  Boolean LastCrash;     // crashed or burnt at the previous sample
  Rtl::Comp WasBus[5];   // races per bus model
  Rtl::Comp WasU[40];    // accelerator histogram
  Rtl::Comp WasT[40];    // brake histogram
  Rtl::Comp WasN;        // samples with no pedal
  Rtl::Comp WasSpd[181]; // speed histogram, km/h
  Boolean Valid;         // a player is selected
};
#pragma pack(pop)
static_assert(sizeof(TPlayerInfo) == 2218);

extern TPlayerInfo InfoAboutMe;  // the selected player
extern const Rtl::String15 ArrowName;  // "П.Л.Шпальник": drives with the arrow keys
extern const Rtl::String15 HiddenBusName;  // "Гудилка": the hidden bus

// Counter + 1, staying at the 64-bit limit (by value: the counters sit in a packed record).
Rtl::Comp Inc(Rtl::Comp C);
// Element K of a counter array of the packed record, read through its bytes (it is not aligned,
// so neither the array nor an element may be bound to a reference): CompAt(&I.WasU, K).
inline Rtl::Comp CompAt(const void* A, int K) {
  Rtl::Comp c;
  std::memcpy(&c, static_cast<const Rtl::Byte*>(A) + 8 * K, sizeof c);
  return c;
}
// "players\player" + Letters + ".plr".
Rtl::String PlayerFileName(std::string_view Letters);
// The two letters kept in a names-list item (positions 17 and 18).
std::string ItemLetters(const VGACtrls::TShortString& Item);
void ReadInfo(const Rtl::String& FileName);
void WriteInfo(const Rtl::String& FileName);
void SaveInfo(VGACtrls::TList& Names);
void GetAllNames(VGACtrls::TList& Names);
// The driven race's player: the file of Name (looked up in Names, then among the files on disk)
// or a fresh player; InfoAboutMe.Name := Name.
void ReadPlayer(VGACtrls::TList& Names, const Rtl::String15& Name);
// When the countdown ends: Games and WasBus[Bus.Name] += 1.
void CountGame();
// One sample after a step with |Bus.Speed| > 0.1 (driven races not in keyboard mode only).
void CountStatistics();
double GetRating();
Rtl::String ToTime(Rtl::Comp n);
void DrawPlayerInfo();
void ShowPlayerInfo();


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

extern Integer PictureTimer;    // frames left of "Картинка не сохранена!"
extern Integer ResultTimer;     // frames left of "Ваш результат не сохранится."; -1: not shown yet
extern Boolean ExitChosen;      // the exit dialog answered "Выйти"
extern Boolean Won;             // Win after the last frame
extern Boolean SaveDialogRan;   // the last race offered its run for saving
// The program leaves once the current race or dialog has ended: the window was closed a second
// time while a question was open, or "Да" answered the question a close asked.
extern Boolean Leaving;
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
// one step, the simulating half of a frame (the poll, then the countdown or the steps), its
// showing half (view, overlays, shake, sound), the run counters, the keys; a whole frame (true:
// go on); the end.
Boolean RaceStart();
void RaceStep(Integer i);
void PollFrame();
void StepFrame();
void SimulateFrame();
void ShowRaceFrame();
void CountRun();
void FrameKeys();
Boolean RaceFrame();
// What the end of a race shows: nothing; the result and then the save dialog, the 4-hour text or
// "Не удаётся сохранить запись!" (a final write failed), or the result alone (the run could not be
// saved anyway); "Вы изменили карту!!!"; "Просмотр закончен".
enum TEnding : Byte { enNothing, enSave, enTooLong, enCannotSave, enResultOnly, enMapChanged, enReplayEnd };
TEnding Ending(Boolean Driven, Boolean Won, Boolean Exit, Boolean SameMap, Boolean CouldWrite, Boolean CanWrite,
               Longint Takts);
void RaceEnd();
void Race();
// A replay of the record file Record whose header is in Racer: its weather and bus, the run at
// step 0, the commands read from right after the header.
void SetUpReplay(const Rtl::String& Record);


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
// The menu's plan view of FileName (Loading: read with OpenMap first), a record's result block or
// "  Нет результатов!", the opponent's block. True when FileName is a record whose header was read.
Boolean ShowPreview(Boolean Record, Boolean Loading);


}  // namespace Vorkat
