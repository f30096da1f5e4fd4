// Message box, file dialogs, the document workflow, the help viewer and the path helpers.
#include "controls/vgactrls.h"

namespace VGACtrls {

TIOFunction WriteFile = nullptr;
TIOFunction LoadFile = nullptr;
TIOFunction NewFile = nullptr;
TIOFunction EqualFile = nullptr;
Rtl::PStr<3> StandDim;
TShortString FN;
Boolean IsDrive[26] = {};
Boolean WasDsk = false;

void DialogsInit() {
  FN = "";
  for (auto& d : IsDrive) d = false;
  WasDsk = false;
}

}  // namespace VGACtrls
