// The race view's frame (DrawFrame, and the minimap when it is on) on a dense city, beside a
// memcpy of the 64000-byte frame measured in the same run. The city: 5120 lines of 5 to 60 units
// (60 % walls, 10 % high walls, 25 % flat lines, 5 % arches), saved and opened again so they are
// sorted as the map file keeps them, every end within 600 units of the eye; 256 objects of 64
// segments within 447 units; an opponent in view; the driven bus of model 3.
//   (a) looking forward by day, clear, no instruments, wheel or clock: at most 300 x the memcpy;
//   (b) night with stars, wheel and pedals, clock, minimap on its dark backing, instruments:
//       at most 600 x;
//   (c) looking back at speed 2 in snow (the rear window settles): at most 600 x.
// Passes or fails on the ratios only; the times are printed too, and the frame of each default
// track from its start (no target).
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bus/busobj.h"
#include "game/vorkat.h"
#include "graphics/colgraph.h"
#include "graphics/vgagraph.h"
#include "pictures/pictures.h"
#include "platform/platform.h"
#include "tools/raceview/raceview.h"
#include "track/testmaps/testmaps.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int Cx0 = 5000, Cy0 = 5000;  // the start; the eye is a few units ahead of it

double Ns(Clock::duration D) { return std::chrono::duration<double, std::nano>(D).count(); }

// The best of several rounds of one memcpy of the frame, in ns.
double MemcpyNs() {
  static std::vector<std::uint8_t> a(64000, 1), b(64000);
  double best = 1e30;
  for (int round = 0; round < 20; ++round) {
    const int reps = 500;
    const auto t0 = Clock::now();
    for (int i = 0; i < reps; ++i) {
      a[static_cast<std::size_t>(i) % a.size()] = static_cast<std::uint8_t>(i);
      std::memcpy(b.data(), a.data(), b.size());
      asm volatile("" : : "r"(b.data()) : "memory");
    }
    best = std::min(best, Ns(Clock::now() - t0) / reps);
  }
  return best;
}

// A texture file "textures\NAME" of 2^OX x 2^OY texels in the 8x8x4 palette, as a "TX" picture.
void WriteTexture(const std::string& Name, int OX, int OY, int Seed) {
  const int W = 1 << OX, H = 1 << OY;
  const auto B = TestMaps::TxPicture(W, H, [&](int x, int y) {
    return static_cast<std::uint8_t>(x < W ? ((x * 7 + y * 13 + Seed * 29) ^ (y / 4)) & 255 : 0);
  });
  TestMaps::WriteFile("textures\\" + Name, B);
}

// The dense city around the start, saved as "city.rc" and opened again.
bool BuildCity() {
  fs::create_directories("textures");
  static const int Ord[8][2] = {{4, 4}, {5, 5}, {6, 6}, {7, 6}, {6, 7}, {5, 4}, {7, 7}, {3, 5}};
  TestMaps::Begin();
  for (int t = 0; t < 16; ++t) {
    char name[24];
    std::snprintf(name, sizeof name, "t%d.txr", t);
    WriteTexture(name, Ord[t % 8][0], Ord[t % 8][1], t);
    TestMaps::SetTexture(t, name);
  }
  TestMaps::SetStart(Cx0, Cy0, 0);
  TestMaps::SetFinish(Cx0 + 200, Cy0 - 20, Cx0 + 240, Cy0 + 20);
  std::mt19937 g(2026);
  auto U = [&](double Lo, double Hi) { return std::uniform_real_distribution<double>(Lo, Hi)(g); };
  for (int i = 0; i < Models::MaxLines; ++i) {
    // Centres within 540 units of the start, so both ends lie within 600 of the eye.
    const double r = 540 * std::sqrt(U(0, 1)), a = U(0, 6.283185307179586), len = U(5, 60), t = U(0, 6.283185307179586);
    const double mx = Cx0 + r * std::cos(a), my = Cy0 + r * std::sin(a);
    const auto X1 = static_cast<Models::Integer>(std::lround(mx - len / 2 * std::cos(t)));
    const auto Y1 = static_cast<Models::Integer>(std::lround(my - len / 2 * std::sin(t)));
    const auto X2 = static_cast<Models::Integer>(std::lround(mx + len / 2 * std::cos(t)));
    const auto Y2 = static_cast<Models::Integer>(std::lround(my + len / 2 * std::sin(t)));
    const int k = i % 20;  // 12 walls, 2 high walls, 5 flat lines, 1 arch in every 20
    const Models::Byte kind = k < 12 ? Models::kWall : k < 14 ? Models::kHWall : k < 19 ? Models::kFlat : Models::kArc;
    TestMaps::AddLine(X1, Y1, X2, Y2, kind, static_cast<Models::Byte>(g() % 16), static_cast<Models::Byte>(1 + g() % 6),
                      static_cast<Models::Byte>(1 + g() % 3));
  }
  for (int m = 0; m < Models::MaxModels; ++m) {
    std::vector<Models::T3DPoint> segs(Models::MaxModelLines);
    for (Models::T3DPoint& p : segs)
      p = {static_cast<Models::Byte>(g()), static_cast<Models::Byte>(g()), static_cast<Models::Byte>(g())};
    char name[16];
    std::snprintf(name, sizeof name, "m%d", m);
    TestMaps::AddModel(name, segs);
  }
  for (int i = 0; i < 256; ++i) {
    const double r = 440 * std::sqrt(U(0, 1)), a = U(0, 6.283185307179586);
    TestMaps::AddObject(static_cast<Models::Byte>(i % Models::MaxModels),
                        static_cast<Models::Integer>(std::lround(Cx0 + r * std::cos(a))),
                        static_cast<Models::Integer>(std::lround(Cy0 + r * std::sin(a))), U(-3.14, 3.14));
  }
  if (!TestMaps::Save("city.rc")) return false;
  Rtl::String name("city.rc");
  return Models::OpenMap(name) && Models::Map.DataL->Count == Models::MaxLines;
}

