// The blur tool end to end: scripted sessions of the real program through its screens and file
// dialogs, checked by the files it writes and by its screenshots.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>

#include "blurtool/blur.h"
#include "blurtool/tests/session.h"

namespace {

using namespace TambloTest;

// The picture every session starts from, saved as "pic.bmp".
const Codes Pic = NoisePicture(32, 19, 2024);

Codes Saved(const Scratch& s, const std::string& Name) {
  Bmp b;
  EXPECT_TRUE(ReadBmp(s.Dir / Name, b)) << Name;
  return b.AsCodes();
}

void ExpectSame(const Codes& got, const Codes& want, const std::string& what) {
  ASSERT_EQ(got.W, want.W) << what;
  ASSERT_EQ(got.H, want.H) << what;
  EXPECT_EQ(got.Px, want.Px) << what;
}

struct Setting {
  const char* Name;
  std::string Keys;  // sets the controls before the blur
  int R;
  double S;
  bool Tor;
};

// Tab gives the focus to the strength bar, then the radius bar, then the torus box.
TEST(TambloSession, BlurWithSettingsAndSaveAsNewName) {
  const Setting settings[] = {
      {"defaults", "", 5, 0.4, false},
      {"strength 100 radius 2", Key("Tab") + Key("End") + Key("Tab") + Key("Home"), 2, 1.0, false},
      {"torus", Key("Tab") + Key("Tab") + Key("Tab") + Key("Space"), 5, 0.4, true},
  };
  for (const Setting& k : settings) {
    Scratch s("blur");
    WriteBmp8(s.Dir / "pic.bmp", Pic);
    const auto original = ReadAll(s.Dir / "pic.bmp");
    std::string out;
    const int rc = s.Run(Open("pic") + k.Keys + Key("Alt+W") + "wait 3\n" + SaveAs("out") + Key("Esc") +
                             Shot("quit.bmp") + Key("Enter") + "wait 5\n",
                         &out);
    EXPECT_EQ(rc, 0) << k.Name;
    EXPECT_EQ(out, "") << k.Name << ": no memory report";
    ExpectSame(Saved(s, "out.bmp"), Blurred(Pic, k.R, k.S, k.Tor), k.Name);
    EXPECT_EQ(ReadAll(s.Dir / "pic.bmp"), original) << k.Name;
    EXPECT_EQ(BoxOn(s.Shot("quit.bmp")), Box::YesNo200) << k.Name << ": saved, so only the exit question";
  }
}

// The saved file opened again and shown full-screen: the 32x19 picture fills the width (10
// screen pixels a column) and 8 1/3 rows a picture row from row 16 down.
TEST(TambloSession, SavedPictureReloadsAndPreviews) {
  Scratch s("reload");
  WriteBmp8(s.Dir / "pic.bmp", Pic);
  const int rc = s.Run(Open("pic") + Key("Alt+W") + "wait 3\n" + SaveAs("out") + Open("out") + Key("Alt+E") +
                       Shot("prev.bmp") + Key("Esc") + Shot("back.bmp") + Key("Esc") + Key("Enter") + "wait 5\n");
  EXPECT_EQ(rc, 0);
  const Codes want = Blurred(Pic, 5, 0.4, false);
  ExpectSame(Saved(s, "out.bmp"), want, "saved");
  const Bmp prev = s.Shot("prev.bmp");
  ASSERT_EQ(prev.W, 320);
  ASSERT_EQ(prev.H, 200);
  int bad = 0;
  for (int x = 0; x < Pic.W; ++x)
    for (int y = 0; y < Pic.H; ++y) {
      const int sx = 10 * x + 5, sy = 16 + static_cast<int>(y * 25 / 3.0 + 4);
      if (prev.Index(sx, sy) != want.At(x, y) && bad++ < 5)
        ADD_FAILURE() << "preview of pixel (" << x << ", " << y << ") shows " << int(prev.Index(sx, sy))
                      << " instead of " << int(want.At(x, y));
    }
  EXPECT_EQ(prev.Index(0, 15), 0) << "nothing above the picture";
  EXPECT_EQ(prev.Index(0, 16 + 158), 0) << "nothing below it";
  bool caption = false;
  for (int x = 2; x < 100; ++x)
    for (int y = 191; y < 199; ++y) caption |= prev.Index(x, y) == 255;
  EXPECT_TRUE(caption) << "the name in colour 255 on the bottom line";
  const Bmp back = s.Shot("back.bmp");
  EXPECT_EQ(back.W, 640) << "Esc returns to the 16-colour screen";
  EXPECT_EQ(BoxOn(back), Box::None);
}

// Back restores the picture from before the blur exactly, and is disabled afterwards: its frame
// is drawn in grey, and a second Alt+Z does nothing.
TEST(TambloSession, BackRestoresAndIsDisabledAfter) {
  Scratch s("back");
  WriteBmp8(s.Dir / "pic.bmp", Pic);
  const int rc = s.Run(Open("pic") + Shot("opened.bmp") + Key("Alt+W") + Shot("blurred.bmp") + Key("Alt+Z") +
                       Shot("back.bmp") + Key("Alt+Z") + SaveAs("b") + Key("Esc") + Shot("quit.bmp") +
                       Key("Enter") + "wait 5\n");
  EXPECT_EQ(rc, 0);
  ExpectSame(Saved(s, "b.bmp"), Pic, "after Back");
  EXPECT_EQ(s.Shot("opened.bmp").Index(300, 320), Grey) << "Back disabled after Open";
  EXPECT_EQ(s.Shot("blurred.bmp").Index(300, 320), Yellow) << "Back enabled by the blur";
  EXPECT_EQ(s.Shot("back.bmp").Index(300, 320), Grey) << "Back disabled by Back";
  EXPECT_EQ(BoxOn(s.Shot("quit.bmp")), Box::YesNo200);
}

// Exit asks only "really quit?" for an unchanged picture; for a changed one it offers to save:
// Cancel keeps the program running, No ends it without writing anything.
TEST(TambloSession, ExitOnUnchangedAndChangedPicture) {
  {
    Scratch s("exit-same");
    WriteBmp8(s.Dir / "pic.bmp", Pic);
    EXPECT_EQ(s.Run(Open("pic") + Key("Esc") + Shot("q.bmp") + Key("Enter") + "wait 5\n"), 0);
    EXPECT_EQ(BoxOn(s.Shot("q.bmp")), Box::YesNo200);
  }
  {
    Scratch s("exit-changed");
    WriteBmp8(s.Dir / "pic.bmp", Pic);
    const auto original = ReadAll(s.Dir / "pic.bmp");
    const int rc = s.Run(Open("pic") + Key("Alt+W") + Key("Esc") + Shot("q1.bmp") + Key("Esc") + Shot("main.bmp") +
                         Key("Esc") + Shot("q2.bmp") + Key("Alt+N") + "wait 5\n");
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(BoxOn(s.Shot("q1.bmp")), Box::YesNoCancel400);
    EXPECT_EQ(BoxOn(s.Shot("main.bmp")), Box::None) << "Cancel keeps the main screen";
    EXPECT_EQ(BoxOn(s.Shot("q2.bmp")), Box::YesNoCancel400);
    EXPECT_EQ(ReadAll(s.Dir / "pic.bmp"), original) << "No does not save";
  }
}

// Closing the window works as "Выход": the same questions, each answer as there. A second close
// while a question is open leaves at once without saving; a close in a file dialog cancels it
// and then asks.
TEST(TambloSession, ClosingTheWindowAsksAsExitDoes) {
  const std::string Close = "close\nwait 2\n";
  const std::string Blur = Open("pic") + Key("Alt+W");
  struct Case {
    const char* Name;
    std::string Script;
    Box First;       // the question the first close shows
    bool Saved;      // pic.bmp holds the blurred picture at the end
  };
  const Case Cases[] = {
      {"unchanged", Open("pic") + Close + Shot("q.bmp") + Key("Enter"), Box::YesNo200, false},
      {"unchanged-twice", Open("pic") + Close + Shot("q.bmp") + Close, Box::YesNo200, false},
      {"changed-no", Blur + Close + Shot("q.bmp") + Key("Alt+N"), Box::YesNoCancel400, false},
      {"changed-yes", Blur + Close + Shot("q.bmp") + Key("Alt+Y") + "wait 5\n", Box::YesNoCancel400, true},
      {"changed-cancel", Blur + Close + Shot("q.bmp") + Key("Esc") + Shot("main.bmp") + Close + Key("Alt+N"),
       Box::YesNoCancel400, false},
      {"changed-twice", Blur + Close + Shot("q.bmp") + Close, Box::YesNoCancel400, false},
      {"in-dialog", Key("F3") + "wait 2\n" + Close + Shot("q.bmp") + Key("Enter"), Box::YesNo200, false},
  };
  for (const Case& c : Cases) {
    Scratch s(std::string("close-") + c.Name);
    WriteBmp8(s.Dir / "pic.bmp", Pic);
    const auto original = ReadAll(s.Dir / "pic.bmp");
    EXPECT_EQ(s.Run(c.Script + "wait 5\n"), 0) << c.Name << ": the program ends by itself";
    EXPECT_EQ(BoxOn(s.Shot("q.bmp")), c.First) << c.Name;
    if (fs::exists(s.Dir / "main.bmp")) {
      EXPECT_EQ(BoxOn(s.Shot("main.bmp")), Box::None) << c.Name;
    }
    if (c.Saved)
      ExpectSame(Saved(s, "pic.bmp"), Blurred(Pic, 5, 0.4, false), c.Name);
    else
      EXPECT_EQ(ReadAll(s.Dir / "pic.bmp"), original) << c.Name << ": nothing saved";
  }
}

// With no picture the picture buttons are disabled: their hot keys open nothing.
TEST(TambloSession, NoPictureButtonsAreDisabled) {
  Scratch s("nopic");
  const int rc = s.Run(Key("Alt+W") + Shot("w.bmp") + Key("Alt+E") + Shot("e.bmp") + Key("Alt+Z") + Shot("z.bmp") +
                       Key("F2") + Shot("f2.bmp") + Key("Esc") + Shot("q.bmp") + Key("Enter") + "wait 5\n");
  EXPECT_EQ(rc, 0);
  for (const char* n : {"w.bmp", "e.bmp", "z.bmp", "f2.bmp"}) {
    const Bmp b = s.Shot(n);
    EXPECT_EQ(b.W, 640) << n;
    EXPECT_EQ(BoxOn(b), Box::None) << n;
    EXPECT_EQ(b.Index(300, 260), Grey) << n << ": Blur disabled";
  }
  EXPECT_EQ(BoxOn(s.Shot("q.bmp")), Box::YesNo200);
}

// Files the picture reader does not take are refused with the open dialog's message: a 16-colour
// BMP, a 256-colour one marked as 24 bits per pixel, one cut short, and a text file. The picture
// stays empty, so the picture buttons are disabled and Exit has nothing to save. Open and Exit
// are clicked here.
TEST(TambloSession, FilesThatDoNotLoadAreRefused) {
  struct Case { const char* What; void (*Write)(const fs::path&); } cases[] = {
      {"16 colours", [](const fs::path& p) { WriteBmp4(p); }},
      {"24 bits",
       [](const fs::path& p) {
         WriteBmp8(p, NoisePicture(8, 8, 3));
         std::fstream f(p, std::ios::in | std::ios::out | std::ios::binary);
         f.seekp(28);
         f.put(24);
       }},
      {"cut short",
       [](const fs::path& p) {
         WriteBmp8(p, NoisePicture(8, 8, 3));
         fs::resize_file(p, fs::file_size(p) - 10);
       }},
      {"text", [](const fs::path& p) { std::ofstream(p) << "not a picture\n"; }},
  };
  for (const Case& k : cases) {
    Scratch s("refused");
    k.Write(s.Dir / "bad.bmp");
    std::string out;
    const int rc = s.Run("click 320 60\nwait 2\n" + TypeName("bad") + Shot("msg.bmp") + Key("Enter") +
                             Shot("after.bmp") + "click 320 360\nwait 2\n" + Shot("q.bmp") + Key("Enter") +
                             "wait 5\n",
                         &out);
    EXPECT_EQ(rc, 0) << k.What;
    EXPECT_EQ(out, "") << k.What << ": no memory report";
    EXPECT_EQ(BoxOn(s.Shot("msg.bmp")), Box::OK400) << k.What;
    const Bmp after = s.Shot("after.bmp");
    EXPECT_EQ(BoxOn(after), Box::None) << k.What;
    EXPECT_EQ(after.Index(300, 80), Grey) << k.What << ": Save disabled";
    EXPECT_EQ(after.Index(300, 260), Grey) << k.What << ": Blur disabled";
    EXPECT_EQ(BoxOn(s.Shot("q.bmp")), Box::YesNo200) << k.What;
  }
}

// A save that cannot be written (the old file is immutable) shows the save message and leaves
// the old file and the folder as they were; the picture still counts as changed.
TEST(TambloSession, FailedSaveKeepsOldFile) {
  Scratch s("badsave");
  WriteBmp8(s.Dir / "pic.bmp", Pic);
  const auto original = ReadAll(s.Dir / "pic.bmp");
  const std::string pic = (s.Dir / "pic.bmp").string();
  if (std::system(("chattr +i '" + pic + "' 2>/dev/null").c_str()) != 0)
    GTEST_SKIP() << "chattr +i is not available here";
  struct Unlock {
    std::string P;
    ~Unlock() { (void)std::system(("chattr -i '" + P + "'").c_str()); }
  } unlock{pic};
  const int rc = s.Run(Open("pic") + Key("Alt+W") + Key("F2") + Shot("msg.bmp") + Key("Enter") + Key("Esc") +
                       Shot("q.bmp") + Key("Alt+N") + "wait 5\n");
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(BoxOn(s.Shot("msg.bmp")), Box::OK400);
  EXPECT_EQ(BoxOn(s.Shot("q.bmp")), Box::YesNoCancel400);
  EXPECT_EQ(ReadAll(s.Dir / "pic.bmp"), original);
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(s.Dir)) names.insert(e.path().filename().string());
  const std::set<std::string> expected = {"pic.bmp", "msg.bmp", "q.bmp", "tamblo", "stand8x8.fnt",
                                          "session.txt", "out.txt", "err.txt", "rc.txt"};
  EXPECT_EQ(names, expected) << "no file left behind by the failed save";
}

