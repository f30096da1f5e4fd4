/*
 * Turns an argument list into a race on a loaded map, draws frames of it and prints a hash for
 * each one. ParseArgs fills a TOptions, SetUp copies it into the race's global state and runs the
 * initial steps, and then StepBus and DrawOne alternate while FrameHash reads the finished
 * picture. Almost all state lives in the globals of Vorkat, BusObj, Models and ColGraph, so there
 * is one race per process at a time. A caller that bypasses Main must run Prepare, load a map,
 * call SetUp and only then step or draw.
 */
#include "tools/raceview/raceview.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "game/vorkat.h"
#include "graphics/colgraph.h"
#include "platform/internal.h"
#include "platform/platform.h"
#include "tools/busrun/busrun.h"
#include "track/models.h"

namespace RaceView {

namespace {

using BusRun::ParseLong;
using BusRun::ParseReal;

// "A,B,C" (Count reals).
bool ParseReals(const std::string& s, double* V, int Count) {
  // "10,20,1.5" with Count 3 finds commas at 2 and 5 and parses "10", "20" and "1.5". The last
  // value takes all the remaining text, so a surplus comma reaches ParseReal. On failure V may
  // already hold the earlier values.
  std::size_t at = 0;
  for (int k = 0; k < Count; ++k) {
    const std::size_t comma = k + 1 < Count ? s.find(',', at) : std::string::npos;
    if (k + 1 < Count && comma == std::string::npos) return false;
    if (!ParseReal(s.substr(at, comma == std::string::npos ? std::string::npos : comma - at), V[k])) return false;
    at = comma + 1;
  }
  return true;
}

const char* const Usage =
    "usage: raceview [platform options] --map FILE [--model N --seed S --weather normal|rain|snow "
    "--start X,Y,ANGLE --commands FILE --steps N --per-frame K] [--view 0..3 --night 0..3 --gray "
    "--rule 0|1 --time 0|1|2 --minimap 0|1|2 --speed-mode 0..2 --rpm-mode 0..2] "
    "[--opponent MODEL,X,Y,ANGLE] [--acc A --rt R --gear G --clutch H --speed V --run-time S] "
    "[--frames N --bmp FILE --tables FILE --show]";

// Static storage for the two history buffers; Prepare hands out their addresses, so they must
// outlive every race.
BusObj::TComandHistory GamerHistory, RacerHistory;
// Reading state of the command stream, kept from one StepBus call to the next.
BusObj::TComandHistory StepBuf;

}  // namespace

// The two flags stand alone; every other option consumes the next argument, whatever it looks
// like. A repeated option overwrites the earlier one. After a failure O keeps whatever was parsed
// before the bad argument.
bool ParseArgs(const std::vector<std::string>& Args, TOptions& O, std::string& Error) {
  bool HasMap = false;
  for (std::size_t i = 0; i < Args.size(); ++i) {
    const std::string& a = Args[i];
    if (a == "--gray") { O.Gray = true; continue; }
    if (a == "--show") { O.Show = true; continue; }
    // Names are compared only further down, so a last argument that is not a flag may be either
    // fault, and the message covers both.
    if (i + 1 >= Args.size()) {
      Error = "missing value or unknown option: " + a;
      return false;
    }
    const std::string& b = Args[++i];
    long long v = 0;
    auto Int = [&](long long Lo, long long Hi, int& Out, const char* Msg) {
      if (!ParseLong(b, Lo, Hi, v)) { Error = Msg; return false; }
      Out = static_cast<int>(v);
      return true;
    };
    auto Real = [&](bool& Has, double& Out, const char* Msg) {
      if (!ParseReal(b, Out)) { Error = Msg; return false; }
      Has = true;
      return true;
    };
    bool ok = true;
    if (a == "--map") {
      O.MapFile = b;
      HasMap = true;
    } else if (a == "--model") ok = Int(0, 6, O.Model, "--model takes 0..6");
    else if (a == "--seed") {
      // The range spans signed and unsigned 32-bit numbers, and the cast folds them together:
      // 4294967295 and -1 give the same seed.
      if (!ParseLong(b, INT32_MIN, UINT32_MAX, v)) { Error = "--seed takes a 32-bit number"; return false; }
      O.Seed = static_cast<Rtl::Longint>(static_cast<std::uint32_t>(v));
    } else if (a == "--weather") {
      if (b == "normal") O.Weather = BusObj::wNormal;
      else if (b == "rain") O.Weather = BusObj::wRain;
      else if (b == "snow") O.Weather = BusObj::wSnow;
      else { Error = "--weather takes normal, rain or snow"; return false; }
    } else if (a == "--start") {
      double p[3];
      if (!ParseReals(b, p, 3)) { Error = "--start takes X,Y,ANGLE"; return false; }
      O.StartX = p[0], O.StartY = p[1], O.StartAngle = p[2];
      O.HasStart = true;
    } else if (a == "--commands") O.Commands = b;
    else if (a == "--steps") {
      if (!ParseLong(b, 0, INT32_MAX, v)) { Error = "--steps takes a count"; return false; }
      O.Steps = static_cast<Rtl::Longint>(v);
    } else if (a == "--per-frame") {
      if (!ParseLong(b, 0, 100000, v)) { Error = "--per-frame takes 0..100000"; return false; }
      O.PerFrame = static_cast<Rtl::Longint>(v);
    } else if (a == "--view") ok = Int(0, 3, O.View, "--view takes 0..3");
    else if (a == "--night") ok = Int(0, 3, O.Night, "--night takes 0..3");
    else if (a == "--rule") ok = Int(0, 1, O.Rule, "--rule takes 0 or 1");
    else if (a == "--time") ok = Int(0, 2, O.Time, "--time takes 0..2");
    else if (a == "--minimap") ok = Int(0, 2, O.Minimap, "--minimap takes 0..2");
    else if (a == "--speed-mode") ok = Int(0, 2, O.SpeedMode, "--speed-mode takes 0..2");
    else if (a == "--rpm-mode") ok = Int(0, 2, O.RpmMode, "--rpm-mode takes 0..2");
    else if (a == "--opponent") {
      const std::size_t c = b.find(',');
      double p[3];
      // "1,100,200,0.5" splits at the first comma into model 1 and the pose "100,200,0.5". Model 5
      // is refused because SetUp stores that number when there is no opponent.
      if (c == std::string::npos || !ParseLong(b.substr(0, c), 0, 4, v) || !ParseReals(b.substr(c + 1), p, 3)) {
        Error = "--opponent takes MODEL,X,Y,ANGLE with a model 0..4";
        return false;
      }
      O.HasOpponent = true;
      O.OppModel = static_cast<int>(v);
      O.OppX = p[0], O.OppY = p[1], O.OppAngle = p[2];
    } else if (a == "--acc") ok = Real(O.HasAcc, O.AccV, "--acc takes a number");
    else if (a == "--rt") ok = Real(O.HasRt, O.RtV, "--rt takes a number");
    else if (a == "--clutch") ok = Real(O.HasClutch, O.ClutchV, "--clutch takes a number");
    else if (a == "--speed") ok = Real(O.HasSpeed, O.SpeedV, "--speed takes a number");
    else if (a == "--run-time") ok = Real(O.HasRunTime, O.RunTimeV, "--run-time takes a number");
    else if (a == "--gear") {
      // Only the widest range can be checked here; SetUp compares the gear with the chosen model's
      // own limit.
      ok = Int(-1, 9, O.Gear, "--gear takes -1..9 within the model's gears");
      O.HasGear = true;
    } else if (a == "--frames") {
      if (!ParseLong(b, 0, 1000000, v)) { Error = "--frames takes a count"; return false; }
      O.Frames = static_cast<Rtl::Longint>(v);
    } else if (a == "--bmp") O.Bmp = b;
    else if (a == "--tables") O.Tables = b;
    else {
      Error = "unknown option: " + a;
      return false;
    }
    if (!ok) return false;
  }
  if (!HasMap) {
    Error = Usage;
    return false;
  }
  return true;
}

// May be called repeatedly: each allocation happens only while its pointer is null, and buffers a
// caller has already installed stay in place.
void Prepare() {
  Models::Copy = Rtl::TProgram::Game;
  if (Models::Map.DataL == nullptr) Models::AllocMap();
  if (Vorkat::Gamer == nullptr) Vorkat::AllocRecords();
  if (BusObj::GamerBuf == nullptr) BusObj::GamerBuf = &GamerHistory;
  if (BusObj::RacerBuf == nullptr) BusObj::RacerBuf = &RacerHistory;
}

void StepBus(const TOptions& O) {
  using namespace BusObj;
  if (O.Commands.empty()) return;
  GetAccRt(O.Commands, false, &StepBuf);
  Move(true);
  Win();
  // Time is computed afresh from the step count instead of being summed, so rounding errors do not
  // pile up. It also replaces a --run-time value as soon as another step runs.
  Vorkat::Gamer->Takts += 1;
  Vorkat::GameTime = Vorkat::Gamer->Takts;
  Vorkat::Gamer->Time = Vorkat::Gamer->Takts * DTime;
}

bool SetUp(const TOptions& O, std::string& Error) {
  using namespace BusObj;
  using namespace Vorkat;
  Prepare();
  Weather = O.Weather;
  Night = static_cast<Rtl::Byte>(O.Night);
  IsGray = O.Gray;
  Gamer->Bus = static_cast<Rtl::Byte>(O.Model);
  // The record outlives a race, so a second SetUp in the same process must clear the previous
  // totals.
  Gamer->Time = Gamer->Dist = Gamer->MaxSpeed = Gamer->AvSpeed = 0;
  Gamer->Takts = 0;
  TrRacer->Bus = 5;
  if (O.HasOpponent) {
    TrRacer->Bus = static_cast<Rtl::Byte>(O.OppModel);
    TrRacer->StartRan = O.Seed;
    TrRacer->Wth = O.Weather;
  }
  Bus.StartRan = O.Seed;
  RaceSetUp();
  if (O.HasStart) {
    Bus.X = O.StartX;
    Bus.Y = O.StartY;
    // The options use the map's sign of the heading, the bus the opposite one: 0.5 becomes -0.5.
    // The pose is written after RaceSetUp so that it replaces the start chosen there.
    Bus.Angle = -O.StartAngle;
    Crash(Bus.X, Bus.Y, Bus.Angle);
  }
  if (O.HasOpponent) {
    RacerBus.X = O.OppX;
    RacerBus.Y = O.OppY;
    RacerBus.Angle = -O.OppAngle;
  }
  ViewSide = static_cast<Rtl::Byte>(O.View);
  IsRule = O.Rule != 0;
  IsTime = static_cast<Rtl::Byte>(O.Time);
  IsMap = static_cast<Rtl::Byte>(O.Minimap);
  IsSpeed = static_cast<Rtl::Byte>(O.SpeedMode);
  IsObor = static_cast<Rtl::Byte>(O.RpmMode);
  // What the countdown leaves in the controls.
  Com.Acc_ = 479;
  Com.Rt_ = 1200;
  Acc = -1;
  Rt = 0;
  // StepBuf is static; without this reset a new race would continue from the position the last one
  // reached.
  StepBuf.Count = 0;
  StepBuf.Pos = 0;
  Rtl::Longint Steps = O.Steps;
  // Only a negative count means the whole stream; an explicit --steps 0 leaves the bus at its
  // start.
  if (Steps < 0) Steps = O.Commands.empty() ? 0 : BusRun::CommandCount(O.Commands);
  for (Rtl::Longint s = 0; s < Steps; ++s) StepBus(O);
  if (O.HasGear) {
    // CountT belongs to the model, so the check has to wait for RaceSetUp. The race is already set
    // up when this fails, and the caller still has to tear it down.
    if (O.Gear > Bus.CountT) {
      Error = "--gear takes -1.." + std::to_string(Bus.CountT) + " for this model";
      return false;
    }
    Bus.ManualIndex = static_cast<Rtl::Shortint>(O.Gear);
  }
  // The overrides come after the initial steps, which would otherwise change them again.
  if (O.HasAcc) Acc = O.AccV;
  if (O.HasRt) Rt = O.RtV;
  if (O.HasClutch) Bus.HydK = O.ClutchV;
  if (O.HasSpeed) Bus.Speed = O.SpeedV;
  if (O.HasRunTime) Gamer->Time = O.RunTimeV;
  return true;
}

void DrawOne() {
  Vorkat::DrawFrame();
  if (Vorkat::IsMap != 0) Vorkat::DrawMinimap();
}

// Hashes the drawing buffer, not the window, so the result is the same headless. The
// multiplication wraps modulo 2^64, and changing the byte order changes every hash.
std::uint64_t FrameHash() {
  std::uint64_t h = 14695981039346656037ull;
  auto Add = [&](std::uint8_t b) {
    h ^= b;
    h *= 1099511628211ull;
  };
  const std::uint8_t* p = ColGraph::Buffer;
  for (int i = 0; i < 64000; ++i) Add(p[i]);
  // The colours as the display shows them: a component above 63 shows its low 6 bits.
  for (int c = 0; c < 256; ++c) {
    Add(ColGraph::Palette[c].R & 63);
    Add(ColGraph::Palette[c].G & 63);
    Add(ColGraph::Palette[c].B & 63);
  }
  return h;
}

// Components are stored whole, without the 6-bit mask FrameHash applies. Shade s of colour c lies
// at 768 + 32 * c + s, so colour 2, shade 5 is byte 837.
std::vector<std::uint8_t> Tables() {
  std::vector<std::uint8_t> t;
  t.reserve(768 + 8192);
  for (int c = 0; c < 256; ++c) {
    t.push_back(ColGraph::Palette[c].R);
    t.push_back(ColGraph::Palette[c].G);
    t.push_back(ColGraph::Palette[c].B);
  }
  for (int c = 0; c < 256; ++c)
    for (int s = 0; s < 32; ++s) t.push_back(ColGraph::Dark[c][s]);
  return t;
}

// Exit code 2 means bad options, including a gear the model lacks; 1 means the map could not be
// loaded or an output file not written.
int Main(const std::vector<std::string>& Args) {
  TOptions O;
  std::string Error;
  if (!ParseArgs(Args, O, Error)) {
    Rtl::ErrWriteLn(Error);
    return 2;
  }
  Prepare();
  Rtl::String Name(O.MapFile);
  if (!Models::OpenMap(Name)) {
    Rtl::ErrWriteLn("raceview: cannot load the map " + O.MapFile);
    return 1;
  }
  if (!SetUp(O, Error)) {
    Vorkat::RaceTearDown();
    Rtl::ErrWriteLn(Error);
    return 2;
  }
  bool Quit = false;
  // Empties the whole key queue, so Esc is found behind other keys, which are dropped.
  auto EscPressed = [] {
    Platform::PumpEvents();
    bool esc = false;
    while (Platform::KeyPressed())
      if (Platform::ReadKey() == 27) esc = true;
    return esc;
  };
  for (Rtl::Longint f = 1; f <= O.Frames && !Quit; ++f) {
    // Frame 1 shows the state SetUp left. Frame f follows (f - 1) * PerFrame further steps: with
    // --per-frame 3, frame 4 comes after 9.
    if (f > 1)
      for (Rtl::Longint s = 0; s < O.PerFrame; ++s) StepBus(O);
    DrawOne();
    ColGraph::OutBuffer();
    char line[64];
    std::snprintf(line, sizeof line, "frame %ld hash=%016" PRIx64, static_cast<long>(f), FrameHash());
    Rtl::WriteLn(line);
    if (O.Show) {
      Platform::WaitTickChange(Platform::Ticks());
      Quit = EscPressed();
    }
  }
  int rc = 0;
  // A failed picture only sets the exit code, so the tables are still attempted.
  if (!O.Bmp.empty()) {
    std::string host;
    if (Platform::HostPath(O.Bmp, host) != 0 || !Platform::Session::WriteShot(host, Error)) {
      Rtl::ErrWriteLn("raceview: cannot write " + O.Bmp);
      rc = 1;
    }
  }
  if (!O.Tables.empty()) {
    const std::vector<std::uint8_t> t = Tables();
    Rtl::File F;
    Rtl::Assign(F, O.Tables);
    Rtl::Rewrite(F, 1);
    bool ok = Rtl::IOResult() == 0;
    if (ok) {
      Rtl::BlockWrite(F, t.data(), static_cast<Rtl::Word>(t.size()));
      ok = Rtl::IOResult() == 0;
      Rtl::Close(F);
      // IOResult stands first so that it is called even when the write has already failed.
      ok = Rtl::IOResult() == 0 && ok;
    }
    if (!ok) {
      Rtl::ErrWriteLn("raceview: cannot write " + O.Tables);
      rc = 1;
    }
  }
  // The last frame stays in the window until Esc.
  while (O.Show && !Quit) {
    // An Esc during the frame loop has already set Quit, so no second key press is needed.
    Platform::WaitTickChange(Platform::Ticks());
    ColGraph::OutBuffer();
    Quit = EscPressed();
  }
  Vorkat::RaceTearDown();
  return rc;
}

}  // namespace RaceView
