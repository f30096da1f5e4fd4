// The program Tamblo: the units' start-up with the blur tool's copies, then Init, Run and Done.
#include "blurtool/tamblo.h"
#include "platform/platform.h"
#include "runtime/rtl.h"

int main(int argc, char** argv) {
  Rtl::Startup(argc, argv, "tamblo");
  Platform::CatchClose(true);  // closing the window asks about unsaved changes, as "Выход" does
  Tamblo::StartUnits();
  Tamblo::Init();
  Tamblo::Run();
  Tamblo::Done();
  Rtl::Halt(0);
}
