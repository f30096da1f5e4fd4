// VGACtrls: the user-interface toolkit of all four programs on the 16-colour 640x480 screen.
// The input poll and its global state, CP866 case and layout conversions, Alt codes, a few file
// helpers; the controls (buttons, check boxes, edits, button groups, track bars); the scrolling
// list; the modal dialogs (message box, open/save file, help) and the document workflow.
// Drawing goes through VGAGraph; input, timer and host files through Platform and Rtl.
#pragma once

#include <bitset>
#include <cstddef>
#include <cstdint>

#include "runtime/rtl.h"

namespace VGACtrls {

using Rtl::Boolean;
using Rtl::Byte;
using Rtl::Char;
using Rtl::Integer;
using Rtl::Longint;
using Rtl::Word;

// Which program's copy runs (race game, track editor, blur tool, converter). The copies differ in
// the race game's ShowButton (inside filled, captions one pixel further right) and in the list
// capacity (256 rows in the blur tool, 512 elsewhere). Set by the program at start-up.
extern Rtl::TProgram Copy;

// Sets every variable of the unit to the program's start values (tests call it first): the
// document hooks become empty, StandDim too. Does not touch Copy.
void UnitInit();

// ---------------------------------------------------------------------------------------------
// Input state.

// A set of characters (Pascal "set of Char"): HotKeys.test(c), DelayKeys.set(c), HotKeys.reset().
using TCharSet = std::bitset<256>;

enum TLangMode : Byte { lmDef, lmRus, lmEn };

extern Integer Mx, My;             // mouse position in screen pixels
extern Boolean LMouse, RMouse;     // button down now
extern Boolean LDown, RDown;       // went down since the previous poll
extern Boolean LRel, RRel;         // released since the previous poll
extern Boolean LDblCl;             // this poll's left press completes a double click
extern Char Key;                   // the typed character (CP866, after layout conversion), #0 if none
extern Char ScanKey;               // the extended code when Key is #0, else #0
extern Byte DblClTime;             // double-click window in polls (set by the program)
extern Byte DblTimer;              // double-click countdown; 255 = idle
extern TCharSet DelayKeys;         // keys reported for several polls
extern TCharSet DelayScanKeys;
extern Byte DelayCom;              // polls a held key is reported
extern Byte DelayTimer;            // polls left for the current held key
extern Boolean OverWrite;          // overwrite (true) or insert mode of the edits; Insert toggles
extern TLangMode LangMode;         // keyboard layout conversion
extern Byte Period;                // 0..31, advanced by every poll (cursor blink)
extern TCharSet HotKeys;           // extended codes claimed by the visible buttons
extern Byte DefKeys;               // 2: some button answers Enter, 1: some button answers Esc
// The window was closed (its close button, or a script's "close"): set by the poll when the
// platform reports a close, it stays set until the program clears it. Every modal loop of the
// toolkit ends on it as by its cancel (a message box as by Esc, a file dialog as by "Отмена",
// the help as by "Выйти"); the program's main loop turns it into its own exit. A program
// catches the close with Platform::CatchClose(true) at start-up.
extern Boolean CloseWanted;

// Key constants (values of Key or ScanKey).
constexpr Char kBackSpace = 8, kTab = 9, kEnter = 13, kEsc = 27;
constexpr Char skF1 = 59, skF2 = 60, skF3 = 61, skF4 = 62, skF5 = 63, skF6 = 64, skF7 = 65,
               skF8 = 66, skF9 = 67, skF10 = 68;
constexpr Char skHome = 71, skUp = 72, skPageUp = 73, skLeft = 75, skRight = 77, skEnd = 79,
               skDown = 80, skPageDown = 81, skInsert = 82, skDel = 83;
constexpr Char skCtrlF1 = 94, skCtrlF2 = 95, skCtrlF3 = 96, skCtrlF4 = 97, skCtrlF5 = 98,
               skCtrlF6 = 99, skCtrlF7 = 100, skCtrlF8 = 101, skCtrlF9 = 102, skCtrlF10 = 103;
constexpr Char skAltF1 = 104, skAltF2 = 105, skAltF3 = 106, skAltF4 = 107, skAltF5 = 108,
               skAltF6 = 109, skAltF7 = 110, skAltF8 = 111, skAltF9 = 112, skAltF10 = 113;
constexpr Char skCtrlLeft = 115, skCtrlRight = 116, skCtrlPageDown = 118, skCtrlPageUp = 132;

// Extended code of Alt+letter, index C - 'A' for 'A'..'Z'.
constexpr Char skAltChar[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
// Extended code of Alt+digit, index C - '0' for '0'..'9'.
constexpr Char skAltNumber[10] = {129, 120, 121, 122, 123, 124, 125, 126, 127, 128};
// Hot-key letters given in this order to buttons made at run time; 1-based as the system counts.
inline const Rtl::PStr<10> qwerty = Rtl::CP("QWERTYUIOP");
// Sizes of a stored short string and of a button record.
constexpr Integer SS = 32;
constexpr Integer SB = 45;

// One poll of mouse and keyboard (see the unit's notes on edges, delay keys and layouts).
void GetInputState();
// The drawing buffer on the screen with the mouse cursor drawn over it (the buffer is left as
// it was).
void ShowWithMouse();
// One pass of a modal loop paced by the timer: ShowWithMouse, GetInputState, then the rest of
// the tick. In the window the cursor follows the mouse while the tick lasts.
void TickedPoll();
// Limits the mouse to the rectangle (each pair put in order first).
void MouseZone(Integer X1, Integer Y1, Integer X2, Integer Y2);
// Mouse position into Mx, My without touching the buttons.
void GetMouseXY();
// Moves the mouse to (Mx, My).
void SetMouseXY();

Char GetAltKey(Char C);  // the extended code Alt+C produces, or #0
Char UpCase(Char C);     // CP866 case conversion
Char DownCase(Char C);
template <unsigned Cap>
void DownString(Rtl::PStr<Cap>& S) {
  for (unsigned i = 1; i <= S.Length(); ++i) S[i] = DownCase(S[i]);
}
Char RusToEn(Char C);    // Russian-layout character to the Latin one on the same key
Char EnToRus(Char C);    // the inverse

// f written with field width m and n decimals, as Str(f:m:n) does (race game).
Rtl::String FltToStrL(double f, Integer m, Integer n);

// Close F if open (errors discarded), then open it for reading from the start (byte records).
void ByteReset(Rtl::File& F);
void CharReset(Rtl::File& F);
// True unless opening the file for reading fails with error 2 or 3.
Boolean IsFile(const Rtl::String& FileName);

// Directory search: the run-time layer's own.
using Rtl::DosError;
using Rtl::FindFirst;
using Rtl::FindNext;
using Rtl::TSearchRec;

// The characters of S before the first #0, at most 12 (converter).
Rtl::String Strng(const Char* S, std::size_t Size);

// ---------------------------------------------------------------------------------------------
// Controls.

struct TPoint {
  Integer X = 0, Y = 0;
};

// The records are packed as the system stores them: a rectangle takes 9 bytes, a button SB = 45.
#pragma pack(push, 1)
struct TRect {
  Boolean Enabled = false;
  Integer X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
  TPoint N1() const { return {X1, Y1}; }
  TPoint N2() const { return {X2, Y2}; }
};

using TShortString = Rtl::PStr<31>;
using PShortString = TShortString*;
static_assert(sizeof(TShortString) == SS);

enum TEditMode : Byte { emAll, emFile, emInt };

struct TButton {
  TShortString Caption;  // mark-up: #0 colour escapes, #13 new line, optional colour prefix
  Char HotKey = 0;       // ScanKey value that presses the button, #0 none
  Byte Default = 0;      // 2: Enter presses it, 1: Esc presses it
  Byte Clicked = 0;      // 0 up, 2 held down, 1 released in this poll
  Byte BorColor = 0;     // frame colour, set by the Show operations
  TRect Rect;
};
#pragma pack(pop)
static_assert(sizeof(TButton) == SB, "a button record takes SB bytes");
using PButton = TButton*;

struct TCheckBox {
  Boolean Selected = false;
  Boolean Checked = false;
  TShortString Caption;
  TRect Rect;
};

struct TEdit {
  Boolean Selected = false;
  TShortString Caption;  // the text being edited
  Byte MaxLen = 31;
  Byte Position = 1;     // cursor 1..length + 1
  TEditMode Mode = emAll;
  TRect Rect;
};

struct TButtonGroup {
  Boolean Enabled = false, Selected = false, Clicked = false;
  Integer Count = 0;     // buttons in use, at most 64
  Integer Index = 0;     // the chosen button
  Integer CRight = 1;    // index step of Right/Left
  Integer CDown = 1;     // index step of Down/Up
  PButton Buttons[64] = {};
};

struct TTrackBar {
  Boolean Selected = false;
  Byte Color = 15;       // slider frame colour
  Integer Max = 0, Min = 0, Position = 0;
  TRect Rect;
};

// Frames: raised (Color top and left, 7 bottom and right) and sunken (colours exchanged).
void Rectangle(Integer X1, Integer Y1, Integer X2, Integer Y2, Byte Color);
void Rectangle2(Integer X1, Integer Y1, Integer X2, Integer Y2, Byte Color);
void FillRect(const TRect& Rect);  // colour 0, whatever Enabled says
void OrderRect(TRect& Rect);       // swaps the corners so that X1 <= X2 and Y1 <= Y2
// VGAGraph's text routines with a grey shadow (none for colour 7).
void OutTextXY(Integer X, Integer Y, const Rtl::String& Text, Byte Color);
void MidTextXY(Integer X, Integer Y, const Rtl::String& Text, Byte Color);
void COutTextXY(Integer X, Integer Y, const Rtl::String& Text, Byte Color);
void CMidTextXY(Integer X, Integer Y, const Rtl::String& Text, Byte Color);
// Hit tests.
Boolean ClickRect(const TRect& Rect);    // enabled and a left press inside
Boolean OverRect(const TRect& Rect);     // enabled and the mouse inside
Boolean ClickUnRect(const TRect& Rect);  // the focus must leave this control

void ShowButton(TButton& Button);
void ShowTextButton(TButton& Button);
void CheckButton(TButton& Button);
Boolean KeyedButton(const TButton& Button);
Boolean ClickButton(TButton& Button);

void ShowBox(TCheckBox& Box);
void CheckBox(TCheckBox& Box);

void ShowEdit(TEdit& Edit);
void CheckEdit(TEdit& Edit);
void ShowCur(TEdit& Edit, Boolean Show);
Boolean Good(Char C, TEditMode Mode);  // the edit mode accepts C

void ShowGroup(TButtonGroup& Group);
void ShowSel(TButtonGroup& Group);
void CheckGroup(TButtonGroup& Group);
void SetSizeGroup(TButtonGroup& Group, Integer Size);  // allocates / releases button records

void ShowTrackBar(TTrackBar& Bar_, Boolean Fill);
void ShowSpl(TTrackBar& Bar_, Boolean Show);
void CheckTrackBar(TTrackBar& Bar_);

// ---------------------------------------------------------------------------------------------
// Scrolling list.

constexpr Integer MaxListItems = 512;  // array size; the blur tool's copy uses 256 of them
Integer ListCapacity();                // 512, or 256 in the blur tool's copy

struct TList {
  Integer ShY = 0;            // scroll offset in pixels, 0..MaxShY
  Boolean Selected = false;   // has the focus
  TShortString Caption;
  Integer Count = 0;
  PShortString Items[MaxListItems] = {};  // each a heap block of SS bytes owned by the list
  Integer Index = 0;          // current item; outside 0..Count-1 means none
  Integer DblSel = -1;        // item chosen in this poll (double click or Enter), -1 none
  Integer PathBorder = 0;     // file dialogs: index of the separator row
  Integer MaxShY = 0;         // largest scroll offset; 0: no scroll bar
  Integer SizeOfSpl = 11;     // thumb height
  Byte WhereCl = 0;           // where the left press began: 0 rows, 1 up, 2 down, 3 track
  Integer BegSplY = 0;        // thumb grab offset
  TRect Rect;
};

void ShowList(TList& List);
void ReShowText(TList& List);
void ShowPos(TList& List, Boolean Show);
void CheckList(TList& List);
void AddList(TList& List, const TShortString& Text);
void InsList(TList& List, Integer Ind, const TShortString& Text);
void DelList(TList& List, Integer Ind, Integer Cnt);
void SortList(TList& List, Integer L, Integer R);
void ClearList(TList& List);
void AddFiles(TList& List, const Rtl::String& Mask, Word Attr);

// A heap block of SS bytes holding Text (cut to 31), and its release (nullptr is ignored).
PShortString NewStr(const TShortString& Text);
void DisposeStr(PShortString& P);

// ---------------------------------------------------------------------------------------------
// Dialogs and the document workflow.

using TIOFunction = Boolean (*)(Rtl::String& FileName);
enum TQuestion : Byte { qOK, qYesNo, qYesNoCancel };
enum TAnswer : Byte { aYes, aNo, aCancel, aNone };

extern TIOFunction WriteFile;   // writes the document, true on success
extern TIOFunction LoadFile;    // reads the document, true on success
extern TIOFunction NewFile;     // empties the document
extern TIOFunction EqualFile;   // true when the document has no unsaved changes
extern Rtl::PStr<3> StandDim;   // extension of the program's documents, without the dot
extern TShortString FN;         // shortened name of the current document
extern Boolean IsDrive[26];     // index Letter - 'A'; filled by GetDisks
extern Boolean WasDsk;          // IsDrive has been filled

TAnswer Answer(const Rtl::String& Question, TQuestion QType, Integer Width);
// The message box's word wrap for a frame Width wide: at most nine lines, returns their number.
int WrapQuestion(const Rtl::String& Question, Integer Width, Rtl::String Lines[9]);
// Path: folder shown first ("" = the drives, else ending with "\"), left at the one shown last.
// FileName on success: the typed name + "." + Dim, without the folder.
Boolean OpenFile(const Rtl::String& Dim, Rtl::String& Path, Rtl::String& FileName);
Boolean SaveFile(const Rtl::String& Dim, Rtl::String& Path, Rtl::String& FileName);

Boolean TryNew(Rtl::String& FileName, Rtl::String& Path);
Boolean TryOpen(Rtl::String& FileName, Rtl::String& Path);
Boolean TrySave(Rtl::String& FileName, Rtl::String& Path);
Boolean TrySaveAs(Rtl::String& FileName, Rtl::String& Path);
Boolean TryClose(Rtl::String& FileName, Rtl::String& Path);

void Help(const Rtl::String& FileName);
// Reads up to Max lines of a text file into Items[0..Count-1] (heap blocks of SS bytes, released
// with FreeLines). False, Count untouched, if the file cannot be opened.
Boolean Load(const Rtl::String& FileName, Integer& Count, Integer Max, PShortString* Items);
void FreeLines(PShortString* Items, Integer Count);

void PathToList(TList& List, const Rtl::String& Path, const Rtl::String& Mask);
Rtl::String DirToCaption(const Rtl::String& Dir, Byte Max);
Rtl::String DirToCaptionWithNew(const Rtl::String& Dir, Byte Max);
Rtl::String OnlyName(const Rtl::String& S);
void GetDisks();
Boolean IsDisk(Byte Drive);  // 1 = A
// Failures are reported through the run time's I/O result (Rtl::IOResult), 0 = success.
void DlFile(const Rtl::String& Name);
void DlDir(const Rtl::String& Path);  // never follows a symbolic link

}  // namespace VGACtrls
