// Models: the map records in memory and the sections of the map files.
#include <cmath>
#include <cstring>
#include <new>

#include "graphics/vgagraph.h"
#include "track/mapio.h"
#include "track/models.h"

namespace Models {

// Holds the shared map state and converts it to and from the bytes of the map files. AllocMap has
// to run before any section is read or written, since the readers and writers use its tables
// unchecked. Io::OpenForReading opens F and sets FPos and FSize; after that ByteRead feeds the
// other readers strictly in file order. Io::PutMapSection lays out the fields in the order
// StandRead takes them, so the two must change together.
Rtl::TProgram Copy = Rtl::TProgram::Game;
TBigMap Map;
Rtl::File F;
Longint FPos = 0;
Longint FSize = 0;

static void ScreenRGB(Byte Number, Byte R, Byte G, Byte B) { VGAGraph::SetRGB(Number, R, G, B); }
// StandRead passes the landscape colours through this pointer, so a program can redirect them.
// UnitInit puts the default back.
void (*SetLandscapeRGB)(Byte Number, Byte R, Byte G, Byte B) = ScreenRGB;

void UnitInit() {
  TMap* L = Map.DataL;
  TModels* M = Map.DataM;
  TObjects* O = Map.DataO;
  ClearMapTxrs();  // textures still held go back to the heap
  // This also wipes the three table pointers. They were saved above and are restored below,
  // otherwise the tables would be lost and AllocMap would allocate them anew.
  Map = TBigMap{};
  if (L) *L = TMap{};
  if (M) *M = TModels{};
  if (O) *O = TObjects{};
  Map.DataL = L;
  Map.DataM = M;
  Map.DataO = O;
  if (F.Mode != Rtl::FileMode::Closed) {
    Rtl::Close(F);
    Rtl::IOResult();
  }
  F = Rtl::File{};
  FPos = 0;
  FSize = 0;
  SetLandscapeRGB = ScreenRGB;
  ResetQuestion();
}

// Tables that exist are kept with their contents, so a repeated call does no harm. The records are
// built in place in heap blocks of fixed size, and FreeMap must return them with the same sizes.
void AllocMap() {
  if (!Map.DataL) Map.DataL = new (Rtl::GetMem(MapTableBytes)) TMap();
  if (!Map.DataM) Map.DataM = new (Rtl::GetMem(ModelTableBytes)) TModels();
  if (!Map.DataO) Map.DataO = new (Rtl::GetMem(ObjectTableBytes)) TObjects();
}

// No destructors run here, so the table records must not own anything. The null pointers let
// AllocMap start again.
void FreeMap() {
  if (Map.DataL) Rtl::FreeMem(Map.DataL, MapTableBytes);
  if (Map.DataM) Rtl::FreeMem(Map.DataM, ModelTableBytes);
  if (Map.DataO) Rtl::FreeMem(Map.DataO, ObjectTableBytes);
  Map.DataL = nullptr;
  Map.DataM = nullptr;
  Map.DataO = nullptr;
}

// ---------------------------------------------------------------------------------------------

void ByteRead(Byte& B) {
  // Past the end or after a failed read the caller gets 0, so a short file yields zeros that the
  // field limits then correct.
  B = 0;
  if (FPos >= FSize) return;
  Byte b = 0;
  Word got = 0;
  Rtl::BlockRead(F, &b, 1, &got);
  if (got == 1) B = b;
  // Counts a failed read too, so FPos still reaches FSize.
  ++FPos;
}

namespace Io {

// Low byte first: 0x34, 0x12 gives 0x1234. Two separate statements fix the order of the reads.
Word ReadWord() {
  Byte lo, hi;
  ByteRead(lo);
  ByteRead(hi);
  return static_cast<Word>(lo | (hi << 8));
}

// A word with its top bit set counts as negative and gives 0, not M: 0xFFFF becomes 0.
Integer ReadLimited(Integer M) {
  Integer v = static_cast<Integer>(ReadWord());
  if (v < 0) return 0;
  if (v > M) return M;
  return v;
}

void PutDouble(std::vector<Byte>& Out, double D) {
  std::uint64_t u;
  std::memcpy(&u, &D, 8);
  // Shifting writes the lowest byte first whatever the byte order of the machine.
  for (int i = 0; i < 8; ++i) Out.push_back(static_cast<Byte>(u >> (8 * i)));
}

// A half turn is 128 units, so a quarter turn gives 64. The result is not wrapped into 0 to 255.
double HeadingOf(double Angle) { return std::nearbyint(Angle * 128 / Pi); }

static Integer LineCount() {
  Integer n = Map.DataL->Count;
  return n < 0 ? 0 : (n > MaxLines ? MaxLines : n);
}

void PutMapSection(std::vector<Byte>& Out) {
  const TMap& D = *Map.DataL;
  Integer n = LineCount();
  Out.reserve(Out.size() + 2 + 8 * static_cast<std::size_t>(n) + 27);
  PutWord(Out, static_cast<Word>(n));
  for (int i = 0; i < n; ++i) {
    const TLine& L = D.Lines[i];
    // The kind takes the top two bits, which leaves 14 for X1. The mask drops the end flags of
    // MakeArcs: kind 15 with X1 = 100 is stored as 0xC064.
    PutWord(Out, static_cast<Word>(((L.Kind & 3) << 14) | static_cast<Word>(L.X1)));
    PutWord(Out, static_cast<Word>(L.Y1));
    PutWord(Out, static_cast<Word>(L.X2));
    PutWord(Out, static_cast<Word>(L.Y2));
  }
  PutWord(Out, static_cast<Word>(D.Start.X));
  PutWord(Out, static_cast<Word>(D.Start.Y));
  // The mask wraps whole turns and negative angles: a quarter turn back is -64 and is stored as
  // 192.
  PutByte(Out, static_cast<Byte>(Rtl::Round(D.Start.Angle * 128 / Pi) & 0xFF));
  PutWord(Out, static_cast<Word>(D.Finish.X1));
  PutWord(Out, static_cast<Word>(D.Finish.Y1));
  PutWord(Out, static_cast<Word>(D.Finish.X2));
  PutWord(Out, static_cast<Word>(D.Finish.Y2));
  // StandRead skips this byte, but it has to stay to keep the later fields in place.
  PutByte(Out, 0);
  for (int i = 0; i < 3; ++i) {
    PutByte(Out, D.R[i]);
    PutByte(Out, D.G[i]);
    PutByte(Out, D.B[i]);
  }
  PutByte(Out, Map.He);
  PutByte(Out, Map.DefTex);
  PutByte(Out, Map.DefY);
}

Boolean OpenForReading(std::string_view Name) {
  if (Name.size() > 255) return false;
  if (F.Mode != Rtl::FileMode::Closed) Rtl::Close(F);
  // Takes any error left by the close, so the check after Reset sees only the result of opening.
  Rtl::IOResult();
  Rtl::Assign(F, Name);
  // A record size of 1 makes FileSize and BlockRead count in bytes.
  Rtl::Reset(F, 1);
  if (Rtl::IOResult() != 0) return false;
  FPos = 0;
  FSize = Rtl::FileSize(F);
  Rtl::IOResult();
  return true;
}

void CloseF() {
  Rtl::Close(F);
  Rtl::IOResult();
}

}  // namespace Io

// ---------------------------------------------------------------------------------------------

void StandRead() {
  using Io::ReadLimited;
  // These settings are not in the file, so every map starts with the same view and pick radius.
  Map.Action = aNone;
  Map.Scale = 1;
  Map.Tab = sm1km;
  Map.Snap = true;
  Map.Grid = gmNone;
  Map.SqrMinDist = 32;
  Map.Diff = 400;

  TMap& D = *Map.DataL;
  D.Count = ReadLimited(MaxLines);
  for (int i = 0; i < D.Count; ++i) {
    TLine& L = D.Lines[i];
    Word w = Io::ReadWord();
    L.Kind = static_cast<Byte>(w >> 14);
    L.X1 = static_cast<Integer>(w & 0x3FFF);
    // Fourteen bits can hold up to 16383, so the limit is applied by hand here; ReadLimited would
    // take the kind bits as part of the number.
    if (L.X1 > MaxCoord) L.X1 = MaxCoord;
    L.Y1 = ReadLimited(MaxCoord);
    L.X2 = ReadLimited(MaxCoord);
    L.Y2 = ReadLimited(MaxCoord);
  }
  D.Start.X = ReadLimited(MaxCoord);
  D.Start.Y = ReadLimited(MaxCoord);
  Byte a;
  ByteRead(a);
  D.Start.Angle = a * Io::Pi / 128;
  D.Finish.X1 = ReadLimited(MaxCoord);
  D.Finish.Y1 = ReadLimited(MaxCoord);
  D.Finish.X2 = ReadLimited(MaxCoord);
  D.Finish.Y2 = ReadLimited(MaxCoord);
  Byte skip;
  ByteRead(skip);
  for (int i = 0; i < 3; ++i) {
    Byte c[3];
    for (Byte& v : c) {
      ByteRead(v);
      // VGA palette components have six bits, hence 63 at most.
      if (v > 63) v = 63;
    }
    D.R[i] = c[0];
    D.G[i] = c[1];
    D.B[i] = c[2];
    SetLandscapeRGB(static_cast<Byte>(i + 1), c[0], c[1], c[2]);
  }
  ByteRead(Map.He);
  // A file that ends early reads as 0 here and so gets 4.
  if (Map.He < 4) Map.He = 4;
  if (Map.He > 40) Map.He = 40;
  ByteRead(Map.DefTex);
  if (Map.DefTex > 15) Map.DefTex = 15;
  ByteRead(Map.DefY);
  if (Map.DefY < 1) Map.DefY = 1;
  if (Map.DefY > 99) Map.DefY = 99;

  Map.IsRec = false;
  // Only the editor looks for this byte, and only if one is left. A map that ends here has no
  // record.
  if (Copy == Rtl::TProgram::Editor && FPos < FSize) {
    Byte r;
    ByteRead(r);
    Map.IsRec = r == 'R';
  }
}

// Writes at the current position of Out. The section must fit the Word length, and an error is
// left for the caller to check.
void StandWrite(Rtl::File& Out) {
  std::vector<Byte> buf;
  Io::PutMapSection(buf);
  Rtl::BlockWrite(Out, buf.data(), static_cast<Word>(buf.size()));
}

// A failed open leaves the models as they were. A truncated file still returns true, with zeros
// for what is absent.
Boolean ReadMod(const Rtl::String& FileName) {
  if (!Io::OpenForReading(FileName.View())) return false;
  TModels& M = *Map.DataM;
  Byte n;
  ByteRead(n);
  if (n > MaxModels) n = MaxModels;
  for (int m = 0; m < n; ++m) {
    T3DModel& Mod = M.Models[m];
    Byte len;
    ByteRead(len);
    Mod.Name = Rtl::String15();
    // Names longer than the record holds keep their first 15 characters.
    for (int k = 0; k < len; ++k) {
      Byte c;
      ByteRead(c);
      // All len bytes are read even when the name is full, because the line count comes right
      // after them.
      Mod.Name += c;
    }
    Byte s;
    ByteRead(s);
    if (s > MaxModelLines) s = MaxModelLines;
    Mod.Count = s;
    for (int k = 0; k < s; ++k) {
      ByteRead(Mod.Lines[k].X);
      ByteRead(Mod.Lines[k].Y);
      ByteRead(Mod.Lines[k].Z);
    }
  }
  M.Count = n;
  Io::CloseF();
  return true;
}

// Skips the map section by its line count. The seek is absolute, so the section must start at the
// beginning of the file. FPos does not follow.
void SeekMap() {
  Byte b[2] = {0, 0};
  Word got = 0;
  Rtl::BlockRead(F, b, 2, &got);
  if (got < 2) b[1] = 0;
  if (got < 1) b[0] = 0;
  Integer n = static_cast<Integer>(static_cast<Word>(b[0] | (b[1] << 8)));
  if (n < 0) n = 0;
  if (n > MaxLines) n = MaxLines;
  Rtl::Seek(F, 8 * static_cast<Longint>(n) + 28);
}

void MakeArcs() {
  TMap& D = *Map.DataL;
  for (int i = 0; i < D.Count; ++i) {
    TLine& A = D.Lines[i];
    // These are kind 3 with any mix of 4 and 8 added, so arcs flagged by an earlier call are found
    // and worked out afresh.
    if (A.Kind != 3 && A.Kind != 7 && A.Kind != 11 && A.Kind != 15) continue;
    // Both ends start as flagged, then lose the flag where a wall end has exactly the same
    // coordinates.
    A.Kind |= kEnd12;
    for (int j = 0; j < D.Count; ++j) {
      const TLine& W = D.Lines[j];
      if (W.Kind != kWall && W.Kind != kHWall) continue;
      if ((W.X1 == A.X1 && W.Y1 == A.Y1) || (W.X2 == A.X1 && W.Y2 == A.Y1))
        A.Kind &= static_cast<Byte>(~kEnd1);
      if ((W.X1 == A.X2 && W.Y1 == A.Y2) || (W.X2 == A.X2 && W.Y2 == A.Y2))
        A.Kind &= static_cast<Byte>(~kEnd2);
    }
  }
}

std::string CompanionName(const Rtl::String& FileName, std::string_view Ext) {
  // The dot is sought in the last part of the name: folders such as ".." or "vorkat-1.0" may
  // carry dots, and cutting there would give every map of the folder the same companions.
  const std::string_view v = FileName.View();
  const std::size_t slash = v.find_last_of("\\/");
  const std::size_t from = slash == std::string_view::npos ? 0 : slash + 1;
  // The first dot counts: "maps/town.v2.rc" with "mod" gives "maps/town.mod". A name without a dot
  // gives Ext alone.
  const std::size_t dot = v.find('.', from);
  const std::size_t keep = dot == std::string_view::npos ? 0 : dot + 1;
  return std::string(v.substr(0, keep)) + std::string(Ext);
}

// Rejects separators, drive colons and two dots in a row anywhere, so "a..b" fails as well. An
// empty name passes.
Boolean IsPlainName(std::string_view Name) {
  for (char c : Name)
    if (c == '\\' || c == '/' || c == ':') return false;
  return Name.find("..") == std::string_view::npos;
}

}  // namespace Models
