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

using Rtl::Shortint;

extern Longint Memory;          // free heap at start-up, compared at shut-down
extern Rtl::String FileName;    // the current map file ('' for a new, unnamed map)
extern Rtl::String Path;        // the folder in which the file dialogs start
extern Longint T;               // tick at which the last pass of an input loop began

// Run's state, shared with the model editor and the settings dialog.
extern VGACtrls::TRect rMain;   // the plan view (13, 13)-(412, 412)
extern VGACtrls::TRect rMini;   // the minimap (434, 9)-(633, 209)
extern Boolean LSelOb;          // object mode: the object list has the focus
extern Integer RMx, RMy;        // map coordinates under the mouse
extern Integer NMx, NMy;        // screen position of the vertex the mouse snapped to
extern Boolean Shifted;         // the last GetRealMXY snapped onto a vertex
extern Boolean LRect, RRect;    // a left / right drag that began in the plan view goes on
extern Boolean LMiniRect;       // a left drag in the minimap goes on
extern Shortint Tab;            // focused control (-1 none): cbSnap 0 .. lObjects 6
extern double A;                // angle of the spinning snap marker
extern Boolean Customized;      // the settings dialog ran during this pass
// The texture-repeat ratio of the last computation and its inputs: wall length and height in
// metres, texture width and height in pixels; LastName the texture measured ("..": failed).
extern double Quotient, WallX, WallY, TxrX, TxrY;
extern Rtl::String LastName;
extern Boolean CanClose;        // the main loop ends

// The controls of the main screen.
extern VGACtrls::TButton btUp, btLeft, btDown, btRight, btHelp, btExit, btNew, btOpen, btSave, btSaveAs;
extern VGACtrls::TCheckBox cbSnap;
extern VGACtrls::TTrackBar tbScale, tbHe;
extern VGACtrls::TButtonGroup bgTab, bgGrid, bgElement;
extern VGACtrls::TList lObjects;

// The model editor and the settings dialog as the main loop calls them; Init points them at
// RunModelEditor and Customize (tests put recorders there).
extern void (*ModelEditorProc)(Integer Index);
extern void (*CustomizeProc)(Integer SelLine);

// The units' start values with the editor's copies of the units, and the program's own.
void StartUnits();
void Init();
void Run();
void Done();

void InitColors();  // the editor's palette of colours 0, 6, 7, 8, 13, 14, 15
// Quotient for line Map.SelectedLine with the texture file "..\textures\" + Name.
void GetQuotient(const Rtl::String& Name);
// After KeepHeader(true), GetQuotient reads a texture file's header once and keeps it for the
// following calls with that name: Apply of the settings dialog gives one texture to many lines,
// and the file does not change meanwhile. KeepHeader(false) forgets it: every call reads the file.
void KeepHeader(Boolean On);
// The horizontal count for a vertical count CountY at the current Quotient (1..99).
Byte CountXFor(Byte CountY);
// The name in the texture slot, or '' for a number that names no slot.
Rtl::String TextureName(Byte Texture);
void RemakeSnapedLines();  // CountX of every line with a dragged end

void SetUpControls();  // the main screen's controls with their start values
void FillObjects();    // the object list from the model library
void Screen();         // the whole main screen
void BigShow();        // plan view, minimap and status line
void CheckBars();      // object mode and the wall-height bar from the focus and Map
void Cycle();          // Tab: the focus to the next control
void Cross(Integer X, Integer Y);  // the snap marker
void Present();        // the buffer on the display with the marker and the mouse cursor
void Pass();           // one pass of the main loop
void EndRun();         // after the loop: the object list emptied, the groups' buttons released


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
void DeleteSelected();  // "Удалить": the list's model goes, and the map's objects of it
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
