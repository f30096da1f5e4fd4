// Message box, path helpers, the text loader, the file dialogs end to end in a temporary folder
// tree, the document workflow with recording hooks, and the help viewer.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>

#include "ctltest.h"

using namespace VGACtrls;
using CtlTest::C;
using CtlTest::Px;

namespace {

// Turns a std::string from a case table into the toolkit's string type. Literals are passed to the
// toolkit directly; text that is built at run time goes through here.
Rtl::String S(const std::string& T) { return Rtl::String(std::string_view(T)); }

// ASSERT_EQ needs a void function and, when it fails, returns from this helper alone. The calling
// test or Tree constructor then goes on without the file, so a failed create is usually followed
// by further failures.
void WriteHostFile(const std::string& DosName, std::string_view Bytes) {
  int h = -1;
  ASSERT_EQ(Platform::FileCreate(DosName, h), 0) << DosName;
  std::uint32_t put = 0;
  Platform::FileWrite(h, Bytes.data(), static_cast<std::uint32_t>(Bytes.size()), put);
  Platform::FileClose(h);
}

// symlink_status looks at the name itself and does not follow a link. A link therefore counts as
// present even if its target is gone, which the link checks of DlDir depend on. A path that
// HostPath rejects counts as absent.
bool Exists(const std::string& DosName) {
  std::string host;
  return Platform::HostPath(DosName, host) == 0 && std::filesystem::exists(std::filesystem::symlink_status(host));
}

// Gives the host form of a DOS path, for calls into std::filesystem. The result code is ignored,
// so it is meant for paths the test has just created.
std::string Host(const std::string& DosName) {
  std::string host;
  Platform::HostPath(DosName, host);
  return host;
}

// ---------------------------------------------------------------------------------------------
// Message box.

TEST(AnswerWrap, TableOfMessagesAndWidths) {
  // Width is the box width in pixels, the unit WrapQuestion takes; Lines holds the expected pieces
  // in order.
  struct Case {
    std::string Text;
    int Width;
    std::vector<std::string> Lines;
  };
  // A width of 136 gives (136 - 40) / 8 + 1 = 13 characters a line. "aaa bbb ccc" has 11 and fits,
  // but " ddd" would make 15, so it moves down. A word of 30 letters is cut into 13 + 13 + 4.
  // After "ab " the long word is cut at 10, which is 13 less the three characters already used.
  // Empty text still gives one empty line, not zero lines.
  const Case cases[] = {
      {"Hello", 96, {"Hello"}},
      {"aaa bbb ccc ddd eee", 136, {"aaa bbb ccc", "ddd eee"}},
      {"one two", 400, {"one two"}},
      {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", 136, {"aaaaaaaaaaaaa", "aaaaaaaaaaaaa", "aaaa"}},
      {"ab aaaaaaaaaaaaaaaaaaaa", 136, {"ab", "aaaaaaaaaa", "aaaaaaaaaa"}},
      {"", 96, {""}},
  };
  for (const Case& c : cases) {
    // Nine strings are what WrapQuestion may fill; AtMostNineLines checks that it stops there.
    Rtl::String lines[9];
    const int m = WrapQuestion(S(c.Text), static_cast<Integer>(c.Width), lines);
    std::vector<std::string> got;
    for (int i = 0; i < m; ++i) got.push_back(lines[i].Str());
    EXPECT_EQ(got, c.Lines) << c.Text << " / " << c.Width;
  }
}

TEST(AnswerWrap, LinesFitAndKeepTheWords) {
  // The fixed seed gives the same 200 texts and widths in each run, so a failure can be repeated.
  Rtl::RandSeed = 5;
  for (int trial = 0; trial < 200; ++trial) {
    // The narrowest box, 136 pixels, takes 13 characters and the longest word has 8 letters. No
    // word has to be cut, which lets the test compare whole words further down.
    const int width = 136 + 8 * Rtl::Random(40);
    std::string text;
    std::vector<std::string> words;
    const int count = 1 + Rtl::Random(12);
    for (int w = 0; w < count; ++w) {
      // One letter repeated, with the next letter for the next word. With at most 12 words no
      // letter comes twice, so a lost, swapped or joined word shows up in the comparison.
      std::string word(static_cast<std::size_t>(1 + Rtl::Random(8)), static_cast<char>('a' + w % 26));
      words.push_back(word);
      text += (w ? " " : "") + word;
    }
    Rtl::String lines[9];
    const int m = WrapQuestion(S(text), static_cast<Integer>(width), lines);
    std::vector<std::string> back;
    for (int i = 0; i < m; ++i) {
      const std::string l = lines[i].Str();
      // The same limit as in the table: 40 pixels are kept off the width and one character is
      // added, so 136 gives 13.
      EXPECT_LE(static_cast<int>(l.size()), (width - 40) / 8 + 1) << text;
      EXPECT_TRUE(l.empty() || l.back() != ' ') << "[" << l << "] " << text;
      std::size_t p = 0;
      // The test is <= so that an empty line still yields one empty word, and two spaces in a row
      // yield one too. Either would make the comparison with words fail. At the end of the line q
      // is the line's size, so p moves past it and the loop stops.
      while (p <= l.size()) {
        const std::size_t q = std::min(l.find(' ', p), l.size());
        back.push_back(l.substr(p, q - p));
        p = q + 1;
      }
    }
    // Nine lines may mean that the text was cut off at the limit, so the words are compared only
    // when fewer came back.
    if (m < 9) { EXPECT_EQ(back, words) << text << " / " << width; }
  }
}

TEST(AnswerWrap, AtMostNineLines) {
  std::string text;
  for (int i = 0; i < 40; ++i) text += "word ";
  Rtl::String lines[9];
  // The text has 40 words, but the array has nine strings; a larger count would mean writing past
  // its end.
  EXPECT_EQ(WrapQuestion(S(text), 96, lines), 9);
  std::string longWord(200, 'x');
  EXPECT_EQ(WrapQuestion(S(longWord), 96, lines), 8) << "no empty line after the last piece";
}

TEST(AnswerBox, FrameButtonsAndAnswers) {
  // Script is what the user does while the box is open; Want is the answer the box must return.
  struct Case {
    TQuestion Q;
    std::string Script;
    TAnswer Want;
  };
  // Esc gives the mildest answer the box has: aYes with qOK, aNo with qYesNo, aCancel with
  // qYesNoCancel. In the long script the button is pressed at 350, 247 but released at 100, 100.
  // That must not count as aNo, so the box stays open until Enter gives aYes.
  const Case cases[] = {
      {qOK, "key Enter\nwait 1\n", aYes},
      {qOK, "key Esc\nwait 1\n", aYes},
      {qOK, "click 320 247\n", aYes},
      {qYesNo, "key Enter\nwait 1\n", aYes},
      {qYesNo, "key Esc\nwait 1\n", aNo},
      {qYesNo, "click 350 247\n", aNo},
      {qYesNo, "move 350 247\npress left\nwait 1\nmove 100 100\nrelease left\nwait 1\nkey Enter\nwait 1\n", aYes},
      {qYesNoCancel, "key Alt+N\nwait 1\n", aNo},
      {qYesNoCancel, "key Alt+Y\nwait 1\n", aYes},
      {qYesNoCancel, "key Alt+C\nwait 1\n", aCancel},
      {qYesNoCancel, "key Esc\nwait 1\n", aCancel},
      {qYesNoCancel, "click 300 247\n", aNo},
  };
  for (const Case& c : cases) {
    CtlTest::Start(c.Script);
    // DelayCom gets a value the test can recognise, as the box must put it back. Both assignments
    // come after Start, which gives the unit its start values.
    DelayCom = 2;
    // The box opens with a key already in Key. The expected answers hold only if this old key is
    // not taken for one.
    Key = 'x';
    EXPECT_EQ(Answer("Hello", c.Q, 0), c.Want) << int(c.Q) << " " << c.Script;
    EXPECT_EQ(DelayCom, 2) << "restored";
  }
  // The frame of a one-line question with qOK and width 0.
  CtlTest::Start("key Enter\nwait 1\n");
  // The pixels below are read after Answer has returned, so they rely on the closed box staying in
  // the screen buffer. Start has cleared the buffer before.
  Answer("Hello", qOK, 0);
  // Width 0 gives this question a box 96 pixels wide round column 320: 320 - 48 = 272 on the left
  // and 320 + 48 = 368 on the right. Its rows run from 239 - 38 = 201 to 239 + 38 = 277.
  EXPECT_EQ(Px(272, 201), 15);
  EXPECT_EQ(Px(368, 201), 7);
  EXPECT_EQ(Px(272, 277), 15);
  EXPECT_EQ(Px(274, 203), 15) << "inner frame";
  EXPECT_EQ(Px(293, 239), 7) << "the button Ладно, shown pressed by Enter";
  EXPECT_EQ(Px(348, 256), 14);
  // One pixel outside the button's left and lower right corners must be black. Together with the
  // two checks above this fixes the button at 293 to 348 and 239 to 256.
  EXPECT_EQ(Px(292, 239), 0);
  EXPECT_EQ(Px(349, 256), 0);
  EXPECT_GT(CtlTest::CountColor(273, 221, 367, 228, 14), 0) << "the question in yellow";
}

// ---------------------------------------------------------------------------------------------
// Path helpers.

TEST(PathHelpers, DirToCaptionShortensFromTheLeft) {
  struct Case {
    std::string Dir;
    int Max;
    std::string Want;
  };
  // Leading folders are dropped until "..." and the rest fit. With Max 18,
  // "...\GAMES\TRACKS\MAPS\" has 22 characters and is too long, while "...\TRACKS\MAPS\" has 16
  // and fits. The uncut path needs room to spare: its 21 characters pass with 26 but not with 25.
  // If even the last part does not fit, just its last character stays: "...\track1.map" has 14
  // characters, so Max 12 gives "...p".
  const Case cases[] = {
      {"", 16, C("диск:")},
      {"C:\\GAMES\\", 16, "C:\\GAMES\\"},
      {"C:\\GAMES\\TRACKS\\MAPS\\", 18, "...\\TRACKS\\MAPS\\"},
      {"C:\\GAMES\\TRACKS\\MAPS\\", 26, "C:\\GAMES\\TRACKS\\MAPS\\"},
      {"C:\\GAMES\\TRACKS\\MAPS\\", 25, "...\\GAMES\\TRACKS\\MAPS\\"},
      {"C:\\ABCDEFGHIJKLMNOPQRSTUVWXYZ", 18, "...Z"},
      {"C:\\A\\track1.map", 12, "...p"},
      {"C:\\A\\track1.map", 16, "...\\A\\track1.map"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DirToCaption(S(c.Dir), static_cast<Byte>(c.Max)).Str(), c.Want) << c.Dir << " " << c.Max;
  // An empty name stands for a document that has not been saved yet and gets a caption of its own
  // instead of the "диск:" of DirToCaption.
  EXPECT_EQ(DirToCaptionWithNew("", 21).Str(), C("новый файл"));
  EXPECT_EQ(DirToCaptionWithNew("C:\\GAMES\\TRACKS\\MAPS\\track1.map", 21).Str(), "...\\MAPS\\track1.map");
  EXPECT_EQ(OnlyName("C:\\GAMES\\x.map").Str(), "x.map");
  EXPECT_EQ(OnlyName("x.map").Str(), "x.map");
  // A path that ends in a backslash has nothing after it, so the name is empty, not the last
  // folder.
  EXPECT_EQ(OnlyName("C:\\GAMES\\").Str(), "");
}

TEST(PathHelpers, DrivesAndTheDriveList) {
  CtlTest::Start("");
  // Drives are numbered from 1 for A, so 3 is C; 0 and 27 lie just outside the 26 letters.
  EXPECT_TRUE(IsDisk(3));
  EXPECT_FALSE(IsDisk(0));
  EXPECT_FALSE(IsDisk(27));
  TList L;
  // An empty path asks for the list of drives instead of a folder. Filling it also examines the
  // drives, as WasDsk and IsDrive show afterwards.
  PathToList(L, "", "*.map");
  EXPECT_TRUE(WasDsk);
  EXPECT_TRUE(IsDrive['C' - 'A']);
  // At least three rows: drive C, the separator and "обновить".
  ASSERT_GE(L.Count, 3);
  // PathBorder is the index of the separator and so also the number of rows above it. In the drive
  // list exactly one row, "обновить", follows it.
  EXPECT_EQ(L.Items[L.PathBorder]->Str(), std::string(10, '\xC4'));
  EXPECT_EQ(L.Items[L.PathBorder + 1]->Str(), C("обновить"));
  EXPECT_EQ(L.Count, L.PathBorder + 2);
  bool hasC = false;
  for (int i = 0; i < L.PathBorder; ++i) hasC |= L.Items[i]->Str() == "C:";
  EXPECT_TRUE(hasC);
  ClearList(L);
}

// A folder tree for the file dialogs: DLGTMP\MAPS with two maps, a text file and a sub-folder.
struct Tree {
  // Tests may build a Tree before they call Start, so it enters the work folder itself; otherwise
  // the relative paths would land elsewhere. Leftovers are removed first, and parents are made
  // before their sub-folders.
  Tree() {
    CtlTest::EnterWorkDir();
    Remove();
    Platform::DirMake("DLGTMP");
    Platform::DirMake("DLGTMP\\MAPS");
    Platform::DirMake("DLGTMP\\MAPS\\SUB");
    WriteHostFile("DLGTMP\\MAPS\\TRACK1.MAP", "1");
    WriteHostFile("DLGTMP\\MAPS\\other.map", "2");
    WriteHostFile("DLGTMP\\MAPS\\notes.txt", "3");
  }
  ~Tree() { Remove(); }
  // Deletes through std::filesystem and not through DlDir, so the clean-up does not depend on the
  // code being tested. It does no harm when the tree is already gone, as when two Tree objects
  // overlap.
  static void Remove() {
    std::string host;
    if (Platform::HostPath("DLGTMP", host) == 0) std::filesystem::remove_all(host);
  }
};

TEST(PathHelpers, FolderListHasFoldersSeparatorAndMatchingFiles) {
  CtlTest::Start("");
  Tree t;
  // A program and a text without an extension: the search for "*" finds them, but they are no
  // folders and stay out of the folder rows.
  WriteHostFile("DLGTMP\\MAPS\\TAMBLO", "program");
  WriteHostFile("DLGTMP\\MAPS\\README", "text");
  TList L;
  // Selection and scroll offset of an earlier list; PathToList must set both back to 0, or the new
  // rows would start out scrolled.
  L.Index = 3;
  L.ShY = 8;
  PathToList(L, "DLGTMP\\MAPS\\", "*.map");
  std::vector<std::string> rows;
  for (int i = 0; i < L.Count; ++i) rows.push_back(L.Items[i]->Str());
  // Names come back in lower case, so TRACK1.MAP is listed as track1.map. Folders stand above the
  // separator and matching files below it, both in alphabetical order; notes.txt does not match
  // the mask.
  EXPECT_EQ(rows, (std::vector<std::string>{"..", "sub", std::string(10, '\xC4'), "other.map", "track1.map"}));
  EXPECT_EQ(L.PathBorder, 2);
  // Other callers still get the plain rule: "*" matches the files without an extension.
  TList all;
  AddFiles(all, "DLGTMP\\MAPS\\*", Rtl::AnyFile);
  std::vector<std::string> found;
  for (int i = 0; i < all.Count; ++i) found.push_back(all.Items[i]->Str());
  EXPECT_EQ(found, (std::vector<std::string>{"..", "readme", "sub", "tamblo"}));
  ClearList(all);
  EXPECT_EQ(L.Index, 0);
  EXPECT_EQ(L.ShY, 0);
  // The list still holds the rows of the previous folder. The count of 2 shows that PathToList
  // drops them itself before it fills the list.
  PathToList(L, "DLGTMP\\NOSUCH\\", "*.map");
  EXPECT_EQ(L.Count, 2) << "a folder that cannot be listed shows .. and the separator";
  EXPECT_EQ(L.Items[0]->Str(), "..");
  ClearList(L);
}

TEST(PathHelpers, DlDirRemovesATreeButNotWhatALinkPointsTo) {
  CtlTest::Start("");
  Tree t;
  // KEEP lies beside the folder to be deleted, and the links made below lead from DOOMED into it.
  // A deletion that followed a link would take PRECIOUS.TXT with it.
  Platform::DirMake("DLGTMP\\KEEP");
  WriteHostFile("DLGTMP\\KEEP\\PRECIOUS.TXT", "keep me");
  Platform::DirMake("DLGTMP\\DOOMED");
  Platform::DirMake("DLGTMP\\DOOMED\\DEEP");
  WriteHostFile("DLGTMP\\DOOMED\\DEEP\\A.TXT", "a");
  // A folder can be removed only once it is empty, so a file without an extension or a nested
  // folder that DlDir overlooked would leave DOOMED behind.
  WriteHostFile("DLGTMP\\DOOMED\\NOEXT", "b");
  std::filesystem::create_directory_symlink(Host("DLGTMP\\KEEP"), Host("DLGTMP\\DOOMED") + "/LINK");
  std::filesystem::create_symlink(Host("DLGTMP\\KEEP\\PRECIOUS.TXT"), Host("DLGTMP\\DOOMED") + "/FLINK.TXT");
  DlDir("DLGTMP\\DOOMED");
  // IOResult returns the code of the last operation and clears it, so each check below sees just
  // the call before it.
  EXPECT_EQ(Rtl::IOResult(), 0);
  EXPECT_FALSE(Exists("DLGTMP\\DOOMED"));
  EXPECT_TRUE(Exists("DLGTMP\\KEEP\\PRECIOUS.TXT")) << "the link's target is left alone";

  // A link named as the folder to delete: only the link goes.
  std::filesystem::create_directory_symlink(Host("DLGTMP\\KEEP"), Host("DLGTMP") + "/ALIAS");
  DlDir("DLGTMP\\ALIAS");
  EXPECT_EQ(Rtl::IOResult(), 0);
  EXPECT_FALSE(Exists("DLGTMP\\ALIAS"));
  EXPECT_TRUE(Exists("DLGTMP\\KEEP\\PRECIOUS.TXT"));

  DlDir("DLGTMP\\NOSUCH");
  EXPECT_NE(Rtl::IOResult(), 0);
  DlFile("DLGTMP\\MAPS\\notes.txt");
  EXPECT_EQ(Rtl::IOResult(), 0);
  EXPECT_FALSE(Exists("DLGTMP\\MAPS\\notes.txt"));
  DlFile("DLGTMP\\MAPS\\notes.txt");
  // A second deletion of the same file gives 2, the DOS code for "file not found".
  EXPECT_EQ(Rtl::IOResult(), 2);
}

// ---------------------------------------------------------------------------------------------
// Text loader.

TEST(TextLoader, LineEndsAndLongLines) {
  // 31 characters, the longest text that one item takes; the table goes up to this length and
  // beyond it.
  const std::string l31 = "0123456789012345678901234567890";
  struct Case {
    const char* Name;
    std::string Bytes;
    std::vector<std::string> Items;
  };
  // In the long line the 31 digits fill one item, the A after them is swallowed like a line break,
  // and B starts the next item. The literal "a\x1A" "b" is split because a hex escape takes every
  // hex digit that follows, so an unsplit b would become part of the number.
  const Case cases[] = {
      {"CR LF, last one gives an empty item", "a\r\nb\r\n", {"a", "b", ""}},
      {"LF only, empty lines vanish", "a\n\n\nb\n", {"a", "b"}},
      {"CR only", "a\rb", {"a", "b"}},
      {"CR CR keeps the empty line", "a\r\rb", {"a", "", "b"}},
      {"#26 ends a line", "a\x1A" "b", {"a", "b"}},
      {"no final line break", "abc", {"abc"}},
      {"31 characters are one item", l31 + "\r\nx", {l31, "x"}},
      {"a longer line loses the 32nd character", l31 + "AB\r\n", {l31, "B", ""}},
      {"empty file", "", {}},
  };
  for (const Case& c : cases) {
    CtlTest::Start("");
    WriteHostFile("LOADTMP.TXT", c.Bytes);
    // Load allocates the items and the test owns them, so they go back through FreeLines with the
    // count that Load reported.
    PShortString items[2048] = {};
    Integer count = -1;
    ASSERT_TRUE(Load("LOADTMP.TXT", count, 2048, items)) << c.Name;
    std::vector<std::string> got;
    for (int i = 0; i < count; ++i) got.push_back(items[i]->Str());
    EXPECT_EQ(got, c.Items) << c.Name;
    FreeLines(items, count);
    Platform::FileErase("LOADTMP.TXT");
  }
}

TEST(TextLoader, MissingFileAndTheLimit) {
  CtlTest::Start("");
  // Free memory before any loading. After FreeLines it must be the same again, which proves that
  // neither the failed load nor the limited one keeps memory.
  const Longint before = Rtl::MemAvail();
  PShortString items[4] = {};
  // A value that no load here would give: a missing file must return false and leave the caller's
  // count as it was.
  Integer count = 77;
  EXPECT_FALSE(Load("NOSUCH.F1", count, 4, items));
  EXPECT_EQ(count, 77);
  WriteHostFile("LOADTMP.TXT", "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n");
  // The limit is 3, although the file has six lines and the array four places. The null fourth
  // place shows that Load stops at the limit and not at the end of the array or the file.
  EXPECT_TRUE(Load("LOADTMP.TXT", count, 3, items));
  EXPECT_EQ(count, 3);
  EXPECT_EQ(items[2]->Str(), "3");
  EXPECT_EQ(items[3], nullptr);
  FreeLines(items, count);
  EXPECT_EQ(Rtl::MemAvail(), before);
  Platform::FileErase("LOADTMP.TXT");
}

// ---------------------------------------------------------------------------------------------
// File dialogs. The list is at (220, 115)-(419, 319): row i at y = 126 + 8i. Rows of DLGTMP\MAPS\:
// 0 "..", 1 "sub", 2 separator, 3 "other.map", 4 "track1.map".

const std::string ClearEdit = "key Del\nwait 1\nkey Del\nwait 1\nkey Del\nwait 1\n";
// Clicks two pixels below the top of the row: row 4 starts at 126 + 32 = 158 and is clicked at
// 160. Two of these in a row make a double click.
std::string ClickRow(int Row) { return "click 260 " + std::to_string(128 + 8 * Row) + "\n"; }

// Path is where the dialog ended up, also after a cancel. FileName is compared only in cases where
// the dialog was accepted.
struct DialogRun {
  bool Result;
  std::string Path, FileName;
};

DialogRun RunDialog(bool Save, const std::string& Script, const std::string& Path) {
  CtlTest::Start(Script);
  // Has to follow Start, which sets the unit's start values. The limit also explains the "wait 8"
  // in one script: it is longer than 6, so the clicks on either side of it stay separate double
  // clicks.
  DblClTime = 6;
  Rtl::String path = S(Path), name;
  const bool r = Save ? SaveFile("map", path, name) : OpenFile("map", path, name);
  return {r, path.Str(), name.Str()};
}

TEST(FileDialogs, OpenEndToEnd) {
  struct Case {
    const char* Name;
    std::string Script;
    bool Result;
    std::string Path, FileName;
  };
  Tree t;
  // The edit starts out with NEW.map. The three Del keys of ClearEdit take away NEW and leave
  // .map, so typing track1 in front of it gives track1.map. The cancelled cases use Path to show
  // which folder the dialog had reached; an empty one is the list of drives.
  const Case cases[] = {
      {"typing a name and Enter", ClearEdit + "type track1\nkey Enter\nwait 1\n", true, "DLGTMP\\MAPS\\",
       "track1.map"},
      {"double click on a file", ClickRow(4) + ClickRow(4), true, "DLGTMP\\MAPS\\", "track1.map"},
      {"selecting a file copies its name, the button opens it", ClickRow(3) + "click 260 370\n", true,
       "DLGTMP\\MAPS\\", "other.map"},
      {"Enter on a file row in the focused list", ClickRow(3) + "key Enter\nwait 1\n", true, "DLGTMP\\MAPS\\",
       "other.map"},
      {"cancel", "key Esc\nwait 1\n", false, "DLGTMP\\MAPS\\", ""},
      {"up by double click", ClickRow(0) + ClickRow(0) + "key Esc\nwait 1\n", false, "DLGTMP\\", ""},
      {"up twice to the drives", ClickRow(0) + ClickRow(0) + "wait 8\n" + ClickRow(0) + ClickRow(0) + "key Esc\nwait 1\n", false,
       "", ""},
      {"up by Backspace", ClickRow(1) + "key Backspace\nwait 1\nkey Esc\nwait 1\n", false, "DLGTMP\\", ""},
      {"into a folder", ClickRow(1) + ClickRow(1) + "key Esc\nwait 1\n", false, "DLGTMP\\MAPS\\sub\\", ""},
      {"Enter on a folder row goes into it", ClickRow(1) + "key Enter\nwait 1\nkey Esc\nwait 1\n", false,
       "DLGTMP\\MAPS\\sub\\", ""},
      {"Tab gives the list the focus", "key Tab\nwait 1\nkey Down\nwait 1\nkey Enter\nwait 1\nkey Esc\nwait 1\n",
       false, "DLGTMP\\MAPS\\sub\\", ""},
  };
  for (const Case& c : cases) {
    const DialogRun r = RunDialog(false, c.Script, "DLGTMP\\MAPS\\");
    EXPECT_EQ(r.Result, c.Result) << c.Name;
    EXPECT_EQ(r.Path, c.Path) << c.Name;
    if (c.Result) { EXPECT_EQ(r.FileName, c.FileName) << c.Name; }
  }
}

TEST(FileDialogs, DrivesAndBack) {
  CtlTest::Start("");
  GetDisks();
  int cRow = 0;
  // The list shows existing drives only, so the row of C: is the number of drives before it. With
  // A present and B absent, that is row 1.
  for (int x = 0; x < 'C' - 'A'; ++x) cRow += IsDrive[x];
  const DialogRun r = RunDialog(false, ClickRow(cRow) + ClickRow(cRow) + "key Esc\nwait 1\n", "");
  EXPECT_FALSE(r.Result);
  EXPECT_EQ(r.Path, "C:\\");
  // "обновить" examines the drives again: a stale table without drives shows the separator
  // (row 0) and "обновить" (row 1).
  CtlTest::Start(ClickRow(1) + ClickRow(1) + "key Esc\nwait 1\n");
  // WasDsk claims that the drives have been examined, so the dialog trusts the emptied table when
  // it opens. Without it the dialog could examine them by itself and the rows clicked above would
  // not be where the script expects them.
  WasDsk = true;
  for (auto& d : IsDrive) d = false;
  Rtl::String path, name;
  DblClTime = 6;
  EXPECT_FALSE(OpenFile("map", path, name));
  EXPECT_TRUE(IsDrive['C' - 'A']);
}

TEST(FileDialogs, MakeAndDeleteFoldersAndFiles) {
  Tree t;
  struct Case {
    const char* Name;
    std::string Script;
    std::vector<std::string> Gone, Kept;
  };
  // Alt+D asks first. Enter there means Yes, while the first Esc means No and a second one is
  // needed to leave the dialog. On row 0 there is no question, so a single Esc closes the dialog.
  // In the case of the existing folder, Enter closes the message.
  const Case cases[] = {
      {"make a folder", ClearEdit + "type newdir\nkey Alt+F\nwait 1\nkey Esc\nwait 1\n", {}, {"DLGTMP\\MAPS\\NEWDIR"}},
      {"make an existing folder: message, dialog stays",
       ClearEdit + "type sub\nkey Alt+F\nwait 1\nkey Enter\nwait 1\nkey Esc\nwait 1\n", {}, {"DLGTMP\\MAPS\\SUB"}},
      {"delete a file after Yes", ClickRow(3) + "key Alt+D\nwait 1\nkey Enter\nwait 1\nkey Esc\nwait 1\n",
       {"DLGTMP\\MAPS\\other.map"}, {"DLGTMP\\MAPS\\TRACK1.MAP"}},
      {"delete a file, No", ClickRow(4) + "key Alt+D\nwait 1\nkey Esc\nwait 1\nkey Esc\nwait 1\n", {},
       {"DLGTMP\\MAPS\\TRACK1.MAP"}},
      {"delete a folder after Yes", ClickRow(1) + "key Alt+D\nwait 1\nkey Enter\nwait 1\nkey Esc\nwait 1\n",
       {"DLGTMP\\MAPS\\SUB"}, {"DLGTMP\\MAPS\\TRACK1.MAP"}},
      {"the first row is never deleted", ClickRow(0) + "key Alt+D\nwait 1\nkey Esc\nwait 1\n", {},
       {"DLGTMP\\MAPS", "DLGTMP\\MAPS\\SUB"}},
  };
  for (const Case& c : cases) {
    // Earlier cases delete files and folders, so each one starts with a rebuilt tree.
    Tree fresh;
    const DialogRun r = RunDialog(false, c.Script, "DLGTMP\\MAPS\\");
    EXPECT_FALSE(r.Result) << c.Name;
    for (const auto& g : c.Gone) EXPECT_FALSE(Exists(g)) << c.Name << ": " << g;
    for (const auto& k : c.Kept) EXPECT_TRUE(Exists(k)) << c.Name << ": " << k;
  }
}

// Width in pixels of the ink of the main button's caption in a screenshot.
int CaptionWidth(const std::string& Bmp) {
  std::ifstream f(Bmp, std::ios::binary);
  std::vector<unsigned char> b((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  // The headers and the palette of a 256-colour BMP take 14 + 40 + 256 * 4 = 1078 bytes. A missing
  // or shorter file gives -1.
  if (b.size() < 1078) return -1;
  // Bytes 10 to 13 of a BMP hold the offset of the pixel data, lowest byte first.
  const unsigned off = b[10] | b[11] << 8 | b[12] << 16 | b[13] << 24;
  // BMP rows are stored from the bottom up, so screen row 479 comes first. At one byte a pixel a
  // row has 640 bytes, a multiple of four, and needs no padding.
  auto px = [&](int x, int y) { return b[off + static_cast<std::size_t>(479 - y) * 640 + x]; };
  // A pixel of the button's face away from the letters. Whatever differs from it inside the
  // rectangle below counts as ink, so the measurement does not depend on the colours.
  const auto bg = px(225, 366);
  // Start values beyond the scanned columns, so the first ink pixel replaces both. Without ink the
  // result is a large negative number.
  int lo = 9999, hi = -1;
  for (int y = 364; y <= 377; ++y)
    for (int x = 222; x <= 316; ++x)
      if (px(x, y) != bg) {
        lo = std::min(lo, x);
        hi = std::max(hi, x);
      }
  return hi - lo + 1;
}

TEST(FileDialogs, SaveButtonCaptionFollowsTheFocus) {
  Tree t;
  // The "wait 1" after a click gives the dialog a poll to redraw the button before the screenshot
  // is taken.
  const std::string script = "wait 2\nshot ctlsave1.bmp\n" + ClickRow(1) + "wait 1\nshot ctlsave2.bmp\n" +
                             ClickRow(4) + "wait 1\nshot ctlsave3.bmp\nkey Enter\nwait 1\n";
  const DialogRun r = RunDialog(true, script, "DLGTMP\\MAPS\\");
  EXPECT_TRUE(r.Result);
  EXPECT_EQ(r.FileName, "track1.map");
  // The font is 8 pixels wide, so the nine letters of "Сохранить" take about 72 pixels and the
  // seven of "Открыть" about 56. The limits 72 and 58 tell the two captions apart without reading
  // the letters.
  const int save = CaptionWidth("ctlsave1.bmp"), open = CaptionWidth("ctlsave2.bmp"),
            again = CaptionWidth("ctlsave3.bmp");
  EXPECT_GE(save, 72) << "Сохранить while the edit has the focus";
  EXPECT_LE(open, 58) << "Открыть on a folder row";
  EXPECT_GE(again, 72) << "Сохранить on a file row";
  for (const char* f : {"ctlsave1.bmp", "ctlsave2.bmp", "ctlsave3.bmp"}) std::filesystem::remove(f);
}

TEST(FileDialogs, HeldKeysAreOffWhileTheDialogRuns) {
  Tree t;
  CtlTest::Start("type a\nkey Enter\nwait 1\n");
  // Held-key settings of the caller, made after Start so that they are not reset. The dialog has
  // to suspend them while it runs, and DelayCom must have its old value when it returns.
  DelayKeys.set('a');
  DelayCom = 3;
  Rtl::String path = "DLGTMP\\MAPS\\", name;
  EXPECT_TRUE(OpenFile("map", path, name));
  EXPECT_EQ(name.Str(), "aNEW.map") << "one poll per typed key";
  EXPECT_EQ(DelayCom, 3);
}

TEST(FileDialogs, SaveInTheDriveListTakesTheTypedName) {
  // The empty path opens the dialog on the list of drives. Accepting a typed name there must not
  // invent a folder, so the path stays empty.
  const DialogRun r = RunDialog(true, ClearEdit + "type abc\nkey Enter\nwait 1\n", "");
  EXPECT_TRUE(r.Result);
  EXPECT_EQ(r.Path, "");
  EXPECT_EQ(r.FileName, "abc.map");
}

TEST(FileDialogs, WindowRowsFollowTheScreenHeight) {
  struct Case {
    Rtl::Byte Mode;
    int FileY1, FileY2, HelpY1, HelpY2, AnswerY1;
  };
  CtlTest::Start("");
  // The smallest help file: one topic, the separating "-" and one line of text.
  WriteHostFile("HLP2.F1", "A\r\n-\r\nx\r\n");
  // The windows are centred in height. With 350 rows the file dialog leaves 40 above and 349 - 309
  // = 40 below, and the help 25 and 25. The message box starts 38 above the middle: 99 - 38 = 61,
  // 174 - 38 = 136 and 239 - 38 = 201.
  for (const Case c : {Case{VGAGraph::VGA_640X200, 10, 189, 10, 189, 61}, Case{VGAGraph::VGA_640X350, 40, 309, 25, 324, 136},
                       Case{VGAGraph::VGA_640X480, 80, 399, 50, 429, 201}}) {
    // One Esc each for the file dialog, the help and the message box, which run one after the
    // other on the same script.
    CtlTest::Start("key Esc\nwait 1\nkey Esc\nwait 1\nkey Esc\nwait 1\n");
    // Start has opened the 480-row screen, so it is closed and opened again in the mode of this
    // case.
    VGAGraph::CloseGraph();
    VGAGraph::InitGraph(c.Mode);
    Rtl::String path, name;
    EXPECT_FALSE(OpenFile("map", path, name));
    EXPECT_EQ(Px(200, c.FileY1), 15) << int(c.Mode);
    EXPECT_EQ(Px(200, c.FileY2), 15) << int(c.Mode);
    EXPECT_EQ(Px(200, c.FileY2 + 1), 0) << int(c.Mode);
    Help("HLP2.F1");
    EXPECT_EQ(Px(20, c.HelpY1), 15) << int(c.Mode);
    EXPECT_EQ(Px(20, c.HelpY2), 15) << int(c.Mode);
    // The closed help window is still in the buffer. It has to go, or the pixel just above the
    // message box would not be black.
    VGAGraph::ClearBuffer();
    Answer("Hello", qOK, 0);
    EXPECT_EQ(Px(272, c.AnswerY1), 15) << int(c.Mode);
    EXPECT_EQ(Px(272, c.AnswerY1 - 1), 0) << int(c.Mode);
  }
  Platform::FileErase("HLP2.F1");
}

// ---------------------------------------------------------------------------------------------
// Document workflow with hooks that record their calls.

std::vector<std::string> Calls;
// The results the hooks hand back. They stand outside the tests because the hooks are plain
// functions and cannot carry data of their own.
bool WriteOk = true, LoadOk = true, Equal = true;
Boolean RecWrite(Rtl::String& N) { Calls.push_back("write " + N.Str()); return WriteOk; }
Boolean RecLoad(Rtl::String& N) { Calls.push_back("load " + N.Str()); return LoadOk; }
Boolean RecNew(Rtl::String& N) { Calls.push_back("new " + N.Str()); return true; }
// Not recorded, so the expected lists contain just the actions and do not depend on how often the
// workflow asks whether the document has changed.
Boolean RecEqual(Rtl::String&) { return Equal; }

// Call it after Start, which sets the units' start values, and before the operation under test. It
// also empties Calls, so that no case sees the calls of the one before.
void Hooks(bool W, bool L, bool E) {
  Calls.clear();
  WriteOk = W;
  LoadOk = L;
  Equal = E;
  WriteFile = RecWrite;
  LoadFile = RecLoad;
  NewFile = RecNew;
  EqualFile = RecEqual;
  StandDim = "map";
  DblClTime = 6;
}

TEST(Workflow, CloseAndNew) {
  struct Case {
    const char* Name;
    int Op;  // 0 TryClose, 1 TryNew
    bool Equal, WriteOk;
    std::string Script;
    bool Result;
    std::vector<std::string> Calls;
  };
  const std::string doc = "DLGTMP\\MAPS\\TRACK1.MAP";
  // Closing asks even when nothing has changed, while a new document then asks nothing. If saving
  // fails, the second Enter closes the error message and the operation is given up: the document
  // stays open and NewFile is not called. No goes on without writing; Cancel stops with no call at
  // all.
  const Case cases[] = {
      {"close unchanged, Yes", 0, true, true, "key Enter\nwait 1\n", true, {}},
      {"close unchanged, No", 0, true, true, "key Esc\nwait 1\n", false, {}},
      {"close changed, save", 0, false, true, "key Enter\nwait 1\n", true, {"write " + doc}},
      {"close changed, save fails", 0, false, false, "key Enter\nwait 1\nkey Enter\nwait 1\n", false, {"write " + doc}},
      {"close changed, No", 0, false, true, "key Alt+N\nwait 1\n", true, {}},
      {"close changed, Cancel", 0, false, true, "key Esc\nwait 1\n", false, {}},
      {"new unchanged", 1, true, true, "", true, {"new " + doc}},
      {"new changed, save", 1, false, true, "key Enter\nwait 1\n", true, {"write " + doc, "new " + doc}},
      {"new changed, save fails", 1, false, false, "key Enter\nwait 1\nkey Enter\nwait 1\n", false, {"write " + doc}},
      {"new changed, No", 1, false, true, "key Alt+N\nwait 1\n", true, {"new " + doc}},
      {"new changed, Cancel", 1, false, true, "key Alt+C\nwait 1\n", false, {}},
  };
  for (const Case& c : cases) {
    CtlTest::Start(c.Script);
    Hooks(c.WriteOk, true, c.Equal);
    // No Tree is needed here: the hooks record the name and touch no file, so the document does
    // not have to exist.
    Rtl::String name = S(doc), path = "DLGTMP\\MAPS\\";
    const bool r = c.Op == 0 ? TryClose(name, path) : TryNew(name, path);
    EXPECT_EQ(r, c.Result) << c.Name;
    EXPECT_EQ(Calls, c.Calls) << c.Name;
  }
}

TEST(Workflow, SaveSaveAsAndOpen) {
  Tree t;
  struct Case {
    const char* Name;
    int Op;  // 0 TrySave, 1 TrySaveAs, 2 TryOpen
    std::string Doc;
    bool Equal, WriteOk, LoadOk;
    std::string Script;
    bool Result;
    std::vector<std::string> Calls;
    std::string DocAfter;
  };
  const std::string dir = "DLGTMP\\MAPS\\";
  // The name must change only when the operation gets that far: after a cancel, a refused
  // overwrite or a failed save it stays as it was. Saving under the document's own name does not
  // ask about overwriting, although track1.map exists. When a load fails, the chosen name is kept
  // and NewFile is called with it.
  const Case cases[] = {
      {"save a named document", 0, dir + "x.map", true, true, true, "", true, {"write " + dir + "x.map"},
       dir + "x.map"},
      {"save fails", 0, dir + "x.map", true, false, true, "key Enter\nwait 1\n", false, {"write " + dir + "x.map"},
       dir + "x.map"},
      {"save a new document asks for a name", 0, "", true, true, true, ClearEdit + "type fresh\nkey Enter\nwait 1\n",
       true, {"write " + dir + "fresh.map"}, dir + "fresh.map"},
      {"save as its own name asks nothing", 1, dir + "track1.map", true, true, true,
       ClearEdit + "type track1\nkey Enter\nwait 1\n", true, {"write " + dir + "track1.map"}, dir + "track1.map"},
      {"save as another existing file, No", 1, dir + "x.map", true, true, true,
       ClearEdit + "type other\nkey Enter\nwait 1\nkey Esc\nwait 1\n", false, {}, dir + "x.map"},
      {"save as another existing file, Yes", 1, dir + "x.map", true, true, true,
       ClearEdit + "type other\nkey Enter\nwait 1\nkey Enter\nwait 1\n", true, {"write " + dir + "other.map"},
       dir + "other.map"},
      {"save as cancelled", 1, dir + "x.map", true, true, true, "key Esc\nwait 1\n", false, {}, dir + "x.map"},
      {"open unchanged", 2, "", true, true, true, ClickRow(4) + ClickRow(4), true, {"load " + dir + "track1.map"},
       dir + "track1.map"},
      {"open fails, then a new document", 2, "", true, true, false, ClickRow(4) + ClickRow(4) + "key Enter\nwait 1\n",
       false, {"load " + dir + "track1.map", "new " + dir + "track1.map"}, dir + "track1.map"},
      {"open changed, No", 2, dir + "x.map", false, true, true, "key Alt+N\nwait 1\n" + ClickRow(3) + ClickRow(3),
       true, {"load " + dir + "other.map"}, dir + "other.map"},
      {"open changed, save first", 2, dir + "x.map", false, true, true, "key Enter\nwait 1\n" + ClickRow(3) + ClickRow(3),
       true, {"write " + dir + "x.map", "load " + dir + "other.map"}, dir + "other.map"},
      {"open changed, save fails", 2, dir + "x.map", false, false, true, "key Enter\nwait 1\nkey Enter\nwait 1\n", false,
       {"write " + dir + "x.map"}, dir + "x.map"},
      {"open changed, Cancel", 2, dir + "x.map", false, true, true, "key Esc\nwait 1\n", false, {}, dir + "x.map"},
  };
  for (const Case& c : cases) {
    // One Tree serves all cases, because the recording hooks neither write nor delete the files
    // the dialogs list.
    CtlTest::Start(c.Script);
    Hooks(c.WriteOk, c.LoadOk, c.Equal);
    Rtl::String name = S(c.Doc), path = S(dir);
    bool r = false;
    switch (c.Op) {
      case 0: r = TrySave(name, path); break;
      case 1: r = TrySaveAs(name, path); break;
      default: r = TryOpen(name, path); break;
    }
    EXPECT_EQ(r, c.Result) << c.Name;
    EXPECT_EQ(Calls, c.Calls) << c.Name;
    EXPECT_EQ(name.Str(), c.DocAfter) << c.Name;
    // FN is the caption of the document's name. It has to match the name after every outcome, also
    // where nothing was saved or opened.
    EXPECT_EQ(FN, DirToCaptionWithNew(name, 21)) << c.Name;
  }
}

// ---------------------------------------------------------------------------------------------
// Help viewer. Text list at (40, 70)-(311, 406): row i at y = 81 + 8i; topic list at
// (328, 70)-(599, 379).

// Rows with ink in the text list and the width of the ink of its first row, from a screenshot.
std::pair<int, int> TextListRows(const std::string& Bmp) {
  std::ifstream f(Bmp, std::ios::binary);
  std::vector<unsigned char> b((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  // Same BMP layout as in CaptionWidth; the pair of -1 marks a screenshot that is missing or too
  // short.
  if (b.size() < 1078) return {-1, -1};
  const unsigned off = b[10] | b[11] << 8 | b[12] << 16 | b[13] << 24;
  auto px = [&](int x, int y) { return b[off + static_cast<std::size_t>(479 - y) * 640 + x]; };
  // Column 42 is inside the list but left of the first column scanned below, so no letter can be
  // mistaken for the background.
  const auto bg = px(42, 200);
  int rows = 0, lo = 9999, hi = -1;
  // Row r covers y from 81 + 8r to 88 + 8r. The 30 rows end at 320, well inside the list.
  for (int r = 0; r < 30; ++r) {
    bool ink = false;
    for (int y = 81 + 8 * r; y < 89 + 8 * r; ++y)
      for (int x = 44; x < 290; ++x)
        if (px(x, y) != bg) {
          ink = true;
          if (r == 0) {
            lo = std::min(lo, x);
            hi = std::max(hi, x);
          }
        }
    rows += ink;
  }
  // If the first row is empty, the width is a large negative number; the caller looks at it only
  // when it expects rows.
  return {rows, hi - lo + 1};
}

TEST(HelpViewer, ShowsTheLinesOfTheChosenTopic) {
  CtlTest::Start("");
  // The topic names come first, up to the first "-". Then follow the texts in the same order,
  // again separated by "-". The texts have 1, 2 and 3 lines with first lines of 1, 20 and 10
  // letters, so row count and width together tell which topic is shown.
  WriteHostFile("HLPTMP.F1",
                "Topic A\r\nTopic B\r\nTopic C\r\n-\r\na\r\n-\r\nbbbbbbbbbbbbbbbbbbbb\r\nb\r\n-\r\ncccccccccc\r\nc\r\nc\r\n");
  // Topic rows start at 81 like the text rows, so 83 + 8 * Topic is two pixels inside the row;
  // topic 2 is clicked at 99.
  auto clickTopic = [](int Topic) { return "click 400 " + std::to_string(72 + 11 + 8 * Topic) + "\n"; };
  struct Case {
    const char* Name;
    std::string Script;
    int Rows, Width;
  };
  // Width is letters times 8: 10 give 80, 20 give 160 and 1 gives 8. Down pressed twice reaches
  // topic 2, so the list starts on topic 0. Until a topic is chosen the text list stays empty.
  const Case cases[] = {
      {"topic 2 by click and Enter", clickTopic(2) + "key Enter\nwait 1\n", 3, 80},
      {"topic 1", clickTopic(1) + "key Enter\nwait 1\n", 2, 160},
      {"topic 0", clickTopic(0) + "key Enter\nwait 1\n", 1, 8},
      {"double click", clickTopic(1) + clickTopic(1), 2, 160},
      {"Tab focuses the topics, Down moves", "key Tab\nwait 1\nkey Down\nwait 1\nkey Down\nwait 1\nkey Enter\nwait 1\n", 3,
       80},
      {"nothing chosen", "wait 2\n", 0, 0},
  };
  for (const Case& c : cases) {
    // Each script gets the same ending: a poll to draw the text, the screenshot while the help is
    // still open, and Esc to leave it.
    CtlTest::Start(c.Script + "wait 1\nshot ctlhelp.bmp\nkey Esc\nwait 1\n");
    DblClTime = 6;
    Help("HLPTMP.F1");
    const auto [rows, width] = TextListRows("ctlhelp.bmp");
    EXPECT_EQ(rows, c.Rows) << c.Name;
    if (c.Rows > 0) {
      EXPECT_GE(width, c.Width) << c.Name;
      EXPECT_LE(width, c.Width + 2) << c.Name;
    }
  }
  // The help's lines are released when it closes.
  CtlTest::Start("key Esc\nwait 1\n");
  // Measured after Start, so a difference can come only from what Help itself allocates and must
  // release.
  const Longint before = Rtl::MemAvail();
  Help("HLPTMP.F1");
  EXPECT_EQ(Rtl::MemAvail(), before);
  Platform::FileErase("HLPTMP.F1");
  std::filesystem::remove("ctlhelp.bmp");
}

TEST(HelpViewer, MissingFileGivesAMessage) {
  CtlTest::Start("wait 1\nshot ctlnohelp.bmp\nkey Enter\nwait 1\n");
  Help("NOSUCH.F1");
  // Left edge and top of a box 300 wide round column 320: x is 170 and y is 201, the same top as
  // the one-line question in AnswerBox. The box is still in the buffer after Enter has closed it.
  EXPECT_EQ(Px(320 - 150, 239 - 38), 15) << "the message box of width 300";
  std::filesystem::remove("ctlnohelp.bmp");
}

}  // namespace
