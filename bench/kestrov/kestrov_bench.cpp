// Kestrov on a folder of 1000 BMPs of 64x64, against cp of the same files to another folder,
// measured in the same run. Prints both times and their ratio; the target is at most 1.5.
// Usage: kestrov_bench [KESTROV] (default: the one in the ready game folder)
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::vector<unsigned char> Bmp64(int Seed) {
  std::vector<unsigned char> B(1078 + 64 * 64, 0);
  auto Put32 = [&](std::size_t At, std::uint32_t V) {
    for (int i = 0; i < 4; ++i) B[At + i] = static_cast<unsigned char>(V >> (8 * i));
  };
  B[0] = 'B';
  B[1] = 'M';
  Put32(2, static_cast<std::uint32_t>(B.size()));
  Put32(10, 1078);
  Put32(14, 40);
  Put32(18, 64);
  Put32(22, 64);
  B[26] = 1;
  B[28] = 8;
  for (int i = 0; i < 256; ++i) B[54 + i * 4] = B[55 + i * 4] = B[56 + i * 4] = static_cast<unsigned char>(i);
  for (std::size_t k = 1078; k < B.size(); ++k) B[k] = static_cast<unsigned char>(k * 31 + Seed);
  return B;
}

double Seconds(const std::string& Cmd) {
  const auto T0 = std::chrono::steady_clock::now();
  if (std::system(Cmd.c_str()) != 0) {
    std::fprintf(stderr, "failed: %s\n", Cmd.c_str());
    std::exit(1);
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - T0).count();
}

}  // namespace

int main(int argc, char** argv) {
  const std::string Kestrov = argc > 1 ? argv[1] : VORKAT_GAME_DIR "/kestrov";
  const fs::path Root = fs::temp_directory_path() / ("kestrov-bench-" + std::to_string(::getpid()));
  const fs::path Src = Root / "src", Copy = Root / "copy";
  fs::create_directories(Src);
  for (int i = 0; i < 1000; ++i) {
    char Name[24];  // room for any int, so the build sees no truncation
    std::snprintf(Name, sizeof Name, "P%04d.BMP", i);
    const std::vector<unsigned char> B = Bmp64(i);
    std::ofstream(Src / Name, std::ios::binary).write(reinterpret_cast<const char*>(B.data()), B.size());
  }
  std::ofstream(Root / "none.scr") << "#\n";

  // The fixed cost of starting the program, seen on a folder without pictures.
  const fs::path None = Root / "none";
  fs::create_directories(None);
  double Start = 1e9;
  for (int Round = 0; Round < 3; ++Round)
    Start = std::min(Start, Seconds("cd " + None.string() + " && " + Kestrov + " --headless " +
                                    (Root / "none.scr").string() + " > /dev/null"));

  // Rounds alternate cp and the converter; the best of each counts, so that a round that meets the
  // file system's own writeback or another program's burst is not taken for the figure.
  double Best = 1e9, BestCp = 1e9;
  for (int Round = 0; Round < 5; ++Round) {
    fs::remove_all(Copy);
    fs::create_directories(Copy);
    BestCp = std::min(BestCp, Seconds("cp " + Src.string() + "/*.BMP " + Copy.string() + "/"));
    for (const auto& E : fs::directory_iterator(Src))
      if (E.path().extension() == ".txr") fs::remove(E.path());
    Best = std::min(Best, Seconds("cd " + Src.string() + " && " + Kestrov + " --headless " +
                                  (Root / "none.scr").string() + " > /dev/null"));
  }
  int Made = 0;
  for (const auto& E : fs::directory_iterator(Src)) Made += E.path().extension() == ".txr";
  fs::remove_all(Root);
  const double Ratio = Best / BestCp;
  std::printf("kestrov %.3f s (of which %.3f s starting on an empty folder), cp %.3f s, ratio %.2f (target <= 1.5), "
              "%d textures\n",
              Best, Start, BestCp, Ratio, Made);
  return Made == 1000 && Ratio <= 1.5 ? 0 : 1;
}
