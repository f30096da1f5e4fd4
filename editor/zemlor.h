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
// The editor's state while it runs, and its nested routines (tests and benchmarks use them).
namespace ModelEditor {
extern VGACtrls::TRect rModel;         // the view (195, 30)-(611, 446)
extern VGACtrls::TList lModels;        // one item per library model
extern VGACtrls::TEdit edName;         // the active model's name
extern VGACtrls::TButton btExit, btHelp, btNew, btDel, btImport;
extern VGACtrls::TPoint P;             // where the cursor is drawn
extern Boolean Out;                    // the mouse is over the view and its node is visible
extern Boolean LRect;                  // a left drag pulls the new segment's first node
extern Models::T3DPoint Cur;           // the node of the last right press
extern Integer NMX, NMY;               // the dragged node, clamped to the grid
extern Boolean Is[Models::MaxObjects]; // objects kept while a model is deleted
extern Longint T;                      // tick at which the current pass began
extern Integer Omx, Omy;               // mouse position last drawn
extern Boolean CanClose;               // the user chose Exit
void ModelReshow();  // the view with the node grid and its two status texts
void Screen();       // the editor over the main screen
void OpenModel();    // imports a model from another library
void Cycle();        // the focus between the list and the name edit
// RunModelEditor in its three steps: entry, one pass of the loop (until CanClose), leaving.
void Enter(Integer Index);
void Pass();
void Leave();
}  // namespace ModelEditor


// =============================================================================================
// The line and map settings dialog (customize.cpp): runs until Exit; SelLine is the line
// under the mouse (-1: none).
void Customize(Integer SelLine);

// --- settings dialog: further declarations below this line -----------------------------------
// The dialog's state while it runs, and its nested routines (tests and benchmarks use them).
namespace Settings {
extern VGACtrls::TEdit edX, edY, edDist;  // the line's counts, the radius of Apply
extern VGACtrls::TTrackBar tbR[3], tbG[3], tbB[3];  // floor, borders and frames, arches
extern VGACtrls::TButton btDefTex, btDefY, btDel, btAdd, btSelect, btPreview, btExit, btBomb;
extern VGACtrls::TList ltTextures, ltPictures;  // "на карте:", "файлы:"
extern Integer SelLine;   // the edited line, -1 none
extern Integer Tab_;      // the focused control, -1 none
extern Boolean CanClose;  // Exit was chosen
extern Boolean Was;       // Add found the name or took a slot
void Screen_();  // the dialog over the main screen
void Cycle();    // Tab: the focus to the next control
// Line Index gets texture TxrNum and vertical count CntY, its horizontal count derived.
void ChngLine(Integer Index, Integer CntY, Integer TxrNum);
void Bomb();     // "Применить": the texture and count to every line near the edited one
// Customize in its three steps: opening, one pass of the loop (until CanClose), closing.
void Open(Integer SelLine);
void Pass();
void Close();
}  // namespace Settings


}  // namespace Zemlor
