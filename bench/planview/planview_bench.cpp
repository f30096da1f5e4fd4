// The plan view, the minimap and the instruments, each beside a memcpy of its screen measured in
// the same run (best of RUNS, default 7). Targets, as multiples of the memcpy:
//   (a) editor view, Scale 1, small grid, 5120 lines of 20-150 m and 4096 objects all in view:
//       at most 400 x a memcpy of the four planes (153600 bytes);
//   (b) 5120 lines of 2-10 km at Scale 10 over the whole map, about 50 of them through the
//       400 x 400 view: at most 100 x (rejection and clipping; no walk over invisible parts);
//   (c) the minimap of (a)'s map, framed whole (smAll), into 200 x 200: at most 40 x;
//   (d) one instrument frame (both dials) per model: model 3 at most 25 x, the others 10 x a
//       memcpy of the 64000-byte frame.
// Prints every figure; exit code 1 when a target is missed.
// Usage: planview_bench [RUNS [PARTS]] (PARTS: the letters of the figures to measure, default abcd)
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "bus/busobj.h"
#include "graphics/colgraph.h"
#include "graphics/vgagraph.h"
#include "platform/platform.h"
#include "track/testmaps/testmaps.h"

namespace {

using Clock = std::chrono::steady_clock;
using Models::Map;

// Best time of Runs rounds of Reps calls, per call, in ns.
template <typename F>
double BestNs(int Runs, int Reps, F&& Work) {
  double best = 1e30;
  for (int r = 0; r < Runs; ++r) {
    const auto t0 = Clock::now();
    for (int i = 0; i < Reps; ++i) Work();
    best = std::min(best, std::chrono::duration<double, std::nano>(Clock::now() - t0).count() / Reps);
  }
  return best;
}

double MemcpyNs(int Runs, std::size_t Bytes) {
  static std::vector<std::uint8_t> a, b;
  a.assign(Bytes, 1);
  b.assign(Bytes, 0);
  int k = 0;
  return BestNs(Runs, 2000, [&] {
    a[k++ % Bytes] ^= 1;
    std::memcpy(b.data(), a.data(), Bytes);
    asm volatile("" : : "r"(b.data()) : "memory");
  });
}

bool missed = false;

void Report(const char* What, double Ns, double RefNs, double Target) {
  const double x = Ns / RefNs;
  std::printf("%-52s %10.1f us  %6.1f x memcpy (target %3.0f)%s\n", What, Ns / 1e3, x, Target,
              x <= Target ? "" : "  MISSED");
  if (x > Target) missed = true;
}

// A line through (X, Y) in direction T, reaching Back metres behind and Ahead metres ahead of
// it, each shortened along the line where it would leave the map.
void LineThrough(std::mt19937& G, double X, double Y, double T, double Back, double Ahead) {
  const double c = std::cos(T), s = std::sin(T);
  const auto reach = [&](double Dir, double Len) {  // the longest run from (X, Y) on the map
    for (const auto& [p, d] : {std::pair{X, Dir * c}, std::pair{Y, Dir * s}}) {
      if (d > 0) Len = std::min(Len, (Models::MaxCoord - p) / d);
      if (d < 0) Len = std::min(Len, -p / d);
    }
    return Len;
  };
  const double b = reach(-1, Back), a = reach(1, Ahead);
  const auto r = [](double v) { return static_cast<Rtl::Integer>(std::floor(v)); };
  TestMaps::AddLine(r(X - b * c), r(Y - b * s), r(X + a * c), r(Y + a * s), static_cast<Rtl::Byte>(G() % 4));
}

constexpr int X1 = 13, Y1 = 13, X2 = 412, Y2 = 412;

// (a) the editor's view at Scale 1 with everything in it.
void DenseEditorMap() {
  TestMaps::Begin();
  std::mt19937 g(1);
  std::uniform_real_distribution<double> in(4100, 4400), len(20, 150), turn(0, 2 * M_PI);
  while (Models::Map.DataL->Count < Models::MaxLines) {
    const double x = in(g), y = in(g), t = turn(g);
    LineThrough(g, x, y, t, 0, len(g));
  }
  TestMaps::AddModel("M", {{0x01, 0x00, 0x00}});
  while (Models::Map.DataO->Count < Models::MaxObjects)
    TestMaps::AddObject(0, static_cast<Rtl::Integer>(in(g)), static_cast<Rtl::Integer>(in(g)), in(g));
  TestMaps::SetStart(4200, 4200, 0.5);
  Map.Scale = 1;
  Map.Diff = 400;
  Map.Grid = Models::gmSmall;
  Map.ShX = 4050;
  Map.ShY = 4050;
}

// (b) and (c): long lines over the whole map, Through of them across the Scale 10 view at
// (ShX, ShY) (40 x 40 m).
int LongLineMap(int Through) {
  TestMaps::Begin();
  std::mt19937 g(2);
  std::uniform_real_distribution<double> any(0, Models::MaxCoord), len(2000, 10000), view(0, 40), turn(0, 2 * M_PI);
  Map.Scale = 10;
  Map.Diff = 400;
  Map.Grid = Models::gmNone;
  Map.ShX = 5000;
  Map.ShY = 5000;
  for (int i = 0; i < Through; ++i) {
    // Through a point of the view, the line's middle there.
    const double px = Map.ShX + view(g), py = Map.ShY + view(g), t = turn(g), l = len(g);
    LineThrough(g, px, py, t, l / 2, l / 2);
  }
  while (Map.DataL->Count < Models::MaxLines) {
    const double x = any(g), y = any(g), t = turn(g), l = len(g);
    const double ex = x + l * std::cos(t), ey = y + l * std::sin(t);
    if (ex >= 0 && ex <= Models::MaxCoord && ey >= 0 && ey <= Models::MaxCoord) LineThrough(g, x, y, t, 0, l);
  }
  // How many cross the view (a line's box meeting the view is counted, as a rough figure).
  int crossing = 0;
  for (int i = 0; i < Map.DataL->Count; ++i) {
    const Models::TLine& L = Map.DataL->Lines[i];
    const double x0 = Map.ShX, y0 = Map.ShY, x1 = x0 + 40, y1 = y0 + 40;
    // Liang-Barsky: the segment's parameter range inside the view.
    double lo = 0, hi = 1;
    const double dx = L.X2 - L.X1, dy = L.Y2 - L.Y1;
    const double p[4] = {-dx, dx, -dy, dy}, q[4] = {L.X1 - x0, x1 - L.X1, L.Y1 - y0, y1 - L.Y1};
    bool in = true;
    for (int k = 0; k < 4 && in; ++k) {
      if (p[k] == 0) {
        if (q[k] < 0) in = false;
      } else {
        const double r = q[k] / p[k];
        if (p[k] < 0) lo = std::max(lo, r);
        else hi = std::min(hi, r);
      }
    }
    if (in && lo <= hi) ++crossing;
  }
  return crossing;
}

}  // namespace

