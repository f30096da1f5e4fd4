// A tiny program on the platform layer alone: it shows a known picture in each graphics mode
// and echoes the keys and clicks it receives, one line each on standard output.
//   keys: "key C" (a character code) or "key 0 E" (an extended code); "m" switches the mode;
//   "r" turns to the race's relative mouse, "p" prints the mouse position, "s" turns the echo
//   of every scan code ("scan 1e") on and off, "b" starts and stops a 440 Hz tone; Esc ends
//   the program.  clicks: "click X Y" (left) or "right X Y".
#include <string>
#include <vector>

#include "platform/platform.h"

namespace {

const std::uint8_t EGANum[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};

void Say(const std::string& s) { Platform::ConsoleLine(s); }

void EchoScan(std::uint8_t Code) {
  const char* hex = "0123456789abcdef";
  Say(std::string("scan ") + hex[Code >> 4] + hex[Code & 15]);
}

// 16 colours as 40-pixel columns, colour c with the DAC components (4c+3, 63-4c, 63 if c odd).
void ShowPlanar() {
  Platform::SetMode(Platform::Mode::Planar16);
  for (int c = 0; c < 16; ++c)
    Platform::SetDac(EGANum[c], static_cast<std::uint8_t>(4 * c + 3), static_cast<std::uint8_t>(63 - 4 * c),
                     static_cast<std::uint8_t>(c & 1 ? 63 : 0));
  static std::vector<std::uint8_t> planes[4];
  const std::uint8_t* ptr[4];
  for (int p = 0; p < 4; ++p) {
    planes[p].assign(38400, 0);
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x)
        if ((x / 40) & (1 << p)) planes[p][y * 80 + x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
    ptr[p] = planes[p].data();
  }
  Platform::PresentPlanes(ptr);
}

// 16 columns of 20 pixels in the DAC entries 100..115, entry 100+i = (63-4i, 2i, 4i).
void ShowCol256() {
  Platform::SetMode(Platform::Mode::Col256);
  for (int i = 0; i < 16; ++i)
    Platform::SetDac(static_cast<std::uint8_t>(100 + i), static_cast<std::uint8_t>(63 - 4 * i),
                     static_cast<std::uint8_t>(2 * i), static_cast<std::uint8_t>(4 * i));
  static std::uint8_t frame[64000];
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) frame[y * 320 + x] = static_cast<std::uint8_t>(100 + x / 20);
  Platform::PresentFrame(frame);
}

}  // namespace

int main(int argc, char** argv) {
  Platform::Init(argc, argv, "platform_demo");
  Platform::SetMouseRange(0, 0, 639, 479);
  ShowPlanar();
  Say("ready");
  bool wasLeft = false, wasRight = false, scans = false, beep = false;
  for (;;) {
    Platform::PumpEvents();
    std::int16_t x, y;
    bool l, r;
    Platform::GetMouse(x, y, l, r);
    if (l && !wasLeft) Say("click " + std::to_string(x) + " " + std::to_string(y));
    if (r && !wasRight) Say("right " + std::to_string(x) + " " + std::to_string(y));
    wasLeft = l;
    wasRight = r;
    while (Platform::KeyPressed()) {
      std::uint8_t k = Platform::ReadKey();
      if (k == 0) {
        Say("key 0 " + std::to_string(Platform::ReadKey()));
        continue;
      }
      Say("key " + std::to_string(k));
      if (k == 'm') {
        if (Platform::GetMode() == Platform::Mode::Planar16) ShowCol256();
        else ShowPlanar();
        Say(Platform::GetMode() == Platform::Mode::Col256 ? "mode 256" : "mode 16");
      }
      if (k == 'r') {
        // The race's mouse: relative motion over the range 0..2399 x 0..479.
        Platform::SetMouseRange(0, 0, 2399, 479);
        Platform::SetMousePos(1200, 240);
        Platform::SetRelativeMouse(true);
        Say("relative");
      }
      if (k == 's') {
        scans = !scans;
        Platform::SetScanCodeHook(scans ? EchoScan : nullptr);
        Say(scans ? "scans on" : "scans off");
      }
      if (k == 'b') {
        beep = !beep;
        if (beep) Platform::Sound(440);
        else Platform::NoSound();
      }
      if (k == 'p') {
        Platform::GetMouse(x, y, l, r);
        Say("mouse " + std::to_string(x) + " " + std::to_string(y));
      }
      if (k == 27) {
        Say("bye");
        Platform::Shutdown();
        Platform::Exit(0);
      }
    }
    Platform::WaitTickChange(Platform::Ticks());
  }
}
