// Rtl: what the original language run time gave every unit of the system.
// Typed integers, length-prefixed CP866 strings, rounding, the one random generator,
// byte/record/text files with an I/O result code, DOS directory search, heap accounting,
// program parameters, console output and exit, and the simulation's own trigonometry.
// It sits on the platform layer and has no game knowledge.
#pragma once

#include <cfloat>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <string>
#include <string_view>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

static_assert(std::numeric_limits<double>::is_iec559, "double must be IEEE 754");
static_assert(FLT_EVAL_METHOD == 0, "expressions must be evaluated in their own type");

namespace Rtl {

// ---------------------------------------------------------------------------------------------
// Integer types by the system's names.
using Byte = std::uint8_t;
using Shortint = std::int8_t;
using Integer = std::int16_t;
using Word = std::uint16_t;
using Longint = std::int32_t;
using Comp = std::int64_t;
using Boolean = bool;  // one byte, 0 or 1
using Char = std::uint8_t;  // a CP866 character
static_assert(sizeof(Boolean) == 1);

// ---------------------------------------------------------------------------------------------
// CP866 literals. CP("текст") turns a UTF-8 literal into CP866 bytes at compile time;
// a character without a CP866 code is a compile error.
namespace detail {
// Unicode of the CP866 codes 80h..FFh.
inline constexpr char32_t Cp866High[128] = {
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, 0x0418, 0x0419, 0x041A,
    0x041B, 0x041C, 0x041D, 0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425,
    0x0426, 0x0427, 0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F, 0x0430,
    0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437, 0x0438, 0x0439, 0x043A, 0x043B,
    0x043C, 0x043D, 0x043E, 0x043F, 0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562,
    0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534,
    0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560,
    0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x0440, 0x0441, 0x0442,
    0x0443, 0x0444, 0x0445, 0x0446, 0x0447, 0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D,
    0x044E, 0x044F, 0x0401, 0x0451, 0x0404, 0x0454, 0x0407, 0x0457, 0x040E, 0x045E, 0x00B0,
    0x2219, 0x00B7, 0x221A, 0x2116, 0x00A4, 0x25A0, 0x00A0};
// The glyphs the control codes 1..31 show (arrows and the like in button captions); 127 is 2302h.
inline constexpr char32_t Cp866Low[32] = {
    0,      0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};

// The CP866 code of a Unicode character, or -1 when it has none.
constexpr int Cp866Code(char32_t u) {
  if (u < 0x80) return static_cast<int>(u);
  if (u >= 0x410 && u <= 0x42F) return static_cast<int>(0x80 + (u - 0x410));  // А..Я
  if (u >= 0x430 && u <= 0x43F) return static_cast<int>(0xA0 + (u - 0x430));  // а..п
  if (u >= 0x440 && u <= 0x44F) return static_cast<int>(0xE0 + (u - 0x440));  // р..я
  for (int i = 0; i < 128; ++i)
    if (Cp866High[i] == u) return 0x80 + i;
  for (int i = 1; i < 32; ++i)
    if (Cp866Low[i] == u) return i;
  if (u == 0x2302) return 127;
  return -1;
}

// Decodes the UTF-8 character at s[i] into u and moves i past it; false for a bad sequence
// (then i has moved past its first byte).
constexpr bool NextUtf8(std::string_view s, std::size_t& i, char32_t& u) {
  unsigned char c = static_cast<unsigned char>(s[i++]);
  int more;
  if (c < 0x80) { u = c; more = 0; }
  else if ((c & 0xE0) == 0xC0) { u = c & 0x1F; more = 1; }
  else if ((c & 0xF0) == 0xE0) { u = c & 0x0F; more = 2; }
  else if ((c & 0xF8) == 0xF0) { u = c & 0x07; more = 3; }
  else return false;
  for (int k = 0; k < more; ++k) {
    if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return false;
    u = (u << 6) | (static_cast<unsigned char>(s[i]) & 0x3F);
    ++i;
  }
  return true;
}

consteval Char Cp866Of(char32_t u) {
  int c = Cp866Code(u);
  if (c < 0) throw "character has no CP866 code";
  return static_cast<Char>(c);
}
}  // namespace detail

// A CP866 text made at compile time: Len bytes in B, no terminator counted.
template <std::size_t N>
struct Cp866Text {
  Char B[N] = {};
  std::size_t Len = 0;
  constexpr std::string_view View() const { return {reinterpret_cast<const char*>(B), Len}; }
  // So that CP("…") can be passed wherever CP866 text is taken as a string_view.
  constexpr operator std::string_view() const { return View(); }
};

template <std::size_t N>
consteval Cp866Text<N> CP(const char (&s)[N]) {
  Cp866Text<N> out{};
  std::string_view v(s, N - 1);
  std::size_t i = 0;
  while (i < v.size()) {
    char32_t u;
    if (!detail::NextUtf8(v, i, u)) throw "bad UTF-8";
    out.B[out.Len++] = detail::Cp866Of(u);
  }
  return out;
}

// Run-time conversions (scripts, console, host file names, tests). Header-only, so that the
// platform layer can use them without linking the run-time library.
// Utf8ToCp866 maps characters without a CP866 code, and bad UTF-8, to '?'; Ok (if given) tells
// whether everything mapped. Both the control codes and their glyphs (U+263A for 1 …) give the
// codes 1..31 and 127; Cp866ToUtf8 gives the control codes themselves, so every CP866 text
// survives the round trip CP866 -> UTF-8 -> CP866 unchanged.
inline std::string Utf8ToCp866(std::string_view utf8, bool* Ok = nullptr) {
  std::string out;
  out.reserve(utf8.size());
  bool all = true;
  std::size_t i = 0;
  while (i < utf8.size()) {
    char32_t u;
    int code = detail::NextUtf8(utf8, i, u) ? detail::Cp866Code(u) : -1;
    if (code < 0) { out += '?'; all = false; }
    else out += static_cast<char>(code);
  }
  if (Ok) *Ok = all;
  return out;
}

inline std::string Cp866ToUtf8(std::string_view cp866) {
  std::string out;
  out.reserve(cp866.size() * 2);
  for (char ch : cp866) {
    unsigned char c = static_cast<unsigned char>(ch);
    char32_t u = c < 0x80 ? c : detail::Cp866High[c - 0x80];
    if (u < 0x80) out += static_cast<char>(u);
    else if (u < 0x800) {
      out += static_cast<char>(0xC0 | (u >> 6));
      out += static_cast<char>(0x80 | (u & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (u >> 12));
      out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (u & 0x3F));
    }
  }
  return out;
}

// ---------------------------------------------------------------------------------------------
// Length-prefixed strings: byte 0 is the length, bytes 1..Cap the characters, exactly as stored.
// Assignment truncates to the capacity.
template <unsigned Cap>
struct PStr {
  static_assert(Cap >= 1 && Cap <= 255);
  Char S[Cap + 1] = {};

