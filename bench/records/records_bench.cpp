// The game's records and players, each beside a reference measured in the same run:
// - the record check (its box, the plan view, the progress dots and the circle every 128 steps)
//   of a 262143-step record on a map of 5120 lines, against the bare loop of the same run
//   (GetAccRt, Move, FastCrash, Win); targets: within 1.1 x the bare loop, and 1 s;
// - storing that run as a record (the track, the header, "tmp.rec", the companions, in one safe
//   save), new and over itself, against copying the four files it makes (over the old ones:
//   copied under new names and renamed over them); target: within 3 x the copy;
// - the names list of 676 player files (512 listed), against listing the folder and reading the
//   same files plainly;
//   target: within 3 x the reads.
// Usage: records_bench [RUNS] (best of RUNS, default 5)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bus/circlerun.h"
#include "bus/busobj.h"
#include "controls/vgactrls.h"
#include "game/vorkat.h"
#include "graphics/vgagraph.h"
#include "platform/platform.h"
#include "track/testmaps/testmaps.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

template <typename F, typename P = void (*)()>
double Best(int Runs, F&& Work, P&& Prepare = [] {}) {
  double best = 1e30;
  for (int i = 0; i < Runs; ++i) {
    Prepare();
    const auto t0 = Clock::now();
    Work();
    best = std::min(best, std::chrono::duration<double>(Clock::now() - t0).count());
  }
  return best;
}

const char* const Parts[4] = {"records/bench.rcr", "records/bench.D3D", "records/bench.RCM", "records/bench.RCT"};

// The run of the record as the check drives it, without its screen.
Rtl::Longint BareCheck() {
  using BusObj::Bus;
  Bus.StartRan = Vorkat::TrRacer->StartRan;
  BusObj::Weather = Vorkat::TrRacer->Wth;
  BusObj::BusInit(Vorkat::TrRacer->Bus);
  BusObj::GamerBuf->Pos = Vorkat::opponentSeek;
  BusObj::GamerBuf->Count = 0;
  const Models::TStart start = Models::Map.DataL->Start;
  Bus.X = start.X;
  Bus.Y = start.Y;
  Bus.Angle = -start.Angle;
  const std::string opp = Vorkat::OppFileName.Str();
  Rtl::Longint steps = 0;
  bool crash = false, won = false;
  do {
    BusObj::GetAccRt(opp, false, BusObj::GamerBuf);
    BusObj::Move(false);
    ++steps;
    crash = BusObj::FastCrash(Bus.X, Bus.Y, Bus.Angle);
    won = BusObj::Win();
  } while (!won && !crash && steps < Vorkat::TrRacer->Takts);
  return steps;
}

