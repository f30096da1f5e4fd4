// Start-up: the platform options, the choice of backend, shut-down.
//
// The platform options come first on the command line: they are read up to the first argument
// that does not start with "--" (or up to a "--", which is removed); from there on every
// argument is the program's own, even one that looks like an option.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/host.h"
#include "platform/internal.h"
#include "platform/pad.h"

namespace Platform {

namespace {

// Reads the platform options into Core::Opt, starts either a scripted session or the SDL window,
// and shuts it down again. Init stops a running window, restores the defaults, parses, clears the
// shared state and then starts one backend, returning the arguments left for the program.
// InitHeadless starts a session from script text without reading options. Start-up errors found
// here end the process with a message on stderr instead of returning to the caller.
bool ShutdownRegistered = false;
// Set after Sdl::Start succeeds and cleared after each Sdl::Stop. Every stop tests it first, so a
// repeated Shutdown does not stop SDL twice.
bool SdlRunning = false;

// The ranges here are plain text: a limit changed in Init must be changed here too.
const char* const HelpText =
    "Platform options (they come first):\n"
    "  --headless SCRIPT   no window: a virtual clock and a scripted session\n"
    "  --shots DIR         where the screenshots of a scripted session go (default: .)\n"
    "  --tone-log FILE     one line per speaker change: tick and frequency (0 = off)\n"
    "  --clock HH:MM:SS    time of day at start (headless default 12:00:00)\n"
    "  --heap BYTES        nominal heap size (default 16777216)\n"
    "  --scale N           initial window size, N x 640x480 (1..16)\n"
    "  --fullscreen        start in desktop fullscreen (Alt+Enter toggles)\n"
    "  --mouse-speed N     mouse sensitivity during a race, percent (1..1000, default 100)\n"
    "  --volume N          speaker volume 0..100 (default 50)\n"
    "  --pad off           use no gamepad or wheel (--pad on: the default)\n"
    "  --pad-deadzone N    rest zone of sticks, triggers and pedals, percent (0..50, default 8)\n"
    "  --pad-mapping FILE  game controller mappings (SDL format) added to the built-in ones\n"
    "  --wheel-axes S,A,B  axes of a wheel the mappings do not know: steering, accelerator,\n"
    "                      brake (numbers from 0; a minus inverts an axis, e.g. 0,-2,-3)\n"
    "  --help, --version   print and exit\n"
    "  --                  ends the platform options\n";

// Needs Core::ProgName, which Init sets before it parses. Callers rely on it not returning and use
// the value they checked straight after.
[[noreturn]] void Fail(const std::string& What) {
  std::fprintf(stderr, "%s: %s (try --help)\n", Core::ProgName.c_str(), What.c_str());
  std::exit(2);
}

long IntValue(const std::string& Opt, const std::string& V, long Min, long Max) {
  char* end = nullptr;
  // strtol sets errno on overflow but does not clear it on success, so an old error would
  // otherwise reject a good number.
  errno = 0;
  long v = std::strtol(V.c_str(), &end, 10);
  // The empty text needs its own test because strtol then leaves end at the terminating zero, as
  // after a good number. *end refuses trailing characters such as in "12x".
  if (V.empty() || *end || errno || v < Min || v > Max)
    Fail("bad value \"" + V + "\" for " + Opt + " (" + std::to_string(Min) + ".." + std::to_string(Max) + ")");
  return v;
}

int ClockValue(const std::string& V) {
  int h, m, s;
  char tail;
  // The %c exists to catch a tail: "12:00:00x" yields four fields instead of three. The length
  // test demands two digits each, so "1:2:3" fails although it scans.
  if (std::sscanf(V.c_str(), "%2d:%2d:%2d%c", &h, &m, &s, &tail) != 3 || h < 0 || h > 23 || m < 0 || m > 59 ||
      s < 0 || s > 59 || V.size() != 8)
    Fail("bad value \"" + V + "\" for --clock (HH:MM:SS)");
  // Seconds since midnight: 12:30:05 gives 43200 + 1800 + 5 = 45005.
  return h * 3600 + m * 60 + s;
}

// The mappings are read at start, so that a missing file or a damaged line ends the program here
// with its name rather than leaving a pad silently unmapped later.
void PadMappingOrFail(const std::string& File) {
  std::error_code ec;
  std::ifstream f;
  // On some systems a directory opens like a file, so it is ruled out first. The form with ec
  // reports errors without throwing.
  if (!File.empty() && !std::filesystem::is_directory(File, ec)) f.open(File, std::ios::binary);
  if (!f.is_open()) Fail("cannot read the pad mapping file \"" + File + "\"");
  std::stringstream text;
  text << f.rdbuf();
  std::string err;
  if (!Pad::CheckMappings(text.str(), err)) Fail("pad mapping file \"" + File + "\": " + err);
  // The path is stored only once the contents have passed the check.
  Core::Opt.PadMapping = File;
}

// Runs after all options are read, so a bad option later on the line ends the program before a log
// is created. An empty name means no log.
void OpenToneLogOrFail() {
  if (!Core::Opt.ToneLog.empty() && !Core::OpenToneLog(Core::Opt.ToneLog))
    Fail("cannot create the tone log \"" + Core::Opt.ToneLog + "\"");
}

// Must run after an old window is stopped and before a new backend starts, or it would wipe what
// the new one has set up.
void ResetState() {
  Core::ResetDisplay();
  Core::ResetInput();
  Core::CurTone = 0;
  SetScanCodeHook(nullptr);
  // Also gives the pad's HeldScan its -1 entries; a static array starts as zeros, and 0 would
  // count as a held scan code.
  Pad::Reset();
}

}  // namespace

std::vector<std::string> Init(int argc, char** argv, const char* ProgramName, const char* Parameters) {
  using Core::Opt;
  if (SdlRunning) {  // a second start begins afresh
    Sdl::Stop();
    SdlRunning = false;
  }
  Core::CloseToneLog();
  Core::ProgName = ProgramName ? ProgramName : "program";
  SetProgramArgv0(argc > 0 ? argv[0] : nullptr);
  // A second start inherits no option from the first.
  Opt = Core::TOptions{};
  SetHeapSize(16 * 1024 * 1024);  // every start begins with the default heap unless --heap says otherwise
  int i = 1;
  for (; i < argc; ++i) {
    std::string a = argv[i];
    // Tested before the prefix check below, which "--" would pass as well.
    if (a == "--") {
      ++i;
      break;
    }
    if (a.size() < 2 || a.compare(0, 2, "--") != 0) break;
    std::string name = a, value;
    bool hasValue = false;
    // Only the first '=' splits, so "--shots=a=b" names the folder "a=b". "--shots=" counts as
    // having a value, an empty one.
    if (std::size_t eq = a.find('='); eq != std::string::npos) {
      name = a.substr(0, eq);
      value = a.substr(eq + 1);
      hasValue = true;
    }
    auto takesValue = [](const std::string& n) {
      return n == "--headless" || n == "--shots" || n == "--tone-log" || n == "--clock" || n == "--heap" ||
             n == "--scale" || n == "--mouse-speed" || n == "--volume" || n == "--pad" || n == "--pad-deadzone" ||
             n == "--pad-mapping" || n == "--wheel-axes";
    };
    if (name == "--help" || name == "--version" || name == "--fullscreen") {
      if (hasValue) Fail(name + " takes no value");
      if (name == "--help") {
        // A program that takes no parameters of its own offers none.
        std::printf("Usage: %s [platform options]%s%s\n%s", Core::ProgName.c_str(), Parameters ? " " : "",
                    Parameters ? Parameters : "", HelpText);
        // Leaves at once: options after --help are not examined, while a bad one before it has
        // already failed.
        std::exit(0);
      }
      if (name == "--version") {
        std::printf("%s 1.0\n", Core::ProgName.c_str());
        std::exit(0);
      }
      Opt.Fullscreen = true;
      continue;
    }
    if (!takesValue(name)) Fail("unknown option " + name);
    if (!hasValue) {
      if (i + 1 >= argc) Fail(name + " needs a value");
      // The next argument is taken as it stands, even with a leading minus, which --wheel-axes
      // needs for an inverted steering axis.
      value = argv[++i];
    }
    if (name == "--headless") {
      if (value.empty()) Fail("--headless needs a script");
      Opt.HeadlessScript = value;
    } else if (name == "--shots") {
      if (value.empty()) Fail("--shots needs a folder");
      Opt.Shots = value;
    } else if (name == "--tone-log") {
      if (value.empty()) Fail("--tone-log needs a file");
      Opt.ToneLog = value;
    } else if (name == "--clock") {
      Opt.ClockSecs = ClockValue(value);
    } else if (name == "--heap") {
      // The upper limit is the largest std::int32_t, so the cast loses nothing.
      SetHeapSize(static_cast<std::int32_t>(IntValue(name, value, 0, 0x7FFFFFFF)));
    } else if (name == "--scale") {
      Opt.Scale = static_cast<int>(IntValue(name, value, 1, 16));
    } else if (name == "--mouse-speed") {
      Opt.MouseSpeed = static_cast<int>(IntValue(name, value, 1, 1000));
    } else if (name == "--volume") {
      Opt.Volume = static_cast<int>(IntValue(name, value, 0, 100));
    } else if (name == "--pad") {
      if (value != "on" && value != "off") Fail("bad value \"" + value + "\" for --pad (on or off)");
      Opt.PadOff = value == "off";
    } else if (name == "--pad-deadzone") {
      Opt.PadDeadzone = static_cast<int>(IntValue(name, value, 0, 50));
    } else if (name == "--pad-mapping") {
      PadMappingOrFail(value);
    } else if (name == "--wheel-axes") {
      if (!Pad::ParseWheelAxes(value, Opt.WheelAxes))
        Fail("bad value \"" + value + "\" for --wheel-axes (STEER,ACC,BRAKE: three different axis numbers)");
    }
  }
  std::vector<std::string> rest;
  for (; i < argc; ++i) rest.emplace_back(argv[i]);
  // The shots folder is the one named at start, even after the program changes its current folder.
  {
    std::error_code ec;
    // Resolved against the folder current now. If that fails, the name stays as given.
    std::filesystem::path shots = std::filesystem::absolute(Opt.Shots, ec);
    if (!ec) Opt.Shots = shots.lexically_normal().string();
  }

  ResetState();
  if (!Opt.HeadlessScript.empty()) {
    std::error_code ec;
    std::ifstream f;
    if (!std::filesystem::is_directory(Opt.HeadlessScript, ec)) f.open(Opt.HeadlessScript, std::ios::binary);
    if (!f.is_open()) {
      std::fprintf(stderr, "%s: cannot open the script\n", Opt.HeadlessScript.c_str());
      std::exit(2);
    }
    std::stringstream text;
    text << f.rdbuf();  // an empty script sets failbit here and is simply empty
    Core::IsHeadless = true;
    Session::Start(text.str(), Opt.HeadlessScript, true);
    OpenToneLogOrFail();
  } else {
    OpenToneLogOrFail();
    std::string err;
    // NoDisplay does not return, so SdlRunning becomes true only for a window that really started.
    if (!Sdl::Start(err)) Core::NoDisplay(err);
    Core::IsHeadless = false;
    SdlRunning = true;
  }
  // atexit runs a function once per registration, so the flag keeps repeated starts from adding
  // more.
  if (!ShutdownRegistered) {
    ShutdownRegistered = true;
    std::atexit(Shutdown);
  }
  return rest;
}

void Core::NoDisplay(const std::string& Cause) {
  std::fprintf(stderr, "%s: no display (%s); use --headless SCRIPT to run without a window\n",
               Core::ProgName.c_str(), Cause.c_str());
  // Called directly because at a first start the exit handler is not registered yet, while the
  // tone log may already be open. If it is registered, the second run finds the window flag
  // cleared.
  Shutdown();
  std::exit(1);
}

// Core::Opt and the tone log stay as they were; only the backend and the display, input, tone and
// pad state begin afresh.
void InitHeadless(std::string_view ScriptText, bool StopAtEnd) {
  if (SdlRunning) {
    Sdl::Stop();
    SdlRunning = false;
  }
  Core::IsHeadless = true;
  ResetState();
  Session::Start(ScriptText, "script", StopAtEnd);
}

void Shutdown() {
  // The tone is ended first, while the backend and the tone log are still open.
  if (Core::CurTone != 0) NoSound();
  if (SdlRunning) {
    Sdl::Stop();
    SdlRunning = false;
  }
  Core::CloseToneLog();
}

}  // namespace Platform
