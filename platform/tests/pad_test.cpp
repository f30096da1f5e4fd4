// Gamepads and wheels through the headless pad: the script's pad commands, the virtual mouse a
// driven race sees, buttons as keys, the gear asked and its keys, the clutch, removal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless/script.h"
#include "platform/tests/session.h"
#include "platform/pad.h"

namespace {

using namespace Platform;

using SessionTest::Collect;
using SessionTest::DrainKeys;
using SessionTest::Scans;

using SessionTest::StartRace;
using SessionTest::TPoll;

// What one poll of a frame shows; then the frame waits for the next tick.
TPoll Poll() {
  TPoll p = SessionTest::PollInput();
  WaitTickChange(Ticks());
  return p;
}

using Bytes = std::vector<std::uint8_t>;

TEST(PadScript, ErrorsNameTheLine) {
  struct Case {
    const char* Text;
    const char* Error;
  } cases[] = {
      {"pad", "s:1: pad: expected axis, button or remove"},
      {"pad shake", "s:1: pad: expected axis, button or remove"},
      {"pad axis leftx", "s:1: pad axis: expected NAME VALUE"},
      {"pad axis leftz 3", "s:1: pad axis: unknown axis \"leftz\""},
      {"pad axis leftx 32768", "s:1: pad axis: the value must be a whole number -32768..32767"},
      {"pad axis leftx 1.5", "s:1: pad axis: the value must be a whole number -32768..32767"},
      {"pad button a", "s:1: pad button: expected NAME down or up"},
      {"pad button q down", "s:1: pad button: unknown button \"q\""},
      {"pad button a pressed", "s:1: pad button: expected down or up, not \"pressed\""},
      {"wait 1\npad remove now", "s:2: pad remove: too many arguments"},
  };
  for (const Case& c : cases) {
    std::vector<Session::TCmd> cmds;
    std::string err;
    EXPECT_FALSE(Session::ParseScript(c.Text, "s", cmds, err)) << c.Text;
    EXPECT_EQ(err, c.Error) << c.Text;
  }
  std::vector<Session::TCmd> cmds;
  std::string err;
  ASSERT_TRUE(Session::ParseScript("PAD Axis RightTrigger -32768 # full\npad button DPUP Down\npad remove\n", "s", cmds, err))
      << err;
  ASSERT_EQ(cmds.size(), 3u);
  EXPECT_EQ(cmds[0].Kind, Session::TCmdKind::PadAxis);
  EXPECT_EQ(cmds[0].A, static_cast<int>(Pad::Axis::RightTrigger));
  EXPECT_EQ(cmds[0].B, -32768);
  EXPECT_EQ(cmds[1].A, static_cast<int>(Pad::Button::DpUp));
  EXPECT_EQ(cmds[1].B, 1);
  EXPECT_EQ(cmds[2].Kind, Session::TCmdKind::PadRemove);
}

// The stick spans the current horizontal range about its middle (1200 in the race's 0..2399 and
// in every range the speed narrows it to), with the dead zone cut away; the triggers move Y
// through the accelerator and the brake bands, released they leave it at rest.
TEST(PadDrive, SticksAndTriggersSetTheVirtualMouse) {
  struct Case {
    const char* Script;
    std::int16_t X1, X2;
    std::int16_t X, Y;
  } cases[] = {
      {"pad axis lefttrigger 32767\npad axis lefttrigger 0", 0, 2399, 1200, 240},
      {"pad axis leftx 32767", 0, 2399, 2399, 240},
      {"pad axis leftx -32768", 0, 2399, 0, 240},
      {"pad axis leftx 16384", 0, 2399, 1747, 240},
      {"pad axis leftx -16384", 0, 2399, 652, 240},
      {"pad axis leftx 32767\npad axis leftx 2000\npad axis righttrigger 2000", 0, 2399, 1200, 240},  // in the dead zone
      {"pad axis leftx 32767", 900, 1499, 1499, 240},                           // narrowed at speed
      {"pad axis leftx -32768", 900, 1499, 900, 240},
      {"pad axis leftx 16384", 900, 1499, 1337, 240},
      {"pad axis leftx -16384", 900, 1499, 1063, 240},
      {"pad axis righttrigger 32767", 0, 2399, 1200, 0},
      {"pad axis righttrigger 16384", 0, 2399, 1200, 86},
      {"pad axis righttrigger 3000", 0, 2399, 1200, 157},  // just past the dead zone: the lightest push
      {"pad axis lefttrigger 32767", 0, 2399, 1200, 479},
      {"pad axis lefttrigger 16384", 0, 2399, 1200, 393},
      {"pad axis lefttrigger 3000", 0, 2399, 1200, 322},
      {"pad axis lefttrigger 32767\npad axis righttrigger 32767", 0, 2399, 1200, 479},  // a tie brakes
      {"pad axis lefttrigger 16384\npad axis righttrigger 32767", 0, 2399, 1200, 0},    // the one pressed further
      {"pad axis righttrigger -5000", 0, 2399, 320, 240},  // a trigger below 0 is at rest (no movement)
  };
  for (const Case& c : cases) {
    InitHeadless(c.Script, false);
    StartRace();
    SetMouseRange(c.X1, 0, c.X2, 479);
    SetMousePos(320, 240);
    TPoll p = Poll();
    EXPECT_EQ(p.X, c.X) << c.Script << " in " << c.X1 << ".." << c.X2;
    EXPECT_EQ(p.Y, c.Y) << c.Script;
  }
}

TEST(PadDrive, OnlyTheDeviceLastMovedDrives) {
  InitHeadless(
      "pad axis leftx 32767\nwait 2\n"
      "move 100 300\nwait 1\n"
      "pad axis leftx 32700\nwait 1\n"  // the stick shakes at its stop: no movement, the mouse keeps the wheel
      "pad axis leftx 20000\nwait 1\n"
      "press right\nwait 1\nrelease right\n",
      false);
  StartRace();
  TPoll p = Poll();
  EXPECT_EQ(p.X, 2399);
  EXPECT_EQ(p.Keys, Bytes{'0'});
  // The game turns the wheel back by at most 50 a step: the pad's position is set again at the next poll.
  SetMousePos(2349, 240);
  p = Poll();
  EXPECT_EQ(p.X, 2399);
  struct Want {
    std::int16_t X, Y;
    Bytes Keys;
  } want[] = {{100, 300, {}}, {100, 300, {}}, {1891, 240, {'0'}}, {1891, 240, {}}};
  for (const Want& w : want) {
    p = Poll();
    EXPECT_EQ(p.X, w.X);
    EXPECT_EQ(p.Y, w.Y);
    EXPECT_EQ(p.Keys, w.Keys);
  }
  // Outside a driven race the pad's positions do nothing.
  InitHeadless("pad axis leftx 32767\npad axis righttrigger 32767\n", false);
  SetMouseRange(0, 0, 2399, 479);
  SetMousePos(700, 400);
  p = Poll();
  EXPECT_EQ(p.X, 700);
  EXPECT_EQ(p.Y, 400);
  EXPECT_TRUE(p.Keys.empty());
}

// Menus and dialogs: the buttons are keys, with their make and break codes. In a race the same
// keys stay (A, B, Start, Back, the d-pad); X, Y and the shoulders work the gears and the clutch.
TEST(PadKeys, ButtonsAreKeysInMenusAndRaces) {
  struct Case {
    const char* Button;
    bool Driving;
    Bytes Buffer, Down, Up;
    std::uint8_t StartKey = 0;  // SetPadStartKey
  } cases[] = {
      {"a", false, {13}, {0x1C}, {0x9C}},
      {"b", false, {27}, {0x01}, {0x81}},
      {"x", false, {9}, {0x0F}, {0x8F}},
      {"start", false, {' '}, {0x39}, {0xB9}},
      {"back", false, {0, 64}, {0x40}, {0xC0}},
      {"dpup", false, {0, 72}, {0xE0, 0x48}, {0xE0, 0xC8}},
      {"dpdown", false, {0, 80}, {0xE0, 0x50}, {0xE0, 0xD0}},
      {"dpleft", false, {0, 75}, {0xE0, 0x4B}, {0xE0, 0xCB}},
      {"dpright", false, {0, 77}, {0xE0, 0x4D}, {0xE0, 0xCD}},
      {"y", false, {}, {}, {}},
      {"leftshoulder", false, {}, {}, {}},
      {"rightshoulder", false, {}, {}, {}},
      {"guide", false, {}, {}, {}},
      {"y", false, {0, 45}, {}, {}, 45},  // a menu's start key (Alt+X), into the buffer only
      {"y", true, {'0'}, {0x1C}, {}, 45},  // in a race Y is still neutral (its clutch held as Enter)
      // In a race a key of the pad fills the buffer, so no gear key joins it in that poll.
      {"a", true, {13}, {0x1C}, {0x9C}},
      {"b", true, {27}, {0x01}, {0x81}},
      {"start", true, {' '}, {0x39}, {0xB9}},
      {"back", true, {0, 64}, {0x40}, {0xC0}},
      {"dpleft", true, {0, 75}, {0xE0, 0x4B}, {0xE0, 0xCB}},
  };
  for (const Case& c : cases) {
    InitHeadless(std::string("pad button ") + c.Button + " down\nwait 2\npad button " + c.Button + " up\n", false);
    if (c.Driving) StartRace();
    SetPadStartKey(c.StartKey);
    SetScanCodeHook(Collect);
    Scans.clear();
    TPoll p = Poll();
    EXPECT_EQ(p.Keys, c.Buffer) << c.Button << (c.Driving ? " in a race" : "");
    EXPECT_EQ(Scans, c.Down) << c.Button;
    Scans.clear();
    p = Poll();
    EXPECT_EQ(Scans, c.Up) << c.Button;
    SetScanCodeHook(nullptr);
  }
}

TEST(PadKeys, TheDpadRepeatsWhileHeld) {
  InitHeadless("pad button dpdown down\nwait 20\npad button dpdown up\n", false);
  SetScanCodeHook(Collect);
  Scans.clear();
  std::vector<int> at;
  for (int t = 0; t < 24; ++t)
    if (Poll().Keys == Bytes{0, 80}) at.push_back(t);
  EXPECT_EQ(at, (std::vector<int>{0, 9, 11, 13, 15, 17, 19}));
  // Each repeat sends the make code again, as a held key does; one break at the end.
  Bytes want;
  for (std::size_t i = 0; i < at.size(); ++i) want.insert(want.end(), {0xE0, 0x50});
  want.insert(want.end(), {0xE0, 0xD0});
  EXPECT_EQ(Scans, want);
  SetScanCodeHook(nullptr);
}

// The gear asked moves with the gear buttons; its key goes into the buffer at every poll.
TEST(PadGears, ButtonsMoveTheGearAsked) {
  struct Case {
    const char* Presses;  // right shoulder up, x down, y neutral, right stick reverse
    int Gears;
    std::uint8_t Key;
  } cases[] = {
      {"", 5, '0'},
      {"rightshoulder", 5, '1'},
      {"rightshoulder rightshoulder rightshoulder", 5, '3'},
      {"rightshoulder rightshoulder rightshoulder rightshoulder rightshoulder rightshoulder rightshoulder", 5, '5'},
      {"rightshoulder rightshoulder x", 5, '1'},
      {"rightshoulder x", 5, '0'},
      {"x", 5, '0'},              // down from neutral stays there
      {"rightstick", 5, 8},       // reverse
      {"rightstick x", 5, 8},     // down never reaches reverse, nor leaves it
      {"rightstick rightshoulder", 5, '1'},
      {"rightshoulder rightshoulder y", 5, '0'},
      {"rightshoulder rightshoulder", 1, '1'},  // never a digit above the gear count
      {"rightshoulder rightshoulder rightshoulder rightshoulder", 3, '3'},
  };
  for (const Case& c : cases) {
    std::string script;
    std::string presses = c.Presses;
    for (std::size_t i = 0; i < presses.size();) {
      std::size_t j = presses.find(' ', i);
      if (j == std::string::npos) j = presses.size();
      const std::string b = presses.substr(i, j - i);
      script += "pad button " + b + " down\nwait 1\npad button " + b + " up\nwait 1\n";
      i = j + 1;
    }
    script += "pad axis leftx 32767\n";  // the pad is in use even without presses
    InitHeadless(script, false);
    StartRace(c.Gears);
    TPoll p;
    for (std::size_t i = 0; i <= 2 * 7; ++i) p = Poll();
    EXPECT_EQ(p.Keys, Bytes{c.Key}) << c.Presses << " with " << c.Gears << " gears";
    EXPECT_EQ(Pad::AskedGear(), c.Key == 8 ? -1 : c.Key - '0') << c.Presses;
  }
}

TEST(PadGears, OneKeyAPollIntoAnEmptyBufferFollowingTheKeyboard) {
  InitHeadless(
      "pad axis leftx 32767\nwait 1\n"
      "key q\nwait 1\n"          // a key typed on the keyboard comes first; no gear key joins it
      "key 3\nwait 2\n"          // a gear typed on the keyboard becomes the gear asked
      "key 7\nwait 2\n"          // above the gear count: the game ignores it, and so does the pad
      "key Backspace\nwait 1\n"
      "move 5 5\nwait 1\n"       // the mouse drives: the pad sends nothing
      "key 2\nwait 1\n"
      "pad axis leftx 0\n",
      false);
  StartRace(5);
  const Bytes want[] = {{'0'}, {'q'}, {'3'}, {'3'}, {'7'}, {'3'}, {8}, {}, {'2'}, {'2'}, {'2'}};
  for (const Bytes& w : want) EXPECT_EQ(Poll().Keys, w);
}

TEST(PadGears, TheGearAskedLastsThroughThePauseButNotIntoTheNextRace) {
  InitHeadless("pad button rightshoulder down\npad button rightshoulder up\nwait 1\nwait 1\npad button x down\n"
               "wait 1\npad button x up\n",
               false);
  StartRace(5);
  EXPECT_EQ(Poll().Keys, Bytes{'1'});
  SetPadDrive({false, 5});  // the pause: X is Tab again, no gear key
  EXPECT_EQ(Poll().Keys, Bytes{});
  EXPECT_EQ(Poll().Keys, Bytes{9});
  SetPadDrive({true, 5});
  EXPECT_EQ(Poll().Keys, Bytes{'1'});
  SetPadDrive({});  // the race ends; the next starts in neutral
  StartRace(5);
  EXPECT_EQ(Poll().Keys, Bytes{'0'});
}

// The left shoulder holds the clutch: the right mouse button, and Enter on the raw stream for a race
// driven with the keys. A gear button holds it too, for its press and the two polls after it.
TEST(PadClutch, ShoulderAndGearButtonsHoldTheClutch) {
  InitHeadless(
      "pad button leftshoulder down\nwait 2\npad button leftshoulder up\nwait 1\n"
      "pad button rightshoulder down\npad button rightshoulder up\nwait 4\n"
      "pad button y down\nwait 4\npad button y up\nwait 4\n"
      "pad button leftshoulder down\n",
      false);
  StartRace();
  SetScanCodeHook(Collect);
  Scans.clear();
  std::string right;
  for (int i = 0; i < 17; ++i) right += Poll().Right ? 'R' : '.';
  EXPECT_EQ(right, "RR.RRR.RRRR....RR");
  EXPECT_EQ(Scans, (Bytes{0x1C, 0x9C, 0x1C, 0x9C, 0x1C, 0x9C, 0x1C}));
  // Leaving the race's frames lets go of it at once.
  Scans.clear();
  SetPadDrive({false, 5});
  EXPECT_EQ(Scans, Bytes{0x9C});
  EXPECT_FALSE(Poll().Right);
  SetScanCodeHook(nullptr);
}

TEST(PadRemoval, WheelStraightPedalsUpNothingHeld) {
  InitHeadless(
      "pad axis leftx 32767\npad axis righttrigger 32767\npad button leftshoulder down\npad button dpup down\n"
      "wait 1\npad remove\n",
      false);
  StartRace();
  SetScanCodeHook(Collect);
  Scans.clear();
  TPoll p = Poll();
  EXPECT_EQ(p.X, 2399);
  EXPECT_EQ(p.Y, 0);
  EXPECT_TRUE(p.Right);
  for (std::int16_t x = 2349; x > 1200; x -= 50) {
    SetMousePos(x, 0);  // the game brings the wheel back 50 a step; the pad asks for straight each time
    p = Poll();
    EXPECT_EQ(p.X, 1200);
    EXPECT_EQ(p.Y, 240);
    EXPECT_FALSE(p.Right);
  }
  EXPECT_EQ(Scans, (Bytes{0xE0, 0x48, 0x1C, 0xE0, 0xC8, 0x9C}));
  SetScanCodeHook(nullptr);
}

TEST(PadOff, TheScriptsPadCommandsDoNothing) {
  Core::Opt.PadOff = true;
  InitHeadless("pad axis leftx 32767\npad button a down\n", false);
  StartRace();
  SetMousePos(700, 400);
  TPoll p = Poll();
  EXPECT_EQ(p.X, 700);
  EXPECT_TRUE(p.Keys.empty());
  Core::Opt = Core::TOptions{};
}

TEST(PadWheel, JoystickAxesAsThePads) {
  struct Case {
    int Raw;
    bool Inverted;
    int Steer, Pedal;
  } cases[] = {
      {-32768, false, -32767, 0},  {32767, false, 32767, 32767}, {0, false, 0, 16384},
      {-32768, true, 32767, 32767}, {32767, true, -32767, 0},    {-1, false, -1, 16383},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Pad::SteerValue(c.Raw, c.Inverted), c.Steer) << c.Raw << (c.Inverted ? " inverted" : "");
    EXPECT_EQ(Pad::PedalValue(c.Raw, c.Inverted), c.Pedal) << c.Raw << (c.Inverted ? " inverted" : "");
  }
  struct Axes {
    const char* Text;
    bool Ok = false;
    int A0 = 0, A1 = 0, A2 = 0;
    bool I0 = false, I1 = false, I2 = false;
  } axes[] = {
      {"0,1,2", true, 0, 1, 2, false, false, false},
      {"0,-2,-3", true, 0, 2, 3, false, true, true},
      {"-0,5,255", true, 0, 5, 255, true, false, false},
      {"0,1"}, {"0,1,2,3"}, {"0,1,1"}, {"0,,2"}, {"a,1,2"}, {"0,1,256"}, {"0,--1,2"}, {"0, 1,2"}, {""},
  };
  for (const Axes& a : axes) {
    Core::TOptions::TWheelAxes w;
    EXPECT_EQ(Pad::ParseWheelAxes(a.Text, w), a.Ok) << a.Text;
    EXPECT_EQ(w.Set, a.Ok) << a.Text;
    if (!a.Ok) continue;
    EXPECT_EQ((std::vector<int>{w.Axis[0], w.Axis[1], w.Axis[2]}), (std::vector<int>{a.A0, a.A1, a.A2})) << a.Text;
    EXPECT_EQ((std::vector<bool>{w.Inverted[0], w.Inverted[1], w.Inverted[2]}), (std::vector<bool>{a.I0, a.I1, a.I2}))
        << a.Text;
  }
}

