// The race loop: one race from "Старт!" to the result, its set-up and tidy-up, and the
// program's globals it owns.
#include "game/vorkat.h"

#include "controls/vgactrls.h"
#include "graphics/colgraph.h"
#include "graphics/vgagraph.h"
#include "pictures/pictures.h"
#include "platform/platform.h"

#include <cstring>

namespace Vorkat {

Rtl::String FileName;
Boolean HumanControl = true;
Longint GameTime = 0;
BusObj::TWeather TmpWth = BusObj::wNormal;
Boolean IsSound = true;
Longint T = 0;
Longint Memory = 0;

// ---------------------------------------------------------------------------------------------
// The race: its start around RaceSetUp, the frame loop, the overlays, the pause, the exit
// dialog, the screenshot and the end with the result and the save.

using namespace VGACtrls;
using BusObj::Bus;

Integer PictureTimer = 0;
Integer ResultTimer = -1;
Boolean ExitChosen = false;
Boolean Won = false;
Boolean SaveDialogRan = false;
Boolean Leaving = false;
Integer KeptX = 1200, KeptY = 479;

namespace {

// A frame shifted one pixel to the right (the engine shake).
Byte Shifted[ColGraph::ScreenBytes];

// The opponent's step on the swapped-in bus: only Bus, Com, Acc and Rt are exchanged.
void OpponentStep() {
  const BusObj::TBus Own = Bus;
  const BusObj::TComand OwnCom = BusObj::Com;
  const double OwnAcc = BusObj::Acc, OwnRt = BusObj::Rt;
  Bus = RacerBus;
  BusObj::GetAccRt(OppFileName.View(), false, BusObj::RacerBuf);
  BusObj::Move(false);
  BusObj::Acc = OwnAcc;
  BusObj::Rt = OwnRt;
  BusObj::Com = OwnCom;
  RacerBus = Bus;
  Bus = Own;
}

// The mouse of a driven race: relative and grabbed only while a mouse-driven run is on screen.
// A gamepad or wheel drives only then too (also a keyboard-driven run: its clutch and gears);
// off, the pad's buttons are keys again and the gear it holds is kept for the way back.
void GrabMouse(Boolean On) {
  Platform::SetRelativeMouse(On && HumanControl && !IsArrowControl);
  Platform::TPadDrive D;
  D.Driving = On && HumanControl;
  D.Gears = HumanControl ? Bus.CountT : Byte{0};
  // The pedal bands of the wheel's Y: accelerator 0..159, rest 240, brake 320..479.
  D.AccFull = 0;
  D.AccLight = 159;
  D.Rest = 240;
  D.BrakeLight = 320;
  D.BrakeFull = 479;
  Platform::SetPadDrive(D);
}

void MouseToMenu() {
  MouseZone(0, 0, 639, 479);
  Mx = 320;
  My = 240;
  SetMouseXY();
}

void MouseToWheel(Integer X, Integer Y) {
  MouseZone(0, 0, 2399, 479);
  Mx = X;
  My = Y;
  SetMouseXY();
}

// The 256-colour screen of the race again after a dialog on the 16-colour screen.
void ReopenRaceScreen() {
  VGAGraph::CloseGraph();
  ColGraph::InitGraph();
  Pictures::SetPalette8x8x4();
  Pictures::SetAllPalette();
  Models::LoadMapTxrs();
  SetupRacePalette();
}

}  // namespace

void SetMenuScreen() {
  VGAGraph::ClearBuffer();
  SetMenuPalette();
  const Models::TMap& D = *Models::Map.DataL;
  for (Byte i = 0; i < 3; ++i) VGAGraph::SetRGB(static_cast<Byte>(i + 1), D.R[i], D.G[i], D.B[i]);
}

Rtl::String TimeText(double Seconds) {
  const Longint s = Rtl::Trunc(Seconds);
  auto Two = [](Longint v) {
    const char d[3] = {static_cast<char>('0' + v / 10), static_cast<char>('0' + v % 10), 0};
    return std::string(d);
  };
  return Rtl::String(Rtl::IntToStr(s / 3600).Str() + ":" + Two((s / 60) % 60) + ":" + Two(s % 60));
}

Rtl::String Decimals2(double V) { return Rtl::RealToStr(V, 0, 2); }

Rtl::String ResultText(const TRecord& R) {
  return Rtl::String(std::string(Rtl::CP("Поздравляю! Ваше время: ")) + TimeText(R.Time).Str() +
                     std::string(Rtl::CP("; пройденное расстояние: ")) + Decimals2(R.Dist).Str() +
                     std::string(Rtl::CP("; максимальная скорость: ")) + Decimals2(R.MaxSpeed).Str() +
                     std::string(Rtl::CP("; средняя скорость: ")) + Decimals2(R.AvSpeed).Str());
}

Rtl::String ScreenshotName(const Rtl::String& Track, int Number) {
  std::string Base = OnlyName(Track).Str();
  while (Base.size() < 5) Base += '_';
  Base.resize(5);
  const char Digits[4] = {static_cast<char>('0' + Number / 100 % 10), static_cast<char>('0' + Number / 10 % 10),
                          static_cast<char>('0' + Number % 10), 0};
  return Rtl::String(Base + Digits + ".bmp");
}

void SaveScreenshot() {
  for (int n = 0; n < 1000; ++n) {
    const Rtl::String Name(std::string("SCRSHOTS\\") + ScreenshotName(FileName, n).Str());
    if (IsFile(Name)) continue;
    ColGraph::ScreenToBMP256(Name);
    Rtl::IOResult();
    // A folder that is missing, full or read-only: the picture is not there.
    if (!IsFile(Name)) PictureTimer = 40;
    Rtl::IOResult();
    return;
  }
  PictureTimer = 40;
}

void DrawOverlays() {
  using ColGraph::OutTextXY;
  if (IsMap != 0) DrawMinimap();
  if (StartCountdown > 0) {
    ColGraph::FastBar(93, 92, static_cast<Integer>(92 + (StartCountdown / 2) * 8), 107, 144);
    ColGraph::MidTextXY(160, 96, Rtl::CP("Приготовьтесь..."), 246);
  }
  Integer y = 2;
  auto Say = [&](std::string_view Text) {
    OutTextXY(2, y, Text, 6);
    y = static_cast<Integer>(y + 8);
  };
  if (PictureTimer > 0) {
    Say(Rtl::CP("Картинка не сохранена!"));
    --PictureTimer;
  }
  if (ResultTimer > 0) {
    Say(Rtl::CP("Ваш результат не сохранится."));
    --ResultTimer;
  }
  if (Bus.Crashed) Say(Rtl::CP("Вы не справились с управлением!"));
  if (Bus.Stopped > 0) {
    Say(Rtl::CP("Заглох двигатель!"));
    Say(Rtl::CP("Перейдите на нейтральную"));
    Say(Rtl::CP("передачу и подождите."));
  }
  if (Bus.Fired) Say(Bus.Auto >= 1 ? Rtl::CP("Вы испортили коробку!").View() : Rtl::CP("Вы сожгли сцепление!").View());
  if (Bus.Crashed || Bus.Fired) {
    Say(Rtl::CP("F5 - восстановить автобус"));
    Say(Rtl::CP("F6 - включить подсказку"));
    Say(Rtl::CP("ESC - выход"));
  }
  Longint n = Platform::Ticks() - T;
  if (n < 0) n = 0;
  if (n > 40) n = 40;
  for (Longint k = 0; k < n; ++k)
    ColGraph::FastRectangle(static_cast<Integer>(310 - 8 * k), 3, static_cast<Integer>(315 - 8 * k), 8, 13);
}

void DrawPause() {
  static const Integer S[16][4] = {
      {76, 82, 100, 82},   {76, 82, 76, 118},   {100, 82, 100, 118}, {124, 82, 112, 118},
      {124, 82, 136, 118}, {116, 106, 132, 106}, {148, 82, 160, 100}, {172, 82, 148, 118},
      {184, 82, 208, 82},  {208, 82, 196, 94},  {196, 94, 208, 106}, {208, 106, 196, 118},
      {196, 118, 184, 106}, {222, 82, 210, 118}, {222, 82, 234, 118}, {214, 106, 230, 106}};
  static const Integer Shadow[4][2] = {{1, 0}, {2, 0}, {1, 1}, {2, 1}};
  static const Integer Face[4][2] = {{0, 0}, {-1, 0}, {0, -1}, {-1, -1}};
  for (const auto& L : S) {
    for (const auto& o : Shadow)
      ColGraph::Line(static_cast<Integer>(L[0] + o[0]), static_cast<Integer>(L[1] + o[1]),
                     static_cast<Integer>(L[2] + o[0]), static_cast<Integer>(L[3] + o[1]), 2);
    for (const auto& o : Face)
      ColGraph::Line(static_cast<Integer>(L[0] + o[0]), static_cast<Integer>(L[1] + o[1]),
                     static_cast<Integer>(L[2] + o[0]), static_cast<Integer>(L[3] + o[1]), 6);
  }
  ColGraph::MidTextXY(161, 71, Rtl::CP("для снятия с паузы нажмите"), 2);
  ColGraph::MidTextXY(160, 70, Rtl::CP("для снятия с паузы нажмите"), 6);
  ColGraph::MidTextXY(161, 123, Rtl::CP("пробел или ESC"), 2);
  ColGraph::MidTextXY(160, 122, Rtl::CP("пробел или ESC"), 6);
}

Boolean AskExit() {
  Models::ClearMapTxrs();
  Rtl::NoSound();
  GrabMouse(false);
  ColGraph::CloseGraph();
  VGAGraph::InitGraph(VGAGraph::VGA_640X480);
  VGAGraph::ClearBuffer();
  MouseToMenu();
  SetMenuPalette();
  const Integer top = HumanControl ? 200 : 170;
  VGAGraph::Rectangle(170, top, 469, static_cast<Integer>(479 - top), 15);
  VGAGraph::Rectangle(172, static_cast<Integer>(top + 2), 467, static_cast<Integer>(477 - top), 15);
  VGACtrls::MidTextXY(320, static_cast<Integer>(top + 20), Rtl::CP("Вы действительно хотите выйти?"), 14);
  TButton Cont, Leave;
  Cont.Caption = std::string("\0\x0F\x0F", 3) + std::string(Rtl::CP("Продолжить"));
  Cont.Default = 1;
  Cont.Rect = {true, 330, static_cast<Integer>(top + 40), 429, static_cast<Integer>(top + 59)};
  Leave.Caption = std::string("\0\x0E\x0E", 3) + std::string(Rtl::CP("Выйти"));
  Leave.Default = 2;
  Leave.Rect = {true, 210, static_cast<Integer>(top + 40), 309, static_cast<Integer>(top + 59)};
  TTrackBar Speed;
  Speed.Color = 14;
  Speed.Min = 1;
  Speed.Max = 99;
  Speed.Position = TaktsPerFrame;
  Speed.Rect = {!HumanControl, 210, static_cast<Integer>(top + 100), 429, static_cast<Integer>(top + 109)};
  Speed.Selected = !HumanControl;
  HotKeys.reset();
  DefKeys = 0;
  ShowButton(Cont);
  ShowButton(Leave);
  if (!HumanControl) {
    VGACtrls::MidTextXY(320, static_cast<Integer>(top + 80), Rtl::CP("скорость просмотра:"), 14);
    ShowTrackBar(Speed, true);
  }
  Boolean Result = false;
  for (;;) {
    TickedPoll();
    CheckTrackBar(Speed);
    if (Key == kTab && !HumanControl && !Speed.Selected) {
      Speed.Selected = true;
      ShowTrackBar(Speed, true);
    }
    // A close while the dialog is open leaves the race and the program at once.
    if (CloseWanted) {
      Leaving = true;
      Result = true;
      break;
    }
    if (ClickButton(Leave)) {
      Result = true;
      break;
    }
    if (ClickButton(Cont)) break;
  }
  if (!HumanControl) TaktsPerFrame = Speed.Position;
  if (!Result) ReopenRaceScreen();
  return Result;
}

Boolean RaceStart() {
  using namespace BusObj;
  ExitChosen = false;
  Won = false;
  SaveDialogRan = false;
  // 1. The opponent's record must still fit the map.
  if (TrRacer->Bus < 5 && !CheckRecord()) {
    MouseToMenu();
    if (CheckAborted) return false;
    TrRacer->Bus = 5;
    if (Answer(Rtl::String(Rtl::CP("Запись не соответствует карте! Все равно начинать игру?")), qYesNo, 300) == aNo)
      return false;
    // A driven run starts with the wheel straight and the brake down, as the menu left it.
    if (HumanControl) MouseToWheel(1200, 479);
  }
  // 2. Where the commands start.
  RacerBuf->Pos = opponentSeek;
  if (!HumanControl) GamerBuf->Pos = RecSeek();
  // A "tmp.rec" left by a run that never ended would head this run's commands.
  if (HumanControl) {
    Rtl::File F;
    Rtl::Assign(F, "tmp.rec");
    Rtl::Erase(F);
    Rtl::IOResult();
  }
  // 7, 8. Who may save, the keyboard driver, the hidden bus.
  CanWrite = true;
  IsArrowControl = Gamer->Name == ArrowName;
  if (IsArrowControl) {
    InstallNew09();
    CanWrite = false;
  }
  if (HumanControl && Gamer->Name == HiddenBusName) {
    CanWrite = false;
    Gamer->Bus = 5;
  }
  // 10. The seed: fresh from the clock for a driven run, the record's for a replay.
  if (HumanControl) {
    Rtl::Randomize();
    Bus.StartRan = static_cast<Longint>(Rtl::RandSeed);
  } else {
    Bus.StartRan = Racer->StartRan;
  }
  // 3-6, 9-15.
  RaceSetUp();
  PictureTimer = 0;
  ResultTimer = -1;
  KeptX = Mx;
  KeptY = My;
  // 16.
  if (HumanControl && !(Gamer->Name == HiddenBusName)) IsMap = 0;
  GrabMouse(true);
  return true;
}

void RaceStep(Integer i) {
  using namespace BusObj;
  const Boolean Could = CanWrite;
  GetAccRt(RecFileName.View(), Gamer->Takts < 262144, GamerBuf);
  // A command that could not be written: the run is no longer saveable, and the driver is told.
  if (HumanControl && Could && !CanWrite && ResultTimer == -1) ResultTimer = 40;
  Move(HumanControl || i == 0);
  if (TrRacer->Bus < 5 && Gamer->Takts < TrRacer->Takts) OpponentStep();
  Gamer->Takts += 1;
  GameTime = Gamer->Takts;
  if (Bus.Speed > 0.1 || Bus.Speed < -0.1) CountStatistics();
}

void PollFrame() {
  if (HumanControl) TaktsPerFrame = 1;
  GetInputState();
  if (IsArrowControl) ArrowsToMouse(KeptX, KeptY);
}

void StepFrame() {
  using namespace BusObj;
  if (StartCountdown == 1) CountGame();
  if (StartCountdown > 0) {
    Com.Acc_ = 479;
    Com.Rt_ = 1200;
    Acc = -1;
    Rt = 0;
    --StartCountdown;
  } else {
    for (Integer i = 0; i < TaktsPerFrame; ++i) {
      // A replay never reads past the end of its stream.
      if (!HumanControl && Gamer->Takts >= Racer->Takts) break;
      RaceStep(i);
    }
  }
}

void SimulateFrame() {
  PollFrame();
  StepFrame();
}

void ShowRaceFrame() {
  using namespace BusObj;
  DrawFrame();
  DrawOverlays();
  ColGraph::VertLine(0, 0, 199, 0);
  ColGraph::VertLine(319, 0, 199, 0);
  if (0.3 * Bus.Hol < Bus.w2 && Bus.w2 < 0.9 * Bus.Hol && (Platform::Ticks() & 1) != 0) {
    Shifted[0] = 0;
    std::memcpy(Shifted + 1, ColGraph::Buffer, ColGraph::ScreenBytes - 1);
    Platform::PresentFrame(Shifted);
  } else {
    ColGraph::OutBuffer();
  }
  if (IsSound && !Bus.Crashed)
    SoundBus();
  else
    Rtl::NoSound();
}

void CountRun() {
  if (StartCountdown != 0) return;
  TRecord& G = *Gamer;
  const double Speed = Bus.Speed < 0 ? -Bus.Speed : Bus.Speed;
  G.Time = G.Takts * BusObj::DTime;
  if (Speed * 20 > G.MaxSpeed) G.MaxSpeed = Speed * 20;
  G.Dist = G.Dist + Speed * BusObj::SpdKoef;
  if (G.Time > 0) G.AvSpeed = G.Dist / G.Time * 3.6;
  if (G.Takts > 300000) G.Takts = 300000;
}

namespace {

// The pause: the last frame with the sign over it until space or ESC; true for ESC.
Boolean Pause() {
  while (Platform::KeyPressed()) Platform::ReadKey();
  Rtl::NoSound();
  GrabMouse(false);
  DrawPause();
  ColGraph::OutBuffer();
  Boolean Esc = false;
  for (;;) {
    Platform::WaitTickChange(Platform::Ticks());
    GetInputState();
    if (Key == ' ') break;
    // Closing the window opens the exit dialog, as ESC does.
    if (Key == kEsc || CloseWanted) {
      CloseWanted = false;
      Esc = true;
      break;
    }
  }
  SetMouseXY();
  GrabMouse(true);
  return Esc;
}

void Exit() {
  ExitChosen = AskExit();
  if (ExitChosen && Bus.Speed != 0) InfoAboutMe.Crashes = Inc(InfoAboutMe.Crashes);
  MouseToWheel(static_cast<Integer>(BusObj::Com.Rt_), static_cast<Integer>(BusObj::Com.Acc_));
  if (!ExitChosen) GrabMouse(true);
}

}  // namespace

void FrameKeys() {
  using namespace BusObj;
  // Closing the window opens the exit dialog, as ESC does.
  const TRaceKey K = CloseWanted ? rkExit : RaceKey(Key, ScanKey);
  CloseWanted = false;
  switch (K) {
    case rkPause:
      if (Pause()) Exit();
      break;
    case rkExit: Exit(); break;
    case rkFaster:
      if (!HumanControl && TaktsPerFrame < 99) ++TaktsPerFrame;
      break;
    case rkSlower:
      if (!HumanControl && TaktsPerFrame > 1) --TaktsPerFrame;
      break;
    case rkFront: ViewSide = 0; break;
    case rkBack: ViewSide = 1; break;
    case rkLeft: ViewSide = 2; break;
    case rkRight: ViewSide = 3; break;
    case rkSpeedometer: IsSpeed = static_cast<Byte>((IsSpeed + 1) % 3); break;
    case rkTachometer: IsObor = static_cast<Byte>((IsObor + 1) % 3); break;
    case rkSound: IsSound = !IsSound; break;
    case rkScreenshot: SaveScreenshot(); break;
    case rkWheel: IsRule = !IsRule; break;
    case rkTime: IsTime = static_cast<Byte>((IsTime + 1) % 3); break;
    case rkRepair:
      if (Bus.Crashed || Bus.Fired) {
        BusInit(Gamer->Bus);
        MouseToWheel(1200, 479);
        // The repaired bus stands in neutral: so does the gear a pad holds.
        Platform::SetPadDrive({});
        GrabMouse(true);
        if (ResultTimer == -1) ResultTimer = 40;
      }
      break;
    case rkMinimap:
      IsMap = static_cast<Byte>((IsMap + 1) % 3);
      if (HumanControl && CanWrite) IsMap = 0;
      break;
    default: break;
  }
  if (Bus.Crashed || Bus.Fired) CanWrite = false;
}

Boolean RaceFrame() {
  SimulateFrame();
  ShowRaceFrame();
  Platform::WaitTickChange(T);
  T = Platform::Ticks();
  CountRun();
  FrameKeys();
  Won = BusObj::Win();
  if (ExitChosen || Won) return false;
  return HumanControl || Gamer->Takts < Racer->Takts;
}

TEnding Ending(Boolean Driven, Boolean Won_, Boolean Exit, Boolean SameMap, Boolean CouldWrite, Boolean CanWrite_,
               Longint Takts) {
  if (!Driven) return Exit ? enNothing : enReplayEnd;
  if (!Won_) return enNothing;
  if (!SameMap) return enMapChanged;
  if (Takts < 262144 && CanWrite_) return enSave;
  if (Takts >= 262144 && CanWrite_) return enTooLong;
  // The last commands did not reach "tmp.rec": the run cannot be saved, and the driver is told.
  if (CouldWrite && Takts < 262144) return enCannotSave;
  return enResultOnly;
}

void RaceEnd() {
  using namespace BusObj;
  GrabMouse(false);
  Platform::SetPadDrive({});
  if (IsArrowControl) RemoveNew09();
  RaceTearDown();
  SetMenuScreen();
  Rtl::NoSound();
  MouseToMenu();
  const Boolean Could = CanWrite;
  if (HumanControl) {
    BufClose(GamerBuf);
    if (Won) InfoAboutMe.Fin = Inc(InfoAboutMe.Fin);
  }
  const Boolean Same = HumanControl && Won && Models::EqualMap(FileName);
  const TEnding E = Ending(HumanControl, Won, ExitChosen, Same, Could, CanWrite, Gamer->Takts);
  if (E == enSave || E == enTooLong || E == enCannotSave || E == enResultOnly) {
    Answer(ResultText(*Gamer), qOK, 300);
    VGAGraph::ClearBuffer();
  }
  switch (E) {
    case enSave:
      InfoAboutMe.Success = Inc(InfoAboutMe.Success);
      SaveRecordDialog();
      SaveDialogRan = true;
      break;
    case enTooLong:
      Answer(Rtl::String(Rtl::CP("Ваш результат невозможно записать: вы слишком долго ехали (максимум 4 часа)!")), qOK,
             300);
      break;
    case enCannotSave: Answer(Rtl::String(Rtl::CP("Не удаётся сохранить запись!")), qOK, 300); break;
    case enMapChanged: Answer(Rtl::String(Rtl::CP("Вы изменили карту!!!")), qOK, 300); break;
    case enReplayEnd: Answer(Rtl::String(Rtl::CP("Просмотр закончен")), qOK, 300); break;
    default: break;
  }
  Rtl::File F;
  Rtl::Assign(F, "tmp.rec");
  Rtl::Erase(F);
  Rtl::IOResult();
}

void SetUpReplay(const Rtl::String& Record) {
  BusObj::Weather = Racer->Wth;
  Gamer->Bus = Racer->Bus;
  Gamer->Takts = 0;
  Gamer->Time = 0;
  RecFileName = Record;
  HumanControl = false;
  BusObj::GamerBuf->Pos = RecSeek();
}

void Race() {
  if (!RaceStart()) return;
  while (RaceFrame()) {
  }
  RaceEnd();
}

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
  Models::LoadMapTxrs();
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
    Models::ClearMapTxrs();
    ColGraph::CloseGraph();
    VGAGraph::InitGraph(18);
  }
}

}  // namespace Vorkat
