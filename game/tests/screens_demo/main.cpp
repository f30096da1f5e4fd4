// screens_demo: the game's record and player screens and its keyboard driving, one at a time,
// in the window or headless.
//   screens_demo info   the information screen of a sample player
//   screens_demo save   the save dialog after a run on a sample track ("records\" is made)
//   screens_demo check  a winning run stored as a record ("records\check.rcr") and checked on
//                       its track, "check passed" or "check failed"; the screen stays until a key
//   screens_demo keys   keyboard driving: the held arrows move the kept virtual mouse, printed
//                       as "kept X Y" when it changes; left Ctrl + C stops the program, Esc leaves
#include <string>

#include "bus/busobj.h"
#include "bus/tests/fixtures.h"
#include "game/tests/players/sample.h"
#include "controls/vgactrls.h"
#include "game/vorkat.h"
#include "graphics/vgagraph.h"
#include "platform/platform.h"
#include "track/models.h"

using namespace Vorkat;

namespace {

// A short closed track and a run of 20 steps in "tmp.rec".
void SampleRun() {
  Models::TMap& D = *Models::Map.DataL;
  const Models::TLine lines[] = {{900, 995, 1400, 995, Models::kWall, 0, 1, 1},
                                 {900, 1005, 1400, 1005, Models::kWall, 0, 1, 1}};
  D.Count = 2;
  for (int i = 0; i < 2; ++i) D.Lines[i] = lines[i];
  D.Start.X = 1000;
  D.Start.Y = 1000;
  D.Finish = {1300, 996, 1340, 1004};
  Rtl::MkDir("records");
  Rtl::IOResult();
  Rtl::File f;
  Rtl::Assign(f, "tmp.rec");
  Rtl::Rewrite(f, 1);
  const Byte cmd[4] = {0xF0, 0x00, 0xB0, 0x04};
  for (int i = 0; i < 20; ++i) Rtl::BlockWrite(f, cmd, 4);
  Rtl::Close(f);
  Gamer->Takts = 20;
  Gamer->Name = "Demo";
  FileName = "maps\\track1.rc";
}

void Check() {
  for (const BusFixtures::TScenario& sc : BusFixtures::Scenarios()) {
    if (sc.Name != "maz_manual_check") continue;
    sc.BuildMap();
    Rtl::MkDir("records");
    Rtl::IOResult();
    Rtl::File f;
    Rtl::Assign(f, "tmp.rec");
    Rtl::Rewrite(f, 1);
    for (const BusObj::TComand& c : sc.Commands) {
      Byte b[4];
      BusObj::EncodeComand(c, b);
      Rtl::BlockWrite(f, b, 4);
    }
    Rtl::Close(f);
    Gamer->Takts = static_cast<Longint>(sc.Commands.size());
    Gamer->Name = "Demo";
    Gamer->Bus = static_cast<Byte>(sc.Options.Model);
    BusObj::Bus.StartRan = sc.Options.Seed;
    BusObj::Weather = sc.Options.Weather;
    Rtl::String rec("records\\check.rcr");
    Longint at = 0;
    if (!StoreRecord(rec) || !ReadRecordFile(rec, at)) {
      Rtl::WriteLn("not stored");
      return;
    }
    *TrRacer = *Racer;
    OppFileName = rec;
    opponentSeek = RecSeek();
    BusObj::GamerBuf = static_cast<BusObj::TComandHistory*>(Rtl::GetMem(BusObj::ComandHistorySize));
    Rtl::WriteLn(CheckRecord() ? "check passed" : "check failed");
    do {
      Platform::WaitTickChange(Platform::Ticks());
      VGACtrls::GetInputState();
    } while (VGACtrls::Key == 0 && !VGACtrls::CloseWanted);
    Rtl::FreeMem(BusObj::GamerBuf, BusObj::ComandHistorySize);
    BusObj::GamerBuf = nullptr;
  }
}

void Keys() {
  Rtl::File tmp;  // a race's command file, which the emergency stop removes
  Rtl::Assign(tmp, "tmp.rec");
  Rtl::Rewrite(tmp, 1);
  Rtl::Close(tmp);
  IsArrowControl = true;
  InstallNew09();
  Integer kx = 1200, ky = 240, shownX = -1, shownY = -1;
  for (;;) {
    VGACtrls::GetInputState();
    ArrowsToMouse(kx, ky);
    if (kx != shownX || ky != shownY) {
      shownX = kx;
      shownY = ky;
      Rtl::WriteLn("kept " + std::to_string(kx) + " " + std::to_string(ky));
      VGAGraph::ClearBuffer();
      VGACtrls::OutTextXY(20, 20, Rtl::String("X " + std::to_string(kx) + "  Y " + std::to_string(ky)), 15);
      VGAGraph::OutBuffer(VGAGraph::GetMaxY);
    }
    if (VGACtrls::Key == VGACtrls::kEsc || VGACtrls::CloseWanted) break;
    Platform::WaitTickChange(Platform::Ticks());
  }
  RemoveNew09();
  Rtl::Erase(tmp);
  Rtl::IOResult();
  Rtl::WriteLn("left");
}

}  // namespace

int main(int argc, char** argv) {
  Rtl::Startup(argc, argv, "screens_demo");
  const std::string what = Rtl::ParamCount() >= 1 ? Rtl::ParamStr(1).Str() : "";
  if (what != "info" && what != "save" && what != "check" && what != "keys") {
    Rtl::ErrWriteLn("usage: screens_demo [platform options] info | save | check | keys");
    return 2;
  }
  VGACtrls::Copy = Rtl::TProgram::Game;
  Models::Copy = Rtl::TProgram::Game;
  Models::AllocMap();
  AllocRecords();
  VGAGraph::InitGraph(VGAGraph::VGA_640X480);
  VGAGraph::ReadCharTable("stand8x8.fnt");
  VGACtrls::MouseZone(0, 0, 639, 479);
  VGAGraph::ClearBuffer();
  if (what == "info") {
    SamplePlayer();
    ShowPlayerInfo();
  } else if (what == "save") {
    SampleRun();
    SaveRecordDialog();
  } else if (what == "check") {
    Check();
  } else {
    Keys();
  }
  VGAGraph::CloseGraph();
  FreeRecords();
  Models::FreeMap();
  return 0;
}
