// Window tests: a private Xvfb server and its screen read back as an XWD file.
// Xvfb picks a free display itself and tells its number through a pipe (-displayfd), so tests
// running side by side never share a server; -fbdir keeps the screen in a file we can read.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern char** environ;

namespace XvfbTest {

// Whether a program can be found on PATH.
inline bool OnPath(const char* Prog) {
  const int st = std::system((std::string("command -v ") + Prog + " >/dev/null 2>&1").c_str());
  return WIFEXITED(st) && WEXITSTATUS(st) == 0;
}

// Shell functions for the scripts that drive a program in the window (put them at the top of a
// script). After a program is started in the background (pid=$!): "findwindow" waits (up to 30 s) for its
// window, leaves its id in $wid and focuses it (status 1: no window, the program is killed);
// "endwith FILE" waits up to 5 s for the program to end and writes its exit code to FILE, or
// "hung" (the program is killed).
inline const char* const WindowShell = R"(
findwindow() {
  wid=""
  for i in $(seq 300); do
    wid=$(xdotool search --onlyvisible --name . 2>/dev/null | head -1)
    [ -n "$wid" ] && break
    sleep 0.1
  done
  [ -n "$wid" ] || { kill $pid; return 1; }
  xdotool windowfocus --sync "$wid" 2>/dev/null
  return 0
}
endwith() {
  for i in $(seq 50); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
  kill -0 $pid 2>/dev/null && { kill $pid; echo hung >"$1"; return; }
  wait $pid
  echo $? >"$1"
}
)";

// The pixels of a 640x480 RGB capture of the window that differ from Want(X, Y) (three bytes,
// red, green, blue), the first five described; the cursor's corner pixel (639, 479) is left out.
// Empty when the window showed exactly the wanted screen.
template <typename W>
std::string ScreenDiff(const std::vector<std::uint8_t>& Shown, W Want) {
  std::string diff;
  int bad = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      if (x == 639 && y == 479) continue;
      const std::uint8_t* got = &Shown[(static_cast<std::size_t>(y) * 640 + x) * 3];
      const std::uint8_t* want = Want(x, y);
      if ((got[0] != want[0] || got[1] != want[1] || got[2] != want[2]) && bad++ < 5)
        diff += "window pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") is " + std::to_string(got[0]) +
                "," + std::to_string(got[1]) + "," + std::to_string(got[2]) + " instead of " +
                std::to_string(want[0]) + "," + std::to_string(want[1]) + "," + std::to_string(want[2]) + "\n";
    }
  return diff;
}

struct Xvfb {
  pid_t Pid = -1;
  int Display = -1;
  std::string FbDir;  // Xvfb_screen0 lies in it

  Xvfb() = default;
  Xvfb(const Xvfb&) = delete;
  Xvfb& operator=(const Xvfb&) = delete;
  ~Xvfb() { Stop(); }

  // Starts the server with one screen of the given size ("1024x768x24"); Why tells a failure.
  bool Start(const std::string& TempDir, std::string& Why, const char* ScreenSize = "1024x768x24") {
    static int started = 0;
    FbDir = TempDir + "xvfb_fb_" + std::to_string(getpid()) + "_" + std::to_string(++started);
    std::filesystem::remove_all(FbDir);
    std::filesystem::create_directories(FbDir);
    int fds[2];
    if (pipe(fds) != 0) {
      Why = "no pipe";
      return false;
    }
    const std::string fd = std::to_string(fds[1]);
    const char* args[] = {"Xvfb",   "-displayfd",  fd.c_str(), "-screen", "0",   ScreenSize,
                          "-fbdir", FbDir.c_str(), "-nolisten", "tcp",    nullptr};
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addclose(&fa, fds[0]);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    const int rc = posix_spawnp(&Pid, "Xvfb", &fa, nullptr, const_cast<char* const*>(args), environ);
    posix_spawn_file_actions_destroy(&fa);
    close(fds[1]);
    if (rc != 0) {
      close(fds[0]);
      Pid = -1;
      Why = "cannot start Xvfb";
      return false;
    }
    std::string num;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') num += c;
    close(fds[0]);
    if (num.empty()) {
      Why = "Xvfb did not start";
      return false;
    }
    Display = std::stoi(num);
    return true;
  }

  void Stop() {
    if (Pid > 0) {
      kill(Pid, SIGTERM);
      int st;
      waitpid(Pid, &st, 0);
    }
    Pid = -1;
    if (!FbDir.empty()) std::filesystem::remove_all(FbDir);
    FbDir.clear();
  }

