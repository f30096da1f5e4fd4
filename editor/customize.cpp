// The line and map settings dialog: a line's texture and repeat counts, the map's texture
// table and landscape colours, and applying a line's settings to the lines around it.
#include <cmath>
#include <cstdint>
#include <cstdio>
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
namespace Settings {

using Models::Map;
using Models::TLine;
using Rtl::CP;
using Rtl::String;
using namespace VGACtrls;

// The dialog keeps its state in these globals: Open fills them, Pass works on them once per turn,
// and Close writes the edits and bars back to the map and empties the lists.
TEdit edX, edY, edDist;
TTrackBar tbR[3], tbG[3], tbB[3];
TButton btDefTex, btDefY, btDel, btAdd, btSelect, btPreview, btExit, btBomb;
TList ltTextures, ltPictures;
// Index into Map.DataL->Lines. Out of range, as with -1, means the dialog is open for the map
// alone.
Integer SelLine = -1;
// Number of the control that has the focus, in FocusFlag's order, or -1 for none.
Integer Tab_ = -1;
Boolean CanClose = false;
Boolean Was = false;

namespace {

const char* const TexturesFolder = "..\\textures\\";

// The zero character is built by count, because a "\0" literal would be read as an empty string.
std::string Esc(Byte Color) { return std::string(1, '\0') + static_cast<char>(Color); }
std::string Hot(std::string_view Before, std::string_view KeyName) {
  return std::string(Before) + "(" + Esc(14) + std::string(KeyName) + Esc(17) + ")";
}

void SetButton(TButton& B, Integer X1, Integer Y1, Integer X2, Integer Y2, const std::string& Caption, Char HotKey,
               Boolean Enabled = true) {
  // Starting from a fresh value drops whatever an earlier opening left in the button, so extras
  // such as btExit.Default must be set after this call.
  B = TButton{};
  B.Caption = TShortString(Caption);
  B.HotKey = HotKey;
  B.Rect = TRect{Enabled, X1, Y1, X2, Y2};
}

void SetEdit(TEdit& E, Integer X1, Integer Y1, Integer X2, Integer Y2, Byte MaxLen, const String& Text,
             Boolean Enabled) {
  E = TEdit{};
  E.Caption = TShortString(Text);
  E.MaxLen = MaxLen;
  E.Mode = emInt;
  E.Position = 1;
  E.Rect = TRect{Enabled, X1, Y1, X2, Y2};
}

void SetBar(TTrackBar& B, Integer X1, Integer Y1, Byte Color, Byte Value) {
  B = TTrackBar{};
  B.Min = 0;
  B.Max = 63;
  // A map byte above 63 is shown as 63, and SetColours then stores that 63 in the map.
  B.Position = Value > 63 ? 63 : Value;
  B.Color = Color;
  B.Rect = TRect{true, X1, Y1, static_cast<Integer>(X1 + 99), static_cast<Integer>(Y1 + 8)};
}

Boolean HasLine() { return SelLine >= 0 && SelLine < Map.DataL->Count; }
// Refers to the map's own entry, so an assignment changes the map at once. Call it only when
// HasLine() holds.
TLine& Line() { return Map.DataL->Lines[SelLine]; }

// The number an edit holds (digits only).
Longint NumberOf(const TEdit& E) {
  // Characters other than digits are skipped. The edits are set up for 2 or 4 characters, and four
  // digits give at most 9999, far from overflowing.
  Longint n = 0;
  for (Char c : E.Caption.View())
    if (c >= '0' && c <= '9') n = n * 10 + (c - '0');
  return n;
}

// A repeat count as the dialog reads it: a field reading 0 (empty, "0", "00") counts as 1.
Byte CountOf(const TEdit& E) {
  const Longint n = NumberOf(E);
  return static_cast<Byte>(n < 1 ? 1 : (n > 99 ? 99 : n));
}

// Texture names compare as the file system does, without regard to case: the list of files
// shows them in lower case, a map may store them otherwise.
Boolean SameName(std::string_view A, std::string_view B) {
  // Equal lengths are settled first, so the loop can index B by A's length.
  if (A.size() != B.size()) return false;
  for (std::size_t i = 0; i < A.size(); ++i)
    if (UpCase(static_cast<Char>(A[i])) != UpCase(static_cast<Char>(B[i]))) return false;
  return true;
}

// The range is tested before the item is touched, and an empty item counts as no selection.
Boolean Valid(const TList& L) { return L.Index >= 0 && L.Index < L.Count && L.Items[L.Index]; }
String Selected(const TList& L) { return Valid(L) ? String(*L.Items[L.Index]) : String(); }

// The first and the last texture slot holding Name, -1 when none does.
Integer FirstSlot(const String& Name) {
  for (Integer k = 0; k < Models::MaxTextures; ++k)
    if (Map.TxrNames[k].Length() > 0 && SameName(Map.TxrNames[k].View(), Name.View())) return k;
  return -1;
}
// Differs from FirstSlot only when a name is stored twice: with it in slots 2 and 5, FirstSlot
// gives 2 and this gives 5. Lines get the last slot, Map.DefTex the first.
Integer LastSlot(const String& Name) {
  for (Integer k = Models::MaxTextures - 1; k >= 0; --k)
    if (Map.TxrNames[k].Length() > 0 && SameName(Map.TxrNames[k].View(), Name.View())) return k;
  return -1;
}

Boolean IsTextureFile(const String& Name) {
  Longint X = 0, Y = 0;
  return Pictures::IsTexture(String(std::string(TexturesFolder) + Name.Str()), X, Y);
}

// Whether "..\textures\" can be read at all (an empty folder can).
Boolean TexturesFolderExists() {
  Rtl::TSearchRec sr;
  Rtl::FindFirst((std::string(TexturesFolder) + "*.*").c_str(), Rtl::AnyFile, sr);
  // DOS error 3 means "path not found"; a folder that merely has no match reports a different
  // code.
  return Rtl::DosError != 3;
}

// The list's item named Name, -1 when it has none.
Integer Find(const TList& L, const String& Name) {
  for (Integer i = 0; i < L.Count; ++i)
    if (L.Items[i] && SameName(L.Items[i]->View(), Name.View())) return i;
  return -1;
}

void Sort(TList& L) {
  // SortList is given the first and last index, both included, so an empty list would otherwise be
  // passed -1 as its end.
  if (L.Count > 1) SortList(L, 0, static_cast<Integer>(L.Count - 1));
}

void Redraw(TList& L) {
  FillRect(L.Rect);
  ShowList(L);
}

void Redraw(TEdit& E) {
  FillRect(E.Rect);
  ShowEdit(E);
}

// The labels that are grey without a line.
Byte LineColor() { return HasLine() ? 14 : 7; }

void SetUpControls() {
  const Boolean L = HasLine();
  // Two characters allow at most 99, the same upper limit as in CountOf.
  SetEdit(edX, 188, 122, 220, 136, 2, L ? Rtl::IntToStr(Line().CountX) : String("1"), L);
  SetEdit(edY, 278, 122, 310, 136, 2, L ? Rtl::IntToStr(Line().CountY) : String("1"), L);
  SetEdit(edDist, 339, 360, 398, 374, 4, String("100"), L);
  for (Integer i = 0; i < 3; ++i) {
    // Each landscape colour has a group of three bars 10 pixels apart, and the groups are 53
    // apart: for i = 1 red is at 233, green at 243 and blue at 253.
    SetBar(tbR[i], 400, static_cast<Integer>(180 + 53 * i), 12, Map.DataL->R[i]);
    SetBar(tbG[i], 400, static_cast<Integer>(190 + 53 * i), 10, Map.DataL->G[i]);
    SetBar(tbB[i], 400, static_cast<Integer>(200 + 53 * i), 11, Map.DataL->B[i]);
  }
  SetButton(btDefTex, 140, 150, 259, 169, Hot(std::string(CP("Сделать т-рой\rпо умолч. ")), "Q"), GetAltKey('Q'));
  SetButton(btDefY, 270, 150, 389, 169, Hot(std::string(CP("Сделать Y по\rумолч. ")), "W"), GetAltKey('W'));
  SetButton(btDel, 140, 300, 259, 314, Hot(std::string(CP("Удалить ")), "A"), GetAltKey('A'));
  SetButton(btAdd, 270, 300, 389, 314, Hot(std::string(CP("Добавить ")), "S"), GetAltKey('S'));
  SetButton(btSelect, 140, 325, 259, 339, Hot(std::string(CP("Выбрать ")), "Z"), GetAltKey('Z'), L);
  SetButton(btPreview, 270, 325, 389, 339, Hot(std::string(CP("Просмотр ")), "X"), GetAltKey('X'));
  SetButton(btExit, 400, 325, 499, 339, std::string(1, '\0') + "\x0F\x0F" + std::string(CP("Выход")), 0);
  btExit.Default = 1;
  SetButton(btBomb, 140, 350, 259, 369, Hot(std::string(CP("Применить ")), "E"), GetAltKey('E'), L);

  // The list is emptied before a new value overwrites it; the other way round ClearList would no
  // longer see the old items.
  ClearList(ltTextures);
  ltTextures = TList{};
  ltTextures.Caption = CP("на карте:");
  ltTextures.Rect = TRect{true, 140, 180, 259, 289};
  ClearList(ltPictures);
  ltPictures = TList{};
  ltPictures.Caption = CP("файлы:");
  ltPictures.Rect = TRect{true, 270, 180, 389, 289};
}

// "файлы:": every texture file of "..\textures\" that reads as a texture, sorted, none selected.
void FillPictures() {
  AddFiles(ltPictures, String(std::string(TexturesFolder) + "*.txr"), Rtl::AnyFile);
  Sort(ltPictures);
  // Runs from the end so that a deletion shifts only items already tested.
  for (Integer i = static_cast<Integer>(ltPictures.Count - 1); i >= 0; --i)
    if (!IsTextureFile(String(*ltPictures.Items[i]))) DelList(ltPictures, i, 1);
  ltPictures.Index = -1;
}

// "на карте:": the map's textures; one whose file is missing from the folder leaves the map. When
// the folder itself cannot be read, the names stay as they are, so that a save keeps them.
void FillTextures() {
  const Boolean Folder = TexturesFolderExists();
  // A slot is emptied in place and the others stay where they are, because lines and Map.DefTex
  // refer to a texture by its slot number.
  for (Integer k = 0; k < Models::MaxTextures; ++k) {
    const String Name(Map.TxrNames[k]);
    if (Folder ? IsTextureFile(Name) : Name.Length() > 0)
      AddList(ltTextures, TShortString(Name));
    else
      Map.TxrNames[k] = Rtl::String12();
  }
  Sort(ltTextures);
  // Looked up only after sorting, since sorting changes the positions.
  ltTextures.Index = HasLine() ? Find(ltTextures, TextureName(Line().Texture)) : Integer(-1);
}

void ReTexture() {
  if (!HasLine()) return;
  // The strip is blanked first, or the end of a longer previous name would stay visible.
  VGAGraph::Bar(124, 377, 515, 385, 0);
  VGAGraph::OutTextXY(146, 377, String(std::string(CP("текущая  текстура: ")) + TextureName(Line().Texture).Str()), 15);
}

std::string OneDecimal(double V) {
  char b[64];
  std::snprintf(b, sizeof b, "%.1f", V);
  return b;
}

// Shows the wall size and the suggested X count for the texture selected in the list, which need
// not be the one the line has now. The suggestion follows the Y count in edY.
void ReQuotient() {
  if (!HasLine() || !Valid(ltTextures)) return;
  GetQuotient(Selected(ltTextures));
  // Written as a negated comparison so that a NaN is turned away as well as zero. The area then
  // keeps what it showed before.
  if (!(Quotient > 0.0001)) return;
  VGAGraph::Bar(320, 110, 499, 135, 0);
  VGAGraph::COutTextXY(320, 110,
                       String(std::string(CP("стена: ")) + Esc(14) + OneDecimal(WallX) + Esc(17) + std::string(CP("м")) +
                              "X" + Esc(14) + OneDecimal(WallY) + Esc(17) + std::string(CP("м"))),
                       15);
  VGAGraph::OutTextXY(320, 119, String(CP("рекомендуемое число")), 15);
  VGAGraph::COutTextXY(320, 127,
                       String(std::string(CP("повторов по X : ")) + Esc(14) +
                              Rtl::IntToStr(CountXFor(CountOf(edY))).Str()),
                       15);
}

// The controls that take the focus, in the order of Tab: 0 "на карте:", 1 "файлы:", 2..10 the
// bars, 11 edDist, 12 edX, 13 edY.
Boolean* FocusFlag(Integer I) {
  if (I == 0) return &ltTextures.Selected;
  if (I == 1) return &ltPictures.Selected;
  if (I <= 10) {
    TTrackBar* Bars[3] = {tbR, tbG, tbB};
    return &Bars[(I - 2) % 3][(I - 2) / 3].Selected;
  }
  if (I == 11) return &edDist.Selected;
  if (I == 12) return &edX.Selected;
  return &edY.Selected;
}

// Draws the control according to its flag, so the flag has to be changed before this call.
void ShowFocus(Integer I) {
  if (I <= 1) {
    ReShowText(I == 0 ? ltTextures : ltPictures);
  } else if (I <= 10) {
    TTrackBar* Bars[3] = {tbR, tbG, tbB};
    ShowTrackBar(Bars[(I - 2) % 3][(I - 2) / 3], false);
  } else {
    TEdit& E = I == 11 ? edDist : (I == 12 ? edX : edY);
    ShowCur(E, E.Selected);
  }
}

Integer FocusedControl() {
  // Without a line the three edits are disabled, so the order ends at the last bar.
  const Integer Last = HasLine() ? 13 : 10;
  for (Integer i = 0; i <= Last; ++i)
    if (*FocusFlag(i)) return i;
  return -1;
}

// An emptied count becomes "1" once the edit is left; the radius becomes "0".
void CheckCount(TEdit& E) {
  // While the edit has the focus the suggestion is recomputed on every pass. A field left as "00"
  // keeps its text, but CountOf still reads it as 1.
  CheckEdit(E);
  if (E.Selected) {
    ReQuotient();
  } else if (E.Caption.Length() == 0 || E.Caption == std::string_view("0")) {
    E.Caption = "1";
    E.Position = 1;
    Redraw(E);
    ReQuotient();
  }
}

void DeleteTexture() {
  if (!Valid(ltTextures)) return;
  // Taken by value before anything is deleted, because the name is still needed once its list item
  // is gone.
  const String Name = Selected(ltTextures);
  for (Integer k = 0; k < Models::MaxTextures; ++k)
    if (Map.TxrNames[k].Length() > 0 && SameName(Map.TxrNames[k].View(), Name.View())) Map.TxrNames[k] = Rtl::String12();
  for (Integer i = static_cast<Integer>(ltTextures.Count - 1); i >= 0; --i)
    if (ltTextures.Items[i] && SameName(ltTextures.Items[i]->View(), Name.View())) DelList(ltTextures, i, 1);
  Redraw(ltTextures);
}

// Needs a line: Pass tests HasLine for a double click, and btSelect is set up disabled without
// one.
void SelectTexture() {
  if (!Valid(ltTextures)) return;
  const Integer k = LastSlot(Selected(ltTextures));
  if (k < 0) return;
  Line().Texture = static_cast<Byte>(k);
  ReTexture();
}

void AddTexture() {
  if (!Valid(ltPictures)) return;
  const String Name = Selected(ltPictures);
  // Was has two meanings here: first that the map already has the texture, then, in the loop
  // below, that a free slot was found. The loop relies on it being false at the start.
  Was = FirstSlot(Name) >= 0;
  if (Was) {
    Answer(String(CP("Такая текстура уже есть на карте!")), qOK, 200);
    Screen_();
    return;
  }
  for (Integer k = 0; k < Models::MaxTextures && !Was; ++k)
    if (Map.TxrNames[k].Length() == 0) {
      Map.TxrNames[k] = Rtl::String12(Name);
      Was = true;
    }
  if (!Was) {
    Answer(String(CP("Максимум 16 текстур!")), qOK, 200);
    Screen_();
    return;
  }
  // The selection keeps its name across the new order.
  const String Chosen = Selected(ltTextures);
  AddList(ltTextures, TShortString(Name));
  Sort(ltTextures);
  if (Chosen.Length() > 0) ltTextures.Index = Find(ltTextures, Chosen);
  Redraw(ltTextures);
}

// Copies the bars to the map and to Models, which numbers the colours from 1 while the arrays
// start at 0. It runs on Close too, so the bars' values are always kept.
void SetColours() {
  for (Integer i = 0; i < 3; ++i) {
    Map.DataL->R[i] = static_cast<Byte>(tbR[i].Position);
    Map.DataL->G[i] = static_cast<Byte>(tbG[i].Position);
    Map.DataL->B[i] = static_cast<Byte>(tbB[i].Position);
    Models::SetLandscapeRGB(static_cast<Byte>(i + 1), Map.DataL->R[i], Map.DataL->G[i], Map.DataL->B[i]);
  }
}

void PreviewTexture() {
  if (!Valid(ltPictures)) return;
  VGAGraph::CloseGraph();
  Pictures::Preview(String(std::string(TexturesFolder) + Selected(ltPictures).Str()));
  // The graphics mode was closed for the preview, so everything is rebuilt: mode, colours, the
  // editor's screen, then the dialog on top of it.
  VGAGraph::InitGraph(VGAGraph::VGA_640X480);
  InitColors();
  SetColours();
  VGAGraph::ClearBuffer();
  Zemlor::Screen();
  Screen_();
}

}  // namespace

void Open(Integer Line_) {
  SelLine = Line_;
  LastName = "...";
  // Has to precede the two Fill calls, as it empties both lists; drawing comes last, when they are
  // complete.
  SetUpControls();
  FillPictures();
  FillTextures();
  Zemlor::Screen();
  Screen_();
  Tab_ = -1;
  // Still true from the previous dialog, which would end Customize's loop before the first pass.
  CanClose = false;
}

// One turn of the dialog: input is polled, each control handles it, then at most one command runs,
// since the commands form a single else-if chain.
void Pass() {
  TickedPoll();
  for (Integer i = 0; i < 3; ++i) {
    CheckTrackBar(tbR[i]);
    CheckTrackBar(tbG[i]);
    CheckTrackBar(tbB[i]);
  }
  CheckList(ltPictures);
  const Integer Before = ltTextures.Index;
  CheckList(ltTextures);
  if (ltTextures.Index != Before) ReQuotient();
  CheckCount(edX);
  CheckCount(edY);
  CheckEdit(edDist);
  if (!edDist.Selected && edDist.Caption.Length() == 0) {
    edDist.Caption = "0";
    edDist.Position = 1;
    Redraw(edDist);
  }
  if (Key == kTab) Cycle();
  // Read back from the flags, because the checks above may have moved the focus without Tab.
  Tab_ = FocusedControl();

  const Boolean TexturesChosen = ltTextures.DblSel >= 0 && ltTextures.DblSel < ltTextures.Count;
  const Boolean PicturesChosen = ltPictures.DblSel >= 0 && ltPictures.DblSel < ltPictures.Count;
  if (ClickButton(btDel)) {
    DeleteTexture();
  } else if (ClickButton(btSelect) || (TexturesChosen && HasLine())) {
    SelectTexture();
  } else if (ClickButton(btAdd)) {
    AddTexture();
  } else if (ClickButton(btPreview) || PicturesChosen) {
    PreviewTexture();
  } else if (ClickButton(btDefTex)) {
    if (Valid(ltTextures)) {
      const Integer k = FirstSlot(Selected(ltTextures));
      if (k >= 0) Map.DefTex = static_cast<Byte>(k);
    }
  } else if (ClickButton(btDefY)) {
    Map.DefY = CountOf(edY);
  } else if (ClickButton(btBomb)) {
    Bomb();
  } else if (ClickButton(btExit) || CloseWanted) {
    CanClose = true;
  }
}

void Close() {
  if (HasLine()) {
    // The edits have the last word for the selected line: counts that Bomb gave it are overwritten
    // here.
    Line().CountX = CountOf(edX);
    Line().CountY = CountOf(edY);
  }
  SetColours();
  ClearList(ltTextures);
  ClearList(ltPictures);
}

void Screen_() {
  HotKeys.reset();
  DefKeys = 0;
  VGAGraph::Bar(121, 91, 518, 388, 0);
  VGAGraph::Rectangle(120, 90, 519, 389, 15);
  VGAGraph::Rectangle(122, 92, 517, 387, 15);
  VGAGraph::OutTextXY(126, 96, String(CP("Настройки линии и карты")), 15);
  VGAGraph::OutTextXY(410, 170, String(CP("цвет пола")), 14);
  VGAGraph::OutTextXY(410, 215, String(CP("ц. бордёров")), 14);
  VGAGraph::OutTextXY(410, 223, String(CP("и каркасов")), 14);
  VGAGraph::OutTextXY(410, 276, String(CP("цвет арок")), 14);
  for (Integer i = 0; i < 3; ++i) {
    ShowTrackBar(tbR[i], true);
    ShowTrackBar(tbG[i], true);
    ShowTrackBar(tbB[i], true);
  }
  VGAGraph::OutTextXY(140, 110, String(CP("количество повторов")), LineColor());
  ShowList(ltTextures);
  ShowList(ltPictures);
  for (TButton* b : {&btDefTex, &btDefY, &btDel, &btAdd, &btSelect, &btPreview, &btExit, &btBomb}) ShowButton(*b);
  VGAGraph::OutTextXY(264, 351, String(CP("Y и текстуру ко всем линиям")), LineColor());
  VGAGraph::OutTextXY(264, 361, String(CP("в радиусе        метров...")), LineColor());
  VGAGraph::OutTextXY(140, 125, String(CP("по X:")), LineColor());
  ShowEdit(edX);
  VGAGraph::OutTextXY(230, 125, String(CP("по Y:")), LineColor());
  ShowEdit(edY);
  ShowEdit(edDist);
  ReTexture();
  ReQuotient();
}

void Cycle() {
  const Integer Last = HasLine() ? 13 : 10;
  // With no focus, 13 is at or past Last in both cases, so the first Tab goes to control 0.
  // Without a line, 10 is followed by 0.
  const Integer From = Tab_ < 0 ? Integer(13) : Tab_;
  const Integer To = From >= Last ? Integer(0) : static_cast<Integer>(From + 1);
  if (Tab_ >= 0) {
    *FocusFlag(Tab_) = false;
    ShowFocus(Tab_);
  }
  *FocusFlag(To) = true;
  ShowFocus(To);
  Tab_ = To;
}

namespace {
// ChngLine with the texture's name already looked up.
void ChangeLine(Integer Index, Integer CntY, Integer TxrNum, const String& Name) {
  if (Index < 0 || Index >= Map.DataL->Count) return;
  TLine& L = Map.DataL->Lines[Index];
  L.CountY = static_cast<Byte>(CntY);
  L.Texture = static_cast<Byte>(TxrNum);
  // GetQuotient and CountXFor take no line number, so this line is made the selected one while
  // they run, and the user's selection is put back afterwards.
  const Integer Saved = Map.SelectedLine;
  Map.SelectedLine = Index;
  GetQuotient(Name);
  L.CountX = CountXFor(static_cast<Byte>(CntY));
  Map.SelectedLine = Saved;
}
}  // namespace

void ChngLine(Integer Index, Integer CntY, Integer TxrNum) {
  ChangeLine(Index, CntY, TxrNum, TextureName(static_cast<Byte>(TxrNum)));
}

void Bomb() {
  if (!HasLine()) return;
  const Longint d = NumberOf(edDist);
  // Squared so that distances can be compared without a root; 9999 squared is 99980001, which
  // fits. Radius 0 changes no line, not even the selected one.
  const Longint r = static_cast<Longint>(static_cast<std::uint32_t>(d) * static_cast<std::uint32_t>(d));
  const Integer y = CountOf(edY);
  auto Limit = [](double V) {
    // Rounds to the nearest whole number, by default a half to the even one (2.5 gives 2), then
    // keeps it within 1 to 99.
    const double n = std::nearbyint(V);
    return static_cast<Integer>(n < 1 ? 1 : (n > 99 ? 99 : n));
  };
  const Integer He1 = static_cast<Integer>(Map.He + 1);
  Integer yH, yL;
  // The Y count typed belongs to the selected line's kind; the other kind gets one in the ratio
  // He1 to 3. With He1 = 6 and y = 4, a kHWall line gives yH = 4, yL = 2; any other gives yL = 4,
  // yH = 8.
  if (Line().Kind == Models::kHWall) {
    yH = y;
    yL = Limit(3.0 * yH / He1);
  } else {
    yL = y;
    yH = Limit(static_cast<double>(He1) * yL / 3);
  }
  if (!Valid(ltTextures)) return;
  const Integer Tex = LastSlot(Selected(ltTextures));
  if (Tex < 0) return;
  const TLine E = Line();
  auto Near = [r](Integer X1, Integer Y1, Integer X2, Integer Y2) {
    const long long dx = X1 - X2, dy = Y1 - Y2;
    // Strictly less: with a radius of 100, an end 60 and 80 away (3600 + 6400 = 10000) is left
    // out.
    return dx * dx + dy * dy < r;
  };
  // One texture for every line: its name is looked up and its file's header read once for the
  // whole table.
  const String Name = TextureName(static_cast<Byte>(Tex));
  // Must be paired with KeepHeader(false) after the loop, so no return may be added in between.
  KeepHeader(true);
  for (Integer i = 0; i < Map.DataL->Count; ++i) {
    const TLine L = Map.DataL->Lines[i];
    // Only end points are compared, so a long line passing close by with its middle is not
    // changed. The selected line matches itself for any radius above 0.
    if (Near(L.X1, L.Y1, E.X1, E.Y1) || Near(L.X1, L.Y1, E.X2, E.Y2) || Near(L.X2, L.Y2, E.X1, E.Y1) ||
        Near(L.X2, L.Y2, E.X2, E.Y2))
      ChangeLine(i, L.Kind == Models::kHWall ? yH : yL, Tex, Name);
  }
  KeepHeader(false);
}

}  // namespace Settings

// Runs the dialog until it is closed; an index outside the line table opens it without a line.
void Customize(Integer SelLine) {
  Settings::Open(SelLine);
  while (!Settings::CanClose) Settings::Pass();
  Settings::Close();
}

}  // namespace Zemlor
