// Byte, record and text files and folders with the I/O result code of the original run time:
// every operation sets the code (0 on success), IOResult reads and clears it.
#include <cstring>
#include <string>

#include "platform/platform.h"
#include "runtime/internal.h"
#include "runtime/rtl.h"

namespace Rtl {

namespace {
// The one code shared by all the file, text and folder operations below. A later success
// overwrites an earlier failure that nobody has read yet.
Integer InOutRes = 0;

void SetRes(int Code) { InOutRes = static_cast<Integer>(Code); }

// The code for an operation that needs an open file; 0 when F is open.
int NotOpen(FileMode M) { return M == FileMode::Closed ? 103 : 0; }
}  // namespace

Integer IOResult() {
  Integer r = InOutRes;
  InOutRes = 0;
  return r;
}

Integer PeekIOResult() { return InOutRes; }

void ResetFiles() { InOutRes = 0; }

void SetIOResult(int Code) { SetRes(Code); }

// ---------------------------------------------------------------------------------------------
// Untyped and typed files.

void Assign(File& F, std::string_view DosName) {
  // An open handle is forgotten here, not closed, so close F before giving it another name.
  // RecSize stays as it was.
  F.Name = DosName;
  F.Handle = -1;
  F.Mode = FileMode::Closed;
}

namespace {
// Drops the result of the close on purpose: the caller is about to set its own code, and trouble
// with the previous file must not show up in it.
void CloseQuietly(File& F) {
  if (F.Mode != FileMode::Closed) Platform::FileClose(F.Handle);
  F.Handle = -1;
  F.Mode = FileMode::Closed;
}
}  // namespace

void Reset(File& F, Word RecSize) {
  CloseQuietly(F);
  // A record size of 0 becomes 1 because BlockRead, BlockWrite, FilePos and FileSize divide by
  // RecSize.
  F.RecSize = RecSize == 0 ? 1 : RecSize;
  if (F.Name.Length() == 0) { SetRes(2); return; }
  int h;
  int e = Platform::FileOpen(F.Name.View(), Platform::OpenMode::ReadWrite, h);
  FileMode m = FileMode::InOut;
  if (e == 5) {  // a read-only file is opened for reading only
    e = Platform::FileOpen(F.Name.View(), Platform::OpenMode::Read, h);
    m = FileMode::Input;
  }
  // After a failure F stays closed with handle -1, so later reads and writes report 103. The Input
  // mode set by the second attempt is what makes BlockWrite, WriteByte and Truncate answer 5.
  if (e == 0) { F.Handle = h; F.Mode = m; }
  SetRes(e);
}

void Rewrite(File& F, Word RecSize) {
  CloseQuietly(F);
  F.RecSize = RecSize == 0 ? 1 : RecSize;
  if (F.Name.Length() == 0) { SetRes(3); return; }
  int h;
  int e = Platform::FileCreate(F.Name.View(), h);
  if (e == 0) { F.Handle = h; F.Mode = FileMode::InOut; }
  SetRes(e);
}

void Close(File& F) {
  if (int e = NotOpen(F.Mode)) { SetRes(e); return; }
  int e = Platform::FileClose(F.Handle);
  // F counts as closed even when the platform reports an error, so a second Close gives 103
  // instead of passing on a stale handle.
  F.Handle = -1;
  F.Mode = FileMode::Closed;
  SetRes(e);
}

void BlockRead(File& F, void* Buf, Word Count, Word* Result) {
  if (Result) *Result = 0;
  if (int e = NotOpen(F.Mode)) { SetRes(e); return; }
  if (F.Mode == FileMode::Output) { SetRes(104); return; }
  // Widened before multiplying. The largest request, 65535 records of 65535 bytes, is 4294836225
  // bytes and still fits 32 bits.
  std::uint32_t want = static_cast<std::uint32_t>(Count) * F.RecSize, got = 0;
  int e = Platform::FileRead(F.Handle, Buf, want, got);
  // The part of the buffer the file did not fill reads as 0.
  if (got < want) std::memset(static_cast<unsigned char*>(Buf) + got, 0, want - got);
  // Counts whole records only: 300 bytes at RecSize 128 give 2, although the other 44 bytes are in
  // Buf as well.
  Word recs = static_cast<Word>(got / F.RecSize);
  if (Result) *Result = recs;
  // A platform error is kept and not replaced by 100. For 2 records out of 3, a caller that passed
  // Result gets code 0 and has to compare the count itself.
  if (e == 0 && !Result && recs < Count) e = 100;
  SetRes(e);
}

void BlockWrite(File& F, const void* Buf, Word Count, Word* Result) {
  if (Result) *Result = 0;
  if (int e = NotOpen(F.Mode)) { SetRes(e); return; }
  if (F.Mode == FileMode::Input) { SetRes(5); return; }
  std::uint32_t want = static_cast<std::uint32_t>(Count) * F.RecSize, put = 0;
  int e = Platform::FileWrite(F.Handle, Buf, want, put);
  Word recs = static_cast<Word>(put / F.RecSize);
  if (Result) *Result = recs;
  if (e == 0 && !Result && recs < Count) e = 101;
  SetRes(e);
}

void Seek(File& F, Longint Rec) {
  if (int e = NotOpen(F.Mode)) { SetRes(e); return; }
  // Computed in 64 bits because the product can exceed 32. With 128-byte records the last one
  // accepted is 33554431, at byte 4294967168; the next would start at 2^32 and is refused.
  std::int64_t pos = static_cast<std::int64_t>(Rec) * F.RecSize;
  if (Rec < 0 || pos > 0xFFFFFFFFLL) { SetRes(100); return; }
  SetRes(Platform::FileSeek(F.Handle, static_cast<std::uint32_t>(pos)));
}

Longint FilePos(File& F) {
  if (int e = NotOpen(F.Mode)) { SetRes(e); return 0; }
  std::uint32_t p = 0;
  int e = Platform::FileTell(F.Handle, p);
  SetRes(e);
  return static_cast<Longint>(p / F.RecSize);
}

Longint FileSize(File& F) {
  if (int e = NotOpen(F.Mode)) { SetRes(e); return 0; }
  std::uint32_t s = 0;
  int e = Platform::FileSize(F.Handle, s);
  SetRes(e);
  // An incomplete last record is not counted: 1000 bytes at RecSize 128 give 7, with 104 bytes
  // left over.
  return static_cast<Longint>(s / F.RecSize);
}

Boolean Eof(File& F) {
  if (int e = NotOpen(F.Mode)) { SetRes(e); return true; }
  std::uint32_t p = 0, s = 0;
  int e = Platform::FileTell(F.Handle, p);
  if (e == 0) e = Platform::FileSize(F.Handle, s);
  SetRes(e);
  // Compares bytes, not records: at byte 896 of such a 1000-byte file FilePos equals FileSize, yet
  // this is false. An error returns true, so a loop that runs until Eof ends.
  return e != 0 || p >= s;
}

void Truncate(File& F) {
  if (int e = NotOpen(F.Mode)) { SetRes(e); return; }
  if (F.Mode == FileMode::Input) { SetRes(5); return; }
  SetRes(Platform::FileTruncate(F.Handle));
}

void Erase(File& F) { SetRes(Platform::FileErase(F.Name.View())); }

void Rename(File& F, std::string_view NewDosName) {
  int e = Platform::FileRename(F.Name.View(), NewDosName);
  // The name changes only on success, so F keeps naming the file that a later Reset or Erase
  // should find.
  if (e == 0) F.Name = NewDosName;
  SetRes(e);
}

void ReadByte(File& F, Byte& B) {
  // Cleared before the checks, so B is 0 after a failed read. RecSize plays no part: one byte is
  // read whatever its value.
  B = 0;
  if (int e = NotOpen(F.Mode)) { SetRes(e); return; }
  std::uint32_t got = 0;
  int e = Platform::FileRead(F.Handle, &B, 1, got);
  if (e == 0 && got != 1) e = 100;
  SetRes(e);
}

void WriteByte(File& F, Byte B) {
  if (int e = NotOpen(F.Mode)) { SetRes(e); return; }
  if (F.Mode == FileMode::Input) { SetRes(5); return; }
  std::uint32_t put = 0;
  int e = Platform::FileWrite(F.Handle, &B, 1, put);
  if (e == 0 && put != 1) e = 101;
  SetRes(e);
}

// ---------------------------------------------------------------------------------------------
// Text files.

namespace {
constexpr char CtrlZ = 0x1A;  // the end-of-file mark of DOS text files

void CloseQuietly(TextFile& T) {
  if (T.Mode != FileMode::Closed) Platform::FileClose(T.Handle);
  T.Handle = -1;
  T.Mode = FileMode::Closed;
  // The read-ahead belongs to the old handle; if it stayed, a ReadLn after Reset would return text
  // from before.
  T.Buf.clear();
  T.BufPos = 0;
  T.AtEof = false;
}

// Makes a character available in the buffer; false at the end of the file.
bool Fill(TextFile& T) {
  if (T.BufPos < T.Buf.size()) return true;
  if (T.AtEof) return false;
  T.Buf.resize(4096);
  T.BufPos = 0;
  std::uint32_t got = 0;
  int e = Platform::FileRead(T.Handle, T.Buf.data(), static_cast<std::uint32_t>(T.Buf.size()), got);
  // Shrunk to what was really read, so that Buf.size() marks the end of the valid characters.
  T.Buf.resize(got);
  if (e != 0) SetRes(e);
  // A read error that delivers nothing also counts as the end, so reading loops stop; the code set
  // above tells the two cases apart.
  if (got == 0) { T.AtEof = true; return false; }
  return true;
}
}  // namespace

void Assign(TextFile& T, std::string_view DosName) {
  T.Name = DosName;
  T.Handle = -1;
  T.Mode = FileMode::Closed;
  T.Buf.clear();
  T.BufPos = 0;
  T.AtEof = false;
}

void Reset(TextFile& T) {
  CloseQuietly(T);
  if (T.Name.Length() == 0) { SetRes(2); return; }
  int h;
  int e = Platform::FileOpen(T.Name.View(), Platform::OpenMode::Read, h);
  if (e == 0) { T.Handle = h; T.Mode = FileMode::Input; }
  SetRes(e);
}

void Rewrite(TextFile& T) {
  CloseQuietly(T);
  if (T.Name.Length() == 0) { SetRes(3); return; }
  int h;
  int e = Platform::FileCreate(T.Name.View(), h);
  if (e == 0) { T.Handle = h; T.Mode = FileMode::Output; }
  SetRes(e);
}

void Close(TextFile& T) {
  if (int e = NotOpen(T.Mode)) { SetRes(e); return; }
  int e = Platform::FileClose(T.Handle);
  T.Handle = -1;
  T.Mode = FileMode::Closed;
  T.Buf.clear();
  T.BufPos = 0;
  T.AtEof = false;
  SetRes(e);
}

void ReadLn(TextFile& T, String& Line) {
  Line = "";
  if (int e = NotOpen(T.Mode)) { SetRes(e); return; }
  if (T.Mode != FileMode::Input) { SetRes(104); return; }
  // Cleared before the loop because Fill sets the code only on an error. Clearing it afterwards
  // would hide a failed read.
  SetRes(0);
  std::string s;
  while (Fill(T)) {
    char c = T.Buf[T.BufPos];
    // The mark is not consumed, so each later ReadLn stops at it again with an empty line and Eof
    // stays true.
    if (c == CtrlZ) break;
    ++T.BufPos;
    if (c == '\n') break;
    if (c == '\r') {
      // Fill is called again because the CR may be the last character in the buffer and its LF the
      // first of the next block. Without a following LF, the next character stays for the next
      // line.
      if (Fill(T) && T.Buf[T.BufPos] == '\n') ++T.BufPos;
      break;
    }
    if (s.size() < 255) s += c;  // the rest of a long line is skipped
  }
  Line = s;
}

void WriteLn(TextFile& T, std::string_view Line) {
  if (int e = NotOpen(T.Mode)) { SetRes(e); return; }
  if (T.Mode != FileMode::Output) { SetRes(105); return; }
  // Text and line end go out in one write, so one count check covers both.
  std::string s(Line);
  s += "\r\n";
  std::uint32_t put = 0;
  int e = Platform::FileWrite(T.Handle, s.data(), static_cast<std::uint32_t>(s.size()), put);
  if (e == 0 && put != s.size()) e = 101;
  SetRes(e);
}

Boolean Eof(TextFile& T) {
  if (int e = NotOpen(T.Mode)) { SetRes(e); return true; }
  if (T.Mode != FileMode::Input) { SetRes(104); return true; }
  // May read a block ahead; the characters stay in Buf for the next ReadLn.
  if (!Fill(T)) return true;
  return T.Buf[T.BufPos] == CtrlZ;
}

// ---------------------------------------------------------------------------------------------
// Folders and drives.

void MkDir(std::string_view DosName) { SetRes(Platform::DirMake(DosName)); }
void RmDir(std::string_view DosName) { SetRes(Platform::DirRemove(DosName)); }
void ChDir(std::string_view DosName) { SetRes(Platform::DirChange(DosName)); }

void GetDir(Byte Drive, String& Dir) {
  // Drive 3, C:, is answered with the current folder just like 0, and so are numbers above 26,
  // which have no letter.
  if (Drive == 0 || Drive == 3 || Drive > 26) {
    std::string d;
    Platform::DirCurrent(d);
    Dir = d;
  } else {
    // Drive 4 becomes 'A' + 3, giving "D:\".
    char d[4] = {static_cast<char>('A' + Drive - 1), ':', '\\', 0};
    Dir = d;
  }
}

std::string DriveList() {
  std::string s;
  for (char c = 'A'; c <= 'Z'; ++c)
    if (Platform::DriveExists(c)) s += c;
  return s;
}

}  // namespace Rtl
