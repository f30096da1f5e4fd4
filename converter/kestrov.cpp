// Kestrov: turns every BMP picture of the current folder into a texture file. The texture is
// the BMP byte for byte with "TX" in place of "BM". One console line per "*.bmp" entry: its
// name followed by "+" (converted), "-p" (not a usable BMP), "-r" (cannot be read) or "-w"
// (the texture could not be written; nothing is left behind).
#include "controls/vgactrls.h"
#include "pictures/pictures.h"
#include "runtime/rtl.h"

namespace Kestrov {

using Rtl::Byte;
using Rtl::Longint;
using Rtl::Word;

Rtl::TSearchRec D;
Rtl::String S;
Rtl::File F1, F2;
Longint Size = 0;

// The texture is written under a temporary name beside it and renamed when complete, so a
// failure while writing never leaves a damaged texture (nor destroys an older one).
Rtl::String TempName(const Rtl::String& Name) {
  Rtl::String T = Rtl::Copy(Name.View(), 1, Name.Length() > 3 ? Name.Length() - 3 : 0);
  T += "$$$";
  return T;
}

// Whether a texture may be written under Name: no such entry, or a file that opens for
// writing. A read-only file or a folder of that name refuses, as creating the file would.
bool MayReplace(const Rtl::String& Name) {
  Rtl::File T;
  Rtl::Assign(T, Name.View());
  Rtl::Reset(T, 1);
  const Rtl::Integer E = Rtl::IOResult();
  if (E != 0) return E == 2;
  const bool Writable = T.Mode == Rtl::FileMode::InOut;
  Rtl::Close(T);
  Rtl::IOResult();
  return Writable;
}

// Copies the input (open, Size bytes) to F2 (open) with "TX" as its first two bytes.
// 0 when every byte was read and written, 1 on a read error, 2 on a write error.
// The copy buffer, made once for the whole run.
Byte Buf[32768];

int CopyTexture() {
  Longint Done = 0;
  while (Done < Size) {
    Word Part = Size - Done > Longint(sizeof Buf) ? Word(sizeof Buf) : Word(Size - Done);
    Word Got = 0;
    Rtl::BlockRead(F1, Buf, Part, &Got);
    if (Rtl::IOResult() != 0 || Got != Part) return 1;
    if (Done == 0) {
      Buf[0] = 84;  // "T"
      if (Part > 1) Buf[1] = 88;  // "X"
    }
    Word Put = 0;
    Rtl::BlockWrite(F2, Buf, Part, &Put);
    if (Rtl::IOResult() != 0 || Put != Part) return 2;
    Done += Part;
  }
  return 0;
}

// Converts one entry; the text that follows its name on the console.
const char* Convert() {
  if (!Pictures::IsPicture(S)) return "-p";
  Rtl::IOResult();
  Rtl::Assign(F1, S.View());
  Rtl::Reset(F1, 1);
  if (Rtl::IOResult() != 0) return "-r";
  Size = Rtl::FileSize(F1);
  Rtl::IOResult();
  Rtl::String Out = Rtl::Copy(S.View(), 1, S.Length() > 3 ? S.Length() - 3 : 0);
  Out += "txr";
  const Rtl::String Temp = TempName(Out);
  Rtl::Assign(F2, Temp.View());
  bool Created = MayReplace(Out);
  if (Created) {
    Rtl::Rewrite(F2, 1);
    Created = Rtl::IOResult() == 0;
  }
  if (!Created) {
    Rtl::Close(F1);
    Rtl::IOResult();
    return "-w";
  }
  const int Copied = CopyTexture();
  Rtl::Close(F2);
  const bool Closed = Rtl::IOResult() == 0;
  Rtl::Close(F1);
  Rtl::IOResult();
  if (Copied == 0 && Closed) {
    Rtl::Rename(F2, Out.View());
    if (Rtl::IOResult() == 0) return "+";
    // The host may refuse to rename over an existing file: remove the old texture, then retry.
    Rtl::File Old;
    Rtl::Assign(Old, Out.View());
    Rtl::Erase(Old);
    Rtl::IOResult();
    Rtl::Rename(F2, Out.View());
    if (Rtl::IOResult() == 0) return "+";
  }
  Rtl::Erase(F2);
  Rtl::IOResult();
  return Copied == 1 ? "-r" : "-w";
}

void Run() {
  VGACtrls::FindFirst("*.bmp", Rtl::AnyFile, D);
  Rtl::IOResult();
  while (VGACtrls::DosError == 0) {
    S = VGACtrls::Strng(reinterpret_cast<const Rtl::Char*>(D.Name), sizeof D.Name);
    Rtl::String Line = S;
    Line += Convert();
    Rtl::WriteLn(Line.View());
    VGACtrls::FindNext(D);
  }
}

}  // namespace Kestrov

int main(int argc, char** argv) {
  Rtl::Startup(argc, argv, "kestrov");
  Pictures::Copy = Rtl::TProgram::Converter;
  Kestrov::Run();
  Rtl::Halt(0);
}
