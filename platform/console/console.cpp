// The window backend's stand-in for a console program (the texture converter), linked in its place:
// such a program never opens a window or the audio device, so it starts without loading SDL and the
// many libraries behind it, which cost more than the whole run of the converter on a small folder.
// The timer runs on the host's clock; a graphics mode ends the program as it would without a
// display, and tones are silent (the tone log is kept by the core as always).
#include <chrono>
#include <thread>

#include "platform/internal.h"

namespace Platform::Sdl {

namespace {

using Clock = std::chrono::steady_clock;
bool Started = false;
Clock::time_point Start0;
std::int64_t StartNs = 0;  // the time of day at start in nanoseconds

constexpr std::int64_t NsPerSecond = 1000000000;

std::int64_t DayNs() {
  return StartNs + std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - Start0).count();
}

// BIOS ticks from the start of the day (not wrapped at midnight).
std::int64_t TicksAt(std::int64_t Ns) {
  return static_cast<std::int64_t>(static_cast<__int128>(Ns) * 1193180 / (static_cast<__int128>(65536) * NsPerSecond));
}

}  // namespace

bool Start(std::string&) {
  Start0 = Clock::now();
  StartNs = static_cast<std::int64_t>(Core::ClockAtStart() * NsPerSecond);
  Started = true;
  return true;
}

void Stop() { Started = false; }

std::int32_t Ticks() { return Started ? static_cast<std::int32_t>(TicksAt(DayNs()) % Core::TicksPerDay) : 0; }

void WaitTick(std::int32_t T) {
  while (Started && Ticks() == T) {
    // Sleep until the next tick starts.
    const std::int64_t now = DayNs();
    const __int128 next = static_cast<__int128>(TicksAt(now) + 1) * 65536 * NsPerSecond;
    const std::int64_t wait = static_cast<std::int64_t>((next + 1193180 - 1) / 1193180) - now;
    std::this_thread::sleep_for(std::chrono::nanoseconds(wait > 0 ? wait : 1));
  }
}

std::int64_t TimeOfDay100() { return Started ? DayNs() / (NsPerSecond / 100) % 8640000 : 0; }

void Idle() {
  if (Started) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void ModeChanged() {
  if (Started && Core::CurMode != Mode::Text) Core::NoDisplay("a console program has no window");
}

void PresentPlanes(const std::uint8_t* const Planes[4], int FirstRow, int Rows) {
  Core::PlanesToColours(Planes, FirstRow, Rows, Core::Screen16);
}

void Present() {}
void Pump() {}
void PaletteChanged() {}
void MouseMoved() {}
void RelativeChanged() {}
void ToneChanged(std::uint16_t) {}

}  // namespace Platform::Sdl
