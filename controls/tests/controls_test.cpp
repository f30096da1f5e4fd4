// Frames, buttons, check boxes, edits, button groups and track bars, driven by scripted input
// at the coordinates the toolkit uses, and by key tables.
#include <functional>
#include <vector>

#include "ctltest.h"

using namespace VGACtrls;
using CtlTest::Px;
using CtlTest::R;

namespace {

// Runs Polls polls of a screen's loop, calling Check after each GetInputState.
void Loop(int Polls, const std::function<void(int)>& Check) {
  // Input is read before Check, and the loop then waits for the next tick, so one "wait 1" in a
  // script corresponds to one poll here.
  for (int i = 0; i < Polls; ++i) {
    GetInputState();
    Check(i);
    Platform::WaitTickChange(Platform::Ticks());
  }
}

TButton Button(const TRect& Rect, std::string_view Caption, Char HotKey = 0, Byte Default = 0) {
  TButton b;
  b.Rect = Rect;
  b.Caption = Caption;
  b.HotKey = HotKey;
  b.Default = Default;
  return b;
}

// The bounding box of the pixels of colour C in a rectangle.
struct Box {
  // The start values are inside out, so the first pixel found sets all four sides. If none is
  // found, X1 and Y1 stay 9999 and X2 and Y2 stay -1.
  int X1 = 9999, Y1 = 9999, X2 = -1, Y2 = -1;
};
// Both edges are included, so the width of the result is X2 - X1 + 1.
Box InkBox(int X1, int Y1, int X2, int Y2, Byte C) {
  Box b;
  for (int y = Y1; y <= Y2; ++y)
    for (int x = X1; x <= X2; ++x)
      if (Px(x, y) == C) {
        b.X1 = std::min(b.X1, x);
        b.Y1 = std::min(b.Y1, y);
        b.X2 = std::max(b.X2, x);
        b.Y2 = std::max(b.Y2, y);
      }
  return b;
}

// The corners where a light and a grey edge meet are the telling ones: the left edge owns the
// bottom left corner and the right edge the top right one, in both kinds of frame.
TEST(CtlFrames, RaisedAndSunkenCorners) {
  CtlTest::Start("");
  Rectangle(20, 20, 10, 10, 15);  // corners in any order
  EXPECT_EQ(Px(10, 10), 15);
  EXPECT_EQ(Px(10, 20), 15);
  EXPECT_EQ(Px(20, 10), 7);
  EXPECT_EQ(Px(20, 20), 7);
  EXPECT_EQ(Px(15, 15), 0);
  Rectangle2(10, 30, 20, 40, 15);
  EXPECT_EQ(Px(10, 30), 7);
  EXPECT_EQ(Px(10, 40), 7);
  EXPECT_EQ(Px(20, 30), 15);
  EXPECT_EQ(Px(20, 40), 15);
}

TEST(CtlFrames, ShadowedTextHasAGreyShadowExceptInGrey) {
  CtlTest::Start("");
  OutTextXY(100, 100, "I", 15);
  EXPECT_GT(CtlTest::CountColor(100, 100, 108, 108, 15), 0);
  EXPECT_GT(CtlTest::CountColor(100, 100, 108, 108, 7), 0);
  // The first text left grey shadow pixels, which would be counted with the grey text that
  // follows.
  VGAGraph::ClearBuffer();
  OutTextXY(100, 100, "I", 7);
  // The letter fills rows 100..107 and a shadow would reach row 108, so the search area goes
  // beyond the letter.
  const Box b = InkBox(100, 100, 110, 110, 7);
  EXPECT_LE(b.Y2, 107) << "grey text has no shadow row";
}

TEST(HitTests, InsideOutsideAndDisabled) {
  CtlTest::Start("move 50 50\npress left\nwait 1\n");
  CtlTest::Poll();
  // The mouse stands at (50, 50), the last corner of "in", so edges count as inside; "out" begins
  // one pixel further right.
  const TRect in = R(40, 40, 50, 50), out = R(51, 40, 60, 50), off = R(40, 40, 50, 50, false);
  EXPECT_TRUE(ClickRect(in));
  EXPECT_TRUE(OverRect(in));
  EXPECT_FALSE(ClickRect(out));
  EXPECT_FALSE(ClickRect(off));
  EXPECT_FALSE(OverRect(off));
  EXPECT_TRUE(ClickUnRect(off)) << "a disabled rectangle always gives up the focus";
  EXPECT_TRUE(ClickUnRect(out));
  EXPECT_FALSE(ClickUnRect(in));
}

TEST(HitTests, KeysThatBelongToButtonsTakeTheFocus) {
  CtlTest::Start("key Alt+X\nwait 1\nkey Enter\nwait 1\nkey Esc\nwait 1\n");
  const TRect r = R(10, 10, 20, 20);
  // Key and default flag are set by hand in place of a shown button. No mouse button is pressed,
  // so the three answers depend on the keys alone.
  HotKeys.set(GetAltKey('X'));
  // The value 2 stands for a default button that answers Enter. Esc is not covered by it, which is
  // why the third poll expects false.
  DefKeys = 2;
  CtlTest::Poll();
  EXPECT_TRUE(ClickUnRect(r));
  CtlTest::Poll();
  EXPECT_TRUE(ClickUnRect(r)) << "Enter with a default button";
  CtlTest::Poll();
  EXPECT_FALSE(ClickUnRect(r)) << "Esc without a button answering it";
}

TEST(ButtonShow, CaptionLinesAreCentred) {
  struct Case {
    std::string Caption;
    int Lines;
  };
  for (const Case& c : {Case{"AB", 1}, Case{"AB\rCD", 2}}) {
    CtlTest::Start("");
    // The corners are given in reverse, and the checks after ShowButton expect it to have put them
    // in order in the button itself.
    TButton b = Button(R(429, 259, 330, 240), c.Caption);
    ShowButton(b);
    EXPECT_EQ(int{b.Rect.X1}, 330);  // copied: the packed field binds to no reference
    EXPECT_EQ(int{b.Rect.Y2}, 259);
    EXPECT_EQ(Px(330, 240), 14) << "enabled frame";
    EXPECT_EQ(Px(429, 259), 7);
    // A caption line is 8 pixels high, so one line starts at (240 + 259 + 1 - 8) / 2 = 246 and two
    // lines at (240 + 259 + 1 - 16) / 2 = 242.
    const int top = c.Lines == 1 ? 246 : 242;
    const Box white = InkBox(331, 241, 428, 258, 15);
    EXPECT_GE(white.Y1, top);
    EXPECT_LE(white.Y2, top + 8 * c.Lines - 1);
    // Two letters are 16 pixels wide, which centres them on x 372..387.
    EXPECT_GE(white.X1, 372);
    EXPECT_LE(white.X2, 387);
    // Each line must leave ink in its own band of 8 rows, so two lines drawn over each other would
    // fail.
    if (c.Lines == 2) {
      EXPECT_GT(CtlTest::CountColor(331, 242, 428, 249, 15), 0);
      EXPECT_GT(CtlTest::CountColor(331, 250, 428, 257, 15), 0);
    }
  }
}

TEST(ButtonShow, RaceGameCopyFillsTheInsideAndShiftsTheCaption) {
  Box boxes[2];
  int i = 0;
  for (Rtl::TProgram copy : {Rtl::TProgram::Editor, Rtl::TProgram::Game}) {
    CtlTest::Start("", copy);
    // Colour 3 is laid down first to show whether the button paints over its inside. That area has
    // 98 * 18 = 1764 pixels, so well over 1000 are left when only the caption is drawn on it.
    VGAGraph::Bar(330, 240, 429, 259, 3);
    TButton b = Button(R(330, 240, 429, 259), "AB");
    ShowButton(b);
    boxes[i] = InkBox(331, 241, 428, 258, 15);
    const int kept = CtlTest::CountColor(331, 241, 428, 258, 3);
    if (copy == Rtl::TProgram::Game)
      EXPECT_EQ(kept, 0);
    else
      EXPECT_GT(kept, 1000);
    ++i;
  }
  // The caption moves one pixel to the right and stays on the same row.
  EXPECT_EQ(boxes[1].X1, boxes[0].X1 + 1);
  EXPECT_EQ(boxes[1].Y1, boxes[0].Y1);
}

TEST(ButtonShow, ColourPrefixAndLimitsOfItsValues) {
  struct Case {
    Byte Frame, Text;
    Byte WantFrame, WantText;
  };
  // The text colour 20 is replaced by 15 and the frame colour 17 by 14, while the values up to 15
  // are used as given.
  for (const Case& c : {Case{12, 20, 12, 15}, Case{14, 14, 14, 14}, Case{17, 10, 14, 10}}) {
    CtlTest::Start("");
    // Built from a list of characters, as the leading zero byte would end an ordinary C string at
    // once.
    std::string cap = {'\0', static_cast<char>(c.Frame), static_cast<char>(c.Text), 'O', 'K'};
    TButton b = Button(R(100, 100, 199, 119), cap);
    ShowButton(b);
    EXPECT_EQ(b.BorColor, c.WantFrame);
    EXPECT_EQ(Px(100, 100), c.WantFrame);
    EXPECT_GT(CtlTest::CountColor(101, 101, 198, 118, c.WantText), 10);
    // Two letters need at most 16 pixels; drawing the three prefix bytes as well would make the
    // caption wider.
    EXPECT_EQ(InkBox(101, 101, 198, 118, c.WantText).X2 - InkBox(101, 101, 198, 118, c.WantText).X1 + 1 <= 16,
              true)
        << "only the two letters are drawn";
  }
}

TEST(ButtonShow, EnabledButtonsRegisterTheirKeysDisabledOnesDoNot) {
  CtlTest::Start("");
  TButton a = Button(R(0, 0, 50, 20), "A", GetAltKey('A'), 2);
  // This button differs in its default value too: had the disabled one registered, DefKeys would
  // not be exactly 2.
  TButton d = Button(R(60, 0, 110, 20, false), "D", GetAltKey('D'), 1);
  ShowButton(a);
  ShowButton(d);
  EXPECT_TRUE(HotKeys.test(GetAltKey('A')));
  EXPECT_FALSE(HotKeys.test(GetAltKey('D')));
  EXPECT_EQ(DefKeys, 2);
  EXPECT_EQ(Px(60, 0), 7) << "disabled frame";
}

// Polls at which ClickButton was true, for a button at (100, 100)-(199, 119).
std::vector<int> Clicks(const std::string& Script, bool Enabled = true) {
  CtlTest::Start(Script);
  TButton b = Button(R(100, 100, 199, 119, Enabled), "Go", GetAltKey('G'), 2);
  // Its key gives the scripts a way to press another button's hot key; it is shown but not polled.
  TButton other = Button(R(300, 100, 399, 119), "X", GetAltKey('X'));
  // Cleared before the buttons are shown, because ShowButton is what registers their keys, and
  // those of an earlier case must not count.
  HotKeys.reset();
  DefKeys = 0;
  ShowButton(b);
  ShowButton(other);
  std::vector<int> at;
  // Twelve polls outlast the longest script, so a late or repeated click would be recorded too.
  Loop(12, [&](int i) {
    if (ClickButton(b)) at.push_back(i);
  });
  return at;
}

TEST(ButtonCheck, PressAndReleaseInsideAndOutside) {
  struct Case {
    const char* Name;
    std::string Script;
    std::vector<int> Want;
  };
  // Want lists poll numbers counted from 0. In the first case the press is seen at poll 0 and,
  // after "wait 2", the release at poll 2, so the click is expected there and not at the press.
  const Case cases[] = {
      {"inside", "move 150 110\npress left\nwait 2\nrelease left\nwait 1\n", {2}},
      {"released outside", "move 150 110\npress left\nwait 1\nmove 250 110\nwait 1\nrelease left\nwait 1\n", {}},
      {"left and came back", "move 150 110\npress left\nwait 1\nmove 250 110\nwait 1\nmove 150 110\nwait 1\n"
                             "release left\nwait 1\n", {3}},
      {"pressed outside, released inside", "move 250 110\npress left\nwait 1\nmove 150 110\nwait 1\n"
                                           "release left\nwait 1\n", {}},
      {"right press outside cancels", "move 150 110\npress left\nwait 1\nmove 250 110\npress right\nwait 1\n"
                                      "release right\nmove 150 110\nwait 1\nrelease left\nwait 1\n", {}},
      {"hot key", "wait 2\nkey Alt+G\nwait 2\n", {2}},
      {"default key", "wait 1\nkey Enter\nwait 2\n", {1}},
      {"other button's key cancels", "move 150 110\npress left\nwait 1\nkey Alt+X\nwait 1\nrelease left\nwait 1\n",
       {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Clicks(c.Script), c.Want) << c.Name;
  // The script tries both ways in, the button's own hot key and a full press and release inside
  // it.
  EXPECT_EQ(Clicks("wait 1\nkey Alt+G\nwait 1\nmove 150 110\npress left\nwait 1\nrelease left\nwait 1\n", false),
            std::vector<int>{})
      << "a disabled button never clicks";
}

TEST(ButtonCheck, HeldButtonLooksPressedUntilReleased) {
  CtlTest::Start("move 150 110\npress left\nwait 1\nmove 250 110\nwait 1\nrelease left\nwait 2\n");
  TButton b = Button(R(100, 100, 199, 119), "Go");
  ShowButton(b);
  std::vector<Byte> corner;  // top-left corner: grey while sunken
  std::vector<Byte> clicked;
  // The press comes at poll 0, the mouse leaves at poll 1 and the button is released outside at
  // poll 2. Clicked stays 2 while held, even off the button, is 1 for the poll of the release and
  // then 0; the frame is sunken only during the 2s.
  Loop(4, [&](int) {
    CheckButton(b);
    corner.push_back(Px(100, 100));
    clicked.push_back(b.Clicked);
  });
  EXPECT_EQ(clicked, (std::vector<Byte>{2, 2, 1, 0}));
  EXPECT_EQ(corner, (std::vector<Byte>{7, 7, 14, 14}));
}

TEST(TextButton, ImageCaptionIsDrawnCentredAndAMissingFileShowsAQuestionMark) {
  CtlTest::Start("");
  int h = -1;
  ASSERT_EQ(Platform::FileCreate("icon.img", h), 0);
  // Width 3 and height 2, then the six pixels row by row. Each has its own colour, so a swapped
  // row or column would show.
  const Byte img[] = {3, 2, 1, 2, 3, 4, 5, 6};
  std::uint32_t put = 0;
  Platform::FileWrite(h, img, sizeof img, put);
  Platform::FileClose(h);
  TButton b = Button(R(100, 100, 119, 109), "@icon.img");
  ShowTextButton(b);
  // top-left at ((100 + 119 + 1 - 3) div 2, (100 + 109 + 1 - 2) div 2) = (108, 104)
  EXPECT_EQ(Px(108, 104), 1);
  EXPECT_EQ(Px(110, 104), 3);
  EXPECT_EQ(Px(108, 105), 4);
  EXPECT_EQ(Px(110, 105), 6);
  // Exactly the six image pixels are set, so neither a frame nor the file name is drawn.
  EXPECT_EQ(CtlTest::Ink(100, 100, 119, 109), 6);
  // The image was written to disk for this test and is removed again.
  Platform::FileErase("icon.img");

  // Without this the pixels of the first image would still be in the rectangle.
  VGAGraph::ClearBuffer();
  TButton m = Button(R(100, 100, 119, 109), "@missing.img");
  ShowTextButton(m);
  EXPECT_GT(CtlTest::CountColor(100, 100, 119, 109, 15), 0) << "the caption ? instead";
}

TEST(CheckBoxes, MouseAndSpace) {
  // Box at (100, 100)-(250, 117): the square's press area is x 103..111, y 105..113.
  struct Case {
    const char* Name;
    std::string Script;
    bool Selected, Checked;
  };
  // In the last case the first space switches the box on and the second comes after the focus has
  // gone. Had the box taken it, Checked would be false again.
  const Case cases[] = {
      {"press on the square focuses and toggles", "move 105 108\npress left\nwait 1\nrelease left\nwait 1\n", true,
       true},
      {"press on the caption only focuses", "move 180 108\npress left\nwait 1\nrelease left\nwait 1\n", true, false},
      {"space without focus", "key Space\nwait 2\n", false, false},
      {"focus, then space", "move 180 108\npress left\nwait 1\nrelease left\nwait 1\nkey Space\nwait 2\n", true, true},
      {"focus, space, press elsewhere, space",
       "move 180 108\npress left\nwait 1\nrelease left\nkey Space\nwait 1\nmove 400 400\npress left\nwait 1\n"
       "release left\nkey Space\nwait 2\n",
       false, true},
  };
  for (const Case& c : cases) {
    CtlTest::Start(c.Script);
    TCheckBox box;
    box.Rect = R(100, 100, 250, 117);
    box.Caption = "Check";
    ShowBox(box);
    // More polls than the longest script needs, so the state is checked after all its input.
    Loop(6, [&](int) { CheckBox(box); });
    EXPECT_EQ(box.Selected, c.Selected) << c.Name;
    EXPECT_EQ(box.Checked, c.Checked) << c.Name;
    // The area lies inside the square's left edge at x 103 and ends before the caption, so any ink
    // in it belongs to the mark.
    const int markInk = CtlTest::Ink(104, 105, 113, 113);
    EXPECT_EQ(markInk > 0, c.Checked) << c.Name << ": the mark shows the state";
  }
}

TEST(CheckBoxes, FocusedBoxDrawsCaptionAndMarkInYellow) {
  CtlTest::Start("move 105 108\npress left\nwait 1\n");
  TCheckBox box;
  box.Rect = R(100, 100, 250, 117);
  box.Caption = "Check";
  ShowBox(box);
  // Grey at the top left and white at the bottom right is the sunken frame.
  EXPECT_EQ(Px(100, 100), 7);
  EXPECT_EQ(Px(250, 117), 15);
  EXPECT_EQ(Px(103, 103), 15) << "the square";
  Loop(1, [&](int) { CheckBox(box); });
  // The caption starts to the right of x 116, and the next check covers the inside of the square,
  // so each part must turn yellow by itself.
  EXPECT_GT(CtlTest::CountColor(116, 105, 160, 113, 14), 0);
  EXPECT_GT(CtlTest::CountColor(104, 106, 112, 113, 14), 0);
}

// Edits: each case starts from a text, a position and a mode, then feeds keys to CheckEdit.
struct K {
  // One key press as the input state holds it: a character code, or a scan code for keys without a
  // character. Ch and Sc fill one half and leave the other 0.
  Char Key, Scan;
};
constexpr K Ch(char c) { return {static_cast<Char>(c), 0}; }
constexpr K Sc(Char s) { return {0, s}; }

// Position counts from 1 and names the character behind the cursor, so after the last character it
// is the length plus 1. Inserting "b" into "ac" at 2 gives "abc" and position 3.
TEST(Edits, EveryKeyInInsertAndOverwriteMode) {
  struct Case {
    const char* Name;
    const char* Text;
    int Pos, MaxLen;
    TEditMode Mode;
    bool Over;
    std::vector<K> Keys;
    const char* Want;
    int WantPos;
  };
  // Overwriting at position 8 of a full text replaces a character and is allowed, while position 9
  // would add a ninth and is refused. The last case does the same at 31 characters, where the
  // position reaches 32.
  const Case cases[] = {
      {"typing at the end", "", 1, 8, emAll, false, {Ch('a'), Ch(' '), Ch('c')}, "a c", 4},
      {"insert in the middle", "ac", 2, 8, emAll, false, {Ch('b')}, "abc", 3},
      {"MaxLen refuses a ninth", "12345678", 9, 8, emAll, false, {Ch('9')}, "12345678", 9},
      {"MaxLen refuses in the middle", "12345678", 3, 8, emAll, false, {Ch('9')}, "12345678", 3},
      {"overwrite replaces", "12345678", 1, 8, emAll, true, {Ch('x'), Ch('y')}, "xy345678", 3},
      {"overwrite at 8 still replaces", "12345678", 8, 8, emAll, true, {Ch('x')}, "1234567x", 9},
      {"overwrite at 9 refuses", "12345678", 9, 8, emAll, true, {Ch('x')}, "12345678", 9},
      {"overwrite appends", "ab", 3, 8, emAll, true, {Ch('c')}, "abc", 4},
      {"file mode drops dot and space", "", 1, 8, emFile, false, {Ch('a'), Ch('.'), Ch(' '), Ch('b'), Ch('_')},
       "ab_", 4},
      {"file mode takes Cyrillic but not yo", "", 1, 8, emFile, false, {{0xA0, 0}, {0xF1, 0}, {0xEF, 0}},
       "\xA0\xEF", 3},
      {"int mode takes digits only", "", 1, 8, emInt, false, {Ch('1'), Ch('a'), Ch('-'), Ch('2')}, "12", 3},
      {"Del in the middle", "abc", 2, 8, emAll, false, {Sc(skDel)}, "ac", 2},
      {"Del at the end", "abc", 4, 8, emAll, false, {Sc(skDel)}, "abc", 4},
      {"Backspace", "abc", 3, 8, emAll, false, {Ch(8)}, "ac", 2},
      {"Backspace at the start", "abc", 1, 8, emAll, false, {Ch(8)}, "abc", 1},
      {"Left and Up stop at 1", "abc", 2, 8, emAll, false, {Sc(skLeft), Sc(skUp), Sc(skLeft)}, "abc", 1},
      {"Right and Down stop after the end", "abc", 3, 8, emAll, false, {Sc(skRight), Sc(skDown), Sc(skRight)},
       "abc", 4},
      {"Home and End", "abc", 2, 8, emAll, false, {Sc(skEnd)}, "abc", 4},
      {"Ctrl+Left", "abc", 3, 8, emAll, false, {Sc(skCtrlLeft)}, "abc", 1},
      {"Ctrl+Right", "abc", 1, 8, emAll, false, {Sc(skCtrlRight)}, "abc", 4},
      {"Home", "abc", 3, 8, emAll, false, {Sc(skHome), Ch('x')}, "xabc", 2},
      {"full-length text", "abcdefghijklmnopqrstuvwxyz01234", 32, 31, emAll, false, {Ch('!')},
       "abcdefghijklmnopqrstuvwxyz01234", 32},
  };
  for (const Case& c : cases) {
    CtlTest::Start("");
    TEdit e;
    e.Rect = R(100, 100, 300, 115);
    e.Caption = c.Text;
    e.Position = static_cast<Byte>(c.Pos);
    e.MaxLen = static_cast<Byte>(c.MaxLen);
    e.Mode = c.Mode;
    e.Selected = true;
    // A global, so it is set for each case; otherwise the mode of the case before would carry
    // over.
    OverWrite = c.Over;
    ShowEdit(e);
    // The keys go straight into the global input state, without GetInputState. Both halves are
    // written each time, so nothing of the previous key remains.
    for (const K& k : c.Keys) {
      Key = k.Key;
      ScanKey = k.Scan;
      CheckEdit(e);
    }
    EXPECT_EQ(e.Caption.Str(), std::string(c.Want)) << c.Name;
    EXPECT_EQ(e.Position, c.WantPos) << c.Name;
    EXPECT_TRUE(e.Selected) << c.Name;
  }
}

TEST(Edits, KeysAreIgnoredWithoutFocusAndEnterTakesIt) {
  CtlTest::Start("");
  TEdit e;
  e.Rect = R(100, 100, 300, 115);
  e.Caption = "ab";
  e.Position = 3;
  ShowEdit(e);
  Key = 'x';
  CheckEdit(e);
  EXPECT_EQ(e.Caption.Str(), "ab");
  e.Selected = true;
  // Period drives the blinking, and 0 falls in its visible part.
  Period = 0;
  Key = 0;
  CheckEdit(e);
  // Text starts 4 pixels inside the edit and a cell is 8 wide, so position 3 is at 100 + 4 + 2 * 8
  // = 120.
  EXPECT_EQ(CtlTest::CountColor(120, 112, 127, 112, 15), 8) << "cursor under position 3";
  Key = kEnter;
  CheckEdit(e);
  EXPECT_FALSE(e.Selected);
  // The same cell, x 120..127, now over both cursor rows.
  EXPECT_EQ(CtlTest::Ink(100 - 4 + 24, 112, 100 + 3 + 24, 113), 0) << "cursor hidden";
}

// Row12 and Row13 are the lit pixels expected in the cell's two cursor rows. Inserting shows one
// line, overwriting a line two pixels thick, and with Period at 8 or 31 the cursor is hidden.
TEST(Edits, CursorShapeAndBlink) {
  struct Case {
    bool Over;
    Byte Period;
    int Row12, Row13;
  };
  for (const Case& c : {Case{false, 0, 8, 0}, Case{true, 0, 8, 8}, Case{true, 8, 0, 0}, Case{false, 31, 0, 0}}) {
    CtlTest::Start("");
    TEdit e;
    e.Rect = R(100, 100, 300, 115);
    e.Caption = "ab";
    e.Position = 1;
    e.Selected = true;
    OverWrite = c.Over;
    Period = c.Period;
    VGAGraph::HorLine(100, 120, 113, 15);  // the insert cursor clears its second row
    ShowCur(e, true);
    EXPECT_EQ(CtlTest::CountColor(104, 112, 111, 112, 15), c.Row12);
    if (c.Period == 0) { EXPECT_EQ(CtlTest::CountColor(104, 113, 111, 113, 15), c.Row13); }
  }
}

TEST(Edits, DeletingClearsTheTailAndClicksPlaceTheCursor) {
  CtlTest::Start(
      "move 106 105\npress left\nwait 1\nrelease left\nwait 1\n"
      "move 290 105\npress left\nwait 1\nrelease left\nwait 1\n"
      "move 500 105\npress left\nwait 1\nrelease left\nwait 1\n");
  TEdit e;
  e.Rect = R(100, 100, 300, 115);
  e.Caption = "abc";
  e.Position = 2;
  ShowEdit(e);
  std::vector<int> pos;
  std::vector<bool> sel;
  Loop(6, [&](int i) {
    CheckEdit(e);
    // Presses fall on the even polls and releases on the odd ones, so a position is noted once for
    // each click.
    if (i % 2 == 0) {
      pos.push_back(e.Position);
      sel.push_back(e.Selected);
    }
  });
  // x 106 lies in the first cell and gives position 1; x 290 is beyond the text and gives 4, just
  // after "abc"; x 500 is outside the edit, which loses the focus but keeps its position.
  EXPECT_EQ(pos, (std::vector<int>{1, 4, 4}));
  EXPECT_EQ(sel, (std::vector<bool>{true, true, false}));
  // Makes sure that there is something to clear before the deletion is tested.
  EXPECT_GT(CtlTest::Ink(120, 103, 128, 111), 0) << "third character";
  e.Selected = true;
  e.Position = 3;
  Key = 0;
  ScanKey = skDel;
  CheckEdit(e);
  EXPECT_EQ(e.Caption.Str(), "ab");
  EXPECT_EQ(CtlTest::Ink(120, 103, 128, 111), 0) << "the old third cell is cleared";
}

// A group of six buttons in two rows of three.
struct Group6 {
  TButtonGroup G;
  // CRight and CDown are the index steps of the arrow keys and match the layout here: from button
  // 1, Down leads to 1 + 3 = 4, the one right below it. Button 5 lands at (220, 130)-(270, 150).
  explicit Group6(int Index) {
    G.Enabled = true;
    G.Selected = true;
    G.CRight = 1;
    G.CDown = 3;
    G.Index = static_cast<Integer>(Index);
    SetSizeGroup(G, 6);
    for (int i = 0; i < 6; ++i) {
      TButton& b = *G.Buttons[i];
      b = TButton();
      b.Caption = std::string(1, static_cast<char>('0' + i));
      b.HotKey = GetAltKey(static_cast<Char>('0' + i));
      b.Rect = R(100 + 60 * (i % 3), 100 + 30 * (i / 3), 150 + 60 * (i % 3), 120 + 30 * (i / 3));
    }
  }
  // The buttons live on the program's heap, and setting the size to 0 gives them back; the memory
  // test below relies on it.
  ~Group6() { SetSizeGroup(G, 0); }
};

TEST(Groups, ArrowKeysWrapAndStepOverDisabledButtons) {
  struct Case {
    const char* Name;
    int From;
    Char Scan;
    std::vector<int> Disabled;
    int Want;
  };
  // Steps wrap around the six buttons: 5 + 1 becomes 0, 1 - 3 becomes 4 and 4 + 3 becomes 1. A
  // disabled target is passed by repeating the same step.
  const Case cases[] = {
      {"Right from 5 wraps to 0", 5, skRight, {}, 0},
      {"Up from 1 wraps to 4", 1, skUp, {}, 4},
      {"Down from 4 wraps to 1", 4, skDown, {}, 1},
      {"Left from 0 wraps to 5", 0, skLeft, {}, 5},
      {"disabled button stepped over", 0, skRight, {1}, 2},
      {"two disabled in a row", 0, skRight, {1, 2, 3}, 4},
      {"no enabled button keeps the index", 2, skRight, {0, 1, 2, 3, 4, 5}, 2},
  };
  for (const Case& c : cases) {
    CtlTest::Start("");
    Group6 g(c.From);
    for (int d : c.Disabled) g.G.Buttons[d]->Rect.Enabled = false;
    ShowGroup(g.G);
    Key = 0;
    ScanKey = c.Scan;
    CheckGroup(g.G);
    EXPECT_EQ(g.G.Index, c.Want) << c.Name;
    // Expected for the last case as well, where the index does not change.
    EXPECT_TRUE(g.G.Clicked) << c.Name;
  }
}

TEST(Groups, PressChoosesAtOnceAndPressElsewhereTakesTheFocus) {
  // Polls 0 and 1 press and release on button 5, polls 2 and 3 do so away from the group, and poll
  // 4 sends the hot key of button 1.
  CtlTest::Start("move 230 140\npress left\nwait 1\nrelease left\nwait 1\nmove 600 400\npress left\nwait 1\n"
                 "release left\nwait 1\nkey Alt+1\nwait 1\n");
  Group6 g(0);
  g.G.Selected = false;
  HotKeys.reset();
  ShowGroup(g.G);
  std::vector<int> index;
  std::vector<bool> selected, clicked;
  Loop(5, [&](int) {
    CheckGroup(g.G);
    index.push_back(g.G.Index);
    selected.push_back(g.G.Selected);
    clicked.push_back(g.G.Clicked);
  });
  // The index changes with the press at poll 0, unlike a single button, which waits for the
  // release. A press elsewhere takes the focus but not the choice, and the hot key brings the
  // focus back.
  EXPECT_EQ(index, (std::vector<int>{5, 5, 5, 5, 1}));
  EXPECT_EQ(selected, (std::vector<bool>{true, true, false, false, true}));
  // Clicked holds for the one poll in which a choice is made.
  EXPECT_EQ(clicked, (std::vector<bool>{true, false, false, false, true}));
  // Button 1 was chosen last and its corner is at (160, 100).
  EXPECT_EQ(Px(100 + 60, 100), 7) << "the chosen button is sunken";
  EXPECT_EQ(Px(100, 100), 15) << "the others raised";
  EXPECT_EQ(Px(150 + 60, 120), 14) << "focused choice in yellow";
}

TEST(Groups, DisabledGroupDisablesItsButtonsAndSizeChangesReleaseMemory) {
  CtlTest::Start("");
  // Measured before the inner block, whose end destroys the group, so the last check sees the heap
  // after the release.
  const Longint before = Rtl::MemAvail();
  {
    Group6 g(0);
    EXPECT_LT(Rtl::MemAvail(), before);
    g.G.Enabled = false;
    // Showing the group hands its disabled state down to the buttons, which were enabled until
    // then.
    ShowGroup(g.G);
    for (int i = 0; i < 6; ++i) EXPECT_FALSE(g.G.Buttons[i]->Rect.Enabled);
    EXPECT_EQ(Px(100, 100), 7);
    // The group still has Selected set, so it is the disabled state alone that must stop the key.
    ScanKey = skRight;
    CheckGroup(g.G);
    EXPECT_EQ(g.G.Index, 0);
    // Shrinking keeps the first three buttons and clears the pointers of those given up.
    SetSizeGroup(g.G, 3);
    EXPECT_EQ(g.G.Count, 3);
    EXPECT_EQ(g.G.Buttons[3], nullptr);
  }
  EXPECT_EQ(Rtl::MemAvail(), before);
}

// A button record takes the system's 45 bytes on the heap: ten buttons cost 450, not 460.
TEST(Groups, TenButtonsTakeTenRecordsOfSB) {
  TButtonGroup g;
  const Rtl::Longint before = Rtl::MemAvail();
  SetSizeGroup(g, 10);
  // Each record must be charged at exactly SB bytes, without rounding up.
  EXPECT_EQ(before - Rtl::MemAvail(), 10 * SB);
  SetSizeGroup(g, 0);
  EXPECT_EQ(Rtl::MemAvail(), before);
}

TEST(TrackBars, MouseMapsPixelsToValues) {
  struct Case {
    int X, Want;
  };
  // The values run from x 215 to x 424, five pixels inside the bar's ends. For x 320, 105 of 209
  // pixels over 98 steps is about 49, and with Min 1 that gives 50. The last two lie outside the
  // bar and must stop at Min and Max.
  for (const Case c : {Case{215, 1}, Case{424, 99}, Case{320, 50}, Case{100, 1}, Case{600, 99}}) {
    // The press is always on the bar; the move comes in the next poll with the button still down.
    CtlTest::Start("move 300 110\npress left\nwait 1\nmove " + std::to_string(c.X) + " 110\nwait 1\n");
    TTrackBar t;
    t.Rect = R(210, 100, 429, 119);
    t.Min = 1;
    t.Max = 99;
    t.Position = 10;
    ShowTrackBar(t, true);
    Loop(2, [&](int) { CheckTrackBar(t); });
    EXPECT_EQ(t.Position, c.Want) << "x " << c.X << ": the drag follows the mouse beyond the bar";
    EXPECT_TRUE(t.Selected);
  }
}

TEST(TrackBars, SliderPlaceAndKeys) {
  CtlTest::Start("");
  TTrackBar t;
  t.Rect = R(210, 100, 429, 119);
  t.Min = 1;
  t.Max = 99;
  t.Position = 50;
  t.Color = 15;
  ShowTrackBar(t, true);
  // White on the left and grey on the right make a raised slider, here 7 pixels wide and near the
  // middle of the bar for the value 50.
  EXPECT_EQ(Px(316, 102), 15);
  EXPECT_EQ(Px(322, 102), 7);
  EXPECT_EQ(Px(316, 117), 15);
  EXPECT_EQ(Px(322, 117), 7);
  EXPECT_EQ(Px(210, 100), 7) << "sunken frame";
  t.Selected = true;
  struct Step {
    Char Scan;
    int Want;
  };
  // Each step starts from the value the one before left, so the order matters. A page is 8, as
  // from 51 to 59, and the keys repeated at either end must not go past 1 or 99.
  for (const Step s : {Step{skRight, 51}, Step{skDown, 52}, Step{skLeft, 51}, Step{skPageDown, 59},
                       Step{skEnd, 99}, Step{skRight, 99}, Step{skPageDown, 99}, Step{skCtrlLeft, 1},
                       Step{skUp, 1}, Step{skPageUp, 1}, Step{skCtrlRight, 99}, Step{skHome, 1}}) {
    ScanKey = s.Scan;
    CheckTrackBar(t);
    EXPECT_EQ(t.Position, s.Want) << int(s.Scan);
  }
  // Compares the white pixels of the whole inside with those around the slider; a difference would
  // mean that an earlier slider was not erased.
  EXPECT_EQ(CtlTest::CountColor(211, 102, 428, 117, 15), CtlTest::CountColor(211, 102, 221, 117, 15))
      << "only the slider at the left end is left";
}

// With Min equal to Max there is no range to map pixels to. The press must still take the focus
// and leave the value alone.
TEST(TrackBars, BarWithoutRangeIsNotDragged) {
  CtlTest::Start("move 300 110\npress left\nwait 2\n");
  TTrackBar t;
  t.Rect = R(210, 100, 429, 119);
  t.Min = 5;
  t.Max = 5;
  t.Position = 5;
  ShowTrackBar(t, true);
  Loop(2, [&](int) { CheckTrackBar(t); });
  EXPECT_EQ(t.Position, 5);
  EXPECT_TRUE(t.Selected);
}

}  // namespace