  std::string Env() const { return "DISPLAY=:" + std::to_string(Display) + " "; }
  std::string ScreenFile() const { return FbDir + "/Xvfb_screen0"; }
};

// An XWD image of a 24-bit TrueColor screen: a header of 25 32-bit fields, the colours, the pixels
// in 32-bit words.
struct Xwd {
  std::vector<std::uint8_t> B;
  std::size_t Pix = 0, Line = 0;
  bool Big = true;

  std::uint32_t Field(int i) const {
    const std::uint8_t* p = &B[i * 4];
    return Big ? (std::uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3])
               : (std::uint32_t(p[3]) << 24 | p[2] << 16 | p[1] << 8 | p[0]);
  }
  bool Load(const std::string& Path) {
    std::ifstream f(Path, std::ios::binary);
    B.assign(std::istreambuf_iterator<char>(f), {});
    if (B.size() < 100) return false;
    Big = !(B[4] == 7 && B[5] == 0);
    if (Field(1) != 7 || Field(11) != 32) return false;
    Pix = Field(0) + std::size_t(Field(19)) * 12;
    Line = Field(12);
    return B.size() >= Pix + Line * Field(5);
  }
  int Width() const { return static_cast<int>(Field(4)); }
  int Height() const { return static_cast<int>(Field(5)); }
  // The pixel as red, green, blue; -1 for a point off the screen.
  void Rgb(int X, int Y, int& R, int& G, int& Bl) const {
    R = G = Bl = -1;
    if (X < 0 || Y < 0 || X >= Width() || Y >= Height()) return;
    const std::uint8_t* p = &B[Pix + Y * Line + X * 4];
    const std::uint32_t v = Field(7) ? (std::uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3])
                                     : (std::uint32_t(p[3]) << 24 | p[2] << 16 | p[1] << 8 | p[0]);
    R = (v >> 16) & 255;
    G = (v >> 8) & 255;
    Bl = v & 255;
  }
};

// A binary PPM as written by ImageMagick's convert.
inline bool ReadPpm(const std::string& Path, int& W, int& H, std::vector<std::uint8_t>& Rgb) {
  std::ifstream f(Path, std::ios::binary);
  std::string magic;
  int maxv = 0;
  if (!(f >> magic >> W >> H >> maxv) || magic != "P6" || maxv != 255) return false;
  f.get();
  Rgb.resize(static_cast<std::size_t>(W) * H * 3);
  return static_cast<bool>(f.read(reinterpret_cast<char*>(Rgb.data()), static_cast<std::streamsize>(Rgb.size())));
}

// A 320x200 frame (RGB) against the 640x480 window that stretches it to 4:3. Scaling may blend
// neighbouring rows, so a pixel is compared where its whole 3x3 neighbourhood has one colour:
// there the window must show it (within 3 of each component). Counts the pixels compared and
// those that differ.
inline void CompareStretched(const std::vector<std::uint8_t>& Want, const std::vector<std::uint8_t>& Got,
                             std::size_t& Checked, std::size_t& Differ) {
  Checked = Differ = 0;
  for (int y = 1; y < 199; ++y)
    for (int x = 1; x < 319; ++x) {
      const std::uint8_t* c = &Want[(y * 320 + x) * 3];
      bool uniform = true;
      for (int dy = -1; dy <= 1 && uniform; ++dy)
        for (int dx = -1; dx <= 1 && uniform; ++dx)
          for (int k = 0; k < 3; ++k)
            if (Want[((y + dy) * 320 + x + dx) * 3 + k] != c[k]) uniform = false;
      if (!uniform) continue;
      ++Checked;
      const int wx = 2 * x + 1, wy = static_cast<int>((y + 0.5) * 480 / 200);
      const std::uint8_t* g = &Got[(wy * 640 + wx) * 3];
      for (int k = 0; k < 3; ++k)
        if (std::abs(g[k] - c[k]) > 3) {
          ++Differ;
          break;
        }
    }
}

// Runs the script Dir/drive.sh in Dir on a private 800x600 server, Xvfb's files kept in Dir.
// False with Why when the server or the script fails; the program's own exit is the script's
// to record.
inline bool Drive(const std::string& Dir, std::string& Why) {
  Xvfb x;
  if (!x.Start(Dir + "/", Why, "800x600x24")) return false;
  const std::string cmd = "cd '" + Dir + "' && " + x.Env() + "sh ./drive.sh '" + Dir + "' >drive.log 2>&1";
  const int status = std::system(cmd.c_str());
  x.Stop();
  if (status != 0) Why = "the X session failed";
  return status == 0;
}

}  // namespace XvfbTest
