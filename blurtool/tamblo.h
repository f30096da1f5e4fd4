// The main module of the blur tool: its globals, the file hooks of the dialogs, the full-screen
// view, the blur with its progress box, the main screen and what its buttons do.
#pragma once

#include "controls/vgactrls.h"
#include "pictures/pictures.h"
#include "runtime/rtl.h"

namespace Tamblo {

extern Pictures::PPicture P;      // the picture being edited
extern Pictures::PPicture BackP;  // the picture as it was before the last blur
extern Rtl::String FileName;      // the current file ('' when none)
extern Rtl::String Path;          // the folder in which the file dialogs start
extern Rtl::Longint T;            // tick at which the current pass began
extern Rtl::Longint M1, M2;       // free heap at start-up and at shut-down

// The controls of the main screen.
extern VGACtrls::TButton btOpen, btSave, btSaveAs, btWater, btPreview, btBack, btExit;
extern VGACtrls::TTrackBar tbStg, tbR;
extern VGACtrls::TCheckBox cbTor, cbShow;
extern Rtl::Boolean CanClose;

// File hooks: load into P, write P, empty P, P unchanged against the file.
Rtl::Boolean POpen(Rtl::String& Name);
Rtl::Boolean PSave(Rtl::String& Name);
Rtl::Boolean PNew(Rtl::String& Name);
Rtl::Boolean PEquals(Rtl::String& Name);

// P full-screen on the 256-colour screen until Esc; the 16-colour screen comes back after.
void Preview();
// Blurs P with radius R_ and strength S (0 < S <= 1), showing the progress box.
void Water(Rtl::Longint R_, double S);
// The progress bar and percentage of the blur's box after column X of W, shown at once.
void ShowProgress(Rtl::Longint X, Rtl::Longint W);

// The units' own start values, with the blur tool's copies of the units.
void StartUnits();
void Init();
void SetUpControls();  // the controls with their start values
void Screen();         // redraws the main screen
void NextFocus();      // Tab
void DoOpen();
void DoSave();
void DoSaveAs();
void DoPreview();
void DoBlur();
void DoBack();
void DoExit();
void Run();
void Done();

}  // namespace Tamblo
