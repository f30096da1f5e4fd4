// The viewer as a developer runs it: headless sessions of both views against committed hashes,
// the printed hash checked against the session's own screenshot, the needle and tone lines it
// prints, and its answers to bad arguments.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "graphics/vgagraph.h"
#include "platform/platform.h"
#include "tests/common/golden.h"
#include "tools/viewer/tests/viewer_run.h"
#include "track/testmaps/testmaps.h"

namespace {

namespace fs = std::filesystem;
using ViewerRun::Result;

const std::string FixtureFile = std::string(VORKAT_SOURCE_DIR) + "/tools/viewer/tests/viewer.txt";

// 64-bit FNV-1a of a text, as a fixture value.
std::string TextHash(const std::string& S) {
  std::uint64_t h = 14695981039346656037ull;
  for (unsigned char c : S) h = (h ^ c) * 1099511628211ull;
  char s[17];
  std::snprintf(s, sizeof s, "%016llx", static_cast<unsigned long long>(h));
  return s;
}

// The hash the viewer prints for a frame, computed from a screenshot of it: the size, then each
// pixel's DAC index (16 colours: EGANum of the colour) and that register's 6-bit components.
std::string ShotHash(const std::string& Bmp) {
  std::ifstream f(Bmp, std::ios::binary);
  std::vector<unsigned char> b((std::istreambuf_iterator<char>(f)), {});
  if (b.size() < 54 + 1024) return "unreadable";
  const auto u32 = [&](int o) { return b[o] | b[o + 1] << 8 | b[o + 2] << 16 | static_cast<unsigned>(b[o + 3]) << 24; };
  const int w = static_cast<int>(u32(18)), h = static_cast<int>(u32(22));
  const unsigned off = u32(10);
  if (b.size() < off + static_cast<std::size_t>(w) * h) return "short";
  const auto six = [](int c8) {  // the 6-bit value written as Round(c * 255 / 63)
    for (int c = 0; c < 64; ++c)
      if (std::lround(c * 255.0 / 63) == c8) return c;
    return -1;
  };
  std::uint64_t x = 14695981039346656037ull;
  const auto mix = [&](unsigned v) { x = (x ^ (v & 255)) * 1099511628211ull; };
  for (int v : {w, h}) {
    mix(v);
    mix(v >> 8);
  }
  VGAGraph::UnitInit();
  for (int y = 0; y < h; ++y)
    for (int px = 0; px < w; ++px) {
      const int c = b[off + static_cast<std::size_t>(h - 1 - y) * w + px];
      const unsigned char* pal = &b[54 + 4 * c];
      mix(w == 640 ? VGAGraph::EGANum[c] : c);
      mix(six(pal[2]));
      mix(six(pal[1]));
      mix(six(pal[0]));
    }
  char s[17];
  std::snprintf(s, sizeof s, "%016llx", static_cast<unsigned long long>(x));
  return s;
}

std::vector<std::string> Lines(const std::string& S) {
  std::vector<std::string> out;
  std::istringstream in(S);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

class Viewer : public ::testing::Test {
 protected:
  void SetUp() override {
    ViewerRun::Scratch(::testing::UnitTest::GetInstance()->current_test_info()->name());
    // The corridor sample with a few objects and one long wall to the south-east.
    Platform::InitHeadless("", false);
    Models::Copy = Rtl::TProgram::Editor;
    TestMaps::Corridor();
    TestMaps::AddModel("M", {{0x01, 0x00, 0x00}});
    TestMaps::AddObject(0, 1000, 980, 0.3);
    TestMaps::AddObject(0, 1150, 1010, 2.0);
    TestMaps::AddLine(900, 990, 9000, 8000, Models::kWall);
    ASSERT_TRUE(TestMaps::Save("sample.rc"));
  }
  static std::map<std::string, std::string>& Want() {
    static std::map<std::string, std::string> m = Golden::Read(FixtureFile);
    return m;
  }
  static std::map<std::string, std::string>& Got() {
    static std::map<std::string, std::string> m;
    return m;
  }
  static void TearDownTestSuite() {
    // VORKAT_UPDATE_VIEWER=1 writes this build's hashes as the new fixtures.
    if (std::getenv("VORKAT_UPDATE_VIEWER")) {
      auto all = Want();
      for (const auto& [k, v] : Got()) all[k] = v;
      Golden::Write(FixtureFile, all);
    }
  }
  static void Expect(const std::string& Key, const std::string& Value) {
    Got()[Key] = Value;
    if (!std::getenv("VORKAT_UPDATE_VIEWER")) {
      EXPECT_EQ(Value, Want().count(Key) ? Want().at(Key) : "(no fixture)") << Key;
    }
  }
};

TEST_F(Viewer, MapSessionsMatchTheirHashesAndTheirScreenshots) {
  const struct {
    const char* Name;
    const char* Options;
  } cases[] = {
      {"map_editor_small", "--at 950,950 --scale 1 --grid small --tab 1km"},
      {"map_zoom10_average", "--at 1090,990 --scale 10 --grid average --tab 10km"},
      {"map_scale5_checkerboard", "--at 1060,960 --scale 5 --grid small --tab all"},
      {"map_far_off", "--at 9990,9990 --scale 3 --grid big --tab all"},
      {"map_as_saved", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string shot = std::string(c.Name) + ".bmp";
    const Result r = ViewerRun::Run(std::string("map sample.rc ") + c.Options, "wait 1\nshot " + shot + "\nkey Esc\n");
    ASSERT_EQ(r.Code, 0) << r.Err;
    ASSERT_EQ(r.Out.rfind("map ", 0), 0u) << r.Out;
    const std::string printed = r.Out.substr(4, 16);
    EXPECT_EQ(ShotHash(shot), printed) << "the printed hash is the frame the screenshot shows";
    Expect(c.Name, printed);
  }
}

TEST_F(Viewer, DashSessionsPrintTheNeedlesAndTheToneTheyPlay) {
  // Model 6 first: a fresh process sets it up with both dial centres at (0, 0).
  const struct {
    const char* Name;
    const char* Options;
  } cases[] = {
      {"dash6_first", "6 --speed 3 --rpm 1500 --frames 6 --sound"},
      {"dash0", "0 --speed 3 --rpm 1500 --frames 6 --sound"},
      {"dash1", "1 --speed 8 --rpm 5000 --frames 6"},
      {"dash2_rare_seed", "2 --seed 7 --speed 3 --rpm 1500 --frames 6"},
      {"dash3", "3 --speed 3 --rpm 1500 --frames 6 --sound"},
      {"dash4_modes", "4 --speed 3 --rpm 1500 --frames 6 --modes 1,2"},
      {"dash5_idle_warble", "5 --rpm 300 --frames 8 --sound"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string shot = std::string(c.Name) + ".bmp", tones = std::string(c.Name) + ".tones";
    const Result r = ViewerRun::Run(std::string("dash ") + c.Options, "wait 20\nshot " + shot + "\nkey Esc\n",
                                    "--tone-log " + tones);
    ASSERT_EQ(r.Code, 0) << r.Err;
    const auto lines = Lines(r.Out);
    ASSERT_FALSE(lines.empty());
    // The last frame stays on the screen while the viewer waits: the shot shows it.
    unsigned long long hash = 0;
    ASSERT_EQ(std::sscanf(lines.back().c_str(), "frame %*d %llx", &hash), 1) << lines.back();
    char printed[17];
    std::snprintf(printed, sizeof printed, "%016llx", hash);
    EXPECT_EQ(ShotHash(shot), printed);
    // Frame f is drawn in tick f of the session: the tone it prints is the one the log has
    // sounding then (without --sound the speaker stays silent).
    std::vector<std::pair<long, unsigned>> log;
    for (const auto& l : Lines(ViewerRun::Read(tones))) {
      long tick = 0;
      unsigned f = 0;
      ASSERT_EQ(std::sscanf(l.c_str(), "%ld %u", &tick, &f), 2) << l;
      log.push_back({tick, f});
    }
    const long start = 786520;  // 12:00:00, the headless clock's start
    const bool sound = std::string(c.Options).find("--sound") != std::string::npos;
    for (std::size_t f = 0; f < lines.size(); ++f) {
      unsigned hz = 0;
      ASSERT_EQ(std::sscanf(lines[f].c_str(), "frame %*d %*s %*s %*s %*s %*s %*s %*s hz %u", &hz), 1) << lines[f];
      unsigned sounding = 0;
      for (const auto& [tick, freq] : log)
        if (tick <= start + static_cast<long>(f)) sounding = freq;
      EXPECT_EQ(hz, sounding) << lines[f];
      if (!sound) {
        EXPECT_EQ(hz, 0u);
      }
    }
    Expect(c.Name, TextHash(r.Out));
    Expect(std::string(c.Name) + "_tones", TextHash(ViewerRun::Read(tones)));
  }
}

TEST_F(Viewer, NeedleStepsAreThoseOfTheSpring) {
  // From rest towards 1: 0.15, 0.3825, ... as the spring of 0.7 and 0.15 gives them.
  const Result r = ViewerRun::Run("dash 0 --speed 1 --frames 3", "wait 5\nkey Esc\n");
  ASSERT_EQ(r.Code, 0) << r.Err;
  const auto lines = Lines(r.Out);
  ASSERT_EQ(lines.size(), 3u);
  const double want[] = {0.15, 0.3825, 0.637875};
  for (int i = 0; i < 3; ++i) {
    char spd[64] = {};
    ASSERT_EQ(std::sscanf(lines[i].c_str(), "frame %*d %*s tah %*s %*s spd %63s", spd), 1) << lines[i];
    EXPECT_NEAR(std::strtod(spd, nullptr), want[i], 1e-12) << lines[i];
  }
}

TEST_F(Viewer, BadArgumentsGiveOneLineAndCodeTwo) {
  const char* cases[] = {
      "",                                  // no view
      "walk",                              // unknown view
      "map",                               // no file
      "map sample.rc --scale 256",         // beyond a byte
      "map sample.rc --scale",             // no value
      "map sample.rc --grid tiny",         // unknown grid
      "map sample.rc --tab 5km",           // unknown framing
      "map sample.rc --at 100",            // one coordinate
      "map sample.rc --at 40000,0",        // beyond 16 bits
      "map sample.rc --zoom 2",            // unknown option
      "dash",                              // no model
      "dash x",                            // not a number
      "dash 1 --rpm 262141",               // beyond the 16-bit tone
      "dash 1 --rpm nan",                  // not a number
      "dash 1 --speed inf",                // not finite
      "dash 1 --modes 3,0",                // no such mode
      "dash 1 --frames -1",                // negative count
      "dash 1 --seed 4294967296",          // beyond 32 bits
      "dash 1 --sound --loud",             // unknown option
  };
  for (const char* c : cases) {
    SCOPED_TRACE(c);
    const Result r = ViewerRun::Run(c, "key Esc\n");
    EXPECT_EQ(r.Code, 2);
    EXPECT_EQ(Lines(r.Err).size(), 1u) << r.Err;
    EXPECT_EQ(r.Out, "");
  }
  // A map that cannot be opened is not a bad argument.
  const Result r = ViewerRun::Run("map missing.rc", "key Esc\n");
  EXPECT_EQ(r.Code, 1);
  EXPECT_EQ(Lines(r.Err).size(), 1u) << r.Err;
}

}  // namespace
