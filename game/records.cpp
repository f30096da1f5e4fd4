// Race records: the run headers on the heap.
#include "game/vorkat.h"

namespace Vorkat {

PRecord Gamer = nullptr;
PRecord Racer = nullptr;
PRecord TrRacer = nullptr;

void AllocRecords() {
  Gamer = static_cast<PRecord>(Rtl::GetMem(sizeof(TRecord)));
  Racer = static_cast<PRecord>(Rtl::GetMem(sizeof(TRecord)));
  TrRacer = static_cast<PRecord>(Rtl::GetMem(sizeof(TRecord)));
  TrRacer->Bus = 5;
}

void FreeRecords() {
  Rtl::FreeMem(Gamer, sizeof(TRecord));
  Rtl::FreeMem(Racer, sizeof(TRecord));
  Rtl::FreeMem(TrRacer, sizeof(TRecord));
  Gamer = Racer = TrRacer = nullptr;
}

}  // namespace Vorkat
