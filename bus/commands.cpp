// The command stream: one 4-byte command per step, buffered 4096 at a time, written to
// "tmp.rec" while a run is driven and read back from a record while it is replayed.
#include "bus/busobj.h"

namespace BusObj {

TComand Com;
TComandHistory* GamerBuf = nullptr;
TComandHistory* RacerBuf = nullptr;
Rtl::File TmpRecFile;
Boolean CanWrite = false;

namespace {
constexpr std::string_view TmpRecName = "tmp.rec";
constexpr Word BlockBytes = MaxBuf * 4;
}  // namespace

void EncodeComand(const TComand& C, Byte Out[4]) {
  Out[0] = static_cast<Byte>(C.Acc_ & 0xFF);
  Out[1] = static_cast<Byte>(C.Rt_ & 0xFF);
  Out[2] = static_cast<Byte>((C.Rt_ >> 8) & 0xFF);
  Out[3] = static_cast<Byte>((static_cast<Byte>(C.ManualIndex_) & 0x7F) | (C.Acc_ > 255 ? 0x80 : 0));
}

void DecodeComand(const Byte In[4], TComand& C) {
  C.Acc_ = In[0];
  C.Rt_ = static_cast<Word>(In[1] | (In[2] << 8));
  if (C.Rt_ >= 2400) C.Rt_ = 2399;
  C.ManualIndex_ = static_cast<Shortint>(In[3] & 127);
  if (In[3] > 127) C.Acc_ = C.Acc_ | 256;
  if (C.Acc_ >= 480) C.Acc_ = 479;
}

Boolean WriteComand(const TComand& C) {
  Byte b[4];
  EncodeComand(C, b);
  Word Put = 0;
  Rtl::BlockWrite(TmpRecFile, b, 4, &Put);
  return Rtl::IOResult() == 0 && Put == 4;
}

Boolean ReadComand(Rtl::File& ComInput, TComand& C) {
  Byte b[4] = {};
  Word Got = 0;
  Rtl::BlockRead(ComInput, b, 4, &Got);
  if (Rtl::IOResult() != 0 || Got != 4) return false;
  DecodeComand(b, C);
  return true;
}

namespace {

// Appends the buffer's commands to "tmp.rec" (created when missing) and empties the buffer.
// False when the file could not be opened, created or written completely.
Boolean Flush(TComandHistory* Buf) {
  Rtl::Assign(TmpRecFile, TmpRecName);
  Rtl::Reset(TmpRecFile, 1);
  if (Rtl::IOResult() != 0) {
    Rtl::Rewrite(TmpRecFile, 1);
    if (Rtl::IOResult() != 0) {
      // The run can no longer be saved; the buffer never holds more than 4096 commands.
      Buf->Count = 0;
      return false;
    }
  }
  Boolean Ok = true;
  Rtl::Seek(TmpRecFile, Rtl::FileSize(TmpRecFile));
  if (Rtl::IOResult() != 0) Ok = false;
  for (Word i = 0; Ok && i < Buf->Count; ++i) Ok = WriteComand(Buf->Comands[i]);
  Buf->Count = 0;
  Rtl::Close(TmpRecFile);
  if (Rtl::IOResult() != 0) Ok = false;
  return Ok;
}

}  // namespace

void BufWriteComand(const TComand& C, TComandHistory* Buf) {
  Buf->Count = static_cast<Word>(Buf->Count + 1);
  Buf->Comands[Buf->Count - 1] = C;
  if (Buf->Count == MaxBuf && !Flush(Buf)) CanWrite = false;
}

void BufReadComand(std::string_view FileName, TComand& C, TComandHistory* Buf) {
  if (Buf->Count == 0) {
    Rtl::File F;
    Rtl::Assign(F, FileName);
    Rtl::Reset(F, 1);
    if (Rtl::IOResult() == 0) {
      // One block of up to 4096 commands from Pos, stacked backwards so that popping the top
      // gives them in file order; commands past the end of the file are neutral.
      static Byte Block[BlockBytes];
      Word Got = 0;
      Rtl::Seek(F, Buf->Pos);
      if (Rtl::IOResult() == 0) {
        Rtl::BlockRead(F, Block, BlockBytes, &Got);
        if (Rtl::IOResult() != 0) Got = 0;
      }
      const Word Whole = static_cast<Word>(Got / 4);
      for (Word k = 0; k < MaxBuf; ++k) {
        TComand& Slot = Buf->Comands[MaxBuf - 1 - k];
        if (k < Whole) {
          DecodeComand(Block + 4 * k, Slot);
        } else {
          Slot = NeutralComand;
        }
      }
      Buf->Pos = static_cast<Longint>(static_cast<std::uint32_t>(Buf->Pos) + BlockBytes);
      Rtl::Close(F);
      Rtl::IOResult();
    } else {
      for (TComand& Slot : Buf->Comands) Slot = NeutralComand;
    }
    Buf->Count = MaxBuf;
  }
  C = Buf->Comands[Buf->Count - 1];
  Buf->Count = static_cast<Word>(Buf->Count - 1);
}

void BufClose(TComandHistory* Buf) {
  // A failed last flush leaves "tmp.rec" short of the run's end: the run must not be saved.
  if (!Flush(Buf)) CanWrite = false;
}

}  // namespace BusObj