TEST(PadMapping, FilesAreCheckedLineByLine) {
  const std::string ok = "03000000de280000ff11000001000000,Steam Virtual Gamepad,a:b0,b:b1,leftx:a0,righttrigger:a5,";
  struct Case {
    std::string Text;
    const char* Error;  // nullptr: fine
  } cases[] = {
      {ok, nullptr},
      {"# pads\n\n" + ok + "\r\n  \n" + ok + ",platform:Linux\n", nullptr},
      {"xinput,XInput Controller,a:b0,b:b1", nullptr},
      {"", "no mapping in it"},
      {"# only a comment\n", "no mapping in it"},
      {ok + "\nnot a mapping", "line 2: expected GUID,name,bindings"},
      {"03000000de28,Short,a:b0", "line 1: the GUID is not 32 hexadecimal digits"},
      {"03000000de280000ff1100000100000g,Bad digit,a:b0", "line 1: the GUID is not 32 hexadecimal digits"},
      {"03000000de280000ff11000001000000,,a:b0", "line 1: expected a name after the GUID"},
      {"03000000de280000ff11000001000000,No bindings", "line 1: no bindings"},
      {"03000000de280000ff11000001000000,No bindings,", "line 1: no bindings"},
      {"03000000de280000ff11000001000000,Pad,a:b0,b1", "line 1: a binding is not name:value"},
      {"03000000de280000ff11000001000000,Pad,a:", "line 1: a binding is not name:value"},
  };
  for (const Case& c : cases) {
    std::string err;
    EXPECT_EQ(Pad::CheckMappings(c.Text, err), c.Error == nullptr) << c.Text;
    if (c.Error) {
      EXPECT_EQ(err, c.Error) << c.Text;
    }
  }
}

}  // namespace
