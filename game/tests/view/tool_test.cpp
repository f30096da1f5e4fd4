// The raceview tool as a user runs it: a map file from disk, frames to hashes and a BMP, the
// tables, bad arguments refused with one line and exit code 2.
#include <cinttypes>
#include <fstream>
#include <sstream>

#include "game/tests/view/viewtest.h"

namespace viewtest {
namespace {

class Tool : public ViewTest {
 protected:
  // The tool runs in a game folder: the font of the 16-colour screen, which its tidy-up opens
  // again, lies there.
  void SetUp() override {
    ViewTest::SetUp();
    fs::copy_file(VORKAT_GAME_DIR "/stand8x8.fnt", Dir / "stand8x8.fnt");
  }

  struct TRun {
    int Code = -1;
    std::string Out, Err;
  };
  TRun Run(const std::string& Args) {
    const std::string cmd = std::string("'") + RACEVIEW_PROGRAM + "' " + Args + " >out.txt 2>err.txt";
    const int st = std::system(cmd.c_str());
    TRun r;
    r.Code = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    auto Slurp = [](const char* F) {
      std::ifstream f(F);
      std::stringstream s;
      s << f.rdbuf();
      return s.str();
    };
    r.Out = Slurp("out.txt");
    r.Err = Slurp("err.txt");
    return r;
  }
  // The hash raceview prints, computed from a BMP it wrote: rows top first, then the palette
  // back in 6-bit components.
  static std::uint64_t HashOfBmp(const std::string& File) {
    const pictest::Bytes b = pictest::ReadFile(File);
    EXPECT_EQ(b.size(), 54u + 1024u + 64000u);
    if (b.size() != 54u + 1024u + 64000u) return 0;
    std::uint64_t h = 14695981039346656037ull;
    auto Add = [&](std::uint8_t v) {
      h ^= v;
      h *= 1099511628211ull;
    };
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 320; ++x) Add(b[1078 + (199 - y) * 320 + x]);
    for (int c = 0; c < 256; ++c)
      for (int k : {2, 1, 0}) Add(static_cast<std::uint8_t>(std::lround(b[54 + 4 * c + k] * 63 / 255.0)));
    return h;
  }
};

TEST_F(Tool, FramesHashesBmpAndTables) {
  RichMap();
  ASSERT_TRUE(TestMaps::Save("street.rc"));
  const TRun r = Run("--map street.rc --night 2 --rule 1 --minimap 2 --frames 3 --bmp shot.bmp --tables tab.bin "
                     "--weather snow --speed-mode 2 --rpm-mode 2");
  ASSERT_EQ(r.Code, 0) << r.Err;
  EXPECT_EQ(r.Err, "");
  std::istringstream lines(r.Out);
  std::string line, last;
  int n = 0;
  while (std::getline(lines, line)) {
    ++n;
    EXPECT_EQ(line.rfind("frame " + std::to_string(n) + " hash=", 0), 0u) << line;
    last = line;
  }
  ASSERT_EQ(n, 3);
  char want[32];
  std::snprintf(want, sizeof want, "%016" PRIx64, HashOfBmp("shot.bmp"));
  EXPECT_EQ(last.substr(last.find('=') + 1), want);
  const pictest::Bytes t = pictest::ReadFile("tab.bin");
  ASSERT_EQ(t.size(), 768u + 8192u);
  EXPECT_EQ(t[176 * 3 + 2], 21);   // the evening sky's blue
  EXPECT_EQ(t[768 + 0 * 32 + 0], 72);  // black at the farthest shade: the evening's fog

  // The same frame drawn in this process gives the same hash: the tool sets up as the tests do.
  RaceView::TOptions O;
  O.Night = 2;
  O.Minimap = 2;
  O.Weather = BusObj::wSnow;
  O.SpeedMode = O.RpmMode = 2;
  O.Frames = 3;
  RichMap();
  Draw(O);
  for (int k = 1; k < 3; ++k) RaceView::DrawOne();
  char mine[32];
  std::snprintf(mine, sizeof mine, "%016" PRIx64, RaceView::FrameHash());
  EXPECT_EQ(std::string(mine), want);
}

TEST_F(Tool, StepsFromACommandStream) {
  TestMaps::Corridor();
  ASSERT_TRUE(TestMaps::Save("corr.rc"));
  // Forty commands of full throttle in first gear.
  BusObj::TComand c{0, 1200, 0, 1};
  std::vector<Rtl::Byte> bytes;
  for (int i = 0; i < 40; ++i) {
    Rtl::Byte b[4];
    BusObj::EncodeComand(c, b);
    bytes.insert(bytes.end(), b, b + 4);
  }
  ASSERT_TRUE(TestMaps::WriteFile("run.cmd", bytes));
  const TRun still = Run("--map corr.rc --frames 2");
  const TRun moving = Run("--map corr.rc --commands run.cmd --steps 20 --per-frame 10 --frames 2");
  ASSERT_EQ(still.Code, 0) << still.Err;
  ASSERT_EQ(moving.Code, 0) << moving.Err;
  EXPECT_NE(still.Out, moving.Out);
  // Without steps between them, two frames of a standing bus are the same.
  const std::string a = still.Out.substr(0, still.Out.find('\n')), b = still.Out.substr(still.Out.find('\n') + 1);
  EXPECT_EQ(a.substr(a.find('=')), b.substr(0, b.find('\n')).substr(b.find('=')));
}

TEST_F(Tool, BadArgumentsGiveOneLineAndCodeTwo) {
  TestMaps::Corridor();
  ASSERT_TRUE(TestMaps::Save("corr.rc"));
  const char* const Cases[] = {
      "",                                         // no map
      "--map corr.rc --view 4",
      "--map corr.rc --night -1",
      "--map corr.rc --rule 2",
      "--map corr.rc --time 3",
      "--map corr.rc --minimap 3",
      "--map corr.rc --speed-mode 3",
      "--map corr.rc --weather fog",
      "--map corr.rc --model 7",
      "--map corr.rc --opponent 5,1000,1000,0",  // opponents are models 0..4
      "--map corr.rc --opponent 1,1000",
      "--map corr.rc --start 1,2",
      "--map corr.rc --acc fast",
      "--map corr.rc --frames",
      "--map corr.rc --model 5 --gear 2",         // the hidden bus has one gear
      "--map corr.rc --gear -2",
      "--map corr.rc --colour 3",
  };
  for (const char* a : Cases) {
    const TRun r = Run(a);
    EXPECT_EQ(r.Code, 2) << a;
    EXPECT_EQ(std::count(r.Err.begin(), r.Err.end(), '\n'), 1) << a << ": " << r.Err;
    EXPECT_EQ(r.Out, "") << a;
  }
  // A map that cannot be read is another failure.
  EXPECT_EQ(Run("--map missing.rc").Code, 1);
}

}  // namespace
}  // namespace viewtest
