// Pictures: 256-colour pictures in memory, BMP pictures and texture files, the BMP writer,
// the detail levels of textures and the two fixed palettes every picture is drawn with.
// Pixels are stored column by column: the pixel in column x, row r is Items[x * Y + r].
#pragma once

#include "runtime/rtl.h"

namespace Pictures {

using Rtl::Boolean;
using Rtl::Byte;
using Rtl::Longint;
using Rtl::Word;

// One pixel block: at most 65535 bytes (indices 0..65534). PArray points to its first byte.
constexpr Longint ArraySize = 65535;
using TArray = Byte[ArraySize];
using PArray = Byte*;

// The largest picture X * Y: 65534 (65535 in the blur tool's copy).
constexpr Longint MaxPixels = 65534;
constexpr Longint MaxPixelsBlur = 65535;

struct TPicture {
  Longint X = 0;         // width in pixels
  Longint Y = 0;         // height in pixels
  Byte OrdX = 0;         // floor(log2 X), 0 when X <= 1
  Byte OrdY = 0;         // floor(log2 Y), 0 when Y <= 1
  PArray Items = nullptr;            // full-size pixels, X * Y bytes
  PArray Items1[8] = {};             // [0] is Items; [L] is level L (X shr L by Y shr L) or nil
  Boolean Valid = false;             // pixels were read successfully
  Rtl::String Name;      // file name without folder and extension (blur tool: with extension, 12 chars)
};
using PPicture = TPicture*;

// Which program's copy runs (LoadPicture and SetPalette8x8x4 differ in the blur tool's copy).
extern Rtl::TProgram Copy;
// Start values of the unit's state (Copy := Game).
void UnitInit();

// An empty picture record on the heap (X = Y = 0, no pixels, all Items1 nil, Valid false):
// the first step of LoadPicture, and the empty pictures a program starts with. FreePicture releases it.
PPicture NewPicture();
// Allocates a new picture into Picture (the old pointer is not released) and fills it from a
// BMP ("BM") or texture ("TX") file, translating its colours to the current ColGraph::Palette.
// Result = Picture->Valid. On failure the record (and Items, if allocated) belong to the caller.
Boolean LoadPicture(PPicture& Picture, const Rtl::String& FileName);
// A usable texture file ("TX", powers of two); X and Y are meaningful only when true.
Boolean IsTexture(const Rtl::String& FileName, Longint& X, Longint& Y);
// A usable 256-colour BMP (the converter's test; header size and powers of two not checked).
Boolean IsPicture(const Rtl::String& FileName);
// The test of IsPicture on the first 54 bytes of a file (0 past its end) and the file's length, so
// that a program that goes on to read the file opens and reads it only once.
Boolean IsPictureHead(const Byte* Head, Longint Size);
// Releases every pixel block and the record; Picture becomes nil. Nil is ignored.
void FreePicture(PPicture& Picture);
// Recodes level 0 of a valid picture from 8x8x4 to 7x7x4 colour codes.
void Picture8to7(PPicture& Picture);
// Builds levels 1..7 of a valid texture, each from level 0.
void MakePicture(PPicture& Picture);
// Fill ColGraph::Palette (the blur tool's copy of SetPalette8x8x4 also writes each entry with SetRGB).
void SetPalette8x8x4();
void SetPalette7x7x4();
// Writes all 256 entries of ColGraph::Palette to the display, entry 0 first.
void SetAllPalette();
// Shows the picture of a file full-screen on the 256-colour screen until Esc (track editor).
void Preview(const Rtl::String& FileName);
// Writes the picture as a 256-colour BMP with the 8x8x4 palette (blur tool). The file is
// written under a temporary name and renamed over FileName only when complete: false for an
// empty name, a file that cannot be created (a read-only file or a folder in the way) and a
// failed write, and then an older file of that name is left as it was.
Boolean SavePicture(PPicture Picture, const Rtl::String& FileName);
// Makes Dest an independent copy of Source (level 0 only). Nil pointers are ignored.
void CopyPict(PPicture Source, PPicture Dest);
// Equal Valid flags and, for valid pictures, equal sizes and level-0 bytes. Both non-nil.
Boolean EqualPict(PPicture P1, PPicture P2);

// Internals of the readers and the writer: little-endian words and longs, single bytes and
// runs of zero bytes on an open byte file (record size 1). Bytes beyond the end read as 0.
Word ReadWord(Rtl::File& F);
Longint ReadLong(Rtl::File& F);
void WriteByte(Rtl::File& F, Byte B);
void WriteLong(Rtl::File& F, Longint L);
void Empty(Rtl::File& F, Longint Count);

}  // namespace Pictures
