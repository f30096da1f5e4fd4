// Presenting a frame, in ns per frame, beside a memcpy of the same bytes measured in the same run.
//   Convert*: indexed / planar pixels into the window's 32-bit pixels (the work done per frame).
//   Present*: the whole call through the window backend (conversion, texture upload, scaling, present);
//             runs in SDL's offscreen driver when there is no display.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/internal.h"

namespace {

using namespace Platform;

// ns for one memcpy of Bytes bytes, the reference of the benchmark beside it.
double MemcpyNs(std::size_t Bytes) {
  std::vector<std::uint8_t> a(Bytes, 1), b(Bytes);
  const int reps = 2000;
  auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < reps; ++i) {
    a[i % Bytes] = static_cast<std::uint8_t>(i);
    std::memcpy(b.data(), a.data(), Bytes);
    benchmark::DoNotOptimize(b.data());
    benchmark::ClobberMemory();
  }
  auto t1 = std::chrono::steady_clock::now();
  return std::chrono::duration<double, std::nano>(t1 - t0).count() / reps;
}

void Report(benchmark::State& State, std::size_t Bytes, double PerFrameNs) {
  double ref = MemcpyNs(Bytes);
  State.counters["memcpy_ns"] = ref;
  State.counters["x_memcpy"] = PerFrameNs / ref;
}

struct Frames {
  std::vector<std::uint8_t> Frame, P[4];
  const std::uint8_t* Ptr[4];
  std::uint32_t Pal[256];
  Frames() : Frame(64000) {
    for (int i = 0; i < 64000; ++i) Frame[i] = static_cast<std::uint8_t>(i * 7 + i / 320);
    for (int p = 0; p < 4; ++p) {
      P[p].resize(38400);
      for (int i = 0; i < 38400; ++i) P[p][i] = static_cast<std::uint8_t>(i * (p + 3) + p);
      Ptr[p] = P[p].data();
    }
    for (int i = 0; i < 256; ++i) Pal[i] = 0xFF000000u | (i * 0x010203u);
  }
};

double NsPerIteration(benchmark::State& State, std::chrono::steady_clock::duration Total) {
  return State.iterations() ? std::chrono::duration<double, std::nano>(Total).count() / State.iterations() : 0;
}

void Convert256(benchmark::State& State) {
  Frames f;
  static std::uint32_t out[64000];
  auto t0 = std::chrono::steady_clock::now();
  for (auto _ : State) {
    Core::Frame256ToArgb(f.Frame.data(), f.Pal, out, 64000);
    benchmark::DoNotOptimize(out);
    benchmark::ClobberMemory();
  }
  Report(State, 64000, NsPerIteration(State, std::chrono::steady_clock::now() - t0));
}
BENCHMARK(Convert256);

void ConvertPlanar(benchmark::State& State) {
  Frames f;
  static std::uint8_t colours[640 * 480];
  static std::uint32_t out[640 * 480];
  auto t0 = std::chrono::steady_clock::now();
  for (auto _ : State) {
    Core::PlanesToColours(f.Ptr, 0, 480, colours, f.Pal, out);
    benchmark::DoNotOptimize(out);
    benchmark::ClobberMemory();
  }
  Report(State, 4 * 38400, NsPerIteration(State, std::chrono::steady_clock::now() - t0));
}
BENCHMARK(ConvertPlanar);

bool WindowOpen() {
  static int state = -1;
  if (state < 0) {
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_RENDER_VSYNC", "0", 1);  // the present loop is not held to a display's refresh
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string err;
    state = Sdl::Start(err) ? 1 : 0;
    if (state) Core::IsHeadless = false;
  }
  return state == 1;
}

void Present256(benchmark::State& State) {
  if (!WindowOpen()) {
    State.SkipWithError("no window");
    return;
  }
  Frames f;
  SetMode(Mode::Col256);
  auto t0 = std::chrono::steady_clock::now();
  for (auto _ : State) PresentFrame(f.Frame.data());
  Report(State, 64000, NsPerIteration(State, std::chrono::steady_clock::now() - t0));
}
BENCHMARK(Present256)->Unit(benchmark::kMicrosecond);

void PresentPlanar(benchmark::State& State) {
  if (!WindowOpen()) {
    State.SkipWithError("no window");
    return;
  }
  Frames f;
  SetMode(Mode::Planar16);
  auto t0 = std::chrono::steady_clock::now();
  for (auto _ : State) PresentPlanes(f.Ptr, 0, 480);
  Report(State, 4 * 38400, NsPerIteration(State, std::chrono::steady_clock::now() - t0));
}
BENCHMARK(PresentPlanar)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
