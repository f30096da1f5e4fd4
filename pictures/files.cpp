// Reading BMP pictures and texture files, writing BMP pictures.
#include <cstring>
#include <vector>

#include "graphics/colgraph.h"
#include "pictures/internal.h"
#include "pictures/pictures.h"

namespace Pictures {

// ---------------------------------------------------------------------------------------------
// Little-endian fields of an open byte file. A short read leaves the missing bytes 0.

void ReadBytes(Rtl::File& F, Byte* Buf, Longint Count) {
  std::memset(Buf, 0, static_cast<std::size_t>(Count));
  while (Count > 0) {
    Word Part = Count > 32768 ? 32768 : static_cast<Word>(Count);
    Word Got = 0;
    Rtl::BlockRead(F, Buf, Part, &Got);
    Rtl::IOResult();
    if (Got == 0) return;
    Buf += Got;
    Count -= Got;
  }
}

Word ReadWord(Rtl::File& F) {
  Byte B[2];
  ReadBytes(F, B, 2);
  return static_cast<Word>(B[0] | (B[1] << 8));
}

Longint ReadLong(Rtl::File& F) {
  Byte B[4];
  ReadBytes(F, B, 4);
  return static_cast<Longint>(static_cast<std::uint32_t>(B[0]) | (static_cast<std::uint32_t>(B[1]) << 8) |
                              (static_cast<std::uint32_t>(B[2]) << 16) |
                              (static_cast<std::uint32_t>(B[3]) << 24));
}

void WriteByte(Rtl::File& F, Byte B) { Rtl::BlockWrite(F, &B, 1); }

void WriteLong(Rtl::File& F, Longint L) {
  Byte B[4];
  PutLong(B, L);
  Rtl::BlockWrite(F, B, 4);
}

void Empty(Rtl::File& F, Longint Count) {
  static const Byte Zero[256] = {};
  while (Count > 0) {
    Word Part = Count > 256 ? 256 : static_cast<Word>(Count);
    Rtl::BlockWrite(F, Zero, Part);
    Count -= Part;
  }
}

void PutLong(Byte* P, Longint L) {
  std::uint32_t V = static_cast<std::uint32_t>(L);
  P[0] = static_cast<Byte>(V);
  P[1] = static_cast<Byte>(V >> 8);
  P[2] = static_cast<Byte>(V >> 16);
  P[3] = static_cast<Byte>(V >> 24);
}

// ---------------------------------------------------------------------------------------------
// The 54 header bytes of a BMP or texture file, as the readers look at them.

namespace {

struct THeader {
  Byte Sig[2];
  Longint FileSize;
  Longint Offset;
  Longint HeaderSize;
  Longint X, Y;
  Word Planes, Bits;
  Longint Compression;  // 0: plain rows; a compressed picture (RLE, bit fields) is refused
};

Longint GetLong(const Byte* P) {
  return static_cast<Longint>(static_cast<std::uint32_t>(P[0]) | (static_cast<std::uint32_t>(P[1]) << 8) |
                              (static_cast<std::uint32_t>(P[2]) << 16) |
                              (static_cast<std::uint32_t>(P[3]) << 24));
}
Word GetWord(const Byte* P) { return static_cast<Word>(P[0] | (P[1] << 8)); }

void ParseHeader(const Byte* B, THeader& H) {
  H.Sig[0] = B[0];
  H.Sig[1] = B[1];
  H.FileSize = GetLong(B + 2);
  H.Offset = GetLong(B + 10);
  H.HeaderSize = GetLong(B + 14);
  H.X = GetLong(B + 18);
  H.Y = GetLong(B + 22);
  H.Planes = GetWord(B + 26);
  H.Bits = GetWord(B + 28);
  H.Compression = GetLong(B + 30);
}

void ReadHeader(Rtl::File& F, THeader& H) {
  Byte B[54];
  ReadBytes(F, B, 54);
  ParseHeader(B, H);
}

Boolean SigIs(const THeader& H, const char* S) { return H.Sig[0] == Byte(S[0]) && H.Sig[1] == Byte(S[1]); }

// Opens a byte file for reading; false when the name is empty or the file cannot be opened.
Boolean OpenRead(Rtl::File& F, const Rtl::String& FileName) {
  if (FileName.Length() == 0) return false;
  Rtl::Assign(F, FileName.View());
  Rtl::IOResult();
  Rtl::Reset(F, 1);
  return Rtl::IOResult() == 0;
}

Longint LengthOf(Rtl::File& F) {
  Longint Size = Rtl::FileSize(F);
  Rtl::IOResult();
  return Size;
}

void CloseFile(Rtl::File& F) {
  Rtl::Close(F);
  Rtl::IOResult();
}

// floor(log2 V), 0 for V <= 1.
Byte Ord(Longint V) {
  Byte O = 0;
  while ((V >> O) > 1) ++O;
  return O;
}

Boolean PowerOfTwo(Longint V) { return V > 0 && (Longint(1) << Ord(V)) == V; }

template <typename T>
T Dist(Byte A, T B) {
  const T D = static_cast<T>(A) - B;
  return D < 0 ? -D : D;
}

// For each file entry (B, G, R) the index j of Pal that minimises the sum of the three
// component distances; a later entry wins only with a strictly smaller sum (ties to the lowest).
template <typename T>
void Nearest(const Byte* FilePal, const T (&Pal)[256][3], Byte Table[256]) {
  for (int i = 0; i < 256; ++i) {
    const Byte* E = FilePal + i * 4;
    T Best = 0;
    int BestJ = 0;
    for (int j = 0; j < 256; ++j) {
      const T Sum = Dist<T>(E[0], Pal[j][0]) + Dist<T>(E[1], Pal[j][1]) + Dist<T>(E[2], Pal[j][2]);
      if (j == 0 || Sum < Best) {
        Best = Sum;
        BestJ = j;
      }
    }
    Table[i] = static_cast<Byte>(BestJ);
  }
}

// Builds the translation from the file's palette to ColGraph::Palette, whose components are
// compared in 8-bit form c * 255 / 63: rounded, or unrounded in the blur tool's copy.
void Translation(const Byte* FilePal, Byte Table[256]) {
  if (Copy == Rtl::TProgram::BlurTool) {
    double Pal[256][3];
    for (int j = 0; j < 256; ++j) {
      Pal[j][0] = ColGraph::Palette[j].B * 255.0 / 63;
      Pal[j][1] = ColGraph::Palette[j].G * 255.0 / 63;
      Pal[j][2] = ColGraph::Palette[j].R * 255.0 / 63;
    }
    Nearest(FilePal, Pal, Table);
  } else {
    int Pal[256][3];
    for (int j = 0; j < 256; ++j) {
      Pal[j][0] = Rtl::Round(ColGraph::Palette[j].B * 255.0 / 63);
      Pal[j][1] = Rtl::Round(ColGraph::Palette[j].G * 255.0 / 63);
      Pal[j][2] = Rtl::Round(ColGraph::Palette[j].R * 255.0 / 63);
    }
    Nearest(FilePal, Pal, Table);
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Name of a picture from its file name: after the last "\", up to the first "." after it.
// The blur tool keeps the extension and cuts the name to 12 characters.
Rtl::String NameOf(const Rtl::String& FileName) {
  std::string_view S = FileName.View();
  std::size_t Slash = S.rfind('\\');
  if (Slash != std::string_view::npos) S.remove_prefix(Slash + 1);
  if (Copy == Rtl::TProgram::BlurTool) return Rtl::String(S.substr(0, 12));
  std::size_t Dot = S.find('.');
  if (Dot != std::string_view::npos) S = S.substr(0, Dot);
  return Rtl::String(S);
}

Boolean LoadPicture(PPicture& Picture, const Rtl::String& FileName) {
  const Boolean Blur = Copy == Rtl::TProgram::BlurTool;
  Picture = NewPicture();
  TPicture& P = *Picture;
  Rtl::File F;
  if (!OpenRead(F, FileName)) return false;

  THeader H;
  ReadHeader(F, H);
  const Longint Limit = Blur ? MaxPixelsBlur : MaxPixels;
  // Widths and heights below 0 are not pictures (their product could pass the limit).
  if (!(SigIs(H, "BM") || SigIs(H, "TX")) || H.FileSize != LengthOf(F) || (!Blur && H.HeaderSize != 40) ||
      H.X < 0 || H.Y < 0 || H.X > 32767 || H.Y > 32767 || H.X * H.Y > Limit ||
      (Blur && Rtl::MaxAvail() < H.X * H.Y)) {
    CloseFile(F);
    return false;
  }
  P.X = H.X;
  P.Y = H.Y;
  P.OrdX = Ord(P.X);
  P.OrdY = Ord(P.Y);
  const Longint N = P.X * P.Y;
  if (N > 0) P.Items = static_cast<PArray>(Rtl::GetMem(N));
  P.Items1[0] = P.Items;
  if (H.Planes != 1 || H.Bits != 8 || H.Compression != 0) {
    CloseFile(F);
    return false;
  }

  Byte FilePal[1024];
  Rtl::Seek(F, 54);
  Rtl::IOResult();
  ReadBytes(F, FilePal, 1024);
  Byte Table[256];
  Translation(FilePal, Table);

  // Rows bottom first, each padded to a multiple of 4 bytes. Rows past the end of the file read as 0.
  const Longint Size = LengthOf(F);
  const Longint RowLen = (P.X + 3) & ~Longint(3);
  std::vector<Byte> Row(static_cast<std::size_t>(RowLen) + 1);
  Boolean InFile = H.Offset >= 0 && H.Offset <= Size;
  if (InFile) {
    Rtl::Seek(F, H.Offset);
    Rtl::IOResult();
  }
  for (Longint k = 0; k < P.Y; ++k) {
    if (InFile)
      ReadBytes(F, Row.data(), RowLen);
    else
      std::memset(Row.data(), 0, Row.size());
    const Longint r = P.Y - 1 - k;
    for (Longint x = 0; x < P.X; ++x) P.Items[x * P.Y + r] = Table[Row[x]];
  }

  P.Name = NameOf(FileName);
  CloseFile(F);
  P.Valid = true;
  return true;
}

Boolean IsTexture(const Rtl::String& FileName, Longint& X, Longint& Y) {
  Rtl::File F;
  if (!OpenRead(F, FileName)) return false;
  THeader H;
  ReadHeader(F, H);
  X = H.X;
  Y = H.Y;
  Boolean Ok = SigIs(H, "TX") && H.FileSize == LengthOf(F) && H.HeaderSize == 40 && X <= 32767 && Y <= 32767 &&
               PowerOfTwo(X) && PowerOfTwo(Y) && X * Y <= MaxPixels && H.Planes == 1 && H.Bits == 8 &&
               H.Compression == 0;
  CloseFile(F);
  return Ok;
}

Boolean IsPictureHead(const Byte* Head, Longint Size) {
  THeader H;
  ParseHeader(Head, H);
  // The product is formed wide: two large sides must not wrap round into a small one.
  return SigIs(H, "BM") && H.FileSize == Size && static_cast<std::int64_t>(H.X) * H.Y < 65536 && H.Planes == 1 &&
         H.Bits == 8 && H.Compression == 0;
}

Boolean IsPicture(const Rtl::String& FileName) {
  Rtl::File F;
  if (!OpenRead(F, FileName)) return false;
  Byte Head[54];
  ReadBytes(F, Head, 54);
  const Boolean Ok = IsPictureHead(Head, LengthOf(F));
  CloseFile(F);
  return Ok;
}

// ---------------------------------------------------------------------------------------------
// Writing.

Boolean SavePicture(PPicture Picture, const Rtl::String& FileName) {
  if (FileName.Length() == 0 || Picture == nullptr) return false;
  const TPicture& P = *Picture;
  const Longint X = P.X > 0 ? P.X : 0, Y = P.Y > 0 ? P.Y : 0;
  const Longint RowLen = (X + 3) & ~Longint(3);

  // Header and palette.
  Byte Head[1078] = {};
  Head[0] = 'B';
  Head[1] = 'M';
  PutLong(Head + 2, RowLen * Y + 1078);
  PutLong(Head + 6, 0);
  PutLong(Head + 10, 1078);
  PutLong(Head + 14, 40);
  PutLong(Head + 18, X);
  PutLong(Head + 22, Y);
  Head[26] = 1;
  Head[28] = 8;
  PutLong(Head + 30, 0);
  PutLong(Head + 34, RowLen * Y);
  PutLong(Head + 38, 3780);
  PutLong(Head + 42, 3780);
  PutLong(Head + 46, 0);
  PutLong(Head + 50, 0);
  for (int i = 0; i < 256; ++i) {
    const int r = i & 7, g = (i >> 3) & 7, b = i >> 6;
    Byte* E = Head + 54 + i * 4;
    E[0] = static_cast<Byte>(Rtl::Round(b / 3.0 * 255));
    E[1] = static_cast<Byte>(Rtl::Round(g / 7.0 * 255));
    E[2] = static_cast<Byte>(Rtl::Round(r / 7.0 * 255));
    E[3] = 0;
  }

  Rtl::TSafeSave S;
  if (!Rtl::BeginSave(S, {FileName.View()})) return false;
  Rtl::SaveWrite(S, 0, Head, sizeof Head);
  std::vector<Byte> Row(static_cast<std::size_t>(RowLen), 0);
  for (Longint r = Y - 1; r >= 0; --r) {
    for (Longint x = 0; x < X; ++x) Row[x] = P.Items ? P.Items[x * Y + r] : 0;
    Rtl::SaveWrite(S, 0, Row.data(), static_cast<std::uint32_t>(RowLen));
  }
  return Rtl::CommitSave(S);
}

}  // namespace Pictures
