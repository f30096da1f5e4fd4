/*
 * Replays a stream of 4-byte commands on the bus model and prints the bus state after each step,
 * then a closing line with the outcome and a hash. Main turns the arguments into TOptions, loads
 * the map, checks that the stream opens, and calls SetUp and then Run, which hands each step back
 * through a callback for printing. The bus, its controls and the map are globals of BusObj and
 * Models, so the map must be loaded before SetUp, SetUp must precede each Run, and two runs cannot
 * overlap.
 */
#include "tools/busrun/busrun.h"

#include <cerrno>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace BusRun {

// The whole text must be used up: "12x" stops at the x and fails. V is overwritten even when the
// result is false.
bool ParseLong(const std::string& s, long long Lo, long long Hi, long long& V) {
  if (s.empty()) return false;
  char* End = nullptr;
  // strtoll sets errno on overflow but does not clear it, so an old error would reject a good
  // number.
  errno = 0;
  V = std::strtoll(s.c_str(), &End, 10);
  return errno == 0 && *End == 0 && V >= Lo && V <= Hi;
}

// Lets "inf", "nan" and overflowing numbers such as 1e999 through, so a caller that needs a finite
// value has to check it, as --start does.
bool ParseReal(const std::string& s, double& V) {
  if (s.empty()) return false;
  char* End = nullptr;
  V = std::strtod(s.c_str(), &End);
  return *End == 0;
}

namespace {

const char* const Usage =
    "usage: busrun --map FILE --model N --seed S --weather normal|rain|snow --commands FILE "
    "[--start X,Y,ANGLE] [--steps N] [--check]";

}  // namespace

bool ParseArgs(const std::vector<std::string>& Args, TOptions& O, std::string& Error) {
  bool HasMap = false, HasModel = false, HasSeed = false, HasWeather = false, HasCom = false;
  for (std::size_t i = 0; i < Args.size(); ++i) {
    const std::string& a = Args[i];
    const bool HasValue = i + 1 < Args.size();
    long long v = 0;
    if (a == "--check") {
      O.Check = true;
      continue;
    }
    // Every option below takes a value, and the next argument is taken as that value even if it
    // begins with "--".
    if (!HasValue) {
      Error = "missing value or unknown option: " + a;
      return false;
    }
    const std::string& b = Args[++i];
    if (a == "--map") {
      O.MapFile = b;
      HasMap = true;
    } else if (a == "--model") {
      if (!ParseLong(b, 0, 5, v)) { Error = "--model takes 0..5"; return false; }
      O.Model = static_cast<int>(v);
      HasModel = true;
    } else if (a == "--seed") {
      if (!ParseLong(b, INT32_MIN, UINT32_MAX, v)) { Error = "--seed takes a 32-bit number"; return false; }
      // Signed and unsigned spellings of the same 32 bits give the same seed: 4294967295 and -1
      // both end as -1.
      O.Seed = static_cast<Rtl::Longint>(static_cast<std::uint32_t>(v));
      HasSeed = true;
    } else if (a == "--weather") {
      if (b == "normal") O.Weather = BusObj::wNormal;
      else if (b == "rain") O.Weather = BusObj::wRain;
      else if (b == "snow") O.Weather = BusObj::wSnow;
      else { Error = "--weather takes normal, rain or snow"; return false; }
      HasWeather = true;
    } else if (a == "--commands") {
      O.Commands = b;
      HasCom = true;
    } else if (a == "--start") {
      // A missing first comma makes c2 npos too, so one test covers both. For "10,20,1.5" the
      // commas are at 2 and 5; a third comma would land in the last piece and fail in ParseReal.
      const std::size_t c1 = b.find(','), c2 = c1 == std::string::npos ? c1 : b.find(',', c1 + 1);
      if (c2 == std::string::npos || !ParseReal(b.substr(0, c1), O.StartX) ||
          !ParseReal(b.substr(c1 + 1, c2 - c1 - 1), O.StartY) || !ParseReal(b.substr(c2 + 1), O.StartAngle)) {
        Error = "--start takes X,Y,ANGLE";
        return false;
      }
      // A pose the game could never give: not a number, infinite, or off the map (whose points
      // are 16-bit coordinates).
      const auto OnMap = [](double V) { return std::isfinite(V) && V >= -32768 && V <= 32767; };
      if (!OnMap(O.StartX) || !OnMap(O.StartY) || !std::isfinite(O.StartAngle)) {
        Error = "--start: X and Y must lie on the map (-32768..32767) and ANGLE must be finite";
        return false;
      }
      O.HasStart = true;
    } else if (a == "--steps") {
      // Zero is a valid count; -1 cannot be entered, so it keeps meaning that no count was given.
      if (!ParseLong(b, 0, INT32_MAX, v)) { Error = "--steps takes a count"; return false; }
      O.Steps = static_cast<Rtl::Longint>(v);
    } else {
      Error = "unknown option: " + a;
      return false;
    }
  }
  if (!HasMap || !HasModel || !HasSeed || !HasWeather || !HasCom) {
    Error = Usage;
    return false;
  }
  return true;
}

