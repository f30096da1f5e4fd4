// The platform's own state (display, DAC, key buffer, mouse, speaker) and the calls that pass
// to the chosen backend. Without Init the headless backend serves with an empty script.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <deque>

#include "platform/internal.h"
#include "platform/pad.h"

namespace Platform::Core {

TOptions Opt;
std::string ProgName = "program";
bool IsHeadless = true;

Mode CurMode = Mode::Text;
std::uint8_t Dac[256][3];
std::uint8_t Screen256[320 * 200];
std::uint8_t Screen16[640 * 480];
// Maps the 16 screen colours to EGA colour numbers. Most bright ones sit at 56 and up, and colour
// 6 maps to 20. LoadModePalette and Snapshot both depend on this order.
const std::uint8_t EGANum[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};

TMouse Mouse;
std::uint16_t CurTone = 0;

namespace {
// The BIOS buffer holds 15 keys; an extended key is one key read as two bytes.
std::deque<int> KeyBuffer;
constexpr std::size_t KeyBufferKeys = 15;
int PendingExt = -1;  // the second byte of an extended key half read
ScanCodeHook Hook = nullptr;
bool Catching = false;    // the program handles closes itself
bool CloseFlag = false;   // a close not yet taken
std::FILE* ToneLogFile = nullptr;
}  // namespace

// Rounds to the nearest tick at about 18.2 ticks a second: 1 second gives 18 and 60 seconds give
// 1092.
std::int32_t TicksOfSeconds(double Secs) {
  return static_cast<std::int32_t>(std::nearbyint(Secs * 1193180.0 / 65536.0));
}

// Seconds since local midnight, with the fraction: 01:02:03.5 gives 3723.5. A ClockSecs of 0 or
// more replaces the host's clock, so a negative value means it is not set.
double ClockAtStart() {
  if (Opt.ClockSecs >= 0) return Opt.ClockSecs;
  auto now = std::chrono::system_clock::now();
  std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm lt{};
  localtime_r(&t, &lt);
  double frac = std::chrono::duration<double>(now - std::chrono::system_clock::from_time_t(t)).count();
  return lt.tm_hour * 3600.0 + lt.tm_min * 60.0 + lt.tm_sec + frac;
}

// Scales 0..63 to 0..255 with rounding, so 63 becomes 255 and 9 becomes 36. The mask drops the two
// high bits first: 64 counts as 0.
std::uint8_t To8Bit(std::uint8_t C6) {
  return static_cast<std::uint8_t>(std::nearbyint((C6 & 63) * 255.0 / 63.0));
}

// Opaque colour with red in bits 16..23. A DAC entry of 36, 9, 0 gives 0xFF922400. The index wraps
// at 256.
std::uint32_t DacArgb(int Index) {
  const std::uint8_t* c = Dac[Index & 255];
  return 0xFF000000u | (std::uint32_t(To8Bit(c[0])) << 16) | (std::uint32_t(To8Bit(c[1])) << 8) | To8Bit(c[2]);
}

// Clears the core's state without telling the backend, unlike SetMode.
void ResetDisplay() {
  CurMode = Mode::Text;
  std::memset(Dac, 0, sizeof Dac);
  std::memset(Screen256, 0, sizeof Screen256);
  std::memset(Screen16, 0, sizeof Screen16);
}

// What the VGA BIOS loads on a mode set: in 16-colour mode the 64 EGA colours (bits rgbRGB),
// in 256-colour mode the 16 standard colours and the grey ramp; the other entries are cleared.
void LoadModePalette(Mode M) {
  std::memset(Dac, 0, sizeof Dac);
  // The low three bits of the colour number add 42 to a component and the high three add 21.
  // Number 20 (binary 010100) gives red 42, green 21, blue 0, which is brown.
  auto ega = [](int i, std::uint8_t* c) {
    c[0] = static_cast<std::uint8_t>(((i >> 2) & 1) * 42 + ((i >> 5) & 1) * 21);
    c[1] = static_cast<std::uint8_t>(((i >> 1) & 1) * 42 + ((i >> 4) & 1) * 21);
    c[2] = static_cast<std::uint8_t>((i & 1) * 42 + ((i >> 3) & 1) * 21);
  };
  if (M == Mode::Planar16) {
    for (int i = 0; i < 64; ++i) ega(i, Dac[i]);
  } else if (M == Mode::Col256) {
    for (int i = 0; i < 16; ++i) ega(EGANum[i], Dac[i]);
    static const std::uint8_t grey[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};
    for (int i = 0; i < 16; ++i) Dac[16 + i][0] = Dac[16 + i][1] = Dac[16 + i][2] = grey[i];
  }
}

void Frame256ToArgb(const std::uint8_t* Frame, const std::uint32_t Pal[256], std::uint32_t* Out, int Count) {
  for (int i = 0; i < Count; ++i) Out[i] = Pal[Frame[i]];
}

namespace {
// For each plane p and plane byte b: the eight pixels' bit p, pixel 0 (bit 7) in the lowest byte
// (T, colour bytes) and in the lowest nibble (N, two pixels a byte).
struct TPlaneTables {
  std::uint64_t T[4][256];
  std::uint32_t N[4][256];
  // A set pixel of plane p puts bit p into that pixel's byte or nibble. For p = 0 and b = 0x81,
  // pixels 0 and 7 are set: T is 0x0100000000000001 and N is 0x10000001.
  TPlaneTables() {
    for (int p = 0; p < 4; ++p)
      for (int b = 0; b < 256; ++b) {
        std::uint64_t v = 0;
        std::uint32_t n = 0;
        for (int i = 0; i < 8; ++i)
          if (b & (0x80 >> i)) {
            v |= std::uint64_t(1) << (8 * i + p);
            n |= std::uint32_t(1) << (4 * i + p);
          }
        T[p][b] = v;
        N[p][b] = n;
      }
  }
};
// Filled during static initialisation, so PlanesToColours must not be called from a static
// initialiser of another source file.
const TPlaneTables PlaneTables;
}  // namespace

// Rows are 80 plane bytes, or 640 pixels. Planes and outputs are both indexed from the top of the
// screen, not from FirstRow: row 2 reads bytes 160..239 and writes pixels 1280..1919. Nothing is
// clamped here, so the caller must keep the rows inside the buffers. Pal16 is needed only with
// ArgbOut.
void PlanesToColours(const std::uint8_t* const Planes[4], int FirstRow, int Rows, std::uint8_t* ColourOut,
                     const std::uint32_t* Pal16, std::uint32_t* ArgbOut) {
  const auto& T = PlaneTables.T;
  const auto& N = PlaneTables.N;
  const std::size_t from = std::size_t(FirstRow) * 80, to = from + std::size_t(Rows) * 80;
  const std::uint8_t *p0 = Planes[0], *p1 = Planes[1], *p2 = Planes[2], *p3 = Planes[3];
  for (std::size_t i = from; i < to; ++i) {
    // Each plane owns a different bit of the colour, so OR joins them without carries: a pixel set
    // in planes 0 and 2 becomes colour 5.
    std::uint64_t v = T[0][p0[i]] | T[1][p1[i]] | T[2][p2[i]] | T[3][p3[i]];
    std::memcpy(ColourOut + i * 8, &v, 8);  // little-endian host: pixel 0 first
  }
  if (!ArgbOut) return;
  // Two pixels a table entry: the 256 colour pairs of this palette.
  std::uint32_t pairs[256][2];
  // The low nibble is the left pixel: index 0x52 holds colour 2 followed by colour 5.
  for (int c = 0; c < 256; ++c) {
    pairs[c][0] = Pal16[c & 15];
    pairs[c][1] = Pal16[c >> 4];
  }
  for (std::size_t i = from; i < to; ++i) {
    std::uint32_t n = N[0][p0[i]] | N[1][p1[i]] | N[2][p2[i]] | N[3][p3[i]];
    std::uint32_t* o = ArgbOut + i * 8;
    std::memcpy(o, pairs[n & 255], 8);
    std::memcpy(o + 2, pairs[(n >> 8) & 255], 8);
    std::memcpy(o + 4, pairs[(n >> 16) & 255], 8);
    std::memcpy(o + 6, pairs[n >> 24], 8);
  }
}

// std::clamp needs the low bound not above the high one; SetMouseRange keeps the bounds in that
// order.
void ClampMouse() {
  Mouse.X = std::clamp(Mouse.X, Mouse.X1, Mouse.X2);
  Mouse.Y = std::clamp(Mouse.Y, Mouse.Y1, Mouse.Y2);
}

// A mouse range that fits inside the canvas uses canvas positions unchanged; any other range is
// stretched over the whole canvas. With Size 320 and range 0..639, canvas 100 gives 100 * 640 /
// 320 = 200.
int CanvasToMouse(int Canvas, int Size, std::int16_t Lo, std::int16_t Hi) {
  if (Lo >= 0 && Hi < Size) return Canvas;
  return Lo + static_cast<int>(std::int64_t(Canvas) * (Hi - Lo + 1) / Size);
}

// The reverse of CanvasToMouse, aiming at the middle of a position: with Size 320 and range
// 0..639, 200 gives 200.5 * 320 / 640 = 100.25, which is still in canvas column 100.
double MouseToCanvas(int Pos, int Size, std::int16_t Lo, std::int16_t Hi) {
  if (Lo >= 0 && Hi < Size) return Pos + 0.5;
  return (Pos - Lo + 0.5) * Size / (Hi - Lo + 1);
}

// With CatchClose on, a close just raises the flag for TakeClose, so several closes before it is
// read count as one.
void CloseArrived() {
  if (!Catching) {
    Shutdown();
    Exit(0);
  }
  CloseFlag = true;
}

// Drops pending input and restores the default mouse state and range. The scan code hook and the
// CatchClose setting stay.
void ResetInput() {
  CloseFlag = false;
  KeyBuffer.clear();
  PendingExt = -1;
  Mouse = TMouse{};
}

// A byte is below 0x100, so this cannot queue an extended key; those go through PushKeyCode.
void PushKey(std::uint8_t Byte) { PushKeyCode(Byte); }

void PushKeyCode(int Code) {
  // Negative codes and keys arriving at a full buffer are dropped before the pad hears of them, so
  // it follows just the keys that were queued.
  if (Code < 0 || KeyBuffer.size() >= KeyBufferKeys) return;
  KeyBuffer.push_back(Code);
  Pad::KeyPushed(Code);  // a gear typed on the keyboard is the gear the pad holds from then on
}

void SendScan(std::uint8_t Code) {
  if (Hook) Hook(Code);
}

// Gives the next line without surrounding blanks. Blank lines still return true with an empty
// Line, and a final newline adds no extra line. Line points into Text, which must outlive it.
bool NextLine(std::string_view Text, std::size_t& Pos, std::string_view& Line) {
  if (Pos >= Text.size()) return false;
  std::size_t end = Text.find('\n', Pos);
  if (end == std::string_view::npos) end = Text.size();
  Line = Text.substr(Pos, end - Pos);
  Pos = end + 1;
  while (!Line.empty() && (Line.back() == '\r' || Line.back() == ' ' || Line.back() == '\t')) Line.remove_suffix(1);
  while (!Line.empty() && (Line.front() == ' ' || Line.front() == '\t')) Line.remove_prefix(1);
  return true;
}

// Replaces any log already open and truncates the file. On failure the pointer stays null and
// tones go unlogged.
bool OpenToneLog(const std::string& Path) {
  CloseToneLog();
  ToneLogFile = std::fopen(Path.c_str(), "w");
  return ToneLogFile != nullptr;
}

void CloseToneLog() {
  if (ToneLogFile) std::fclose(ToneLogFile);
  ToneLogFile = nullptr;
}

namespace {
void SetTone(std::uint16_t Hz) {
  // A repeated tone is ignored, so the log and the backend see changes only.
  if (Hz == CurTone) return;
  CurTone = Hz;
  if (ToneLogFile) {
    std::fprintf(ToneLogFile, "%ld %u\n", static_cast<long>(Ticks()), static_cast<unsigned>(Hz));
    // Flushed at once, so the lines are in the file even if the program ends without CloseToneLog.
    std::fflush(ToneLogFile);
  }
  if (!IsHeadless) Sdl::ToneChanged(Hz);
}
}  // namespace

}  // namespace Platform::Core

