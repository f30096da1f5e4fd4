// Scripted sessions: reading scripts (every command, every error with its line) and what each
// command does to the mouse, the key buffer, the scan codes and virtual time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless/script.h"
#include "platform/tests/session.h"
#include "platform/internal.h"

namespace {

using namespace Platform;

using SessionTest::Collect;
using SessionTest::DrainKeys;
using SessionTest::Scans;

// Lets one tick pass, as a program's wait loop does.
void Tick() { WaitTickChange(Ticks()); }

TEST(ScriptParse, ErrorsNameTheLine) {
  struct Case {
    const char* Text;
    const char* Error;
  } cases[] = {
      {"jump 3", "s:1: unknown command \"jump\""},
      {"# comment\n\nwait\n", "s:3: wait: expected a number of ticks"},
      {"wait 1\nwait -2", "s:2: wait: \"-2\" is not a number of ticks"},
      {"wait 1x", "s:1: wait: \"1x\" is not a number of ticks"},
      {"wait 1 2", "s:1: wait: too many arguments"},
      {"move 10", "s:1: move: expected X Y"},
      {"move 10 y", "s:1: move: X and Y must be whole numbers"},
      {"move 10 40000", "s:1: move: X and Y must be whole numbers"},
      {"click 1 2 3", "s:1: click: too many arguments"},
      {"press middle", "s:1: press: expected left or right, not \"middle\""},
      {"release", "s:1: release: expected left or right"},
      {"key", "s:1: key: expected a key"},
      {"key Enter Esc", "s:1: key: too many arguments"},
      {"key F11", "s:1: key: unknown key \"F11\""},
      {"key Meta+A", "s:1: key: unknown key prefix \"Meta+\""},
      {"key Alt+!", "s:1: key: no key code for \"Alt+!\""},
      {"key ab", "s:1: key: unknown key \"ab\""},
      {"key €", "s:1: key: unknown key \"€\""},
      {"type", "s:1: type: expected a text"},
      {"type a€b", "s:1: type: \"€\" has no CP866 code"},
      {"hold F1x", "s:1: hold: key \"F1x\" cannot be held"},
      {"unhold !", "s:1: unhold: key \"!\" cannot be held"},
      {"shot", "s:1: shot: expected a file name"},
      {"shot a b", "s:1: shot: too many arguments"},
      {"exit now", "s:1: exit: too many arguments"},
      {"close window", "s:1: close: too many arguments"},
      {"wait 1\r\nmove 1 2\r\nfoo\r\n", "s:3: unknown command \"foo\""},
  };
  for (const Case& c : cases) {
    std::vector<Session::TCmd> cmds;
    std::string err;
    EXPECT_FALSE(Session::ParseScript(c.Text, "s", cmds, err)) << c.Text;
    EXPECT_EQ(err, c.Error) << c.Text;
    // "wait 1\nwait -2" has a good first line, yet nothing of it may remain: a failed parse leaves
    // the list empty, so a caller can't run half a script.
    EXPECT_TRUE(cmds.empty());
  }
}

TEST(ScriptParse, CommentsBlankLinesAndCase) {
  std::vector<Session::TCmd> cmds;
  std::string err;
  ASSERT_TRUE(Session::ParseScript("\xEF\xBB\xBF  # intro\n\n\tWAIT 2   # two ticks\nkey #\nkey # # the hash key\nExit\n", "s", cmds, err))
      << err;
  ASSERT_EQ(cmds.size(), 4u);
  EXPECT_EQ(cmds[0].Kind, Session::TCmdKind::Wait);
  EXPECT_EQ(cmds[0].A, 2);
  EXPECT_EQ(cmds[0].Line, 3);
  EXPECT_EQ(cmds[1].Stroke.Buffer, std::vector<std::uint8_t>{'#'});
  EXPECT_EQ(cmds[2].Stroke.Buffer, std::vector<std::uint8_t>{'#'});
  EXPECT_EQ(cmds[3].Kind, Session::TCmdKind::Exit);
  EXPECT_EQ(cmds[3].Line, 6);
}

// The corners 600,400 and 20,10 are sorted to X 20..600 and Y 10..400. So 100,50 passes unchanged,
// while 5000,-7 ends at 600,10.
TEST(ScriptRun, MoveIsClampedToTheMouseRange) {
  InitHeadless("move 100 50\nwait 1\nmove 5000 -7\nwait 1\nmove 700 600\n", false);
  SetMouseRange(600, 400, 20, 10);  // given in any order
  std::int16_t x, y;
  bool l, r;
  PumpEvents();
  GetMouse(x, y, l, r);
  EXPECT_EQ(x, 100);
  EXPECT_EQ(y, 50);
  Tick();
  GetMouse(x, y, l, r);
  EXPECT_EQ(x, 600);
  EXPECT_EQ(y, 10);
  // A race's range: positions are in its own coordinates.
  SetMouseRange(0, 0, 2399, 479);
  Tick();
  GetMouse(x, y, l, r);
  EXPECT_EQ(x, 700);
  EXPECT_EQ(y, 479);
  // Narrowing the range moves a mouse outside it onto its edge.
  SetMouseRange(0, 0, 639, 479);
  // No tick passes between the narrowing and this read, so the clamp from 700 to 639 can't wait
  // for the script's next command.
  GetMouse(x, y, l, r);
  EXPECT_EQ(x, 639);
}

// A click takes two ticks before the next command runs, one with the left button down and one with
// it up. Here it starts at tick 2, is released at tick 3, and the "wait 1" then counts from tick
// 4, which puts "press left" at tick 5.
TEST(ScriptRun, ButtonsAndClickFollowTheClock) {
  InitHeadless("press right\nwait 2\nrelease right\nclick 30 40\nwait 1\npress left\n", false);
  std::int16_t x, y;
  bool l, r;
  struct Step {
    bool Left, Right;
  } expect[] = {{false, true}, {false, true}, {true, false}, {false, false}, {false, false}, {true, false}};
  for (const Step& s : expect) {
    PumpEvents();
    GetMouse(x, y, l, r);
    EXPECT_EQ(l, s.Left);
    EXPECT_EQ(r, s.Right);
    Tick();
  }
  EXPECT_EQ(x, 30);
  EXPECT_EQ(y, 40);
}

// Each character uses up a tick, the last one included, which is why Enter arrives at tick 4 and
// not together with '1'. The two UTF-8 bytes of д make a single key.
TEST(ScriptRun, TypeGivesOneKeyPerTick) {
  InitHeadless("type дA 1\nkey Enter\n", false);
  std::vector<std::vector<std::uint8_t>> perTick;
  for (int i = 0; i < 5; ++i) {
    PumpEvents();
    perTick.push_back(DrainKeys());
    Tick();
  }
  EXPECT_EQ(perTick[0], (std::vector<std::uint8_t>{0xA4}));  // д in CP866
  EXPECT_EQ(perTick[1], (std::vector<std::uint8_t>{'A'}));
  EXPECT_EQ(perTick[2], (std::vector<std::uint8_t>{' '}));
  EXPECT_EQ(perTick[3], (std::vector<std::uint8_t>{'1'}));
  EXPECT_EQ(perTick[4], (std::vector<std::uint8_t>{13}));
}

TEST(ScriptRun, KeysOfOneMomentAllReachTheBuffer) {
  // Keys typed in the same tick wait together; dropping all but one is the poll's business.
  InitHeadless("key a\nkey F1\nkey b\n", false);
  // With no wait between the commands, one pump runs all three. F1 takes two bytes in the buffer,
  // 0 and then 59, so three keys give four bytes.
  PumpEvents();
  EXPECT_EQ(DrainKeys(), (std::vector<std::uint8_t>{'a', 0, 59, 'b'}));
}

TEST(ScriptRun, HoldSendsOnlyTheMakeCode) {
  Scans.clear();
  InitHeadless("hold Up\nhold LCtrl\nhold c\nwait 1\nunhold Up\nunhold RCtrl\nhold Enter\nunhold ш\n", false);
  // The hook goes in after InitHeadless and before the first pump, which is early enough: the
  // commands of tick 0 run only in that pump.
  SetScanCodeHook(Collect);
  PumpEvents();
  EXPECT_EQ(Scans, (std::vector<std::uint8_t>{0xE0, 0x48, 0x1D, 0x2E}));
  // A held key reaches the scan code hook alone; the key buffer stays empty.
  EXPECT_FALSE(KeyPressed());
  Scans.clear();
  Tick();
  // Tick alone delivers these, without a pump. A break code is the make code plus 0x80, after the
  // same 0xE0 prefix if there is one: Up goes from 0x48 to 0xC8. unhold needs no earlier hold, as
  // RCtrl shows, and ш stands for the key at its place on the Russian layout, 0x17, hence 0x97.
  EXPECT_EQ(Scans, (std::vector<std::uint8_t>{0xE0, 0xC8, 0xE0, 0x9D, 0x1C, 0x97}));
  SetScanCodeHook(nullptr);
}

TEST(ScriptRun, ExitEndsTheProgramAtOnce) {
  // EXPECT_EXIT runs the block in a child process, so the exit doesn't end the test run. Code 7
  // and the line on stderr would show that the program got past the wait; "^$" demands that
  // nothing was printed.
  EXPECT_EXIT(
      {
        InitHeadless("wait 1\nexit\n", true);
        PumpEvents();
        WaitTickChange(Ticks());
        std::fprintf(stderr, "still running\n");
        std::exit(7);
      },
      ::testing::ExitedWithCode(0), "^$");
}

// A program that catches the close sees each close once, never as a key; one that does not is
// ended by it as by exit.
TEST(ScriptRun, CloseIsAFlagForAProgramThatCatchesIt) {
  InitHeadless("key x\nclose\nwait 1\nclose\nclose\n", false);
  // Must come before the first pump, which already runs the first close; without it that close
  // would end the test program.
  CatchClose(true);
  PumpEvents();
  EXPECT_TRUE(TakeClose());
  EXPECT_FALSE(TakeClose()) << "taken once";
  EXPECT_EQ(ReadKey(), 'x');
  EXPECT_FALSE(KeyPressed()) << "a close is no key";
  Tick();
  EXPECT_TRUE(TakeClose()) << "two closes before a poll take are one";
  EXPECT_FALSE(TakeClose());
  // The child below inherits this setting, and its close has to end the program.
  CatchClose(false);
  EXPECT_EXIT(
      {
        InitHeadless("wait 1\nclose\n", true);
        PumpEvents();
        WaitTickChange(Ticks());
        std::fprintf(stderr, "still running\n");
        std::exit(7);
      },
      ::testing::ExitedWithCode(0), "^$");
}

// The loop has no end of its own; the true given to InitHeadless is what stops it, with code 3.
// Three waits pass before the key is there, hence "after 3", and the program still gets to read it
// before the stop.
TEST(ScriptRun, ExhaustedScriptStopsWithCode3) {
  // The program keeps the rest of the moment of the last command, then stops.
  EXPECT_EXIT(
      {
        InitHeadless("wait 3\nkey x\n", true);
        int ticks = 0;
        for (;;) {
          PumpEvents();
          if (KeyPressed()) std::fprintf(stderr, "key %c after %d\n", ReadKey(), ticks);
          WaitTickChange(Ticks());
          ++ticks;
        }
      },
      ::testing::ExitedWithCode(3), "^key x after 3\nscript ended\n$");
}

TEST(ScriptRun, WithoutStopAtEndTimeGoesOn) {
  InitHeadless("wait 1\n", false);
  std::int32_t t0 = Ticks();
  for (int i = 0; i < 10; ++i) Tick();
  // The script is used up after one tick, but time is virtual and moves by exactly one for each
  // wait, so the sum is exact.
  EXPECT_EQ(Ticks(), t0 + 10);
}

// Text given to InitHeadless goes by the name "script" in messages. The bytes D0 81 are Ё in
// UTF-8; two of them name no key, and the message quotes them without the Alt+ prefix.
TEST(ScriptRun, BadScriptGivenAsTextExitsWithCode2) {
  EXPECT_EXIT(InitHeadless("wait 1\nkey Alt+\xD0\x81\xD0\x81\n", false), ::testing::ExitedWithCode(2),
              "^script:2: key: unknown key \"ЁЁ\"\n$");
}

}  // namespace
