// Message box, file dialogs, the document workflow, the help viewer and the path helpers.
#include <string>
#include <string_view>

#include "controls/vgactrls.h"
#include "graphics/vgagraph.h"
#include "platform/platform.h"

namespace VGACtrls {

// Runs the modal dialogs of a graphics-mode program: message box, file chooser and help viewer,
// with the open, save, new and close workflow built on them. Each dialog draws itself over the
// screen and loops on an input poll until a button or CloseWanted ends it. TryOpen, TryNew and
// TryClose ask EqualFile first and may offer to save; the file dialog supplies folder and name,
// and the WriteFile, LoadFile and NewFile hooks do the real work. In the file dialog a path is
// either empty, meaning the list of drives, or ends with a backslash, so that path and name can
// simply be joined.
TIOFunction WriteFile = nullptr;
TIOFunction LoadFile = nullptr;
TIOFunction NewFile = nullptr;
TIOFunction EqualFile = nullptr;
// Extension without its dot, at most three characters: the file dialog builds its mask as "*."
// plus this and appends it to the chosen name.
Rtl::PStr<3> StandDim;
// Shortened caption of the current file name for messages, not a path that can be opened. SetFN
// refreshes it before a question or message shows it.
TShortString FN;
// Index 0 is drive A, index 25 is drive Z.
Boolean IsDrive[26] = {};
// Set once the drives have been probed, so that going back to the drive list does not probe them
// again; the refresh row does.
Boolean WasDsk = false;

void AddEntries(TList& List, const Rtl::String& Mask, Word Attr, Byte MustHave);  // list.cpp

// UnitInit calls this, and it clears the hooks, so a program has to install its hooks after
// UnitInit.
void DialogsInit() {
  WriteFile = LoadFile = NewFile = EqualFile = nullptr;
  StandDim = "";
  FN = "";
  for (auto& d : IsDrive) d = false;
  WasDsk = false;
}

// The cursor is in the drawing buffer just while the buffer is sent out: what lies under it is
// taken first and put back last. Mx and My must not change between the four calls, or the wrong
// spot would be restored.
void ShowWithMouse() {
  VGAGraph::GetBuf(Mx, My);
  VGAGraph::PutMouse(Mx, My);
  VGAGraph::OutBuffer(VGAGraph::GetMaxY);
  VGAGraph::PutBuf(Mx, My);
}

// Headless nobody would see the cursor: the pass just waits for the tick.
void TickedPoll() {
  ShowWithMouse();
  GetInputState();
  // Taken after the poll, so the wait runs to the next tick change from here and one pass of a
  // dialog lasts about one tick.
  const Longint t = Platform::Ticks();
  if (!Platform::Headless()) {
    while (Platform::Ticks() == t) {
      Platform::Idle();
      const Integer x = Mx, y = My;
      // Refreshes the position alone. A full GetInputState here would recompute the key and the
      // button edges, and the dialog would miss the ones found above.
      GetMouseXY();
      if (Mx != x || My != y) ShowWithMouse();
    }
  }
  Platform::WaitTickChange(t);
}

namespace {

// Integer arithmetic widens to int; the cast brings it back, which the braced Rect initialisers
// need because they reject narrowing.
Integer I16(Longint v) { return static_cast<Integer>(v); }

template <typename... T>
Rtl::String Cat(const T&... Parts) {
  std::string s;
  (s.append(Rtl::String::ViewOf(Parts)), ...);
  return Rtl::String(std::string_view(s));
}

// A caption with the hot key shown in yellow: Before "(" #0 #14 Key #0 #17 ")".
std::string Hot(std::string_view Before, std::string_view K, std::string_view After) {
  std::string s(Before);
  // The zero bytes are appended as characters, since a C string literal would end at the first
  // one.
  s += '\0';
  s += char(14);
  s += K;
  s += '\0';
  s += char(17);
  s += After;
  return s;
}

// A caption with the colour prefix #0, frame colour, text colour.
std::string Prefixed(Byte Frame, Byte Text, std::string_view Caption) {
  std::string s;
  s += '\0';
  s += static_cast<char>(Frame);
  s += static_cast<char>(Text);
  s += Caption;
  return s;
}

// Default is 1 on the refusing button of a dialog, 2 on the confirming one, 3 on a lone OK and 0
// on the others. The leading true in Rect enables the button.
TButton MakeButton(Integer X1, Integer Y1, Integer X2, Integer Y2, std::string_view Caption, Char HotKey,
                   Byte Default) {
  TButton b;
  b.Caption = Caption;
  b.HotKey = HotKey;
  b.Default = Default;
  b.Rect = {true, X1, Y1, X2, Y2};
  return b;
}

// Entry and exit of every dialog: no key carried in, no held keys while it runs.
struct DialogScope {
  Byte SavedDelay;
  DialogScope() : SavedDelay(DelayCom) {
    // Without this the key press that opened the dialog could also answer it.
    Key = 0;
    ScanKey = 0;
    DelayCom = 0;
  }
  // Runs on every return path. A message box opened from the file dialog saves and restores 0, and
  // the outer scope then brings back the caller's value.
  ~DialogScope() { DelayCom = SavedDelay; }
};

Rtl::String ItemText(const TList& L, Integer I) {
  // A row outside the list reads as an empty string, so callers can compare the text without
  // checking the index first.
  if (I < 0 || I >= L.Count || !L.Items[I]) return "";
  return *L.Items[I];
}

// IfMissing decides what an absent hook means: loading and writing count as failed, while
// EqualFile counts as true, so no save question is asked.
Boolean CallHook(TIOFunction F, Rtl::String& Name, Boolean IfMissing) { return F ? F(Name) : IfMissing; }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Message box.

int WrapQuestion(const Rtl::String& Question, Integer Width, Rtl::String Lines[9]) {
  // L holds the finished words of the current line, A the word being collected, and n the
  // characters in both. An empty question still gives one empty line, and at most nine are filled.
  std::string L, A;
  int n = 0, m = 0;
  bool dropped = false, piece = false;
  for (int i = 1; i <= Question.Length() && !dropped; ++i) {
    const Char c = Question[i];
    // A character is 8 pixels wide and 40 pixels stay free. With Width 210 the limit is 170, so
    // the line breaks once n is 22 (176 > 170) and more text follows.
    if (8 * n > Width - 40) {
      if (L.empty()) {
        // A word longer than a line: the piece collected so far becomes the line.
        Lines[m++] = std::string_view(A);
        A.clear();
        n = 0;
        piece = true;
      } else {
        piece = false;
        if (L.back() == ' ') L.pop_back();
        Lines[m++] = std::string_view(L);
        // The unfinished word moves to the next line and n restarts at its length. The current
        // character has not been used yet and is added below.
        L = A;
        A.clear();
        n = static_cast<int>(L.size());
      }
      if (m == 8) dropped = true;  // this begins the ninth line: the rest is dropped
      if (dropped) break;
    }
    if (c == ' ') {
      L += A;
      L += ' ';
      A.clear();
    } else {
      A += static_cast<char>(c);
    }
    ++n;
  }
  // What is left, the last word included, forms the final line.
  L += A;
  if (!(dropped && piece)) Lines[m++] = std::string_view(L);  // no empty ninth line after a piece
  return m;
}

// Draws a box centred on the screen and polls until a button or CloseWanted answers. It does not
// restore what it covered: the caller has to redraw its own screen afterwards.
TAnswer Answer(const Rtl::String& Question, TQuestion QType, Integer Width) {
  DialogScope scope;
  // The smallest widths that hold the fixed button columns. For three buttons, 288 gives a box
  // from 176 to 464 around buttons from 197 to 444.
  const Integer least = QType == qOK ? 96 : (QType == qYesNo ? 136 : 288);
  if (Width < least) Width = least;
  Rtl::String lines[9];
  const int m = WrapQuestion(Question, Width, lines);

  const Integer maxY = static_cast<Integer>(VGAGraph::GetMaxY);
  const Integer X1 = I16(320 - Width / 2), X2 = I16(320 + Width / 2);
  // The box grows by 8 rows per line, half up and half down. With GetMaxY 479 and two lines it
  // spans 197 to 281, the text starts at 217 and 225, and the buttons take 243 to 260.
  const Integer Y1 = I16(maxY / 2 - 34 - 4 * m), Y2 = I16(maxY / 2 + 34 + 4 * m);
  VGAGraph::Bar(I16(X1 + 1), I16(Y1 + 1), I16(X2 - 1), I16(Y2 - 1), 0);
  Rectangle(X1, Y1, X2, Y2, 15);
  Rectangle(I16(X1 + 2), I16(Y1 + 2), I16(X2 - 2), I16(Y2 - 2), 15);
  for (int k = 0; k < m; ++k) MidTextXY(320, I16(Y1 + 20 + 8 * k), lines[k], 14);

  const Integer by1 = I16(Y2 - 38), by2 = I16(Y2 - 21);
  TButton yes, no, cancel;  // absent buttons stay disabled and never answer
  switch (QType) {
    case qOK:
      yes = MakeButton(293, by1, 348, by2, Prefixed(14, 14, Rtl::CP("Ладно").View()), 0, 3);
      break;
    case qYesNo:
      yes = MakeButton(273, by1, 312, by2, Prefixed(14, 14, Rtl::CP("Да").View()), 0, 2);
      no = MakeButton(329, by1, 368, by2, Prefixed(15, 15, Rtl::CP("Нет").View()), 0, 1);
      break;
    case qYesNoCancel:
      yes = MakeButton(197, by1, 260, by2, Prefixed(14, 14, Rtl::CP("Да (Y)").View()), GetAltKey('Y'), 2);
      no = MakeButton(269, by1, 340, by2, Hot(Rtl::CP("Нет (").View(), "N", ")"), GetAltKey('N'), 0);
      cancel = MakeButton(349, by1, 444, by2,
                          Prefixed(15, 15, Hot(Rtl::CP("Отмена (").View(), Rtl::CP("С").View(), ")")),
                          GetAltKey('C'), 1);
      break;
  }
  for (TButton* b : {&yes, &no, &cancel})
    if (b->Rect.Enabled) ShowButton(*b);

  for (;;) {
    // Polled before the buttons are tested, so they see fresh input and not the state left by the
    // caller.
    GetInputState();
    ShowWithMouse();
    if (CloseWanted) return QType == qOK ? aYes : (QType == qYesNo ? aNo : aCancel);  // as Esc answers
    if (ClickButton(yes)) return aYes;
    if (ClickButton(no)) return aNo;
    if (ClickButton(cancel)) return aCancel;
    Platform::Idle();
  }
}

// ---------------------------------------------------------------------------------------------
// Path helpers.

Rtl::String DirToCaption(const Rtl::String& Dir, Byte Max) {
  if (Dir.Length() == 0) return Rtl::CP("диск:");
  const int len = Dir.Length();
  // Max 16 leaves paths of up to 11 characters as they are. "C:\PROGRAMS\TEXTS\" has 18, so the
  // search starts at 18 - 16 + 3 = 5, finds the backslash at 12 and gives "...\TEXTS\".
  if (len <= Max - 5) return Dir;
  int from = len - Max + 3;
  // Lengths just over the limit put the start before the string: 12 characters with Max 16 give
  // -1.
  if (from < 1) from = 1;
  // If no backslash follows, just the last character is kept after the dots.
  int i = len;
  for (int p = from; p <= len; ++p)
    if (Dir[p] == '\\') {
      i = p;
      break;
    }
  return Cat("...", Rtl::Copy(Dir.View(), i, len - i + 1));
}

Rtl::String DirToCaptionWithNew(const Rtl::String& Dir, Byte Max) {
  // An empty name stands for a document that has no file yet; TrySave takes it the same way and
  // asks for a name.
  if (Dir.Length() == 0) return Rtl::CP("новый файл");
  return DirToCaption(Dir, Max);
}

Rtl::String OnlyName(const Rtl::String& S) {
  // A name without a backslash comes back whole, and a path that ends with one gives an empty
  // string.
  const auto v = S.View();
  const auto p = v.rfind('\\');
  return p == std::string_view::npos ? S : Rtl::String(v.substr(p + 1));
}

Boolean IsDisk(Byte Drive) {
  // Drives count from 1 for A to 26 for Z; other numbers are answered without asking the platform.
  if (Drive < 1 || Drive > 26) return false;
  return Platform::DriveExists(static_cast<char>('A' + Drive - 1));
}

void GetDisks() {
  for (int x = 0; x < 26; ++x) IsDrive[x] = IsDisk(static_cast<Byte>(x + 1));
}

void PathToList(TList& List, const Rtl::String& Path, const Rtl::String& Mask) {
  // The list has two parts split by a separator row whose index is PathBorder: places to go before
  // it, files after it. FileRow and the dialog loop rely on this layout.
  ClearList(List);
  if (Path.Length() == 0) {
    if (!WasDsk) {
      GetDisks();
      WasDsk = true;
    }
    for (int x = 0; x < 26; ++x)
      if (IsDrive[x]) {
        TShortString row;
        row += static_cast<Char>('A' + x);
        row += static_cast<Char>(':');
        AddList(List, row);
      }
    // Here the refresh row lies past the border, where files would be. With an empty path the
    // dialog takes a double click on it as a request to probe the drives again.
    List.PathBorder = List.Count;
    AddList(List, TShortString(std::string_view("\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4")));
    AddList(List, Rtl::CP("обновить"));
    return;
  }
  // The sub-folders and "..": real folders only, not the files without an extension that the
  // search for "*" also finds.
  AddEntries(List, Cat(Path, "*"), Rtl::Directory, Rtl::Directory);
  // Row 0 has to be "..", because the Backspace key looks for it there. A drive's root has no such
  // entry, so it is inserted.
  if (List.Count == 0 || !(*List.Items[0] == std::string_view(".."))) InsList(List, 0, "..");
  const Integer n = List.Count;
  // Sorting starts at 1 to keep ".." on top. With two folders and three files n is 3: folders are
  // sorted in 1 to 2, the separator is row 3, and the files are sorted in 4 to 6.
  SortList(List, 1, I16(n - 1));
  AddList(List, TShortString(std::string_view("\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4")));
  AddFiles(List, Cat(Path, Mask), Rtl::AnyFile);
  SortList(List, I16(n + 1), I16(List.Count - 1));
  List.Index = 0;
  List.ShY = 0;
  List.PathBorder = n;
}

// The outcome is left in IOResult for the caller to read.
void DlFile(const Rtl::String& Name) {
  Rtl::File F;
  Rtl::Assign(F, Name.View());
  Rtl::Erase(F);
}

// Deletes a folder with its contents; Path comes without a trailing backslash. It is also called
// on plain files, where it fails and the caller erases the entry instead. The result of the last
// step stays in IOResult.
void DlDir(const Rtl::String& Path) {
  if (Rtl::IsLink(Path.View())) {
    // A folder reached through a link: the link goes, the folder it points to stays.
    DlFile(Path);
    return;
  }
  for (const char* mask : {"\\*", "\\*.*"}) {
    const std::string pattern = std::string(Path.View()) + mask;
    TSearchRec sr;
    // sr belongs to this level and this mask, so the recursion below cannot disturb the search.
    FindFirst(pattern.c_str(), Rtl::AnyFile, sr);
    while (DosError == 0) {
      // The length is bounded by the field, in case a name fills it without a closing zero.
      const std::string_view name(sr.Name, strnlen(sr.Name, sizeof sr.Name));
      // Following these two would recurse into the same folder or climb into its parent and delete
      // there.
      if (name != "." && name != "..") {
        const Rtl::String entry = Cat(Path, "\\", name);
        if (Rtl::IsLink(entry.View())) {
          // A link is removed as an entry; whatever it points to is left alone.
          DlFile(entry);
          Rtl::IOResult();
        } else {
          DlDir(entry);
          // Either the entry is a file or the folder could not be removed. Reading the code also
          // clears it before the next operation.
          if (Rtl::IOResult() != 0) {
            DlFile(entry);
            // The error is dropped here, but an entry that survives leaves the folder non-empty,
            // so RmDir below fails and reports it.
            Rtl::IOResult();
          }
        }
      }
      // The recursion has overwritten DosError with its own searches; this call sets it again for
      // the loop test.
      FindNext(sr);
    }
  }
  Rtl::RmDir(Path.View());
}

// ---------------------------------------------------------------------------------------------
// File dialogs.

namespace {

void WindowRows(Integer Y480a, Integer Y480b, Integer Y200a, Integer Y200b, Integer Y350a, Integer Y350b,
                Integer& A, Integer& B) {
  // Columns are the same in all modes; the rows depend on the screen height, and any height other
  // than 199 or 349 takes the first pair.
  if (VGAGraph::GetMaxY == 199) {
    A = Y200a;
    B = Y200b;
  } else if (VGAGraph::GetMaxY == 349) {
    A = Y350a;
    B = Y350b;
  } else {
    A = Y480a;
    B = Y480b;
  }
}

// One dialog for both opening and saving; Save changes the button caption and row handling. Path
// refers to the caller's string, so a change of folder persists even when the dialog is cancelled.
struct FileDialog {
  bool Save;
  Rtl::String Dim, Mask;
  Rtl::String& Path;
  Integer WY1 = 80, WY2 = 399;
  TList ltFiles;
  TEdit edFile;
  TButton btDel, btFolder, btOpen, btCancel;
  // What btOpen shows at the moment, so that it is redrawn on a change and not on every pass.
  bool CapIsSave = false;

