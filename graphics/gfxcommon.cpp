/*
 * Loads raw bytes from disk, manages the heap block of the 8x8 font, stops the program when memory
 * is short, and builds BMP images in memory before saving them. The font loader zeroes its block
 * and then fills it through the byte reader, so a short or missing file leaves zero rows. File
 * errors are taken from IOResult inside these routines; only the BMP writer reports failure to its
 * caller.
 */
#include "graphics/gfxcommon.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace GfxCommon {

using Rtl::Byte;
using Rtl::Longint;

void ReadBytes(std::string_view FileName, Byte* Dest, std::uint32_t Size) {
  if (Dest == nullptr) return;
  Rtl::File F;
  Rtl::Assign(F, FileName);
  Rtl::Reset(F, 1);
  if (Rtl::IOResult() != 0) return;
  // Byte by byte in file order; whatever lies past the end of a short file stays as it was.
  std::vector<Byte> tmp(Size);
  Rtl::Word got = 0;
  std::uint32_t done = 0;
  while (done < Size) {
    // Rtl::Word holds the count, so large reads are split: 70000 bytes go as 32768, 32768 and
    // 4464.
    Rtl::Word chunk = static_cast<Rtl::Word>(Size - done > 32768 ? 32768 : Size - done);
    got = 0;
    Rtl::BlockRead(F, tmp.data() + done, chunk, &got);
    if (Rtl::IOResult() != 0 || got == 0) break;
    done += got;
  }
  // Only the bytes counted in done are copied, so the unread tail of tmp never overwrites Dest.
  std::memcpy(Dest, tmp.data(), done);
  Rtl::Close(F);
  Rtl::IOResult();
}

ColGraph::PCharTable NewFontTable() {
  auto t = static_cast<ColGraph::PCharTable>(Rtl::GetMem(ColGraph::CharsSize));
  std::memset(t, 0, ColGraph::CharsSize);
  ReadBytes(Rtl::ProgramFile("stand8x8.fnt").View(), &(*t)[0][0], ColGraph::CharsSize);
  return t;
}

void FreeFontTable(ColGraph::PCharTable& Table) {
  // The size must match the one given to GetMem in NewFontTable.
  if (Table) Rtl::FreeMem(Table, ColGraph::CharsSize);
  Table = nullptr;
}

void CheckMemory(Longint Have, Longint Need) {
  if (Have >= Need) return;
  Rtl::String a = Rtl::CP("Не хватает памяти. Осталось всего ");
  a += Rtl::IntToStr(Have);
  a += Rtl::CP(" байт.");
  Rtl::String b = Rtl::CP("Всего для инициализации надо ");
  b += Rtl::IntToStr(Need);
  b += Rtl::CP(" байт.");
  Rtl::WriteLn(a.View());
  Rtl::WriteLn(b.View());
  Rtl::Halt(203);
}

// Expects 0..63: 63 gives 255, and 32 gives 129.52, rounded to 130.
Byte To8Bit(Byte c) { return static_cast<Byte>(Rtl::Round(c * 255.0 / 63.0)); }

namespace {
void Put16(std::vector<Byte>& v, std::size_t at, std::uint32_t x) {
  v[at] = static_cast<Byte>(x);
  v[at + 1] = static_cast<Byte>(x >> 8);
}
void Put32(std::vector<Byte>& v, std::size_t at, std::uint32_t x) {
  Put16(v, at, x & 0xFFFF);
  Put16(v, at + 2, x >> 16);
}
}  // namespace

bool WriteBmp8(std::string_view FileName, int Width, int Height, const Byte* Pal,
               const Byte* Rows) {
  const std::uint32_t data = static_cast<std::uint32_t>(Width) * Height;
  // Pixels start at 1078 = 54 header bytes + 1024 palette bytes; header fields not set below stay
  // 0.
  std::vector<Byte> out(1078 + data, 0);
  out[0] = 'B';
  out[1] = 'M';
  Put32(out, 2, 1078 + data);
  Put32(out, 10, 1078);
  Put32(out, 14, 40);
  Put32(out, 18, Width);
  Put32(out, 22, Height);
  Put16(out, 26, 1);
  Put16(out, 28, 8);
  Put32(out, 34, data);
  Put32(out, 38, 3780);
  Put32(out, 42, 3780);
  std::memcpy(out.data() + 54, Pal, 1024);
  std::memcpy(out.data() + 1078, Rows, data);

  // Through the safe save: a failed write keeps the last good picture of that name.
  Rtl::TSafeSave S;
  if (!Rtl::BeginSave(S, {FileName})) {
    Rtl::IOResult();
    return false;
  }
  // CommitSave runs only if SaveWrite succeeded.
  const bool ok = Rtl::SaveWrite(S, 0, out.data(), static_cast<std::uint32_t>(out.size())) && Rtl::CommitSave(S);
  Rtl::IOResult();
  return ok;
}

}  // namespace GfxCommon
