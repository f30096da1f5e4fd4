// Race records: the run headers on the heap, the header reader and writer, the record file
// (a copy of the track, the header, the run's commands) and the opponent's header.
#include "game/vorkat.h"

#include <cstring>
#include <vector>

namespace Vorkat {

PRecord Gamer = nullptr;
PRecord Racer = nullptr;
PRecord TrRacer = nullptr;

// Outcome of the last ReadRecord: 0 for a good header, -1 when the file ends before a marker can
// be found, -2 when there is no marker, 1 when the two tick bytes disagree, 5 or more for the
// rejected bus number itself.
Integer RRResult = 0;
Rtl::String RecFileName;
Rtl::String OppFileName;
Longint opponentSeek = 0;
Boolean CheckAborted = false;

namespace {
// The last header read began one command (4 bytes) after the expected place.
Boolean HeaderLate = false;

// Where the writers of a header write: the map unit's F, or (while WriteRecordTo runs) the
// end of a buffer.
std::vector<Byte>* Collect = nullptr;

void WriteByteF(Byte B) {
  if (Collect)
    Collect->push_back(B);
  else
    Rtl::BlockWrite(Models::F, &B, 1);
}
}  // namespace

void UnitInit() {
  RRResult = 0;
  RecFileName = "";
  OppFileName = "";
  opponentSeek = 0;
  CheckAborted = false;
  HeaderLate = false;
  std::memset(KeyState, 0, sizeof KeyState);
  WasK = 0;
  Old09 = nullptr;
  IsArrowControl = false;
  InfoAboutMe = TPlayerInfo{};
}

// GetMem gives raw memory, so apart from TrRacer->Bus the fields hold no defined value until
// something fills them. Bus 5 is one past the valid 0 to 4 and means that no opponent is loaded.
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

// The eight bytes are copied as they lie in memory, so the file holds the machine's own double
// layout, unlike ReadLong, which fixes the byte order itself.
void ExRead(double& D) {
  Byte b[8];
  for (Byte& x : b) Models::ByteRead(x);
  std::memcpy(&D, b, 8);
}

void ExWrite(double D) {
  Byte b[8];
  std::memcpy(b, &D, 8);
  for (Byte x : b) WriteByteF(x);
}

void ReadLong(Longint& L) {
  std::uint32_t u = 0;
  for (int k = 0; k < 4; ++k) {
    Byte x;
    Models::ByteRead(x);
    u |= static_cast<std::uint32_t>(x) << (8 * k);
  }
  L = static_cast<Longint>(u);
}

void WriteLong(Longint L) {
  const auto u = static_cast<std::uint32_t>(L);
  for (int k = 0; k < 4; ++k) WriteByteF(static_cast<Byte>(u >> (8 * k)));
}

// Parses a header at the current position of Models::F into Racer. A failure part way leaves Racer
// partly overwritten, so callers that need the old contents must save them first.
Boolean ReadRecord() {
  using Models::ByteRead;
  using Models::FPos;
  using Models::FSize;
  FPos = Rtl::FilePos(Models::F);
  RRResult = 0;
  HeaderLate = false;
  if (FPos >= FSize) {
    RRResult = -1;
    return false;
  }
  Byte b;
  ByteRead(b);
  if (b != 'R') {
    // Four more bytes must remain: with FSize 100, FPos 96 still allows bytes 96 to 99, while 97
    // does not.
    if (FPos >= FSize - 3) {
      RRResult = -1;
      return false;
    }
    for (int k = 0; k < 4; ++k) ByteRead(b);
    if (b != 'R') {
      RRResult = -2;
      return false;
    }
    HeaderLate = true;
  }
  Byte b1, b2, b3;
  ByteRead(b1);
  ByteRead(b2);
  ByteRead(b3);
  // Bits 5 to 7 of the tick count are stored in both bytes, which serves as a check. For 1000
  // ticks the bytes are 232, 31 and 0: 232 / 32 and 31 % 8 are both 7, and 31 << 5 | 232 gives
  // 1000 again.
  if (b1 / 32 != b2 % 8) {
    RRResult = 1;
    return false;
  }
  Racer->Takts = (static_cast<Longint>(b3) << 13) | (static_cast<Longint>(b2) << 5) | b1;
  Racer->Time = Racer->Takts * BusObj::DTime;
  Byte w;
  ByteRead(w);
  if (w < 16)
    Racer->Wth = BusObj::wNormal;
  else if (w / 16 == 2)
    Racer->Wth = BusObj::wSnow;
  const Byte len = w % 16;
  Racer->Name.SetLength(len);
  for (int k = 1; k <= len; ++k) {
    ByteRead(b);
    Racer->Name[k] = static_cast<Byte>(b ^ NameMask);
  }
  ByteRead(Racer->Bus);
  if (Racer->Bus >= 5) {
    RRResult = Racer->Bus;
    return false;
  }
  // Read into locals: the record is packed, its fields cannot be bound to references.
  double max, av, dist;
  Longint ran;
  ExRead(max);
  ExRead(av);
  ExRead(dist);
  ReadLong(ran);
  Racer->MaxSpeed = max;
  Racer->AvSpeed = av;
  Racer->Dist = dist;
  Racer->StartRan = ran;
  BusObj::Bus.StartRan = Racer->StartRan;
  return true;
}

// Must mirror ReadRecord byte for byte; the header takes 34 bytes plus the name, a size
// StoreRecord counts on. The three tick bytes carry 21 bits, so counts above 2097151 lose their
// top.
void WriteRecord() {
  const auto t = static_cast<std::uint32_t>(Gamer->Takts);
  WriteByteF('R');
  WriteByteF(static_cast<Byte>(t));
  WriteByteF(static_cast<Byte>(t >> 5));
  WriteByteF(static_cast<Byte>(t >> 13));
  const Byte len = Gamer->Name.Length();
  // Weather and name length share a byte, so the name may have at most 15 characters.
  WriteByteF(static_cast<Byte>((static_cast<Byte>(BusObj::Weather) << 4) | len));
  for (int k = 1; k <= len; ++k) WriteByteF(static_cast<Byte>(Gamer->Name[k] ^ NameMask));
  WriteByteF(Gamer->Bus);
  ExWrite(Gamer->MaxSpeed);
  ExWrite(Gamer->AvSpeed);
  ExWrite(Gamer->Dist);
  WriteLong(BusObj::Bus.StartRan);
}

void WriteRecordTo(std::vector<Byte>& Out) {
  Collect = &Out;
  WriteRecord();
  Collect = nullptr;
}

// Depends on the loaded map and on Racer and HeaderLate as the last ReadRecord left them.
Longint RecSeek() {
  return 8 * static_cast<Longint>(Models::Map.DataL->Count) + 62 + Racer->Name.Length() + (HeaderLate ? 4 : 0);
}

Boolean CopyFrom(Rtl::File& To, const Rtl::String& Name) {
  Rtl::File From;
  Rtl::Assign(From, Name.View());
  VGACtrls::ByteReset(From);
  if (Rtl::IOResult() != 0) return false;
  static Byte buf[32768];  // a block count is a Word
  Boolean ok = true;
  for (;;) {
    Word got = 0;
    Rtl::BlockRead(From, buf, sizeof buf, &got);
    if (Rtl::IOResult() != 0) ok = false;
    if (!ok || got == 0) break;
    Rtl::BlockWrite(To, buf, got);
    if (Rtl::IOResult() != 0) ok = false;
    // A short block marks the end of the file; a length that is an exact multiple of the buffer
    // ends with an empty read instead.
    if (!ok || got < sizeof buf) break;
  }
  Rtl::Close(From);
  Rtl::IOResult();
  return ok;
}

// CommandsAt is meaningful only on true: it is then the offset just behind the header.
Boolean ReadRecordFile(const Rtl::String& Name, Longint& CommandsAt) {
  using namespace Models;
  Rtl::Assign(F, Name.View());
  VGACtrls::ByteReset(F);
  if (Rtl::IOResult() != 0) return false;
  FSize = Rtl::FileSize(F);
  FPos = 0;
  SeekMap();
  const Boolean ok = ReadRecord();
  CommandsAt = FPos;
  Rtl::Close(F);
  Rtl::IOResult();
  return ok;
}

void ReReadOpponent() {
  if (TrRacer->Bus >= 5) return;
  // ReadRecord always parses into Racer, so its contents are set aside here and put back on either
  // outcome.
  const TRecord kept = *Racer;
  Longint at = 0;
  if (ReadRecordFile(OppFileName, at)) {
    *TrRacer = *Racer;
    opponentSeek = at;
  } else {
    TrRacer->Bus = 5;
  }
  *Racer = kept;
}

}  // namespace Vorkat
