// The blur of a 256x255 picture (65280 pixels) with radius 50 and strength 1.0: the plain
// one-thread loop (one pixel, one sample at a time), the fast blur, and ImageMagick's
// "convert in.bmp -blur 0x50 out.bmp" on the same picture, measured in the same run.
// Targets: the fast blur at least 10 times faster than the plain loop, and faster than convert.
// Usage: blur_bench [RUNS] (best of RUNS for the fast blur and convert, default 5)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "blurtool/blur.h"
#include "blurtool/tests/bmpfiles.h"

namespace {

using Clock = std::chrono::steady_clock;

template <typename F>
double Best(int Runs, F&& Work) {
  double best = 1e30;
  for (int i = 0; i < Runs; ++i) {
    const auto t0 = Clock::now();
    Work();
    best = std::min(best, std::chrono::duration<double>(Clock::now() - t0).count());
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  const int Runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  const TambloTest::Codes pic = TambloTest::NoisePicture(256, 255, 1234);
  TambloTest::Codes plain = pic, fast = pic;
  Tamblo::TBlurArgs a;
  a.Src = pic.Px.data();
  a.W = pic.W;
  a.H = pic.H;
  a.R_ = 50;
  a.S = 1.0;

  a.Dst = plain.Px.data();
  const double tPlain = Best(1, [&] { Tamblo::BlurPlain(a); });
  a.Dst = fast.Px.data();
  const double tFast = Best(Runs, [&] { Tamblo::BlurFast(a); });
  if (fast.Px != plain.Px) {
    std::printf("the fast blur differs from the plain loop\n");
    return 1;
  }

  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("blur-bench-" + std::to_string(Clock::now().time_since_epoch().count()));
  fs::create_directories(dir);
  TambloTest::WriteBmp8(dir / "in.bmp", pic);
  const std::string cmd = "convert '" + (dir / "in.bmp").string() + "' -blur 0x50 '" + (dir / "out.bmp").string() + "'";
  double tMagick = -1;
  if (std::system("command -v convert >/dev/null 2>&1") == 0)
    tMagick = Best(Runs, [&] {
      if (std::system(cmd.c_str()) != 0) std::printf("convert failed\n");
    });
  fs::remove_all(dir);

  std::printf("plain loop, one thread : %8.1f ms\n", tPlain * 1e3);
  std::printf("fast blur              : %8.1f ms  (%.1f times faster than the plain loop; target 10)\n",
              tFast * 1e3, tPlain / tFast);
  if (tMagick >= 0)
    std::printf("convert -blur 0x50     : %8.1f ms  (fast blur %.2f times faster; target above 1)\n", tMagick * 1e3,
                tMagick / tFast);
  else
    std::printf("convert -blur 0x50     : not installed (Debian imagemagick)\n");
  std::printf("same bytes as the plain loop: yes\n");
  return 0;
}
