// Zemlor: the track editor's main module. The main screen's state and the routines that the
// main screen (zemlor.cpp), the model editor (modeleditor.cpp) and the line and map settings
// dialog (customize.cpp) share are declared here.
#pragma once

#include "controls/vgactrls.h"
#include "runtime/rtl.h"
#include "track/models.h"

namespace Zemlor {

using Rtl::Boolean;
using Rtl::Byte;
using Rtl::Integer;
using Rtl::Longint;
using Rtl::Word;

// =============================================================================================
// The main screen (zemlor.cpp): globals, Run's shared state, Init, Run, Done.


// =============================================================================================
// The model editor (modeleditor.cpp): runs until the user leaves; Index is the list item to
// select at the start (below 0 or not below the model count: none).
void RunModelEditor(Integer Index);

// --- model editor: further declarations below this line --------------------------------------


// =============================================================================================
// The line and map settings dialog (customize.cpp): runs until Exit; SelLine is the line
// under the mouse (-1: none).
void Customize(Integer SelLine);

// --- settings dialog: further declarations below this line -----------------------------------


}  // namespace Zemlor
