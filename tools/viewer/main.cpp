// viewer: shows what the map and bus units draw, in the window or headless, and prints exact
// results: a hash line of every frame drawn, and for the instruments the needle state each frame
// leaves (%a) and the tone the speaker plays after it.
//
//   viewer map FILE [--at SX,SY] [--scale N] [--grid small|average|big|none] [--tab 1km|10km|all]
//   viewer dash MODEL [--seed S] [--speed V] [--rpm W] [--modes S,O] [--frames N] [--sound]
//
// Platform options (--headless SCRIPT, --tone-log FILE, ...) come first. The picture stays until
// a key is pressed (headless: until the script ends it). Bad arguments: one line, exit code 2.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bus/busobj.h"
#include "graphics/colgraph.h"
#include "graphics/vgagraph.h"
#include "pictures/pictures.h"
#include "platform/platform.h"
#include "runtime/rtl.h"
#include "tools/busrun/busrun.h"
#include "track/models.h"

namespace {

using BusRun::ParseLong;
using BusRun::ParseReal;

[[noreturn]] void Bad(const std::string& Why) {
  std::fprintf(stderr, "viewer: %s\n", Why.c_str());
  std::fflush(stderr);
  Rtl::Halt(2);
}

// 64-bit FNV-1a of what the display shows: its size, the pixels and the colours they show.
std::uint64_t ShownHash() {
  std::vector<std::uint8_t> px;
  int w = 0, h = 0;
  Platform::Snapshot(px, w, h);
  std::uint64_t x = 14695981039346656037ull;
  const auto mix = [&](std::uint8_t b) { x = (x ^ b) * 1099511628211ull; };
  for (int v : {w, h}) {
    mix(static_cast<std::uint8_t>(v));
    mix(static_cast<std::uint8_t>(v >> 8));
  }
  for (std::uint8_t p : px) {
    std::uint8_t r, g, b;
    Platform::GetDac(p, r, g, b);
    mix(p);
    mix(r);
    mix(g);
    mix(b);
  }
  return x;
}

void WaitForKey() {
  for (;;) {
    Platform::PumpEvents();
    if (Platform::KeyPressed()) return;
    Platform::WaitTickChange(Platform::Ticks());
  }
}

// Splits "A,B" into two values.
bool Pair(const std::string& s, std::string& a, std::string& b) {
  const auto c = s.find(',');
  if (c == std::string::npos) return false;
  a = s.substr(0, c);
  b = s.substr(c + 1);
  return true;
}

int MapView(const std::vector<std::string>& A) {
  if (A.size() < 2) Bad("map: expected a map file");
  Rtl::String file(A[1]);
  bool at = false, scale = false, grid = false, tab = false;
  long long sx = 0, sy = 0, n = 0;
  Models::TGridMode g = Models::gmNone;
  Models::TShowMode t = Models::sm1km;
  for (std::size_t i = 2; i < A.size(); ++i) {
    const std::string& o = A[i];
    if (i + 1 >= A.size()) Bad(o + ": expected a value");
    const std::string& v = A[++i];
    std::string a, b;
    if (o == "--at") {
      if (!Pair(v, a, b) || !ParseLong(a, -32768, 32767, sx) || !ParseLong(b, -32768, 32767, sy))
        Bad("--at: expected SX,SY (16-bit whole numbers)");
      at = true;
    } else if (o == "--scale") {
      if (!ParseLong(v, 0, 255, n)) Bad("--scale: expected 0..255");
      scale = true;
    } else if (o == "--grid") {
      const char* names[] = {"small", "average", "big", "none"};
      int k = 0;
      while (k < 4 && v != names[k]) ++k;
      if (k == 4) Bad("--grid: expected small, average, big or none");
      g = static_cast<Models::TGridMode>(k);
      grid = true;
    } else if (o == "--tab") {
      const char* names[] = {"1km", "10km", "all"};
      int k = 0;
      while (k < 3 && v != names[k]) ++k;
      if (k == 3) Bad("--tab: expected 1km, 10km or all");
      t = static_cast<Models::TShowMode>(k);
      tab = true;
    } else {
      Bad("map: unknown option " + o);
    }
  }
  VGAGraph::InitGraph(VGAGraph::VGA_640X480);
  // The game's menu palette; the map's three colours follow with OpenMap.
  const Rtl::Byte pal[][4] = {{20, 16, 16, 16}, {58, 48, 48, 24}, {60, 63, 16, 16}, {61, 63, 0, 0},
                              {0, 10, 20, 20},  {7, 0, 0, 0},     {62, 32, 58, 58}, {63, 63, 63, 48},
                              {56, 20, 20, 10}, {57, 48, 48, 16}};
  for (const auto& e : pal) VGAGraph::SetRGB(e[0], e[1], e[2], e[3]);
  Models::Copy = Rtl::TProgram::Editor;
  Models::AllocMap();
  Models::UnitInit();
  Models::Map.Diff = 400;
  Models::Map.Scale = 1;
  if (!Models::OpenMap(file)) {
    std::fprintf(stderr, "viewer: cannot open the map %s\n", A[1].c_str());
    Rtl::Halt(1);
  }
  auto& M = Models::Map;
  if (at) {
    M.ShX = static_cast<Rtl::Integer>(sx);
    M.ShY = static_cast<Rtl::Integer>(sy);
  }
  if (scale) M.Scale = static_cast<Rtl::Byte>(n);
  if (grid) M.Grid = g;
  if (tab) M.Tab = t;
  VGAGraph::ClearBuffer();
  Models::StandShow(13, 13, 412, 412, M.ShX, M.ShY, M.Scale, false);
  Models::ShowMinimap(434, 9, 633, 209, M.Tab);
  VGAGraph::OutBuffer(1);
  std::printf("map %016llx\n", static_cast<unsigned long long>(ShownHash()));
  std::fflush(stdout);
  WaitForKey();
  VGAGraph::CloseGraph();
  Models::FreeMap();
  return 0;
}

int DashView(const std::vector<std::string>& A) {
  long long model = 0, seed = 0, frames = 40, ms = 0, mo = 0;
  double speed = 0, rpm = 0;
  bool sound = false;
  if (A.size() < 2 || !ParseLong(A[1], 0, 255, model)) Bad("dash: expected a model 0..255");
  for (std::size_t i = 2; i < A.size(); ++i) {
    const std::string& o = A[i];
    if (o == "--sound") {
      sound = true;
      continue;
    }
    if (i + 1 >= A.size()) Bad(o + ": expected a value");
    const std::string& v = A[++i];
    std::string a, b;
    if (o == "--seed") {
      if (!ParseLong(v, -2147483648LL, 2147483647LL, seed)) Bad("--seed: expected a 32-bit whole number");
    } else if (o == "--speed") {
      if (!ParseReal(v, speed) || !(speed > -1e6 && speed < 1e6)) Bad("--speed: expected a real below 1e6");
    } else if (o == "--rpm") {
      // The tone is a 16-bit frequency of one hertz per 4 rpm.
      if (!ParseReal(v, rpm) || !(rpm >= -262140 && rpm <= 262140)) Bad("--rpm: expected a real within +-262140");
    } else if (o == "--modes") {
      if (!Pair(v, a, b) || !ParseLong(a, 0, 2, ms) || !ParseLong(b, 0, 2, mo)) Bad("--modes: expected S,O with 0..2");
    } else if (o == "--frames") {
      if (!ParseLong(v, 0, 100000, frames)) Bad("--frames: expected 0..100000");
    } else {
      Bad("dash: unknown option " + o);
    }
  }
  using namespace BusObj;
  UnitInit();
  Bus.StartRan = static_cast<Rtl::Longint>(seed);
  BusInit(static_cast<Rtl::Integer>(model));
  IsSpeed = static_cast<Rtl::Byte>(ms);
  IsObor = static_cast<Rtl::Byte>(mo);
  ColGraph::InitGraph();
  Pictures::SetPalette7x7x4();
  Pictures::SetAllPalette();
  for (long long f = 0; f < frames; ++f) {
    ColGraph::ClearBuffer();
    // As the motion step writes them.
    Spidometr.Value = IsSpeed == 0 ? (speed < 0 ? -speed : speed) : 0;
    Tahometr.Value = IsObor == 0 ? (rpm < 0 ? -rpm : rpm) : 0;
    ShowDevice(Tahometr);
    ShowDevice(Spidometr);
    ColGraph::OutBuffer();
    if (sound) {
      Bus.w2 = rpm;
      SoundBus();
    }
    std::printf("frame %lld %016llx tah %a %a spd %a %a hz %u\n", f, static_cast<unsigned long long>(ShownHash()),
                Tahometr.VisValue, Tahometr.DVisValue, Spidometr.VisValue, Spidometr.DVisValue, static_cast<unsigned>(Platform::CurrentTone()));
    std::fflush(stdout);
    Platform::PumpEvents();
    Platform::WaitTickChange(Platform::Ticks());
  }
  WaitForKey();
  Rtl::NoSound();
  ColGraph::CloseGraph();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Rtl::Startup(argc, argv, "viewer", "map FILE ... | dash MODEL ...");
  std::vector<std::string> A;
  for (int i = 1; i <= Rtl::ParamCount(); ++i) A.push_back(Rtl::ParamStr(i).Str());
  if (A.empty()) Bad("expected map FILE ... or dash MODEL ...");
  int rc;
  if (A[0] == "map")
    rc = MapView(A);
  else if (A[0] == "dash")
    rc = DashView(A);
  else
    Bad("expected map or dash, not " + A[0]);
  Platform::Shutdown();
  return rc;
}
