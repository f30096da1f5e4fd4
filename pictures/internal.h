// Internal helpers shared by the sources of the unit Pictures.
#pragma once

#include "pictures/pictures.h"

namespace Pictures {

// Reads Count bytes; those beyond the end of the file are 0.
void ReadBytes(Rtl::File& F, Byte* Buf, Longint Count);
// Stores L little-endian in P[0..3].
void PutLong(Byte* P, Longint L);
// The Name of a picture loaded from FileName (depends on Copy).
Rtl::String NameOf(const Rtl::String& FileName);

// Releases the pixel blocks of a picture (levels 0..7) and sets them to nil.
void FreeItems(TPicture& P);

}  // namespace Pictures
