// The demo program in a real window under Xvfb: real key presses and clicks sent by xdotool,
// the window's picture read back from the X server's frame buffer (Xvfb -fbdir, XWD format).
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <thread>

#include "demo_run.h"
#include "tests/common/xvfb.h"

namespace {

using namespace DemoRun;
using namespace std::chrono_literals;

using XvfbTest::OnPath;
using XvfbTest::Xvfb;
using Screen = XvfbTest::Xwd;  // the X screen as Xvfb keeps it

struct DemoWindow : ::testing::Test {
  Xvfb X;
  std::string Dir, Out;
  pid_t Demo = -1;

  void SetUp() override {
    if (!OnPath("Xvfb") || !OnPath("xdotool")) GTEST_SKIP() << "Xvfb or xdotool is not installed";
    std::string why;
    if (!X.Start(::testing::TempDir(), why, "1600x1200x24")) GTEST_SKIP() << why;
    Dir = X.FbDir + "_run";
    std::filesystem::create_directories(Dir);
    Out = Dir + "/out.txt";
  }
  void TearDown() override {
    if (Demo > 0) {
      kill(Demo, SIGTERM);
      int st;
      waitpid(Demo, &st, 0);
    }
    X.Stop();
    if (!Dir.empty()) std::filesystem::remove_all(Dir);
  }
  bool WaitFor(const std::string& Text, std::chrono::milliseconds Limit = 10s) {
    auto until = std::chrono::steady_clock::now() + Limit;
    while (std::chrono::steady_clock::now() < until) {
      if (ReadText(Out).find(Text) != std::string::npos) return true;
      std::this_thread::sleep_for(20ms);
    }
    return false;
  }
  std::string Xdo(const std::string& Args) {
    std::string f = Dir + "/xdo.txt";
    Shell(X.Env() + "xdotool " + Args + " >" + f + " 2>/dev/null");
    return ReadText(f);
  }
};

TEST_F(DemoWindow, ShowsBothModesAndReceivesKeysAndClicks) {
  std::string disp = "DISPLAY=:" + std::to_string(X.Display);
  std::string cmd = std::string(DEMO_PROGRAM) + " --scale 1 --mouse-speed 50 --tone-log " + Dir + "/tones.txt >" + Out + " 2>" + Dir + "/err.txt";
  const char* args[] = {"sh", "-c", cmd.c_str(), nullptr};
  std::vector<std::string> envs;
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "DISPLAY=", 8) != 0 && std::strncmp(*e, "SDL_", 4) != 0 &&
        std::strncmp(*e, "ASAN_OPTIONS=", 13) != 0)
      envs.emplace_back(*e);
  envs.push_back(disp);
  envs.push_back("SDL_AUDIODRIVER=dummy");
  envs.push_back("ASAN_OPTIONS=detect_leaks=0");  // the host's X and D-Bus libraries keep their blocks
  std::vector<char*> envp;
  for (auto& e : envs) envp.push_back(e.data());
  envp.push_back(nullptr);
  ASSERT_EQ(posix_spawnp(&Demo, "sh", nullptr, nullptr, const_cast<char* const*>(args), envp.data()), 0);
  ASSERT_TRUE(WaitFor("ready\n")) << ReadText(Dir + "/err.txt");

  std::string id = Xdo("search --sync --name platform_demo");
  ASSERT_FALSE(id.empty());
  id = id.substr(0, id.find('\n'));
  std::istringstream geo(Xdo("getwindowgeometry --shell " + id));
  int wx = -1, wy = -1, ww = 0, wh = 0;
  for (std::string l; std::getline(geo, l);) {
    if (l.rfind("X=", 0) == 0) wx = std::stoi(l.substr(2));
    if (l.rfind("Y=", 0) == 0) wy = std::stoi(l.substr(2));
    if (l.rfind("WIDTH=", 0) == 0) ww = std::stoi(l.substr(6));
    if (l.rfind("HEIGHT=", 0) == 0) wh = std::stoi(l.substr(7));
  }
  ASSERT_EQ(ww, 640);
  ASSERT_EQ(wh, 480);
  // Room on the screen for the window at twice its size.
  Xdo("windowmove --sync " + id + " 10 10");
  wx = wy = 10;

  // The 16-colour picture: 40-pixel columns in the demo's colours.
  // Column c of the canvas (40 canvas pixels wide) at the middle row, the canvas at (OX, OY)
  // in the window and Scale window pixels to a canvas pixel.
  int ox = 0, oy = 0, scale = 1;
  auto at = [&](int c, int& x, int& y) {
    x = wx + ox + (c * 40 + 20) * scale;
    y = wy + oy + 240 * scale;
  };
  auto check = [&](const char* what, auto expect) {
    Screen s;
    bool ok = false;
    for (int attempt = 0; attempt < 50 && !ok; ++attempt) {
      std::this_thread::sleep_for(50ms);
      ok = s.Load(X.FbDir + "/Xvfb_screen0");
      for (int c = 0; ok && c < 16; ++c) {
        int r, g, b, er, eg, eb;
        expect(c, er, eg, eb);
        int x, y;
        at(c, x, y);
        s.Rgb(x, y, r, g, b);
        ok = r == er && g == eg && b == eb;
      }
    }
    for (int c = 0; c < 16; ++c) {
      int r, g, b, er, eg, eb;
      expect(c, er, eg, eb);
      int x, y;
      at(c, x, y);
      s.Rgb(x, y, r, g, b);
      EXPECT_EQ((std::vector<int>{r, g, b}), (std::vector<int>{er, eg, eb})) << what << " column " << c;
    }
  };
  check("16 colours", [](int c, int& r, int& g, int& b) {
    r = To8(4 * c + 3);
    g = To8(63 - 4 * c);
    b = c & 1 ? 255 : 0;
  });

  Xdo("mousemove --window " + id + " 100 200");
  Xdo("click 1");
  EXPECT_TRUE(WaitFor("click 100 200\n"));
  Xdo("mousemove --window " + id + " 639 0");
  Xdo("click 3");
  EXPECT_TRUE(WaitFor("right 639 0\n"));
  Xdo("key --window " + id + " a F1 alt+x");
  EXPECT_TRUE(WaitFor("key 97\nkey 0 59\nkey 0 45\n"));
  // Typed text arrives in CP866; keys without text as the BIOS codes them.
  // xdotool types a letter the server's keymap lacks by mapping it to a spare key for the moment;
  // one such key at a time, each seen before the next, so a loaded machine cannot lose the
  // remapping between two of them.
  Xdo("key --window " + id + " Cyrillic_de");
  EXPECT_TRUE(WaitFor("key 164\n"));
  Xdo("key --window " + id + " shift+Cyrillic_io");
  EXPECT_TRUE(WaitFor("key 164\nkey 240\n"));
  Xdo("key --window " + id + " ctrl+F2 shift+Tab ctrl+c KP_Enter Up");
  EXPECT_TRUE(WaitFor("key 164\nkey 240\nkey 0 95\nkey 0 15\nkey 3\nkey 13\nkey 0 72\n"));

  // Scan codes by key position, grey keys after E0h.
  Xdo("key --window " + id + " s");
  ASSERT_TRUE(WaitFor("scans on\n"));
  Xdo("key --window " + id + " Up");
  EXPECT_TRUE(WaitFor("scan e0\nscan 48\nscan e0\nscan c8\nkey 0 72\n"));
  Xdo("key --window " + id + " ctrl+w");
  EXPECT_TRUE(WaitFor("scan 1d\nscan 11\n"));
  EXPECT_TRUE(WaitFor("scan 91\n"));
  EXPECT_TRUE(WaitFor("scan 9d\n"));
  Xdo("key --window " + id + " s");
  ASSERT_TRUE(WaitFor("scans off\n"));
  std::string out = ReadText(Out);
  out.erase(out.find("scans on\n"), out.find("scans off\n") + 10 - out.find("scans on\n"));

  // The 256-colour picture: 320x200 stretched over the same 4:3 canvas, 20-pixel columns.
  Xdo("key --window " + id + " m");
  ASSERT_TRUE(WaitFor("mode 256\n"));
  auto col256 = [](int c, int& r, int& g, int& b) {
    r = To8(63 - 4 * c);
    g = To8(2 * c);
    b = To8(4 * c);
  };
  check("256 colours", col256);

  // A wider window keeps the 4:3 canvas in the middle; the mouse is read through that letterbox.
  Xdo("windowsize " + id + " 1000 480");
  ox = 180;
  check("256 colours, letterboxed", col256);
  Xdo("mousemove --window " + id + " 280 200");
  Xdo("click 1");
  EXPECT_TRUE(WaitFor("mode 256\nclick 100 200\n"));
  Xdo("mousemove --window " + id + " 5 470");  // left of the canvas: its edge
  Xdo("click 1");
  EXPECT_TRUE(WaitFor("click 0 470\n"));
  // Twice the size: every canvas pixel a sharp 2x2 block.
  Xdo("windowsize " + id + " 1280 960");
  ox = 0;
  scale = 2;
  check("256 colours, twice the size", col256);

  // The race's mouse: grabbed, relative motion at --mouse-speed 50, halves kept between moves.
  Xdo("key --window " + id + " r p");
  EXPECT_TRUE(WaitFor("relative\nkey 112\nmouse 1200 240\n"));
  Xdo("mousemove_relative 100 0");
  Xdo("key --window " + id + " p");
  EXPECT_TRUE(WaitFor("mouse 1250 240\n"));
  Xdo("mousemove_relative -- -5 -3");
  Xdo("key --window " + id + " p");
  EXPECT_TRUE(WaitFor("mouse 1248 239\n"));
  Xdo("mousemove_relative -- -1 -1");
  Xdo("key --window " + id + " p");
  EXPECT_TRUE(WaitFor("mouse 1247 238\n"));

  // The speaker: a tone and its end in the tone log, the tick first.
  Xdo("key --window " + id + " b");
  ASSERT_TRUE(WaitFor("key 98\n"));
  std::this_thread::sleep_for(150ms);
  Xdo("key --window " + id + " b");
  ASSERT_TRUE(WaitFor("key 98\nkey 98\n"));
  {
    std::istringstream log(ReadText(Dir + "/tones.txt"));
    long t1 = -1, t2 = -1;
    int f1 = -1, f2 = -1;
    log >> t1 >> f1 >> t2 >> f2;
    EXPECT_EQ(f1, 440);
    EXPECT_EQ(f2, 0);
    EXPECT_GE(t2 - t1, 2);  // 150 ms are 2.7 ticks
    EXPECT_LE(t2 - t1, 200);
  }

  Xdo("key --window " + id + " Escape");
  EXPECT_TRUE(WaitFor("bye\n"));
  int st = 0;
  waitpid(Demo, &st, 0);
  Demo = -1;
  EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0);
  out += ReadText(Out).substr(ReadText(Out).find("scans off\n") + 10);
  EXPECT_EQ(out,
            "ready\nclick 100 200\nright 639 0\nkey 97\nkey 0 59\nkey 0 45\n"
            "key 164\nkey 240\nkey 0 95\nkey 0 15\nkey 3\nkey 13\nkey 0 72\nkey 115\nkey 109\nmode 256\n"
            "click 100 200\nclick 0 470\nkey 114\nrelative\nkey 112\nmouse 1200 240\nkey 112\nmouse 1250 240\nkey 112\nmouse 1248 239\n"
            "key 112\nmouse 1247 238\nkey 98\nkey 98\nkey 27\nbye\n");
}

}  // namespace
