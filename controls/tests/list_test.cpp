// The scrolling list: geometry, scrolling by keys, arrows, track and thumb, choosing rows, and
// the item operations.
#include <algorithm>
#include <functional>
#include <vector>

#include "ctltest.h"

using namespace VGACtrls;
using CtlTest::Px;
using CtlTest::R;

namespace {

// Builds lists, feeds them keys or scripted mouse sessions, and checks both the list's fields and
// the pixels drawn. Fixture supplies a filled, shown list and frees its items at the end; Loop
// polls the input once per timer tick and lets its callback run CheckList. The key tests skip the
// poll and write ScanKey themselves. The numbers for the common rectangle, 100 pixels high, follow
// from rows that are 8 pixels high, start 11 below the top edge and have 86 pixels to show in.
TShortString S(const std::string& T) { return TShortString(std::string_view(T)); }

void Loop(int Polls, const std::function<void(int)>& Check) {
  for (int i = 0; i < Polls; ++i) {
    // The poll comes first because Check looks at the edges and keys of this very poll.
    GetInputState();
    Check(i);
    Platform::WaitTickChange(Platform::Ticks());
  }
}

// A list at (100, 100)-(299, 200) (height 100) with Count items "item0".."itemN".
struct Fixture {
  TList L;
  explicit Fixture(int Count, bool Focus = true) {
    L.Rect = R(100, 100, 299, 200);
    L.Caption = "Caption";
    L.Selected = Focus;
    for (int i = 0; i < Count; ++i) AddList(L, S("item" + std::to_string(i)));
    ShowList(L);
  }
  // TList has no destructor, so without this call the heap blocks of the items would leak.
  ~Fixture() { ClearList(L); }
};

// Rows whose text shows: the first pixel row of each 8-pixel row with ink in the row area.
int VisibleRows(const TList& L) {
  int rows = 0;
  // For a list from 100 to 200 this tries y = 111, 119 and so on up to 183, ten rows in all.
  for (int y = L.Rect.Y1 + 11; y < L.Rect.Y2 - 10; y += 8)
    rows += CtlTest::Ink(L.Rect.X1 + 4, y, L.Rect.X1 + 60, y + 7) > 0;
  return rows;
}

TEST(ListGeometry, TwentyItemsInHeightHundred) {
  CtlTest::Start("");
  Fixture f(20);
  // 20 rows of 8 pixels make 160; 86 fit, which leaves 74 to scroll.
  EXPECT_EQ(f.L.MaxShY, 74);
  EXPECT_EQ(f.L.SizeOfSpl, 31);
  EXPECT_EQ(VisibleRows(f.L), 10);
  EXPECT_EQ(Px(100, 103), 7) << "sunken frame";
  EXPECT_EQ(Px(299, 200), 15);
  EXPECT_EQ(Px(299 - 16, 150), 15) << "scroll bar column";
  EXPECT_EQ(Px(299 - 14, 121), 15) << "thumb at the top of the track";
  EXPECT_EQ(Px(299 - 3, 152), 7) << "its bottom row, 31 pixels further";
  EXPECT_EQ(Px(299 - 3, 151), 0);
  EXPECT_EQ(Px(299 - 14, 160), 0);
}

// Corners given in either order are put in order before anything is drawn.
TEST(ListGeometry, SwappedCornersAreOrdered) {
  CtlTest::Start("");
  TList L;
  L.Rect = R(299, 200, 100, 100);
  for (int i = 0; i < 20; ++i) AddList(L, S("item" + std::to_string(i)));
  ShowList(L);
  EXPECT_EQ(int{L.Rect.X1}, 100);
  EXPECT_EQ(int{L.Rect.Y2}, 200);
  EXPECT_EQ(L.MaxShY, 74);
  EXPECT_EQ(VisibleRows(L), 10);
  EXPECT_EQ(Px(299, 200), 15);
  ClearList(L);
}

TEST(ListGeometry, FewItemsHaveNoScrollBar) {
  struct Case {
    int Count, MaxShY, Spl;
  };
  // Ten rows need 80 pixels and fit into 86, eleven need 88 and leave 2, and 200 leave 1600 - 86 =
  // 1514. The thumb shrinks from 61 to 11 meanwhile.
  for (const Case c : {Case{0, 0, 61}, Case{1, 0, 61}, Case{10, 0, 61}, Case{11, 2, 59}, Case{200, 1514, 11}}) {
    CtlTest::Start("");
    Fixture f(c.Count, false);
    EXPECT_EQ(f.L.MaxShY, c.MaxShY) << c.Count;
    EXPECT_EQ(f.L.SizeOfSpl, c.Spl) << c.Count;
    if (c.MaxShY == 0) { EXPECT_EQ(CtlTest::Ink(299 - 16, 110, 299 - 2, 190), 0) << c.Count; }
  }
}

TEST(ListKeys, PageAndArrowKeys) {
  struct Step {
    Char Scan;
    int ShY, Index;
  };
  CtlTest::Start("");
  Fixture f(20);
  f.L.Index = 0;
  // A page is nine rows, or 72 pixels. The second Page Down would reach 144 and stops at MaxShY
  // 74, though Index still moves on to 18; Page Up then gives 74 - 72 = 2.
  const Step steps[] = {
      {skUp, 0, 0},          {skPageDown, 72, 9},     {skPageDown, 74, 18},   {skDown, 74, 19},
      {skDown, 74, 19},      {skPageUp, 2, 10},       {skCtrlPageUp, 0, 0},   {skCtrlPageDown, 74, 19},
      {skCtrlPageUp, 0, 0},
  };
  for (const Step& s : steps) {
    ScanKey = s.Scan;
    CheckList(f.L);
    EXPECT_EQ(f.L.ShY, s.ShY) << int(s.Scan);
    EXPECT_EQ(f.L.Index, s.Index) << int(s.Scan);
  }
  // Down along the rows scrolls by a row when the current one leaves the band.
  for (int i = 0; i < 10; ++i) {
    ScanKey = skDown;
    CheckList(f.L);
  }
  EXPECT_EQ(f.L.Index, 10);
  // Row 10 ends at pixel 88, only 2 beyond the band, yet the list moves by a whole row of 8.
  EXPECT_EQ(f.L.ShY, 8);
}

TEST(ListMouse, ThumbDragFollowsTheMouse) {
  // Thumb rows 121..152; grabbed 9 pixels below its top; track range D = 30.
  CtlTest::Start("move 291 130\npress left\nwait 1\nmove 291 145\nwait 1\nmove 291 160\nwait 1\n"
                 "move 291 20\nwait 1\nrelease left\nwait 1\n");
  Fixture f(20);
  std::vector<int> shy;
  Loop(4, [&](int) {
    CheckList(f.L);
    shy.push_back(f.L.ShY);
  });
  // Moving 15 of the 30 track pixels scrolls 15 * 74 / 30 = 37, moving all 30 gives 74, and y =
  // 20, above the list, is held at 0.
  EXPECT_EQ(shy, (std::vector<int>{0, 37, 74, 0}));
  EXPECT_EQ(f.L.WhereCl, 3);
  EXPECT_EQ(f.L.BegSplY, 9);
}

TEST(ListMouse, TrackBesideTheThumbAndArrowsScroll) {
  struct Case {
    const char* Name;
    int X, Y, StartShY, Polls;
    int WantShY;
    Byte Where;
  };
  // The thumb starts at 121 for ShY 0 and at 151 for ShY 74, so y = 180 lies below the one and y =
  // 125 above the other. The track scrolls 8 pixels a poll (74 - 2 * 8 = 58), an arrow 1 (10 - 4 =
  // 6).
  const Case cases[] = {
      {"track below the thumb: a row per poll", 291, 180, 0, 3, 24, 3},
      {"track above the thumb", 291, 125, 74, 2, 58, 3},
      {"down arrow: a pixel per poll", 291, 195, 0, 3, 3, 2},
      {"up arrow", 291, 108, 10, 4, 6, 1},
      {"up arrow at the top", 291, 108, 0, 2, 0, 1},
  };
  for (const Case& c : cases) {
    CtlTest::Start("move " + std::to_string(c.X) + " " + std::to_string(c.Y) + "\npress left\nwait 10\n");
    Fixture f(20);
    f.L.ShY = static_cast<Integer>(c.StartShY);
    ShowList(f.L);
    Loop(c.Polls, [&](int) { CheckList(f.L); });
    EXPECT_EQ(f.L.ShY, c.WantShY) << c.Name;
    EXPECT_EQ(f.L.WhereCl, c.Where) << c.Name;
  }
}

TEST(ListMouse, PressedArrowBoxLooksSunken) {
  CtlTest::Start("move 291 195\npress left\nwait 1\nrelease left\nwait 1\n");
  Fixture f(20);
  // A single poll per Loop call lets the pixel be read between press and release.
  Loop(1, [&](int) { CheckList(f.L); });
  EXPECT_EQ(Px(299 - 14, 200 - 14), 7);
  Loop(1, [&](int) { CheckList(f.L); });
  EXPECT_EQ(Px(299 - 14, 200 - 14), 15) << "drawn unpressed again in the next poll";
}

TEST(ListMouse, ChoosingRows) {
  struct Case {
    const char* Name;
    std::string Script;
    int Count;
    bool Focus;
    int WantIndex;
    std::vector<int> DblPolls;  // polls with DblSel >= 0
  };
  const std::string clickRow2 = "move 150 130\npress left\nwait 1\nrelease left\nwait 1\n";
  // Rows count from y = 111, so 130 gives (130 - 111) / 8 = 2 and 140 gives 3. Row 8 is taken
  // although only three items exist, and such an Index means none. The caption line picks row 0,
  // while x = 291 changes nothing even without a scroll bar.
  const Case cases[] = {
      {"a click chooses the row and takes the focus", clickRow2, 20, false, 2, {}},
      {"double click", clickRow2 + clickRow2, 20, true, 2, {2}},
      {"second click on another row", clickRow2 + "move 150 140\npress left\nwait 1\nrelease left\nwait 1\n", 20,
       true, 3, {}},
      {"click below the last item", "move 150 180\npress left\nwait 1\nrelease left\nwait 1\n", 3, true, 8, {}},
      {"click on the caption line", "move 150 105\npress left\nwait 1\nrelease left\nwait 1\n", 20, true, 0, {}},
      {"rightmost pixels without a scroll bar", "move 291 130\npress left\nwait 1\nrelease left\nwait 1\n", 3, true,
       1, {}},
      {"Enter chooses the current row", "key Enter\nwait 1\n", 20, true, 1, {0}},
      {"Enter without focus", "key Enter\nwait 1\n", 20, false, 1, {}},
  };
  for (const Case& c : cases) {
    CtlTest::Start(c.Script);
    DblClTime = 6;
    Fixture f(c.Count, c.Focus);
    // Starting at 1 tells a click that chooses row 0 from one that changes nothing.
    f.L.Index = 1;
    ShowList(f.L);
    std::vector<int> dbl;
    Loop(5, [&](int i) {
      CheckList(f.L);
      // The presses of a double click fall in polls 0 and 2, so DblSel must be set in poll 2 and
      // be -1 again by poll 3.
      if (f.L.DblSel >= 0) {
        dbl.push_back(i);
        EXPECT_EQ(f.L.DblSel, f.L.Index) << c.Name;
      }
    });
    EXPECT_EQ(f.L.Index, c.WantIndex) << c.Name;
    EXPECT_EQ(dbl, c.DblPolls) << c.Name;
  }
}

TEST(ListMouse, InvalidIndexHighlightsNothingAndArrowsOnlyScroll) {
  CtlTest::Start("");
  Fixture f(20);
  // 25 is outside 0..19, so there is no current row to move: the arrows scroll by 8 pixels and
  // leave Index alone.
  f.L.Index = 25;
  ReShowText(f.L);
  EXPECT_EQ(CtlTest::CountColor(102, 111, 103, 190, 15), 0) << "no white bar";
  ScanKey = skDown;
  CheckList(f.L);
  EXPECT_EQ(f.L.Index, 25);
  EXPECT_EQ(f.L.ShY, 8);
  ScanKey = skUp;
  CheckList(f.L);
  EXPECT_EQ(f.L.ShY, 0);
  f.L.Index = 3;
  ReShowText(f.L);
  // Row 3 starts at 111 + 3 * 8 = 135; a strip 2 wide and 9 high, all white, counts 18.
  EXPECT_EQ(CtlTest::CountColor(102, 135, 103, 143, 15), 18) << "the current row's bar";
  EXPECT_EQ(CtlTest::CountColor(102, 111, 103, 134, 15), 0);
}

TEST(ListMouse, ListTooLowForTheThumbIsNotDragged) {
  CtlTest::Start("move 291 125\npress left\nwait 1\nmove 291 140\nwait 2\n");
  TList L;
  L.Rect = R(100, 100, 299, 145);  // height 45: no range for the thumb
  L.Selected = true;
  for (int i = 0; i < 20; ++i) AddList(L, "x");
  ShowList(L);
  const Integer before = L.ShY;
  Loop(3, [&](int) { CheckList(L); });
  EXPECT_EQ(L.ShY, before);
  ClearList(L);
}

TEST(ListItems, SortOrdersByCodeAndIsAPermutation) {
  CtlTest::Start("");
  TList L;
  for (const char* s : {"b", "A", "a"}) AddList(L, s);
  SortList(L, 0, 2);
  std::vector<std::string> got;
  for (int i = 0; i < L.Count; ++i) got.push_back(L.Items[i]->Str());
  EXPECT_EQ(got, (std::vector<std::string>{"A", "a", "b"}));
  ClearList(L);

  std::vector<std::string> texts;
  // The fixed seed repeats the same 300 texts in each run. They have 0 to 4 characters out of six,
  // which makes duplicates and empty texts likely, and two codes above 127 test the unsigned
  // order.
  Rtl::RandSeed = 77;
  for (int i = 0; i < 300; ++i) {
    std::string s;
    const int n = Rtl::Random(5);
    for (int k = 0; k < n; ++k) s += static_cast<char>("aAbB\xA0\x80"[Rtl::Random(6)]);
    texts.push_back(s);
    AddList(L, S(s));
  }
  SortList(L, 0, static_cast<Integer>(L.Count - 1));
  std::vector<std::string> want = texts;
  // Compare as unsigned bytes: CP866 code order.
  std::sort(want.begin(), want.end(), [](const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return Byte(x) < Byte(y); });
  });
  got.clear();
  for (int i = 0; i < L.Count; ++i) got.push_back(L.Items[i]->Str());
  EXPECT_EQ(got, want);
  ClearList(L);
}

