// The demo program driven headless by scripts: the input it receives and the screenshots.
#include <gtest/gtest.h>

#include <filesystem>

#include "demo_run.h"

namespace {

using namespace DemoRun;

struct DemoHeadless : ::testing::Test {
  std::string Dir;
  void SetUp() override {
    // Process id and test name keep tests that run at the same time out of each other's files.
    Dir = ::testing::TempDir() + "demo_headless_" + std::to_string(getpid()) + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::remove_all(Dir);
    std::filesystem::create_directories(Dir);
  }
  void TearDown() override { std::filesystem::remove_all(Dir); }
  int RunScript(const std::string& Script, std::string& Out, std::string& Err) {
    // The temporary stream closes at the end of this statement, so the script is completely on
    // disk before the demo starts.
    std::ofstream(Dir + "/s.txt") << Script;
    // The paths aren't quoted, so Dir must not contain spaces. SetUp doesn't create the shots
    // folder.
    int code = Shell(std::string(DEMO_PROGRAM) + " --headless " + Dir + "/s.txt --shots " + Dir + "/shots >" + Dir +
                   "/out.txt 2>" + Dir + "/err.txt");
    Out = ReadText(Dir + "/out.txt");
    Err = ReadText(Dir + "/err.txt");
    return code;
  }
};

// Reads a little-endian number; the bytes 80 02 00 00 (hex) give 640. The caller makes sure that
// at + 3 is inside the vector. The top byte is widened first so that its shift can't reach a sign
// bit.
std::uint32_t U32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (std::uint32_t(b[at + 3]) << 24);
}

TEST_F(DemoHeadless, ScriptDrivesInputAndTakesShotsOfBothModes) {
  std::string out, err;
  int code = RunScript(
      "# the 16-colour picture first\n"
      "wait 1\nshot a.bmp\nclick 100 200\npress right\nwait 1\nrelease right\n"
      "key a\nwait 1\nkey F1\nwait 1\nkey Alt+X\nwait 1\nkey m\nwait 1\nshot b.bmp\nkey Esc\nwait 1\n",
      out, err);
  EXPECT_EQ(code, 0) << err;
  // "press right" names no position and reports the one left by the click before it. Keys with a
  // character give one number, F1 and Alt+X give 0 and an extended code.
  EXPECT_EQ(out, "ready\nclick 100 200\nright 100 200\nkey 97\nkey 0 59\nkey 0 45\nkey 109\nmode 256\nkey 27\nbye\n");
  EXPECT_EQ(err, "");

  auto a = ReadBytes(Dir + "/shots/a.bmp");
  // File header, info header, 16 palette entries of 4 bytes, then one byte per pixel: 307318
  // bytes. A missing shot reads as empty and stops here, before any indexing.
  ASSERT_EQ(a.size(), 14u + 40 + 64 + 640 * 480);
  EXPECT_EQ(U32(a, 18), 640u);
  EXPECT_EQ(U32(a, 46), 16u);
  for (int c = 0; c < 16; ++c) {
    const std::uint8_t* pal = &a[54 + 4 * c];
    EXPECT_EQ(pal[2], To8(4 * c + 3)) << c;
    EXPECT_EQ(pal[1], To8(63 - 4 * c)) << c;
    EXPECT_EQ(pal[0], c & 1 ? 255 : 0) << c;
    // Pixels start at 118; for c = 5 this is x = 220 in row 240. The value is the colour number,
    // not the DAC entry: colour 6 is set through entry 20 but is stored as 6. The columns are the
    // same in every row, so row order doesn't matter.
    EXPECT_EQ(a[118 + 240 * 640 + c * 40 + 20], c) << c;
  }

  auto b = ReadBytes(Dir + "/shots/b.bmp");
  // This shot carries all 256 palette entries, which moves the pixels to 1078.
  ASSERT_EQ(b.size(), 14u + 40 + 1024 + 64000);
  EXPECT_EQ(U32(b, 18), 320u);
  EXPECT_EQ(U32(b, 22), 200u);
  for (int i = 0; i < 16; ++i) {
    const std::uint8_t* pal = &b[54 + 4 * (100 + i)];
    EXPECT_EQ(pal[2], To8(63 - 4 * i));
    EXPECT_EQ(pal[1], To8(2 * i));
    EXPECT_EQ(pal[0], To8(4 * i));
    // The middle of each 20-pixel column: for i = 3, x = 70 holds 103.
    EXPECT_EQ(b[1078 + 100 * 320 + i * 20 + 10], 100 + i);
  }
}

TEST_F(DemoHeadless, TypedTextAndKeysArriveInOrder) {
  std::string out, err;
  EXPECT_EQ(RunScript("type Ъ1\nkey Ctrl+F2\nkey Esc\n", out, err), 0) << err;
  // 154 is Ъ in CP866, though the script is UTF-8 text. No waits stand between the keys, so they
  // must queue without loss.
  EXPECT_EQ(out, "ready\nkey 154\nkey 49\nkey 0 95\nkey 27\nbye\n");
}

TEST_F(DemoHeadless, ToneLogHasTheTicksOfTheVirtualClock) {
  // The demo's "b" toggles the tone, so the second one writes the line with frequency 0.
  std::ofstream(Dir + "/s.txt") << "wait 2\nkey b\nwait 5\nkey b\nwait 1\nexit\n";
  EXPECT_EQ(Shell(std::string(DEMO_PROGRAM) + " --clock 00:01:00 --tone-log " + Dir + "/t.txt --headless " + Dir +
                  "/s.txt >/dev/null"),
            0);
  // 60 s are 1092.4 ticks: the tone starts at tick 1092 + 2 and stops 5 ticks later.
  EXPECT_EQ(ReadText(Dir + "/t.txt"), "1094 440\n1099 0\n");
}

TEST_F(DemoHeadless, EndOfScriptStopsTheProgramWithCode3) {
  std::string out, err;
  // Without Esc the demo would loop for good; the end of the script stops it. The last key is
  // still echoed, but "bye" belongs to the Esc branch and doesn't appear.
  EXPECT_EQ(RunScript("wait 3\nkey b\n", out, err), 3);
  EXPECT_EQ(out, "ready\nkey 98\n");
  EXPECT_EQ(err, "script ended\n");
}

TEST_F(DemoHeadless, BadScriptRunsNothing) {
  std::string out, err;
  // The fault is in the third line, yet not even "ready" comes out: the whole script is checked
  // before any of it runs.
  EXPECT_EQ(RunScript("wait 1\nkey a\nmove 1\n", out, err), 2);
  EXPECT_EQ(out, "");
  EXPECT_EQ(err, Dir + "/s.txt:3: move: expected X Y\n");
}

TEST_F(DemoHeadless, ExitEndsAtOnceWithCode0) {
  std::string out, err;
  EXPECT_EQ(RunScript("key a\nexit\nkey b\n", out, err), 0);
  // No wait separates "key a" from "exit", so the program ends before its loop echoes the key.
  EXPECT_EQ(out, "ready\n");
}

}  // namespace
