// The input poll through scripted sessions, and the case, layout and Alt-code conversions.
#include <vector>

#include "ctltest.h"

using namespace VGACtrls;
using CtlTest::C;

namespace {

// Plays scripted mouse and keyboard sessions through the input poll and checks the toolkit's
// global input state; the later tests call the conversion and helper functions directly. A poll
// test hands its script to CtlTest::Start, then changes settings such as DblClTime or DelayCom,
// then calls CtlTest::Poll and reads globals like LDown or Key. Edge flags describe the latest
// poll only, so they are read before the next one. The case and layout tests check hand-picked
// pairs first and then sweep all 256 codes.
struct Edge {
  bool LMouse, LDown, LRel;
};

TEST(InputPoll, LeftButtonHeldOverThreePollsGivesOneDownAndOneRelease) {
  CtlTest::Start("move 100 120\npress left\nwait 3\nrelease left\nwait 3\n");
  // One row per poll: press edge, two polls merely held, release edge, and a fifth poll that must
  // be quiet again.
  const std::vector<Edge> want = {
      {true, true, false}, {true, false, false}, {true, false, false}, {false, false, true}, {false, false, false}};
  for (std::size_t i = 0; i < want.size(); ++i) {
    CtlTest::Poll();
    EXPECT_EQ(LMouse, want[i].LMouse) << "poll " << i;
    EXPECT_EQ(LDown, want[i].LDown) << "poll " << i;
    EXPECT_EQ(LRel, want[i].LRel) << "poll " << i;
    EXPECT_FALSE(RMouse || RDown || RRel);
  }
  EXPECT_EQ(Mx, 100);
  EXPECT_EQ(My, 120);
}

TEST(InputPoll, RightButtonEdges) {
  CtlTest::Start("press right\nwait 1\nrelease right\nwait 1\n");
  CtlTest::Poll();
  EXPECT_TRUE(RDown && RMouse && !RRel);
  EXPECT_FALSE(LDown || LMouse);
  CtlTest::Poll();
  EXPECT_TRUE(RRel && !RMouse && !RDown);
}

TEST(InputPoll, DoubleClickWindowIsCountedInPolls) {
  struct Case {
    int Gap;     // polls between the two presses
    bool Double;
  };
  for (const Case c : {Case{2, true}, Case{3, true}, Case{6, true}, Case{7, false}, Case{8, false}}) {
    // The first press falls in poll 0 and the second in poll Gap, as the waits between them add up
    // to 1 + (Gap - 1). Gap 6 equals DblClTime and still counts; 7 is one poll too late.
    const std::string script = "press left\nwait 1\nrelease left\nwait " + std::to_string(c.Gap - 1) +
                               "\npress left\nwait 1\nrelease left\nwait 1\n";
    CtlTest::Start(script);
    DblClTime = 6;
    bool sawDouble = false;
    for (int i = 0; i <= c.Gap + 1; ++i) {
      CtlTest::Poll();
      if (LDblCl) {
        EXPECT_TRUE(LDown) << "a double click comes with a press";
        sawDouble = true;
      }
    }
    EXPECT_EQ(sawDouble, c.Double) << "gap " << c.Gap;
  }
}

TEST(InputPoll, ThirdPressInsideTheWindowIsAlsoADoubleClick) {
  CtlTest::Start(
      "press left\nwait 1\nrelease left\nwait 1\npress left\nwait 1\nrelease left\nwait 1\n"
      "press left\nwait 1\nrelease left\nwait 1\n");
  DblClTime = 6;
  std::vector<bool> dbl;
  for (int i = 0; i < 6; ++i) {
    CtlTest::Poll();
    // The presses come in polls 0, 2 and 4. The second completes a double click and also opens a
    // new window, which makes the third double too.
    if (LDown) dbl.push_back(LDblCl);
  }
  EXPECT_EQ(dbl, (std::vector<bool>{false, true, true}));
}

TEST(InputPoll, DelayKeysAreReportedForSeveralPolls) {
  struct Case {
    const char* Script;
    Byte Com;
    bool InSet;
    int Polls;  // consecutive polls reporting the key
  };
  // A key in DelayScanKeys is reported for DelayCom polls, but DelayCom 0 still gives one poll.
  // Outside the set DelayCom has no effect.
  const Case cases[] = {
      {"key Alt+K\nwait 6\n", 2, true, 2},
      {"key Alt+K\nwait 6\n", 3, true, 3},
      {"key Alt+K\nwait 6\n", 0, true, 1},
      {"key Alt+K\nwait 6\n", 2, false, 1},
      {"key a\nwait 6\n", 2, false, 1},
  };
  for (const Case& c : cases) {
    CtlTest::Start(c.Script);
    DelayCom = c.Com;
    // 'K' - 'A' is 10 and skAltChar[10] is 37.
    if (c.InSet) DelayScanKeys.set(skAltChar['K' - 'A']);
    int reported = 0;
    for (int i = 0; i < 6; ++i) {
      CtlTest::Poll();
      if (Key != 0 || ScanKey != 0) {
        ++reported;
        EXPECT_EQ(reported, i + 1) << "the polls are consecutive";
      }
    }
    EXPECT_EQ(reported, c.Polls) << c.Script << " DelayCom " << int(c.Com);
  }
}

TEST(InputPoll, SecondKeyTypedBetweenPollsIsLost) {
  // No wait separates the keys, so both are pending at the first poll. It reports 'a' and drops
  // 'b' instead of keeping it for the next poll.
  CtlTest::Start("key a\nkey b\nwait 3\n");
  CtlTest::Poll();
  EXPECT_EQ(Key, 'a');
  EXPECT_EQ(ScanKey, 0);
  CtlTest::Poll();
  EXPECT_EQ(Key, 0);
  EXPECT_FALSE(Platform::KeyPressed());
}

TEST(InputPoll, ExtendedKeyGivesScanKeyAndNoCharacter) {
  CtlTest::Start("key F5\nwait 1\nkey Ctrl+PgDn\nwait 1\n");
  CtlTest::Poll();
  EXPECT_EQ(Key, 0);
  EXPECT_EQ(ScanKey, skF5);
  CtlTest::Poll();
  EXPECT_EQ(ScanKey, skCtrlPageDown);
}

TEST(InputPoll, InsertTogglesOverwriteMode) {
  CtlTest::Start("key Ins\nwait 1\nwait 1\nkey Ins\nwait 1\n");
  CtlTest::Poll();
  EXPECT_TRUE(OverWrite);
  CtlTest::Poll();
  EXPECT_TRUE(OverWrite) << "only the poll that reports Insert toggles";
  CtlTest::Poll();
  EXPECT_FALSE(OverWrite);
}

TEST(InputPoll, LayoutKeysAndConversionOfTypedKeys) {
  struct Case {
    const char* Script;
    TLangMode Mode;
    std::string LastKey;  // CP866, the Key of the last poll
  };
  // The same layout key pressed twice returns to lmDef, while the other one switches over
  // directly. lmDef passes a typed character through unchanged.
  const Case cases[] = {
      {"key Alt+F1\nwait 1\n", lmEn, ""},
      {"key Alt+F1\nwait 1\nkey Alt+F1\nwait 1\n", lmDef, ""},
      {"key Alt+F1\nwait 1\nkey Alt+F2\nwait 1\n", lmRus, ""},
      {"key Alt+F2\nwait 1\nkey Alt+F2\nwait 1\n", lmDef, ""},
      {"key Alt+F2\nwait 1\nkey q\nwait 1\n", lmRus, C("й")},
      {"key Alt+F1\nwait 1\nkey ф\nwait 1\n", lmEn, "a"},
      {"key ф\nwait 1\n", lmDef, C("ф")},
  };
  for (const Case& c : cases) {
    CtlTest::Start(c.Script);
    int polls = 0;
    for (const char* p = c.Script; *p; ++p) polls += *p == '\n';
    // Each key line has its wait line, so half the newlines is the number of polls: four lines
    // give two. A further poll would overwrite the Key checked below.
    for (int i = 0; i < polls / 2; ++i) CtlTest::Poll();
    EXPECT_EQ(LangMode, c.Mode) << c.Script;
    if (!c.LastKey.empty()) { EXPECT_EQ(Key, static_cast<Char>(c.LastKey[0])) << c.Script; }
  }
}

TEST(InputPoll, PeriodCountsPollsModulo32) {
  CtlTest::Start("");
  for (int i = 0; i < 31; ++i) CtlTest::Poll();
  EXPECT_EQ(Period, 31);
  CtlTest::Poll();
  EXPECT_EQ(Period, 0);
  CtlTest::Poll();
  EXPECT_EQ(Period, 1);
}

TEST(InputPoll, MouseZoneOrdersItsCornersAndSetMouseXYMoves) {
  CtlTest::Start("move 600 470\nwait 1\n");
  // The reversed corners have to become 100..300 by 50..200, which holds the mouse from (600, 470)
  // at (300, 200).
  MouseZone(300, 200, 100, 50);
  CtlTest::Poll();
  EXPECT_EQ(Mx, 300);
  EXPECT_EQ(My, 200);
  Mx = 150;
  My = 60;
  SetMouseXY();
  // Cleared so that the values checked next can only come from GetMouseXY.
  Mx = My = 0;
  GetMouseXY();
  EXPECT_EQ(Mx, 150);
  EXPECT_EQ(My, 60);
}

TEST(KeyConversions, CaseOfLatinAndCyrillic) {
  struct Case {
    std::string Small, Capital;
  };
  // CP866 splits the small letters: а..п (up to 175) lie 32 above their capitals, р..я (from 224)
  // lie 80 above theirs, and ё belongs to neither run. Both sides of the gap are tried.
  for (const Case& c : {Case{"a", "A"}, Case{"z", "Z"}, Case{C("а"), C("А")}, Case{C("п"), C("П")},
                        Case{C("р"), C("Р")}, Case{C("я"), C("Я")}, Case{C("ё"), C("Ё")}}) {
    EXPECT_EQ(UpCase(c.Small[0]), static_cast<Char>(c.Capital[0])) << Rtl::Cp866ToUtf8(c.Small);
    EXPECT_EQ(DownCase(c.Capital[0]), static_cast<Char>(c.Small[0])) << Rtl::Cp866ToUtf8(c.Capital);
  }
  for (int c = 0; c < 256; ++c) {
    const Char ch = static_cast<Char>(c);
    if (UpCase(ch) != ch) { EXPECT_EQ(DownCase(UpCase(ch)), ch) << c; }
    if (DownCase(ch) != ch) { EXPECT_EQ(UpCase(DownCase(ch)), ch) << c; }
  }
  // 176 and 242 come right after п (175) and ё (241), so a range reaching one code too far would
  // change them.
  for (Char ch : {Char('1'), Char('!'), Char(176), Char(242), Char(255)}) {
    EXPECT_EQ(UpCase(ch), ch);
    EXPECT_EQ(DownCase(ch), ch);
  }
  Rtl::String s = std::string_view(C("ЁЛКА Я 123 abc ПРИВЕТ"));
  DownString(s);
  EXPECT_EQ(s.Str(), C("ёлка я 123 abc привет"));
}

TEST(KeyConversions, LayoutTablesAreInverseOfEachOther) {
  struct Case {
    std::string Rus, En;
  };
  // Some signs chain: . becomes / and / becomes |, so converting a character twice gives a
  // different result from converting it once.
  for (const Case& c : {Case{"\"", "@"}, Case{".", "/"}, Case{"/", "|"}, Case{C("й"), "q"}, Case{C("Щ"), "O"},
                        Case{C("ж"), ";"}, Case{C("Ж"), ":"}, Case{C("э"), "'"}, Case{C("Ё"), "~"},
                        Case{C("№"), "#"}, Case{C("ё"), "`"}, Case{C("х"), "["}, Case{C("Ъ"), "}"}}) {
    EXPECT_EQ(RusToEn(c.Rus[0]), static_cast<Char>(c.En[0])) << Rtl::Cp866ToUtf8(c.Rus);
    EXPECT_EQ(EnToRus(c.En[0]), static_cast<Char>(c.Rus[0])) << c.En;
  }
  int mapped = 0;
  for (int c = 0; c < 256; ++c) {
    const Char ch = static_cast<Char>(c);
    if (RusToEn(ch) != ch) {
      ++mapped;
      // Getting each changed code back also proves that no two of them share a Latin character.
      EXPECT_EQ(EnToRus(RusToEn(ch)), ch) << c;
    }
  }
  EXPECT_EQ(mapped, 74) << "7 signs, 64 letters, Ё, № and ё";
  EXPECT_EQ(RusToEn('1'), '1');
  EXPECT_EQ(EnToRus('1'), '1');
}

TEST(KeyConversions, AltCodesOfLettersAndDigits) {
  struct Case {
    std::string C;
    Char Code;
  };
  // Both cases and the Russian letter on the same key give one code: o, O and щ use skAltChar[14],
  // which is 24. The key of б carries no Latin letter, hence 0.
  for (const Case& c : {Case{"o", 24}, Case{"O", 24}, Case{C("щ"), 24}, Case{"!", 0}, Case{"0", 129},
                        Case{"1", 120}, Case{"9", 128}, Case{"a", 30}, Case{"z", 44}, Case{C("ф"), 30},
                        Case{C("б"), 0}}) {
    EXPECT_EQ(GetAltKey(c.C[0]), c.Code) << Rtl::Cp866ToUtf8(c.C);
  }
}

TEST(InputHelpers, FltToStrLFollowsFixedPointRules) {
  struct Case {
    double F;
    int M, N;
    const char* Text;
  };
  // The width is a minimum: -2.5 in width 8 gets four leading spaces, while 12 in width 1 is not
  // cut.
  for (const Case& c : {Case{3.14159, 0, 2, "3.14"}, Case{-2.5, 8, 1, "    -2.5"}, Case{123.456, 5, 1, "123.5"},
                        Case{12.0, 1, 0, "12"}, Case{0.004, 0, 2, "0.00"}, Case{7.25, 7, 3, "  7.250"},
                        Case{-1.25, 6, 2, " -1.25"}, Case{99.999, 0, 2, "100.00"}, Case{-0.06, 0, 1, "-0.1"}}) {
    EXPECT_EQ(FltToStrL(c.F, static_cast<Integer>(c.M), static_cast<Integer>(c.N)).Str(), c.Text);
  }
}

TEST(InputHelpers, StrngStopsAtZeroOrTwelveCharacters) {
  const Char a[] = {'A', 'B', 'C', 0, 'D'};
  EXPECT_EQ(Strng(a, sizeof a), std::string_view("ABC"));
  // Fourteen characters and no zero, so here the limit of 12 ends the copy.
  const Char b[] = {'1', '2', '3', '4', '5', '6', '7', '8', '.', 'B', 'M', 'P', 'X', 'Y'};
  EXPECT_EQ(Strng(b, sizeof b), std::string_view("12345678.BMP"));
}

TEST(InputHelpers, IsFileAndByteReset) {
  CtlTest::Start("");
  int h = -1;
  ASSERT_EQ(Platform::FileCreate("isfile.tmp", h), 0);
  Platform::FileClose(h);
  EXPECT_TRUE(IsFile("isfile.tmp"));
  EXPECT_TRUE(IsFile("ISFILE.TMP")) << "names are matched without case";
  // A missing file and a missing folder are separate DOS errors, 2 and 3, and both must give
  // false.
  EXPECT_FALSE(IsFile("nofile.tmp"));
  EXPECT_FALSE(IsFile("nofolder\\isfile.tmp"));

  Rtl::File f;
  Rtl::Assign(f, "isfile.tmp");
  ByteReset(f);
  EXPECT_EQ(Rtl::IOResult(), 0);
  ByteReset(f);  // an open file is closed and opened again
  EXPECT_EQ(Rtl::IOResult(), 0);
  Rtl::Close(f);
  Rtl::IOResult();
  Platform::FileErase("isfile.tmp");
}

}  // namespace
