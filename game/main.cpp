// The program Vorkat: the units' start-up with the game's copies, then Init, Run and Done.
#include "game/vorkat.h"
#include "runtime/rtl.h"

int main(int argc, char** argv) {
  Rtl::Startup(argc, argv, "vorkat");
  Vorkat::StartUnits();
  Vorkat::Init();
  Vorkat::Run();
  Vorkat::Done();
  Rtl::Halt(0);
}
