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

}  // namespace SessionTest
