// Platform internals shared by the front (state, options) and the two backends.
// Not for the units above the platform layer; tests and the benchmark may use it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace Platform::Core {

// The platform options (see Init).
struct TOptions {
  std::string HeadlessScript;   // empty: the sdl backend
  std::string Shots = ".";      // where shot FILE goes
  std::string ToneLog;          // empty: no tone log
  int ClockSecs = -1;           // time of day at start in seconds, -1: host clock (sdl) / 12:00:00
  int Scale = 1;
  bool Fullscreen = false;
  int MouseSpeed = 100;
  int Volume = 50;
  // Gamepads and wheels.
  bool PadOff = false;          // --pad off: no pad or wheel is opened, the script's pad commands are ignored
  int PadDeadzone = 8;          // percent of each stick's and trigger's travel that counts as rest
  std::string PadMapping;       // --pad-mapping FILE: game controller mappings added to SDL's database
  struct TWheelAxes {
    bool Set = false;
    int Axis[3] = {0, 1, 2};      // steering, accelerator, brake
    bool Inverted[3] = {};
  } WheelAxes;                  // --wheel-axes: a joystick the database does not know
};
extern TOptions Opt;
extern std::string ProgName;
extern bool IsHeadless;

// BIOS ticks: 1193180/65536 per second, the count wraps at midnight.
constexpr std::int32_t TicksPerDay = 0x1800B0;
std::int32_t TicksOfSeconds(double Secs);  // round(Secs * 1193180 / 65536)
// The time of day at start in seconds for the host clock: --clock, else the host's local time.
double ClockAtStart();

// ---- Display state: what the display shows now.
extern Mode CurMode;
extern std::uint8_t Dac[256][3];           // 6-bit components
extern std::uint8_t Screen256[320 * 200];  // DAC indices
extern std::uint8_t Screen16[640 * 480];   // colours 0..15
extern const std::uint8_t EGANum[16];
std::uint8_t To8Bit(std::uint8_t C6);      // Round((C6 & 63) * 255 / 63)
std::uint32_t DacArgb(int Index);          // 0xAARRGGBB of a DAC entry
void ResetDisplay();
void LoadModePalette(Mode M);

// Fast conversions (the sdl backend and the benchmark).
void Frame256ToArgb(const std::uint8_t* Frame, const std::uint32_t Pal[256], std::uint32_t* Out, int Count);
// Rows of four 80-byte-a-row planes into colour bytes (640 a row) and, when ArgbOut is given,
// into pixels through a 16-entry palette.
void PlanesToColours(const std::uint8_t* const Planes[4], int FirstRow, int Rows, std::uint8_t* ColourOut,
                     const std::uint32_t* Pal16 = nullptr, std::uint32_t* ArgbOut = nullptr);

// ---- Input state.
struct TMouse {
  std::int16_t X = 320, Y = 240;
  bool Left = false, Right = false;
  std::int16_t X1 = 0, Y1 = 0, X2 = 639, Y2 = 479;
  bool Relative = false;
};
extern TMouse Mouse;
void ClampMouse();
// A host pointer on the canvas (0..Size-1 on one axis) in the units' coordinates: a range that
// lies on the screen takes the position as it is (clamped later, as the mouse driver does); a
// wider range (a race's 0..2399) is spread over the whole canvas so that all of it can be reached.
int CanvasToMouse(int Canvas, int Size, std::int16_t Lo, std::int16_t Hi);
double MouseToCanvas(int Pos, int Size, std::int16_t Lo, std::int16_t Hi);  // the inverse: the middle of its span
void ResetInput();
// A close of the window arrived: the flag, or the end of a program that does not catch it.
void CloseArrived();
// No display for the window: one line naming the cause and the --headless option on standard
// error, then exit code 1.
[[noreturn]] void NoDisplay(const std::string& Cause);
void PushKey(std::uint8_t Byte);   // into the key buffer (a full buffer drops the key)
void PushKeyCode(int Code);        // Code < 256: a character; 0x100 | ext: 0 then ext
void SendScan(std::uint8_t Code);  // to the scan-code hook

// ---- Text files read line by line (scripts, pad mappings).
// The next line of Text from Pos on, without its line end and the blanks around it; false at the end.
bool NextLine(std::string_view Text, std::size_t& Pos, std::string_view& Line);

// ---- Speaker and tone log.
bool OpenToneLog(const std::string& Path);  // false when it cannot be created
void CloseToneLog();
extern std::uint16_t CurTone;

}  // namespace Platform::Core

namespace Platform::Session {
void Start(std::string_view ScriptText, std::string_view ScriptName, bool StopAtEnd);
void Pump();
void WaitTick(std::int32_t T);
std::int32_t Ticks();
std::int64_t TimeOfDay100();  // hundredths of a second since midnight
// Writes the display as an 8-bit BMP (16-colour mode: 640x480, 16 colours; 256-colour: 320x200).
bool WriteShot(const std::string& HostFile, std::string& Error);
}  // namespace Platform::Session

namespace Platform::Sdl {
// The speaker's square wave: the phase runs on across tone changes and stops, a one-pole
// low-pass takes the edges off, Amplitude follows --volume.
struct TSquareWave {
  int Rate = 48000;
  double Phase = 0;    // 0..1 within one period
  float Smooth = 0;    // low-pass state
  float K = 0.5f;      // low-pass coefficient
  float Amplitude = 0;
  void Setup(int SampleRate, int Volume);
  void Fill(float* Out, int Count, unsigned Hz);
};

bool Start(std::string& Error);  // the timer only; the window opens at the first graphics mode
void Stop();
bool WindowOpen();
bool AudioOpen();                  // the audio device opens at the first tone
void Pump();
void Idle();
void WaitTick(std::int32_t T);
std::int32_t Ticks();
std::int64_t TimeOfDay100();
void Present();                        // the whole screen of the current mode
void PresentPlanes(const std::uint8_t* const Planes[4], int FirstRow, int Rows);
void ModeChanged();
void PaletteChanged();
void MouseMoved();                     // SetMousePos: warp the host pointer
void RelativeChanged();
void ToneChanged(std::uint16_t Hz);
void AudioStart();
void AudioStop();
}  // namespace Platform::Sdl