TEST(ListItems, SortOfAPartLeavesTheRestAndUsesTheRandomPivot) {
  CtlTest::Start("");
  TList L;
  for (const char* s : {"z", "c", "b", "a", "y"}) AddList(L, s);
  Rtl::RandSeed = 1;
  // Both bounds are inclusive; z and y lie outside them and must stay in place.
  SortList(L, 1, 3);
  EXPECT_NE(Rtl::RandSeed, 1u) << "one draw per partition";
  std::string order;
  for (int i = 0; i < L.Count; ++i) order += L.Items[i]->Str();
  EXPECT_EQ(order, "zabcy");
  Rtl::RandSeed = 1;
  // Sorting draws from the shared random sequence, so a range of one item or none must leave the
  // seed alone.
  SortList(L, 2, 2);
  SortList(L, 3, 1);
  EXPECT_EQ(Rtl::RandSeed, 1u) << "nothing to sort, no draw";
  ClearList(L);
}

TEST(ListItems, CapacityInsertDeleteAndMemory) {
  for (Rtl::TProgram copy : {Rtl::TProgram::Editor, Rtl::TProgram::BlurTool}) {
    CtlTest::Start("", copy);
    const Longint before = Rtl::MemAvail();
    TList L;
    const int cap = copy == Rtl::TProgram::BlurTool ? 256 : 512;
    for (int i = 0; i < cap + 1; ++i) AddList(L, S(std::to_string(i)));
    EXPECT_EQ(L.Count, cap);
    InsList(L, 0, "x");
    EXPECT_EQ(L.Count, cap) << "a full list takes no more";
    // Shows too that the two refused texts took no memory: 512 items of 32 bytes are exactly
    // 16384.
    EXPECT_EQ(before - Rtl::MemAvail(), cap * SS);
    DelList(L, 1, 2);
    EXPECT_EQ(L.Count, cap - 2);
    EXPECT_EQ(L.Items[1]->Str(), "3");
    InsList(L, 1, "new");
    EXPECT_EQ(L.Items[1]->Str(), "new");
    EXPECT_EQ(L.Items[2]->Str(), "3");
    // An insert beyond Count and deletes at Count or -1 are ignored, so the number stays at cap -
    // 2 + 1.
    InsList(L, static_cast<Integer>(L.Count + 1), "after the end");
    DelList(L, static_cast<Integer>(L.Count), 1);
    DelList(L, -1, 1);
    EXPECT_EQ(L.Count, cap - 1);
    DelList(L, static_cast<Integer>(L.Count - 2), 10);  // clipped at the last item
    EXPECT_EQ(L.Count, cap - 3);
    AddList(L, "a text longer than thirty-one characters");
    EXPECT_EQ(L.Items[L.Count - 1]->Length(), 31);
    // ClearList frees the items but keeps Index and ShY; a caller wanting to start at the top must
    // reset them.
    L.Index = 5;
    L.ShY = 16;
    ClearList(L);
    EXPECT_EQ(L.Count, 0);
    EXPECT_EQ(L.Index, 5);
    EXPECT_EQ(L.ShY, 16);
    EXPECT_EQ(Rtl::MemAvail(), before);
  }
}

