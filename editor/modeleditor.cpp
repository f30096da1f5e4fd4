// The model editor: builds the 3D line models of the map's library on a 16x16x16 node grid.
// The active model is shown in a perspective view that turns and moves; segments are drawn with
// the left button in the grid plane Level and erased with the right one; models are created,
// renamed, deleted (with the map's objects that use them) and imported from other libraries.
#include <new>
#include <string>
#include <string_view>

#include "controls/vgactrls.h"
#include "editor/zemlor.h"
#include "graphics/vgagraph.h"
#include "platform/platform.h"
#include "runtime/rtl.h"
#include "track/models.h"

namespace Zemlor {
namespace ModelEditor {

using Models::Map;
using Models::T3DModel;
using Models::T3DPoint;
using Models::TModels;
using Rtl::CP;
using Rtl::String;
using namespace VGACtrls;

TRect rModel;
TList lModels;
TEdit edName;
TButton btExit, btHelp, btNew, btDel, btImport;
TPoint P;
Boolean Out = false;
Boolean LRect = false;
T3DPoint Cur;
Integer NMX = 0, NMY = 0;
Boolean Is[Models::MaxObjects];
Longint T = 0;
Integer Omx = 0, Omy = 0;
Boolean CanClose = false;

namespace {

constexpr double Step = 0.26179938779914946;  // pi / 12
constexpr double TwoPi = 6.283185307179586;

// The model whose last segment the drag pulls, and that segment's index: a drag ends as soon as
// the active model changes or the segment goes, so it never writes outside the model's segments.
Integer DragModel = -1;
Integer DragLine = -1;

std::string Esc(Byte Color) { return std::string(1, '\0') + static_cast<char>(Color); }
std::string Hot(std::string_view Before, std::string_view KeyName) {
  return std::string(Before) + "(" + Esc(14) + std::string(KeyName) + Esc(17) + ")";
}

TButton MakeButton(Integer X1, Integer Y1, Integer X2, Integer Y2, const std::string& Caption, Char HotKey,
                   Byte Default = 0) {
  TButton b;
  b.Caption = TShortString(Caption);
  b.HotKey = HotKey;
  b.Default = Default;
  b.Rect = TRect{true, X1, Y1, X2, Y2};
  return b;
}

TModels& Library() { return *Map.DataM; }
Integer ModelCount() { return Library().Count < Models::MaxModels ? Library().Count : Models::MaxModels; }
Boolean IsLibraryModel(Integer I) { return I >= 0 && I < ModelCount(); }
T3DModel& Active() { return Library().Models[Map.ActiveModel]; }

Integer Clamp15(Integer V) { return V < 0 ? Integer(0) : (V > 15 ? Integer(15) : V); }

// The node column and row under the mouse: fixed 26-pixel cells of the view, no perspective.
Integer CellSize() { return static_cast<Integer>(2 * Map.Cx / 16); }
Integer NodeX() { return static_cast<Integer>((Mx - Map.Sx) / CellSize()); }
Integer NodeZ() { return static_cast<Integer>((My - Map.Sy) / CellSize()); }

// Out and P after a reading of the mouse: the cursor sits on the projection of the node under
// the mouse when that node is visible, else at the mouse.
void FindCursor() {
  TPoint Q;
  Out = OverRect(rModel) && Models::Where(NodeX(), Map.Level, NodeZ(), Q);
  P = Out ? Q : TPoint{Mx, My};
}

void ShowCursor() {
  VGAGraph::GetBuf(P.X, P.Y);
  VGAGraph::PutMouse(P.X, P.Y);
  VGAGraph::OutBuffer(VGAGraph::GetMaxY);
  VGAGraph::PutBuf(P.X, P.Y);
}

// The rest of the tick: the cursor follows the mouse (in the window; headless nobody sees it).
void WaitTick(Longint& Tick) {
  while (Platform::Ticks() == Tick) {
    GetMouseXY();
    FindCursor();
    if (Mx != Omx || My != Omy) {
      ShowCursor();
      Omx = Mx;
      Omy = My;
    }
    if (Platform::Headless())
      Platform::WaitTickChange(Tick);
    else
      Platform::Idle();
  }
  Tick = Platform::Ticks();
}

void EndDrag() {
  LRect = false;
  DragModel = -1;
  DragLine = -1;
}

void Message(std::string_view Text) {
  Answer(String(Text), qOK, 300);
  Screen();
}

String NameOf(Integer I) { return IsLibraryModel(I) ? String(Library().Models[I].Name) : String(CP("???")); }

void RedrawList() {
  FillRect(lModels.Rect);
  ShowList(lModels);
}

void RedrawEdit() {
  FillRect(edName.Rect);
  ShowEdit(edName);
}

// The editor chose the list's item itself: the edit shows that model's name, so that focusing
// the edit cannot rename the model to another one's name.
void Select(Integer Index) {
  lModels.Index = Index;
  edName.Caption = NameOf(Index);
  edName.Position = 1;
}

// A slot the library does not hold (its last model deleted) shows nothing.
void EmptyStaleSlot() {
  if (!IsLibraryModel(Map.ActiveModel)) Active().Count = 0;
}

void NewModel() {
  TModels& L = Library();
  if (L.Count >= Models::MaxModels) {
    Message(CP("Максимум 16 моделей!").View());
    return;
  }
  EndDrag();
  ++L.Count;
  T3DModel& M = L.Models[L.Count - 1];
  M.Count = 0;
  M.Name = Rtl::String15(std::string(CP("Модель №")) + Rtl::IntToStr(L.Count).Str());
  edName.Caption = M.Name;
  Map.ActiveModel = static_cast<Rtl::Shortint>(L.Count - 1);
  AddList(lModels, TShortString(M.Name));
  lModels.Index = static_cast<Integer>(lModels.Count - 1);
  RedrawList();
  RedrawEdit();
}

}  // namespace

void DeleteSelected() {
  const Integer i = lModels.Index;
  if (i < 0 || i >= lModels.Count) return;
  EndDrag();
  Models::DeleteModel(i);
  DelList(lModels, i, 1);
  RedrawList();
  // The objects follow the library: those of the deleted model go, later ones move down.
  Models::TObjects& O = *Map.DataO;
  const Integer n = O.Count < Models::MaxObjects ? O.Count : Models::MaxObjects;
  for (Integer k = 0; k < n; ++k) {
    Models::TOneObject Ob = O.Points[k];
    Is[k] = Ob.Index != i;
    if (Ob.Index > i) {
      --Ob.Index;
      O.Points[k] = Ob;
    }
  }
  Integer kept = 0;
  for (Integer k = 0; k < n; ++k)
    if (Is[k]) O.Points[kept++] = O.Points[k];
  O.Count = kept;
  EmptyStaleSlot();
  Select(i < lModels.Count ? i : Integer(-1));
  RedrawEdit();
}

namespace {

// Every segment of the active model that passes the node under the mouse goes.
void EraseAtCursor() {
  Cur = T3DPoint{static_cast<Byte>(NodeX()), static_cast<Byte>(Map.Level), static_cast<Byte>(NodeZ())};
  T3DModel& M = Active();
  Integer k = 0;
  while (k < M.Count && k < Models::MaxModelLines) {
    if (Models::SqrDist(Cur, M.Lines[k]) < 0.2) {
      if (LRect && Map.ActiveModel == DragModel) {
        if (k == DragLine)
          EndDrag();
        else if (k < DragLine)
          --DragLine;
      }
      Models::DeleteLine(Map.ActiveModel, k);
    } else {
      ++k;
    }
  }
}

void AppendSegment() {
  T3DModel& M = Active();
  if (M.Count >= Models::MaxModelLines) {
    Message(CP("Максимум 64 линии!").View());
    return;
  }
  const Byte x = static_cast<Byte>(Clamp15(NodeX())), y = static_cast<Byte>(Map.Level),
             z = static_cast<Byte>(Clamp15(NodeZ()));
  M.Lines[M.Count] = T3DPoint{static_cast<Byte>(16 * x + x), static_cast<Byte>(16 * y + y),
                              static_cast<Byte>(16 * z + z)};
  ++M.Count;
  LRect = true;
  DragModel = Map.ActiveModel;
  DragLine = static_cast<Integer>(M.Count - 1);
}

// Node A of the dragged segment follows the mouse, clamped to the grid, wherever the mouse is.
void Drag() {
  if (!LRect) return;
  if (Map.ActiveModel != DragModel || DragLine < 0 || DragLine >= Active().Count) {
    EndDrag();
    return;
  }
  NMX = Clamp15(NodeX());
  NMY = Clamp15(NodeZ());
  T3DPoint& L = Active().Lines[DragLine];
  L.X = static_cast<Byte>((NMX << 4) | (L.X & 15));
  L.Y = static_cast<Byte>((Map.Level << 4) | (L.Y & 15));
  L.Z = static_cast<Byte>((NMY << 4) | (L.Z & 15));
}

// Step 5 of a pass: the list's item is the active model, and its name follows whichever of the
// list and the edit has the focus.
void SyncName() {
  const Integer i = lModels.Index;
  if (!IsLibraryModel(i)) return;
  Map.ActiveModel = static_cast<Rtl::Shortint>(i);
  T3DModel& M = Library().Models[i];
  if (edName.Selected && !(edName.Caption == M.Name)) {
    M.Name = edName.Caption;
    if (i < lModels.Count && lModels.Items[i]) *lModels.Items[i] = M.Name;
    RedrawList();
  } else if (lModels.Selected && !(M.Name == edName.Caption)) {
    edName.Caption = M.Name;
    if (edName.Position > edName.Caption.Length() + 1) edName.Position = 1;
    RedrawEdit();
  }
}

Boolean ViewKey() {
  auto Is_ = [](char Letter) { return ScanKey != 0 && ScanKey == GetAltKey(static_cast<Char>(Letter)); };
  auto Up = [](Rtl::Shortint& V, int Max) { if (V < Max) ++V; };
  auto Down = [](Rtl::Shortint& V, int Min) { if (V > Min) --V; };
  if (Is_('T')) Up(Map.Level, 15);
  else if (Is_('G')) Down(Map.Level, 0);
  else if (Is_('R')) {
    Map.Rotation = Map.Rotation + Step;
    if (Map.Rotation > TwoPi) Map.Rotation = Map.Rotation - TwoPi;
    Models::SetRot();
  } else if (Is_('F')) {
    Map.Rotation = Map.Rotation - Step;
    if (Map.Rotation < 0) Map.Rotation = Map.Rotation + TwoPi;
    Models::SetRot();
  } else if (Is_('E')) Up(Map.ShiftZ, 10);
  else if (Is_('D')) Down(Map.ShiftZ, -10);
  else if (Is_('W')) Up(Map.ShiftY, -15);
  else if (Is_('S')) Down(Map.ShiftY, -30);
  else if (Is_('Q')) Up(Map.ShiftX, 10);
  else if (Is_('A')) Down(Map.ShiftX, -10);
  else return false;
  return true;
}

void SetUpControls(Integer Index) {
  ClearList(lModels);
  lModels = TList{};
  lModels.Caption = CP("модели");
  lModels.Rect = TRect{true, 32, 50, 188, 325};
  for (Integer i = 0; i < ModelCount(); ++i) AddList(lModels, TShortString(Library().Models[i].Name));
  lModels.DblSel = -1;
  lModels.ShY = 0;
  lModels.Selected = false;
  edName = TEdit{};
  edName.Rect = TRect{true, 32, 327, 188, 342};
  edName.Mode = emAll;
  edName.MaxLen = 15;
  edName.Selected = false;
  // The list's item when Index names a model, else none; the edit shows the model it names.
  Select(IsLibraryModel(Index) ? Index : Integer(-1));
  if (!IsLibraryModel(Index)) edName.Caption = NameOf(0);
  btNew = MakeButton(32, 346, 188, 361, Hot(CP("Новая ").View(), "Z"), GetAltKey('Z'));
  btDel = MakeButton(32, 365, 188, 380, Hot(CP("Удалить ").View(), "X"), GetAltKey('X'));
  btImport = MakeButton(32, 384, 188, 399, Hot(CP("Импорт ").View(), "C"), GetAltKey('C'));
  btHelp = MakeButton(32, 403, 188, 418, Hot(CP("Помощь ").View(), "F1"), skF1);
  btExit = MakeButton(32, 422, 188, 437, std::string(1, '\0') + "\x0F\x0F" + std::string(CP("Выход")), 0, 1);
}

// Step 5 of the import: the picker over the models of the temporary library. Returns the chosen
// model's index or -1.
Integer Pick(const String& FileName) {
  const TModels& Tmp = Library();
  VGAGraph::Bar(201, 91, 438, 388, 0);
  VGAGraph::Rectangle(200, 90, 439, 389, 15);
  VGAGraph::Rectangle(202, 92, 437, 387, 15);
  TButton btSelect = MakeButton(220, 352, 314, 369, std::string(1, '\0') + "\x0E\x0E" + std::string(CP("Выбрать")), 0, 2);
  TButton btCancel = MakeButton(325, 352, 419, 369, std::string(1, '\0') + "\x0F\x0F" + std::string(CP("Отмена")), 0, 1);
  static TList ltModels;
  ltModels = TList{};
  ltModels.Rect = TRect{true, 220, 115, 419, 350};
  ltModels.Caption = TShortString(FileName);
  const Integer n = Tmp.Count < Models::MaxModels ? Tmp.Count : Models::MaxModels;
  for (Integer i = 0; i < n; ++i) AddList(ltModels, TShortString(Tmp.Models[i].Name));
  ltModels.Selected = true;
  ltModels.Index = 0;
  ltModels.DblSel = -1;
  ShowButton(btSelect);
  ShowButton(btCancel);
  ShowList(ltModels);
  Integer Choice = -1;
  for (;;) {
    TickedPoll();
    CheckList(ltModels);
    const Boolean Valid = ltModels.Index >= 0 && ltModels.Index < ltModels.Count;
    if ((ClickButton(btSelect) || ltModels.DblSel >= 0) && Valid) {
      Choice = ltModels.Index;
      break;
    }
    if (ClickButton(btCancel) || CloseWanted) break;
  }
  ClearList(ltModels);
  return Choice;
}

}  // namespace

void ModelReshow() {
  VGAGraph::Bar(rModel.X1, rModel.Y1, rModel.X2, rModel.Y2, 8);
  VGAGraph::WinMinX = rModel.X1;
  VGAGraph::WinMinY = rModel.Y1;
  VGAGraph::WinMaxX = rModel.X2;
  VGAGraph::WinMaxY = rModel.Y2;
  VGAGraph::NormWin();
  Models::ShowModel(true);
  VGAGraph::WinMinX = 0;
  VGAGraph::WinMinY = 0;
  VGAGraph::WinMaxX = static_cast<Integer>(VGAGraph::GetMaxX);
  VGAGraph::WinMaxY = static_cast<Integer>(VGAGraph::GetMaxY);
  VGAGraph::OutTextXY(static_cast<Integer>(Map.Sx + 1), static_cast<Integer>(Map.Sy + 1),
                      String(std::string(CP("уровень: ")) + Rtl::IntToStr(Map.Level).Str()), 15);
  VGAGraph::OutTextXY(static_cast<Integer>(Map.Sx + 110), static_cast<Integer>(Map.Sy + 1),
                      String(std::string(CP("линий: ")) + Rtl::IntToStr(Active().Count).Str()), 15);
}

void Screen() {
  VGAGraph::Bar(18, 28, 621, 451, 0);
  VGAGraph::Rectangle(17, 27, 622, 452, 15);
  VGAGraph::Rectangle(19, 29, 620, 450, 15);
  VGAGraph::OutTextXY(32, 32, String(CP("редактор моделей")), 15);
  for (TButton* b : {&btExit, &btHelp, &btImport, &btDel, &btNew}) ShowButton(*b);
  ShowEdit(edName);
  ShowList(lModels);
  ModelReshow();
  EndDrag();
}

void Cycle() {
  if (lModels.Selected) {
    lModels.Selected = false;
    ReShowText(lModels);
    edName.Selected = true;
    ShowCur(edName, true);
  } else {
    edName.Selected = false;
    ShowCur(edName, false);
    lModels.Selected = true;
    ReShowText(lModels);
  }
}

void OpenModel() {
  if (Library().Count >= Models::MaxModels) {
    Answer(String(CP("Максимум 16 моделей!")), qOK, 300);
    return;
  }
  TModels* Real = Map.DataM;
  Map.DataM = new (Rtl::GetMem(Models::ModelTableBytes)) TModels();
  String Folder = Zemlor::Path, Name;
  if (OpenFile(String("d3d"), Folder, Name)) {
    const String Full(Folder.Str() + Name.Str());
    if (!Models::ReadMod(Full)) {
      Answer(String(std::string(CP("Не удаётся открыть файл '")) + Full.Str() + "'"), qOK, 300);
    } else {
      const Integer k = Pick(Name);
      if (k >= 0) {
        ++Real->Count;
        Real->Models[Real->Count - 1] = Map.DataM->Models[k];
        AddList(lModels, TShortString(Map.DataM->Models[k].Name));
        edName.Caption = Map.DataM->Models[k].Name;
      }
    }
  }
  Rtl::FreeMem(Map.DataM, Models::ModelTableBytes);
  Map.DataM = Real;
}

void Enter(Integer Index) {
  DelayKeys.reset();
  DelayScanKeys.reset();
  DelayScanKeys.set(GetAltKey('R'));
  DelayScanKeys.set(GetAltKey('F'));

  Map.ActiveModel = 0;
  if (Library().Count == 0) Library().Models[0].Count = 0;
  Map.Sx = 195;
  Map.Sy = 30;
  Map.Cx = 208;
  Map.Cy = 208;
  Map.Level = 0;
  Map.Rotation = 0.1;
  Map.ShiftX = 0;
  Map.ShiftY = -20;
  Map.ShiftZ = 0;
  Models::SetRot();
  rModel = TRect{true, Map.Sx, Map.Sy, static_cast<Integer>(Map.Sx + 2 * Map.Cx),
                 static_cast<Integer>(Map.Sy + 2 * Map.Cy)};

  SetUpControls(Index);
  CanClose = false;
  EndDrag();
  Screen();
  GetMouseXY();
  FindCursor();
  Omx = Mx;
  Omy = My;
  T = Platform::Ticks();
}

void Pass() {
  ShowCursor();
  GetInputState();
  FindCursor();
  WaitTick(T);

  ModelReshow();
  CheckList(lModels);
  CheckEdit(edName);
  const Rtl::Shortint Before = Map.ActiveModel;
  SyncName();
  if (Map.ActiveModel != Before) EndDrag();
  if (LRel) EndDrag();
  Drag();
  if (LDown && Out && IsLibraryModel(Map.ActiveModel)) AppendSegment();
  if (RDown && Out) EraseAtCursor();

  if (ClickButton(btExit) || CloseWanted) {
    CanClose = true;
  } else if (ClickButton(btHelp)) {
    Help(String("Model_ed.f1"));
    Screen();
  } else if (ClickButton(btNew)) {
    NewModel();
  } else if (ClickButton(btDel)) {
    DeleteSelected();
  } else if (ClickButton(btImport)) {
    OpenModel();
    Select(static_cast<Integer>(lModels.Count - 1));
    Screen();
  } else if (Key == kTab) {
    Cycle();
  } else {
    ViewKey();
  }
}

void Leave() { ClearList(lModels); }

}  // namespace ModelEditor

void RunModelEditor(Integer Index) {
  ModelEditor::Enter(Index);
  while (!ModelEditor::CanClose) ModelEditor::Pass();
  ModelEditor::Leave();
}

}  // namespace Zemlor
