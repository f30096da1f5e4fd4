// The platform options of the command line and the start of either backend.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/internal.h"

namespace {

using namespace Platform;

// Init gets a writable argv as main would, and whatever it leaves for the program is returned.
// Both vectors are static, so the pointers stay valid after the return, until the next call
// replaces them.
std::vector<std::string> InitWith(std::vector<std::string> args) {
  static std::vector<std::string> keep;
  keep = std::move(args);
  static std::vector<char*> argv;
  // The old pointers refer to the previous call's strings, so the list is rebuilt after keep has
  // its new contents.
  argv.clear();
  for (auto& a : keep) argv.push_back(a.data());
  // The closing null follows the C rule for argv and is not counted in argc, which comes from
  // keep.size().
  argv.push_back(nullptr);
  return Init(static_cast<int>(keep.size()), argv.data(), "prog");
}

// The process id in the name keeps test processes running at the same time apart. The temporary
// stream closes at the end of its statement, so the text is on disk before the path is returned.
// Removing the file is up to the caller.
std::string WriteScript(const std::string& name, const std::string& text) {
  std::string p = ::testing::TempDir() + std::to_string(getpid()) + "_" + name;
  std::ofstream(p, std::ios::binary) << text;
  return p;
}

// Messages are regular expressions matched against stderr. Those ending in "\n$" also prove that
// nothing follows the line; the shorter ones check only its start.
TEST(Options, BadOptionsEndWithCode2AndOneLine) {
  struct Case {
    std::vector<std::string> Args;
    const char* Message;
  } cases[] = {
      {{"prog", "--frob"}, "^prog: unknown option --frob \\(try --help\\)\n$"},
      {{"prog", "--volume", "101"}, "^prog: bad value \"101\" for --volume \\(0..100\\) \\(try --help\\)\n$"},
      {{"prog", "--volume=x"}, "^prog: bad value \"x\" for --volume"},
      {{"prog", "--scale", "0"}, "^prog: bad value \"0\" for --scale \\(1..16\\)"},
      {{"prog", "--mouse-speed", "-5"}, "^prog: bad value \"-5\" for --mouse-speed"},
      {{"prog", "--heap", "12x"}, "^prog: bad value \"12x\" for --heap"},
      {{"prog", "--clock", "24:00:00"}, "^prog: bad value \"24:00:00\" for --clock \\(HH:MM:SS\\)"},
      {{"prog", "--clock", "1:00:00"}, "^prog: bad value \"1:00:00\" for --clock"},
      {{"prog", "--clock", "12:60:00"}, "^prog: bad value \"12:60:00\" for --clock"},
      {{"prog", "--shots"}, "^prog: --shots needs a value \\(try --help\\)\n$"},
      {{"prog", "--fullscreen=1"}, "^prog: --fullscreen takes no value"},
      {{"prog", "--headless", "/nonexistent/dir/s.txt"}, "^/nonexistent/dir/s.txt: cannot open the script\n$"},
      {{"prog", "--headless", "/"}, "^/: cannot open the script\n$"},
  };
  // EXPECT_EXIT runs Init in a child process, so the exit ends only the child and this process
  // keeps its options.
  for (const Case& c : cases)
    EXPECT_EXIT(InitWith(c.Args), ::testing::ExitedWithCode(2), c.Message) << c.Args[1];
}

TEST(Options, PadOptions) {
  const std::string good = WriteScript("pads.txt", "# one pad\n03000000de280000ff11000001000000,Pad,a:b0,leftx:a0\n");
  const std::string bad = WriteScript("badpads.txt", "\n03000000de280000ff11000001000000,Pad,a:b0\nhello\n");
  struct Case {
    std::vector<std::string> Args;
    const char* Message;
  } cases[] = {
      {{"prog", "--pad", "maybe"}, "^prog: bad value \"maybe\" for --pad \\(on or off\\) \\(try --help\\)\n$"},
      {{"prog", "--pad-deadzone", "51"}, "^prog: bad value \"51\" for --pad-deadzone \\(0..50\\)"},
      {{"prog", "--wheel-axes", "0,1"}, "^prog: bad value \"0,1\" for --wheel-axes \\(STEER,ACC,BRAKE"},
      {{"prog", "--wheel-axes", "2,2,3"}, "^prog: bad value \"2,2,3\" for --wheel-axes"},
      {{"prog", "--pad-mapping", "/nonexistent/pads.txt"},
       "^prog: cannot read the pad mapping file \"/nonexistent/pads.txt\" \\(try --help\\)\n$"},
      {{"prog", "--pad-mapping", "/"}, "^prog: cannot read the pad mapping file \"/\""},
      {{"prog", "--pad-mapping", bad}, "^prog: pad mapping file \".*badpads.txt\": line 3: expected GUID,name,bindings"},
  };
  for (const Case& c : cases)
    EXPECT_EXIT(InitWith(c.Args), ::testing::ExitedWithCode(2), c.Message) << c.Args[1] << " " << c.Args[2];

  const std::string p = WriteScript("pad.script", "wait 1\n");
  // Both spellings of a value, "--name value" and "--name=value", are mixed here. In "1,-2,3" the
  // minus marks the second axis as inverted, so it is stored as axis 2 with Inverted[1] set.
  InitWith({"prog", "--pad", "off", "--pad-deadzone=20", "--pad-mapping", good, "--wheel-axes", "1,-2,3", "--headless", p});
  EXPECT_TRUE(Core::Opt.PadOff);
  EXPECT_EQ(Core::Opt.PadDeadzone, 20);
  EXPECT_EQ(Core::Opt.PadMapping, good);
  EXPECT_TRUE(Core::Opt.WheelAxes.Set);
  EXPECT_EQ(Core::Opt.WheelAxes.Axis[1], 2);
  EXPECT_TRUE(Core::Opt.WheelAxes.Inverted[1]);
  InitWith({"prog", "--headless", p});  // a new start has the defaults again
  EXPECT_FALSE(Core::Opt.PadOff);
  EXPECT_EQ(Core::Opt.PadDeadzone, 8);
  EXPECT_TRUE(Core::Opt.PadMapping.empty());
  EXPECT_FALSE(Core::Opt.WheelAxes.Set);
  Shutdown();
  // Opt is shared by the whole process; it is put back to its defaults so later tests do not
  // inherit these settings.
  Core::Opt = Core::TOptions{};
  for (const std::string& f : {good, bad, p}) std::filesystem::remove(f);
}

TEST(Options, HelpAndVersionEndWithCode0) {
  // Options are handled from left to right: --help ends the run before --frob is looked at, which
  // would otherwise give code 2.
  EXPECT_EXIT(InitWith({"prog", "--help", "--frob"}), ::testing::ExitedWithCode(0), "");
  EXPECT_EXIT(InitWith({"prog", "--volume", "3", "--version"}), ::testing::ExitedWithCode(0), "");
}

// The first line --help prints, from a child process (it exits); empty when it failed.
std::string UsageOf(const char* Parameters) {
  int fds[2];
  if (pipe(fds) != 0) return "";
  const pid_t pid = fork();
  if (pid == 0) {
    // The child's stdout becomes the pipe, so the help text reaches the parent.
    dup2(fds[1], 1);
    close(fds[0]);
    std::string a0 = "prog", a1 = "--help";
    char* args[] = {a0.data(), a1.data(), nullptr};
    Init(2, args, "prog", Parameters);
    // Reached only if Init returns instead of exiting; the code 1 then makes the caller return an
    // empty string. _exit skips the exit handlers and stdio buffers inherited from the test
    // process.
    _exit(1);
  }
  // The parent must drop its own write end, or read would never report the end of the data.
  close(fds[1]);
  std::string out;
  char buf[256];
  // Reading to the end comes before waitpid: a child blocked on a full pipe would never exit.
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<std::size_t>(n));
  close(fds[0]);
  int st = 0;
  waitpid(pid, &st, 0);
  return WIFEXITED(st) && WEXITSTATUS(st) == 0 ? out.substr(0, out.find('\n')) : "";
}

