// The virtual pad: sticks, triggers and buttons of a gamepad, or the axes of a wheel and its
// pedals, turned into what the programs read from a mouse and a keyboard. Positions act only
// while the pad is the device last moved, so a mouse driver with a pad plugged in is never held.
#include "platform/pad.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "platform/keys.h"

namespace Platform::Pad {

namespace {

using namespace Core;

const char* const AxisNames[] = {"leftx", "lefty", "rightx", "righty", "lefttrigger", "righttrigger"};
const char* const ButtonNames[] = {"a",          "b",           "x",        "y",        "back",
                                   "guide",      "start",       "leftstick", "rightstick", "leftshoulder",
                                   "rightshoulder", "dpup",     "dpdown",   "dpleft",   "dpright",
                                   "misc1",      "paddle1",     "paddle2",  "paddle3",  "paddle4",
                                   "touchpad"};
static_assert(std::size(AxisNames) == static_cast<std::size_t>(Axis::Count));
static_assert(std::size(ButtonNames) == static_cast<std::size_t>(Button::Count));

constexpr int AxisCount = static_cast<int>(Axis::Count);
constexpr int ButtonCount = static_cast<int>(Button::Count);

// What a button does: a key (typed into the buffer and/or held on the raw stream), a gear, the clutch.
enum class Act : std::uint8_t { None, Key, Clutch, GearUp, GearDown, Neutral, Reverse };
struct TRole {
  Act What = Act::None;
  int Code = -1;  // buffer code of the key, -1 none
  int Scan = -1;  // make code held while the button is down, -1 none
  bool Repeat = false;
};

// The d-pad repeats as a held key does: first after about half a second, then about nine a second.
constexpr std::int32_t RepeatDelay = 9, RepeatEvery = 2;

TPadDrive Drive;
int Value[AxisCount] = {};
int Seen[AxisCount] = {};  // each axis's position in 64ths of its travel, for telling a movement
bool Down[ButtonCount] = {};
int HeldScan[ButtonCount];     // the make code each button holds now
std::int32_t NextRepeat[ButtonCount] = {};
int ScanCount[0x200] = {};     // how many buttons hold each make code
bool PadInUse = false;
int Asked = 0;
int StartKey = -1;  // buffer code Y types outside a driven race (SetPadStartKey), -1 none
// A gear button also holds the clutch: while it is down and for the poll of its press and the two
// after it. A manual bus opens its clutch by 0.4 a step, so from fully engaged it is open in the
// third step, and the gear key, sent at every poll, is taken there: the gear shown follows every
// press, and the next "up" counts from a gear the bus really has. An automatic bus ignores the
// clutch. One poll is one step while a race is driven.
constexpr std::uint32_t GearClutchPolls = 3;
std::uint32_t PollNo = 0;
std::uint32_t GearClutchEnd = 0;  // the last poll of the gear change's clutch
bool GearClutch = false;
bool ClutchScan = false;  // the clutch is also held as the Enter key, for a race driven with the keys

bool SameNoCase(std::string_view A, const char* B) {
  std::size_t i = 0;
  for (; i < A.size() && B[i]; ++i) {
    char a = A[i];
    if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
    if (a != B[i]) return false;
  }
  return i == A.size() && !B[i];
}

TRole NamedKey(Keys::Named K, bool Repeat = false) {
  return {Act::Key, Keys::NamedCode(K, 0), Keys::NamedScan(K), Repeat};
}

TRole RoleOf(Button B, bool Driving) {
  using N = Keys::Named;
  switch (B) {
    case Button::DpUp: return NamedKey(N::Up, true);
    case Button::DpDown: return NamedKey(N::Down, true);
    case Button::DpLeft: return NamedKey(N::Left, true);
    case Button::DpRight: return NamedKey(N::Right, true);
    case Button::A: return NamedKey(N::Enter);
    case Button::B: return NamedKey(N::Esc);
    case Button::Start: return NamedKey(N::Space);
    case Button::Back: return NamedKey(N::F6);
    default: break;
  }
  if (!Driving) {
    if (B == Button::X) return NamedKey(N::Tab);
    if (B == Button::Y && StartKey >= 0) return {Act::Key, StartKey, -1, false};
    return {};
  }
  switch (B) {
    case Button::LeftShoulder: return {Act::Clutch};
    case Button::RightShoulder: return {Act::GearUp};
    case Button::X: return {Act::GearDown};
    case Button::Y: return {Act::Neutral};
    case Button::RightStick: return {Act::Reverse};
    default: return {};
  }
}

void Hold(int Scan) {
  if (Scan < 0) return;
  if (ScanCount[Scan]++ == 0) {
    std::vector<std::uint8_t> s;
    Keys::AppendMake(s, Scan);
    for (std::uint8_t b : s) SendScan(b);
  }
}

void Unhold(int Scan) {
  if (Scan < 0 || ScanCount[Scan] == 0) return;
  if (--ScanCount[Scan] == 0) {
    std::vector<std::uint8_t> s;
    Keys::AppendBreak(s, Scan);
    for (std::uint8_t b : s) SendScan(b);
  }
}

// The key of a role typed once more (a press or a repeat): into the buffer and as a make code.
void Type(const TRole& R) {
  if (R.Code >= 0) PushKeyCode(R.Code);
  if (R.Scan >= 0) {
    std::vector<std::uint8_t> s;
    Keys::AppendMake(s, R.Scan);
    for (std::uint8_t b : s) SendScan(b);
  }
}

void Gear(Act What) {
  const int n = Drive.Gears;
  if (n == 0 || What < Act::GearUp) return;
  GearClutch = true;
  GearClutchEnd = PollNo + GearClutchPolls;  // the press is seen by the next poll, PollNo + 1
  switch (What) {
    case Act::GearUp: Asked = Asked < 1 ? 1 : std::min(Asked + 1, n); break;
    case Act::GearDown: if (Asked >= 1) --Asked; break;  // from first to neutral; reverse only by its button
    case Act::Neutral: Asked = 0; break;
    case Act::Reverse: Asked = -1; break;
    default: break;
  }
}

// Dead zone and scale: -1..1 (triggers 0..1) with the rest zone of --pad-deadzone cut away.
double Travel(Axis A) {
  const int v = Value[static_cast<int>(A)];
  double t = std::clamp(v / 32767.0, -1.0, 1.0);
  const double dz = Opt.PadDeadzone / 100.0;
  const double a = std::fabs(t);
  if (a <= dz) return 0;
  const double r = dz >= 1 ? 1 : (a - dz) / (1 - dz);
  return t < 0 ? -r : r;
}

int SeenOf(Axis A) { return static_cast<int>(std::lround(Travel(A) * 64)); }

std::int16_t SteerX() {
  const double s = Travel(Axis::LeftX);
  const int lo = Mouse.X1, hi = Mouse.X2;
  const int c = (lo + hi + 1) / 2;  // 1200 of the race's 0..2399, and of every range it narrows to
  const double half = s >= 0 ? hi - c : c - lo;
  return static_cast<std::int16_t>(c + std::lround(s * half));
}

std::int16_t PedalY() {
  const double acc = std::max(0.0, Travel(Axis::RightTrigger));
  const double brk = std::max(0.0, Travel(Axis::LeftTrigger));
  if (acc == 0 && brk == 0) return Drive.Rest;
  if (brk >= acc) return static_cast<std::int16_t>(Drive.BrakeLight + std::lround(brk * (Drive.BrakeFull - Drive.BrakeLight)));
  return static_cast<std::int16_t>(Drive.AccLight + std::lround(acc * (Drive.AccFull - Drive.AccLight)));
}

// Gives every held button the role of the current mode (a mode change moves the held codes).
void Rehold() {
  for (int b = 0; b < ButtonCount; ++b) {
    const int want = Down[b] ? RoleOf(static_cast<Button>(b), Drive.Driving).Scan : -1;
    if (want == HeldScan[b]) continue;
    Unhold(HeldScan[b]);
    HeldScan[b] = want;
    Hold(want);
  }
}

bool ClutchHeld() {
  if (!Drive.Driving) return false;
  for (int b = 0; b < ButtonCount; ++b)
    if (Down[b] && RoleOf(static_cast<Button>(b), true).What >= Act::Clutch) return true;
  return GearClutch;
}

void SyncClutch() {
  const bool want = ClutchHeld();
  if (want == ClutchScan) return;
  ClutchScan = want;
  if (want) Hold(Keys::NamedScan(Keys::Named::Enter));
  else Unhold(Keys::NamedScan(Keys::Named::Enter));
}

}  // namespace

bool AxisByName(std::string_view Name, Axis& A) {
  for (int i = 0; i < AxisCount; ++i)
    if (SameNoCase(Name, AxisNames[i])) {
      A = static_cast<Axis>(i);
      return true;
    }
  return false;
}

bool ButtonByName(std::string_view Name, Button& B) {
  for (int i = 0; i < ButtonCount; ++i)
    if (SameNoCase(Name, ButtonNames[i])) {
      B = static_cast<Button>(i);
      return true;
    }
  return false;
}

int SteerValue(int Raw, bool Inverted) {
  const int v = std::clamp(Raw, -32767, 32767);
  return Inverted ? -v : v;
}

int PedalValue(int Raw, bool Inverted) {
  const long v = std::clamp(Raw, -32768, 32767);
  const long from = Inverted ? 32767 - v : v + 32768;  // 0 released .. 65535 pressed fully
  return static_cast<int>((from * 32767 + 32767) / 65535);
}

bool ParseWheelAxes(std::string_view Text, Core::TOptions::TWheelAxes& Out) {
  Core::TOptions::TWheelAxes w;
  std::size_t pos = 0;
  for (int i = 0; i < 3; ++i) {
    std::size_t end = Text.find(',', pos);
    if ((i < 2) != (end != std::string_view::npos)) return false;
    std::string_view f = Text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
    pos = end + 1;
    w.Inverted[i] = !f.empty() && f[0] == '-';
    if (w.Inverted[i]) f.remove_prefix(1);
    int v = -1;
    auto r = std::from_chars(f.data(), f.data() + f.size(), v);
    if (f.empty() || r.ec != std::errc() || r.ptr != f.data() + f.size() || v < 0 || v > 255) return false;
    w.Axis[i] = v;
  }
  if (w.Axis[0] == w.Axis[1] || w.Axis[0] == w.Axis[2] || w.Axis[1] == w.Axis[2]) return false;
  w.Set = true;
  Out = w;
  return true;
}

bool CheckMappings(std::string_view Text, std::string& Error) {
  int line = 0, mappings = 0;
  std::size_t pos = 0;
  std::string_view ln;
  while (NextLine(Text, pos, ln)) {
    ++line;
    if (ln.empty() || ln[0] == '#') continue;
    auto bad = [&](const char* What) {
      Error = "line " + std::to_string(line) + ": " + What;
      return false;
    };
    const std::size_t c1 = ln.find(',');
    if (c1 == std::string_view::npos) return bad("expected GUID,name,bindings");
    std::string_view guid = ln.substr(0, c1);
    const bool hex = guid.size() == 32 && std::all_of(guid.begin(), guid.end(), [](char c) {
                       return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
                     });
    if (!hex && guid != "xinput") return bad("the GUID is not 32 hexadecimal digits");
    const std::size_t c2 = ln.find(',', c1 + 1);
    if (ln.substr(c1 + 1, c2 == std::string_view::npos ? c2 : c2 - c1 - 1).empty())
      return bad("expected a name after the GUID");
    std::string_view rest = c2 == std::string_view::npos ? std::string_view() : ln.substr(c2 + 1);
    bool any = false;
    while (!rest.empty()) {
      const std::size_t c = rest.find(',');
      std::string_view f = rest.substr(0, c);
      rest = c == std::string_view::npos ? std::string_view() : rest.substr(c + 1);
      if (f.empty()) continue;
      const std::size_t colon = f.find(':');
      if (colon == std::string_view::npos || colon == 0 || colon + 1 == f.size())
        return bad("a binding is not name:value");
      any = true;
    }
    if (!any) return bad("no bindings");
    ++mappings;
  }
  if (mappings == 0) {
    Error = "no mapping in it";
    return false;
  }
  return true;
}

void Reset() {
  Drive = TPadDrive{};
  std::fill(std::begin(Value), std::end(Value), 0);
  std::fill(std::begin(Seen), std::end(Seen), 0);
  std::fill(std::begin(Down), std::end(Down), false);
  std::fill(std::begin(HeldScan), std::end(HeldScan), -1);
  std::fill(std::begin(NextRepeat), std::end(NextRepeat), 0);
  std::fill(std::begin(ScanCount), std::end(ScanCount), 0);
  PadInUse = false;
  Asked = 0;
  StartKey = -1;
  PollNo = GearClutchEnd = 0;
  GearClutch = ClutchScan = false;
}

void SetAxis(Axis A, int V) {
  if (Opt.PadOff || A >= Axis::Count) return;
  const int i = static_cast<int>(A);
  Value[i] = std::clamp(V, A >= Axis::LeftTrigger ? 0 : -32768, 32767);
  const int seen = SeenOf(A);
  if (seen != Seen[i]) PadInUse = true;
  Seen[i] = seen;
}

void SetButton(Button B, bool D) {
  if (Opt.PadOff || B >= Button::Count) return;
  const int i = static_cast<int>(B);
  if (Down[i] == D) return;
  Down[i] = D;
  if (!D) {
    Unhold(HeldScan[i]);
    HeldScan[i] = -1;
    return;
  }
  PadInUse = true;
  const TRole r = RoleOf(B, Drive.Driving);
  if (r.What == Act::Key) {
    if (r.Code >= 0) PushKeyCode(r.Code);
    HeldScan[i] = r.Scan;
    Hold(r.Scan);
    NextRepeat[i] = Ticks() + RepeatDelay;
  } else {
    Gear(r.What);
  }
}

void Neutral() {
  for (int b = 0; b < ButtonCount; ++b) SetButton(static_cast<Button>(b), false);
  GearClutch = false;
  SyncClutch();
  std::fill(std::begin(Value), std::end(Value), 0);
  std::fill(std::begin(Seen), std::end(Seen), 0);
}

void MouseUsed() { PadInUse = false; }

void KeyPushed(int Code) {
  if (!Drive.Driving || Drive.Gears == 0) return;
  if (Code == 8) Asked = -1;
  else if (Code >= '0' && Code <= '0' + Drive.Gears) Asked = Code - '0';
}

void Poll() {
  ++PollNo;
  if (GearClutch && PollNo > GearClutchEnd) GearClutch = false;
  const std::int32_t now = Ticks();
  for (int b = 0; b < ButtonCount; ++b) {
    if (!Down[b]) continue;
    const TRole r = RoleOf(static_cast<Button>(b), Drive.Driving);
    // Ticks wrap at midnight: the distance to the repeat moment is taken within one day.
    const std::int32_t due = (now - NextRepeat[b] + TicksPerDay) % TicksPerDay;
    if (r.Repeat && due < TicksPerDay / 2) {
      Type(r);
      NextRepeat[b] = now + RepeatEvery;
    }
  }
  SyncClutch();
  if (!Drive.Driving || !PadInUse) return;
  Mouse.X = SteerX();
  Mouse.Y = PedalY();
  ClampMouse();
  if (Drive.Gears > 0 && !KeyPressed()) PushKeyCode(Asked < 0 ? 8 : '0' + Asked);
}

bool Clutch() { return ClutchHeld(); }

bool InUse() { return PadInUse; }

int AskedGear() { return Asked; }

}  // namespace Platform::Pad

namespace Platform {

void SetPadDrive(const TPadDrive& D) {
  TPadDrive d = D;
  d.Gears = std::min<std::uint8_t>(d.Gears, 9);
  if (d.Gears == 0 || d.Gears != Pad::Drive.Gears) Pad::Asked = 0;
  Pad::Drive = d;
  Pad::Rehold();
  Pad::SyncClutch();
}

void SetPadStartKey(std::uint8_t ExtendedCode) {
  Pad::StartKey = ExtendedCode == 0 ? -1 : (Keys::Ext | ExtendedCode);
}

}  // namespace Platform
