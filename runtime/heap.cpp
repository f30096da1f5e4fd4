// Heap blocks with accounting: free heap = the nominal heap size minus the live blocks.
#include <cstdlib>
#include <map>

#include "platform/platform.h"
#include "runtime/rtl.h"

namespace Rtl {

namespace {
// Live blocks and their sizes: FreeMem checks a block against it, and the reports count it.
std::map<void*, Longint>& Blocks() {
  static std::map<void*, Longint> b;
  return b;
}
Longint gLive = 0;

[[noreturn]] void RunError(int Code) {
  Platform::Shutdown();
  Platform::ConsoleLine("Runtime error " + std::to_string(Code), true);
  Platform::Exit(Code);
}
}  // namespace

void* GetMem(Longint Size) {
  if (Size < 0 || Size > MemAvail()) RunError(203);  // heap overflow
  // Blocks start zeroed, so a run never depends on what a block held before.
  void* p = std::calloc(1, Size == 0 ? 1 : static_cast<std::size_t>(Size));
  if (!p) RunError(203);
  Blocks()[p] = Size;
  gLive += Size;
  return p;
}

void FreeMem(void* P, Longint Size) {
  if (!P) return;
  auto it = Blocks().find(P);
  if (it == Blocks().end() || it->second != Size) RunError(204);  // invalid pointer operation
  gLive -= it->second;
  Blocks().erase(it);
  std::free(P);
}

Longint MemAvail() {
  Longint free = Platform::HeapSize() - gLive;
  return free < 0 ? 0 : free;
}

Longint MaxAvail() { return MemAvail(); }

}  // namespace Rtl
