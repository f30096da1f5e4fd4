// Models: loading, saving, comparing and creating whole maps (the map file and its companions).
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "controls/vgactrls.h"
#include "track/mapio.h"
#include "track/models.h"

namespace Models {

static Boolean AskWithMessageBox() {
  static const Rtl::String Question(
      Rtl::CP("Эта карта содержит записи результатов. Её сохранение их сотрёт! Сохранить?"));
  // Any answer other than aNo counts as consent, so closing the question in another way lets the
  // save go on.
  return VGACtrls::Answer(Question, VGACtrls::qYesNo, 200) != VGACtrls::aNo;
}

// SaveMap asks through this pointer, so another function can stand in for the message box; true
// means the records may be dropped. ResetQuestion puts the message box back.
Boolean (*AskDropRecords)() = AskWithMessageBox;

void ResetQuestion() { AskDropRecords = AskWithMessageBox; }

// The order is fixed by position: models, objects, textures. Entry k belongs to Data[k + 1] of
// MapFiles, because Data[0] is the map file itself.
static const char* const CompanionExt[3] = {"D3D", "RCM", "RCT"};

// ---------------------------------------------------------------------------------------------
// Loading.

static void ReadObjects() {
  TObjects& O = *Map.DataO;
  Integer n = Io::ReadLimited(MaxObjects);
  for (int i = 0; i < n; ++i) {
    TOneObject& P = O.Points[i];
    ByteRead(P.Index);
    if (P.Index > 64) P.Index = 64;
    P.X = Io::ReadLimited(MaxCoord);
    P.Y = Io::ReadLimited(MaxCoord);
    // The angle is stored as eight bytes, lowest first. They are gathered into one integer and its
    // bits copied unchanged, with no numeric conversion: 00 00 00 00 00 00 F0 3F becomes
    // 0x3FF0000000000000, which is 1.0.
    std::uint64_t u = 0;
    for (int k = 0; k < 8; ++k) {
      Byte b;
      ByteRead(b);
      u |= static_cast<std::uint64_t>(b) << (8 * k);
    }
    std::memcpy(&P.Angle, &u, 8);
  }
  // Set last, after the entries below n have been filled.
  O.Count = n;
}

// The file holds the names and then three bytes for each line, but no line count. The count comes
// from Map.DataL, so the map file must have been read first.
static void ReadTextures() {
  for (Rtl::String12& Name : Map.TxrNames) {
    Byte len;
    ByteRead(len);
    Name = Rtl::String12();
    // A name longer than 12 keeps its first 12 characters; one that leaves its folder is empty.
    for (int k = 0; k < len; ++k) {
      // Every stored byte is read even when the name is already full; otherwise the next name
      // would start in the middle of this one.
      Byte c;
      ByteRead(c);
      Name += c;
    }
    if (!IsPlainName(Name.View())) Name = Rtl::String12();
  }
  TMap& D = *Map.DataL;
  for (int i = 0; i < D.Count; ++i) {
    TLine& L = D.Lines[i];
    ByteRead(L.Texture);
    ByteRead(L.CountX);
    ByteRead(L.CountY);
    // Repeat counts are held within 1 to 99: a stored 0 becomes 1 and a stored 200 becomes 99.
    if (L.CountX < 1) L.CountX = 1;
    if (L.CountX > 99) L.CountX = 99;
    if (L.CountY < 1) L.CountY = 1;
    if (L.CountY > 99) L.CountY = 99;
  }
}

// Only a map file that can't be opened makes this fail. A companion that can't be opened leaves
// its part empty or at defaults, and the map still counts as valid.
Boolean OpenMap(Rtl::String& FileName) {
  Rtl::IOResult();
  if (!Io::OpenForReading(FileName.View())) {
    Map.Valid = false;
    return false;
  }
  StandRead();
  // Puts the start point in the middle of the view, using the scale and view size already in
  // force. With Diff 400, Scale 1 and Start.X 4900, ShX becomes 4900 - 200 = 4700. It needs the
  // start point that StandRead has just loaded.
  SetShX(static_cast<Integer>(Map.DataL->Start.X - (Map.Diff / 2) / Map.Scale));
  SetShY(static_cast<Integer>(Map.DataL->Start.Y - (Map.Diff / 2) / Map.Scale));
  Io::CloseF();

  std::string d3d = CompanionName(FileName, CompanionExt[0]);
  // The length is tested before the name is turned into an Rtl::String, so a path over 255
  // characters is treated like models that can't be read.
  if (d3d.size() > 255 || !ReadMod(Rtl::String(d3d))) Map.DataM->Count = 0;

  if (Io::OpenForReading(CompanionName(FileName, CompanionExt[1]))) {
    ReadObjects();
    Io::CloseF();
  } else {
    Map.DataO->Count = 0;
  }

  if (Io::OpenForReading(CompanionName(FileName, CompanionExt[2]))) {
    ReadTextures();
    Io::CloseF();
  } else {
    TMap& D = *Map.DataL;
    for (int i = 0; i < D.Count; ++i) {
      // These are the values a line has without a texture file: texture 0, repeated once each way.
      D.Lines[i].Texture = 0;
      D.Lines[i].CountX = 1;
      D.Lines[i].CountY = 1;
    }
    for (Rtl::String12& Name : Map.TxrNames) Name = Rtl::String12();
  }
  Map.Valid = true;
  return true;
}

// ---------------------------------------------------------------------------------------------
// Saving.

// The order of CompareLines as one number: its eight bytes, the first the highest.
static std::uint64_t LineKey(const TLine& L) {
  static const Byte Rank[4] = {2, 0, 1, 3};  // flat, wall, high wall, arch -> walls first
  // Only the low byte of each field enters the key, so this is a fixed order for the file and not
  // a geometric one: X1 = 300 counts as 44 and sorts before X1 = 100. Lines whose fields differ by
  // a multiple of 256 can compare equal.
  const auto b = [](unsigned V) { return static_cast<std::uint64_t>(V & 0xFF); };
  return b(Rank[L.Kind & 3]) << 56 | b(L.X1) << 48 | b(L.Y1) << 40 | b(L.X2) << 32 | b(L.Y2) << 24 |
         b(L.Texture) << 16 | b(L.CountX) << 8 | b(L.CountY);
}

int CompareLines(const TLine& A, const TLine& B) {
  const std::uint64_t a = LineKey(A), b = LineKey(B);
  return a == b ? 0 : (a < b ? -1 : 1);
}

// Whether the lines already stand in strictly rising order: then it is the only order a sort
// can give them (no two compare equal), and sorting would leave every line where it is.
static bool StrictlyInOrder(const TLine* A, int Count) {
  std::uint64_t last = Count > 0 ? LineKey(A[0]) : 0;
  for (int i = 1; i < Count; ++i) {
    const std::uint64_t key = LineKey(A[i]);
    // Equal keys also count as out of order, because the sort may exchange such lines: with two
    // equal ones, i stops at 0 and j at 1, and they are swapped.
    if (key <= last) return false;
    last = key;
  }
  return true;
}

// Hoare's quicksort with the middle element as pivot.
static void SortLines(TLine* A, int L, int R) {
  int i = L, j = R;
  // The pivot is a copy, since the swaps below can move the element it came from. Both inner scans
  // stop at a value equal to it, which keeps them inside the range without index checks. L must
  // not be greater than R.
  const TLine x = A[(L + R) / 2];
  do {
    while (CompareLines(A[i], x) < 0) ++i;
    while (CompareLines(x, A[j]) < 0) --j;
    if (i <= j) {
      std::swap(A[i], A[j]);
      ++i;
      --j;
    }
  } while (i <= j);
  if (L < j) SortLines(A, L, j);
  if (i < R) SortLines(A, i, R);
}

static void PutModels(std::vector<Byte>& Out) {
  const TModels& M = *Map.DataM;
  // The counts are cut to the array sizes for the output alone; the map in memory keeps its own.
  Byte n = M.Count > MaxModels ? MaxModels : M.Count;
  Io::PutByte(Out, n);
  for (int m = 0; m < n; ++m) {
    const T3DModel& Mod = M.Models[m];
    Io::PutByte(Out, Mod.Name.Length());
    // Rtl strings are indexed from 1, so the last character is at Length().
    for (int k = 1; k <= Mod.Name.Length(); ++k) Io::PutByte(Out, Mod.Name[k]);
    Byte s = Mod.Count > MaxModelLines ? MaxModelLines : Mod.Count;
    Io::PutByte(Out, s);
    for (int k = 0; k < s; ++k) {
      Io::PutByte(Out, Mod.Lines[k].X);
      Io::PutByte(Out, Mod.Lines[k].Y);
      Io::PutByte(Out, Mod.Lines[k].Z);
    }
  }
}

// Writes what ReadObjects reads: a two-byte count, then 13 bytes per object (1 + 2 + 2 + 8). Three
// objects take 41 bytes.
static void PutObjects(std::vector<Byte>& Out) {
  const TObjects& O = *Map.DataO;
  Integer n = O.Count < 0 ? 0 : (O.Count > MaxObjects ? MaxObjects : O.Count);
  Io::PutWord(Out, static_cast<Word>(n));
  for (int i = 0; i < n; ++i) {
    const TOneObject& P = O.Points[i];
    Io::PutByte(Out, P.Index);
    Io::PutWord(Out, static_cast<Word>(P.X));
    Io::PutWord(Out, static_cast<Word>(P.Y));
    Io::PutDouble(Out, P.Angle);
  }
}

static void PutTextures(std::vector<Byte>& Out) {
  for (const Rtl::String12& Name : Map.TxrNames) {
    Io::PutByte(Out, Name.Length());
    for (int k = 1; k <= Name.Length(); ++k) Io::PutByte(Out, Name[k]);
  }
  const TMap& D = *Map.DataL;
  // The number of lines isn't written, so it has to agree with the count in the map section.
  Integer n = D.Count < 0 ? 0 : (D.Count > MaxLines ? MaxLines : D.Count);
  Out.reserve(Out.size() + 3 * static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    Io::PutByte(Out, D.Lines[i].Texture);
    Io::PutByte(Out, D.Lines[i].CountX);
    Io::PutByte(Out, D.Lines[i].CountY);
  }
}

// Builds the contents of all four files in memory, and changes the map itself on the way: the
// lines are reordered and the finish corners put in rising order.
void MapFiles(std::vector<Byte> (&Data)[4]) {
  TMap& D = *Map.DataL;
  // Sorting must come before any output. The map section and the texture file match their lines by
  // position alone, so a reorder between the two would give lines each other's textures.
  if (D.Count > 1 && !StrictlyInOrder(D.Lines, D.Count)) SortLines(D.Lines, 0, D.Count - 1);
  if (D.Finish.X1 > D.Finish.X2) std::swap(D.Finish.X1, D.Finish.X2);
  if (D.Finish.Y1 > D.Finish.Y2) std::swap(D.Finish.Y1, D.Finish.Y2);
  for (std::vector<Byte>& d : Data) d.clear();
  Io::PutMapSection(Data[0]);
  PutModels(Data[1]);
  PutObjects(Data[2]);
  PutTextures(Data[3]);
}

// Returns false both when the user refuses and when writing fails. A refusal comes before MapFiles
// and leaves the map untouched; after a later failure the lines in memory stay sorted.
Boolean SaveMap(Rtl::String& FileName) {
  if (Map.IsRec && !AskDropRecords()) return false;
  std::vector<Byte> data[4];
  MapFiles(data);

  Rtl::IOResult();
  std::string names[4] = {FileName.Str(), CompanionName(FileName, CompanionExt[0]),
                          CompanionName(FileName, CompanionExt[1]),
                          CompanionName(FileName, CompanionExt[2])};
  for (const std::string& n : names)
    if (n.empty() || n.size() > 255) return false;

  // The four files are checked, written whole as new files and put in place together, so a
  // failed save leaves the stored map as it was.
  const std::string_view targets[4] = {names[0], names[1], names[2], names[3]};
  Rtl::TSafeSave S;
  if (!Rtl::BeginSave(S, targets, 4)) return false;
  for (int k = 0; k < 4; ++k)
    if (!Rtl::SaveWrite(S, k, data[k].data(), static_cast<std::uint32_t>(data[k].size()))) return false;
  if (!Rtl::CommitSave(S)) return false;
  // Cleared after the commit has succeeded, so a failed save asks about the records again next
  // time.
  Map.IsRec = false;
  return true;
}

// ---------------------------------------------------------------------------------------------
// Comparing.

namespace {

// Raw reading for the comparison: a byte past the end of the file is a difference.
struct RawReader {
  // Once set it stays set, so the comparing functions can read on and test it once at their end.
  Boolean Short = false;
  Byte Next() {
    if (FPos >= FSize) Short = true;
    Byte b;
    ByteRead(b);
    return b;
  }
  Word NextWord() {
    // The low byte comes first: 88 13 gives 0x1388, or 5000. Two separate statements fix the order
    // of the reads, which a single expression would not.
    Byte lo = Next();
    Byte hi = Next();
    return static_cast<Word>(lo | (hi << 8));
  }
};

template <unsigned Cap>
Boolean SameName(RawReader& R, const Rtl::PStr<Cap>& Name) {
  if (R.Next() != Name.Length()) return false;
  for (int k = 1; k <= Name.Length(); ++k)
    if (R.Next() != Name[k]) return false;
  return true;
}

Boolean SameMapSection(RawReader& R) {
  const TMap& D = *Map.DataL;
  if (static_cast<Integer>(R.NextWord()) != D.Count) return false;
  for (int i = 0; i < D.Count && i < MaxLines; ++i) {
    const TLine& L = D.Lines[i];
    Word w = R.NextWord();
    // The first word holds the kind in its top two bits and X1 in the lower fourteen. Kind 1 with
    // X1 = 5000 is stored as 0x5388: shifted by 14 it gives 1, masked it gives 5000.
    if ((w >> 14) != (L.Kind & 3) || static_cast<Integer>(w & 0x3FFF) != L.X1) return false;
    if (static_cast<Integer>(R.NextWord()) != L.Y1) return false;
    if (static_cast<Integer>(R.NextWord()) != L.X2) return false;
    if (static_cast<Integer>(R.NextWord()) != L.Y2) return false;
  }
  if (static_cast<Integer>(R.NextWord()) != D.Start.X) return false;
  if (static_cast<Integer>(R.NextWord()) != D.Start.Y) return false;
  double h = Io::HeadingOf(D.Start.Angle);
  Byte a = R.Next();
  // The heading is compared unrounded, so one with a fraction, such as 64.5, equals no stored byte
  // and the map counts as changed.
  if (!(h >= 0 && h <= 255) || h != a) return false;
  if (static_cast<Integer>(R.NextWord()) != D.Finish.X1) return false;
  if (static_cast<Integer>(R.NextWord()) != D.Finish.Y1) return false;
  if (static_cast<Integer>(R.NextWord()) != D.Finish.X2) return false;
  if (static_cast<Integer>(R.NextWord()) != D.Finish.Y2) return false;
  // This byte is not compared, but it must be read to bring the colours into position.
  R.Next();
  for (int i = 0; i < 3; ++i) {
    if (R.Next() != D.R[i]) return false;
    if (R.Next() != D.G[i]) return false;
    if (R.Next() != D.B[i]) return false;
  }
  if (R.Next() != Map.He) return false;
  if (R.Next() != Map.DefTex) return false;
  if (R.Next() != Map.DefY) return false;
  return !R.Short;
}

Boolean SameModels(RawReader& R) {
  const TModels& M = *Map.DataM;
  if (R.Next() != M.Count) return false;
  for (int m = 0; m < M.Count && m < MaxModels; ++m) {
    const T3DModel& Mod = M.Models[m];
    if (!SameName(R, Mod.Name)) return false;
    if (R.Next() != Mod.Count) return false;
    for (int k = 0; k < Mod.Count && k < MaxModelLines; ++k) {
      if (R.Next() != Mod.Lines[k].X) return false;
      if (R.Next() != Mod.Lines[k].Y) return false;
      if (R.Next() != Mod.Lines[k].Z) return false;
    }
  }
  return !R.Short;
}

Boolean SameObjects(RawReader& R) {
  const TObjects& O = *Map.DataO;
  if (static_cast<Integer>(R.NextWord()) != O.Count) return false;
  for (int i = 0; i < O.Count && i < MaxObjects; ++i) {
    const TOneObject& P = O.Points[i];
    if (R.Next() != P.Index) return false;
    if (static_cast<Integer>(R.NextWord()) != P.X) return false;
    if (static_cast<Integer>(R.NextWord()) != P.Y) return false;
    std::uint64_t mine;
    // Angles are compared by their bits and not as numbers, so 0.0 and -0.0 count as different.
    std::memcpy(&mine, &P.Angle, 8);
    for (int k = 0; k < 8; ++k)
      if (R.Next() != static_cast<Byte>(mine >> (8 * k))) return false;
  }
  return !R.Short;
}

Boolean SameTextures(RawReader& R) {
  for (const Rtl::String12& Name : Map.TxrNames)
    if (!SameName(R, Name)) return false;
  const TMap& D = *Map.DataL;
  for (int i = 0; i < D.Count && i < MaxLines; ++i) {
    if (R.Next() != D.Lines[i].Texture) return false;
    if (R.Next() != D.Lines[i].CountX) return false;
    if (R.Next() != D.Lines[i].CountY) return false;
  }
  return !R.Short;
}

// Tests the values that SetDefaultMap sets; a default changed there must be changed here too, or a
// fresh map will look edited.
Boolean IsDefaultMap() {
  const TMap& D = *Map.DataL;
  if (D.Count != 0 || D.Start.X != 4900 || D.Start.Y != 5000 || D.Start.Angle != 0) return false;
  if (D.Finish.X1 != 5090 || D.Finish.Y1 != 4990 || D.Finish.X2 != 5110 || D.Finish.Y2 != 5010)
    return false;
  static const Byte R[3] = {0, 21, 63}, G[3] = {7, 35, 63}, B[3] = {0, 7, 21};
  for (int i = 0; i < 3; ++i)
    if (D.R[i] != R[i] || D.G[i] != G[i] || D.B[i] != B[i]) return false;
  if (Map.DataM->Count != 0 || Map.DataO->Count != 0) return false;
  if (Map.He != 10 || Map.DefTex != 0 || Map.DefY != 1) return false;
  for (const Rtl::String12& Name : Map.TxrNames)
    if (Name.Length() != 0) return false;
  return true;
}

// Opens Name and compares it with Same; the file is closed either way.
Boolean CompareFile(const std::string& Name, Boolean (*Same)(RawReader&)) {
  // A file that can't be opened counts as different. A map loaded without one of its companions is
  // therefore unequal to its files until SaveMap has written all four.
  if (!Io::OpenForReading(Name)) return false;
  RawReader R;
  Boolean same = Same(R);
  Io::CloseF();
  return same;
}

}  // namespace

Boolean EqualMap(Rtl::String& FileName) {
  // An empty name is what NewMap leaves behind: there is no file to compare with, so the map is
  // unchanged while it still has the default contents.
  if (FileName.Length() == 0) return IsDefaultMap();
  Rtl::IOResult();
  return CompareFile(FileName.Str(), SameMapSection) &&
         CompareFile(CompanionName(FileName, CompanionExt[0]), SameModels) &&
         CompareFile(CompanionName(FileName, CompanionExt[1]), SameObjects) &&
         CompareFile(CompanionName(FileName, CompanionExt[2]), SameTextures);
}

// ---------------------------------------------------------------------------------------------
// A new map.

void SetDefaultMap() {
  TMap& D = *Map.DataL;
  D.Count = 0;
  D.Start.X = 4900;
  D.Start.Y = 5000;
  D.Start.Angle = 0;
  // A 20 by 20 square around (5100, 5000), 200 to the right of the start. Its corners already
  // rise, so MapFiles leaves them alone.
  D.Finish = TRectangle{5090, 4990, 5110, 5010};
  static const Byte R[3] = {0, 21, 63}, G[3] = {7, 35, 63}, B[3] = {0, 7, 21};
  for (int i = 0; i < 3; ++i) {
    D.R[i] = R[i];
    D.G[i] = G[i];
    D.B[i] = B[i];
  }
  Map.DataM->Count = 0;
  Map.DataO->Count = 0;
  Map.He = 10;
  for (Rtl::String12& Name : Map.TxrNames) Name = Rtl::String12();
  Map.DefY = 1;
  Map.DefTex = 0;
}

Boolean NewMap(Rtl::String& FileName) {
  SetDefaultMap();
  const TMap& D = *Map.DataL;
  // The landscape colours are numbered from 1 in this call but from 0 in the arrays. SetDefaultMap
  // must have run first, as it supplies the values.
  for (int i = 0; i < 3; ++i) SetLandscapeRGB(static_cast<Byte>(i + 1), D.R[i], D.G[i], D.B[i]);
  Map.MinRed = 0;
  Map.Action = aNone;
  Map.ShX = 4800;
  Map.ShY = 4800;
  Map.Scale = 1;
  Map.Tab = sm1km;
  Map.Snap = true;
  Map.Grid = gmNone;
  Map.SqrMinDist = 32;
  Map.Diff = 400;
  // Clearing the caller's name marks the map as not yet stored, which sends EqualMap to the
  // comparison with the defaults.
  FileName = Rtl::String();
  return true;
}

}  // namespace Models
