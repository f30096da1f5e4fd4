// The game's main menu: start-up and shut-down of the program, the one menu screen with its
// tracks and records, players, buses, time of day, options, plan view, help and buttons, and the
// driven race and the replay it starts.
#include "game/vorkat.h"

#include "controls/vgactrls.h"
#include "graphics/colgraph.h"
#include "graphics/vgagraph.h"
#include "pictures/pictures.h"
#include "platform/platform.h"

namespace Vorkat {

using namespace VGACtrls;
using Rtl::CP;

namespace {

// The controls of the menu.
TList lsMaps, lsNames, lsHelp;
TCheckBox cbSnow, cbGray;
TEdit edName;
TButtonGroup grBus, grTime;
TButton btOpponent, btStart, btInfo, btExit;
Integer Separator = 0;        // index of the line between the tracks and the records
Boolean PreviewRead = false;  // the record shown in the plan view had a readable header

constexpr Integer ViewX1 = 313, ViewY1 = 153, ViewX2 = 622, ViewY2 = 462;

void SetRect(TRect& R, Integer X1, Integer Y1, Integer X2, Integer Y2) { R = {true, X1, Y1, X2, Y2}; }

// Built from single characters because a zero byte inside a string literal would end the text when
// converted.
std::string Esc(Byte Code) { return std::string{'\0', static_cast<char>(Code)}; }

// "Name (" + the letter in colour 14 + ")".
TShortString Hot(std::string_view Before, char Letter) {
  return TShortString(std::string(Before) + "(" + Esc(14) + Letter + Esc(17) + ")");
}

// Letter must be a capital 'A'..'Z', as it indexes the table directly: 'Q' reads entry 16.
Char AltOf(char Letter) { return skAltChar[Letter - 'A']; }

Rtl::String Cat(std::string_view a, std::string_view b) { return Rtl::String(std::string(a) + std::string(b)); }

// The two-line label above a control.
void Label(const TRect& R, std::string_view Second) {
  VGACtrls::OutTextXY(static_cast<Integer>(R.X1 + 10), static_cast<Integer>(R.Y1 - 18), Rtl::String(CP("выберите")), 14);
  VGACtrls::OutTextXY(static_cast<Integer>(R.X1 + 10), static_cast<Integer>(R.Y1 - 10), Rtl::String(Second), 14);
}

// Depends on the Separator that FillMaps set last. With three tracks, items 0..2 are tracks, 3 is
// the separator and records start at 4.
Boolean IsRecordItem(Integer i) { return i > Separator; }

// The tracks, the separator and the records; the index and the scroll stay.
void FillMaps() {
  // Kept aside over the refill and put back unchecked, so code that uses the index tests it
  // against Count first, as ShowPlan and Run do.
  const Integer Index = lsMaps.Index, ShY = lsMaps.ShY;
  ClearList(lsMaps);
  AddFiles(lsMaps, "maps\\*.rc", 0);
  // Reading IOResult also resets it, so an error from the file search is not carried into a later
  // file operation.
  Rtl::IOResult();
  // Tracks and records are sorted as two separate ranges, each only from two items up, so the
  // separator keeps its place between them.
  if (lsMaps.Count > 1) SortList(lsMaps, 0, static_cast<Integer>(lsMaps.Count - 1));
  Separator = lsMaps.Count;
  AddList(lsMaps, TShortString(CP("──────────")));
  const Integer First = lsMaps.Count;
  AddFiles(lsMaps, "records\\*.rcr", 0);
  Rtl::IOResult();
  if (lsMaps.Count - First > 1) SortList(lsMaps, First, static_cast<Integer>(lsMaps.Count - 1));
  lsMaps.Index = Index;
  lsMaps.ShY = ShY;
}

void FillNames() {
  GetAllNames(lsNames);
  // With no name selected, a click on the first one also counts as a change in Run and reads that
  // player's data.
  lsNames.Index = -1;
}

void FillHelp() {
  ClearList(lsHelp);
  Integer n = 0;
  // Load fills Items directly, at most 256 lines, so Count has to be set by hand afterwards. If it
  // fails, two lines of message take the place of the help.
  if (Load(Rtl::String("vorkat.f1"), n, 256, lsHelp.Items)) {
    lsHelp.Count = n;
  } else {
    AddList(lsHelp, TShortString(CP("невозможно загрузить")));
    AddList(lsHelp, TShortString(CP("         'vorkat.f1'!")));
  }
  lsHelp.Index = 0;
}

// Each control is first reset to its default value, so fields not set here hold no leftovers. The
// lists get no items yet: Run fills them next, and FillMaps keeps the Index 0 given here.
void MakeControls() {
  lsMaps = TList{};
  SetRect(lsMaps.Rect, 10, 30, 129, 172);
  lsMaps.Caption = CP("карты:");
  lsMaps.Index = 0;
  cbSnow = TCheckBox{};
  SetRect(cbSnow.Rect, 10, 182, 129, 199);
  cbSnow.Caption = CP("Снег");
  lsNames = TList{};
  SetRect(lsNames.Rect, 140, 30, 283, 172);
  lsNames.Caption = CP("имена:");
  edName = TEdit{};
  SetRect(edName.Rect, 140, 182, 283, 199);
  edName.MaxLen = 15;
  edName.Mode = emAll;
  lsHelp = TList{};
  SetRect(lsHelp.Rect, 10, 210, 289, 465);
  lsHelp.Caption = CP("пояснения:");

  grBus = TButtonGroup{};
  grBus.Enabled = true;
  // Buttons holds pointers, so the group needs its size before the loop touches them. Run sets the
  // size back to 0 when it ends.
  SetSizeGroup(grBus, 5);
  static const char BusLetters[5] = {'Q', 'W', 'E', 'R', 'T'};
  for (Integer i = 0; i < 5; ++i) {
    TButton& B = *grBus.Buttons[i];
    B.Caption = Hot(std::string(BusObj::BusNames[i].View()) + " ", BusLetters[i]);
    B.HotKey = AltOf(BusLetters[i]);
    // Spreads five buttons over 90 pixels with integer division: their tops are at 30, 52, 75, 97
    // and 120.
    const Integer y1 = static_cast<Integer>(30 + (90 * i) / 4);
    SetRect(B.Rect, 295, y1, 404, static_cast<Integer>(y1 + 17));
  }
  // The button index is the bus number itself: DrivenRace stores it in Gamer->Bus. The index of
  // grTime goes to Night in the same way.
  grBus.Index = 2;
  grTime = TButtonGroup{};
  grTime.Enabled = true;
  SetSizeGroup(grTime, 4);
  static const char TimeLetters[4] = {'A', 'S', 'D', 'F'};
  const std::string TimeNames[4] = {std::string(CP("Утро ")), std::string(CP("День ")), std::string(CP("Вечер ")),
                                    std::string(CP("Ночь "))};
  for (Integer i = 0; i < 4; ++i) {
    TButton& B = *grTime.Buttons[i];
    B.Caption = Hot(TimeNames[i], TimeLetters[i]);
    B.HotKey = AltOf(TimeLetters[i]);
    SetRect(B.Rect, 415, static_cast<Integer>(30 + 20 * i), 499, static_cast<Integer>(44 + 20 * i));
  }
  grTime.Index = 2;
  cbGray = TCheckBox{};
  SetRect(cbGray.Rect, 415, 120, 499, 139);
  cbGray.Caption = CP("Серое");

  btOpponent = TButton{};
  btOpponent.Caption = Hot(std::string(CP("Сделать")) + "\r" + std::string(CP("соперником ")), 'Z');
  btOpponent.HotKey = AltOf('Z');
  SetRect(btOpponent.Rect, 510, 15, 625, 39);
  btStart = TButton{};
  btStart.Caption = TShortString(Esc(15) + "\x0D" + std::string(Hot(CP("Старт! "), 'X').View()));
  btStart.HotKey = AltOf('X');
  SetRect(btStart.Rect, 510, 45, 625, 79);
  btInfo = TButton{};
  btInfo.Caption = Hot(std::string(CP("Информация")) + "\r" + std::string(CP("об игроке ")), 'C');
  btInfo.HotKey = AltOf('C');
  SetRect(btInfo.Rect, 510, 85, 625, 109);
  btExit = TButton{};
  btExit.Caption = TShortString(Esc(15) + "\x0F" + std::string(CP("Выйти в")) + "\r" + std::string(CP("систему")));
  btExit.Default = 1;
  SetRect(btExit.Rect, 510, 115, 625, 139);
}

// The texts of a result block, top line first.
void BlockLine(Integer X, Integer Y, std::string_view Head, std::string_view Text) {
  VGACtrls::OutTextXY(X, Y, Rtl::String(std::string(Head) + std::string(Text)), 13);
}

// The plan view of the selected item; Loading: the item is read first (algorithm of a changed
// selection), else only drawn again.
void ShowPlan(Boolean Loading) {
  const Integer i = lsMaps.Index;
  if (i < 0 || i >= lsMaps.Count) return;
  TRect View;
  SetRect(View, ViewX1, ViewY1, ViewX2, ViewY2);
  // FileName and the map in memory stay those of the item shown before, which is why Run tests for
  // the separator itself before it starts a race.
  if (i == Separator) {
    // The separator names no file: the view is only cleared.
    FillRect(View);
    PreviewRead = false;
    return;
  }
  // The global FileName follows the selection; ShowPreview, DrivenRace, Replay and the opponent
  // button all take the file from it.
  FileName = Cat(IsRecordItem(i) ? "records\\" : "maps\\", lsMaps.Items[i]->View());
  PreviewRead = ShowPreview(IsRecordItem(i), Loading);
}

// Paints the whole menu from an empty buffer. Run calls it after each dialog and race, as those
// leave their own picture on the screen.
void DrawMenu() {
  VGAGraph::ClearBuffer();
  HotKeys.reset();
  DefKeys = 0;
  ShowButton(btOpponent);
  ShowButton(btStart);
  ShowButton(btInfo);
  ShowButton(btExit);
  ShowBox(cbSnow);
  Label(lsMaps.Rect, CP("трассу:"));
  ShowList(lsMaps);
  Label(lsNames.Rect, CP("имя:"));
  ShowList(lsNames);
  ShowList(lsHelp);
  ShowEdit(edName);
  Label(grBus.Buttons[0]->Rect, CP("автобус:"));
  Label(grTime.Buttons[0]->Rect, CP("время:"));
  ShowGroup(grBus);
  ShowGroup(grTime);
  ShowBox(cbGray);
  VGAGraph::Rectangle(ViewX1 - 3, ViewY1 - 3, ViewX2 + 3, ViewY2 + 3, 15);
  VGAGraph::Rectangle(ViewX1 - 1, ViewY1 - 1, ViewX2 + 1, ViewY2 + 1, 15);
  VGAGraph::Bar(ViewX1 - 1, ViewY1 - 10, ViewX1 + 72, ViewY1 - 2, 0);
  VGAGraph::OutTextXY(ViewX1, ViewY1 - 9, CP("миникарта"), 15);
  VGAGraph::DownTextXY(292, 149, "Vorkat1.17", 14);
  VGAGraph::Rectangle(5, 5, 134, 204, 10);
  VGAGraph::Rectangle(134, 5, 288, 204, 10);
  VGAGraph::Rectangle(290, 146, 302, 202, 10);
  VGAGraph::Rectangle(288, 5, 409, 144, 10);
  VGAGraph::Rectangle(409, 5, 504, 144, 10);
  VGAGraph::HorLine(409, 504, 109, 10);
  VGAGraph::Rectangle(504, 5, 630, 144, 10);
  VGAGraph::Rectangle(5, 204, 304, 474, 10);
  VGAGraph::Rectangle(304, 144, 630, 474, 10);
  // False: the map already in memory is drawn again without reading its file.
  ShowPlan(false);
  ShowWithMouse();
}

// Tab: the focus goes round the menu's controls.
void NextFocus() {
  Boolean* Flags[8] = {&lsMaps.Selected, &cbSnow.Selected, &lsNames.Selected, &edName.Selected,
                       &grBus.Selected,  &grTime.Selected, &cbGray.Selected,  &lsHelp.Selected};
  // If no control has the focus, At stays -1 and the first one, the track list, gets it; from the
  // last, (7 + 1) % 8 leads back to 0. The push buttons are not part of the round.
  int At = -1;
  for (int k = 0; k < 8; ++k)
    if (*Flags[k]) At = k;
  for (Boolean* f : Flags) *f = false;
  *Flags[(At + 1) % 8] = true;
  // Drawn again together, so that the control that lost the focus shows it as well as the one that
  // gained it.
  ShowList(lsMaps);
  ShowBox(cbSnow);
  ShowList(lsNames);
  ShowEdit(edName);
  ShowGroup(grBus);
  ShowGroup(grTime);
  ShowBox(cbGray);
  ShowList(lsHelp);
}

// A double-clicked "<...>" line of the help: the last line of the same text comes to the top.
void FollowLink() {
  const Integer i = lsHelp.DblSel;
  if (i < 0 || i >= lsHelp.Count) return;
  const TShortString& Line = *lsHelp.Items[i];
  // Characters count from 1, so the length is tested before the first one is read.
  if (Line.Length() == 0 || Line[1] != '<') return;
  // Searching from the end finds the last line with this text. The clicked line matches itself at
  // the latest, so a link without a second copy just scrolls to its own line.
  for (Integer k = static_cast<Integer>(lsHelp.Count - 1); k >= 0; --k) {
    if (*lsHelp.Items[k] == Line) {
      lsHelp.Index = k;
      const Longint ShY = 8 * static_cast<Longint>(k);
      lsHelp.ShY = static_cast<Integer>(ShY < lsHelp.MaxShY ? ShY : lsHelp.MaxShY);
      ShowList(lsHelp);
      return;
    }
  }
}

// Carries the menu's choices into the player's record and the race's globals, runs the race and
// saves. The lists are filled again only after that, so files written meanwhile can appear in
// them.
void DrivenRace() {
  using namespace BusObj;
  const Rtl::String15 Name(edName.Caption.View());
  ReadPlayer(lsNames, Name);
  // In a race the mouse serves as the steering wheel: 2400 steps across with 1200 as the middle,
  // the same centre to which ArrowsToMouse returns.
  MouseZone(0, 0, 2399, 479);
  Mx = 1200;
  My = 479;
  SetMouseXY();
  Gamer->Name = Name;
  Gamer->Bus = static_cast<Byte>(grBus.Index);
  // The results of an earlier race must not run on into this one, so time, distance and top speed
  // start at zero.
  Gamer->Time = 0;
  Gamer->Dist = 0;
  Gamer->MaxSpeed = 0;
  InfoAboutMe.Name = Gamer->Name;
  Night = static_cast<Byte>(grTime.Index);
  IsGray = cbGray.Checked;
  Weather = cbSnow.Checked ? wSnow : wNormal;
  RecFileName = "";
  HumanControl = true;
  Race();
  SaveInfo(lsNames);
  // SaveMap of a stored record re-sorts the map in memory: the track is read again so that the
  // next finish compares the stored track with itself.
  if (SaveDialogRan) Models::OpenMap(FileName);
  FillMaps();
  FillNames();
  Mx = 320;
  My = 240;
  SetMouseXY();
  if (TrRacer->Bus < 5) ReReadOpponent();
}

// "Выйти в систему", and closing the window: the question. A close while it is open leaves at
// once.
Boolean AskLeave() {
  // Cleared before the question, so the request that opened it is not counted again; if it is set
  // afterwards, a second close came while the question was open, and that means yes.
  CloseWanted = false;
  return Answer(Rtl::String(CP("Вы действительно хотите выйти?")), qYesNo, 200) == aYes || CloseWanted;
}

void Replay() {
  Longint At = 0;
  // An unreadable record returns before any setting is touched. Of the menu's options only the
  // time of day and the grey box are used here; name, bus and snow are not.
  if (!ReadRecordFile(FileName, At)) return;
  Night = static_cast<Byte>(grTime.Index);
  IsGray = cbGray.Checked;
  SetUpReplay(FileName);
  Race();
}

}  // namespace

// Each call gives a colour number and its red, green and blue, 0..63 as on the VGA. Colour 0 is a
// dark teal here and black is colour 7, so a bar filled with 0 is not black.
void SetMenuPalette() {
  VGAGraph::SetRGB(20, 16, 16, 16);
  VGAGraph::SetRGB(58, 48, 48, 24);
  VGAGraph::SetRGB(60, 63, 16, 16);
  VGAGraph::SetRGB(61, 63, 0, 0);
  VGAGraph::SetRGB(0, 10, 20, 20);
  VGAGraph::SetRGB(7, 0, 0, 0);
  VGAGraph::SetRGB(62, 32, 58, 58);
  VGAGraph::SetRGB(63, 63, 63, 48);
  VGAGraph::SetRGB(56, 20, 20, 10);
  VGAGraph::SetRGB(57, 48, 48, 16);
}

// The result tells whether a record's header was read, not whether a plan was drawn: for a track
// it is false even when the map shows. The opponent button relies on this through PreviewRead.
Boolean ShowPreview(Boolean Record, Boolean Loading) {
  TRect View;
  SetRect(View, ViewX1, ViewY1, ViewX2, ViewY2);
  FillRect(View);
  if (Loading) {
    // Puts the emptied view on the display first, so the old plan does not stand there while the
    // file is read.
    ShowWithMouse();
    if (!Models::OpenMap(FileName)) return false;
  }
  if (!Models::Map.Valid) return false;
  // These overwrite the values in the shared map, so the scale of 36 from Init lasts only until
  // the first plan is drawn.
  Models::Map.Scale = 1;
  Models::Map.ShX = -1000;
  Models::Map.ShY = -1000;
  Models::ShowMinimap(ViewX1, ViewY1, ViewX2, ViewY2, Models::smAll);
  Boolean Read = false;
  if (Record) {
    Longint At = 0;
    Read = ReadRecordFile(FileName, At);
    if (Read)
      ShowResultBlock(*Racer, ViewY2, false);
    else
      VGACtrls::OutTextXY(323, 452, Rtl::String(CP("  Нет результатов!")), 13);
  }
  // The opponent's block shows for tracks and records alike. It starts at 233 - 74 = 159, just
  // below the view's top edge, while the result block fills 396..444 and later near the bottom, so
  // the two do not overlap.
  if (TrRacer->Bus < 5) ShowResultBlock(*TrRacer, 233, true);
  return Read;
}

void ShowResultBlock(const TRecord& R, Integer Y, Boolean Opponent) {
  // A bus number above 4 marks an empty record; leaving here also keeps the BusNames lookup below
  // in range.
  if (R.Bus > 4) return;
  // Y is the block's lower reference and the lines stand 8 pixels apart above it, from Y - 18 up
  // to Y - 66, or Y - 74 with the opponent's extra line.
  const Integer X = 323;
  if (Opponent) {
    BlockLine(X, static_cast<Integer>(Y - 74), CP("  Соперник:   "), "");
    BlockLine(X, static_cast<Integer>(Y - 66), CP("карта:      "), OnlyName(OppFileName).View());
  } else {
    BlockLine(X, static_cast<Integer>(Y - 66), CP("  Результат:   "), "");
  }
  BlockLine(X, static_cast<Integer>(Y - 58), CP("имя:        "), R.Name.View());
  BlockLine(X, static_cast<Integer>(Y - 50), CP("автобус:    "), BusObj::BusNames[R.Bus].View());
  BlockLine(X, static_cast<Integer>(Y - 42), CP("время:      "), TimeText(R.Time).View());
  BlockLine(X, static_cast<Integer>(Y - 34), CP("расстояние: "), (Decimals2(R.Dist).Str() + std::string(CP(" метров"))));
  BlockLine(X, static_cast<Integer>(Y - 26), CP("сред. скор: "), (Decimals2(R.AvSpeed).Str() + std::string(CP(" км/ч"))));
  BlockLine(X, static_cast<Integer>(Y - 18), CP("макс. скор: "), (Decimals2(R.MaxSpeed).Str() + std::string(CP(" км/ч"))));
}

void StartUnits() {
  // Copy is set for these four units before their UnitInit runs, so that they start up already
  // knowing which program they serve.
  Models::Copy = Rtl::TProgram::Game;
  VGACtrls::Copy = Rtl::TProgram::Game;
  ColGraph::Copy = Rtl::TProgram::Game;
  Pictures::Copy = Rtl::TProgram::Game;
  Models::UnitInit();
  VGACtrls::UnitInit();
  ColGraph::UnitInit();
  VGAGraph::UnitInit();
  Pictures::UnitInit();
  BusObj::UnitInit();
  UnitInit();
  ViewInit();
}

void Init() {
  IsSound = false;
  BusObj::IsSpeed = 0;
  BusObj::IsObor = 0;
  IsRule = true;
  IsTime = 1;
  IsMap = 0;
  BusObj::Weather = BusObj::wNormal;
  // Measured before the first allocation below; Done compares it with the free memory once
  // everything is released, so a new allocation placed after this needs its release there or in
  // Run.
  Memory = Rtl::MemAvail();
  Models::AllocMap();
  AllocRecords();
  BusObj::GamerBuf = static_cast<BusObj::TComandHistory*>(Rtl::GetMem(BusObj::ComandHistorySize));
  BusObj::RacerBuf = static_cast<BusObj::TComandHistory*>(Rtl::GetMem(BusObj::ComandHistorySize));
  // 5 means no opponent, as valid buses are 0..4. It has to follow AllocRecords, since it writes
  // through TrRacer.
  TrRacer->Bus = 5;
  VGAGraph::InitGraph(VGAGraph::VGA_640X480);
  SetMenuPalette();
  VGAGraph::SetMouseColor(9);
  VGAGraph::Italic = false;
  DelayCom = 0;
  DblClTime = 6;
  MouseZone(0, 0, 639, 479);
  Mx = 320;
  My = 240;
  SetMouseXY();
  // Until a player's data is read, the information button answers with a message instead of the
  // player's page.
  InfoAboutMe.Valid = false;
  Models::Map.Diff = 310;
  Models::Map.Scale = 36;
  // Closing the window asks as "Выйти в систему" does (in the menu) or opens the exit dialog
  // (in a race); it never ends the program on the spot.
  Platform::CatchClose(true);
  Leaving = false;
}

void Run() {
  MakeControls();
  FillMaps();
  FillNames();
  edName.Caption = lsNames.Count > 0 ? lsNames.Items[0]->View() : std::string_view("???");
  edName.Position = static_cast<Byte>(edName.Caption.Length() + 1);
  FillHelp();
  DrawMenu();
  // A gamepad's Y is the start button's hot key: the menu has no Enter for it.
  Platform::SetPadStartKey(static_cast<std::uint8_t>(btStart.HotKey));
  for (;;) {
    // One poll per pass: the controls below all look at the same mouse and key state.
    TickedPoll();
    if (CloseWanted) {
      if (AskLeave()) break;
      DrawMenu();
      continue;
    }
    // 1. Tracks and records.
    Integer Old = lsMaps.Index;
    CheckList(lsMaps);
    // CheckList may change the index, so the old one is compared to read a file only when the
    // selection moves, not on each pass.
    if (lsMaps.Index != Old) ShowPlan(true);
    // 2. Players.
    Old = lsNames.Index;
    CheckList(lsNames);
    if (lsNames.Index != Old && lsNames.Index >= 0 && lsNames.Index < lsNames.Count) {
      const TShortString& Item = *lsNames.Items[lsNames.Index];
      edName.Caption = Item.View();
      edName.Position = static_cast<Byte>(edName.Caption.Length() + 1);
      ShowEdit(edName);
      ReadInfo(PlayerFileName(ItemLetters(Item)));
    }
    // 3. The other controls.
    CheckList(lsHelp);
    CheckGroup(grBus);
    CheckGroup(grTime);
    CheckBox(cbGray);
    CheckBox(cbSnow);
    CheckEdit(edName);
    // 4, 5.
    if (Key == kTab) NextFocus();
    FollowLink();
    // 6. The buttons, the first that answers.
    const Integer i = lsMaps.Index;
    // The chain lets at most one button act per pass, and Exit is asked first.
    if (ClickButton(btExit)) {
      if (AskLeave()) break;
      DrawMenu();
    } else if (ClickButton(btStart)) {
      // Map.Valid alone is not enough: on the separator the map of the item shown before is still
      // in memory.
      if (i >= 0 && i < lsMaps.Count && i != Separator && Models::Map.Valid) {
        if (IsRecordItem(i))
          Replay();
        else
          DrivenRace();
        // The race was left in order to end the program, so the loop ends without painting the
        // menu again.
        if (Leaving) break;
        DrawMenu();
      }
    } else if (ClickButton(btInfo)) {
      if (InfoAboutMe.Valid)
        ShowPlayerInfo();
      else
        Answer(Rtl::String(CP("Не выбран игрок!")), qOK, 300);
      DrawMenu();
    } else if (ClickButton(btOpponent)) {
      // Racer holds the record that the preview read, so copying it needs PreviewRead. Pressing
      // the button on a track, the separator or an unreadable record removes the opponent instead.
      if (i >= 0 && i < lsMaps.Count && IsRecordItem(i) && PreviewRead) {
        OppFileName = FileName;
        *TrRacer = *Racer;
        opponentSeek = RecSeek();
      } else {
        TrRacer->Bus = 5;
      }
      DrawMenu();
    }
  }
  Platform::SetPadStartKey(0);
  // The items and buttons are released here because Done compares the free memory with its start
  // value; anything kept would show up as a difference.
  ClearList(lsMaps);
  ClearList(lsNames);
  ClearList(lsHelp);
  SetSizeGroup(grBus, 0);
  SetSizeGroup(grTime, 0);
}

void Done() {
  Models::FreeMap();
  FreeRecords();
  // The size must be the one given to GetMem in Init.
  Rtl::FreeMem(BusObj::GamerBuf, BusObj::ComandHistorySize);
  Rtl::FreeMem(BusObj::RacerBuf, BusObj::ComandHistorySize);
  BusObj::GamerBuf = BusObj::RacerBuf = nullptr;
  VGAGraph::CloseGraph();
  Platform::SetMode(Platform::Mode::Text);
  // Taken after the last release, and in text mode, where the messages below can be read.
  const Longint Now = Rtl::MemAvail();
  if (Now != Memory) {
    Rtl::WriteLn(CP("Некорректная работа с памятью!"));
    Rtl::WriteLn(std::string(CP("Было свободно ")) + Rtl::IntToStr(Memory).Str() + std::string(CP(" байт, стало - ")) +
                 Rtl::IntToStr(Now).Str());
    Rtl::WriteLn(CP("Необходимо доработать приложение"));
  }
}

}  // namespace Vorkat
