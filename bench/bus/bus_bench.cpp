// The bus simulation on a map of 5120 lines with a command stream of 262143 steps (the longest
// run that is recorded): the record check's way (Move without the crash test, then FastCrash
// and Win) for the whole run, and the race's way (GetAccRt + Move + Crash with its marks) per
// step. The reference is the bare distance loop of one Crash, measured in the same run.
// Targets: the whole record check within 1 s; a race step within 50 microseconds.
#include <benchmark/benchmark.h>

#include "bench/bus/circlerun.h"
#include "bus/busobj.h"
#include "platform/platform.h"
#include "track/testmaps/testmaps.h"

namespace {

using CircleRun::RunSteps;
const char* const Stream = "bus_bench.rec";

void SetUpBus() {
  BusObj::UnitInit();
  BusObj::Bus.StartRan = 2026;
  BusObj::Weather = BusObj::wNormal;
  BusObj::BusInit(2);
  const Models::TStart& S = Models::Map.DataL->Start;
  BusObj::Bus.X = S.X;
  BusObj::Bus.Y = S.Y;
  BusObj::Bus.Angle = -S.Angle;
}

void Prepare() {
  static bool Done = false;
  if (Done) return;
  Platform::InitHeadless("", false);
  Models::Copy = Rtl::TProgram::Game;
  CircleRun::BuildMap();
  CircleRun::WriteStream(Stream);
  Done = true;
}

void BM_RecordCheckWholeRun(benchmark::State& State) {
  Prepare();
  static BusObj::TComandHistory Buf;
  Rtl::Longint Steps = 0;
  for (auto _ : State) {
    SetUpBus();
    Buf.Count = 0;
    Buf.Pos = 0;
    bool Crash = false, Won = false;
    Rtl::Longint s = 0;
    while (s < RunSteps && !Crash && !Won) {
      BusObj::GetAccRt(Stream, false, &Buf);
      BusObj::Move(false);
      ++s;
      Crash = BusObj::FastCrash(BusObj::Bus.X, BusObj::Bus.Y, BusObj::Bus.Angle);
      Won = BusObj::Win();
    }
    if (Crash || s != RunSteps) State.SkipWithError("the run did not go the whole way");
    Steps += s;
  }
  State.counters["steps_per_s"] = benchmark::Counter(static_cast<double>(Steps), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RecordCheckWholeRun)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RaceStep(benchmark::State& State) {
  Prepare();
  static BusObj::TComandHistory Buf;
  SetUpBus();
  Buf.Count = 0;
  Buf.Pos = 0;
  Models::MakeArcs();
  BusObj::Crash(BusObj::Bus.X, BusObj::Bus.Y, BusObj::Bus.Angle);
  Rtl::Longint s = 0;
  for (auto _ : State) {
    if (++s == RunSteps) {
      SetUpBus();
      Buf.Count = 0;
      Buf.Pos = 0;
      s = 0;
    }
    BusObj::GetAccRt(Stream, false, &Buf);
    BusObj::Move(true);
    benchmark::DoNotOptimize(BusObj::Win());
  }
  if (BusObj::Bus.Crashed) State.SkipWithError("the bus crashed");
  State.counters["steps_per_s"] = benchmark::Counter(static_cast<double>(State.iterations()), benchmark::Counter::kIsRate);
  // The time a whole full-length run takes at this rate.
  State.counters["whole_run_s"] = benchmark::Counter(static_cast<double>(State.iterations()) / RunSteps,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RaceStep)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

// Reference: the four point-to-segment distances per line of one Crash, without the rest.
void BM_ReferenceDistanceLoop(benchmark::State& State) {
  Prepare();
  SetUpBus();
  const BusObj::TExLine Seg = BusObj::BusSegment(BusObj::Bus.X, BusObj::Bus.Y, 0);
  const Models::TMap& M = *Models::Map.DataL;
  for (auto _ : State) {
    double d = 0;
    for (int i = 0; i < M.Count; ++i) {
      const Models::TLine& L = M.Lines[i];
      const BusObj::TExLine E{double(L.X1), double(L.Y1), double(L.X2), double(L.Y2)};
      d += BusObj::Dist(Seg.X1, Seg.Y1, E, false) + BusObj::Dist(Seg.X2, Seg.Y2, E, false) +
           BusObj::Dist(E.X1, E.Y1, Seg, false) + BusObj::Dist(E.X2, E.Y2, Seg, false);
    }
    benchmark::DoNotOptimize(d);
  }
}
BENCHMARK(BM_ReferenceDistanceLoop)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
