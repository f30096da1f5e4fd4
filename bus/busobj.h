// BusObj: the simulated bus. Bus models and their parameters, the command stream that records
// and replays a run, the drivetrain and the motion of the bus, collisions with the map's lines
// and the finish test. Everything that decides the course of a run is deterministic: the same
// seed and the same commands give the same bits on every machine.
#pragma once

#include <cstdint>
#include <string_view>

#include "runtime/rtl.h"
#include "track/models.h"

namespace BusObj {

using Rtl::Boolean;
using Rtl::Byte;
using Rtl::Integer;
using Rtl::Longint;
using Rtl::Shortint;
using Rtl::Word;

// Resets every variable of the unit to its value at program start (tests, tools).
void UnitInit();

// ---------------------------------------------------------------------------------------------
// Units and models.
constexpr Integer BusCount = 5;                       // ordinary models 0..4
constexpr double DTime = 0.05492549321979919;         // one step: 65536 / 1193180 s
constexpr double SpdKoef = 0.3051416289988844;        // metres per step per speed unit

enum TWeather : Byte { wNormal = 0, wRain = 1, wSnow = 2 };
extern TWeather Weather;

// Display names of the models 0..6 (CP866).
extern const Rtl::String15 BusNames[7];

// Gear ratios indexed -1 (reverse) .. 9; [0] is neutral.
struct TGearRatios {
  double V[11] = {};
  double& operator[](int Gear) { return V[Gear + 1]; }
  const double& operator[](int Gear) const { return V[Gear + 1]; }
};

struct TBus {
  Longint StartRan = 0;
  double X = 0, Y = 0;
  double Angle = 0;
  double Speed = 0;
  double w1 = 0;
  double w2 = 0;
  double Hol = 0;
  double MaxOb = 0;
  Byte CountT = 0;
  TGearRatios Transmission;
  Shortint Index = 0;
  Shortint ManualIndex = 0;
  Byte Auto = 0;
  double Mass = 0;
  double Strong = 0;
  double FrMeh = 0;
  double FrAir = 0;
  double Brake = 0;
  double Rot = 0;
  double Temperature = 0;
  double Temp2 = 0;
  Byte Name = 0;
  double HydK = 0;
  double BestW = 0;
  double BWK = 0;
  double LWidth = 0;
  double LFor = 0, LBack = 0;
  double Tag = 0;
  Boolean Crashed = false;
  Boolean Fired = false;
  Shortint Stopped = 0;
  double Power = 0;
  double Sensivity = 0;
  Boolean WasStart = false;
  double RPMStop = 0;
  Boolean IsHyd = false;
  double Fuel = 0;
  double LastAcc = 0;
};

extern TBus Bus;

// Prepares Bus for a new run of model Ind from Bus.StartRan and Weather; the caller then
// places the bus. A model without a parameter set (6) keeps the previous model's values.
void BusInit(Integer Ind);
// x times a random factor in [0.95, 1.05).
double fran(double x);
// 2x - x^2.
double AntiSqr(double x);

// ---------------------------------------------------------------------------------------------
// Dashboard instruments: Move writes Value; the race view draws them.
using TDrawDevice = void (*)(Integer X, Integer Y, double A);

struct TDevice {
  double Value = 0;
  double VisValue = 0;
  double DVisValue = 0;
  Integer X = 0, Y = 0;
  TDrawDevice Draw = nullptr;
};

extern TDevice Spidometr, Tahometr;
extern Byte IsSpeed, IsObor;  // instrument modes 0..2
extern double timer;          // phase of the engine note

void ShowSpeed(Integer X, Integer Y, double A);
void ShowW(Integer X, Integer Y, double A);
// Draws D at the needle's present value (no Draw routine: nothing), then moves the needle one
// frame on: a damped spring towards Value.
void ShowDevice(TDevice& D);
// The engine note of Bus on the speaker (a warble below idle, silence at 10 rpm or less).
void SoundBus();

// ---------------------------------------------------------------------------------------------
// Command stream.
struct TComand {
  Word Acc_ = 0;             // pedal 0..479
  Word Rt_ = 0;              // wheel 0..2399, 1200 centre
  Shortint Index_ = 0;       // unused
  Shortint ManualIndex_ = 0; // lever: bits 0-5 gear (63 reverse), bit 6 clutch pedal held
};

constexpr Word MaxBuf = 4096;

// A command buffer, packed as the system keeps it: 24582 bytes on the heap. Pos is unaligned:
// read it by value (no reference binds to it).
struct TComandHistory {
  Word Count = 0;                         // commands held
  [[gnu::packed]] Longint Pos = 0;        // file offset of the next block to read
  TComand Comands[MaxBuf];
};
constexpr Longint ComandHistorySize = 2 + 4 + 6 * MaxBuf;  // 24582
static_assert(sizeof(TComand) == 6);
static_assert(sizeof(TComandHistory) == ComandHistorySize);

// The command of a replay step past the end of its stream or when the stream cannot be read.
constexpr TComand NeutralComand{240, 1200, 0, 0};

extern TComand Com;
extern TComandHistory* GamerBuf;
extern TComandHistory* RacerBuf;
extern Rtl::File TmpRecFile;
extern Boolean CanWrite;

// The 4 bytes of a command on disk and back (ReadComand's clamps included).
void EncodeComand(const TComand& C, Byte Out[4]);
void DecodeComand(const Byte In[4], TComand& C);

// Appends the 4 bytes of C to TmpRecFile (opened by the caller). False when the write failed.
Boolean WriteComand(const TComand& C);
// Reads the next 4 bytes of ComInput into C (Index_ untouched). False at the end of the file.
Boolean ReadComand(Rtl::File& ComInput, TComand& C);
void BufWriteComand(const TComand& C, TComandHistory* Buf);
void BufReadComand(std::string_view FileName, TComand& C, TComandHistory* Buf);
void BufClose(TComandHistory* Buf);

// ---------------------------------------------------------------------------------------------
// Controls, drivetrain and motion.
extern double Acc;  // pedal: (0, 1] accelerator, [-1, 0) brake
extern double Rt;   // wheel: -1 .. +1, never 0

// One step of control input: live (empty FileName) or replayed from FileName through Buf.
void GetAccRt(std::string_view FileName, Boolean DoWrite, TComandHistory* Buf);
void SetClutch();
void SetIndex();
double f(double w, double Acc);
// Coupling law of the automatic gearboxes; PedalAcc is the pedal value of the drivetrain step.
void GetHydK(double PedalAcc);
void AccPM(double Acc);
void Move(Boolean Check);

// ---------------------------------------------------------------------------------------------
// Collisions and finish.
struct TExLine {
  double X1 = 0, Y1 = 0;  // front point
  double X2 = 0, Y2 = 0;  // back point
};

// The bus segment (front and back points) at pose (X_, Y_, Angle_).
TExLine BusSegment(double X_, double Y_, double Angle_);
// Squared distance from (X, Y) to L; Arc: to the nearer of its two ends only.
double Dist(double X, double Y, const TExLine& L, Boolean Arc);
// Squared distance between the bus segment and a map line; 0 when the segments cross
// (an arch's beam excepted).
double DistL(const TExLine& L1, const Models::TLine& L2);
Boolean Crash(double X_, double Y_, double Angle_);
// FastCrash keeps the lines near the bus between calls (the record check asks after every
// step); it gathers them afresh when the bus has moved on, when the line table or its count
// changes, and after BusInit or UnitInit. Lines moved within a run are not seen.
Boolean FastCrash(double X_, double Y_, double Angle_);
extern std::uint32_t RunCounter;  // counts BusInit and UnitInit calls
Boolean Win();

// ---------------------------------------------------------------------------------------------
// A 64-bit hash of the whole bus state with its controls (doubles as bit patterns): replays
// compare it after every step.
std::uint64_t StateHash();

}  // namespace BusObj
