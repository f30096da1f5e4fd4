// Gamepads and wheels through the window backend: SDL's virtual joysticks stand for the devices,
// so the whole path (hot-plug, the mapping database, --pad-mapping, --wheel-axes) is real.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/internal.h"
#include "platform/pad.h"
#include "platform/sdl/pad.h"
#include "platform/tests/session.h"

namespace {

using namespace Platform;
using Bytes = std::vector<std::uint8_t>;

// The window backend on SDL's dummy display, its pads taken without the window's focus.
void StartWindow(std::vector<std::string> Args) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1", 1);
  static std::vector<std::string> keep;
  keep = std::move(Args);
  keep.insert(keep.begin(), "prog");
  static std::vector<char*> argv;
  argv.clear();
  for (auto& a : keep) argv.push_back(a.data());
  argv.push_back(nullptr);
  Init(static_cast<int>(keep.size()), argv.data(), "prog");
  ASSERT_FALSE(Headless());
  SetMode(Mode::Planar16);
  ASSERT_TRUE(Sdl::WindowOpen());
}

// A virtual device plugged in, and the test's own handle to move its axes and buttons.
struct TVirtual {
  SDL_Joystick* Js = nullptr;
  SDL_JoystickID Id = -1;

  bool Attach(SDL_JoystickType Type, int Axes, int Buttons, int Hats, const char* Name) {
    SDL_VirtualJoystickDesc d{};
    d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    d.type = static_cast<Uint16>(Type);
    d.naxes = static_cast<Uint16>(Axes);
    d.nbuttons = static_cast<Uint16>(Buttons);
    d.nhats = static_cast<Uint16>(Hats);
    d.button_mask = (1u << Buttons) - 1;  // as a game controller: every button and axis in SDL's order
    d.axis_mask = (1u << Axes) - 1;
    d.name = Name;
    const int index = SDL_JoystickAttachVirtualEx(&d);
    if (index < 0) return false;
    Js = SDL_JoystickOpen(index);
    if (!Js) return false;
    Id = SDL_JoystickInstanceID(Js);
    return true;
  }
  void Detach() {
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
      if (SDL_JoystickGetDeviceInstanceID(i) == Id) {
        SDL_JoystickClose(Js);
        SDL_JoystickDetachVirtual(i);
        break;
      }
    Js = nullptr;
  }
  void Axis(int A, int V) { SDL_JoystickSetVirtualAxis(Js, A, static_cast<Sint16>(V)); }
  void Button(int B, bool Down) { SDL_JoystickSetVirtualButton(Js, B, Down ? 1 : 0); }
  void Hat(Uint8 V) { SDL_JoystickSetVirtualHat(Js, 0, V); }
};

// Polls until the platform has Count devices open (the host announces them as events).
bool WaitForDevices(int Count) {
  for (int i = 0; i < 200 && Sdl::PadCount() != Count; ++i) {
    PumpEvents();
    SDL_Delay(1);
  }
  return Sdl::PadCount() == Count;
}

using SessionTest::StartRace;
using SessionTest::TPoll;
TPoll Poll() { return SessionTest::PollInput(); }

TEST(PadWindow, GamepadWalksMenusDrivesAndComesAndGoes) {
  StartWindow({});
  TVirtual pad;
  ASSERT_TRUE(pad.Attach(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, 0,
                         "Sofa Pad"))
      << SDL_GetError();
  ASSERT_TRUE(WaitForDevices(1));
  pad.Axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, -32768);  // a trigger at rest (the raw axis spans both halves)
  pad.Axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32768);
  Poll();

  // Menus: the d-pad and A are keys.
  pad.Button(SDL_CONTROLLER_BUTTON_DPAD_DOWN, true);
  EXPECT_EQ(Poll().Keys, (Bytes{0, 80}));
  pad.Button(SDL_CONTROLLER_BUTTON_DPAD_DOWN, false);
  pad.Button(SDL_CONTROLLER_BUTTON_A, true);
  EXPECT_EQ(Poll().Keys, Bytes{13});
  pad.Button(SDL_CONTROLLER_BUTTON_A, false);
  Poll();

  // A race: stick and triggers set the virtual mouse, the shoulders shift and hold the clutch.
  StartRace();
  pad.Axis(SDL_CONTROLLER_AXIS_LEFTX, 32767);
  pad.Axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
  TPoll p = Poll();
  EXPECT_EQ(p.X, 2399);
  EXPECT_EQ(p.Y, 0);
  EXPECT_FALSE(p.Right);
  EXPECT_EQ(p.Keys, Bytes{'0'});
  pad.Button(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, true);
  p = Poll();
  EXPECT_EQ(p.Keys, Bytes{'1'});
  EXPECT_TRUE(p.Right);
  pad.Button(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, false);
  pad.Axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32768);
  pad.Axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767);
  EXPECT_EQ(Poll().Y, 479);

  // Pulled out in the middle of the race: straight, pedals up, clutch free; nothing stops.
  pad.Detach();
  ASSERT_TRUE(WaitForDevices(0));
  p = Poll();
  EXPECT_EQ(p.X, 1200);
  EXPECT_EQ(p.Y, 240);
  EXPECT_FALSE(p.Right);
  EXPECT_EQ(p.Keys, Bytes{'1'});  // the lever stays where the player put it

  // Plugged in again: it drives at once.
  ASSERT_TRUE(pad.Attach(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, 0,
                         "Sofa Pad"));
  ASSERT_TRUE(WaitForDevices(1));
  pad.Axis(SDL_CONTROLLER_AXIS_LEFTX, -32768);
  EXPECT_EQ(Poll().X, 0);
  pad.Detach();
  Shutdown();
}