namespace Platform {

using namespace Core;

bool Headless() { return IsHeadless; }

void SetMode(Mode M) {
  CurMode = M;
  LoadModePalette(M);
  std::memset(Screen256, 0, sizeof Screen256);
  std::memset(Screen16, 0, sizeof Screen16);
  // Told last, because a backend may read CurMode in this call, as the console one does.
  if (!IsHeadless) Sdl::ModeChanged();
}

Mode GetMode() { return CurMode; }

// Components keep their low six bits, so 64 is stored as 0, and GetDac returns the stored value.
void SetDac(std::uint8_t Index, std::uint8_t R, std::uint8_t G, std::uint8_t B) {
  Dac[Index][0] = R & 63;
  Dac[Index][1] = G & 63;
  Dac[Index][2] = B & 63;
  if (!IsHeadless) Sdl::PaletteChanged();
}

void GetDac(std::uint8_t Index, std::uint8_t& R, std::uint8_t& G, std::uint8_t& B) {
  R = Dac[Index][0];
  G = Dac[Index][1];
  B = Dac[Index][2];
}

// Frame64000 must hold a full 320x200 frame; the copy is what Snapshot returns in 256-colour mode.
void PresentFrame(const std::uint8_t* Frame64000) {
  std::memcpy(Screen256, Frame64000, sizeof Screen256);
  if (!IsHeadless) Sdl::Present();
}

void PresentPlanes(const std::uint8_t* const Planes[4], int FirstRow, int Rows) {
  // Rows off the screen are cut, not moved: FirstRow -10 with 20 rows draws rows 0..9, and 470
  // with 20 rows draws 470..479.
  int from = std::clamp(FirstRow, 0, 480);
  int to = std::clamp(FirstRow + std::max(Rows, 0), from, 480);
  if (to <= from) return;
  if (IsHeadless) PlanesToColours(Planes, from, to - from, Screen16);
  else Sdl::PresentPlanes(Planes, from, to - from);
}

void Snapshot(std::vector<std::uint8_t>& Pixels, int& Width, int& Height) {
  if (CurMode == Mode::Col256) {
    Width = 320;
    Height = 200;
    Pixels.assign(Screen256, Screen256 + sizeof Screen256);
  } else if (CurMode == Mode::Planar16) {
    Width = 640;
    Height = 480;
    Pixels.resize(sizeof Screen16);
    // In this mode the DAC is indexed by EGA colour number, so colour 6 is returned as 20 to match
    // its palette entry.
    for (std::size_t i = 0; i < sizeof Screen16; ++i) Pixels[i] = EGANum[Screen16[i] & 15];
  } else {
    Width = Height = 0;
    Pixels.clear();
  }
}

void PumpEvents() {
  if (IsHeadless) Session::Pump();
  else Sdl::Pump();
  Pad::Poll();
}

void Idle() {
  if (IsHeadless) Session::Pump();
  else Sdl::Idle();
}

void GetMouse(std::int16_t& X, std::int16_t& Y, bool& Left, bool& Right) {
  X = Mouse.X;
  Y = Mouse.Y;
  Left = Mouse.Left;
  // The pad's clutch reads as the right button without changing the stored mouse state.
  Right = Mouse.Right || Pad::Clutch();
}

void SetMousePos(std::int16_t X, std::int16_t Y) {
  Mouse.X = X;
  Mouse.Y = Y;
  // Clamped before the backend is told, so it sees the final position.
  ClampMouse();
  if (!IsHeadless) Sdl::MouseMoved();
}

void SetMouseRange(std::int16_t X1, std::int16_t Y1, std::int16_t X2, std::int16_t Y2) {
  // The ends may come in either order: 639 and 0 give the range 0..639.
  Mouse.X1 = std::min(X1, X2);
  Mouse.X2 = std::max(X1, X2);
  Mouse.Y1 = std::min(Y1, Y2);
  Mouse.Y2 = std::max(Y1, Y2);
  ClampMouse();
}

void SetRelativeMouse(bool On) {
  if (Mouse.Relative == On) return;
  Mouse.Relative = On;
  if (!IsHeadless) Sdl::RelativeChanged();
}

void CatchClose(bool On) { Catching = On; }

bool TakeClose() {
  const bool c = CloseFlag;
  CloseFlag = false;
  return c;
}

// An extended key whose second byte is still unread counts as a key.
bool KeyPressed() { return PendingExt >= 0 || !KeyBuffer.empty(); }

// Does not wait. Code 0x148 is read as 0 and then 0x48, ahead of any later key. An empty buffer
// also gives 0, so ask KeyPressed first to tell the two apart.
std::uint8_t ReadKey() {
  if (PendingExt >= 0) {
    std::uint8_t b = static_cast<std::uint8_t>(PendingExt);
    PendingExt = -1;
    return b;
  }
  if (KeyBuffer.empty()) return 0;
  int code = KeyBuffer.front();
  KeyBuffer.pop_front();
  if (code >= 0x100) {
    PendingExt = code & 0xFF;
    return 0;
  }
  return static_cast<std::uint8_t>(code);
}

void SetScanCodeHook(ScanCodeHook H) { Hook = H; }
ScanCodeHook GetScanCodeHook() { return Hook; }

std::int32_t Ticks() { return IsHeadless ? Session::Ticks() : Sdl::Ticks(); }

void WaitTickChange(std::int32_t T) {
  if (IsHeadless) Session::WaitTick(T);
  else Sdl::WaitTick(T);
}

void GetTime(std::uint16_t& Hour, std::uint16_t& Minute, std::uint16_t& Second, std::uint16_t& Sec100) {
  // The clock at start (--clock or the host's) plus the time passed since.
  std::int64_t cs = IsHeadless ? Session::TimeOfDay100() : Sdl::TimeOfDay100();
  // Splits hundredths of a second since midnight: 372350 gives 1 hour, 2 minutes, 3 seconds and 50
  // hundredths.
  Sec100 = static_cast<std::uint16_t>(cs % 100);
  std::int64_t s = cs / 100;
  Second = static_cast<std::uint16_t>(s % 60);
  Minute = static_cast<std::uint16_t>(s / 60 % 60);
  Hour = static_cast<std::uint16_t>(s / 3600 % 24);
}

void GetDate(std::uint16_t& Year, std::uint16_t& Month, std::uint16_t& Day, std::uint16_t& DayOfWeek) {
  if (IsHeadless) {
    // A scripted session runs on a fixed day: Saturday, 1 January 2000.
    Year = 2000;
    Month = 1;
    Day = 1;
    DayOfWeek = 6;
  } else {
    std::time_t t = std::time(nullptr);
    std::tm lt{};
    localtime_r(&t, &lt);
    // The C library counts years from 1900 and months from 0. Its weekday starts with Sunday as 0,
    // which agrees with the 6 for Saturday above.
    Year = static_cast<std::uint16_t>(lt.tm_year + 1900);
    Month = static_cast<std::uint16_t>(lt.tm_mon + 1);
    Day = static_cast<std::uint16_t>(lt.tm_mday);
    DayOfWeek = static_cast<std::uint16_t>(lt.tm_wday);
  }
}

void Sound(std::uint16_t Hz) { SetTone(Hz); }

// Silence is tone 0, so stopping a sounding tone is logged as a change to 0.
void NoSound() { SetTone(0); }

std::uint16_t CurrentTone() { return CurTone; }

}  // namespace Platform
