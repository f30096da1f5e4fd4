// Gamepads and wheels, shared by both backends: one virtual pad fed by the host's devices (sdl)
// or by the script (headless), turned into the virtual mouse and keys the programs read.
// Not for the units above the platform layer; tests may use it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/internal.h"

namespace Platform::Pad {

// Axes and buttons in the order and with the names of SDL's game controller.
enum class Axis : std::uint8_t { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger, Count };
enum class Button : std::uint8_t {
  A, B, X, Y, Back, Guide, Start, LeftStick, RightStick, LeftShoulder, RightShoulder,
  DpUp, DpDown, DpLeft, DpRight, Misc1, Paddle1, Paddle2, Paddle3, Paddle4, Touchpad, Count
};
bool AxisByName(std::string_view Name, Axis& A);  // "leftx" … "righttrigger", case-insensitive
bool ButtonByName(std::string_view Name, Button& B);  // "a" … "dpright" …

// A wheel or pedal set seen as a plain joystick: its raw axis value (-32768..32767) as the pad's.
int SteerValue(int Raw, bool Inverted);  // centred, -32767..32767
int PedalValue(int Raw, bool Inverted);  // released at -32768 (inverted: at 32767) -> 0..32767
// "STEER,ACC,BRAKE": three different axis numbers 0..255, each optionally after a minus.
bool ParseWheelAxes(std::string_view Text, Core::TOptions::TWheelAxes& Out);
// SDL's mapping format, one per line ("GUID,name,a:b0,…"); blank lines and '#' comments skipped.
// Error names the first bad line.
bool CheckMappings(std::string_view Text, std::string& Error);

// The virtual pad. Values are SDL's: sticks -32768..32767, triggers 0..32767.
void Reset();                         // start: no race, nothing held, the mouse in use
void SetAxis(Axis A, int Value);
void SetButton(Button B, bool Down);
void Neutral();                       // the device is gone (or the window lost focus): all at rest
void MouseUsed();                     // the host mouse moved or clicked: it has the controls
void KeyPushed(int Code);             // a key reached the key buffer (Core::PushKeyCode)
void Poll();                          // once per input poll, after the host's events
bool Clutch();                        // the pad holds the clutch (read as the right button)

// For tests: the state the model works from.
bool InUse();
int AskedGear();                      // -1 reverse, 0 neutral, 1..Gears

}  // namespace Platform::Pad