bool Report(const char* What, double T, double Ref, double Ratio, double Limit = 0) {
  const bool ok = T <= Ratio * Ref && (Limit <= 0 || T <= Limit);
  std::printf("%-34s %9.4f s   reference %9.4f s   ratio %5.2f (target %.1f%s)   %s\n", What, T, Ref, T / Ref, Ratio,
              Limit > 0 ? ", and 1 s" : "", ok ? "ok" : "MISSED");
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  const int Runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  fs::remove_all("records-bench");
  fs::create_directories("records-bench/records");
  fs::create_directories("records-bench/players");
  fs::current_path("records-bench");

  Platform::InitHeadless("", false);
  VGACtrls::Copy = Rtl::TProgram::Game;
  Models::Copy = Rtl::TProgram::Game;
  BusObj::UnitInit();
  Vorkat::UnitInit();
  Vorkat::AllocRecords();
  BusObj::GamerBuf = static_cast<BusObj::TComandHistory*>(Rtl::GetMem(BusObj::ComandHistorySize));
  VGAGraph::InitGraph(VGAGraph::VGA_640X480);
  CircleRun::BuildMap();
  CircleRun::WriteStream("tmp.rec");
  bool ok = true;

  // Storing the run.
  Vorkat::Gamer->Takts = CircleRun::RunSteps;
  Vorkat::Gamer->Name = "Bench";
  Vorkat::Gamer->Bus = 2;
  BusObj::Bus.StartRan = 2026;
  BusObj::Weather = BusObj::wNormal;
  // A new record (its four files absent), and a record stored again over itself.
  bool stored = true;
  const auto store = [&] { stored = Vorkat::StoreRecord(Rtl::String("records\\bench.rcr")) && stored; };
  const auto dropRecord = [] {
    for (const char* p : Parts) fs::remove(p);
  };
  const auto dropCopies = [] {
    for (const char* p : Parts) fs::remove(std::string(p) + ".copy");
  };
  const auto copy = [] {
    for (const char* p : Parts) fs::copy_file(p, std::string(p) + ".copy", fs::copy_options::overwrite_existing);
  };
  const double tStoreNew = Best(Runs, store, dropRecord);
  const double tStoreAgain = Best(Runs, store);
  if (!stored) {
    std::printf("the record was not stored\n");
    return 1;
  }
  const double tCopyNew = Best(Runs, copy, dropCopies);
  // Replacing safely the plain way: each copy made under a new name, then renamed over the old.
  const double tCopyAgain = Best(Runs, [] {
    for (const char* p : Parts) {
      fs::copy_file(p, std::string(p) + ".new", fs::copy_options::overwrite_existing);
      fs::rename(std::string(p) + ".new", std::string(p) + ".copy");
    }
  });
  std::uintmax_t bytes = 0;
  for (const char* p : Parts) bytes += fs::file_size(p);
  std::printf("record of %ld steps: %ju bytes in four files\n", static_cast<long>(CircleRun::RunSteps), bytes);
  ok = Report("StoreRecord, a new record", tStoreNew, tCopyNew, 3) && ok;
  ok = Report("StoreRecord over itself", tStoreAgain, tCopyAgain, 3) && ok;

  // Checking it: the whole run, neither crashing nor finishing.
  Rtl::Longint at = 0;
  Rtl::String rec("records\\bench.rcr");
  if (!Vorkat::ReadRecordFile(rec, at) || !Models::OpenMap(rec)) {
    std::printf("the stored record does not read back\n");
    return 1;
  }
  *Vorkat::TrRacer = *Vorkat::Racer;
  Vorkat::OppFileName = rec;
  Vorkat::opponentSeek = Vorkat::RecSeek();
  // The check and the bare loop alternate, so that a busy machine slows both alike.
  bool whole = true;
  double tCheck = 1e30, tBare = 1e30;
  for (int i = 0; i < Runs; ++i) {
    tCheck = std::min(tCheck, Best(1, [&] {
      const bool passed = Vorkat::CheckRecord();
      whole = whole && !passed && !Vorkat::CheckAborted && Vorkat::Gamer->Takts == CircleRun::RunSteps;
    }));
    tBare = std::min(tBare, Best(1, [&] { whole = whole && BareCheck() == CircleRun::RunSteps; }));
  }
  if (!whole) {
    std::printf("the check did not drive the whole run\n");
    return 1;
  }
  ok = Report("CheckRecord", tCheck, tBare, 1.1, 1.0) && ok;

  // The names list.
  std::vector<std::string> files;
  for (char a = 'A'; a <= 'Z'; ++a)
    for (char b = 'A'; b <= 'Z'; ++b) {
      Vorkat::InfoAboutMe = Vorkat::TPlayerInfo{};
      Vorkat::InfoAboutMe.Name = std::string("Player ") + a + b;
      Vorkat::InfoAboutMe.Games = a * 26 + b;
      Vorkat::WriteInfo(Vorkat::PlayerFileName(std::string{a, b}));
    }
  static VGACtrls::TList names;
  const double tNames = Best(Runs, [&] { Vorkat::GetAllNames(names); });
  // The plain way: the folder listed, each file read whole.
  const double tReads = Best(Runs, [&] {
    Rtl::Byte buf[2218];
    files.clear();
    for (const auto& e : fs::directory_iterator("players")) files.push_back(e.path().string());
    std::sort(files.begin(), files.end());
    for (const std::string& f : files) {
      std::FILE* h = std::fopen(f.c_str(), "rb");
      if (!h || std::fread(buf, 1, sizeof buf, h) != sizeof buf) ok = false;
      if (h) std::fclose(h);
    }
  });
  if (names.Count != VGACtrls::ListCapacity()) {
    std::printf("the names list holds %d names\n", names.Count);
    return 1;
  }
  ok = Report("GetAllNames (676 files)", tNames, tReads, 3) && ok;

  fs::current_path("..");
  fs::remove_all("records-bench");
  return ok ? 0 : 1;
}