// A save under an empty name (it would be the hidden ".bmp") or over a read-only file shows
// "cannot save" and writes nothing; the read-only file stays as it was, read-only.
TEST(TambloSession, SaveUnderAnEmptyNameOrOverAReadOnlyFileFails) {
  Scratch s("refused");
  WriteBmp8(s.Dir / "pic.bmp", Pic);
  WriteBmp8(s.Dir / "ro.bmp", Pic);
  fs::permissions(s.Dir / "ro.bmp", fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  const auto original = ReadAll(s.Dir / "ro.bmp");
  const int rc = s.Run(Open("pic") + Key("Alt+W") + SaveAs("") + Shot("empty.bmp") + Key("Enter") + SaveAs("ro") +
                       Key("Enter") + "wait 2\n" + Shot("ro-msg.bmp") + Key("Enter") + Key("Esc") + Key("Alt+N") +
                       "wait 5\n");
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(BoxOn(s.Shot("empty.bmp")), Box::OK400);
  EXPECT_EQ(BoxOn(s.Shot("ro-msg.bmp")), Box::OK400);
  EXPECT_FALSE(fs::exists(s.Dir / ".bmp"));
  EXPECT_EQ(ReadAll(s.Dir / "ro.bmp"), original);
  EXPECT_EQ(fs::status(s.Dir / "ro.bmp").permissions() & fs::perms::owner_write, fs::perms::none);
  fs::permissions(s.Dir / "ro.bmp", fs::perms::owner_write, fs::perm_options::add);
}

// Started from another folder, the program finds its font beside itself; with no font anywhere
// it says so in one line on standard error and still runs.
TEST(TambloSession, FontBesideTheProgramOrAMessage) {
  for (const bool Beside : {true, false}) {
    Scratch s(Beside ? "font-beside" : "font-none");
    if (!Beside) fs::remove(s.Dir / "stand8x8.fnt");
    fs::create_directory(s.Dir / "elsewhere");
    std::ofstream(s.Dir / "session.txt") << Shot("main.bmp") + Key("Esc") + Key("Enter") + "wait 5\n";
    const std::string cmd = "cd '" + (s.Dir / "elsewhere").string() +
                            "' && ../tamblo --headless ../session.txt --shots .. >../out.txt 2>../err.txt";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    const auto err = ReadAll(s.Dir / "err.txt");
    const std::string e(err.begin(), err.end());
    const Bmp main = s.Shot("main.bmp");
    int text = 0;  // white pixels of the lines of text at the bottom of the screen
    for (int y = 425; y < 453; ++y)
      for (int x = 18; x < 400; ++x) text += main.Index(x, y) == White;
    if (Beside) {
      EXPECT_EQ(e, "");
      EXPECT_GT(text, 100);
    } else {
      EXPECT_EQ(e, "tamblo: cannot find stand8x8.fnt in the current folder or beside the program\n");
      EXPECT_EQ(text, 0);
    }
  }
}

}  // namespace

