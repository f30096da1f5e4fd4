// The race loop: one race from "Старт!" to the result, its set-up and tidy-up, and the
// program's globals it owns.
#include "game/vorkat.h"

namespace Vorkat {

Rtl::String FileName;
Boolean HumanControl = true;
Longint GameTime = 0;
BusObj::TWeather TmpWth = BusObj::wNormal;
Boolean IsSound = true;
Longint T = 0;
Longint Memory = 0;

}  // namespace Vorkat

// ---------------------------------------------------------------------------------------------
// The race's set-up and tidy-up around the frame loop.
#include "graphics/colgraph.h"
#include "graphics/vgagraph.h"
#include "pictures/pictures.h"
#include "platform/platform.h"

namespace Vorkat {

Longint StartCountdown = 32;
Integer TaktsPerFrame = 1;

namespace {
// The map's colours while a snow race shows its own.
Byte SavedR[3], SavedG[3], SavedB[3];
}  // namespace

void RaceSetUp() {
  using namespace BusObj;
  Models::TMap& D = *Models::Map.DataL;
  const Longint Seed = Bus.StartRan;  // set by the caller: from the clock, or the record's
  // The 256-colour frame buffer instead of the 16-colour screen.
  VGAGraph::CloseGraph();
  ColGraph::InitGraph();
  if (Weather == wSnow) {
    for (int i = 0; i < 3; ++i) {
      SavedR[i] = D.R[i], SavedG[i] = D.G[i], SavedB[i] = D.B[i];
      const Byte v = i == 0 ? 48 : 63;
      D.R[i] = D.G[i] = D.B[i] = v;
    }
  }
  InitParticles();
  ColGraph::ClearBuffer();
  const Models::TRectangle Fin = D.Finish;
  FinishSides[0] = {Fin.X1, Fin.Y1, Fin.X1, Fin.Y2};
  FinishSides[1] = {Fin.X2, Fin.Y1, Fin.X2, Fin.Y2};
  FinishSides[2] = {Fin.X1, Fin.Y1, Fin.X2, Fin.Y1};
  FinishSides[3] = {Fin.X1, Fin.Y2, Fin.X2, Fin.Y2};
  if (TrRacer != nullptr && TrRacer->Bus < 5) {
    Bus.StartRan = TrRacer->StartRan;
    TmpWth = Weather;
    Weather = TrRacer->Wth;
    BusInit(TrRacer->Bus);
    Weather = TmpWth;
  }
  RacerBus = Bus;
  Bus.StartRan = Seed;
  BusInit(Gamer->Bus);
  for (TStar& S : Stars) {
    S.A = static_cast<Word>(Rtl::Random(32767));
    S.Y = static_cast<Byte>(Rtl::Random(100));
  }
  const Models::TStart St = D.Start;
  for (TBus* B : {&Bus, &RacerBus}) {
    B->X = St.X;
    B->Y = St.Y;
    B->Angle = -St.Angle;
  }
  StartCountdown = 32;
  Com.ManualIndex_ = 0;
  TaktsPerFrame = 1;
  Gamer->Takts = 0;
  if (GamerBuf != nullptr) GamerBuf->Count = 0;
  if (RacerBuf != nullptr) RacerBuf->Count = 0;
  Models::MakeArcs();
  ViewSide = 0;
  Pictures::SetPalette8x8x4();
  Pictures::SetAllPalette();
  // LoadMapTxrs
  SetupRacePalette();
  T = Platform::Ticks();
  Crash(Bus.X, Bus.Y, Bus.Angle);
}

void RaceTearDown() {
  Models::TMap& D = *Models::Map.DataL;
  for (int i = 0; i < D.Count && i < Models::MaxLines; ++i) D.Lines[i].Kind &= 3;
  if (BusObj::Weather == BusObj::wSnow)
    for (int i = 0; i < 3; ++i) D.R[i] = SavedR[i], D.G[i] = SavedG[i], D.B[i] = SavedB[i];
  // The exit dialog may have closed the frame buffer already.
  if (ColGraph::Buffer != nullptr) {
    // ClearMapTxrs
    ColGraph::CloseGraph();
    VGAGraph::InitGraph(18);
  }
}

}  // namespace Vorkat
