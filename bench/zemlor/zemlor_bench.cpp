// The track editor on a full map: 5120 lines of 30 m (1280 of them inside the 400 m view at
// scale 1, the rest outside), 256 objects in view, the average grid. Timed, each as the best of
// nine rounds:
//   ShowMap      the plan view drawn whole;
//   drag pass    one pass of a vertex drag: GetRealMXY (no snapping), SnapNearestVertexes,
//                RemakeSnapedLines, ShowMap;
//   GetRealMXY   the mouse snapped among every vertex of the map, per candidate vertex.
// The reference is a memcpy of the 153600 bytes of the screen's planes in the same run.
// Targets: ShowMap <= 50 x memcpy; drag pass <= 1.2 x ShowMap; GetRealMXY <= 2 ns per vertex.
// Exit code 1 when one is missed.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "editor/zemlor.h"
#include "graphics/vgagraph.h"
#include "platform/platform.h"
#include "track/models.h"
#include "track/testmaps/testmaps.h"

namespace {

using Models::Map;
using Clock = std::chrono::steady_clock;

volatile int Sink = 0;

// The best of nine rounds of Reps calls, in ns per call (the machine may be busy).
template <class F>
double BestNs(int Reps, F&& Work) {
  double best = 1e30;
  for (int round = 0; round < 9; ++round) {
    const auto t0 = Clock::now();
    for (int i = 0; i < Reps; ++i) Work(i);
    best = std::min(best, std::chrono::duration<double, std::nano>(Clock::now() - t0).count() / Reps);
  }
  return best;
}

// The map: the view (4800, 4800)-(5199, 5199) holds 32 x 40 lines of 30 m and a star of four
// lines meeting at (5000, 4990), the vertex the drag takes; the rest lie in the west.
constexpr int Star = 4;
void BuildMap() {
  TestMaps::Begin();
  Rtl::String n;
  Models::NewMap(n);
  TestMaps::SetTexture(0, "brick.txr");
  const int Inside = 1280 - Star;
  for (int i = 0; i < Inside; ++i) {
    const int x = 4802 + (i % 32) * 11, y = 4805 + (i / 32) * 9;
    if (i % 2)
      TestMaps::Wall(static_cast<Rtl::Integer>(x), static_cast<Rtl::Integer>(y), static_cast<Rtl::Integer>(x + 30),
                     static_cast<Rtl::Integer>(y));
    else
      TestMaps::Flat(static_cast<Rtl::Integer>(x), static_cast<Rtl::Integer>(y), static_cast<Rtl::Integer>(x + 24),
                     static_cast<Rtl::Integer>(y + 18));
  }
  const int StarEnds[Star][2] = {{5030, 4990}, {4970, 4990}, {5000, 5020}, {5000, 4960}};
  for (const auto& e : StarEnds)
    TestMaps::Wall(5000, 4990, static_cast<Rtl::Integer>(e[0]), static_cast<Rtl::Integer>(e[1]));
  for (int i = 0; i < 5120 - 1280; ++i) {
    const int x = 100 + (i % 64) * 60, y = 100 + (i / 64) * 60;
    TestMaps::Wall(static_cast<Rtl::Integer>(x), static_cast<Rtl::Integer>(y), static_cast<Rtl::Integer>(x + 30),
                   static_cast<Rtl::Integer>(y));
  }
  TestMaps::AddModel("box", {{0x00, 0xF0, 0x0F}});
  for (int i = 0; i < 256; ++i)
    TestMaps::AddObject(0, static_cast<Rtl::Integer>(4810 + (i % 16) * 24), static_cast<Rtl::Integer>(4812 + (i / 16) * 24),
                        i * 0.1);
  Map.ShX = 4800;
  Map.ShY = 4800;
  Map.Scale = 1;
  Map.Grid = Models::gmAverage;
  Map.Snap = true;
  Map.Action = Models::aNone;
}

}  // namespace

int main() {
  // The plan view writes the objects' numbers: the font goes beside the bench's files.
  std::error_code ec;
  std::filesystem::copy_file(VORKAT_GAME_DIR "/stand8x8.fnt", "stand8x8.fnt",
                             std::filesystem::copy_options::skip_existing, ec);
  Platform::InitHeadless("", false);
  Zemlor::StartUnits();
  Models::AllocMap();
  VGAGraph::InitGraph(VGAGraph::VGA_640X480);
  BuildMap();
  std::printf("map: %d lines, %d objects\n", Map.DataL->Count, Map.DataO->Count);

  std::vector<std::uint8_t> a(4 * 38400, 1), b(4 * 38400);
  const double Memcpy = BestNs(2000, [&](int i) {
    a[static_cast<std::size_t>(i) % a.size()] = static_cast<std::uint8_t>(i);
    std::memcpy(b.data(), a.data(), a.size());
    Sink = Sink + b[static_cast<std::size_t>(i) % b.size()];
  });

  const double Show = BestNs(200, [](int) { Models::ShowMap(13, 13, 412, 412); });

  // The drag: the press catches the star's centre, each pass moves it between two points.
  Models::SnapNearestVertexes(5000, 4990, true);
  const double Drag = BestNs(200, [](int i) {
    Rtl::Integer X, Y, SX, SY;
    Map.Snap = false;
    Models::GetRealMXY(static_cast<Rtl::Integer>(200 + (i & 1)), 190, X, Y, SX, SY);
    Models::SnapNearestVertexes(X, Y, false);
    Zemlor::RemakeSnapedLines();
    Models::ShowMap(13, 13, 412, 412);
  });
  Models::ClearMarks();

  Map.Snap = true;
  const int Candidates = 2 * Map.DataL->Count + 5 + Map.DataO->Count;
  const double Snap = BestNs(2000, [](int i) {
    Rtl::Integer X, Y, SX, SY;
    Sink = Sink + Models::GetRealMXY(static_cast<Rtl::Integer>(100 + (i & 63)), 150, X, Y, SX, SY) + X;
  }) / Candidates;

  const bool ShowOk = Show <= 50 * Memcpy, DragOk = Drag <= 1.2 * Show, SnapOk = Snap <= 2;
  std::printf("memcpy of 153600 bytes  %10.0f ns\n", Memcpy);
  std::printf("ShowMap                 %10.0f ns  %6.1f x memcpy   (target <= 50)  %s\n", Show, Show / Memcpy,
              ShowOk ? "ok" : "MISSED");
  std::printf("drag pass               %10.0f ns  %6.2f x ShowMap  (target <= 1.2) %s\n", Drag, Drag / Show,
              DragOk ? "ok" : "MISSED");
  std::printf("GetRealMXY              %10.2f ns per vertex of %d (target <= 2)   %s\n", Snap, Candidates,
              SnapOk ? "ok" : "MISSED");
  return ShowOk && DragOk && SnapOk ? 0 : 1;
}
