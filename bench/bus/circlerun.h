// The long run of the simulation benchmarks: a map of 5120 short walls on a lattice, none within
// 120 m of the circle the bus drives from the start, and a command stream that starts, drives,
// then circles at a steady speed (never crashing, never finishing).
#pragma once

#include <vector>

#include "bus/busobj.h"
#include "track/testmaps/testmaps.h"

namespace CircleRun {

constexpr Rtl::Longint RunSteps = 262143;  // the longest run that is recorded

inline void BuildMap() {
  TestMaps::Begin();
  int n = 0;
  for (int gy = 0; n < Models::MaxLines; ++gy)
    for (int gx = 0; gx < 80 && n < Models::MaxLines; ++gx) {
      const int x = 1000 + gx * 25, y = 3500 + gy * 25;
      const int dx = x - 2000, dy = y - 5000;
      if (dx * dx + dy * dy < 120 * 120) continue;
      TestMaps::Wall(static_cast<Rtl::Integer>(x), static_cast<Rtl::Integer>(y), static_cast<Rtl::Integer>(x + 10),
                     static_cast<Rtl::Integer>(y + 4 + gx % 5));
      ++n;
    }
  TestMaps::SetStart(2000, 4970, 0);
  TestMaps::SetFinish(100, 100, 110, 110);
}

// The RunSteps commands, written to the DOS name Name.
inline void WriteStream(const char* Name) {
  std::vector<Rtl::Byte> b;
  auto Put = [&](Rtl::Word Pedal, Rtl::Word Wheel, Rtl::Shortint Lever) {
    Rtl::Byte c[4];
    BusObj::EncodeComand(BusObj::TComand{Pedal, Wheel, 0, Lever}, c);
    b.insert(b.end(), c, c + 4);
  };
  for (int i = 0; i < 12; ++i) Put(479, 1200, 0);
  for (Rtl::Longint i = 12; i < RunSteps; ++i) Put(i % 400 < 300 ? 120 : 250, 1800, 3);
  TestMaps::WriteFile(Name, b);
}

}  // namespace CircleRun
