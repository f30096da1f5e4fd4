// Pictures in memory: records and pixel blocks, the 7-level recoding, the detail levels of
// textures, copying and comparing.
#include <cstring>
#include <new>

#include "pictures/internal.h"
#include "pictures/pictures.h"

namespace Pictures {

// Manages picture records on the heap together with the pixel blocks they own. A record starts
// empty from NewPicture, gets level 0 from a loader or CopyPict, may gain smaller levels from
// MakePicture, and ends in FreePicture. Block sizes are not stored but worked out from X and Y at
// release, so these two must not change while blocks exist.
Rtl::TProgram Copy = Rtl::TProgram::Game;

void UnitInit() { Copy = Rtl::TProgram::Game; }

PPicture NewPicture() {
  void* Mem = Rtl::GetMem(static_cast<Longint>(sizeof(TPicture)));
  return new (Mem) TPicture();
}

void FreeItems(TPicture& P) {
  for (int L = 0; L < 8; ++L) {
    if (P.Items1[L] != nullptr) {
      Longint W = P.X >> L, H = P.Y >> L;
      Rtl::FreeMem(P.Items1[L], W * H);
      P.Items1[L] = nullptr;
    }
  }
  // Items shares its block with Items1[0], freed in the loop, so here it is only cleared.
  P.Items = nullptr;
}

void FreePicture(PPicture& Picture) {
  if (Picture == nullptr) return;
  FreeItems(*Picture);
  // The record was built by placement new in raw memory, so its destructor must be run by hand
  // before that memory goes back.
  Picture->~TPicture();
  Rtl::FreeMem(Picture, static_cast<Longint>(sizeof(TPicture)));
  Picture = nullptr;
}

void Picture8to7(PPicture& Picture) {
  if (Picture == nullptr || !Picture->Valid || Picture->Items == nullptr) return;
  TPicture& P = *Picture;
  const Longint N = P.X * P.Y;
  for (Longint k = 0; k < N; ++k) {
    Byte b = P.Items[k];
    // Truncation maps 0..7 to 0, 0, 1, 2, 3, 4, 5, 6, so code 255 becomes 246. Run it once per
    // picture: a second pass would turn 6 into 5.
    Byte l = static_cast<Byte>(((b & 7) * 6) / 7);
    Byte m = static_cast<Byte>((((b >> 3) & 7) * 6) / 7);
    P.Items[k] = static_cast<Byte>(((b >> 6) << 6) | (m << 3) | l);
  }
}

void MakePicture(PPicture& Picture) {
  if (Picture == nullptr || !Picture->Valid || Picture->Items == nullptr) return;
  TPicture& P = *Picture;
  // Equals Y only when the height is a power of two, which the column addressing below relies on.
  const Longint Stride = Longint(1) << P.OrdY;
  for (int L = 1; L <= 7; ++L) {
    const Longint W = P.X >> L, H = P.Y >> L;
    if (P.Items1[L] != nullptr) {  // built before: make it afresh
      Rtl::FreeMem(P.Items1[L], W * H);
      P.Items1[L] = nullptr;
    }
    if (W * H == 0) continue;  // smaller than one pixel: no pixels
    PArray Level = static_cast<PArray>(Rtl::GetMem(W * H));
    P.Items1[L] = Level;
    const Longint Side = Longint(1) << L;
    const Longint Half = Longint(1) << (2 * L - 1);
    const Longint Count = Longint(1) << (2 * L);
    for (Longint i = 0; i < W; ++i) {
      for (Longint j = 0; j < H; ++j) {
        // The three colour fields are summed apart, since averaging whole bytes would carry from
        // one field into the next.
        Longint Low = 0, Mid = 0, Top = 0;
        for (Longint a = i * Side; a < (i + 1) * Side; ++a) {
          const Byte* Col = P.Items + a * Stride;
          for (Longint b = j * Side; b < (j + 1) * Side; ++b) {
            Byte c = Col[b];
            Low += c & 7;
            Mid += (c >> 3) & 7;
            Top += c >> 6;
          }
        }
        // Adding half the pixel count rounds halves up: at level 1 a sum of 2 gives (2 + 2) / 4 =
        // 1, a sum of 1 gives 0.
        Low = (Low + Half) / Count;
        Mid = (Mid + Half) / Count;
        Top = (Top + Half) / Count;
        Level[i * H + j] = static_cast<Byte>((Top << 6) | (Mid << 3) | Low);
      }
    }
  }
}

void CopyPict(PPicture Source, PPicture Dest) {
  if (Source == nullptr || Dest == nullptr || Source == Dest) return;
  // Dest's blocks go whatever its Valid flag: a picture whose load failed may hold Items.
  FreeItems(*Dest);
  // The sizes may change only now that FreeItems has used the old ones.
  Dest->X = Source->X;
  Dest->Y = Source->Y;
  Dest->OrdX = Source->OrdX;
  Dest->OrdY = Source->OrdY;
  Dest->Valid = Source->Valid;
  Dest->Name = Source->Name;
  const Longint N = Source->X * Source->Y;
  if (Source->Valid && Source->Items != nullptr && N > 0) {
    Dest->Items = static_cast<PArray>(Rtl::GetMem(N));
    std::memcpy(Dest->Items, Source->Items, static_cast<std::size_t>(N));
  }
  Dest->Items1[0] = Dest->Items;
}

Boolean EqualPict(PPicture P1, PPicture P2) {
  if (P1->Valid != P2->Valid) return false;
  if (!P1->Valid) return true;
  if (P1->X != P2->X || P1->Y != P2->Y) return false;
  const Longint N = P1->X * P1->Y;
  // Without pixels Items may be nil, so memcmp must not be reached.
  if (N <= 0) return true;
  return std::memcmp(P1->Items, P2->Items, static_cast<std::size_t>(N)) == 0;
}

}  // namespace Pictures
