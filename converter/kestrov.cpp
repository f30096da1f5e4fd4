// Kestrov: turns every BMP picture of the current folder into a texture file. The texture is
// the BMP byte for byte with "TX" in place of "BM". One console line per "*.bmp" entry: its
// name followed by "+" (converted), "-p" (not a usable BMP), "-r" (cannot be read) or "-w"
// (the texture could not be written; nothing is left behind).
#include <set>
#include <string>

#include "controls/vgactrls.h"
#include "pictures/pictures.h"
#include "runtime/rtl.h"

namespace Kestrov {

using Rtl::Byte;
using Rtl::Longint;
using Rtl::Word;

Rtl::TSearchRec D;
Rtl::String S;
Rtl::File F1;
// The texture file, written as a safe save: the new texture takes the old one's place only when
// complete, so a failure while writing never leaves a damaged texture (nor destroys an older one).
Rtl::TSafeSave F2;
Longint Size = 0;

// The textures written in this run, their names in capitals: two pictures whose names differ
// only in case ("X.BMP", "x.bmp") would give one texture file; the second is refused ("-w")
// and the first one's texture kept. An older texture of the name is overwritten, as always.
std::set<std::string> Written;

std::string Folded(const Rtl::String& Name) {
  std::string K(Name.View());
  for (char& C : K) C = static_cast<char>(VGACtrls::UpCase(static_cast<Rtl::Char>(C)));
  return K;
}

// The copy buffer, made once for the whole run.
Byte Buf[32768];

// Copies the input (open, Size bytes) to the texture with "TX" as its first two bytes. Its first
// Part bytes have been asked for already, Got of them are in Buf.
// 0 when every byte was read and written, 1 on a read error, 2 on a write error.
int CopyTexture(Word Part, Word Got) {
  Longint Done = 0;
  for (;;) {
    if (Got < Part) return 1;
    if (Done == 0) {
      Buf[0] = 84;  // "T"
      if (Part > 1) Buf[1] = 88;  // "X"
    }
    if (!Rtl::SaveWrite(F2, 0, Buf, Part)) return 2;
    Done += Part;
    if (Done >= Size) return 0;
    Part = Size - Done > Longint(sizeof Buf) ? Word(sizeof Buf) : Word(Size - Done);
    Rtl::BlockRead(F1, Buf, Part, &Got);
    if (Rtl::IOResult() != 0) return 1;
  }
}

// Converts one entry; the text that follows its name on the console.
// One open and one read serve the picture test and the start of the copy: the first block holds
// the header (a file shorter than a header reads as 0 past its end), and a file that cannot be
// opened is no usable picture.
const char* Convert() {
  Rtl::IOResult();
  Rtl::Assign(F1, S.View());
  Rtl::Reset(F1, 1);
  if (Rtl::IOResult() != 0) return "-p";
  Size = Rtl::FileSize(F1);
  Rtl::IOResult();
  const Word First = Size > Longint(sizeof Buf) ? Word(sizeof Buf) : Word(Size);
  Word Got = 0;
  Rtl::BlockRead(F1, Buf, First < 54 ? 54 : First, &Got);
  const bool ReadOk = Rtl::IOResult() == 0;
  if (!Pictures::IsPictureHead(Buf, Size)) {
    Rtl::Close(F1);
    Rtl::IOResult();
    return "-p";
  }
  Rtl::String Out = Rtl::Copy(S.View(), 1, S.Length() > 3 ? S.Length() - 3 : 0);
  Out += "txr";
  if (Written.count(Folded(Out)) != 0 || !Rtl::BeginSave(F2, {Out.View()})) {
    Rtl::IOResult();
    Rtl::Close(F1);
    Rtl::IOResult();
    return "-w";
  }
  const int Copied = ReadOk ? CopyTexture(First, Got) : 1;
  Rtl::Close(F1);
  Rtl::IOResult();
  if (Copied != 0) {
    Rtl::AbortSave(F2);
    return Copied == 1 ? "-r" : "-w";
  }
  const bool Done = Rtl::CommitSave(F2);
  Rtl::IOResult();
  if (!Done) return "-w";
  Written.insert(Folded(Out));
  return "+";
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