void SetUp(const TOptions& O) {
  using namespace BusObj;
  Bus.StartRan = O.Seed;
  Weather = O.Weather;
  BusInit(static_cast<Rtl::Integer>(O.Model));
  // The pose is written after BusInit so that BusInit cannot overwrite it.
  if (O.HasStart) {
    Bus.X = O.StartX;
    Bus.Y = O.StartY;
    Bus.Angle = -O.StartAngle;
  } else {
    const Models::TStart& S = Models::Map.DataL->Start;
    Bus.X = S.X;
    Bus.Y = S.Y;
    Bus.Angle = -S.Angle;
  }
  // What the countdown leaves in the controls.
  Com.ManualIndex_ = 0;
  Com.Acc_ = 479;
  Com.Rt_ = 1200;
  Acc = -1;
  Rt = 0;
}

Rtl::Longint CommandCount(const std::string& FileName) {
  Rtl::File F;
  Rtl::Assign(F, FileName);
  Rtl::Reset(F, 1);
  if (Rtl::IOResult() != 0) return 0;
  const Rtl::Longint n = Rtl::FileSize(F);
  Rtl::Close(F);
  Rtl::IOResult();
  // Whole commands only: 10 bytes give 2.
  return n / 4;
}

TRunResult Run(const TOptions& O, Rtl::Longint Steps, const std::function<void(Rtl::Longint)>& PerStep) {
  using namespace BusObj;
  // Static, so it outlives the call; Count and Pos are cleared or a second run would begin with
  // the state the first one left.
  static TComandHistory Buf;
  Buf.Count = 0;
  Buf.Pos = 0;
  TRunResult R;
  if (!O.Check) {
    Models::MakeArcs();
    Crash(Bus.X, Bus.Y, Bus.Angle);
  }
  for (Rtl::Longint s = 1; s <= Steps; ++s) {
    GetAccRt(O.Commands, false, &Buf);
    bool Stop;
    if (O.Check) {
      Move(false);
      R.Crashed = FastCrash(Bus.X, Bus.Y, Bus.Angle);
      R.Won = Win();
      Stop = R.Won || R.Crashed;
    } else {
      Move(true);
      // A crash does not end the run here, so the result holds the flag as it stood after the last
      // step.
      R.Crashed = Bus.Crashed;
      R.Won = Win();
      Stop = R.Won;
    }
    R.Steps = s;
    // Called before the stop test, so the step that ends the run is reported too.
    if (PerStep) PerStep(s);
    if (Stop) break;
  }
  R.Hash = StateHash();
  return R;
}

std::string StateLine(Rtl::Longint Step) {
  using BusObj::Bus;
  char b[512];
  // %a writes the doubles in hexadecimal without rounding, so a difference in the last bit shows
  // when two outputs are compared.
  std::snprintf(b, sizeof b, "%ld %a %a %a %a %a %a %d %d %a %a %d %d %d %a", static_cast<long>(Step), Bus.X, Bus.Y,
                Bus.Angle, Bus.Speed, Bus.w1, Bus.w2, Bus.Index, Bus.ManualIndex, Bus.HydK, Bus.Temp2, Bus.Stopped,
                Bus.Crashed ? 1 : 0, Bus.Fired ? 1 : 0, Bus.LastAcc);
  return b;
}

std::string EndLine(const TRunResult& R) {
  char b[128];
  std::snprintf(b, sizeof b, "end steps=%ld won=%d crashed=%d hash=%016" PRIx64, static_cast<long>(R.Steps),
                R.Won ? 1 : 0, R.Crashed ? 1 : 0, R.Hash);
  return b;
}

int Main(const std::vector<std::string>& Args) {
  TOptions O;
  std::string Error;
  if (!ParseArgs(Args, O, Error)) {
    Rtl::ErrWriteLn(Error);
    return 2;
  }
  Models::Copy = Rtl::TProgram::Game;
  if (Models::Map.DataL == nullptr) Models::AllocMap();
  Rtl::String Name(O.MapFile);
  if (!Models::OpenMap(Name)) {
    Rtl::ErrWriteLn("busrun: cannot load the map " + O.MapFile);
    return 1;
  }
  {
    // Tested here because CommandCount returns 0 for a file it cannot open, which would look like
    // an empty stream.
    Rtl::File F;
    Rtl::Assign(F, O.Commands);
    Rtl::Reset(F, 1);
    if (Rtl::IOResult() != 0) {
      Rtl::ErrWriteLn("busrun: cannot open the commands " + O.Commands);
      return 1;
    }
    Rtl::Close(F);
    Rtl::IOResult();
  }
  const Rtl::Longint Steps = O.Steps >= 0 ? O.Steps : CommandCount(O.Commands);
  SetUp(O);
  // Lines go out in chunks of many lines (each chunk one console write).
  std::string Out;
  const TRunResult R = Run(O, Steps, [&](Rtl::Longint s) {
    if (!Out.empty()) Out += '\n';
    Out += StateLine(s);
    if (Out.size() > (1u << 16)) {
      Rtl::WriteLn(Out);
      Out.clear();
    }
  });
  if (!Out.empty()) Rtl::WriteLn(Out);
  Rtl::WriteLn(EndLine(R));
  return 0;
}

}  // namespace BusRun
