// The program Zemlor: the units' start-up with the editor's copies, then Init, Run and Done.
#include "editor/zemlor.h"
#include "platform/platform.h"
#include "runtime/rtl.h"

int main(int argc, char** argv) {
  Rtl::Startup(argc, argv, "zemlor", "[MAP]");
  Platform::CatchClose(true);  // closing the window asks about unsaved changes, as "Выход" does
  Zemlor::StartUnits();
  Zemlor::Init();
  Zemlor::Run();
  Zemlor::Done();
  Rtl::Halt(0);
}
