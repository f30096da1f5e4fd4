// Frames, shadowed text, hit tests and the controls: buttons, check boxes, edits, button groups,
// track bars.
#include <new>
#include <utility>

#include "controls/vgactrls.h"
#include "graphics/vgagraph.h"

namespace VGACtrls {

namespace {

// All four edges count as inside. A rectangle whose corners are still swapped contains no point at
// all, so the Show routines put it through OrderRect before the hit tests are of use.
Boolean Inside(const TRect& R) { return Mx >= R.X1 && Mx <= R.X2 && My >= R.Y1 && My <= R.Y2; }

Boolean RaceGame() { return Copy == Rtl::TProgram::Game; }

// Registers an enabled button's hot key and default keys for the screen.
void RegisterKeys(const TButton& B) {
  // The sets filled here are what ClickUnRect and CheckGroup look at to drop a selection when a
  // key belongs to some button. A disabled button must stay out of them, as KeyedButton ignores
  // its keys too.
  if (!B.Rect.Enabled) return;
  // Zero means no hot key. With bit 0 set, the HotKeys test would succeed whenever ScanKey is 0,
  // and controls would lose their selection without a key press.
  if (B.HotKey != 0) HotKeys.set(B.HotKey);
  DefKeys |= B.Default;
}

// Splits a caption (colour prefix removed) into at most eight lines at #13; a #13 right after a
// #0 is an escape code, and in the eighth line it stays a character.
int SplitLines(const TShortString& Text, TShortString Lines[8]) {
  int n = 1;
  Lines[0] = "";
  for (int i = 1; i <= Text.Length(); ++i) {
    const Char c = Text[i];
    if (c == 13 && !(i > 1 && Text[i - 1] == 0) && n < 8) {
      Lines[n++] = "";
      continue;
    }
    Lines[n - 1] += c;
  }
  return n;
}

// Centres the block of lines on the button, eight pixels to a line. With Y1 = 10, Y2 = 29 and two
// lines, y0 is 40 / 2 - 8 = 12, so the lines start at 12 and 20. Shift moves everything right and
// down, which gives the pressed look.
void DrawLines(const TButton& B, const TShortString& Text, Byte TextColor, Integer Shift) {
  TShortString lines[8];
  const int n = SplitLines(Text, lines);
  Integer x = static_cast<Integer>((B.Rect.X1 + B.Rect.X2 + 2) / 2 + Shift);
  if (RaceGame()) ++x;
  const Integer y0 = static_cast<Integer>((B.Rect.Y1 + B.Rect.Y2 + 1) / 2 - 4 * n + Shift);
  for (int k = 0; k < n; ++k)
    CMidTextXY(x, static_cast<Integer>(y0 + 8 * k), lines[k], TextColor);
}

// Takes the colour prefix (#0, frame colour, text colour) off a caption.
TShortString StripPrefix(const TShortString& Caption, Byte* Frame, Byte& TextColor) {
  if (Caption.Length() >= 1 && Caption[1] == 0) {
    // A colour byte of 17 or more leaves the caller's colour standing but is still taken off the
    // text. So #0 #20 #14 "OK" keeps the frame colour, sets the text colour to 14 and returns
    // "OK".
    if (Caption.Length() >= 2 && Caption[2] < 17 && Frame) *Frame = Caption[2];
    if (Caption.Length() >= 3 && Caption[3] < 17) TextColor = Caption[3];
    return Caption.Length() > 3 ? TShortString(Caption.View().substr(3)) : TShortString();
  }
  return Caption;
}

// An image caption: width, height, then rows of colour numbers.
Boolean DrawImage(const TButton& B, std::string_view Name) {
  Rtl::File F;
  Rtl::Assign(F, Name);
  Rtl::Reset(F, 1);
  // False is returned only when the file does not open, and ShowTextButton then draws "?" instead.
  // A file that opens but is too short still gives true.
  if (Rtl::IOResult() != 0) return false;
  Byte wh[2] = {0, 0};
  Word got = 0;
  Rtl::BlockRead(F, wh, 2, &got);
  Rtl::IOResult();
  if (got == 2) {
    // Both sizes come from single bytes and so are at most 255, which is why a row always fits the
    // 256-byte buffer.
    const int W = wh[0], H = wh[1];
    const Integer x0 = static_cast<Integer>((B.Rect.X1 + B.Rect.X2 + 1 - W) / 2);
    const Integer y0 = static_cast<Integer>((B.Rect.Y1 + B.Rect.Y2 + 1 - H) / 2);
    Byte row[256];
    for (int y = 0; y < H; ++y) {
      got = 0;
      if (W > 0) Rtl::BlockRead(F, row, static_cast<Word>(W), &got);
      Rtl::IOResult();
      // Only the bytes really read are drawn, so a file that ends in the middle of a row shows
      // that part, and the loop stops below.
      for (int x = 0; x < got; ++x)
        VGAGraph::PutPixel(static_cast<Integer>(x0 + x), static_cast<Integer>(y0 + y), row[x] & 15);
      if (got < W) break;
    }
  }
  Rtl::Close(F);
  Rtl::IOResult();
  return true;
}

}  // namespace

// The record is packed: its fields are copied, never bound to a reference.
void OrderRect(TRect& R) {
  // Each axis is ordered by itself and Enabled is left alone. Running it again on an ordered
  // rectangle changes nothing, so each Show routine can call it freely.
  const Integer x1 = R.X1, y1 = R.Y1, x2 = R.X2, y2 = R.Y2;
  if (x1 > x2) { R.X1 = x2; R.X2 = x1; }
  if (y1 > y2) { R.Y1 = y2; R.Y2 = y1; }
}

// ---------------------------------------------------------------------------------------------
// Frames, text, hit tests.

namespace {
// A frame: top row and left column in Light, bottom row and right column in Dark.
void Frame(Integer X1, Integer Y1, Integer X2, Integer Y2, Byte Light, Byte Dark) {
  if (X1 > X2) std::swap(X1, X2);
  if (Y1 > Y2) std::swap(Y1, Y2);
  VGAGraph::HorLine(X1, X2, Y1, Light);
  VGAGraph::HorLine(X1, X2, Y2, Dark);
  // The vertical lines come last and settle two corners: the bottom left pixel ends up Light and
  // the top right one Dark.
  VGAGraph::VertLine(X1, static_cast<Integer>(Y1 + 1), Y2, Light);
  VGAGraph::VertLine(X2, Y1, static_cast<Integer>(Y2 - 1), Dark);
}
}  // namespace

// Color goes on the top and left edges and 7 on the others, so the frame looks raised. Rectangle2
// swaps the two and looks sunken; with Color 7 both draw the same frame.
void Rectangle(Integer X1, Integer Y1, Integer X2, Integer Y2, Byte Color) { Frame(X1, Y1, X2, Y2, Color, 7); }

void Rectangle2(Integer X1, Integer Y1, Integer X2, Integer Y2, Byte Color) { Frame(X1, Y1, X2, Y2, 7, Color); }

void FillRect(const TRect& Rect) { VGAGraph::Bar(Rect.X1, Rect.Y1, Rect.X2, Rect.Y2, 0); }

void OutTextXY(Integer X, Integer Y, const Rtl::String& Text, Byte Color) {
  // The shadow lies one pixel right and down in colour 7 and is drawn first, so that the text
  // covers it. Text that is itself in 7 gets none, since the two would run together.
  if (Color != 7) VGAGraph::OutTextXY(static_cast<Integer>(X + 1), static_cast<Integer>(Y + 1), Text, 7);
  VGAGraph::OutTextXY(X, Y, Text, Color);
}

void MidTextXY(Integer X, Integer Y, const Rtl::String& Text, Byte Color) {
  if (Color != 7) VGAGraph::MidTextXY(static_cast<Integer>(X + 1), static_cast<Integer>(Y + 1), Text, 7);
  VGAGraph::MidTextXY(X, Y, Text, Color);
}

void COutTextXY(Integer X, Integer Y, const Rtl::String& Text, Byte Color) {
  if (Color != 7) VGAGraph::OutTextXY(static_cast<Integer>(X + 1), static_cast<Integer>(Y + 1), Text, 7);
  VGAGraph::COutTextXY(X, Y, Text, Color);
}

void CMidTextXY(Integer X, Integer Y, const Rtl::String& Text, Byte Color) {
  if (Color != 7) VGAGraph::MidTextXY(static_cast<Integer>(X + 1), static_cast<Integer>(Y + 1), Text, 7);
  VGAGraph::CMidTextXY(X, Y, Text, Color);
}

Boolean ClickRect(const TRect& Rect) { return Rect.Enabled && LDown && Inside(Rect); }

Boolean OverRect(const TRect& Rect) { return Rect.Enabled && Inside(Rect); }

// Tells a control to give up its selection: a mouse button went down outside it, or the key
// pressed is one that RegisterKeys noted for a button. A disabled control always gets true.
Boolean ClickUnRect(const TRect& Rect) {
  if (!Rect.Enabled) return true;
  return ((LDown || RDown) && !Inside(Rect)) || HotKeys.test(ScanKey) ||
         (Key == kEnter && (DefKeys & 2) != 0) || (Key == kEsc && (DefKeys & 1) != 0);
}

// ---------------------------------------------------------------------------------------------
// Buttons.

void ShowButton(TButton& Button) {
  Byte text = 7;
  Button.BorColor = 7;
  if (Button.Rect.Enabled) {
    Button.BorColor = 14;
    text = 15;
  }
  OrderRect(Button.Rect);
  const TRect& r = Button.Rect;
  if (RaceGame())
    VGAGraph::Bar(static_cast<Integer>(r.X1 + 1), static_cast<Integer>(r.Y1 + 1),
                  static_cast<Integer>(r.X2 - 1), static_cast<Integer>(r.Y2 - 1), 0);
  RegisterKeys(Button);
  // The prefix is read after the state colours are set and overrides them, so a disabled button
  // with a prefix shows the prefix colours and not 7.
  const TShortString caption = StripPrefix(Button.Caption, &Button.BorColor, text);
  Button.Clicked = 0;
  Rectangle(r.X1, r.Y1, r.X2, r.Y2, Button.BorColor);
  DrawLines(Button, caption, text, 0);
}

// Draws the caption alone; the frame is left to the caller, CheckButton or ShowSel. That is why
// StripPrefix gets no place for a frame colour here and BorColor keeps its value.
void ShowTextButton(TButton& Button) {
  Byte text = Button.Rect.Enabled ? 15 : 7;
  OrderRect(Button.Rect);
  RegisterKeys(Button);
  const TShortString caption = StripPrefix(Button.Caption, nullptr, text);
  // The text after "@" is the name of an image file. The image is centred without the one-pixel
  // shift that a pressed text caption gets.
  if (caption.Length() >= 1 && caption[1] == '@') {
    if (DrawImage(Button, caption.View().substr(1))) return;
    DrawLines(Button, "?", text, Button.Clicked >= 2 ? 1 : 0);
    return;
  }
  DrawLines(Button, caption, text, Button.Clicked >= 2 ? 1 : 0);
}

Boolean KeyedButton(const TButton& Button) {
  return Button.Rect.Enabled &&
         ((ScanKey == Button.HotKey && ScanKey != 0) ||
          (Key == kEnter && (Button.Default & 2) != 0) || (Key == kEsc && (Button.Default & 1) != 0));
}

// Clicked counts down from 2: at 2 the button is drawn pressed, at 1 it was just let go, at 0 it
// is up. A press sets 2, which holds while LMouse is set; the first call after that makes it 1 and
// redraws the button raised, the next makes it 0.
void CheckButton(TButton& Button) {
  if (!Button.Rect.Enabled) return;
  const Boolean wasDown = Button.Clicked >= 2;
  if (LDown && OverRect(Button.Rect)) Button.Clicked = 2;
  if (!LMouse && Button.Clicked > 0) --Button.Clicked;
  if (ClickUnRect(Button.Rect)) Button.Clicked = 0;
  // This has to follow the ClickUnRect test. The button's own key is among the registered ones, so
  // that test has just cleared Clicked, and the press is put back here.
  if (KeyedButton(Button) && Button.Clicked < 2) Button.Clicked = 2;
  const Boolean down = Button.Clicked >= 2;
  if (down != wasDown) {
    const TRect& r = Button.Rect;
    // The caption moves by a pixel between the two states, so the old one is wiped first. That
    // wipes the frame too, which is therefore drawn last.
    FillRect(r);
    ShowTextButton(Button);
    if (down)
      Rectangle2(r.X1, r.Y1, r.X2, r.Y2, Button.BorColor);
    else
      Rectangle(r.X1, r.Y1, r.X2, r.Y2, Button.BorColor);
  }
}

// The mouse counts on release, the keyboard at once. CheckButton runs first and leaves Clicked at
// 1 in the call that sees the release, so "> 0" still accepts it; a press that began outside the
// button has cleared Clicked and does not count.
Boolean ClickButton(TButton& Button) {
  CheckButton(Button);
  return Button.Rect.Enabled &&
         ((OverRect(Button.Rect) && LRel && Button.Clicked > 0) || KeyedButton(Button));
}

// ---------------------------------------------------------------------------------------------
// Check box.

namespace {
const Rtl::String CheckMark = "\xFB";  // "√"

void BoxMark(const TCheckBox& Box, Byte Color) {
  const TRect& r = Box.Rect;
  if (Box.Checked)
    OutTextXY(static_cast<Integer>(r.X1 + 4), static_cast<Integer>(r.Y1 + 6), CheckMark, Color);
  else
    VGAGraph::Bar(static_cast<Integer>(r.X1 + 4), static_cast<Integer>(r.Y1 + 5),
                  static_cast<Integer>(r.X1 + 13), static_cast<Integer>(r.Y1 + 13), 0);
}

void BoxCaption(const TCheckBox& Box, Byte Color) {
  COutTextXY(static_cast<Integer>(Box.Rect.X1 + 16), static_cast<Integer>(Box.Rect.Y1 + 5), Box.Caption,
             Color);
}
}  // namespace

void ShowBox(TCheckBox& Box) {
  Byte frame = 7, caption = 7;
  if (Box.Rect.Enabled) {
    frame = 15;
    caption = Box.Selected ? 14 : 15;
  }
  OrderRect(Box.Rect);
  const TRect& r = Box.Rect;
  Rectangle2(r.X1, r.Y1, r.X2, r.Y2, frame);
  BoxCaption(Box, caption);
  // The horizontal lines run from X1 + 3 to X1 + 13 and the vertical ones stand one pixel further
  // out, so the four corner pixels stay empty and the box looks rounded.
  VGAGraph::HorLine(static_cast<Integer>(r.X1 + 3), static_cast<Integer>(r.X1 + 13),
                    static_cast<Integer>(r.Y1 + 3), 15);
  VGAGraph::HorLine(static_cast<Integer>(r.X1 + 3), static_cast<Integer>(r.X1 + 13),
                    static_cast<Integer>(r.Y1 + 14), 15);
  VGAGraph::VertLine(static_cast<Integer>(r.X1 + 2), static_cast<Integer>(r.Y1 + 4),
                     static_cast<Integer>(r.Y1 + 13), 15);
  VGAGraph::VertLine(static_cast<Integer>(r.X1 + 14), static_cast<Integer>(r.Y1 + 4),
                     static_cast<Integer>(r.Y1 + 13), 15);
  if (Box.Checked) OutTextXY(static_cast<Integer>(r.X1 + 4), static_cast<Integer>(r.Y1 + 6), CheckMark, caption);
}

void CheckBox(TCheckBox& Box) {
  if (!Box.Rect.Enabled) return;
  const TRect& r = Box.Rect;
  if (ClickRect(r)) {
    Box.Selected = true;
    BoxCaption(Box, 14);
    BoxMark(Box, 14);
  } else if (ClickUnRect(r)) {
    Box.Selected = false;
    BoxCaption(Box, 15);
    BoxMark(Box, 15);
  }
  // A press on the small box selects and toggles in the same call, because Selected was set just
  // above. A press on the caption only selects; the space bar can toggle after that.
  if (Box.Selected &&
      (Key == ' ' || (LDown && Mx >= r.X1 + 3 && Mx <= r.X1 + 11 && My >= r.Y1 + 5 && My <= r.Y1 + 13))) {
    Box.Checked = !Box.Checked;
    BoxMark(Box, 14);
  }
}

// ---------------------------------------------------------------------------------------------
// Text edit.

Boolean Good(Char C, TEditMode Mode) {
  switch (Mode) {
    // Starting at 32 keeps out Key 0 and the control codes, so CheckEdit never types them into the
    // text.
    case emAll: return C >= 32 && C <= 254;
    // Digits only: a minus sign is refused, so the text can't hold a negative number.
    case emInt: return C >= '0' && C <= '9';
    case emFile:
      if ((C >= '0' && C <= '9') || (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z')) return true;
      if ((C >= 128 && C <= 175) || (C >= 224 && C <= 239)) return true;
      // The dot, the space, the colon and both slashes are missing from the set, so a name typed
      // in this mode has no extension and no path.
      return std::string_view("!#$%&'()*-@^_~").find(static_cast<char>(C)) != std::string_view::npos;
  }
  return false;
}

void ShowEdit(TEdit& Edit) {
  const Byte c = Edit.Rect.Enabled ? 15 : 7;
  OrderRect(Edit.Rect);
  const TRect& r = Edit.Rect;
  Rectangle2(r.X1, r.Y1, r.X2, r.Y2, c);
  OutTextXY(static_cast<Integer>(r.X1 + 4), static_cast<Integer>(r.Y1 + 3), Edit.Caption, c);
}

void ShowCur(TEdit& Edit, Boolean Show) {
  // Bit 3 of Period makes the cursor blink: it is drawn for counts 0 to 7 and erased for 8 to 15,
  // and so on.
  if ((Period & 8) == 8) Show = false;
  // Only drawing needs an enabled, selected edit. Erasing always goes through, so CheckEdit can
  // clear Selected first and remove the cursor afterwards.
  if (Show && (!Edit.Rect.Enabled || !Edit.Selected)) return;
  const Byte c = Show ? 15 : 0;
  const TRect& r = Edit.Rect;
  // Position 1 gives X1 + 4 to X1 + 11, the cell of the first character. The place is worked out
  // from Position, so the cursor must be erased before Position changes or the old one stays on
  // the screen.
  const Integer xa = static_cast<Integer>(r.X1 - 4 + 8 * Edit.Position);
  const Integer xb = static_cast<Integer>(r.X1 + 3 + 8 * Edit.Position);
  VGAGraph::HorLine(xa, xb, static_cast<Integer>(r.Y1 + 12), c);
  // The second line marks overwrite mode. In insert mode it is painted in 0, which also removes it
  // after a change of mode.
  VGAGraph::HorLine(xa, xb, static_cast<Integer>(r.Y1 + 13), OverWrite ? c : 0);
}

namespace {
// Clears x = X1 + 4 + 8(From - 1) .. X1 + ToOfs + 8 * ToCells, rows Y1 + 3 .. Y1 + 11, and draws
// the whole text again in 15.
void RedrawText(TEdit& Edit, int From, int ToOfs, int ToCells) {
  const TRect& r = Edit.Rect;
  VGAGraph::Bar(static_cast<Integer>(r.X1 + 4 + 8 * (From - 1)), static_cast<Integer>(r.Y1 + 3),
                static_cast<Integer>(r.X1 + ToOfs + 8 * ToCells), static_cast<Integer>(r.Y1 + 11), 0);
  OutTextXY(static_cast<Integer>(r.X1 + 4), static_cast<Integer>(r.Y1 + 3), Edit.Caption, 15);
}

// Position must be on an existing character. The text is one shorter by the time it is redrawn, so
// the offset 12 reaches over the cell that fell free and its shadow: with 5 characters left, up to
// X1 + 52.
void DeleteAt(TEdit& Edit) {
  Rtl::String s = Edit.Caption;
  Rtl::Delete(s, Edit.Position, 1);
  Edit.Caption = s;
  RedrawText(Edit, Edit.Position, 12, Edit.Caption.Length());
}
}  // namespace

void CheckEdit(TEdit& Edit) {
  const TRect& r = Edit.Rect;
  if (ClickRect(r)) {
    // Restarts the blinking at its visible half, so the cursor shows at once where the user
    // clicked.
    Period = 0;
    Edit.Selected = true;
    // Turns the mouse column into a character position: X1 + 4 to X1 + 11 give 1, X1 + 12 gives 2.
    // The limits below allow len + 1, the place just behind the last character.
    int p = (Mx - r.X1 + 4) / 8;
    const int len = Edit.Caption.Length();
    if (p < 1) p = 1;
    if (p > len + 1) p = len + 1;
    ShowCur(Edit, false);
    Edit.Position = static_cast<Byte>(p);
    ShowCur(Edit, true);
  } else if (ClickUnRect(r)) {
    Edit.Selected = false;
    ShowCur(Edit, false);
  }
  if (!Edit.Rect.Enabled || !Edit.Selected) return;

  const int len = Edit.Caption.Length();
  // A reference, so that ShowCur, DeleteAt and RedrawText see each change at once. Backspace
  // relies on it: it steps back first and then deletes at the new position.
  Byte& pos = Edit.Position;
  if (ScanKey == skRight || ScanKey == skDown) {
    ShowCur(Edit, false);
    if (pos <= len) ++pos;
  } else if (ScanKey == skUp || ScanKey == skLeft) {
    ShowCur(Edit, false);
    if (pos > 1) --pos;
  } else if (ScanKey == skDel) {
    ShowCur(Edit, false);
    if (pos <= len) DeleteAt(Edit);
  } else if (ScanKey == skHome || ScanKey == skCtrlLeft) {
    ShowCur(Edit, false);
    if (pos > 1) pos = 1;
  } else if (ScanKey == skEnd || ScanKey == skCtrlRight) {
    ShowCur(Edit, false);
    if (pos <= len) pos = static_cast<Byte>(len + 1);
  } else if (Key == kBackSpace) {
    ShowCur(Edit, false);
    if (pos > 1 && pos <= len + 1) {
      --pos;
      DeleteAt(Edit);
    }
  } else if (Key == kEnter) {
    Edit.Selected = false;
    ShowCur(Edit, false);
    return;
  } else if (Good(Key, Edit.Mode)) {
    ShowCur(Edit, false);
    if (OverWrite) {
      // Overwriting is limited by the position and inserting by the length. With MaxLen 8 and 8
      // characters, positions 1 to 8 can still be replaced but nothing can be inserted. The 31
      // holds even if MaxLen is larger.
      if (pos <= Edit.MaxLen && pos <= len + 1 && pos <= 31) {
        if (pos == len + 1)
          Edit.Caption += Key;
        else
          Edit.Caption[pos] = Key;
        // Only the cell just written is cleared, up to its shadow, since the others have not
        // moved. An insertion clears everything from pos to the new end.
        RedrawText(Edit, pos, 12, pos - 1);
        ++pos;
      }
    } else if (len < Edit.MaxLen && len < 31 && pos <= len + 1) {
      Rtl::String s = Edit.Caption;
      Rtl::Insert(std::string_view(reinterpret_cast<const char*>(&Key), 1), s, pos);
      Edit.Caption = s;
      RedrawText(Edit, pos, 5, Edit.Caption.Length());
      ++pos;
    }
  }
  // Reached on each call while the edit is selected, key or no key, which is what keeps the cursor
  // blinking.
  ShowCur(Edit, true);
}

// ---------------------------------------------------------------------------------------------
// Button group.

void ShowGroup(TButtonGroup& Group) {
  for (int i = 0; i < Group.Count && i < 64; ++i) {
    if (!Group.Buttons[i]) continue;
    TButton& b = *Group.Buttons[i];
    b.Clicked = 0;
    // Showing a disabled group disables its buttons for good: showing it again with Enabled set
    // does not turn them back on, so the caller has to.
    if (!Group.Enabled) b.Rect.Enabled = false;
    ShowTextButton(b);
  }
  ShowSel(Group);
}

void ShowSel(TButtonGroup& Group) {
  for (int i = 0; i < Group.Count && i < 64; ++i) {
    if (!Group.Buttons[i]) continue;
    TButton& b = *Group.Buttons[i];
    const TRect& r = b.Rect;
    if (Group.Enabled) {
      // The chosen button keeps its sunken frame when the group loses the selection; only the
      // colour goes from 14 to 15.
      b.BorColor = (Group.Selected && i == Group.Index) ? 14 : 15;
      if (i == Group.Index)
        Rectangle2(r.X1, r.Y1, r.X2, r.Y2, b.BorColor);
      else
        Rectangle(r.X1, r.Y1, r.X2, r.Y2, b.BorColor);
    } else {
      b.BorColor = 7;
      Rectangle(r.X1, r.Y1, r.X2, r.Y2, 7);
    }
  }
}

void CheckGroup(TButtonGroup& Group) {
  if (!Group.Enabled) {
    ShowSel(Group);
    return;
  }
  const int count = Group.Count < 0 ? 0 : (Group.Count > 64 ? 64 : Group.Count);
  Group.Clicked = false;
  Integer k = Group.Index;
  bool hit = false;
  for (int i = 0; i < count; ++i) {
    if (!Group.Buttons[i]) continue;
    TButton& b = *Group.Buttons[i];
    CheckButton(b);
    // If several buttons answer in one call, for example to the same key, the last one in the list
    // wins.
    if (ClickRect(b.Rect) || KeyedButton(b)) {
      k = static_cast<Integer>(i);
      hit = true;
      Group.Selected = true;
      Group.Clicked = true;
    }
  }
  // No check against the rectangles is needed, as a press on an enabled button has already set
  // hit. Only Selected is dropped; Index keeps the choice.
  if (!hit && (LDown || HotKeys.test(ScanKey) || (Key == kEnter && (DefKeys & 2) != 0) ||
               (Key == kEsc && (DefKeys & 1) != 0)))
    Group.Selected = false;
  if (hit) Group.Index = k;
  // The group decides which button counts as pressed, so the counts CheckButton has just worked
  // out are replaced: 2 for the chosen one, 0 for the rest. The frames follow in ShowSel at the
  // end.
  for (int i = 0; i < count; ++i)
    if (Group.Buttons[i]) Group.Buttons[i]->Clicked = i == Group.Index ? 2 : 0;

  if (Group.Selected && count > 0) {
    int step = 0;
    // CDown is the step between rows and CRight the step within one. For six buttons in rows of
    // three, with steps 3 and 1, Down from index 4 gives 7, which wraps to 1.
    if (ScanKey == skUp) step = -Group.CDown;
    else if (ScanKey == skLeft) step = -Group.CRight;
    else if (ScanKey == skRight) step = Group.CRight;
    else if (ScanKey == skDown) step = Group.CDown;
    if (step != 0) {
      // Repeat the step while the chosen button is disabled; with no enabled button the index
      // stays as it was.
      const Integer start = Group.Index;
      int idx = start;
      bool found = false;
      // Count steps are enough to come back to the start. Only buttons on the way are tried: with
      // four buttons and a step of 2, index 1 leads to 3 and 1 but never to 0 or 2.
      for (int tries = 0; tries < count; ++tries) {
        idx += step;
        while (idx < 0) idx += count;
        while (idx >= count) idx -= count;
        if (Group.Buttons[idx] && Group.Buttons[idx]->Rect.Enabled) {
          found = true;
          break;
        }
      }
      Group.Index = found ? static_cast<Integer>(idx) : start;
      Group.Clicked = true;
    }
  }
  ShowSel(Group);
}

// The group owns its buttons. They are built in memory from GetMem, so they are destroyed by hand
// and given back with the same size, never with delete. Going from 5 to 3 frees slots 3 and 4;
// growing again puts default buttons there for the caller to fill in.
void SetSizeGroup(TButtonGroup& Group, Integer Size) {
  if (Size < 0) Size = 0;
  if (Size > 64) Size = 64;
  if (Group.Count < 0) Group.Count = 0;
  for (int i = Size; i < Group.Count; ++i) {
    if (Group.Buttons[i]) {
      Group.Buttons[i]->~TButton();
      Rtl::FreeMem(Group.Buttons[i], sizeof(TButton));
      Group.Buttons[i] = nullptr;
    }
  }
  // These slots are overwritten unseen, so a slot at or above Count must not hold a button that is
  // still owned.
  for (int i = Group.Count; i < Size; ++i) Group.Buttons[i] = new (Rtl::GetMem(sizeof(TButton))) TButton();
  Group.Count = Size;
}

// ---------------------------------------------------------------------------------------------
// Track bar.

void ShowTrackBar(TTrackBar& Bar_, Boolean Fill) {
  const Byte frame = !Bar_.Rect.Enabled ? 7 : (Bar_.Selected ? 14 : 15);
  OrderRect(Bar_.Rect);
  const TRect& r = Bar_.Rect;
  Rectangle2(r.X1, r.Y1, r.X2, r.Y2, frame);
  if (Fill)
    VGAGraph::Bar(static_cast<Integer>(r.X1 + 2), static_cast<Integer>(r.Y1 + 2), static_cast<Integer>(r.X2 - 2),
                  static_cast<Integer>(r.Y2 - 2), 0);
  ShowSpl(Bar_, true);
}

void ShowSpl(TTrackBar& Bar_, Boolean Show) {
  const TRect& r = Bar_.Rect;
  Longint k = r.X1 + 5;  // a bar without a range shows its slider at the left end
  // The slider's centre runs from X1 + 5 at Min to X2 - 5 at Max, which keeps its three pixels to
  // either side off the frame. For X1 = 10, X2 = 120, range 0 to 100 and Position 25, k is (15 *
  // 75 + 115 * 25) / 100 = 40.
  if (Bar_.Max > Bar_.Min)
    k = (static_cast<Longint>(r.X1 + 5) * (Bar_.Max - Bar_.Position) +
         static_cast<Longint>(r.X2 - 5) * (Bar_.Position - Bar_.Min)) /
        (Bar_.Max - Bar_.Min);
  const Integer xa = static_cast<Integer>(k - 3), xb = static_cast<Integer>(k + 3);
  const Integer ya = static_cast<Integer>(r.Y1 + 2), yb = static_cast<Integer>(r.Y2 - 2);
  if (Show)
    Rectangle(xa, ya, xb, yb, Bar_.Rect.Enabled ? Bar_.Color : 7);
  else
    VGAGraph::Rectangle(xa, ya, xb, yb, 0);
}

void CheckTrackBar(TTrackBar& Bar_) {
  if (!Bar_.Rect.Enabled) return;
  const TRect& r = Bar_.Rect;
  if (ClickRect(r)) {
    Bar_.Selected = true;
    Rectangle2(r.X1, r.Y1, r.X2, r.Y2, 14);
  }
  if (ClickUnRect(r)) {
    Bar_.Selected = false;
    Rectangle2(r.X1, r.Y1, r.X2, r.Y2, 15);
  }
  if (!Bar_.Selected) return;
  // The slider is erased at its old place before Position changes, because ShowSpl works out the
  // place from Position.
  auto moveTo = [&](Longint v) {
    ShowSpl(Bar_, false);
    Bar_.Position = static_cast<Integer>(v);
    ShowSpl(Bar_, true);
  };
  const Longint width = r.X2 - r.X1 - 10;
  // Only Selected and LMouse are asked for, not the pointer's place, so a drag goes on when the
  // pointer leaves the bar; the limits below then hold the value at an end.
  if (LMouse && Bar_.Max > Bar_.Min && width > 0) {
    // The reverse of the sum in ShowSpl. With X1 = 10, X2 = 120 and range 0 to 100, Mx = 40 gives
    // (75 * 0 + 25 * 100) / 100 = 25.
    const Longint num = static_cast<Longint>(r.X2 - 5 - Mx) * Bar_.Min + static_cast<Longint>(Mx - r.X1 - 5) * Bar_.Max;
    Longint v = Rtl::Round(static_cast<double>(num) / static_cast<double>(width));
    if (v < Bar_.Min) v = Bar_.Min;
    if (v > Bar_.Max) v = Bar_.Max;
    moveTo(v);
  }
  switch (ScanKey) {
    case skRight:
    case skDown:
      if (Bar_.Position < Bar_.Max) moveTo(Bar_.Position + 1);
      break;
    case skLeft:
    case skUp:
      if (Bar_.Position > Bar_.Min) moveTo(Bar_.Position - 1);
      break;
    // Page keys move by 8 and stop at the end of the range: from 95 with Max 100 the result is
    // 100, not 103.
    case skPageDown: moveTo(Bar_.Position + 8 > Bar_.Max ? Bar_.Max : Bar_.Position + 8); break;
    case skPageUp: moveTo(Bar_.Position - 8 < Bar_.Min ? Bar_.Min : Bar_.Position - 8); break;
    case skEnd:
    case skCtrlRight: moveTo(Bar_.Max); break;
    case skHome:
    case skCtrlLeft: moveTo(Bar_.Min); break;
    default: break;
  }
}

}  // namespace VGACtrls
