// The sample records: see samples.h.
#include "content/records/samples.h"

#include "content/records/autopilot.h"
#include "content/tracks/tracks.h"
#include "controls/vgactrls.h"
#include "platform/platform.h"

namespace Samples {

using namespace Vorkat;

// Drives planned runs over the default tracks with the autopilot and replays stored records, both
// through the game's own race routines. Drive and Replays work on the game's shared globals
// (FileName, the open map, Gamer, the bus), so runs go one at a time, between Start and Stop. Each
// opens the map before RaceStart, then steps frames until the finish or a limit, and takes the
// state hash before the race is torn down.
const std::vector<TPlan>& Plans() {
  static const std::vector<TPlan> P = {
      {"pl_train.rcr", 0, 0, BusObj::wNormal, 30, 0x0C001E05},
      {"pl_town.rcr", 1, 2, BusObj::wNormal, 30, 0x0C0A1B2C},
      {"pl_cntry.rcr", 2, 4, BusObj::wNormal, 40, 0x0D172533},
      {"pl_city.rcr", 3, 3, BusObj::wNormal, 30, 0x0E03094A},
      {"pl_snow.rcr", 0, 1, BusObj::wSnow, 18, 0x10200F11},
  };
  return P;
}

void Start() {
  StartUnits();
  Init();
}

void Stop() { Done(); }

namespace {

void EraseTmp() {
  Rtl::File F;
  Rtl::Assign(F, "tmp.rec");
  Rtl::Erase(F);
  // Reading the result clears the I/O error left when there was no file to erase.
  Rtl::IOResult();
}

}  // namespace

TDrive Drive(const TPlan& Plan, const Rtl::String15& Name, Rtl::Longint Seed, const std::string& Store, int Limit,
             const THands& Hands) {
  TDrive Out;
  const Tracks::TTrack Track = [&] {
    // The centre line of the track; the map itself is read from its files as the menu reads it.
    Tracks::TTrack t = Tracks::Build(Plan.Track);
    return t;
  }();
  FileName = Rtl::String("maps\\" + Track.FileName);
  // Tracks::Build has just overwritten the shared map, so the file is opened after it.
  if (!Models::OpenMap(FileName)) return Out;
  Gamer->Name = Name;
  Gamer->Bus = Plan.Bus;
  Gamer->Time = 0;
  Gamer->Dist = 0;
  Gamer->MaxSpeed = 0;
  InfoAboutMe.Name = Name;
  Night = 2;
  IsGray = false;
  BusObj::Weather = Plan.Weather;
  RecFileName = "";
  HumanControl = true;
  TrRacer->Bus = 5;
  VGACtrls::MouseZone(0, 0, 2399, 479);
  VGACtrls::Mx = 1200;
  VGACtrls::My = 479;
  VGACtrls::SetMouseXY();
  if (!RaceStart()) return Out;
  // The run's own seed instead of the clock's: the bus set up again from it.
  BusObj::Bus.StartRan = Seed;
  BusObj::BusInit(Gamer->Bus);
  const Models::TStart St = Models::Map.DataL->Start;
  BusObj::Bus.X = St.X;
  BusObj::Bus.Y = St.Y;
  // The map keeps the heading with its sign reversed: a town start of pi/2 is stored as step 192
  // of 256, 3*pi/2, and negating that gives the same direction.
  BusObj::Bus.Angle = -St.Angle;
  BusObj::Crash(BusObj::Bus.X, BusObj::Bus.Y, BusObj::Bus.Angle);

  Autopilot::TPilot Pilot(Track, Plan.Cruise);
  bool Clutch = false;
  for (int f = 0; f < Limit; ++f) {
    const Autopilot::TInput In = Pilot.Next(BusObj::Bus, StartCountdown > 0);
    if (Hands) {
      Hands(f, In.X, In.Y, In.Clutch, In.Key);
      Out.Script += "wait 1\n";
      PollFrame();
    } else {
      VGACtrls::Mx = In.X;
      VGACtrls::My = In.Y;
      VGACtrls::SetMouseXY();
      Out.Script += "move " + std::to_string(In.X) + " " + std::to_string(In.Y) + "\n";
      // Only changes of the clutch are written, since a scripted button stays down until its
      // release.
      if (In.Clutch != Clutch) Out.Script += In.Clutch ? "press right\n" : "release right\n";
      Clutch = In.Clutch;
      if (In.Key) Out.Script += std::string("key ") + In.Key + "\n";
      Out.Script += "wait 1\n";
      PollFrame();
      VGACtrls::RMouse = In.Clutch;
      VGACtrls::Key = static_cast<Rtl::Char>(In.Key);
    }
    StepFrame();
    CountRun();
    if (BusObj::Bus.Crashed || BusObj::Bus.Fired) break;
    if (BusObj::Win()) {
      Out.Finished = true;
      break;
    }
  }
  // Clutch changes only in the mouse branch, so a script driven by Hands gets no release.
  if (Clutch) Out.Script += "release right\n";
  Out.Takts = Gamer->Takts;
  Out.Hash = BusObj::StateHash();
  RaceTearDown();
  BusObj::BufClose(BusObj::GamerBuf);
  // From here Finished also reports the storing: a run that reached the finish returns false if
  // StoreRecord fails.
  if (Out.Finished && !Store.empty() && BusObj::CanWrite) Out.Finished = StoreRecord(Rtl::String(Store));
  EraseTmp();
  SetMenuScreen();
  return Out;
}

bool Replays(const std::string& RecordFile, const std::string& MapFile, std::uint64_t* Hash) {
  FileName = Rtl::String(MapFile.empty() ? RecordFile : MapFile);
  if (!Models::OpenMap(FileName)) return false;
  // The map may come from another file, but the run is read from the record.
  FileName = Rtl::String(RecordFile);
  Rtl::Longint At = 0;
  if (!ReadRecordFile(FileName, At)) return false;
  TrRacer->Bus = 5;
  SetUpReplay(FileName);
  if (!RaceStart()) return false;
  bool Won_ = false;
  // Running out of recorded takts without a win leaves the result false.
  while (Gamer->Takts < Racer->Takts) {
    TaktsPerFrame = 99;
    StepFrame();
    CountRun();
    if (BusObj::Win()) {
      Won_ = true;
      break;
    }
  }
  if (Hash) *Hash = BusObj::StateHash();
  RaceTearDown();
  SetMenuScreen();
  return Won_;
}

}  // namespace Samples
