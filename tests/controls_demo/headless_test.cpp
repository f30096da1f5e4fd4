// The controls demo in scripted sessions: clicks and keys on every control and dialog, the lines
// it prints, and pixels of its screenshots.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "demo_files.h"

namespace {

using namespace DemoFiles;

// A screenshot of the 16-colour screen: 640x480, 8 bits, bottom-up rows.
struct Bmp {
  // Holds the whole file, so later reads are plain offsets into it.
  std::string B;
  unsigned Off = 0;
  // A 256-colour BMP has 14 + 40 + 256 * 4 = 1078 bytes before its pixels, so the first size check
  // covers both the offset field and the whole palette. The last one covers all 480 rows; with Off
  // at 1078 that means at least 308278 bytes.
  bool Load(const std::string& Path) {
    B = ReadText(Path);
    if (B.size() < 1078 || B[0] != 'B' || B[1] != 'M') return false;
    Off = Byte(10) | Byte(11) << 8 | Byte(12) << 16 | Byte(13) << 24;
    return B.size() >= Off + 640u * 480u;
  }
  // The cast through unsigned char keeps bytes above 127 from turning negative where char is
  // signed, and the unsigned result makes the shift by 24 in Load well defined.
  unsigned Byte(std::size_t i) const { return static_cast<unsigned char>(B[i]); }
  // The colour as red, green, blue from the file's palette.
  void Rgb(int X, int Y, int& R, int& G, int& Bl) const {
    // The file starts with the lowest row, so Y = 0 is row 479 of the file. Pixel (20, 30) lies at
    // Off + 449 * 640 + 20.
    const unsigned idx = Byte(Off + static_cast<std::size_t>(479 - Y) * 640 + X);
    // Palette entries are four bytes in the order blue, green, red, unused. The largest index,
    // 255, ends at byte 1077, still inside what Load checked.
    Bl = Byte(54 + 4 * idx);
    G = Byte(55 + 4 * idx);
    R = Byte(56 + 4 * idx);
  }
  // Compares colours, not palette indexes, so the test doesn't depend on how the program numbers
  // its palette. Colour 14 has to read as (255, 255, 85).
  bool Is(int X, int Y, int Colour) const {
    int r, g, b, er, eg, eb;
    Rgb(X, Y, r, g, b);
    Rgb16(Colour, er, eg, eb);
    return r == er && g == eg && b == eb;
  }
};

struct DemoHeadless : ::testing::Test {
  std::string Dir;
  void SetUp() override {
    // One folder per process: the same test of another build may run at the same time.
    Dir = ::testing::TempDir() + "controls_demo_" + std::to_string(getpid()) + "_" +
          ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // A failed run leaves its folder behind, and a later process may get the same id.
    std::filesystem::remove_all(Dir);
    // Makes Dir as well, being the parent of maps, so the files below can be written.
    std::filesystem::create_directories(Dir + "/maps");
    WriteText(Dir + "/demo.f1", HelpText());
    WriteText(Dir + "/maps/track1.map", "x");
  }
  void TearDown() override {
    // After a failure the script, the output and the screenshots stay for inspection.
    if (!HasFailure()) std::filesystem::remove_all(Dir);
  }
  int Run(const std::string& Script, std::string& Out) {
    WriteText(Dir + "/script.txt", Script);
    // The cd makes the bare names script.txt, demo.f1, out.txt and err.txt resolve inside Dir.
    // DEMO_PROGRAM and DEMO_FONT must therefore be paths that also hold from there.
    const int rc = Shell("cd '" + Dir + "' && '" + DEMO_PROGRAM + "' --headless script.txt --shots '" + Dir + "' '" +
                         DEMO_FONT + "' demo.f1 >out.txt 2>err.txt");
    Out = ReadText(Dir + "/out.txt");
    return rc;
  }
};

TEST_F(DemoHeadless, EveryControlAnswersClicksAndKeys) {
  const std::string script =
      "wait 2\nshot main.bmp\n"
      "move 25 78\npress left\nwait 1\nrelease left\nwait 1\n"         // the check box's square
      "move 240 145\npress left\nwait 1\nrelease left\nwait 1\n"       // group button 3 (index 3)
      "key Right\nwait 1\n"                                            // 4 is disabled: on to 5
      "move 130 180\npress left\nwait 1\nmove 200 180\nwait 1\nrelease left\nwait 1\n"  // track bar
      "move 450 97\npress left\nwait 1\nrelease left\nwait 1\npress left\nwait 1\nrelease left\nwait 1\n"
      "move 280 80\npress left\nwait 1\nrelease left\nwait 1\n"        // the text button
      "key Esc\nwait 2\n";
  std::string out;
  ASSERT_EQ(Run(script, out), 0) << ReadText(Dir + "/err.txt");
  // The single "track" line shows that a drag reports once for its press, move and release. The
  // two clicks at 450 97 account for "list 2" and "chosen 2", and no "group 4" may appear.
  EXPECT_EQ(out,
            "ready\nbox 1\ngroup 3\ngroup 5\ntrack 83\nlist 2\nchosen 2\ntext button\nbye\n");
  Bmp main;
  // Has to be an ASSERT: Is would index an empty string after a failed Load. The shot was taken
  // before the first click, so the pixels below show the controls in their starting state.
  ASSERT_TRUE(main.Load(Dir + "/main.bmp"));
  EXPECT_TRUE(main.Is(20, 30, 14)) << "enabled button frame";
  EXPECT_TRUE(main.Is(139, 49, 7));
  EXPECT_TRUE(main.Is(540, 30, 15)) << "a button with the colour prefix 15";
  EXPECT_TRUE(main.Is(20, 70, 7)) << "check box, sunken";
  EXPECT_TRUE(main.Is(200, 87, 15));
  EXPECT_TRUE(main.Is(400, 73, 7)) << "the list's frame";
  EXPECT_TRUE(main.Is(619 - 16, 200, 15)) << "its scroll bar";
  EXPECT_TRUE(main.Is(220, 110, 7)) << "the chosen group button, sunken";
  EXPECT_TRUE(main.Is(270, 129, 15));
  EXPECT_TRUE(main.Is(275, 135, 15)) << "another one, raised";
}

TEST_F(DemoHeadless, DialogsOpenAndClose) {
  const std::string script =
      "wait 2\nkey Alt+Q\nwait 2\nshot answer.bmp\nkey Alt+N\nwait 2\n"
      "key F1\nwait 2\nmove 400 83\npress left\nwait 1\nrelease left\nwait 1\nkey Enter\nwait 2\nshot help.bmp\n"
      "key Esc\nwait 2\n"
      "key Alt+O\nwait 2\nshot open.bmp\nmove 260 128\npress left\nwait 1\nrelease left\nwait 1\n"
      "press left\nwait 1\nrelease left\nwait 1\nkey Esc\nwait 2\n"
      "key Alt+O\nwait 2\nkey Del\nwait 1\nkey Del\nwait 1\nkey Del\nwait 1\ntype track1\nkey Enter\nwait 2\n"
      "key Esc\nwait 2\n";
  std::string out;
  ASSERT_EQ(Run(script, out), 0) << ReadText(Dir + "/err.txt");
  // Answer 1 comes from Alt+N. The first file dialog is left with Esc after two clicks and gives 0
  // with the folder reached; the second is confirmed with Enter and gives 1 with the full path of
  // the map SetUp wrote.
  EXPECT_EQ(out, "ready\nquestion\nanswer 1\nhelp\nhelp closed\nopen dialog\nopen 0 C:\\\nopen dialog\nopen 1 C:\\track1.map\nbye\n");
  Bmp answer, help, open;
  ASSERT_TRUE(answer.Load(Dir + "/answer.bmp"));
  EXPECT_TRUE(answer.Is(170, 197, 15)) << "message box of width 300 with two lines";
  EXPECT_TRUE(answer.Is(197, 243, 14)) << "its Да button";
  ASSERT_TRUE(help.Load(Dir + "/help.bmp"));
  EXPECT_TRUE(help.Is(20, 50, 15)) << "help frame";
  EXPECT_TRUE(help.Is(40, 73, 7)) << "text list";
  ASSERT_TRUE(open.Load(Dir + "/open.bmp"));
  EXPECT_TRUE(open.Is(200, 80, 15)) << "file dialog frame";
  EXPECT_TRUE(open.Is(220, 362, 14)) << "its Открыть button";
}

}  // namespace