struct TCase {
  const char* Name;
  double Target;  // at most this many memcpys per frame; 0: only reported
  RaceView::TOptions O;
};

RaceView::TOptions Base() {
  RaceView::TOptions O;
  O.Model = 3;
  O.HasOpponent = true;
  O.OppModel = 0;
  O.OppX = Cx0 + 30, O.OppY = Cy0 + 3, O.OppAngle = 0.3;
  return O;
}

// The best per-frame time of many rounds, in ns.
double FrameNs(const RaceView::TOptions& O, std::string& Error) {
  if (ColGraph::Buffer != nullptr) Vorkat::RaceTearDown();
  if (!RaceView::SetUp(O, Error)) return -1;
  for (int i = 0; i < 30; ++i) RaceView::DrawOne();  // the particles settle into their cycle
  // Many short rounds: on a busy machine some of them run without being interrupted.
  double best = 1e30;
  for (int round = 0; round < 200; ++round) {
    const int frames = 4;
    const auto t0 = Clock::now();
    for (int i = 0; i < frames; ++i) RaceView::DrawOne();
    best = std::min(best, Ns(Clock::now() - t0) / frames);
  }
  return best;
}

void StartUnits() {
  ColGraph::UnitInit();
  VGAGraph::UnitInit();
  Pictures::UnitInit();
  BusObj::UnitInit();
  Vorkat::ViewInit();
  RaceView::Prepare();
}

}  // namespace

// Usage: raceview_bench [LETTERS] (the cases to run, e.g. "a", with d the default tracks; all of
// them by default)
int main(int argc, char** argv) {
  const std::string Only = argc > 1 ? argv[1] : "abcd";
  Platform::InitHeadless("", false);
  const fs::path Was = fs::current_path();
  const fs::path Root = fs::temp_directory_path() / ("raceview-bench-" + std::to_string(::getpid()));
  fs::create_directories(Root);
  // The font of the 16-colour screen, which each race's tidy-up opens again, as in a game folder.
  std::error_code ec;
  fs::copy_file(fs::path(VORKAT_GAME_DIR) / "stand8x8.fnt", Root / "stand8x8.fnt", ec);
  fs::current_path(Root);
  StartUnits();
  if (!BuildCity()) {
    std::fprintf(stderr, "raceview_bench: the city map could not be saved and opened\n");
    return 1;
  }
  std::vector<TCase> cases;
  {
    RaceView::TOptions O = Base();
    O.Rule = 0;
    O.Time = 0;
    O.SpeedMode = O.RpmMode = 2;
    cases.push_back({"(a) forward, day, clear, no instruments", 300, O});
  }
  {
    RaceView::TOptions O = Base();
    O.Night = 3;
    O.Rule = 1;
    O.Time = 1;
    O.Minimap = 2;
    O.HasRunTime = true;
    O.RunTimeV = 3725.9;
    cases.push_back({"(b) night, stars, cockpit, clock, minimap 2, instruments", 600, O});
  }
  {
    RaceView::TOptions O = Base();
    O.Weather = BusObj::wSnow;
    O.View = 1;
    O.HasSpeed = true;
    O.SpeedV = 2;
    cases.push_back({"(c) looking back at speed 2 in snow", 600, O});
  }
  bool ok = true;
  const double ref = MemcpyNs();
  std::printf("memcpy of the frame   : %9.1f ns\n", ref);
  for (const TCase& c : cases) {
    if (Only.find(c.Name[1]) == std::string::npos) continue;
    std::string err;
    const double ns = FrameNs(c.O, err);
    if (ns < 0) {
      std::printf("%s: %s\n", c.Name, err.c_str());
      ok = false;
      continue;
    }
    // The reference again beside each case, the smaller one kept: the ratio is not flattered
    // by one slow memcpy round.
    const double r = std::min(ref, MemcpyNs());
    const double ratio = ns / r;
    const bool pass = ratio <= c.Target;
    ok = ok && pass;
    std::printf("%-58s: %8.3f ms per frame, %6.1f x memcpy (target <= %.0f) %s\n", c.Name, ns / 1e6, ratio, c.Target,
                pass ? "ok" : "MISSED");
  }
  if (ColGraph::Buffer != nullptr) Vorkat::RaceTearDown();

  // The default tracks of the ready game folder, from their start, as a race opens them.
  fs::current_path(VORKAT_GAME_DIR);
  for (const char* t : {"training", "town", "country", "city"}) {
    if (Only.find('d') == std::string::npos) break;
    Rtl::String name(std::string("maps\\") + t + ".rc");
    if (!fs::exists(fs::path("maps") / (std::string(t) + ".rc")) || !Models::OpenMap(name)) {
      std::printf("default track %-8s: not in the game folder\n", t);
      continue;
    }
    RaceView::TOptions O;
    std::string err;
    const double ns = FrameNs(O, err);
    if (ns >= 0) std::printf("default track %-8s: %8.3f ms per frame, %6.1f x memcpy\n", t, ns / 1e6, ns / ref);
  }
  if (ColGraph::Buffer != nullptr) Vorkat::RaceTearDown();
  fs::current_path(Was);
  fs::remove_all(Root);
  return ok ? 0 : 1;
}
