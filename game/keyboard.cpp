// The race's keyboard handler (a bit map of the keys held down, fed by the raw scan codes), the
// arrow keys as a virtual mouse, and the keys of a race.
#include <algorithm>

#include "controls/vgactrls.h"
#include "game/vorkat.h"
#include "graphics/colgraph.h"
#include "graphics/vgagraph.h"
#include "platform/platform.h"

namespace Vorkat {

Byte KeyState[32] = {};
Byte WasK = 0;
void (*Old09)(std::uint8_t) = nullptr;
Boolean IsArrowControl = false;

namespace {

constexpr Byte kcLeftCtrl = 0x1D, kcC = 0x2E, kcEnter = 0x1C;
constexpr Byte kcUp = 0xC8, kcDown = 0xD0, kcLeft = 0xCB, kcRight = 0xCD;

void SetBit(int N) { KeyState[N >> 3] = static_cast<Byte>(KeyState[N >> 3] | (1u << (N & 7))); }
void ClearBit(int N) { KeyState[N >> 3] = static_cast<Byte>(KeyState[N >> 3] & ~(1u << (N & 7))); }

// Left Ctrl + C during a keyboard-driven race: an orderly end of the program.
[[noreturn]] void EmergencyStop() {
  RemoveNew09();
  if (ColGraph::Buffer) ColGraph::CloseGraph();
  if (VGAGraph::Buffer[0]) VGAGraph::CloseGraph();
  Platform::SetMode(Platform::Mode::Text);
  Platform::NoSound();
  // The run's command file would otherwise end up at the head of the next record.
  if (BusObj::TmpRecFile.Mode != Rtl::FileMode::Closed) Rtl::Close(BusObj::TmpRecFile);
  Rtl::File tmp;
  Rtl::Assign(tmp, "tmp.rec");
  Rtl::Erase(tmp);
  Rtl::IOResult();
  Rtl::WriteLn("CTRL+C pressed. Program terminated.");
  Rtl::Halt(0);
}

}  // namespace

Boolean Pressed(Byte Code) { return (KeyState[Code >> 3] >> (Code & 7)) & 1; }

void New09(std::uint8_t C) {
  if (Old09) Old09(C);
  if (C == 0xE0) {
    WasK = static_cast<Byte>(WasK | 1);
    return;
  }
  if (C == 0x2A && (WasK & 1)) {
    WasK = 2;
    return;
  }
  if (C < 0x80) {
    SetBit((WasK & 1) ? C + 128 : C);
  } else {
    ClearBit((WasK & 1) ? C : C - 128);
  }
  WasK = 0;
  if (Pressed(kcLeftCtrl) && Pressed(kcC)) EmergencyStop();
}

void InstallNew09() {
  Old09 = Platform::GetScanCodeHook();
  Platform::SetScanCodeHook(New09);
}

void RemoveNew09() { Platform::SetScanCodeHook(Old09); }

void ArrowsToMouse(Integer& KeptX, Integer& KeptY) {
  using VGACtrls::Mx;
  using VGACtrls::My;
  Mx = KeptX;
  My = KeptY;
  const Boolean Up = Pressed(kcUp), Down = Pressed(kcDown);
  const Boolean Left = Pressed(kcLeft), Right = Pressed(kcRight);
  if (Up || (!Down && My > 240)) {
    My = static_cast<Integer>(My - 40);
    My = Up ? std::max<Integer>(My, 40) : std::max<Integer>(My, 240);
  } else if (Down || (!Up && My <= 240)) {
    My = static_cast<Integer>(My + 40);
    My = Down ? std::min<Integer>(My, 440) : std::min<Integer>(My, 240);
  }
  if (Left || (!Right && Mx > 1200)) {
    Mx = static_cast<Integer>(Mx - 40);
    Mx = Left ? std::max<Integer>(Mx, 0) : std::max<Integer>(Mx, 1200);
  } else if (Right || (!Left && Mx < 1200)) {
    Mx = static_cast<Integer>(Mx + 40);
    Mx = Right ? std::min<Integer>(Mx, 2399) : std::min<Integer>(Mx, 1200);
  }
  // The wheel's travel narrows with speed as it does for the mouse (the same rule as the
  // drivetrain's mouse range), without moving the host's pointer.
  const double s = BusObj::Bus.Speed;
  if ((s < 0 ? -s : s) > 1.1) {
    const Longint K = Rtl::Trunc(1320 / s);
    const Longint a = 1200 - K, b = K + 1199;
    const Longint lo = std::min(a, b), hi = std::max(a, b);
    if (Mx < lo) Mx = static_cast<Integer>(lo);
    if (Mx > hi) Mx = static_cast<Integer>(hi);
  }
  VGACtrls::RMouse = Pressed(kcEnter);
  KeptX = Mx;
  KeptY = My;
}

TRaceKey RaceKey(Rtl::Char Key, Rtl::Char ScanKey) {
  switch (Key) {
    case ' ': return rkPause;
    case 27: return rkExit;
    case 0x55: case 0x75: case 0x83: case 0xA3: return rkFaster;  // U u Г г
    case 0x49: case 0x69: case 0x98: case 0xE8: return rkSlower;  // I i Ш ш
    case 0x57: case 0x77: case 0x96: case 0xE6: return rkFront;   // W w Ц ц
    case 0x53: case 0x73: case 0x9B: case 0xEB: return rkBack;    // S s Ы ы
    case 0x41: case 0x61: case 0x94: case 0xE4: return rkLeft;    // A a Ф ф
    case 0x44: case 0x64: case 0x82: case 0xA2: return rkRight;   // D d В в
    case 0: break;
    default: return rkNone;
  }
  switch (ScanKey) {
    case 0x3B: return rkSpeedometer;
    case 0x3C: return rkTachometer;
    case 0x3D: return rkSound;
    case 0x3E: return rkScreenshot;
    case 0x3F: return rkRepair;
    case 0x40: return rkMinimap;
    case 0x5E: return rkWheel;
    case 0x5F: return rkTime;
    default: return rkNone;
  }
}

}  // namespace Vorkat
