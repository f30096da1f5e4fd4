// The viewer in a real window under a private Xvfb: the plan view on the 16-colour screen and
// the instruments on the 256-colour screen look as the headless session's screenshot of the same
// command, and Esc sent with xdotool ends the program. Skipped when the X tools are missing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "tests/common/xvfb.h"
#include "tools/viewer/tests/viewer_run.h"
#include "track/testmaps/testmaps.h"

namespace {

namespace fs = std::filesystem;

struct Rgb {
  int W = 0, H = 0;
  std::vector<unsigned char> Px;  // red, green, blue, row by row from the top
  const unsigned char* At(int X, int Y) const { return &Px[(static_cast<std::size_t>(Y) * W + X) * 3]; }
};

// An 8-bit BMP (as the viewer's shots are written) as RGB.
bool ReadBmp(const std::string& File, Rgb& P) {
  const std::string b = ViewerRun::Read(File);
  if (b.size() < 54 + 1024) return false;
  const auto u = [&](int o) { return static_cast<unsigned char>(b[o]) | static_cast<unsigned char>(b[o + 1]) << 8; };
  P.W = u(18);
  P.H = u(22);
  const std::size_t off = u(10);
  if (b.size() < off + static_cast<std::size_t>(P.W) * P.H) return false;
  P.Px.clear();
  for (int y = 0; y < P.H; ++y)
    for (int x = 0; x < P.W; ++x) {
      const int c = static_cast<unsigned char>(b[off + static_cast<std::size_t>(P.H - 1 - y) * P.W + x]);
      for (int k = 2; k >= 0; --k) P.Px.push_back(static_cast<unsigned char>(b[54 + 4 * c + k]));
    }
  return true;
}

// A binary PPM as ImageMagick's convert writes it.
bool ReadPpm(const std::string& File, Rgb& P) {
  std::ifstream f(File, std::ios::binary);
  std::string magic;
  int maxv = 0;
  if (!(f >> magic >> P.W >> P.H >> maxv) || magic != "P6" || maxv != 255) return false;
  f.get();
  P.Px.resize(static_cast<std::size_t>(P.W) * P.H * 3);
  return static_cast<bool>(f.read(reinterpret_cast<char*>(P.Px.data()), static_cast<std::streamsize>(P.Px.size())));
}

// Runs "viewer Args" in a window of the server: waits for the window, lets it draw for Settle
// seconds, takes its picture, presses Esc and waits for the end. Ended tells whether it did.
void InWindow(const XvfbTest::Xvfb& X, const std::string& Args, double Settle, const std::string& Name, Rgb& Got,
              bool& Ended) {
  const std::string png = Name + ".png", ppm = Name + ".ppm", done = Name + ".ended";
  fs::remove(png);
  fs::remove(done);
  {
    std::ofstream f(Name + ".sh");
    // The host's X and D-Bus libraries keep their blocks to the end: no leak report for them.
    f << "ASAN_OPTIONS=\"detect_leaks=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}\" SDL_AUDIODRIVER=dummy '" << VIEWER_PROGRAM
      << "' --scale 1 " << Args << " >/dev/null 2>" << Name << ".err & p=$!\n"
      << "win=$(timeout 20 xdotool search --sync --onlyvisible --pid $p | head -1)\n"
      << "[ -n \"$win\" ] || { kill $p; exit 10; }\nsleep " << Settle << "\n"
      << "import -window \"$win\" '" << png << "' || { kill $p; exit 11; }\n"
      << "xdotool key --window \"$win\" Escape\n"
      << "timeout 20 sh -c \"while kill -0 $p 2>/dev/null; do sleep 0.1; done\" && touch '" << done << "'\n"
      << "kill $p 2>/dev/null; true\n";
  }
  const int rc = std::system((X.Env() + "sh '" + Name + ".sh'").c_str());
  ASSERT_EQ(rc, 0) << "the X session failed: " << ViewerRun::Read(Name + ".err");
  Ended = fs::exists(done);
  ASSERT_EQ(std::system(("convert '" + png + "' -depth 8 '" + ppm + "'").c_str()), 0);
  ASSERT_TRUE(ReadPpm(ppm, Got));
}

TEST(ViewerWindow, PlanViewAndInstrumentsLookAsTheHeadlessFrames) {
  for (const char* tool : {"Xvfb", "xdotool", "import", "convert", "timeout"})
    if (!XvfbTest::OnPath(tool)) GTEST_SKIP() << tool << " is not installed";
  const std::string dir = ViewerRun::Scratch("window");
  Platform::InitHeadless("", false);
  Models::Copy = Rtl::TProgram::Editor;
  TestMaps::Corridor();
  TestMaps::AddModel("M", {{0x01, 0x00, 0x00}});
  TestMaps::AddObject(0, 1000, 980, 0.3);
  ASSERT_TRUE(TestMaps::Save("window.rc"));
  const std::string map = "map window.rc --at 950,950 --scale 1 --grid small --tab 1km";
  const std::string dash = "dash 3 --speed 3 --rpm 1500 --frames 10";
  Rgb wantMap, wantDash;
  ASSERT_EQ(ViewerRun::Run(map, "wait 1\nshot wmap.bmp\nkey Esc\n").Code, 0);
  ASSERT_EQ(ViewerRun::Run(dash, "wait 20\nshot wdash.bmp\nkey Esc\n").Code, 0);
  ASSERT_TRUE(ReadBmp("wmap.bmp", wantMap));
  ASSERT_TRUE(ReadBmp("wdash.bmp", wantDash));

  XvfbTest::Xvfb X;
  std::string why;
  ASSERT_TRUE(X.Start(dir + "/", why)) << why;
  Rgb gotMap, gotDash;
  bool endedMap = false, endedDash = false;
  InWindow(X, map, 1.0, "wmap", gotMap, endedMap);
  if (HasFatalFailure()) return;
  // Ten frames at the tick rate take about half a second; the last one stays.
  InWindow(X, dash, 2.0, "wdash", gotDash, endedDash);
  if (HasFatalFailure()) return;
  X.Stop();
  EXPECT_TRUE(endedMap) << "the plan view did not end on Esc";
  EXPECT_TRUE(endedDash) << "the instruments did not end on Esc";

  // The 16-colour screen pixel for pixel.
  ASSERT_EQ(gotMap.W, 640);
  ASSERT_EQ(gotMap.H, 480);
  EXPECT_EQ(gotMap.Px, wantMap.Px) << "the window differs from the headless frame (" << dir << "/wmap.png)";

  // 320x200 stretched to 640x480: compared where a pixel's 3x3 neighbourhood has one colour,
  // so that scaling cannot blend it.
  ASSERT_EQ(gotDash.W, 640);
  ASSERT_EQ(gotDash.H, 480);
  ASSERT_EQ(wantDash.W, 320);
  std::size_t checked = 0, differ = 0, lit = 0;
  for (int y = 1; y < 199; ++y)
    for (int x = 1; x < 319; ++x) {
      const unsigned char* c = wantDash.At(x, y);
      bool uniform = true;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
          for (int k = 0; k < 3; ++k) uniform = uniform && wantDash.At(x + dx, y + dy)[k] == c[k];
      if (!uniform) continue;
      ++checked;
      if (c[0] | c[1] | c[2]) ++lit;
      const unsigned char* g = gotDash.At(2 * x + 1, static_cast<int>((y + 0.5) * 480 / 200));
      for (int k = 0; k < 3; ++k)
        if (std::abs(g[k] - c[k]) > 3) {
          ++differ;
          break;
        }
    }
  EXPECT_GT(lit, 100u) << "the dials show";
  EXPECT_EQ(differ, 0u) << "of " << checked << " pixels (" << dir << "/wdash.png)";
}

}  // namespace
