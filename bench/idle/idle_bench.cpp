// An idle program in the window: the blur tool waiting on its main screen against a minimal SDL
// program presenting one frame per tick, both on one private Xvfb at the same time. Prints the CPU
// time of each over the same interval and their ratio; the target is at most 1.25.
// Usage: idle_bench [SECONDS] (default 60). Without Xvfb it says so and counts as passed.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/common/xvfb.h"

namespace {

// User plus system CPU time of a process, in clock ticks of the host.
long CpuTicks(pid_t Pid) {
  std::ifstream f("/proc/" + std::to_string(Pid) + "/stat");
  std::string all((std::istreambuf_iterator<char>(f)), {});
  const std::size_t close = all.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream rest(all.substr(close + 2));
  std::string field;
  long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && rest >> field; ++i) {
    if (i == 14) utime = std::stol(field);
    if (i == 15) stime = std::stol(field);
  }
  return utime + stime;
}

pid_t Start(const std::string& Display, const std::string& Dir, const std::string& Program) {
  const pid_t pid = fork();
  if (pid == 0) {
    setenv("DISPLAY", Display.c_str(), 1);
    if (chdir(Dir.c_str()) != 0) _exit(127);
    freopen("/dev/null", "w", stdout);
    execl(Program.c_str(), Program.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

void Stop(pid_t Pid) {
  kill(Pid, SIGTERM);
  int st;
  waitpid(Pid, &st, 0);
}

}  // namespace

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 60;
  if (!XvfbTest::OnPath("Xvfb")) {
    std::printf("idle: Xvfb is not installed, nothing measured\n");
    return 0;
  }
  const std::string dir = std::filesystem::temp_directory_path() / ("idle-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  XvfbTest::Xvfb x;
  std::string why;
  if (!x.Start(dir + "/", why, "800x600x24")) {
    std::fprintf(stderr, "idle: %s\n", why.c_str());
    return 1;
  }
  const std::string display = ":" + std::to_string(x.Display);
  const pid_t tool = Start(display, dir, VORKAT_GAME_DIR "/tamblo");
  const pid_t ref = Start(display, dir, VORKAT_REFERENCE);
  sleep(3);  // both windows open and settle
  const long tool0 = CpuTicks(tool), ref0 = CpuTicks(ref);
  sleep(static_cast<unsigned>(seconds));
  const long tool1 = CpuTicks(tool), ref1 = CpuTicks(ref);
  Stop(tool);
  Stop(ref);
  x.Stop();
  std::filesystem::remove_all(dir);
  if (tool0 < 0 || ref0 < 0 || tool1 < 0 || ref1 < 0 || ref1 <= ref0) {
    std::fprintf(stderr, "idle: a program ended early\n");
    return 1;
  }
  const double hz = static_cast<double>(sysconf(_SC_CLK_TCK));
  const double t = static_cast<double>(tool1 - tool0) / hz, r = static_cast<double>(ref1 - ref0) / hz;
  const double ratio = t / r;
  std::printf("idle %d s: tamblo %.2f s CPU, minimal SDL program %.2f s, ratio %.2f (target <= 1.25)\n", seconds, t,
              r, ratio);
  return ratio <= 1.25 ? 0 : 1;
}
