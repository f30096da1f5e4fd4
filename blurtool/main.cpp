// The program Tamblo: the units' start-up with the blur tool's copies, then Init, Run and Done.
#include "blurtool/tamblo.h"
#include "controls/vgactrls.h"
#include "graphics/colgraph.h"
#include "graphics/vgagraph.h"
#include "pictures/pictures.h"
#include "runtime/rtl.h"

int main(int argc, char** argv) {
  Rtl::Startup(argc, argv, "tamblo");
  VGACtrls::UnitInit();
  ColGraph::UnitInit();
  VGAGraph::UnitInit();
  Pictures::UnitInit();
  VGACtrls::Copy = Rtl::TProgram::BlurTool;
  ColGraph::Copy = Rtl::TProgram::BlurTool;
  Pictures::Copy = Rtl::TProgram::BlurTool;
  Tamblo::Init();
  Tamblo::Run();
  Tamblo::Done();
  Rtl::Halt(0);
}