TEST(PadWindow, WheelByItsAxisNumbers) {
  // Not a game controller: taken only when --wheel-axes names its axes.
  StartWindow({});
  TVirtual wheel;
  ASSERT_TRUE(wheel.Attach(SDL_JOYSTICK_TYPE_WHEEL, 3, 4, 1, "Plain Wheel")) << SDL_GetError();
  for (int i = 0; i < 20; ++i) PumpEvents();
  EXPECT_EQ(Sdl::PadCount(), 0);
  wheel.Detach();
  Shutdown();

  StartWindow({"--wheel-axes", "0,-1,2"});
  ASSERT_TRUE(wheel.Attach(SDL_JOYSTICK_TYPE_WHEEL, 3, 4, 1, "Plain Wheel"));
  ASSERT_TRUE(WaitForDevices(1));
  StartRace();
  wheel.Axis(1, 32767);   // the accelerator pedal reads full at rest (inverted): released
  wheel.Axis(2, -32768);  // the brake pedal released
  wheel.Axis(0, -16384);
  TPoll p = Poll();
  EXPECT_EQ(p.X, 652);
  EXPECT_EQ(p.Y, 240);
  wheel.Axis(1, -32768);  // accelerator floored
  EXPECT_EQ(Poll().Y, 0);
  wheel.Axis(1, 32767);
  wheel.Axis(2, 32767);
  EXPECT_EQ(Poll().Y, 479);
  SetPadDrive({});
  wheel.Button(0, true);  // button 0 is A: Enter
  EXPECT_EQ(Poll().Keys, Bytes{13});
  wheel.Button(0, false);
  wheel.Hat(SDL_HAT_UP);  // the hat is the d-pad
  EXPECT_EQ(Poll().Keys, (Bytes{0, 72}));
  wheel.Detach();
  Shutdown();
}

TEST(PadWindow, MappingFileMakesAStickAGamepad) {
  // The GUID SDL gives this virtual stick, learnt before the program starts.
  ASSERT_EQ(SDL_Init(SDL_INIT_JOYSTICK), 0);
  TVirtual stick;
  ASSERT_TRUE(stick.Attach(SDL_JOYSTICK_TYPE_ARCADE_STICK, 3, 2, 0, "Mapped Stick"));
  char guid[33];
  SDL_JoystickGetGUIDString(SDL_JoystickGetGUID(stick.Js), guid, sizeof guid);
  stick.Detach();
  SDL_Quit();
  for (int i = 4; i < 8; ++i) guid[i] = '0';  // a mapping names a device without the checksum of its name
  const std::string file = ::testing::TempDir() + std::to_string(getpid()) + "_pads.txt";
  std::ofstream(file) << "# the stick as a pad\n"
                      << guid << ",Mapped Stick,a:b1,b:b0,leftx:a2,righttrigger:a0,lefttrigger:a1,\n";

  StartWindow({"--pad-mapping", file});
  ASSERT_TRUE(stick.Attach(SDL_JOYSTICK_TYPE_ARCADE_STICK, 3, 2, 0, "Mapped Stick"));
  ASSERT_TRUE(WaitForDevices(1));
  stick.Axis(0, -32768);
  stick.Axis(1, -32768);
  stick.Button(1, true);  // its button 1 is A
  EXPECT_EQ(Poll().Keys, Bytes{13});
  StartRace();
  stick.Axis(2, 32767);
  stick.Axis(0, 32767);
  TPoll p = Poll();
  EXPECT_EQ(p.X, 2399);
  EXPECT_EQ(p.Y, 0);
  stick.Detach();
  Shutdown();
  std::filesystem::remove(file);
}

}  // namespace
