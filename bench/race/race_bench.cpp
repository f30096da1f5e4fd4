// The race's frames, headless in a scratch copy of the game folder, on the default track with the
// most lines: a driven frame (the poll, a step with the crash test and the statistics, the view,
// the overlays, the present) and a replay frame of 99 steps with the same record as the opponent;
// the whole record at 99 steps a frame beside its duration. The reference, measured in the same
// run, is a memcpy of the 64000-byte frame. The options are the game's at race start (evening:
// stars; instruments, steering wheel, run time).
// Targets, on the ratios only: a driven frame at most 600 memcpys, a replay frame with its
// opponent at most 800. Exit code 1 when one is missed.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "content/records/samples.h"
#include "content/tracks/tracks.h"
#include "game/tests/race/gamefolder.h"
#include "game/vorkat.h"
#include "platform/platform.h"

namespace fs = std::filesystem;
using namespace Vorkat;
using Clock = std::chrono::steady_clock;

namespace {

double Since(Clock::time_point T0) { return std::chrono::duration<double>(Clock::now() - T0).count(); }

// The game folder's data in a scratch folder, which becomes the current folder.
fs::path ScratchGame() {
  const fs::path Dir = fs::temp_directory_path() / ("race-bench-" + std::to_string(::getpid()));
  fs::remove_all(Dir);
  GameFolder::CopyData(Dir);
  fs::current_path(Dir);
  return Dir;
}

double MemcpyFrame() {
  static std::vector<unsigned char> A(64000, 7), B(64000);
  double Best = 1e9;
  for (int Round = 0; Round < 5; ++Round) {
    const int Reps = 20000;
    const auto T0 = Clock::now();
    for (int i = 0; i < Reps; ++i) {
      A[static_cast<std::size_t>(i) % A.size()] = static_cast<unsigned char>(i);
      std::memcpy(B.data(), A.data(), A.size());
      asm volatile("" : : "r"(B.data()) : "memory");
    }
    Best = std::min(Best, Since(T0) / Reps);
  }
  return Best;
}

void RaceOptions() {
  Night = 2;
  IsGray = false;
  BusObj::Weather = BusObj::wNormal;
}

// Driven frames on Track with the bus held at the start line by its brake (the view is what costs).
double DrivenFrame(const std::string& Track) {
  FileName = Rtl::String("maps\\" + Track);
  if (!Models::OpenMap(FileName)) return -1;
  RaceOptions();
  Gamer->Name = Rtl::String15("Bench");
  Gamer->Bus = 2;
  Gamer->Time = Gamer->Dist = Gamer->MaxSpeed = 0;
  RecFileName = "";
  HumanControl = true;
  TrRacer->Bus = 5;
  if (!RaceStart()) return -1;
  auto Frame = [] {
    SimulateFrame();
    ShowRaceFrame();
    CountRun();
  };
  while (StartCountdown > 0) Frame();
  double Best = 1e9;
  for (int Round = 0; Round < 3; ++Round) {
    const int Frames = 200;
    const auto T0 = Clock::now();
    for (int f = 0; f < Frames; ++f) Frame();
    Best = std::min(Best, Since(T0) / Frames);
  }
  RaceEnd();
  return Best;
}

struct TReplay {
  double Frame = -1;  // seconds per frame
  double Whole = -1;  // seconds for the whole record
  double Duration = 0;
  Rtl::Longint Takts = 0;
};

// The record replayed at 99 steps a frame with itself as the opponent, as the menu starts it.
TReplay ReplayFrames(const std::string& Record) {
  TReplay R;
  FileName = Rtl::String("records\\" + Record);
  if (!Models::OpenMap(FileName)) return R;
  double Best = 1e9, BestWhole = 1e9;
  for (int Round = 0; Round < 3; ++Round) {
    Longint At = 0;
    if (!ReadRecordFile(FileName, At)) return R;
    *TrRacer = *Racer;
    OppFileName = FileName;
    opponentSeek = RecSeek();
    RaceOptions();
    SetUpReplay(FileName);
    if (!RaceStart()) return R;
    while (StartCountdown > 0) {
      SimulateFrame();
      ShowRaceFrame();
    }
    TaktsPerFrame = 99;
    int Frames = 0;
    const auto T0 = Clock::now();
    while (Gamer->Takts < Racer->Takts && !BusObj::Win()) {
      SimulateFrame();
      ShowRaceFrame();
      CountRun();
      ++Frames;
    }
    const double Whole = Since(T0);
    BestWhole = std::min(BestWhole, Whole);
    if (Frames > 0) Best = std::min(Best, Whole / Frames);
    R.Takts = Gamer->Takts;
    R.Duration = Racer->Time;
    RaceTearDown();
    SetMenuScreen();
  }
  TrRacer->Bus = 5;
  R.Frame = Best;
  R.Whole = BestWhole;
  return R;
}

}  // namespace

int main() {
  const fs::path Dir = ScratchGame();
  Platform::InitHeadless("", false);
  Samples::Start();
  // The default track with the most lines, and its sample record.
  std::string Track, Record;
  int Lines = -1;
  for (const Samples::TPlan& P : Samples::Plans()) {
    const std::string T = Tracks::FileNameOf(P.Track);
    Rtl::String Name("maps\\" + T);
    if (!Models::OpenMap(Name)) continue;
    if (Models::Map.DataL->Count > Lines) {
      Lines = Models::Map.DataL->Count;
      Track = T;
      Record = P.Record;
    }
  }
  const double Copy = MemcpyFrame();
  const double Driven = Track.empty() ? -1 : DrivenFrame(Track);
  const TReplay Replay = Record.empty() ? TReplay{} : ReplayFrames(Record);
  Samples::Stop();
  fs::current_path(Dir.parent_path());
  fs::remove_all(Dir);
  if (Driven < 0 || Replay.Frame < 0) {
    std::printf("race bench: the track or its record did not start\n");
    return 1;
  }
  const double DrivenRatio = Driven / Copy, ReplayRatio = Replay.Frame / Copy;
  std::printf("track %s (%d lines), record %s\n", Track.c_str(), Lines, Record.c_str());
  std::printf("memcpy of a frame      : %9.2f us (a tick is 54925 us)\n", Copy * 1e6);
  std::printf("driven frame           : %9.1f us = %6.0f memcpys (target <= 600), %.0f frames a tick\n", Driven * 1e6,
              DrivenRatio, 0.0549254 / Driven);
  std::printf("replay frame, 99 steps : %9.1f us = %6.0f memcpys (target <= 800), with its opponent\n",
              Replay.Frame * 1e6, ReplayRatio);
  std::printf("whole record (%ld steps, %.1f s driven) at 99 steps a frame: %.3f s\n", static_cast<long>(Replay.Takts),
              Replay.Duration, Replay.Whole);
  return DrivenRatio <= 600 && ReplayRatio <= 800 ? 0 : 1;
}