void MakeFile(const std::string& Name) {
  int h = -1;
  // ASSERT_EQ leaves only this helper; the calling test records the failure and goes on.
  ASSERT_EQ(Platform::FileCreate(Name, h), 0) << Name;
  Platform::FileClose(h);
}

TEST(ListItems, AddFilesTakesLowerCaseNamesWithoutTheDot) {
  CtlTest::Start("");
  Platform::DirMake("LSTTMP");
  MakeFile("LSTTMP\\ONE.MAP");
  MakeFile("LSTTMP\\Two.map");
  MakeFile("LSTTMP\\three.txt");
  Platform::DirMake("LSTTMP\\SUB");
  TList L;
  AddFiles(L, "LSTTMP\\*.*", Rtl::AnyFile);
  std::vector<std::string> names;
  for (int i = 0; i < L.Count; ++i) names.push_back(L.Items[i]->Str());
  // Sorted so that the order in which the directory search returns names does not matter.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"..", "one.map", "sub", "three.txt", "two.map"}));
  ClearList(L);
  // The mask ignores case, so ONE.MAP and Two.map both match.
  AddFiles(L, "LSTTMP\\*.map", 0);
  EXPECT_EQ(L.Count, 2);
  ClearList(L);
  AddFiles(L, "NOFOLDER\\*.*", Rtl::AnyFile);
  EXPECT_EQ(L.Count, 0);
  for (int i = 0; i < 512; ++i) AddList(L, "x");
  AddFiles(L, "LSTTMP\\*.*", Rtl::AnyFile);
  EXPECT_EQ(L.Count, 512);
  ClearList(L);
  // A folder must be empty to be removed: files first, then SUB, then LSTTMP.
  for (const char* f : {"LSTTMP\\ONE.MAP", "LSTTMP\\Two.map", "LSTTMP\\three.txt"}) Platform::FileErase(f);
  Platform::DirRemove("LSTTMP\\SUB");
  Platform::DirRemove("LSTTMP");
}

}  // namespace