  FileDialog(bool IsSave, const Rtl::String& D, Rtl::String& P) : Save(IsSave), Dim(D), Path(P) {
    Mask = Cat("*.", Dim);
    WindowRows(80, 399, 10, 189, 40, 309, WY1, WY2);
    ltFiles.Rect = {true, 220, I16(WY1 + 35), 419, I16(WY2 - 80)};
    ltFiles.Caption = DirToCaption(Path, 16);
    ltFiles.Index = 0;
    ltFiles.ShY = 0;
    ltFiles.DblSel = -1;
    edFile.Rect = {true, 220, I16(WY2 - 78), 385, I16(WY2 - 63)};
    edFile.Caption = "NEW";
    edFile.Mode = emFile;
    // The field holds the name without extension; Run adds the dot and Dim.
    edFile.MaxLen = 8;
    edFile.Position = 1;
    edFile.Selected = true;
    btDel = MakeButton(220, I16(WY2 - 57), 318, I16(WY2 - 40), Hot(Rtl::CP("Удалить (").View(), "D", ")"),
                       GetAltKey('D'), 0);
    btFolder = MakeButton(321, I16(WY2 - 57), 419, I16(WY2 - 40), Hot(Rtl::CP("Нв папк (").View(), "F", ")"),
                          GetAltKey('F'), 0);
    btOpen = MakeButton(220, I16(WY2 - 37), 318, I16(WY2 - 20), OpenCaption(), 0, 2);
    btCancel = MakeButton(321, I16(WY2 - 37), 419, I16(WY2 - 20), Prefixed(15, 15, Rtl::CP("Отмена").View()), 0, 1);
  }

