// Zemlor: the track editor's main module. Start-up, the main screen with its 400x400 plan view,
// minimap and controls, the mouse actions that draw and drag the map's lines, start, finish and
// objects, the texture-repeat recommendation, and shut-down.
#include <string>
#include <string_view>

#include "controls/vgactrls.h"
#include "editor/zemlor.h"
#include "graphics/vgagraph.h"
#include "pictures/pictures.h"
#include "platform/platform.h"
#include "runtime/rtl.h"
#include "track/models.h"

namespace Zemlor {

using Models::Map;
using Rtl::CP;
using Rtl::String;
using namespace VGACtrls;

// Free bytes measured by Init before the map and the graphics are allocated. Done measures again
// after releasing both and reports a difference, so nothing may be allocated ahead of that first
// reading and still be held at the end.
Longint Memory = 0;
String FileName;
// Folder part of the file name with its closing backslash, or empty when the name holds no
// backslash.
String Path;
// Tick that the last pass ran in. Pass waits until Platform::Ticks() differs from it, which limits
// the loop to one pass a tick.
Longint T = 0;

// Both corners belong to the view: 13 to 412 is 400 pixels each way.
TRect rMain{true, 13, 13, 412, 412};
TRect rMini{true, 434, 9, 633, 209};
// Decides what a left or right press in the plan view works on: true for the object list, false
// for the element group. It follows whichever of the two controls holds the focus and keeps its
// value when neither does.
Boolean LSelOb = false;
// Mouse position in map units, filled by Models::GetRealMXY. NMx and NMy are the screen point
// where Present draws the marker.
Integer RMx = 0, RMy = 0;
Integer NMx = 0, NMy = 0;
Boolean Shifted = false;
// A left or right drag that began in the plan view is in progress. Map.Action tells what the press
// started, so both must be reset together.
Boolean LRect = false, RRect = false;
Boolean LMiniRect = false;
// Index of the focused control in the order of FocusFlag, 0 to 6, or -1 when none has the focus.
Shortint Tab = -1;
double A = 0;
// Set when this pass opened the line settings. Pass then ends before it tries the buttons.
Boolean Customized = false;
// Recommended CountX for a CountY of 1, or -1 when there is no recommendation. WallX and WallY are
// the line's length and height, TxrX and TxrY the texture's size.
double Quotient = -1, WallX = 0, WallY = 0, TxrX = 0, TxrY = 0;
// Name of the texture that TxrX and TxrY belong to. Two values are markers: "..." means none read
// yet, ".." that the last header could not be read.
String LastName = "...";
Boolean CanClose = false;

TButton btUp, btLeft, btDown, btRight, btHelp, btExit, btNew, btOpen, btSave, btSaveAs;
TCheckBox cbSnap;
TTrackBar tbScale, tbHe;
TButtonGroup bgTab, bgGrid, bgElement;
TList lObjects;

// Pass and RightPress open these two dialogs through the pointers, so another function can stand
// in for them. StartUnits and Init both put the defaults back, so a replacement must be set after
// Init.
void (*ModelEditorProc)(Integer Index) = RunModelEditor;
void (*CustomizeProc)(Integer SelLine) = Customize;

namespace {

constexpr double Pi = 3.141592653589793238462643383279502884;
// Indexed by Element() for 0 to 3, so the order must match the first four entries of Elements in
// SetUpControls.
constexpr Byte ElementKind[4] = {Models::kFlat, Models::kHWall, Models::kWall, Models::kArc};

String Cat(std::string_view a, std::string_view b) { return String(std::string(a) + std::string(b)); }

// Colour escape of the captions: #0 and the colour (17: back to the control's own colour).
std::string Esc(Byte Color) { return std::string(1, '\0') + static_cast<char>(Color); }

// A caption whose hot key is shown in brackets in colour 14.
std::string Hot(std::string_view Before, std::string_view KeyName) {
  return std::string(Before) + "(" + Esc(14) + std::string(KeyName) + Esc(17) + ")";
}

void SetRect(TRect& R, Integer X1, Integer Y1, Integer X2, Integer Y2) { R = TRect{true, X1, Y1, X2, Y2}; }

void SetButton(TButton& B, std::string_view Caption, Char HotKey, Integer X1, Integer Y1, Integer X2, Integer Y2) {
  // Everything is reset first, so fields without a parameter here, such as Default, must be set
  // after this call.
  B = TButton{};
  B.Caption = TShortString(Caption);
  B.HotKey = HotKey;
  SetRect(B.Rect, X1, Y1, X2, Y2);
}

void SetBar(TTrackBar& B, Integer Min, Integer Max, Integer Position, Byte Color, Integer X1, Integer Y1, Integer X2,
            Integer Y2) {
  B = TTrackBar{};
  B.Min = Min;
  B.Max = Max;
  B.Position = Position;
  B.Color = Color;
  SetRect(B.Rect, X1, Y1, X2, Y2);
}

struct TGroupButton {
  std::string Caption;
  char Letter;
  Integer X1, Y1, X2, Y2;
};

template <std::size_t N>
void SetGroup(TButtonGroup& G, const TGroupButton (&Buttons)[N], Integer Index, Integer CDown) {
  // The buttons are held through pointers, so the group is emptied before the assignment below
  // overwrites them. The later call with N creates the buttons that the loop fills.
  SetSizeGroup(G, 0);
  G = TButtonGroup{};
  G.Enabled = true;
  SetSizeGroup(G, static_cast<Integer>(N));
  for (std::size_t i = 0; i < N; ++i) {
    const TGroupButton& b = Buttons[i];
    SetButton(*G.Buttons[i], b.Caption, GetAltKey(b.Letter), b.X1, b.Y1, b.X2, b.Y2);
  }
  G.Index = Index;
  G.CRight = 1;
  // The groups laid out two to a row pass 2: there the button below has an index two higher.
  G.CDown = CDown;
}

Boolean InPlanView() { return OverRect(rMain); }

// The element group's choice: 0..3 lines, 4 start, 5 finish.
Integer Element() { return bgElement.Index; }

// -Arctg of the direction from (X, Y) to the mouse, as a heading of the start or of an object.
double HeadingTo(Integer X, Integer Y) { return -Models::Arctg(RMx - X, RMy - Y); }

// A start heading whose stored step would be 256 (a hair north of east) is stored as 0 already,
// so that the map compares equal to its file right after a save.
void SetStartAngle(double Angle) {
  // A step is Pi/128, so 256 steps make a full turn. An angle of 6.28 gives 6.28 * 128 / Pi =
  // 255.87, which rounds to 256 and is therefore stored as 0.
  if (Rtl::Round(Angle * 128 / Pi) == 256) Angle = 0;
  Map.DataL->Start.Angle = Angle;
}

// The right-button ring of 10 to 30 pixels around the start.
void StartRing() {
  const Models::TStart S = Map.DataL->Start;
  const Longint dx = RMx - S.X, dy = RMy - S.Y;
  const Longint d = dx * dx + dy * dy;
  // The mouse distance is in map units, so the limits shrink with the square of the scale. At
  // scale 1 the squared distance must lie between 100 and 900, at scale 5 between 4 and 36, which
  // is 2 to 6 units and still 10 to 30 pixels. Outside the ring the heading stays as it is.
  const Longint sc = Map.Scale * Map.Scale;
  if (100 / sc < d && d < 900 / sc) SetStartAngle(HeadingTo(S.X, S.Y));
}

// Ends any drag in progress: after a dialog, nothing is left half done.
void EndDrags() {
  LRect = false;
  RRect = false;
  LMiniRect = false;
  Map.Action = Models::aNone;
  Models::ClearMarks();
}

// Screen also ends the drags, so a caller that has just set LRect finds it false again afterwards.
void Message(const String& Text) {
  Answer(Text, qOK, 200);
  Screen();
}

void ShowPlanView() { Models::ShowMap(rMain.X1, rMain.Y1, rMain.X2, rMain.Y2); }

// The status line: "участок: ", "линий: ", "объектов: " with their figures.
void StatusLine() {
  const std::string Parts[3] = {
      Cat(CP("участок: ").View(), Rtl::IntToStr(Map.ShX).View()).Str() + ":" + Rtl::IntToStr(Map.ShY).Str() + ";",
      Cat(CP("линий: ").View(), Rtl::IntToStr(Map.DataL->Count).View()).Str() + ";",
      Cat(CP("объектов: ").View(), Rtl::IntToStr(Map.DataO->Count).View()).Str()};
  Integer x = 4;
  for (int i = 0; i < 3; ++i) {
    const String Text(Parts[i]);
    const Integer w = VGAGraph::TextWidth(Text);
    // Each bar ends one pixel before the next part begins, and the last one runs to the fixed edge
    // at 412. Shorter figures thus leave nothing behind of a longer line.
    VGAGraph::Bar(x, 428, i == 2 ? Integer(412) : Integer(x + w + 9), 435, 0);
    VGACtrls::OutTextXY(x, 428, Text, 15);
    x = static_cast<Integer>(x + w + 10);
  }
}

// The hover panel's area below the object list.
void ClearHover() { VGAGraph::Bar(431, 446, 639, 479, 0); }

// Line must be a valid index, as it is used without a check.
void ShowHover(Integer Line) {
  ClearHover();
  COutTextXY(441, 446, String(std::string(CP("Правая кнопка ").View()) + Esc(15) + std::string(CP("для").View())), 14);
  COutTextXY(451, 454, String(CP("настройки линии")), 15);
  COutTextXY(441, 462, String(std::string(CP("Для удаления нажмите ").View()) + Esc(14) + "DEL"), 15);
  COutTextXY(441, 470,
             String(std::string(CP("Текстура: ").View()) + Esc(14) + TextureName(Map.DataL->Lines[Line].Texture).Str()), 15);
}

// The controls that take the focus, in the order of Tab.
Boolean* FocusFlag(int Index) {
  // The numbering is shared with ShowFocusControl, Cycle and FocusedControl. A new control needs a
  // place in all four, including their limit of 6.
  switch (Index) {
    case 0: return &cbSnap.Selected;
    case 1: return &tbScale.Selected;
    case 2: return &bgTab.Selected;
    case 3: return &bgGrid.Selected;
    case 4: return &bgElement.Selected;
    case 5: return &tbHe.Selected;
    default: return &lObjects.Selected;
  }
}

void ShowFocusControl(int Index) {
  switch (Index) {
    case 0: ShowBox(cbSnap); break;
    case 1: ShowTrackBar(tbScale, false); break;
    case 2: ShowSel(bgTab); break;
    case 3: ShowSel(bgGrid); break;
    case 4: ShowSel(bgElement); break;
    case 5: ShowTrackBar(tbHe, false); break;
    default: ReShowText(lObjects); break;
  }
}

Shortint FocusedControl() {
  // The lowest index wins if several flags are set. Pass stores the result in Tab, so the Tab key
  // goes on from a control that got the focus by other means.
  for (int i = 0; i <= 6; ++i)
    if (*FocusFlag(i)) return static_cast<Shortint>(i);
  return -1;
}

// The start-up input settings that the model editor changes.
void SetDelayKeys() {
  DelayKeys.reset();
  DelayScanKeys.reset();
  // These are the hot keys of the four scroll buttons. Pass calls this again when the model editor
  // returns.
  for (char c : {'I', 'J', 'K', 'L'}) DelayScanKeys.set(GetAltKey(c));
}

// The view moved by the scroll buttons.
void Scroll(Integer DX, Integer DY) {
  if (DX != 0) Models::SetShX(static_cast<Integer>(Map.ShX + DX));
  if (DY != 0) Models::SetShY(static_cast<Integer>(Map.ShY + DY));
  BigShow();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Palette and texture-repeat ratio.

void InitColors() {
  // Components are on the VGA scale of 0 to 63, so 63, 63, 63 is full white.
  VGAGraph::SetRGB(0, 16, 20, 20);
  VGAGraph::SetRGB(7, 0, 0, 0);
  VGAGraph::SetRGB(62, 48, 63, 63);
  VGAGraph::SetRGB(63, 63, 63, 63);
  VGAGraph::SetRGB(56, 20, 24, 24);
  VGAGraph::SetRGB(20, 40, 48, 48);
  VGAGraph::SetRGB(61, 63, 0, 0);
}

String TextureName(Byte Texture) {
  // An index past the table gives an empty name, so callers may pass a line's texture byte
  // unchecked.
  if (Texture >= Models::MaxTextures) return String();
  return String(Map.TxrNames[Texture]);
}

namespace {
// The last texture header read since KeepHeader(true).
struct {
  // On asks for the header to be kept, Valid says that one is held, and Ok is the result of
  // reading it.
  Boolean On = false, Valid = false, Ok = false;
  String Name;
  Longint X = 0, Y = 0;
} Kept;

Boolean TextureHeader(const String& Name, Longint& X, Longint& Y) {
  // A failed read is kept as well and answered with false without trying the file again.
  if (Kept.Valid && Kept.Name == Name) {
    X = Kept.X;
    Y = Kept.Y;
    return Kept.Ok;
  }
  const Boolean Ok = Pictures::IsTexture(Cat("..\\textures\\", Name.View()), X, Y);
  // With keeping off the entry stays invalid, so the next call reads the file again.
  Kept.Valid = Kept.On;
  Kept.Ok = Ok;
  Kept.Name = Name;
  Kept.X = X;
  Kept.Y = Y;
  return Ok;
}
}  // namespace

void KeepHeader(Boolean On) {
  Kept.On = On;
  // The entry is dropped whether keeping is switched on or off, so a texture file that has changed
  // since is read afresh.
  Kept.Valid = false;
}

// Works on the line in Map.SelectedLine, which the caller must set first, along with the line's
// ends. The ratio keeps the texture's proportions: with a 64x64 texture on a wall 20 long and 5
// high it is (64 * 20) / (64 * 5) = 4, so two repeats upwards need eight along.
void GetQuotient(const String& Name) {
  const Models::TMap& D = *Map.DataL;
  if (Map.SelectedLine < 0 || Map.SelectedLine >= D.Count) {
    Quotient = -1;
    return;
  }
  const Models::TLine& L = D.Lines[Map.SelectedLine];
  switch (L.Kind) {
    // Flat lines and arcs get no height, and the 0.1 tests below then skip the division.
    case Models::kFlat: WallY = 0; break;
    case Models::kWall: WallY = 5.0; break;
    // A high wall depends on the map's height setting: He = 5 gives 6 * 5 / 3 = 10, twice an
    // ordinary wall.
    case Models::kHWall: WallY = (Map.He + 1) * 5.0 / 3; break;
    case Models::kArc: WallY = 0; break;
    default: break;
  }
  const double dx = L.X1 - L.X2, dy = L.Y1 - L.Y2;
  WallX = Rtl::Sqrt(dx * dx + dy * dy);
  // After a failed header read, calls end here with -1 and touch no file until LastName gets
  // another value.
  if (LastName == std::string_view("..")) {
    Quotient = -1;
    return;
  }
  // The sizes of this texture are already in TxrX and TxrY, so a drag that calls this on each pass
  // does not read the file again.
  if (Name == LastName) {
    if (WallY > 0.1 && WallX > 0.1 && TxrX > 0) Quotient = (TxrY * WallX) / (TxrX * WallY);
    return;
  }
  Longint X = 0, Y = 0;
  if (TextureHeader(Name, X, Y)) {
    if (WallY > 0.1 && WallX > 0.1) {
      TxrX = X;
      TxrY = Y;
      Quotient = (TxrY * WallX) / (TxrX * WallY);
      // The name is stored only together with its sizes; the shortcut above relies on that pair
      // matching.
      LastName = Name;
    }
  } else {
    Quotient = -1;
    LastName = "..";
  }
}

Byte CountXFor(Byte CountY) {
  // The result is held to 1..99. With a Quotient of 4, a CountY of 2 gives 8 and 30 gives 120, cut
  // to 99. With 0.3, a CountY of 1 rounds to 0 and is raised to 1. No recommendation gives 1.
  if (Quotient <= 0) return 1;
  const Longint n = Rtl::Round(CountY * Quotient);
  if (n < 1) return 1;
  if (n > 99) return 99;
  return static_cast<Byte>(n);
}

// Recomputes the repeats along the marked lines after their vertices have moved, so the new ends
// must already be in the map. CountY is left alone.
void RemakeSnapedLines() {
  Models::TMap& D = *Map.DataL;
  for (Integer i = 0; i < D.Count; ++i) {
    // Four lines to a mark byte: empty bytes are passed over whole.
    if ((i & 3) == 0 && Map.SnapLine[i >> 2] == 0) {
      // The loop's own step adds the fourth: from 8 this gives 11, and the next turn starts at 12,
      // the first line of the next byte.
      i = static_cast<Integer>(i + 3);
      continue;
    }
    if (!Models::LineMarked(i)) continue;
    // GetQuotient reads the line from here. The selection stays on the last marked line
    // afterwards.
    Map.SelectedLine = i;
    GetQuotient(TextureName(D.Lines[i].Texture));
    D.Lines[i].CountX = CountXFor(D.Lines[i].CountY);
  }
}

// ---------------------------------------------------------------------------------------------
// The main screen.

void SetUpControls() {
  // Needs a loaded or new map, because FillObjects at the end reads its models.
  SetButton(btUp, std::string(1, '\x1E') + Esc(14) + "I", GetAltKey('I'), 183, 0, 242, 11);
  SetButton(btLeft, std::string(1, '\x11') + "\r" + Esc(14) + "J", GetAltKey('J'), 0, 183, 11, 242);
  SetButton(btDown, std::string(1, '\x1F') + Esc(14) + "K", GetAltKey('K'), 183, 414, 242, 425);
  SetButton(btRight, std::string(1, '\x10') + "\r" + Esc(14) + "L", GetAltKey('L'), 414, 183, 425, 242);
  SetButton(btHelp, Hot(CP("Помощь ").View(), "F1"), skF1, 192, 438, 291, 457);
  SetButton(btExit, std::string(1, '\0') + "\x0F\x0F" + std::string(CP("Выход").View()), 0, 192, 459, 291, 478);
  // Must follow SetButton, which resets the whole button.
  btExit.Default = 1;
  SetButton(btNew, Hot(CP("Новый ").View(), "N"), GetAltKey('N'), 1, 438, 80, 450);
  SetButton(btOpen, Hot(CP("Открыть ").View(), "F3"), skF3, 82, 438, 190, 450);
  SetButton(btSave, Hot(CP("Сохранить ").View(), "F2"), skF2, 1, 452, 190, 464);
  SetButton(btSaveAs, Hot(CP("Сохранить как... ").View(), "A"), GetAltKey('A'), 1, 466, 190, 478);

  cbSnap = TCheckBox{};
  cbSnap.Caption = CP("Притягивать");
  cbSnap.Checked = true;
  SetRect(cbSnap.Rect, 316, 438, 429, 455);

  // The lower limit of 1 matters: Pass copies the position to Map.Scale, which the view arithmetic
  // divides by.
  SetBar(tbScale, 1, 10, 1, 14, 316, 468, 429, 478);
  // 4..40: the map reader's range of the wall height.
  SetBar(tbHe, 4, 40, 10, 6, 531, 364, 629, 374);

  // The button index is cast straight to Models::TShowMode, so the order here must match that
  // enumeration. The same goes for Grids and Models::TGridMode.
  const TGroupButton Tabs[3] = {{Hot(CP("1 км ").View(), "Z"), 'Z', 441, 212, 529, 225},
                                {Hot(CP("10 км ").View(), "X"), 'X', 531, 212, 619, 225},
                                {Hot(CP("Охват ").View(), "C"), 'C', 471, 227, 589, 240}};
  SetGroup(bgTab, Tabs, 0, 1);
  const TGroupButton Grids[4] = {{Hot(CP("Мелкая ").View(), "S"), 'S', 431, 262, 529, 275},
                                 {Hot(CP("Средняя ").View(), "D"), 'D', 531, 262, 629, 275},
                                 {Hot(CP("Крупная ").View(), "F"), 'F', 431, 277, 529, 290},
                                 {Hot(CP("Нет ").View(), "G"), 'G', 531, 277, 629, 290}};
  SetGroup(bgGrid, Grids, 3, 2);
  // Text in the element's plan-view colour: the caption's colour prefix, frame colour unchanged.
  auto Coloured = [](Byte Color, const std::string& Text) { return Esc(17) + static_cast<char>(Color) + Text; };
  // The index is what Element() returns: 0 to 3 go through ElementKind, 4 is the start, 5 the
  // finish. The mouse handlers test these numbers directly.
  const TGroupButton Elements[6] = {
      {Coloured(2, Hot(CP("Плоская\rлиния ").View(), "Q")), 'Q', 431, 308, 529, 329},
      {Coloured(8, Hot(CP("Высокая\rстена ").View(), "W")), 'W', 531, 308, 629, 329},
      {Coloured(6, Hot(CP("Стена ").View(), "E")), 'E', 431, 331, 529, 344},
      {Coloured(3, Hot(CP("Арка ").View(), "R")), 'R', 531, 331, 629, 344},
      {Coloured(12, Hot(CP("Старт ").View(), "T")), 'T', 431, 346, 529, 359},
      {Coloured(11, Hot(CP("Финиш ").View(), "Y")), 'Y', 531, 346, 629, 359}};
  SetGroup(bgElement, Elements, 0, 2);

  // The old entries are released before the assignment overwrites the list, and FillObjects comes
  // last because the assignment empties it.
  ClearList(lObjects);
  lObjects = TList{};
  lObjects.Caption = CP("Объекты:");
  lObjects.Index = -1;
  SetRect(lObjects.Rect, 432, 378, 629, 444);
  FillObjects();
}

void FillObjects() {
  ClearList(lObjects);
  const Models::TModels& M = *Map.DataM;
  // Row i is model i, though its label counts from 1. LeftButton uses the row number as the
  // object's model index, so the order must stay that of the model table.
  for (int i = 0; i < M.Count && i < Models::MaxModels; ++i)
    AddList(lObjects, TShortString(Rtl::IntToStr(i + 1).Str() + " " + M.Models[i].Name.Str()));
  // The editor's row follows the models and is no object. With three models the list has four
  // rows, and the last valid choice is row 4 - 2 = 2.
  AddList(lObjects, TShortString(std::string(CP("Редактор... ").View()) + Esc(14) + "O"));
}

// Full refresh after a change of view or content. The later passes of a drag call ShowPlanView
// alone, so the minimap and the figures catch up when the release calls this.
void BigShow() {
  ShowPlanView();
  Models::ShowMinimap(rMini.X1, rMini.Y1, rMini.X2, rMini.Y2, Map.Tab);
  StatusLine();
}

void Screen() {
  VGAGraph::ClearBuffer();
  // Emptied before the controls are drawn, so nothing a dialog left in them survives its closing.
  HotKeys.reset();
  DefKeys = 0;
  VGAGraph::Rectangle(4, 4, 421, 421, 15);
  VGAGraph::Rectangle(6, 6, 419, 419, 15);
  VGAGraph::Rectangle(12, 12, 413, 413, 15);

  // FillObjects and the control settings must be up to date before this point of a redraw, since
  // the rest of the method draws them as they are.
  String Name = DirToCaptionWithNew(FileName, 20);
  DownString(Name);
  // Characters are 8 pixels wide. A name of 10 characters covers 11 to 90, and the bar from 9 to
  // 93 blanks the frame lines behind it.
  VGAGraph::Bar(9, 2, static_cast<Integer>(8 * Name.Length() + 13), 9, 0);
  VGACtrls::OutTextXY(11, 2, Name, 15);
  String Prog = DirToCaption(Rtl::ParamStr(0), 20);
  DownString(Prog);
  // Aligned to the right: the text starts 8 pixels a character before 413 and so ends at 412
  // whatever its length.
  VGAGraph::Bar(static_cast<Integer>(411 - 8 * Prog.Length()), 2, 415, 9, 0);
  VGACtrls::OutTextXY(static_cast<Integer>(413 - 8 * Prog.Length()), 2, Prog, 15);

  // The frame reaches 35 pixels below the minimap to take in the three buttons of bgTab.
  VGAGraph::Rectangle(static_cast<Integer>(rMini.X1 - 1), static_cast<Integer>(rMini.Y1 - 1),
                      static_cast<Integer>(rMini.X2 + 1), static_cast<Integer>(rMini.Y2 + 35), 15);
  VGAGraph::Rectangle(static_cast<Integer>(rMini.X1 - 3), static_cast<Integer>(rMini.Y1 - 3),
                      static_cast<Integer>(rMini.X2 + 3), static_cast<Integer>(rMini.Y2 + 37), 15);
  VGAGraph::HorLine(static_cast<Integer>(rMini.X1 - 1), static_cast<Integer>(rMini.X2 + 1),
                    static_cast<Integer>(rMini.Y2 + 1), 15);
  VGAGraph::Bar(static_cast<Integer>(rMini.X1 + 3), static_cast<Integer>(rMini.Y1 - 8),
                static_cast<Integer>(rMini.X1 + 77), static_cast<Integer>(rMini.Y1 - 1), 0);
  VGACtrls::OutTextXY(static_cast<Integer>(rMini.X1 + 4), static_cast<Integer>(rMini.Y1 - 8),
                      String(CP("миникарта")), 15);

  // The scroll buttons sit on the frame lines drawn above, which have to be blanked first.
  for (TButton* b : {&btUp, &btLeft, &btDown, &btRight}) FillRect(b->Rect);
  for (TButton* b : {&btUp, &btLeft, &btDown, &btRight, &btHelp, &btExit, &btNew, &btOpen, &btSave, &btSaveAs})
    ShowButton(*b);
  ShowList(lObjects);
  VGACtrls::OutTextXY(static_cast<Integer>(tbScale.Rect.X1 + 10), static_cast<Integer>(tbScale.Rect.Y1 - 10),
                      String(CP("Масштаб:")), 14);
  VGACtrls::OutTextXY(static_cast<Integer>(tbHe.Rect.X1 - 100), tbHe.Rect.Y1, String(CP("Высота стен:")), 14);
  VGACtrls::OutTextXY(441, 252, String(CP("Сетка:")), 14);
  VGACtrls::OutTextXY(441, 298, String(CP("Действие:")), 14);
  ShowTrackBar(tbScale, true);
  ShowTrackBar(tbHe, true);
  ShowBox(cbSnap);
  ShowGroup(bgTab);
  ShowGroup(bgGrid);
  ShowGroup(bgElement);
  BigShow();
  Tab = -1;
  // Whoever redraws the whole screen also ends the drags, so a dialog opened in mid-drag leaves no
  // half-finished state.
  EndDrags();
  A = 0;
}

void CheckBars() {
  if (bgElement.Selected) LSelOb = false;
  if (lObjects.Selected) LSelOb = true;
  // The height goes from the map to the bar here, held to the bar's 4..40. Pass copies the bar
  // back on each turn, so after New or Open this must run first, or the former map's height would
  // overwrite the new one.
  tbHe.Position = Map.He < tbHe.Min ? tbHe.Min : (Map.He > tbHe.Max ? tbHe.Max : Map.He);
  ShowTrackBar(tbHe, true);
}

void Cycle() {
  const int From = Tab;
  // Without a focus, or after the last control, the round starts again at 0.
  const int To = From < 0 || From >= 6 ? 0 : From + 1;
  if (From >= 0) {
    *FocusFlag(From) = false;
    // Redrawn after its flag is cleared, so the control appears without the focus.
    ShowFocusControl(From);
  }
  *FocusFlag(To) = true;
  ShowFocusControl(To);
  Tab = static_cast<Shortint>(To);
}

void Cross(Integer X, Integer Y) {
  // The turn advances by 0.1 radian a call, about 63 calls a round. Present also runs on mouse
  // moves within a tick, so the cross spins faster while the mouse moves.
  A = A + 0.1;
  if (A > 2 * Pi) A = A - 2 * Pi;
  VGAGraph::Circle(X, Y, 5, 10);
  const double c = Rtl::Cos(A), s = Rtl::Sin(A);
  // Four rays at right angles, each drawn from 2 to 7 pixels from the centre and so crossing the
  // circle of radius 5.
  const double Dirs[4][2] = {{c, s}, {-c, -s}, {-s, c}, {s, -c}};
  for (const auto& d : Dirs)
    VGAGraph::Line(static_cast<Integer>(X + Rtl::Round(2 * d[0])), static_cast<Integer>(Y + Rtl::Round(2 * d[1])),
                   static_cast<Integer>(X + Rtl::Round(7 * d[0])), static_cast<Integer>(Y + Rtl::Round(7 * d[1])), 10);
}

void Present() {
  const Boolean Marker = Shifted && OverRect(rMain);
  // The saved block starts 8 pixels up and left of the centre, just beyond the 7 that the cross
  // reaches. A larger cross needs a larger margin.
  const Integer mx = static_cast<Integer>(NMx - 8), my = static_cast<Integer>(NMy - 8);
  if (Marker) {
    VGAGraph::GetBuf2(mx, my);
    Cross(NMx, NMy);
  }
  ShowWithMouse();
  // The picture under the marker goes back once the frame is shown, so the buffer stays free of it
  // and a moving marker leaves no trail.
  if (Marker) VGAGraph::PutBuf2(mx, my);
}

// ---------------------------------------------------------------------------------------------
// One pass of the main loop.

namespace {

// Left button: release, then the drag's later pass, then a press in the plan view.
void LeftButton() {
  Models::TMap& D = *Map.DataL;
  Models::TObjects& O = *Map.DataO;
  // The release is handled before the drag, so the dragged item keeps the position of the previous
  // pass, and a new press may begin in this same pass.
  if (LRect && LRel) {
    LRect = false;
    Map.Action = Models::aNone;
    BigShow();
  }
  if (LRect) {
    if (LSelOb) {
      // The element or the list can be changed while the button is held, so each branch also
      // checks that the press started its own kind of action. New items are appended, so the
      // dragged one is the last.
      if (Map.Action == Models::aObject && O.Count > 0) {
        Models::TOneObject& Ob = O.Points[O.Count - 1];
        Ob.Angle = HeadingTo(Ob.X, Ob.Y);
      }
    } else if (Element() <= 3) {
      if (Map.Action == Models::aLine && D.Count > 0) {
        const Integer i = static_cast<Integer>(D.Count - 1);
        Models::TLine& L = D.Lines[i];
        L.X2 = RMx;
        L.Y2 = RMy;
        L.Texture = Map.DefTex;
        // The selection and the new end must both be set before GetQuotient, which measures the
        // selected line.
        Map.SelectedLine = i;
        if (L.Kind == Models::kWall || L.Kind == Models::kHWall) GetQuotient(TextureName(L.Texture));
        L.CountX = CountXFor(Map.DefY);
        L.CountY = Map.DefY;
      }
    } else if (Element() == 4) {
      if (Map.Action == Models::aStart) SetStartAngle(HeadingTo(D.Start.X, D.Start.Y));
    } else if (Map.Action == Models::aFinish) {
      D.Finish.X2 = RMx;
      D.Finish.Y2 = RMy;
    }
    ShowPlanView();
  }
  if (!(LDown && InPlanView())) return;
  LRect = true;
  if (LSelOb) {
    // -1 means that nothing is chosen, and the last row is the editor's, not a model.
    if (lObjects.Index >= 0 && lObjects.Index <= lObjects.Count - 2) {
      if (O.Count < Models::MaxObjects) {
        Map.Action = Models::aObject;
        Models::TOneObject Ob;
        Ob.Index = static_cast<Byte>(lObjects.Index);
        Ob.X = RMx;
        Ob.Y = RMy;
        Ob.Angle = 0;
        O.Points[O.Count] = Ob;
        ++O.Count;
      } else {
        // The figure is plain text, so a change of MaxObjects needs a change here. The same holds
        // for the line message and MaxLines.
        Message(Cat(CP("Слишком много объектов! Максимум ").View(), "4096."));
      }
    } else {
      Message(String(CP("Не выбран объект!")));
    }
  } else if (Element() <= 3) {
    if (D.Count < Models::MaxLines) {
      Map.Action = Models::aLine;
      Models::TLine L;
      // Both ends start at the press. The line has no length until the next pass of the drag moves
      // its second end.
      L.X1 = L.X2 = RMx;
      L.Y1 = L.Y2 = RMy;
      L.Kind = ElementKind[Element()];
      L.Texture = Map.DefTex;
      L.CountX = 1;
      L.CountY = Map.DefY;
      D.Lines[D.Count] = L;
      ++D.Count;
    } else {
      Message(Cat(CP("Слишком много линий! Максимум ").View(), "5120."));
    }
  } else if (Element() == 4) {
    Map.Action = Models::aStart;
    D.Start.X = RMx;
    D.Start.Y = RMy;
  } else {
    Map.Action = Models::aFinish;
    D.Finish = Models::TRectangle{RMx, RMy, RMx, RMy};
  }
  // A refused press has already redrawn the screen through Message, which also cleared LRect.
  if (LRect) ShowPlanView();
}

// The vertex drag's later pass: dragged vertices stay on the 10-metre grid when it is on.
void DragVertexes() {
  // Pass has already computed RMx and RMy with the user's snap setting. They are computed again
  // here with snapping off, unless the fine grid is shown at scale 1.
  if (!(Map.Grid == Models::gmSmall && Map.Scale == 1)) Map.Snap = false;
  Models::GetRealMXY(Mx, My, RMx, RMy, NMx, NMy);
  Models::SnapNearestVertexes(RMx, RMy, false);
  // Runs after the vertices have moved, because the repeats follow the new lengths.
  RemakeSnapedLines();
  Map.Snap = cbSnap.Checked;
}

// Right button: release, then the drag's later pass.
void RightButton() {
  if (RRect && RRel) {
    // Cleared before the redraw, so the view no longer shows the marks.
    Models::ClearMarks();
    RRect = false;
    BigShow();
    Map.Action = Models::aNone;
  }
  // Objects have no right-button drag: RightPress deletes them at the press itself.
  if (!RRect || LSelOb) return;
  if (Element() == 4) {
    StartRing();
    ShowPlanView();
  } else if (Element() == 5) {
    DragVertexes();
    ShowPlanView();
  }
}

// The hover panel over a line, and Del on it.
void Hover() {
  if (!(InPlanView() && Element() <= 3 && !LSelOb)) {
    ClearHover();
    return;
  }
  // Leaves the line near the mouse in Map.SelectedLine, or a negative number. RightPress opens the
  // settings for that line, so Hover must run first in the pass.
  Models::SelNearestLine(RMx, RMy);
  const Integer Sel = Map.SelectedLine;
  if (Sel < 0) {
    ClearHover();
    return;
  }
  ShowHover(Sel);
  if (Key == 0 && ScanKey == skDel) {
    // Worked out before the deletion changes the count. If the line being drawn goes, its drag
    // must end too, or the next pass would pull the end of whichever line is then the last.
    const Boolean Drawn = LRect && Map.Action == Models::aLine && Sel == Map.DataL->Count - 1;
    Models::Delete(Sel);
    if (Drawn) {
      LRect = false;
      Map.Action = Models::aNone;
    }
    BigShow();
  }
}

// A right press in the plan view.
void RightPress() {
  if (!(RDown && InPlanView())) return;
  RRect = true;
  if (LSelOb) {
    const Integer Last = static_cast<Integer>(Map.DataO->Count - 1);
    // The same care as with Del on a line: if the object being turned is the one deleted, the drag
    // ends, or the next pass would turn another object. The test must come before the deletion.
    const Boolean Turned = LRect && Map.Action == Models::aObject &&
                           Models::FirstObjectNear(RMx, RMy) == Last;
    Models::DelNearestO(RMx, RMy);
    if (Turned) {
      LRect = false;
      Map.Action = Models::aNone;
    }
  } else if (Element() <= 3) {
    CustomizeProc(Map.SelectedLine);
    Customized = true;
    // Also resets RRect through EndDrags, so closing the settings does not leave a right drag
    // behind.
    Screen();
    return;
  } else if (Element() == 4) {
    StartRing();
    Map.Action = Models::aStart;
  } else {
    // Snapping is off while the vertices are picked, and the checkbox's setting returns right
    // after. True is passed at the press, false in the later passes of DragVertexes.
    Map.Snap = false;
    Models::GetRealMXY(Mx, My, RMx, RMy, NMx, NMy);
    Models::SnapNearestVertexes(RMx, RMy, true);
    Map.Snap = cbSnap.Checked;
    Map.Action = Models::aFinish;
  }
  ShowPlanView();
}

// "Выход", and closing the window: the question about unsaved changes. A close that comes
// while the question is open leaves at once, as "no" would.
void DoExit() {
  // Cleared before the question, so a true value afterwards can only come from a close requested
  // while it was open.
  CloseWanted = false;
  CanClose = TryClose(FileName, Path) || CloseWanted;
  if (!CanClose) Screen();
}

void AfterNewOrOpen() {
  // The grid and the minimap mode are the user's choice on screen and go from the buttons to the
  // map. The wall height goes the other way, in CheckBars.
  Map.Grid = static_cast<Models::TGridMode>(bgGrid.Index);
  Map.Tab = static_cast<Models::TShowMode>(bgTab.Index);
  CheckBars();
}

// The buttons of the pass; the first that acts ends it. True when one acted.
Boolean Buttons() {
  if (ClickButton(btExit)) {
    DoExit();
  } else if (ClickButton(btHelp)) {
    Help(String("Zemlor.f1"));
    Screen();
  } else if (ClickButton(btNew)) {
    TryNew(FileName, Path);
    AfterNewOrOpen();
    FillObjects();
    Screen();
  } else if (ClickButton(btOpen)) {
    TryOpen(FileName, Path);
    AfterNewOrOpen();
    // Back to the top of the list, whose length may differ with the new models.
    lObjects.ShY = 0;
    FillObjects();
    Screen();
  } else if (ClickButton(btSave)) {
    TrySave(FileName, Path);
    Screen();
  } else if (ClickButton(btSaveAs)) {
    TrySaveAs(FileName, Path);
    Screen();
  } else if (ClickButton(btRight)) {
    // A step is about 100 pixels whatever the scale: 100 units at scale 1, 33 at scale 3, 10 at
    // scale 10.
    Scroll(static_cast<Integer>(100 / Map.Scale), 0);
  } else if (ClickButton(btDown)) {
    Scroll(0, static_cast<Integer>(100 / Map.Scale));
  } else if (ClickButton(btLeft)) {
    Scroll(static_cast<Integer>(-(100 / Map.Scale)), 0);
  } else if (ClickButton(btUp)) {
    Scroll(0, static_cast<Integer>(-(100 / Map.Scale)));
  } else {
    return false;
  }
  return true;
}

}  // namespace

void Pass() {
  Customized = false;
  Present();
  GetInputState();
  Shifted = Models::GetRealMXY(Mx, My, RMx, RMy, NMx, NMy);
  // The cursor follows the mouse for the rest of the tick. In the window the mouse is read
  // about once a millisecond; headless nobody sees the cursor, so the pass waits for the tick.
  while (Platform::Ticks() == T) {
    const Integer OldX = Mx, OldY = My;
    GetMouseXY();
    if (Mx != OldX || My != OldY) Present();
    if (Platform::Headless())
      Platform::WaitTickChange(T);
    else
      Platform::Idle();
  }
  // The current tick is taken, so ticks missed during a slow pass are skipped, not made up.
  T = Platform::Ticks();
  if (CloseWanted) {
    DoExit();
    return;
  }

  CheckBox(cbSnap);
  Map.Snap = cbSnap.Checked;
  CheckTrackBar(tbScale);
  if (tbScale.Position != Map.Scale) {
    const int o = Map.Scale, s = tbScale.Position;
    // Keeps the centre of the view in place. With Diff 400, going from scale 1 to 2 moves the
    // corner by 200 - 100 = 100 units, and the centre is the old corner plus 200 both before and
    // after. It needs the old scale, so it comes before Map.Scale changes.
    const Integer NewX = static_cast<Integer>(Map.ShX + (Map.Diff / 2) / o - (Map.Diff / 2) / s);
    const Integer NewY = static_cast<Integer>(Map.ShY + (Map.Diff / 2) / o - (Map.Diff / 2) / s);
    Map.Scale = static_cast<Byte>(s);
    Models::SetShX(NewX);
    Models::SetShY(NewY);
    BigShow();
  }

  CheckTrackBar(tbHe);
  Map.He = static_cast<Byte>(tbHe.Position);
  // Remembered before the list, the group and the Tab key can move the focus; a difference further
  // down calls CheckBars.
  const Boolean WasElement = bgElement.Selected, WasList = lObjects.Selected;
  CheckList(lObjects);
  CheckGroup(bgElement);
  if (bgElement.Selected) LSelOb = false;
  if (lObjects.Selected) LSelOb = true;
  if (Key == kTab) Cycle();
  if (Key == 0 && ScanKey == skF4) VGAGraph::BufferToBmp256("zemlor.bmp");
  if (bgElement.Clicked || WasElement != bgElement.Selected || WasList != lObjects.Selected) CheckBars();

  CheckGroup(bgTab);
  if (bgTab.Clicked) {
    Map.Tab = static_cast<Models::TShowMode>(bgTab.Index);
    BigShow();
  }
  CheckGroup(bgGrid);
  if (bgGrid.Clicked) {
    Map.Grid = static_cast<Models::TGridMode>(bgGrid.Index);
    BigShow();
  }

  // Once begun on the minimap, the drag goes on outside it until the button is released.
  if (LDown && OverRect(rMini)) LMiniRect = true;
  if (LRel) LMiniRect = false;
  if (LMiniRect && Map.ScaleMap > 0) {
    // Turns pixels on the minimap into map units; the lines below then centre the view there. With
    // ScaleMap 0.1, ShXMap 0, Diff 400 and scale 1, a click 50 pixels in gives 500, and the view
    // starts at 500 - 200 = 300.
    const Longint nx = Rtl::Round((Mx - rMini.X1) / Map.ScaleMap);
    const Longint ny = Rtl::Round((My - rMini.Y1) / Map.ScaleMap);
    Models::SetShX(static_cast<Integer>(nx + Map.ShXMap - (Map.Diff / 2) / Map.Scale));
    Models::SetShY(static_cast<Integer>(ny + Map.ShYMap - (Map.Diff / 2) / Map.Scale));
    BigShow();
  }

  // The order matters: LeftButton brings the drag state up to date, Hover uses it and selects the
  // line, and RightPress acts on that selection.
  LeftButton();
  RightButton();
  Hover();
  RightPress();
  Tab = FocusedControl();

  if (Customized) return;
  if (Buttons()) return;
  if (lObjects.DblSel >= 0 || (Key == 0 && ScanKey == GetAltKey('O'))) {
    // A double click passes the row's number, the hot key passes -1. The list is filled again
    // afterwards because the editor may have changed the models.
    ModelEditorProc(lObjects.DblSel >= 0 ? lObjects.DblSel : Integer(-1));
    lObjects.ShY = 0;
    FillObjects();
    SetDelayKeys();
    Screen();
  }
}

// ---------------------------------------------------------------------------------------------
// Start-up, main loop, shut-down.

void StartUnits() {
  VGACtrls::UnitInit();
  ColGraph::UnitInit();
  VGAGraph::UnitInit();
  Pictures::UnitInit();
  Models::UnitInit();
  // Both modules are told that they serve the editor, after their UnitInit calls.
  VGACtrls::Copy = Rtl::TProgram::Editor;
  Models::Copy = Rtl::TProgram::Editor;
  // From here the module's variables return to their starting values, so a repeated start in one
  // process does not inherit them. The controls are left to SetUpControls.
  Memory = 0;
  FileName = String();
  Path = String();
  T = 0;
  LSelOb = false;
  RMx = RMy = NMx = NMy = 0;
  Shifted = LRect = RRect = LMiniRect = false;
  Tab = -1;
  A = 0;
  Customized = false;
  Quotient = -1;
  WallX = WallY = TxrX = TxrY = 0;
  LastName = "...";
  CanClose = false;
  ModelEditorProc = RunModelEditor;
  CustomizeProc = Customize;
}

void Init() {
  StandDim = "rc";
  // Taken before AllocMap and InitGraph, whose memory Done expects to find free again.
  Memory = Rtl::MemAvail();
  if (Rtl::ParamCount() == 0) {
    FileName = String();
    Path = Rtl::ParamStr(0);
  } else {
    FileName = Rtl::ParamStr(1);
    // The string counts from 1. The searches below look for backslashes only, so forward slashes
    // are converted first.
    for (int i = 1; i <= FileName.Length(); ++i)
      if (FileName[i] == '/') FileName[i] = '\\';
    Path = FileName;
    // The extension is sought in the last part of the name only: a folder may carry a dot.
    const std::string_view v = FileName.View();
    const std::size_t slash = v.rfind('\\');
    const std::size_t dot = v.find('.', slash == std::string_view::npos ? 0 : slash + 1);
    // "maps.old\track" has no dot after the backslash and becomes "maps.old\track.rc", while
    // "track.x" stays as it is. The view v points into FileName, so the new name is built in full
    // before it is assigned.
    if (dot == std::string_view::npos) FileName = Cat(v, Cat(".", StandDim.View()).View());
  }
  {
    int cut = 0;
    for (int i = Path.Length(); i >= 1; --i)
      if (Path[i] == '\\') {
        cut = i;
        break;
      }
    // Keeps the backslash itself: "maps\a" is cut to "maps\". Without a backslash the length
    // becomes 0.
    Path.SetLength(static_cast<Byte>(cut));
  }
  DblClTime = 6;
  DelayCom = 2;
  SetDelayKeys();

  // The map must exist before OpenMap or NewMap at the end of this method fills it.
  Models::AllocMap();
  VGAGraph::InitGraph(VGAGraph::VGA_640X480);
  InitColors();
  VGAGraph::ClearBuffer();
  VGAGraph::Italic = false;
  MouseZone(0, 0, 639, 479);
  VGAGraph::SetMouseColor(6);
  Mx = 320;
  My = 240;
  SetMouseXY();

  NewFile = Models::NewMap;
  LoadFile = Models::OpenMap;
  WriteFile = Models::SaveMap;
  EqualFile = Models::EqualMap;
  ModelEditorProc = RunModelEditor;
  CustomizeProc = Customize;

  // Without a name, or when the file cannot be opened, the session starts with a new map, which
  // still receives the name given.
  if (FileName.Length() == 0 || !Models::OpenMap(FileName)) Models::NewMap(FileName);
}

void Run() {
  SetUpControls();
  Screen();
  // The current tick counts as used, so the first pass waits for the next one.
  T = Platform::Ticks();
  CanClose = false;
  while (!CanClose) Pass();
  EndRun();
}

// Gives back the list's entries and the groups' buttons. It must run before Done, whose memory
// comparison would otherwise count them as lost.
void EndRun() {
  ClearList(lObjects);
  SetSizeGroup(bgTab, 0);
  SetSizeGroup(bgGrid, 0);
  SetSizeGroup(bgElement, 0);
}

void Done() {
  VGAGraph::CloseGraph();
  Models::FreeMap();
  const Longint Now = Rtl::MemAvail();
  // Any difference is reported, more free memory as well as less.
  if (Now != Memory) {
    Rtl::WriteLn(CP("Некорректная работа с памятью!").View());
    Rtl::WriteLn(Cat(CP("Было свободно ").View(),
                     Cat(Rtl::IntToStr(Memory).View(),
                         Cat(CP(" байт, стало - ").View(), Rtl::IntToStr(Now).View()).View())
                         .View())
                     .View());
    Rtl::WriteLn(CP("Необходимо доработать приложение").View());
  }
}

}  // namespace Zemlor
