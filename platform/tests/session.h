// Scripted-session tests: what reaches the raw keyboard stream and the key buffer.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/platform.h"

namespace SessionTest {

inline std::vector<std::uint8_t> Scans;
inline void Collect(std::uint8_t c) { Scans.push_back(c); }

inline std::vector<std::uint8_t> DrainKeys() {
  std::vector<std::uint8_t> k;
  while (Platform::KeyPressed()) k.push_back(Platform::ReadKey());
  return k;
}

// One input poll as a frame of a program makes it: the mouse, its buttons and the keys it got.
struct TPoll {
  std::int16_t X = 0, Y = 0;
  bool Right = false;
  std::vector<std::uint8_t> Keys;
};
inline TPoll PollInput() {
  TPoll p;
  bool l = false;
  Platform::PumpEvents();
  Platform::GetMouse(p.X, p.Y, l, p.Right);
  p.Keys = DrainKeys();
  return p;
}

// The frames of a driven race: its mouse range and a bus of Gears forward gears.
inline void StartRace(int Gears = 5) {
  Platform::SetMouseRange(0, 0, 2399, 479);
  Platform::SetPadDrive({true, static_cast<std::uint8_t>(Gears)});
}

}  // namespace SessionTest
