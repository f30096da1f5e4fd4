// busrun: see busrun.h.
#include "platform/platform.h"
#include "tools/busrun/busrun.h"

int main(int argc, char** argv) {
  // No display: files and the console only.
  Platform::InitHeadless("", false);
  std::vector<std::string> Args(argv + 1, argv + argc);
  return BusRun::Main(Args);
}
