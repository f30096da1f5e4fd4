// The headless backend: a virtual clock in BIOS ticks and a scripted session that feeds the
// mouse, the key buffer and the scan codes, and takes screenshots.
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/headless/script.h"
#include "platform/internal.h"
#include "platform/pad.h"

namespace Platform::Session {

namespace {

// Plays a parsed script against a clock that moves with the program's own polls and tick waits,
// not with host time. Start loads the commands and resets the state below; after that Pump and
// WaitTick drive everything. Both call RunDue, which hands commands to Run until a wait pushes
// ResumeAt past Elapsed, and both can call Advance, which adds one tick and runs what that tick
// makes due. Ticks and TimeOfDay100 are worked out from Elapsed. Start must come first, because it
// also sets StartTicks.
std::vector<TCmd> Script;
std::string ScriptName = "script";
std::size_t Next = 0;          // the next command to run
std::int64_t Elapsed = 0;      // ticks since the start of the session
std::int64_t ResumeAt = 0;     // the next command runs when Elapsed reaches it
std::int32_t StartTicks = 0;
int Polls = 0;                 // polls since the last tick wait
bool StopAtEnd = false;
bool Running = false;          // guards against a hook re-entering the script

// Low byte first, as BMP fields are stored: 0x0436 goes out as 36 04.
void Put16(std::vector<std::uint8_t>& b, unsigned v) {
  b.push_back(static_cast<std::uint8_t>(v));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}

void Run(const TCmd& c) {
  using namespace Core;
  switch (c.Kind) {
    case TCmdKind::Wait:
      // A wait of 0 leaves ResumeAt at Elapsed, so RunDue goes straight on to the next command.
      ResumeAt = Elapsed + c.A;
      break;
    case TCmdKind::Move:
      Mouse.X = static_cast<std::int16_t>(c.A);
      Mouse.Y = static_cast<std::int16_t>(c.B);
      ClampMouse();
      Pad::MouseUsed();
      break;
    case TCmdKind::Press:
    case TCmdKind::Release:
      (c.A ? Mouse.Right : Mouse.Left) = c.Kind == TCmdKind::Press;
      Pad::MouseUsed();
      break;
    case TCmdKind::PadAxis:
      Pad::SetAxis(static_cast<Pad::Axis>(c.A), c.B);
      break;
    case TCmdKind::PadButton:
      Pad::SetButton(static_cast<Pad::Button>(c.A), c.B != 0);
      break;
    case TCmdKind::PadRemove:
      Pad::Neutral();
      break;
    case TCmdKind::Key:
      // A two-byte Buffer is pushed as 0x100 plus its second byte, so 00 48 (hex) becomes 0x148;
      // otherwise the first byte is pushed alone, so Buffer must not be empty.
      PushKeyCode(c.Stroke.Buffer.size() == 2 ? 0x100 | c.Stroke.Buffer[1] : c.Stroke.Buffer[0]);
      for (std::uint8_t s : c.Stroke.Scans) SendScan(s);
      break;
    case TCmdKind::Hold:
    case TCmdKind::Unhold: {
      std::vector<std::uint8_t> s;
      if (c.Kind == TCmdKind::Hold) Keys::AppendMake(s, c.A);
      else Keys::AppendBreak(s, c.A);
      for (std::uint8_t b : s) SendScan(b);
      break;
    }
    case TCmdKind::Shot: {
      std::filesystem::path p(c.File);
      if (p.is_relative()) p = std::filesystem::path(Opt.Shots) / p;
      std::string err;
      // A failed shot is reported with its script line and the session goes on.
      if (!WriteShot(p.string(), err))
        std::fprintf(stderr, "%s:%d: shot: %s\n", ScriptName.c_str(), c.Line, err.c_str());
      break;
    }
    case TCmdKind::Exit:
      Shutdown();
      Exit(0);
    case TCmdKind::Close:
      CloseArrived();
      break;
  }
}

// Runs every command whose moment has come.
void RunDue() {
  // A nested call returns at once; the outer loop then picks up whatever is due next.
  if (Running) return;
  Running = true;
  while (Next < Script.size() && Elapsed >= ResumeAt) Run(Script[Next++]);
  Running = false;
}

// One tick of virtual time passes.
void Advance() {
  Polls = 0;
  // Tested before the tick is added, so a closing wait is served in full: after a lone "wait 5"
  // the clock reaches 5, and the next call exits with code 3.
  if (StopAtEnd && Next >= Script.size() && Elapsed >= ResumeAt) {
    std::fprintf(stderr, "script ended\n");
    Shutdown();
    Exit(3);
  }
  ++Elapsed;
  RunDue();
}

}  // namespace

void Start(std::string_view ScriptText, std::string_view Name, bool Stop) {
  std::string err;
  std::vector<TCmd> cmds;
  if (!ParseScript(ScriptText, Name, cmds, err)) {
    std::fprintf(stderr, "%s\n", err.c_str());
    Exit(2);
  }
  Script = std::move(cmds);
  ScriptName = std::string(Name);
  Next = 0;
  Elapsed = 0;
  ResumeAt = 0;
  Polls = 0;
  StopAtEnd = Stop;
  Running = false;
  // A negative ClockSecs selects noon, 43200 seconds; 0 is a real setting, midnight.
  StartTicks = Core::TicksOfSeconds(Core::Opt.ClockSecs >= 0 ? Core::Opt.ClockSecs : 12 * 3600);
}

std::int64_t TimeOfDay100() {
  std::int64_t start = Core::Opt.ClockSecs >= 0 ? Core::Opt.ClockSecs : 12 * 3600;
  // Multiplying before dividing keeps the fractions of a tick: 18 ticks give 117964800 / 1193180 =
  // 98 hundredths, where a rounded 5 per tick would give 90.
  return (start * 100 + Elapsed * 65536 * 100 / 1193180) % 8640000;
}

std::int32_t Ticks() { return static_cast<std::int32_t>((StartTicks + Elapsed) % Core::TicksPerDay); }

void Pump() {
  RunDue();
  // A loop that polls without waiting would otherwise freeze the clock, so the 64th poll in a row
  // passes a tick.
  if (++Polls >= 64) Advance();
}

void WaitTick(std::int32_t T) {
  RunDue();
  // If T is already over there is nothing to wait for, and the clock stays where it is.
  if (Ticks() != T) {
    Polls = 0;
    return;
  }
  Advance();
}

bool WriteShot(const std::string& HostFile, std::string& Error) {
  using namespace Core;
  std::vector<std::uint8_t> px;
  int w = 0, h = 0;
  Snapshot(px, w, h);
  if (w == 0) {
    Error = "the display is in text mode";
    return false;
  }
  int colours = 256;
  std::uint8_t pal[256][3] = {};
  if (CurMode == Mode::Planar16) {
    colours = 16;
    for (int c = 0; c < 16; ++c)
      for (int k = 0; k < 3; ++k) pal[c][k] = To8Bit(Dac[EGANum[c]][k]);
    for (std::size_t i = 0; i < px.size(); ++i) px[i] = Screen16[i] & 15;
  } else {
    for (int c = 0; c < 256; ++c)
      for (int k = 0; k < 3; ++k) pal[c][k] = To8Bit(Dac[c][k]);
  }
  // The pixels start after 54 bytes of headers and the palette: at 1078 for 256 colours, at 118
  // for 16.
  const std::uint32_t offBits = 14 + 40 + 4 * colours;
  const std::uint32_t imageSize = std::uint32_t(w) * h;  // rows of 320 and 640 need no padding
  std::vector<std::uint8_t> b;
  b.reserve(offBits + imageSize);
  b.push_back('B');
  b.push_back('M');
  Put32(b, offBits + imageSize);
  Put32(b, 0);
  Put32(b, offBits);
  Put32(b, 40);
  Put32(b, w);
  Put32(b, h);
  Put16(b, 1);
  Put16(b, 8);
  Put32(b, 0);
  Put32(b, imageSize);
  Put32(b, 2835);
  Put32(b, 2835);
  Put32(b, colours);
  Put32(b, colours);
  for (int c = 0; c < colours; ++c) {
    b.push_back(pal[c][2]);
    b.push_back(pal[c][1]);
    b.push_back(pal[c][0]);
    b.push_back(0);
  }
  // The positive height in the header means that the bottom row comes first.
  for (int y = h - 1; y >= 0; --y) b.insert(b.end(), px.begin() + std::size_t(y) * w, px.begin() + std::size_t(y + 1) * w);
  std::error_code ec;
  std::filesystem::path p(HostFile);
  if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path(), ec);
  std::ofstream f(HostFile, std::ios::binary | std::ios::trunc);
  // The flush brings out write errors that buffering would hide until the file closes.
  if (!f || !f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size())) || !f.flush()) {
    Error = "cannot write " + HostFile;
    return false;
  }
  return true;
}

}  // namespace Platform::Session
