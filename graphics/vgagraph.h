// VGAGraph: the 640x480 16-colour screen of the menus, dialogs and editors. Drawing goes into
// four bit planes in memory laid out as the planar display shows them (80 bytes a row, bit 7 the
// leftmost pixel, plane i bit i of the colour); OutBuffer copies them band by band.
// Also the 8x8 font with colour escapes and slant, the software mouse cursor and the BMP shot.
#pragma once

#include <array>
#include <string_view>

#include "graphics/colgraph.h"  // TText, the font table type
#include "runtime/rtl.h"

namespace VGAGraph {

using Rtl::Byte;
using Rtl::Integer;
using Rtl::Longint;
using Rtl::Word;
using TText = ColGraph::TText;

// ---------------------------------------------------------------------------------------------
// Constants and types.
constexpr Byte VGA_640X200 = 14;
constexpr Byte VGA_640X350 = 16;
constexpr Byte VGA_640X480 = 18;
constexpr Word CharsSize = 2048;

using TLayer = Byte[38400];        // one bit plane of the 480-row mode
using PLayer = Byte*;              // points to a plane's first byte (VideoSize bytes)
using TScreenBuffer = PLayer[4];   // planes 0..3
using TCharTable = ColGraph::TCharTable;
using PCharTable = TCharTable*;

// ---------------------------------------------------------------------------------------------
// Unit state.
extern TScreenBuffer Buffer;   // pixel (x, y): bit 7 - (x and 7) of byte y*80 + x shr 3
extern Word VideoSize;         // bytes per plane: 16000, 28000 or 38400
extern Byte GraphMode;
extern Byte StartMode;
extern Word MaxX, GetMaxX;     // 639
extern Word MaxY, GetMaxY;     // 199, 349 or 479
extern Word MemX;              // 79
extern Integer WinMinX, WinMinY, WinMaxX, WinMaxY;  // window of PutPixel, GetPixel, WinPutPixel
extern bool Italic;
extern PCharTable Chars;
extern Byte RPal[16], GPal[16], BPal[16];  // current colours 0..15 (0..63 each)
extern Byte EGANum[16];        // the palette register that shows colour c
extern Byte AndMouse[32], OrMouse[32];  // cursor masks, 16 rows of two bytes
extern bool MouseColors[4];    // cursor colour by plane
extern Byte Buf[256], Buf2[256];  // save areas under the cursor: plane*64 + row*4 + byte

// Sets the unit's state to the program's start values (a screen left open is released first).
void UnitInit();

// ---------------------------------------------------------------------------------------------
// Routines.
void InitGraph(Byte Mode);  // memory check ("Не хватает памяти..." and exit code 203), mode, planes, font, cursor
void CloseGraph();
void ReadCharTable(TText FileName);
void SetRGB(Byte Number, Byte R, Byte G, Byte B);  // Number: one of the EGANum registers
void ClearBuffer();
void OutBuffer(Word Count);  // in Count bands from the top
void OutRows(Integer FirstRow, Integer LastRow);  // only these rows (clipped to the screen), as OutBuffer shows them
void NormWin();

void PutPixel(Integer X, Integer Y, Byte Color);     // inside the window (inclusive)
Byte GetPixel(Integer X, Integer Y);                 // 0 outside the window
void WinPutPixel(Integer X, Integer Y, Byte Color);  // strictly inside the window
void FillOfsPixel(Integer X, Integer Y, Byte Mask, Byte Color);
void VertLine(Integer X, Integer Y1, Integer Y2, Byte Color);
void HorLine(Integer X1, Integer X2, Integer Y, Byte Color);
void Line(Integer X1, Integer Y1, Integer X2, Integer Y2, Byte Color);
// Line between 32-bit ends: the pixels of the same Bresenham walk that lie strictly inside the
// window, found without walking the rest (ends within 16 bits give Line's own pixels).
void LongLine(Longint X1, Longint Y1, Longint X2, Longint Y2, Byte Color);
// Many lines, one after another, each painted as LongLine paints it; in a batch that holds the
// window the lines seen whole are set up together before any is walked (a map's thousands of
// short lines).
struct TLongLine {
  Longint X1, Y1, X2, Y2;
  Byte Color;
};
void LongLines(const TLongLine* Lines, int Count);
void ExLine(long double X1, long double Y1, long double X2, long double Y2, Byte Color);
void Rectangle(Integer X1, Integer Y1, Integer X2, Integer Y2, Byte Color);
void Bar(Integer X1, Integer Y1, Integer X2, Integer Y2, Byte Color);
void Circle(Integer X, Integer Y, Integer R, Byte Color);

void OutTextXY(Integer X, Integer Y, TText Text, Byte Color);
void MidTextXY(Integer X, Integer Y, TText Text, Byte Color);
void COutTextXY(Integer X, Integer Y, TText Text, Byte Color);
void CMidTextXY(Integer X, Integer Y, TText Text, Byte Color);
void DownTextXY(Integer X, Integer Y, TText Text, Byte Color);
Integer TextWidth(TText Text);

void GetBuf(Integer X, Integer Y);
void PutBuf(Integer X, Integer Y);
void GetBuf2(Integer X, Integer Y);
void PutBuf2(Integer X, Integer Y);
void PutMouse(Integer X, Integer Y);
void ReadMouse(TText FileName);  // empty name: the built-in arrow
void SetMouseColor(Byte Color);

bool BufferToBmp256(TText FileName);  // 640x480 8-bit BMP, safe save; false when not written whole

// A batch of drawing: from BeginBatch to EndBatch, what is painted inside the rectangle (widened
// to whole bytes, cut to the screen) is kept one byte a pixel and put into the planes at the
// end, with the same result as painting it directly; much faster for many lines. Reading the
// planes through this unit (pixels, the cursor's areas, showing, saving) ends the batch first;
// code that reads Buffer itself must end it. Fill 0..15: the batch starts with
// Bar(X1, Y1, X2, Y2, Fill), cheaper than painting it.
void BeginBatch(Integer X1, Integer Y1, Integer X2, Integer Y2, Integer Fill = -1);
void EndBatch();

}  // namespace VGAGraph
