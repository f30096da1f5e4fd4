// The track editor's two heavy screens, each beside a memcpy measured in the same run:
//   the model editor's ModelReshow of a 64-segment model of long segments over 24 turning steps,
//   per redraw against a memcpy of the four planes (153600 bytes), target at most 40 times;
//   the settings dialog's Apply on 5120 lines all within the radius, walls first and flat lines
//   first, per Apply against a memcpy of the line table (61471 bytes), target at most 100 times.
// Usage: modal_bench [RUNS [reshow|apply]] (best of RUNS, default 5; one part only when named).
// Works in a scratch game folder.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "editor/zemlor.h"
#include "platform/platform.h"
#include "track/testmaps/testmaps.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using Models::Map;
namespace S = Zemlor::Settings;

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

// Seconds for one memcpy of Bytes bytes (best of many).
double Memcpy(std::size_t Bytes) {
  std::vector<std::uint8_t> a(Bytes, 1), b(Bytes);
  const int Reps = 2000;
  return Best(5, [&] {
           for (int i = 0; i < Reps; ++i) {
             a[static_cast<std::size_t>(i) % Bytes] = static_cast<std::uint8_t>(i);
             std::memcpy(b.data(), a.data(), Bytes);
             asm volatile("" : : "r"(b.data()) : "memory");
           }
         }) /
         Reps;
}

// A texture file of 64 x 32 pixels in textures\ beside the current folder.
void WriteTexture(const fs::path& P) {
  const int W = 64, H = 32;
  std::vector<std::uint8_t> b{'T', 'X'};
  auto Put = [&](std::uint32_t V, int N) {
    for (int i = 0; i < N; ++i) b.push_back(static_cast<std::uint8_t>(V >> (8 * i)));
  };
  Put(1078 + W * H, 4);
  Put(0, 4);
  Put(1078, 4);
  Put(40, 4);
  Put(W, 4);
  Put(H, 4);
  Put(1, 2);
  Put(8, 2);
  Put(0, 4);
  Put(W * H, 4);
  Put(0, 16);
  for (int i = 0; i < 256; ++i) Put(static_cast<std::uint32_t>(i * 0x010101), 4);
  b.resize(b.size() + W * H, 9);
  std::ofstream(P, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// 5120 lines whose ends all lie within 100 m of (5000, 5000): walls and flat lines, in the
// order asked.
void FillLines(bool WallsFirst) {
  Models::TMap& D = *Map.DataL;
  D.Count = 0;
  for (int pass = 0; pass < 2; ++pass) {
    const bool Walls = (pass == 0) == WallsFirst;
    for (int i = 0; i < Models::MaxLines / 2; ++i) {
      const int a = i % 60, b = (i * 7) % 60;
      TestMaps::AddLine(static_cast<Rtl::Integer>(4970 + a), static_cast<Rtl::Integer>(4970 + b),
                        static_cast<Rtl::Integer>(5030 - b), static_cast<Rtl::Integer>(5030 - a),
                        Walls ? Models::kWall : Models::kFlat, 0, 1, 1);
    }
  }
}

double Apply(int Runs, bool WallsFirst) {
  FillLines(WallsFirst);
  S::SelLine = WallsFirst ? 0 : Models::MaxLines - 1;
  Map.SelectedLine = S::SelLine;
  S::edY.Caption = "3";
  S::edDist.Caption = "100";
  VGACtrls::ClearList(S::ltTextures);
  S::ltTextures = VGACtrls::TList{};
  VGACtrls::AddList(S::ltTextures, VGACtrls::TShortString("bench.txr"));
  S::ltTextures.Index = 0;
  const double t = Best(Runs, [] {
    Zemlor::LastName = "...";
    S::Bomb();
  });
  for (int i = 0; i < Map.DataL->Count; ++i)
    if (Map.DataL->Lines[i].CountY != 3) {
      std::printf("Apply left line %d unchanged\n", i);
      std::exit(1);
    }
  VGACtrls::ClearList(S::ltTextures);
  return t;
}

// 64 segments between far nodes of the 16 x 16 x 16 grid.
void LongModel() {
  Models::TModels& L = *Map.DataM;
  L.Count = 1;
  L.Models[0].Name = "bench";
  L.Models[0].Count = Models::MaxModelLines;
  for (int k = 0; k < Models::MaxModelLines; ++k) {
    const int ax = k % 2 ? 0 : 15, az = (k * 5) % 16, ay = (k * 3) % 16;
    L.Models[0].Lines[k] = {static_cast<Rtl::Byte>(ax * 16 + (15 - ax)), static_cast<Rtl::Byte>(ay * 16 + (15 - ay)),
                            static_cast<Rtl::Byte>(az * 16 + (15 - az))};
  }
}

double Reshow(int Runs) {
  LongModel();
  Zemlor::ModelEditor::Enter(0);
  const double Step = 3.14159265358979323846 / 12;
  return Best(Runs, [&] {
           for (int s = 0; s < 24; ++s) {
             Map.Rotation = 0.1 + s * Step;
             Models::SetRot();
             Zemlor::ModelEditor::ModelReshow();
           }
         }) /
         24;
}

}  // namespace

int main(int argc, char** argv) {
  const int Runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  const fs::path Root = fs::current_path() / "modal-bench";
  fs::remove_all(Root);
  fs::create_directories(Root / "maps");
  fs::create_directories(Root / "textures");
  WriteTexture(Root / "textures" / "bench.txr");
  fs::current_path(Root / "maps");
  Platform::InitHeadless("", false);
  Zemlor::StartUnits();
  Zemlor::Init();
  Zemlor::SetUpControls();
  Map.TxrNames[0] = "bench.txr";
  Map.He = 10;

  const std::string Only = argc > 2 ? argv[2] : "";
  const bool DoReshow = Only != "apply", DoApply = Only != "reshow";
  const double tReshow = DoReshow ? Reshow(Runs) : 0, tPlanes = Memcpy(153600);
  const double tWalls = DoApply ? Apply(Runs, true) : 0, tFlats = DoApply ? Apply(Runs, false) : 0;
  const double tTable = Memcpy(61471);
  Zemlor::ModelEditor::Leave();
  Zemlor::EndRun();
  Zemlor::Done();
  fs::current_path(Root.parent_path());
  fs::remove_all(Root);

  const double rReshow = tReshow / tPlanes, rWalls = tWalls / tTable, rFlats = tFlats / tTable;
  if (DoReshow) {
    std::printf("memcpy of the planes, 153600 bytes : %9.1f us\n", tPlanes * 1e6);
    std::printf("ModelReshow, 64 long segments      : %9.1f us  (%.1f times the memcpy; target 40)\n",
                tReshow * 1e6, rReshow);
  }
  if (DoApply) {
    std::printf("memcpy of the line table, 61471 b  : %9.1f us\n", tTable * 1e6);
    std::printf("Apply, 5120 lines, walls first     : %9.1f us  (%.1f times the memcpy; target 100)\n",
                tWalls * 1e6, rWalls);
    std::printf("Apply, 5120 lines, flat lines first: %9.1f us  (%.1f times the memcpy; target 100)\n",
                tFlats * 1e6, rFlats);
  }
  return rReshow <= 40 && rWalls <= 100 && rFlats <= 100 ? 0 : 1;
}