  constexpr PStr() = default;
  PStr(std::string_view v) { Assign(v); }
  PStr(const char* z) { Assign(std::string_view(z)); }
  template <std::size_t N>
  constexpr PStr(const Cp866Text<N>& t) { Assign(t.View()); }
  template <unsigned C2>
  PStr(const PStr<C2>& o) { Assign(o.View()); }

  constexpr void Assign(std::string_view v) {
    std::size_t n = v.size() < Cap ? v.size() : Cap;
    for (std::size_t i = 0; i < n; ++i) S[i + 1] = static_cast<Char>(v[i]);
    S[0] = static_cast<Char>(n);
  }
  template <unsigned C2>
  PStr& operator=(const PStr<C2>& o) { Assign(o.View()); return *this; }
  PStr& operator=(std::string_view v) { Assign(v); return *this; }
  PStr& operator=(const char* z) { Assign(std::string_view(z)); return *this; }
  template <std::size_t N>
  PStr& operator=(const Cp866Text<N>& t) { Assign(t.View()); return *this; }

  constexpr Byte Length() const { return S[0]; }
  void SetLength(Byte n) { S[0] = n > Cap ? static_cast<Byte>(Cap) : n; }
  // 1-based character access as in the system; [0] is the length byte.
  constexpr Char& operator[](std::size_t i) { return S[i]; }
  constexpr const Char& operator[](std::size_t i) const { return S[i]; }
  std::string_view View() const { return {reinterpret_cast<const char*>(S + 1), S[0]}; }
  std::string Str() const { return std::string(View()); }
  // Append, truncating at the capacity.
  template <typename T>
  PStr& operator+=(const T& o) { Assign(std::string(View()) + std::string(ViewOf(o))); return *this; }
  PStr& operator+=(Char c) { if (S[0] < Cap) S[++S[0]] = c; return *this; }