  static std::string OpenCaption() { return Prefixed(14, 14, Rtl::CP("Открыть").View()); }
  static std::string SaveCaption() { return Prefixed(14, 14, Rtl::CP("Сохранить").View()); }

  void Screen() {
    // These sets are shared with whatever was on the screen before, so they are emptied before the
    // buttons are shown.
    HotKeys.reset();
    DefKeys = 0;
    VGAGraph::Bar(201, I16(WY1 + 1), 438, I16(WY2 - 1), 0);
    Rectangle(200, WY1, 439, WY2, 15);
    Rectangle(202, I16(WY1 + 2), 437, I16(WY2 - 2), 15);
    OutTextXY(220, I16(WY1 + 20), Rtl::CP("Открыть файл..."), 15);
    ShowButton(btDel);
    ShowButton(btFolder);
    ShowButton(btOpen);
    ShowButton(btCancel);
    ShowEdit(edFile);
    ShowList(ltFiles);
    OutTextXY(388, I16(WY2 - 75), Cat(".", Dim), 15);
  }

  // The separator itself does not count. With an empty Path the refresh row does, and Run uses
  // that to probe the drives.
  bool FileRow(Integer I) const { return ltFiles.PathBorder < I && I < ltFiles.Count; }

  // The list again after a change of folder or content.
  void Rebuild(bool NewCaption) {
    PathToList(ltFiles, Path, Mask);
    if (NewCaption) ltFiles.Caption = DirToCaption(Path, 18);
    // Wiped first, because the new list may be shorter than the old one.
    FillRect(ltFiles.Rect);
    ShowList(ltFiles);
  }

