// ColGraph: the 320x200 256-colour frame buffer. Everything is drawn into an off-screen buffer
// (one palette index per pixel, row-major) and OutBuffer shows the whole frame in one copy.
// Also the copy of the hardware palette, the shading table of the textured walls, the 8x8 font
// and the BMP screenshot.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "runtime/rtl.h"

namespace ColGraph {

using Rtl::Byte;
using Rtl::Integer;
using Rtl::Longint;
using Rtl::Word;

// A text or file-name argument: any of the system's strings (CP866 bytes). At most 255
// characters count, as with the original string type.
struct TText {
  std::string_view V;
  TText(std::string_view v) : V(v.size() > 255 ? v.substr(0, 255) : v) {}
  TText(const char* z) : TText(std::string_view(z)) {}
  TText(const std::string& s) : TText(std::string_view(s)) {}
  template <unsigned Cap>
  TText(const Rtl::PStr<Cap>& p) : V(p.View()) {}
  template <std::size_t N>
  TText(const Rtl::Cp866Text<N>& t) : TText(t.View()) {}
};

// ---------------------------------------------------------------------------------------------
// Types and constants.
constexpr Word CharsSize = 2048;
constexpr Word ScreenBytes = 64000;  // 320 x 200

using TLayer = Byte[ScreenBytes + 16];  // the frame buffer with its 16 spare bytes
using PLayer = Byte*;          // points to the buffer's first byte: pixel (x, y) at y*320 + x
using TScreenBuffer = PLayer;
// The 8x8 font: glyph c, row r (0 = top); bit 7 of a row is its leftmost pixel.
using TCharTable = std::array<std::array<Byte, 8>, 256>;
using PCharTable = TCharTable*;

struct TRGB {
  Byte R, G, B;  // 0..63
};

// ---------------------------------------------------------------------------------------------
// Which program's copy runs. The blur tool's copy clips PutPixel to the screen instead of the
// window, checks for VideoSize + 2048 bytes and allocates the buffer without spare bytes.
extern Rtl::TProgram Copy;

// Unit state.
extern PLayer Buffer;                   // valid between InitGraph and CloseGraph
extern TRGB Palette[256];               // the colours last given to the hardware entries
extern Byte Dark[256][32];              // Dark[c][s]: colour c at shade level s (filled by the game)
extern Integer WMinX, WMinY, WMaxX, WMaxY;  // PutPixel's window, inclusive
extern Word GetMaxX, GetMaxY;           // 319, 199
extern Word MaxX, MaxY;                 // screen bounds of the clipping runs
extern Word VideoSize;                  // 64000
extern Byte StartMode;                  // display mode before InitGraph
extern PCharTable Chars;                // the font, valid between InitGraph and CloseGraph

// Sets the unit's state to the program's start values (Copy is left as it is; a graph left
// open by a previous test is released first).
void UnitInit();

// ---------------------------------------------------------------------------------------------
// Routines.
Longint HRound(double x);  // ceiling
Longint LRound(double x);  // floor

// Memory check ("Не хватает памяти..." and exit code 203), 320x200 mode, buffer, font.
void InitGraph();
void CloseGraph();
void ReadCharTable(TText FileName);
void SetRGB(Byte Number, Byte R, Byte G, Byte B);
void ClearBuffer();
void OutBuffer();

void PutPixel(Integer X, Integer Y, Byte Color);       // clipped to the window
Byte GetPixel(Integer X, Integer Y);                   // 0 outside the screen
void VertLine(Integer X, Integer Y1, Integer Y2, Byte Color);  // clipped to the screen
void HorLine(Integer X1, Integer X2, Integer Y, Byte Color);   // clipped to the screen
// One textured, shaded wall column: rows Y1..Y2 show Repeats copies of a column of 2^Pow2
// texels, each through Dark[...][Shade]; rows above TopClip and below BottomClip are skipped.
void TexturedVertLine(Integer X, Longint Y1, Longint Y2, Word Pow2, Word Repeats, Byte Shade,
                      Longint TopClip, Longint BottomClip, const Byte* Texels);
void Line(Integer X1, Integer Y1, Integer X2, Integer Y2, Byte Color);
void ExLine(double X1, double Y1, double X2, double Y2, Byte Color);
void FastRectangle(Integer X1, Integer Y1, Integer X2, Integer Y2, Byte Color);
// Filled rectangle without clipping: the caller keeps it on the screen (checked in debug builds).
void FastBar(Integer X1, Integer Y1, Integer X2, Integer Y2, Byte Color);
void Circle(Integer X, Integer Y, Integer R, Byte Color);
void Ellipse(Integer X, Integer Y, Integer Rx, Integer Ry, Byte Color);
void FillPie(double X, double Y, double R1, double R2, double A1, double A2, Byte Color);
// The run time's Sin and Cos of A; the values of angles met before are kept (dials and ring
// sectors meet the same marks every frame), keyed by the angle's exact bits.
void KeptSinCos(double A, double& S, double& C);

void OutTextXY(Integer X, Integer Y, TText Text, Byte Color);
void MidTextXY(Integer X, Integer Y, TText Text, Byte Color);
void COutTextXY(Integer X, Integer Y, TText Text, Byte Color);  // #0 c: colour escapes

void OutDigitXY(Integer X, Integer Y, Integer Digit, Byte Color);  // 3x5 digit
void MidNumberXY(Integer X, Integer Y, Longint N, Byte Color);     // right-aligned at X
void OutNumberXY(Integer X, Integer Y, Longint N, Byte Width, Byte Color);  // zero-filled

// The buffer as a 320x240 8-bit BMP (rows stretched to square pixels), through the safe save;
// false when it could not be written whole (the old file of that name is kept).
bool ScreenToBMP256(TText FileName);

}  // namespace ColGraph