// The usage line offers the program's own parameters only when it has some.
TEST(Options, HelpNamesTheProgramsOwnParameters) {
  EXPECT_EQ(UsageOf(nullptr), "Usage: prog [platform options]");
  EXPECT_EQ(UsageOf("[MAP]"), "Usage: prog [platform options] [MAP]");
}

TEST(Options, BadScriptEndsWithCode2BeforeAnythingRuns) {
  std::string p = WriteScript("bad.script", "wait 1\nshot a.bmp\n\nclick 1\nexit\n");
  EXPECT_EXIT(InitWith({"prog", "--headless", p, "file"}), ::testing::ExitedWithCode(2),
              "^" + p + ":4: click: expected X Y\n$");
  std::filesystem::remove(p);
}

// The first argument that is no option ends the platform options: after map.rc, "--volume 7"
// belongs to the program. "--" ends them too and is dropped, while a lone "-" is kept as an
// argument.
TEST(Options, OptionsComeOffTheFrontOfTheCommandLine) {
  std::string p = WriteScript("ok.script", "wait 5\n");
  std::string log = ::testing::TempDir() + std::to_string(getpid()) + "_opt_tones.txt";
  struct Case {
    std::vector<std::string> Args;
    std::vector<std::string> Rest;
  } cases[] = {
      {{"prog", "--headless", p}, {}},
      {{"prog", "--headless=" + p, "--clock", "01:00:00", "map.rc", "--volume", "7"}, {"map.rc", "--volume", "7"}},
      {{"prog", "--heap", "100000", "--headless", p, "--", "--clock", "x"}, {"--clock", "x"}},
      {{"prog", "--tone-log", log, "--shots", "d", "--scale", "2", "--fullscreen", "--mouse-speed", "250", "--volume",
        "0", "--headless", p, "-"},
       {"-"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(InitWith(c.Args), c.Rest) << c.Args[1];
    EXPECT_TRUE(Headless());
  }
  // These checks read what the last case left in Opt, so that case has to stay last. The relative
  // "d" has become an absolute path.
  EXPECT_EQ(Core::Opt.Shots, (std::filesystem::current_path() / "d").string());
  EXPECT_EQ(Core::Opt.Scale, 2);
  EXPECT_TRUE(Core::Opt.Fullscreen);
  EXPECT_EQ(Core::Opt.MouseSpeed, 250);
  EXPECT_EQ(Core::Opt.Volume, 0);
  EXPECT_TRUE(std::filesystem::exists(log));

  InitWith({"prog", "--heap", "100000", "--clock", "01:00:00", "--headless", p});
  EXPECT_EQ(HeapSize(), 100000);
  // One hour at the PC timer's rate of about 18.2065 ticks a second: 3600 * 18.2065 is about
  // 65543.
  EXPECT_EQ(Ticks(), 65543);
  InitWith({"prog", "--headless", p});  // a new start without --heap has the default heap again
  EXPECT_EQ(HeapSize(), 16 * 1024 * 1024);
  Shutdown();
  Core::Opt = Core::TOptions{};
  std::filesystem::remove(p);
  std::filesystem::remove(log);
}

// Screenshots go to the --shots folder as it was named at start, even when the program then
// changes its current folder (a file dialog does).
TEST(Options, ShotsFolderIsFixedAtStart) {
  namespace fs = std::filesystem;
  // The current folder belongs to the whole process, so it is saved here and restored before the
  // scratch folder is deleted.
  const fs::path start = fs::current_path();
  const fs::path scratch = fs::path(::testing::TempDir()) / ("shots_" + std::to_string(getpid()));
  fs::remove_all(scratch);
  fs::create_directories(scratch / "elsewhere");
  fs::current_path(scratch);
  std::string p = WriteScript("shot.script", "wait 1\nshot a.bmp\n");
  InitWith({"prog", "--shots", "pics", "--headless", p});
  SetMode(Mode::Planar16);
  ASSERT_EQ(DirChange("elsewhere"), 0);
  // Letting one tick pass finishes "wait 1", and the script goes on to its shot, now with
  // "elsewhere" as the current folder.
  WaitTickChange(Ticks());
  EXPECT_TRUE(fs::exists(scratch / "pics" / "a.bmp"));
  EXPECT_FALSE(fs::exists(scratch / "elsewhere" / "pics"));
  Shutdown();
  Core::Opt = Core::TOptions{};
  fs::current_path(start);
  fs::remove_all(scratch);
  fs::remove(p);
}

TEST(Options, HeadlessRunStopsWithCode3WhenTheScriptEnds) {
  std::string p = WriteScript("end.script", "wait 2\n");
  // The loop has no end of its own; the exit has to come from within the platform calls once the
  // script's two ticks are over.
  EXPECT_EXIT(
      {
        InitWith({"prog", "--headless", p});
        for (;;) WaitTickChange(Ticks());
      },
      ::testing::ExitedWithCode(3), "^script ended\n$");
  std::filesystem::remove(p);
}

// Without any display SDL would fall back to its invisible "offscreen" driver; that must not
// count as a display. A console program that never sets a graphics mode runs on regardless.
TEST(Options, WindowWithoutADisplay) {
  // With such a device SDL can open a display without X11 or Wayland, and the expected failure
  // would not occur.
  if (std::filesystem::exists("/dev/dri")) GTEST_SKIP() << "this machine has a console display";
  auto noDisplay = [] {
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("SDL_VIDEODRIVER");
    // SDL's dummy audio driver lets Sound open audio on a machine without a sound device.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
  };
  const char* message = "^prog: no display \\(DISPLAY is not set\\); use --headless SCRIPT to run without a window\n$";
  // Init itself succeeds without a display; the run ends only when a graphics mode is set. Calling
  // noDisplay inside the statement changes the child's environment alone.
  EXPECT_EXIT(
      {
        noDisplay();
        InitWith({"prog"});
        SetMode(Mode::Planar16);
      },
      ::testing::ExitedWithCode(1), message);
  // A tone played first opens audio but no window, and must not change how the missing display is
  // reported.
  EXPECT_EXIT(
      {
        noDisplay();
        InitWith({"prog"});
        Sound(440);
        NoSound();
        SetMode(Mode::Col256);
      },
      ::testing::ExitedWithCode(1), message);
  // Console only: text mode, the clock, the speaker, the console; no window, no audio until a tone.
  EXPECT_EXIT(
      {
        noDisplay();
        InitWith({"prog"});
        bool ok = !Headless() && !Sdl::WindowOpen() && !Sdl::AudioOpen();
        SetMode(Mode::Text);
        std::int32_t t = Ticks();
        WaitTickChange(t);
        ok = ok && Ticks() != t && !Sdl::WindowOpen() && !Sdl::AudioOpen();
        Sound(440);
        ok = ok && Sdl::AudioOpen() && !Sdl::WindowOpen();
        NoSound();
        std::fprintf(stderr, ok ? "console ok\n" : "wrong\n");
        std::exit(ok ? 0 : 4);
      },
      ::testing::ExitedWithCode(0), "^console ok\n$");
}

}  // namespace
