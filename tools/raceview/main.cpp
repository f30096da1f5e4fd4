// raceview: see raceview.h. Headless unless --show asks for the window. The platform options
// come first; the tool's own options follow them.
#include <cstring>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "runtime/rtl.h"
#include "tools/raceview/raceview.h"

namespace {

// Platform options and whether they take a value (as Platform::Init knows them).
int PlatformOption(const std::string& A) {
  const std::string n = A.substr(0, A.find('='));
  for (const char* v : {"--headless", "--shots", "--tone-log", "--clock", "--heap", "--scale", "--mouse-speed", "--volume"})
    if (n == v) return A.find('=') == std::string::npos ? 2 : 1;
  for (const char* f : {"--help", "--version", "--fullscreen"})
    if (n == f) return 1;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> Argv = {argv[0]};
  static char Headless[] = "--headless", Empty[] = "/dev/null", End[] = "--";
  int i = 1;
  bool Show = false, OwnHeadless = false;
  for (; i < argc; ++i) {
    const int k = PlatformOption(argv[i]);
    if (k == 0) break;
    OwnHeadless = OwnHeadless || std::strncmp(argv[i], "--headless", 10) == 0;
    for (int j = 0; j < k && i + j < argc; ++j) Argv.push_back(argv[i + j]);
    i += k - 1;
  }
  for (int j = i; j < argc; ++j) Show = Show || std::strcmp(argv[j], "--show") == 0;
  if (!Show && !OwnHeadless) Argv.insert(Argv.begin() + 1, {Headless, Empty});
  Argv.push_back(End);
  Argv.insert(Argv.end(), argv + i, argv + argc);
  // The program's own arguments as the run time holds them (CP866, as file names are).
  Rtl::Startup(static_cast<int>(Argv.size()), Argv.data(), "raceview");
  std::vector<std::string> Args;
  for (int k = 1; k <= Rtl::ParamCount(); ++k) Args.emplace_back(Rtl::ParamStr(k).View());
  // Headless: the session never runs out (the tool does not wait for a script).
  if (!Show && !OwnHeadless) Platform::InitHeadless("", false);
  return RaceView::Main(Args);
}