namespace {

// With "сразу показать изменения" checked (the fourth Tab stop), Blur and Back show the
// picture full-screen at once, and so does Open when the picture loads (not when it fails);
// Esc comes back to the main screen.
TEST(TambloSession, ShowChangesAtOnce) {
  Scratch s("show");
  WriteBmp8(s.Dir / "pic.bmp", Pic);
  Codes other = NoisePicture(32, 19, 99);
  other.Px[0] = static_cast<std::uint8_t>(Pic.At(0, 0) ^ 0x3F);
  WriteBmp8(s.Dir / "other.bmp", other);
  const int rc = s.Run(Open("pic") + Key("Tab") + Key("Tab") + Key("Tab") + Key("Tab") + Key("Space") +
                       Key("Alt+W") + Shot("blur.bmp") + Key("Esc") + Shot("main.bmp") + Key("Alt+Z") +
                       Shot("back.bmp") + Key("Esc") + Open("other") + Shot("open.bmp") + Key("Esc") +
                       Open("none") + Key("Enter") + Shot("failed.bmp") + Key("Esc") + Shot("q.bmp") +
                       Key("Enter") + "wait 5\n");
  EXPECT_EQ(rc, 0);
  const Codes blurred = Blurred(Pic, 5, 0.4, false);
  ASSERT_NE(blurred.At(0, 0), Pic.At(0, 0)) << "the fixture's corner must change";
  const Bmp blur = s.Shot("blur.bmp"), back = s.Shot("back.bmp"), open = s.Shot("open.bmp");
  ASSERT_EQ(blur.W, 320);
  ASSERT_EQ(back.W, 320);
  ASSERT_EQ(open.W, 320);
  EXPECT_EQ(blur.Index(5, 20), blurred.At(0, 0)) << "the blurred picture";
  EXPECT_EQ(back.Index(5, 20), Pic.At(0, 0)) << "the picture from before the blur";
  EXPECT_EQ(open.Index(5, 20), other.At(0, 0)) << "the picture just opened";
  EXPECT_EQ(s.Shot("main.bmp").W, 640);
  const Bmp failed = s.Shot("failed.bmp");
  EXPECT_EQ(failed.W, 640) << "no preview after a failed open";
  EXPECT_EQ(BoxOn(failed), Box::None);
  EXPECT_EQ(BoxOn(s.Shot("q.bmp")), Box::YesNo200) << "no picture left to save";
}

}  // namespace

namespace {

// A picture of width or height 0 loads; Blur leaves it alone and the full-screen view shows
// only the caption line.
TEST(TambloSession, EmptyPictureShowsOnlyTheCaption) {
  struct Case { int W, H; } cases[] = {{0, 5}, {5, 0}};
  for (const Case& k : cases) {
    Scratch s("empty");
    WriteBmp8(s.Dir / "e.bmp", Codes{k.W, k.H, {}});
    std::string out;
    const int rc = s.Run(Open("e") + Key("Alt+W") + Key("Alt+E") + Shot("prev.bmp") + Key("Esc") + Key("Esc") +
                             Key("Enter") + "wait 5\n",
                         &out);
    const std::string what = std::to_string(k.W) + "x" + std::to_string(k.H);
    EXPECT_EQ(rc, 0) << what;
    EXPECT_EQ(out, "") << what;
    const Bmp prev = s.Shot("prev.bmp");
    ASSERT_EQ(prev.W, 320) << what;
    int above = 0, caption = 0;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 320; ++x) (y < 191 ? above : caption) += prev.Index(x, y) != 0;
    EXPECT_EQ(above, 0) << what;
    EXPECT_GT(caption, 0) << what;
  }
}

}  // namespace