int main(int argc, char** argv) {
  const int Runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
  const std::string parts = argc > 2 ? argv[2] : "abcd";
  const auto part = [&](char P) { return parts.find(P) != std::string::npos; };
  Platform::InitHeadless("", false);
  std::filesystem::current_path(VORKAT_GAME_DIR);  // the font of the object numbers
  Models::Copy = Rtl::TProgram::Editor;
  VGAGraph::UnitInit();
  VGAGraph::InitGraph(VGAGraph::VGA_640X480);
  const double planes = MemcpyNs(Runs, 4 * 38400);
  std::printf("memcpy of the four planes (153600 bytes)             %10.1f us\n", planes / 1e3);
  const auto editorView = [] { Models::StandShow(X1, Y1, X2, Y2, Map.ShX, Map.ShY, Map.Scale, false); };
  const auto minimap = [] { Models::ShowMinimap(434, 9, 633, 209, Models::smAll); };
  DenseEditorMap();
  if (part('a')) Report("(a) editor view, Scale 1, 5120 lines, 4096 objects", BestNs(Runs, 20, editorView), planes, 400);
  if (part('a')) {
    // The parts of (a), for the record: the lines alone and the objects alone.
    const Rtl::Integer objects = Map.DataO->Count, lines = Map.DataL->Count;
    Map.DataO->Count = 0;
    const double l = BestNs(Runs, 20, editorView);
    Map.DataO->Count = objects;
    Map.DataL->Count = 0;
    const double o = BestNs(Runs, 20, editorView);
    Map.DataL->Count = lines;
    std::printf("    of which the lines %.1f us (%.1f x), the objects %.1f us (%.1f x)\n", l / 1e3, l / planes, o / 1e3, o / planes);
  }
  if (part('x')) {
    const Rtl::Integer lines = Map.DataL->Count;
    for (int n : {0, 1, 100, 1000, 5120}) {
      Map.DataL->Count = static_cast<Rtl::Integer>(std::min<int>(n, lines));
      std::printf("minimap with %d lines: %.1f us\n", n, BestNs(Runs, 50, minimap) / 1e3);
    }
    Map.DataL->Count = lines;
  }
  if (part('c')) Report("(c) minimap of the same map, whole, 200 x 200", BestNs(Runs, 20, minimap), planes, 40);
  if (part('b')) {
    const int crossing = LongLineMap(50);
    std::printf("(b) lines crossing the view: %d of %d\n", crossing, static_cast<int>(Map.DataL->Count));
    Report("(b) 5120 lines of 2-10 km at Scale 10", BestNs(Runs, 20, editorView), planes, 100);
    // For comparison only: the long lines seen whole walk about 600,000 pixels.
    const double ns = BestNs(Runs, 5, minimap);
    std::printf("    minimap of the long lines, whole (no target)     %10.1f us  %6.1f x memcpy\n", ns / 1e3, ns / planes);
  }
  VGAGraph::CloseGraph();

  ColGraph::Copy = Rtl::TProgram::Game;
  ColGraph::UnitInit();
  ColGraph::InitGraph();
  const double frame = MemcpyNs(Runs, 64000);
  std::printf("memcpy of the 256-colour frame (64000 bytes)            %10.1f us\n", frame / 1e3);
  for (int model = 0; model <= 6 && part('d'); ++model) {
    BusObj::UnitInit();
    BusObj::Bus.StartRan = 1;
    BusObj::BusInit(static_cast<Rtl::Integer>(model));
    char what[64];
    std::snprintf(what, sizeof what, "(d) instrument frame, model %d", model);
    // Mid-scale on both dials, the needles where the spring has brought them.
    BusObj::Spidometr.Value = 3;
    BusObj::Tahometr.Value = 1500;
    for (int i = 0; i < 40; ++i) {
      BusObj::ShowDevice(BusObj::Tahometr);
      BusObj::ShowDevice(BusObj::Spidometr);
    }
    const auto draw = [](const BusObj::TDevice& D) {
      if (D.Draw) D.Draw(D.X, D.Y, D.VisValue);
    };
    Report(what, BestNs(Runs, 200, [&] {
             draw(BusObj::Tahometr);
             draw(BusObj::Spidometr);
           }),
           frame, model == 3 ? 25 : 10);
  }
  ColGraph::CloseGraph();
  std::printf(missed ? "Some targets were missed.\n" : "Every target met.\n");
  return missed ? 1 : 0;
}