  // Moves the focus between the list and the name field, redrawing both so that just one looks
  // active.
  void Cycle() {
    if (ltFiles.Selected) {
      ltFiles.Selected = false;
      edFile.Selected = true;
      Period = 0;
      ReShowText(ltFiles);
      ShowCur(edFile, true);
    } else {
      edFile.Selected = false;
      ShowCur(edFile, false);
      ltFiles.Selected = true;
      ReShowText(ltFiles);
    }
  }

  void ChBtCap() {
    // Starting from the present caption leaves it unchanged on the separator and on the refresh
    // row, where neither branch applies.
    bool want = CapIsSave;
    if (ltFiles.Selected) {
      if (FileRow(ltFiles.Index) && Path.Length() > 0)
        want = true;
      else if (ltFiles.Index >= 0 && ltFiles.Index < ltFiles.PathBorder)
        want = false;
    } else if (edFile.Selected) {
      want = true;
    }
    if (want == CapIsSave) return;
    CapIsSave = want;
    btOpen.Caption = want ? SaveCaption() : OpenCaption();
    FillRect(btOpen.Rect);
    ShowButton(btOpen);
  }

  void MakeFolder() {
    Rtl::MkDir(Cat(Path, edFile.Caption).View());
    if (Rtl::IOResult() == 0)
      Rebuild(false);
    else
      Answer(Cat(Rtl::CP("Не удалось создать папку "), edFile.Caption, Rtl::CP(". Возможно, она уже существует")),
             qOK, 210);
    // The message box may have drawn over the dialog, so all of it is drawn again.
    Screen();
  }