  static std::string_view ViewOf(std::string_view v) { return v; }
  static std::string_view ViewOf(const char* z) { return z; }
  template <unsigned C2>
  static std::string_view ViewOf(const PStr<C2>& p) { return p.View(); }
  template <std::size_t N>
  static std::string_view ViewOf(const Cp866Text<N>& t) { return t.View(); }
};

template <unsigned A, unsigned B>
bool operator==(const PStr<A>& a, const PStr<B>& b) { return a.View() == b.View(); }
template <unsigned A>
bool operator==(const PStr<A>& a, std::string_view b) { return a.View() == b; }
template <unsigned A, std::size_t N>
bool operator==(const PStr<A>& a, const Cp866Text<N>& b) { return a.View() == b.View(); }
// Ordering as the system compares strings: byte by byte in code order, a prefix first.
template <unsigned A, unsigned B>
int Compare(const PStr<A>& a, const PStr<B>& b) {
  int r = a.View().compare(b.View());
  return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

using String = PStr<255>;
using String31 = PStr<31>;
using String15 = PStr<15>;
using String12 = PStr<12>;

// Pascal string helpers (1-based positions, as the system counts).
String Copy(std::string_view s, int Index, int Count);
int Pos(std::string_view Sub, std::string_view s);          // 0 when absent
void Delete(String& s, int Index, int Count);
void Insert(std::string_view Source, String& s, int Index);
String IntToStr(Comp v, int Width = 0);                      // Str(v:Width)
// Str(v:Width:Decimals) in fixed point (the host's correctly rounded conversion); Decimals < 0:
// scientific as " 1.2345E+0002" (sign or blank, the decimals fill Width, 1..14 of them).
String RealToStr(double v, int Width, int Decimals);
// Val for integers: Code is 0 on success, else the 1-based position of the first bad character.
Longint ValInt(std::string_view s, int& Code);

// ---------------------------------------------------------------------------------------------
// Rounding. Results out of the 32-bit range saturate (never undefined behaviour).
Longint Round(double x);   // nearest, ties to even (inline below)
Longint Trunc(double x);   // towards zero
Longint HRound(double x);  // ceiling
Longint LRound(double x);  // floor
double Frac(double x);
double Int(double x);

// nearbyint: to nearest in the current mode (ties to even), but a zero result is always +0. In
// the 32-bit range the conversion instruction itself rounds that way, without the call and the
// saved floating-point environment.
inline double RoundToInt(double x) {
#if defined(__SSE2__)
  if (x > -2147483648.5 && x < 2147483647.5) return static_cast<double>(_mm_cvtsd_si32(_mm_set_sd(x)));
#endif
  return __builtin_nearbyint(x);
}

inline Longint Round(double x) {
  if (!(x == x)) return 0;
  if (x >= 2147483647.0) return 2147483647;
  if (x <= -2147483648.0) return -2147483647 - 1;
  return static_cast<Longint>(RoundToInt(x));
}

// ---------------------------------------------------------------------------------------------
// The system's one random generator: s := s * 134775813 + 1 (mod 2^32) before every draw.
extern std::uint32_t RandSeed;
double Random();                  // ((s + 2^31) mod 2^32) / 2^32
Longint Random(Longint N);        // upper 32 bits of s * N (s unsigned); 0 when N <= 0
void Randomize();                 // seed from the time of day, as the original run time does

// ---------------------------------------------------------------------------------------------
// The simulation's own sine, cosine and arc tangent: the same bits on every machine and compiler.
double Sin(double x);
double Cos(double x);
void SinCos(double x, double& S, double& C);  // S = Sin(x), C = Cos(x), one reduction for both
double ArcTan(double x);
double Sqrt(double x);  // IEEE square root (exact rounding)

// ---------------------------------------------------------------------------------------------
// The PC speaker: Sound starts a tone of Hz hertz until the next call (18 Hz or less is ignored
// and leaves the speaker as it was); NoSound silences it.
void Sound(Word Hz);
void NoSound();

// ---------------------------------------------------------------------------------------------
// Files. Every operation sets the I/O result; IOResult() returns it and clears it.
// Codes as DOS gives them: 2 file not found, 3 path not found, 4 too many open files,
// 5 access denied, 6 invalid handle, 100 read past the end, 101 disk write error,
// 102 not assigned, 103 file not open, 104 not open for input, 105 not open for output.
Integer IOResult();
Integer PeekIOResult();  // the last code without clearing it (tests)

enum class FileMode : Byte { Closed, Input, Output, InOut };

// An untyped or typed file (record files: RecSize > 1; byte files: RecSize 1).
struct File {
  String Name;            // DOS name as assigned
  int Handle = -1;        // platform handle
  Word RecSize = 128;
  FileMode Mode = FileMode::Closed;
};

void Assign(File& F, std::string_view DosName);  // names the file; no I/O, the code stays
void Reset(File& F, Word RecSize = 128);     // open existing for reading and writing (read only if it must)
void Rewrite(File& F, Word RecSize = 128);   // create or truncate
void Close(File& F);
// Reads/writes Count records. With Result given, a short read is no error; without it, error 100.
// The part of Buf that the file did not fill is set to 0. Writing to a file opened read-only: 5.
void BlockRead(File& F, void* Buf, Word Count, Word* Result = nullptr);
void BlockWrite(File& F, const void* Buf, Word Count, Word* Result = nullptr);
void Seek(File& F, Longint Rec);  // past the end is allowed; a negative record gives 100
Longint FilePos(File& F);
Longint FileSize(File& F);
Boolean Eof(File& F);
void Truncate(File& F);
void Erase(File& F);
// An existing file of the new name is replaced in one step (a save renames its finished
// temporary file over the old one); a folder never is (5).
void Rename(File& F, std::string_view NewDosName);
// One-record helpers of typed files: Read(F, B) / Write(F, B) of a file of Byte or Char.
void ReadByte(File& F, Byte& B);
void WriteByte(File& F, Byte B);

// ---------------------------------------------------------------------------------------------
// Safe saves: the one way every writer stores a file (textures, pictures, screenshots, maps,
// records, player files). The files of one save (a map's four, a record's four) are written as
// new files and put in their targets' places together, only when all are complete:
//
//   Rtl::TSafeSave S;
//   if (!Rtl::BeginSave(S, {MapName, ModelsName})) return false;   // IOResult tells why
//   Rtl::SaveWrite(S, 0, Data, Size);          // or BlockWrite / Seek / BlockRead on S.F[0]
//   return Rtl::CommitSave(S);
//
// BeginSave checks every target before anything is created: a valid 8.3 name in an existing
// folder (3 otherwise); nothing in the target's place but a writable file (a folder, device,
// FIFO, socket or read-only file: 5); no two targets the same file (5). It then gives S.F[k],
// a new empty file for target k, open for reading and writing with record size 1 (set RecSize
// for records): write, append (Seek to FileSize), read back, truncate as with any open file.
// The new files are hidden from directory search and the dialogs until the commit; they are
// created exclusively, so no existing entry (a link placed there, a user's file) is ever
// opened, followed or destroyed. Do not Close, Reset, Rewrite, Erase or Rename S.F[k]: the save
// owns them (a Close is refused with 6).
// CommitSave puts every file in its target's place; false when a SaveWrite failed or the host
// refused, and then every target keeps its old file (or stays absent). AbortSave, or a TSafeSave
// that goes out of scope uncommitted, removes the new files. A failed save removes only what
// it created.
constexpr int MaxSaveFiles = 8;

struct TSafeSave {
  int Count = 0;                   // files of the open save, 0 when none is open
  File F[MaxSaveFiles];            // F[k]: the new content of target k
  Boolean Failed = false;          // a SaveWrite came short: the commit will refuse
  int Handles[MaxSaveFiles] = {};  // the save's own copy of the handles
  TSafeSave() = default;
  TSafeSave(const TSafeSave&) = delete;
  TSafeSave& operator=(const TSafeSave&) = delete;
  ~TSafeSave();
};

Boolean BeginSave(TSafeSave& S, const std::string_view* DosTargets, int Count);
Boolean BeginSave(TSafeSave& S, std::initializer_list<std::string_view> DosTargets);
// Count bytes (any number) to the end of S.F[K]'s written part at its position; false, and the
// save marked failed, on a write error or a full disk.
Boolean SaveWrite(TSafeSave& S, int K, const void* Buf, std::uint32_t Count);
Boolean CommitSave(TSafeSave& S);
void AbortSave(TSafeSave& S);

// Text files, read line by line (help texts).
struct TextFile {
  String Name;
  int Handle = -1;
  FileMode Mode = FileMode::Closed;
  std::string Buf;         // read-ahead buffer
  std::size_t BufPos = 0;
  bool AtEof = false;
};
void Assign(TextFile& T, std::string_view DosName);  // Ctrl+Z ends a text file when reading
void Reset(TextFile& T);
void Rewrite(TextFile& T);
void Close(TextFile& T);
void ReadLn(TextFile& T, String& Line);   // CR LF, LF or CR ends a line; longer lines are cut to 255
void WriteLn(TextFile& T, std::string_view Line);  // writes CR LF
Boolean Eof(TextFile& T);

// Folders (DOS names).
void MkDir(std::string_view DosName);
void RmDir(std::string_view DosName);
void ChDir(std::string_view DosName);
// GetDir(0 = current drive, 1 = A:, 3 = C:, …): "C:\GAME\MAPS" style, no trailing backslash but at the root.
void GetDir(Byte Drive, String& Dir);  // another drive gives its root, "A:\"
// Drives that exist, as letters ('C' at least).
std::string DriveList();

// ---------------------------------------------------------------------------------------------
// Directory search with the DOS rules: "*" matches names without an extension, "*.*" every name,
// "?" one character; directories, hidden and system entries only when Attr asks for them;
// read-only and archived files always match. Names are returned as they stand on disk (CP866);
// host names that do not fit 8.3 or have no CP866 form are not reported.
constexpr Byte ReadOnly = 0x01, Hidden = 0x02, SysFile = 0x04, VolumeID = 0x08, Directory = 0x10,
               Archive = 0x20, AnyFile = 0x3F;

struct TSearchRec {
  Byte Fill[21] = {};  // the search's own state between calls
  Byte Attr = 0;
  Longint Time = 0;    // packed DOS date and time
  Longint Size = 0;
  char Name[13] = {};  // zero-terminated
};
// DosError: 0 when an entry was found, 18 when no more entries (FindFirst without any match too),
// 3 for a folder that does not exist. Entries come sorted by their names, "." and ".." first,
// so a list looks the same on every host. "?" also matches the blank padding of a name part,
// as in DOS ("AB?.RC" finds "AB.RC"); what follows "*" in a part is ignored. A host name that
// starts with "." is hidden and is matched by the rest of its name.
extern Integer DosError;
void FindFirst(const char* Path, Word Attr, TSearchRec& F);
void FindNext(TSearchRec& F);
// Whether a directory entry is a symbolic link on the host (deleting a tree never follows one).
Boolean IsLink(std::string_view DosName);

// ---------------------------------------------------------------------------------------------
// Heap blocks with accounting. The heap has a nominal size (platform setting --heap, 16 MiB default).
// GetMem beyond the free heap ends the program with run-time error 203, as the original did.
// Blocks start zeroed. FreeMem of a block GetMem did not give, or with another size, ends the
// program with run-time error 204 (invalid pointer operation); FreeMem(nullptr) does nothing.
void* GetMem(Longint Size);
void FreeMem(void* P, Longint Size);
Longint MemAvail();  // nominal size minus live blocks
Longint MaxAvail();  // largest block that can be had (the same figure here)

// ---------------------------------------------------------------------------------------------
// Which program's copy of a unit runs: where the programs' copies of a unit differ, the unit has
// one setting of this type, set by the program at start-up (tests set each in turn).
enum class TProgram : Byte { Game, Editor, BlurTool, Converter };

// ---------------------------------------------------------------------------------------------
// Program start, parameters, console and exit.
// Startup runs the platform's start-up (it removes the platform options from the command line)
// and keeps the program's own parameters (described by Parameters for --help, null when there are
// none). Call once at the top of main.
void Startup(int argc, char** argv, const char* ProgramName, const char* Parameters = nullptr);
int ParamCount();
String ParamStr(int i);        // 0: the program's own path as a DOS path
// A line on standard output (CP866 text, shown to the host console as UTF-8).
void WriteLn(std::string_view Cp866Line);
void ErrWriteLn(std::string_view Cp866Line);  // the same on standard error
[[noreturn]] void Halt(Word Code = 0);  // Platform::Shutdown, then exit with Code
// A file the program brings with it (font, help text, cursor), named without a folder: Name
// when the current folder has it, else the same name in the program's own folder. When neither
// has it, one line on standard error names it (once per name) and Name comes back as it was.
// A name with a folder or drive is returned as it is.
String ProgramFile(std::string_view Name);

// Start values of the unit's state (random seed, I/O result, DosError, open searches) for tests.
void UnitInit();

}  // namespace Rtl
