// raceview: see raceview.h. Headless unless --show asks for the window.
#include <cstring>
#include <vector>

#include "platform/platform.h"
#include "tools/raceview/raceview.h"

int main(int argc, char** argv) {
  bool Show = false;
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--show") == 0) Show = true;
  std::vector<char*> Argv(argv, argv + argc);
  static char Headless[] = "--headless", Empty[] = "/dev/null";
  if (!Show) Argv.insert(Argv.begin() + 1, {Headless, Empty});
  std::vector<std::string> Args = Platform::Init(static_cast<int>(Argv.size()), Argv.data(), "raceview");
  // Headless: the session never runs out (the tool does not wait for a script).
  if (!Show) Platform::InitHeadless("", false);
  return RaceView::Main(Args);
}
