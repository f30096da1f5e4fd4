// The two fixed palettes and the full-screen preview of a picture file.
#include "controls/vgactrls.h"
#include "graphics/colgraph.h"
#include "pictures/pictures.h"
#include "platform/platform.h"

namespace Pictures {

// Computes palettes from the bit fields of a pixel code: bits 0-2 are red, 3-5 green and 6-7 blue,
// so code 255 gives 63, 63, 63 in 8x8x4. Filling ColGraph::Palette alone does not change the
// display; SetAllPalette sends it there. Preview fills the palette before loading, because the
// loader translates file colours to it, then scales and draws the picture.
void SetPalette8x8x4() {
  for (int i = 0; i < 256; ++i) {
    const Byte R = static_cast<Byte>(9 * (i & 7)), G = static_cast<Byte>(9 * ((i >> 3) & 7)),
               B = static_cast<Byte>(21 * (i >> 6));
    if (Copy == Rtl::TProgram::BlurTool) {
      ColGraph::SetRGB(static_cast<Byte>(i), R, G, B);
    } else {
      ColGraph::Palette[i].R = R;
      ColGraph::Palette[i].G = G;
      ColGraph::Palette[i].B = B;
    }
  }
}

void SetPalette7x7x4() {
  for (int i = 0; i < 256; ++i) {
    // Field 6 is already full brightness, matching the codes Picture8to7 yields; a field of 7
    // would give 74.
    ColGraph::Palette[i].R = static_cast<Byte>(Rtl::Round(63.0 * (i & 7) / 6));
    ColGraph::Palette[i].G = static_cast<Byte>(Rtl::Round(63.0 * ((i >> 3) & 7) / 6));
    ColGraph::Palette[i].B = static_cast<Byte>(21 * (i >> 6));
  }
}

void SetAllPalette() {
  for (int i = 0; i < 256; ++i) {
    const ColGraph::TRGB C = ColGraph::Palette[i];
    ColGraph::SetRGB(static_cast<Byte>(i), C.R, C.G, C.B);
  }
}

void Preview(const Rtl::String& FileName) {
  SetPalette8x8x4();
  PPicture P = nullptr;
  if (LoadPicture(P, FileName)) {
    ColGraph::InitGraph();
    ColGraph::ClearBuffer();
    SetAllPalette();
    const Longint X = P->X, Y = P->Y;
    if (X * Y > 0) {
      // Fits the picture into 320 by 190, above the text line, keeping sx at 6/5 of sy. A 64x64
      // picture starts at 5 and 2.97, so sx drops to 3.56 and it is drawn 228 by 190.
      double sx = 320.0 / X, sy = 190.0 / Y;
      if (sy * 6 / 5 >= sx)
        sy = sx * 5 / 6;
      else
        sx = sy * 6 / 5;
      const Longint W = Rtl::Round(X * sx), H = Rtl::Round(Y * sy);
      for (Longint i = 0; i < W; ++i) {
        // Each screen pixel looks up its source, so enlarging leaves no gaps; the clamp keeps the
        // index inside the picture.
        Longint Col = Rtl::Trunc(i / sx);
        if (Col > X - 1) Col = X - 1;
        for (Longint j = 0; j < H; ++j) {
          Longint Row = Rtl::Trunc(j / sy);
          if (Row > Y - 1) Row = Y - 1;
          ColGraph::PutPixel(static_cast<Rtl::Integer>(160 - (W >> 1) + i),
                             static_cast<Rtl::Integer>(95 - (H >> 1) + j), P->Items[Row + Col * Y]);
        }
      }
    }
    Rtl::String Text;
    Text += Rtl::Char(0);
    Text += Rtl::Char(255);
    Text += P->Name;
    Text += "   ";
    Text += Rtl::Char(0);
    Text += Rtl::Char(152);
    Text += "ESC";
    Text += Rtl::Char(0);
    Text += Rtl::Char(255);
    Text += Rtl::CP(" - выход");
    ColGraph::COutTextXY(2, 191, Text, 255);
    ColGraph::OutBuffer();
    do {
      Platform::WaitTickChange(Platform::Ticks());
      VGACtrls::GetInputState();
    } while (VGACtrls::Key != VGACtrls::kEsc && !VGACtrls::CloseWanted);  // closing the window ends it as Esc
    ColGraph::CloseGraph();
  }
  // Also needed after a failed load, which leaves the record to the caller.
  FreePicture(P);
}

}  // namespace Pictures