  void DeleteRow() {
    const Integer i = ltFiles.Index;
    const Rtl::String row = ItemText(ltFiles, i);
    // Row 0 of a folder is "..", which this test keeps from being deleted. The separator matches
    // neither branch, so nothing happens there.
    if (i > 0 && i < ltFiles.PathBorder) {
      if (Answer(Cat(Rtl::CP("Вы действительно хотите удалить папку '"), row, Rtl::CP("' и всё её содержимое?")),
                 qYesNo, 210) == aYes) {
        // No backslash is added, since DlDir puts its own before each entry.
        DlDir(Cat(Path, row));
        if (Rtl::IOResult() == 0)
          Rebuild(false);
        else
          Answer(Cat(Rtl::CP("Не удалось удалить папку '"), row, "'!"), qOK, 210);
      }
    } else if (FileRow(i)) {
      if (Answer(Cat(Rtl::CP("Вы действительно хотите удалить файл '"), row, "'?"), qYesNo, 210) == aYes) {
        DlFile(Cat(Path, row));
        if (Rtl::IOResult() == 0)
          Rebuild(false);
        else
          Answer(Cat(Rtl::CP("Не удалось удалить файл '"), row, "'!"), qOK, 210);
      }
    }
    Screen();
  }

  bool Run(Rtl::String& FileName) {
    DialogScope scope;
    PathToList(ltFiles, Path, Mask);
    Screen();
    bool canClose = false, cancelled = false;
    do {
      TickedPoll();
      CheckEdit(edFile);
      // Remembered before CheckList, which may move the focus when the click lands on the button.
      const bool wasFocused = ltFiles.Selected;
      CheckList(ltFiles);
      // With the list in focus, the button acts as a double click on the current row: a folder is
      // entered and a file is accepted.
      if (wasFocused && ClickButton(btOpen)) {
        ltFiles.Selected = true;
        ltFiles.DblSel = ltFiles.Index;
        ReShowText(ltFiles);
      }
      cancelled = ClickButton(btCancel) || CloseWanted;
      // The button closes the dialog for a typed name or a real file row; on a folder row it just
      // navigates.
      canClose = cancelled || (ClickButton(btOpen) &&
                               (!ltFiles.Selected || (FileRow(ltFiles.Index) && Path.Length() > 0)));
      const Integer dbl = ltFiles.DblSel;
      if (FileRow(dbl)) {
        if (Path.Length() > 0) {
          canClose = true;
        } else {
          // The refresh row of the drive list was chosen.
          GetDisks();
          Rebuild(false);
        }
      }
      const bool upRow = dbl >= 0 && dbl < ltFiles.Count && ItemText(ltFiles, dbl) == std::string_view("..");
      const bool upKey = Key == kBackSpace && ltFiles.Selected && ltFiles.Count > 0 &&
                         ItemText(ltFiles, 0) == std::string_view("..");
      if (upRow || upKey) {
        int cut = 0;
        // Starts before the trailing backslash. "C:\TEXTS\OLD\" is cut after position 9 to
        // "C:\TEXTS\"; "C:\" has no earlier backslash, so the path becomes empty and the drives
        // are listed.
        for (int p = Path.Length() - 1; p >= 1; --p)
          if (Path[p] == '\\') {
            cut = p;
            break;
          }
        Path = cut > 0 ? Rtl::Copy(Path.View(), 1, cut) : Rtl::String();
        Rebuild(true);
      } else if (dbl >= 0 && dbl < ltFiles.PathBorder) {
        // Works for both kinds of list: an empty path and row "C:" give "C:\", and row "TEXTS"
        // then gives "C:\TEXTS\".
        Path = Cat(Path, ItemText(ltFiles, dbl), "\\");
        Rebuild(true);
      } else if (ltFiles.Selected && FileRow(ltFiles.Index) && (Save || Path.Length() > 0)) {
        // The name follows the selected row. This also runs in the pass that closes on a double
        // click, so the field holds that row's name before FileName is built from it.
        const Rtl::String row = ItemText(ltFiles, ltFiles.Index);
        // "LETTER.TXT" has its dot at 7, so the first 6 characters are kept.
        edFile.Caption = Rtl::Copy(row.View(), 1, Rtl::Pos(".", row.View()) - 1);
        edFile.Position = 1;
        FillRect(edFile.Rect);
        ShowEdit(edFile);
      }
      if (Save) ChBtCap();
      if (Key == kTab) Cycle();
      if (ClickButton(btFolder))
        MakeFolder();
      else if (ClickButton(btDel))
        DeleteRow();
    } while (!canClose);
    ClearList(ltFiles);
    if (cancelled) return false;
    // Just the bare name; the folder is in Path and the caller joins them. After a cancel FileName
    // is untouched.
    FileName = Cat(edFile.Caption, ".", Dim);
    return true;
  }
};

}  // namespace

// True means a name was chosen. Nothing is opened or checked for existence here.
Boolean OpenFile(const Rtl::String& Dim, Rtl::String& Path, Rtl::String& FileName) {
  FileDialog d(false, Dim, Path);
  return d.Run(FileName);
}

Boolean SaveFile(const Rtl::String& Dim, Rtl::String& Path, Rtl::String& FileName) {
  FileDialog d(true, Dim, Path);
  return d.Run(FileName);
}

// ---------------------------------------------------------------------------------------------
// Document workflow.

namespace {
void SetFN(const Rtl::String& FileName) { FN = DirToCaptionWithNew(FileName, 21); }

void CannotSave() { Answer(Cat(Rtl::CP("Не удаётся сохранить файл '"), FN, "'!"), qOK, 400); }

TAnswer AskSave() { return Answer(Cat(Rtl::CP("Сохранить файл '"), FN, "'?"), qYesNoCancel, 400); }

Boolean NormOpen(Rtl::String& FileName, Rtl::String& Path) {
  Rtl::String name;
  if (!OpenFile(StandDim, Path, name)) return false;
  // Set before loading, so after a failed load FileName no longer names the old document; the
  // NewFile hook is then called.
  FileName = Cat(Path, name);
  SetFN(FileName);
  if (CallHook(LoadFile, FileName, false)) return true;
  Answer(Cat(Rtl::CP("Не удаётся открыть файл '"), FN, "'!"), qOK, 400);
  CallHook(NewFile, FileName, true);
  return false;
}
}  // namespace

// A document without a name goes through TrySaveAs, which asks for one. False means it was not
// saved, and callers then stop.
Boolean TrySave(Rtl::String& FileName, Rtl::String& Path) {
  SetFN(FileName);
  if (FileName.Length() == 0) return TrySaveAs(FileName, Path);
  if (CallHook(WriteFile, FileName, false)) return true;
  CannotSave();
  return false;
}

Boolean TrySaveAs(Rtl::String& FileName, Rtl::String& Path) {
  SetFN(FileName);
  Rtl::String name;
  if (!SaveFile(StandDim, Path, name)) return false;
  name = Cat(Path, name);
  // Saving over the document's own file needs no question; another existing file does. Until this
  // is settled FileName keeps its old value, so a refusal changes nothing.
  if (!(name == FileName) && IsFile(name) &&
      Answer(Rtl::CP("Такой файл уже существует! Заменить?"), qYesNo, 400) != aYes)
    return false;
  FileName = name;
  SetFN(FileName);
  if (CallHook(WriteFile, FileName, false)) return true;
  CannotSave();
  return false;
}

Boolean TryOpen(Rtl::String& FileName, Rtl::String& Path) {
  SetFN(FileName);
  if (CallHook(EqualFile, FileName, true)) return NormOpen(FileName, Path);
  switch (AskSave()) {
    // A failed or cancelled save stops here, so the unsaved document is not replaced.
    case aYes: return TrySave(FileName, Path) && NormOpen(FileName, Path);
    case aNo: return NormOpen(FileName, Path);
    default: return false;
  }
}

Boolean TryNew(Rtl::String& FileName, Rtl::String& Path) {
  SetFN(FileName);
  if (!CallHook(EqualFile, FileName, true)) {
    switch (AskSave()) {
      case aYes:
        // Leaves before the NewFile hook runs, so a document that could not be saved is kept.
        if (!TrySave(FileName, Path)) return false;
        break;
      case aNo: break;
      default: return false;
    }
  }
  CallHook(NewFile, FileName, true);
  return true;
}

// True lets the program end. With nothing to save it is a plain confirmation; otherwise the save
// question takes its place.
Boolean TryClose(Rtl::String& FileName, Rtl::String& Path) {
  if (CallHook(EqualFile, FileName, true))
    return Answer(Rtl::CP("Вы действительно хотите выйти?"), qYesNo, 200) == aYes;
  SetFN(FileName);
  switch (AskSave()) {
    case aYes: return TrySave(FileName, Path);
    case aNo: return true;
    default: return false;
  }
}

// ---------------------------------------------------------------------------------------------
// Text loader and help viewer.

namespace {
// Reads a file byte by byte through a small buffer, counting the bytes taken.
struct ByteReader {
  Rtl::File& F;
  Longint Size, P = 0;
  Byte Buf[4096];
  Word Have = 0, At = 0;
  ByteReader(Rtl::File& File, Longint S) : F(File), Size(S) {}
  Char Next() {
    // Both start at 0, so the first call fills the buffer.
    if (At >= Have) {
      Have = 0;
      At = 0;
      Rtl::BlockRead(F, Buf, sizeof Buf, &Have);
      Rtl::IOResult();
      if (Have == 0) {
        P = Size;  // the file is shorter than it said: treat it as exhausted
        // Character 26 ends a line in ReadStr, so a short file also ends the current item.
        return 26;
      }
    }
    ++P;
    return Buf[At++];
  }
  bool Exhausted() const { return P >= Size; }
};

// Takes one line of at most 31 characters. In "AB", 13, 10, "CD" the first call stops at 13 and
// the next skips the 10 before reading "CD". A file that ends with 13, 10 gives one more, empty
// item.
void ReadStr(ByteReader& R, TShortString& Item) {
  Item = "";
  Char c = R.Next();
  while (c == 10 && !R.Exhausted()) c = R.Next();
  while (c != 10 && c != 13 && c != 26 && Item.Length() < 31) {
    Item += c;
    if (R.Exhausted()) break;
    c = R.Next();
  }
}
}  // namespace

Boolean Load(const Rtl::String& FileName, Integer& Count, Integer Max, PShortString* Items) {
  Rtl::File F;
  Rtl::Assign(F, FileName.View());
  CharReset(F);
  // Count and Items are not touched when the file cannot be opened.
  if (Rtl::IOResult() != 0) return false;
  const Longint size = Rtl::FileSize(F);
  Rtl::IOResult();
  ByteReader reader(F, size);
  Count = 0;
  while (!reader.Exhausted() && Count < Max) {
    // Each line is allocated here, and the caller frees them with FreeLines.
    Items[Count] = NewStr("");
    ReadStr(reader, *Items[Count]);
    ++Count;
  }
  Rtl::Close(F);
  Rtl::IOResult();
  return true;
}

void FreeLines(PShortString* Items, Integer Count) {
  for (int i = 0; i < Count; ++i) DisposeStr(Items[i]);
}

// The file starts with the topic titles, one per line, and then holds one text per topic, each
// after a line "-". Choosing a title on the right shows its text on the left.
void Help(const Rtl::String& FileName) {
  static PShortString lines[2048];
  Integer count = 0;
  if (!Load(Rtl::ProgramFile(FileName.View()), count, 2048, lines)) {
    Answer(Cat(Rtl::CP("Файла '"), FileName, Rtl::CP("' не существует!")), qOK, 300);
    return;
  }
  DialogScope scope;
  Integer WY1 = 50, WY2 = 429;
  WindowRows(50, 429, 10, 189, 25, 324, WY1, WY2);
  auto isDash = [&](int i) { return lines[i] && *lines[i] == std::string_view("-"); };
  TList ltSmall, ltBig;
  ltSmall.Rect = {true, 40, I16(WY1 + 20), 311, I16(WY2 - 23)};
  ltSmall.Caption = Rtl::CP("не выбрано");
  ltBig.Rect = {true, 328, I16(WY1 + 20), 599, I16(WY2 - 50)};
  ltBig.Caption = Rtl::CP("выберите тему:");
  for (int i = 0; i < count && !isDash(i) && ltBig.Count < MaxListItems; ++i) ltBig.Items[ltBig.Count++] = lines[i];
  for (TList* l : {&ltSmall, &ltBig}) {
    l->Index = 0;
    l->ShY = 0;
    l->DblSel = -1;
    l->Selected = false;
  }
  TButton btOpen = MakeButton(328, I16(WY2 - 40), 449, I16(WY2 - 23), Prefixed(14, 14, Rtl::CP("Выбрать").View()), 0, 2);
  TButton btExit = MakeButton(478, I16(WY2 - 40), 599, I16(WY2 - 23), Prefixed(15, 15, Rtl::CP("Выйти").View()), 0, 1);

  HotKeys.reset();
  DefKeys = 0;
  VGAGraph::Bar(21, I16(WY1 + 1), 618, I16(WY2 - 1), 0);
  Rectangle(20, WY1, 619, WY2, 15);
  Rectangle(22, I16(WY1 + 2), 617, I16(WY2 - 2), 15);
  ShowList(ltSmall);
  ShowList(ltBig);
  ShowButton(btOpen);
  ShowButton(btExit);

  bool exit = false;
  do {
    TickedPoll();
    CheckList(ltBig);
    CheckList(ltSmall);
    exit = ClickButton(btExit) || CloseWanted;
    const bool open = ClickButton(btOpen);
    if ((open || (ltBig.DblSel >= 0 && ltBig.DblSel < ltBig.Count)) && ltBig.Index >= 0 &&
        ltBig.Index < ltBig.Count) {
      const int k = ltBig.Index;
      ltSmall.Caption = *ltBig.Items[k];
      // The rows belong to lines, so the count is just set to zero and nothing is freed.
      ltSmall.Count = 0;
      int dashes = 0, i = 0;
      for (; i < count && dashes < k + 1; ++i)
        if (isDash(i)) ++dashes;
      if (dashes == k + 1)
        for (; i < count && !isDash(i) && ltSmall.Count < MaxListItems; ++i) ltSmall.Items[ltSmall.Count++] = lines[i];
      ltSmall.ShY = 0;
      FillRect(ltSmall.Rect);
      ShowList(ltSmall);
    }
    if (Key == kTab) {
      // With neither list selected at first, Tab goes to the topics and from then on alternates.
      const bool toSmall = ltBig.Selected;
      ltBig.Selected = !toSmall;
      ltSmall.Selected = toSmall;
      ReShowText(ltBig);
      ReShowText(ltSmall);
    }
  } while (!exit);
  // The lists only borrowed the loaded lines.
  ltSmall.Count = 0;
  ltBig.Count = 0;
  FreeLines(lines, count);
}

}  // namespace VGACtrls
