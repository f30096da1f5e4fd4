// Tamblo: softens 256-colour BMP pictures. One screen on the 16-colour display: open, save,
// strength and radius, torus, blur with its progress box, full-screen preview on the 256-colour
// screen, undo of the last blur.
#include "blurtool/tamblo.h"

#include "blurtool/blur.h"
#include "controls/vgactrls.h"
#include "graphics/colgraph.h"
#include "graphics/vgagraph.h"
#include "pictures/pictures.h"
#include "platform/platform.h"
#include "runtime/rtl.h"

namespace Tamblo {

using Pictures::PPicture;
using Rtl::Byte;
using Rtl::CP;
using Rtl::Longint;
using Rtl::String;
using namespace VGACtrls;

// Runs the blur tool's screen around two picture records: P, which is shown, blurred and saved,
// and BackP, which holds the state for undo. Run polls input and passes at most one button action
// per pass to a Do function; these work on P and then redraw through Screen. The file dialogs
// reach P through the hooks that Init installs, so StartUnits and Init must come before Run, and
// Done after it. Leaving the loop depends on CanClose, which DoExit sets and Screen clears.
PPicture P = nullptr;      // the picture being edited
PPicture BackP = nullptr;  // the picture as it was before the last blur
String FileName;           // the current file ('' when none)
String Path;               // the folder in which the file dialogs start
Longint T = 0;             // tick at which the current pass began
Longint M1 = 0, M2 = 0;    // free heap at start-up and at shut-down

// The controls of the main screen.
TButton btOpen, btSave, btSaveAs, btWater, btPreview, btBack, btExit;
TTrackBar tbStg, tbR;
TCheckBox cbTor, cbShow;
Rtl::Boolean CanClose = false;

namespace {

String Cat(std::string_view a, std::string_view b) { return String(std::string(a) + std::string(b)); }

// A caption whose hot key is shown in brackets in colour 14.
TShortString Hot(std::string_view Before, std::string_view KeyName) {
  // The codes are appended one character at a time because a literal holding a zero byte would end
  // there when added to the string.
  std::string s(Before);
  s += '(';
  s += '\0';
  s += '\x0E';
  s += KeyName;
  s += '\0';
  s += '\x11';
  s += ')';
  return TShortString(s);
}

void SetRect(TRect& R, Rtl::Integer X1, Rtl::Integer Y1, Rtl::Integer X2, Rtl::Integer Y2, bool Enabled) {
  R.Enabled = Enabled;
  R.X1 = X1;
  R.Y1 = Y1;
  R.X2 = X2;
  R.Y2 = Y2;
}

// The screen colours 0, 7, 6 and 14.
void SetColours() {
  // Components run from 0 to 63. Registers 20 and 62 are where the standard 16-colour mapping
  // keeps colours 6 and 14. Both places that enter the 640x480 mode call this afterwards, so the
  // tool's colours return after a preview.
  VGAGraph::SetRGB(0, 16, 20, 20);
  VGAGraph::SetRGB(7, 0, 0, 0);
  VGAGraph::SetRGB(20, 40, 48, 48);
  VGAGraph::SetRGB(62, 52, 63, 63);
}

void NoPicture() { Answer(String(CP("Нет картинки!")), qOK, 200); }

// The order matters: P is tested for null before Valid is read. A record without a file name does
// not count as a picture.
bool HavePicture() { return FileName.Length() != 0 && P != nullptr && P->Valid; }

}  // namespace

// ---------------------------------------------------------------------------------------------
// File hooks of the dialogs.

Rtl::Boolean POpen(String& Name) {
  // The old picture is released before the new one is read, so the two never take up memory
  // together. The price is that a failed load cannot bring the old one back.
  Pictures::FreePicture(P);
  return Pictures::LoadPicture(P, Name);
}

Rtl::Boolean PSave(String& Name) { return Pictures::SavePicture(P, Name); }

// Called after a failed load: the record and any pixel block of that load are released, so
// nothing of it is lost from the heap.
Rtl::Boolean PNew(String&) {
  Pictures::FreePicture(P);
  P = Pictures::NewPicture();
  return true;
}

Rtl::Boolean PEquals(String& Name) {
  // Without a valid picture there is nothing to lose, so it counts as unchanged.
  if (P == nullptr || !P->Valid) return true;
  PPicture Tmp = nullptr;
  Rtl::Boolean Result = false;
  // The file is read into a second record and compared with P. A file that cannot be loaded counts
  // as different, and Tmp is released either way.
  if (Pictures::LoadPicture(Tmp, Name)) Result = Pictures::EqualPict(P, Tmp);
  Pictures::FreePicture(Tmp);
  return Result;
}

// ---------------------------------------------------------------------------------------------
// Full-screen view of P on the 256-colour screen until Esc.
void Preview() {
  // The 16-colour mode is left before the 256-colour one starts. It is entered again at the end
  // even if there was no picture to show, but its contents are not redrawn here: callers follow up
  // with Screen.
  VGAGraph::CloseGraph();
  if (P != nullptr && P->Valid) {
    ColGraph::InitGraph();
    ColGraph::ClearBuffer();
    Pictures::SetPalette8x8x4();
    const Longint W = P->X, H = P->Y;
    // Keeps an empty picture away from the divisions by W and H.
    if (W * H > 0) {
      // Fits the picture into 320x190, leaving the bottom rows for the text. Pixels of a 320x200
      // screen are 6/5 as tall as wide, so sx must be 6/5 of sy. For 100x100, sx = 3.2 and sy =
      // 1.9; 1.9 * 6/5 = 2.28 is below 3.2, so sx becomes 2.28 and the view is 228x190.
      double sx = 320.0 / W, sy = 190.0 / H;
      if (sy * 6 / 5 >= sx)
        sy = sx * 5 / 6;
      else
        sx = sy * 6 / 5;
      const Longint Wd = Rtl::Round(W * sx), Hd = Rtl::Round(H * sy);
      for (Longint i = 0; i < Wd; ++i)
        for (Longint j = 0; j < Hd; ++j) {
          // Goes from screen to picture, taking the nearest source pixel towards zero, so
          // enlarging leaves no gaps. Rounding Wd or Hd up is what could push the index past the
          // last pixel.
          Longint px = Rtl::Trunc(i / sx), py = Rtl::Trunc(j / sy);
          if (px > W - 1) px = W - 1;  // never beyond the picture
          if (py > H - 1) py = H - 1;
          // Centres the view on (160, 95): a width of 228 starts at 160 - 114 = 46.
          ColGraph::PutPixel(static_cast<Rtl::Integer>(160 - (Wd >> 1) + i),
                             static_cast<Rtl::Integer>(95 - (Hd >> 1) + j), P->Items[px * H + py]);
        }
    }
    std::string Text;
    Text += '\0';
    Text += '\xFF';
    Text += P->Name.View();
    Text += "   ";
    Text += '\0';
    Text += static_cast<char>(152);
    Text += "ESC";
    Text += '\0';
    Text += '\xFF';
    Text += CP(" - выход").View();
    ColGraph::COutTextXY(2, 191, std::string_view(Text), 255);
    ColGraph::OutBuffer();
    do {
      GetInputState();
      // Sleeps until the next tick instead of spinning, but not once the view is to end.
      // CloseWanted is not cleared here, so Run can still act on it.
      if (Key != kEsc && !CloseWanted) Platform::WaitTickChange(Platform::Ticks());
    } while (Key != kEsc && !CloseWanted);
    ColGraph::CloseGraph();
  }
  VGAGraph::InitGraph(VGAGraph::VGA_640X480);
  SetColours();
}

// ---------------------------------------------------------------------------------------------
// The blur of P with radius R_ and strength S, with its progress box.
void ShowProgress(Longint X, Longint W) {
  const Longint p = BlurProgress(X, W);
  VGAGraph::Bar(220, 240, 419, 257, 0);
  VGAGraph::Bar(220, 240, static_cast<Rtl::Integer>(220 + p), 257, 15);
  // Turns the 0..199 width into a percentage: 199 gives 100, 100 gives 50 and 0 gives 0.
  VGAGraph::MidTextXY(320, 243, Cat(Rtl::IntToStr((p + 1) / 2).View(), "%"), 14);
  VGAGraph::OutBuffer(VGAGraph::GetMaxY);
}

namespace {

// BlurFast makes this call on the thread that called it, so the worker threads never draw. Ctx
// points to the picture's width.
void ColumnDone(void* Ctx, Longint X) { ShowProgress(X, *static_cast<const Longint*>(Ctx)); }

}  // namespace

// P must hold a picture. The blur reads from the temporary copy P2 and overwrites P in place;
// keeping an undo copy is left to the caller.
void Water(Longint R_, double S) {
  PPicture P2 = Pictures::NewPicture();
  Pictures::CopyPict(P, P2);
  VGAGraph::Rectangle(217, 215, 422, 265, 15);
  VGAGraph::Bar(218, 216, 421, 264, 0);
  VGAGraph::MidTextXY(320, 230, String(CP("подождите...")), 15);
  TBlurArgs A;
  A.Src = P2->Items;
  A.Dst = P->Items;
  A.W = P->X;
  A.H = P->Y;
  A.R_ = R_;
  A.S = S;
  A.Tor = cbTor.Checked;
  Longint W = A.W;
  // BlurFast joins its threads before it returns, so the local W stays valid for the callback and
  // P2 can be freed right after.
  if (A.Src != nullptr && A.Dst != nullptr) BlurFast(A, ColumnDone, &W);
  Pictures::FreePicture(P2);
}

// ---------------------------------------------------------------------------------------------
// Start-up, main loop, shut-down.

void StartUnits() {
  VGACtrls::UnitInit();
  ColGraph::UnitInit();
  VGAGraph::UnitInit();
  Pictures::UnitInit();
  // Set after the UnitInit calls, so that no start value assigned there can replace it.
  VGACtrls::Copy = Rtl::TProgram::BlurTool;
  ColGraph::Copy = Rtl::TProgram::BlurTool;
  Pictures::Copy = Rtl::TProgram::BlurTool;
}

void Init() {
  // Measured before the graphics mode and the two picture records exist; Done measures again once
  // they are released, so the two figures can be compared.
  M1 = Rtl::MemAvail();
  VGAGraph::InitGraph(VGAGraph::VGA_640X480);
  VGAGraph::ClearBuffer();
  StandDim = "bmp";
  Path = Rtl::ParamStr(0);
  {
    // Keeps everything up to the last backslash: C:\T\A.EXE is cut at 5 and gives C:\T\. With no
    // backslash the path becomes empty.
    int cut = 0;
    for (int i = Path.Length(); i >= 1; --i)
      if (Path[i] == '\\') {
        cut = i;
        break;
      }
    Path.SetLength(static_cast<Byte>(cut));
  }
  FileName = "";
  P = Pictures::NewPicture();
  BackP = Pictures::NewPicture();
  WriteFile = PSave;
  LoadFile = POpen;
  NewFile = PNew;
  EqualFile = PEquals;
  SetColours();
  VGAGraph::SetMouseColor(6);
  DblClTime = 6;
  MouseZone(0, 0, 639, 479);
  Mx = 320;
  My = 240;
  SetMouseXY();
  // Spreads the 3-bit red and green and the 2-bit blue over 0..63, since 9 * 7 and 21 * 3 are both
  // 63. Code 0x25 has red 5, green 4 and blue 0, which gives 45, 36, 0.
  for (int i = 0; i < 256; ++i)
    ColGraph::Palette[i] = {static_cast<Byte>(9 * (i & 7)), static_cast<Byte>(9 * ((i >> 3) & 7)),
                            static_cast<Byte>(21 * (i >> 6))};
}

void Screen() {
  // These four buttons follow the state of P at each redraw. btBack is left alone here, because
  // only DoOpen, DoBlur and DoBack know whether an undo is available.
  const bool Valid = P != nullptr && P->Valid;
  btSave.Rect.Enabled = Valid;
  btSaveAs.Rect.Enabled = Valid;
  btWater.Rect.Enabled = Valid;
  btPreview.Rect.Enabled = Valid;
  HotKeys.reset();
  DefKeys = 0;
  VGAGraph::ClearBuffer();
  VGAGraph::Rectangle(10, 10, 629, 469, 15);
  VGAGraph::Bar(11, 11, 628, 468, 0);
  VGAGraph::Rectangle(12, 12, 627, 467, 15);
  const String Caption = DirToCaptionWithNew(FileName, 40);
  // Blanks the frame behind the caption, allowing 8 pixels a character and a margin of 2 on both
  // sides of the text.
  VGAGraph::Bar(20, 9, static_cast<Rtl::Integer>(8 * Caption.Length() + 24), 19, 0);
  VGAGraph::OutTextXY(22, 8, Caption, 15);
  ShowButton(btOpen);
  ShowButton(btSave);
  ShowButton(btSaveAs);
  ShowButton(btWater);
  ShowButton(btPreview);
  ShowButton(btBack);
  ShowButton(btExit);
  VGAGraph::OutTextXY(tbStg.Rect.X1 + 10, tbStg.Rect.Y1 - 10, String(CP("сила:")), 14);
  ShowTrackBar(tbStg, true);
  VGAGraph::OutTextXY(tbR.Rect.X1 + 10, tbR.Rect.Y1 - 10, String(CP("радиус:")), 14);
  ShowTrackBar(tbR, true);
  ShowBox(cbTor);
  ShowBox(cbShow);
  VGAGraph::OutTextXY(18, 425, String(CP("Эта программа \"размывает\" картинки.")), 15);
  VGAGraph::OutTextXY(
      18, 435, String(CP("Работает только с 256-цветными bmp-файлами размером не более 65534 пикселей!")), 15);
  VGAGraph::OutTextXY(18, 445, String(CP("С 16-цветными и 24-разрядными файлами она не работает!")), 15);
  // Any redraw cancels a pending exit, so Screen must not run after DoExit has decided to leave.
  CanClose = false;
}

void SetUpControls() {
  // Assigning an empty value resets each control first, so only fields that differ from the
  // defaults are set below.
  btOpen = {};
  btOpen.Caption = Hot(CP("Открыть... ").View(), "F3");
  btOpen.HotKey = skF3;
  SetRect(btOpen.Rect, 200, 50, 439, 70, true);
  btSave = {};
  btSave.Caption = Hot(CP("Сохранить ").View(), "F2");
  btSave.HotKey = skF2;
  SetRect(btSave.Rect, 200, 80, 439, 100, false);
  btSaveAs = {};
  btSaveAs.Caption = Hot(CP("Сохранить как... ").View(), "A");
  btSaveAs.HotKey = GetAltKey('A');
  SetRect(btSaveAs.Rect, 200, 110, 439, 130, false);
  tbStg = {};
  // The strength is in percent. A minimum of 10 keeps S above 0, as the blur requires.
  tbStg.Min = 10;
  tbStg.Max = 100;
  tbStg.Position = 40;
  tbStg.Color = 14;
  SetRect(tbStg.Rect, 200, 150, 439, 160, true);
  tbR = {};
  // A minimum of 2 keeps the radius above 0, without which the weight of the centre sample would
  // be infinite.
  tbR.Min = 2;
  tbR.Max = 50;
  tbR.Position = 5;
  tbR.Color = 14;
  SetRect(tbR.Rect, 200, 180, 439, 190, true);
  cbTor = {};
  cbTor.Caption = CP("картинка на торе");
  SetRect(cbTor.Rect, 200, 200, 439, 220, true);
  cbShow = {};
  cbShow.Caption = CP("сразу показать изменения");
  SetRect(cbShow.Rect, 200, 230, 439, 250, true);
  btWater = {};
  btWater.Caption = Hot(CP("Размыть! ").View(), "W");
  btWater.HotKey = GetAltKey('W');
  SetRect(btWater.Rect, 200, 260, 439, 280, false);
  btPreview = {};
  btPreview.Caption = Hot(CP("Просмотр ").View(), "E");
  btPreview.HotKey = GetAltKey('E');
  SetRect(btPreview.Rect, 200, 290, 439, 310, false);
  btBack = {};
  btBack.Caption = Hot(CP("Откат ").View(), "Z");
  btBack.HotKey = GetAltKey('Z');
  SetRect(btBack.Rect, 200, 320, 439, 340, false);
  btExit = {};
  {
    std::string s;
    s += '\0';
    s += '\x0F';
    s += '\x0F';
    s += CP("Выход").View();
    btExit.Caption = TShortString(s);
  }
  btExit.Default = 1;
  SetRect(btExit.Rect, 200, 350, 439, 370, true);
}

// Tab: strength bar -> radius bar -> torus box -> show box -> strength bar.
void NextFocus() {
  if (tbStg.Selected) {
    tbStg.Selected = false;
    ShowTrackBar(tbStg, false);
    tbR.Selected = true;
    ShowTrackBar(tbR, false);
  } else if (tbR.Selected) {
    tbR.Selected = false;
    ShowTrackBar(tbR, false);
    cbTor.Selected = true;
    ShowBox(cbTor);
  } else if (cbTor.Selected) {
    cbTor.Selected = false;
    ShowBox(cbTor);
    cbShow.Selected = true;
    ShowBox(cbShow);
  } else {
    // Also reached when nothing is selected, so the first Tab goes to the strength bar.
    if (cbShow.Selected) {
      cbShow.Selected = false;
      ShowBox(cbShow);
    }
    tbStg.Selected = true;
    ShowTrackBar(tbStg, false);
  }
}

namespace {

void ShowIfWanted() {
  if (cbShow.Checked) Preview();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// What the buttons do.

void DoOpen() {
  TryOpen(FileName, Path);
  // BackP may still hold the picture opened before, which must not be copied over the new one.
  btBack.Rect.Enabled = false;
  if (cbShow.Checked && FileName.Length() != 0 && P != nullptr && P->Valid) Preview();
  Screen();
}

void DoSave() {
  TrySave(FileName, Path);
  Screen();
}

void DoSaveAs() {
  TrySaveAs(FileName, Path);
  Screen();
}

void DoPreview() {
  if (!HavePicture())
    NoPicture();
  else
    Preview();
  Screen();
}

void DoBlur() {
  if (!HavePicture()) {
    NoPicture();
  } else {
    // Must come before Water, which overwrites P's pixels.
    Pictures::CopyPict(P, BackP);
    // Dividing by 100.0 keeps the fraction: position 40 gives S = 0.4.
    Water(tbR.Position, tbStg.Position / 100.0);
    btBack.Rect.Enabled = true;
    ShowIfWanted();
  }
  Screen();
}

void DoBack() {
  if (!HavePicture()) {
    NoPicture();
  } else {
    Pictures::CopyPict(BackP, P);
    // BackP holds one state only, so a second undo would change nothing.
    btBack.Rect.Enabled = false;
    ShowIfWanted();
  }
  Screen();
}

// "Выход", and closing the window: the question about unsaved changes. A close that comes
// while the question is open leaves at once, as "no" would.
void DoExit() {
  // Cleared before the question, so that a value of true afterwards can only mean a new request.
  // TryClose stands first in the condition because CloseWanted has to be read after the dialog
  // ends.
  CloseWanted = false;
  CanClose = TryClose(FileName, Path) || CloseWanted;
  if (!CanClose) Screen();
}

void Run() {
  // The controls need their places and start values before Screen draws them.
  SetUpControls();
  Screen();
  while (!CanClose) {
    T = Platform::Ticks();
    TickedPoll();
    // Handled before the controls, so a close request wins over a button pressed in the same pass;
    // continue then tests CanClose at once.
    if (CloseWanted) {
      DoExit();
      continue;
    }
    if (Key == kTab) NextFocus();
    CheckTrackBar(tbStg);
    CheckTrackBar(tbR);
    CheckBox(cbTor);
    CheckBox(cbShow);
    // The chain stops at the first button clicked, so input from one pass cannot start two
    // actions.
    if (ClickButton(btOpen))
      DoOpen();
    else if (ClickButton(btSave))
      DoSave();
    else if (ClickButton(btSaveAs))
      DoSaveAs();
    else if (ClickButton(btPreview))
      DoPreview();
    else if (ClickButton(btWater))
      DoBlur();
    else if (ClickButton(btBack))
      DoBack();
    else if (ClickButton(btExit))
      DoExit();
  }
}

void Done() {
  Pictures::FreePicture(P);
  Pictures::FreePicture(BackP);
  VGAGraph::CloseGraph();
  M2 = Rtl::MemAvail();
  // Prints both figures only if the free heap has changed since the start.
  if (M2 != M1) Rtl::WriteLn(Cat(Rtl::IntToStr(M1).View(), Cat(" ", Rtl::IntToStr(M2).View()).View()).View());
}

}  // namespace Tamblo
