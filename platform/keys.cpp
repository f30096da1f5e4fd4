// Key names, scan codes and BIOS key-buffer codes, shared by the script reader and the window.
#include "platform/keys.h"

#include <cstring>

#include "runtime/rtl.h"

namespace Platform::Keys {

namespace {

// Turns key names and characters, with Alt, Ctrl and Shift, into BIOS key-buffer bytes and
// keyboard make and break codes. ParseKey strips the modifier prefixes, looks the rest up in
// NamedKeys and otherwise takes it as one CP866 character, which CharCode and CharScan resolve
// through LatinOf and the US layout tables. ParseHoldKey uses the same tables to get a scan code
// alone. Ext and Grey are the same bit, 0x100, so a number must be known as a buffer code or a
// scan code before that bit is read.
struct TNamed {
  const char* Name;
  int Scan;
  // One buffer code per modifier. A value with Ext becomes two bytes: Shift+Tab, Ext | 0x0F, is
  // stored as 0, 15.
  int Plain, Shift, Ctrl, Alt;
};

// BIOS codes of the enhanced keyboard as int 16h function 0 reports them (E0h turned into 0).
const TNamed NamedKeys[] = {
    {"Enter", 0x1C, 13, 13, 10, Ext | 0x1C},
    {"Esc", 0x01, 27, 27, 27, Ext | 0x01},
    {"Tab", 0x0F, 9, Ext | 0x0F, Ext | 0x94, Ext | 0xA5},
    {"Backspace", 0x0E, 8, 8, 127, Ext | 0x0E},
    {"Space", 0x39, 32, 32, 32, 32},
    {"Ins", Grey | 0x52, Ext | 0x52, Ext | 0x52, Ext | 0x92, Ext | 0xA2},
    {"Del", Grey | 0x53, Ext | 0x53, Ext | 0x53, Ext | 0x93, Ext | 0xA3},
    {"Home", Grey | 0x47, Ext | 0x47, Ext | 0x47, Ext | 0x77, Ext | 0x97},
    {"End", Grey | 0x4F, Ext | 0x4F, Ext | 0x4F, Ext | 0x75, Ext | 0x9F},
    {"PgUp", Grey | 0x49, Ext | 0x49, Ext | 0x49, Ext | 0x84, Ext | 0x99},
    {"PgDn", Grey | 0x51, Ext | 0x51, Ext | 0x51, Ext | 0x76, Ext | 0xA1},
    {"Up", Grey | 0x48, Ext | 0x48, Ext | 0x48, Ext | 0x8D, Ext | 0x98},
    {"Down", Grey | 0x50, Ext | 0x50, Ext | 0x50, Ext | 0x91, Ext | 0xA0},
    {"Left", Grey | 0x4B, Ext | 0x4B, Ext | 0x4B, Ext | 0x73, Ext | 0x9B},
    {"Right", Grey | 0x4D, Ext | 0x4D, Ext | 0x4D, Ext | 0x74, Ext | 0x9D},
    {"F1", 0x3B, Ext | 59, Ext | 84, Ext | 94, Ext | 104},
    {"F2", 0x3C, Ext | 60, Ext | 85, Ext | 95, Ext | 105},
    {"F3", 0x3D, Ext | 61, Ext | 86, Ext | 96, Ext | 106},
    {"F4", 0x3E, Ext | 62, Ext | 87, Ext | 97, Ext | 107},
    {"F5", 0x3F, Ext | 63, Ext | 88, Ext | 98, Ext | 108},
    {"F6", 0x40, Ext | 64, Ext | 89, Ext | 99, Ext | 109},
    {"F7", 0x41, Ext | 65, Ext | 90, Ext | 100, Ext | 110},
    {"F8", 0x42, Ext | 66, Ext | 91, Ext | 101, Ext | 111},
    {"F9", 0x43, Ext | 67, Ext | 92, Ext | 102, Ext | 112},
    {"F10", 0x44, Ext | 68, Ext | 93, Ext | 103, Ext | 113},
};
// Entry indexes the table by the value of Named, so the rows must keep the order of the enum. This
// check notices a missing row but not two swapped ones.
static_assert(sizeof(NamedKeys) / sizeof(NamedKeys[0]) == static_cast<int>(Named::Count));

// US layout: the key of each printable ASCII character; upper-case row = with Shift.
const char UsPlain[] = "`1234567890-=qwertyuiop[]asdfghjkl;'\\zxcvbnm,./ ";
// The same index in UsPlain, UsShift and UsScan means the same key: index 1 is '1', '!' and 0x02.
const char UsShift[] = "~!@#$%^&*()_+QWERTYUIOP{}ASDFGHJKL:\"|ZXCVBNM<>? ";
const std::uint8_t UsScan[] = {0x29, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C,
                               0x0D, 0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1A,
                               0x1B, 0x1E, 0x1F, 0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28,
                               0x2B, 0x2C, 0x2D, 0x2E, 0x2F, 0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x39};
// The strings carry a terminating zero, hence the + 1: 48 characters against 48 scan codes.
static_assert(sizeof(UsPlain) == sizeof(UsScan) + 1 && sizeof(UsShift) == sizeof(UsPlain));

// The Russian layout: each CP866 letter and the Latin character on the same key.
struct TRus {
  std::uint8_t Cp;
  char Latin;
};
// Small letters lie in two blocks, 0xA0..0xAF and 0xE0..0xEF. The Latin character also tells
// whether Shift is needed: 0xFC maps to '#', which stands in the Shift row on the key of '3'.
const TRus RusKeys[] = {
    {0x80, 'F'}, {0x81, '<'}, {0x82, 'D'}, {0x83, 'U'}, {0x84, 'L'}, {0x85, 'T'}, {0x86, ':'}, {0x87, 'P'},
    {0x88, 'B'}, {0x89, 'Q'}, {0x8A, 'R'}, {0x8B, 'K'}, {0x8C, 'V'}, {0x8D, 'Y'}, {0x8E, 'J'}, {0x8F, 'G'},
    {0x90, 'H'}, {0x91, 'C'}, {0x92, 'N'}, {0x93, 'E'}, {0x94, 'A'}, {0x95, '{'}, {0x96, 'W'}, {0x97, 'X'},
    {0x98, 'I'}, {0x99, 'O'}, {0x9A, '}'}, {0x9B, 'S'}, {0x9C, 'M'}, {0x9D, '"'}, {0x9E, '>'}, {0x9F, 'Z'},
    {0xA0, 'f'}, {0xA1, ','}, {0xA2, 'd'}, {0xA3, 'u'}, {0xA4, 'l'}, {0xA5, 't'}, {0xA6, ';'}, {0xA7, 'p'},
    {0xA8, 'b'}, {0xA9, 'q'}, {0xAA, 'r'}, {0xAB, 'k'}, {0xAC, 'v'}, {0xAD, 'y'}, {0xAE, 'j'}, {0xAF, 'g'},
    {0xE0, 'h'}, {0xE1, 'c'}, {0xE2, 'n'}, {0xE3, 'e'}, {0xE4, 'a'}, {0xE5, '['}, {0xE6, 'w'}, {0xE7, 'x'},
    {0xE8, 'i'}, {0xE9, 'o'}, {0xEA, ']'}, {0xEB, 's'}, {0xEC, 'm'}, {0xED, '\''}, {0xEE, '.'}, {0xEF, 'z'},
    {0xF0, '~'}, {0xF1, '`'}, {0xFC, '#'},
};

// Indexed by letter from 'a'; the values equal the scan codes in UsScan, 30 (0x1E) for 'a'.
const std::uint8_t AltLetter[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                    49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
// Indexed by the digit itself, so the code for '0', the highest, comes first.
const std::uint8_t AltDigit[10] = {129, 120, 121, 122, 123, 124, 125, 126, 127, 128};

// Folds only ASCII letters, whatever the locale. The lengths are compared first, so a prefix such
// as "Ent" does not match and B[i] stays in range.
bool SameNoCase(std::string_view A, std::string_view B) {
  if (A.size() != B.size()) return false;
  for (std::size_t i = 0; i < A.size(); ++i) {
    char a = A[i], b = B[i];
    if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
    if (b >= 'A' && b <= 'Z') b = static_cast<char>(b - 'A' + 'a');
    if (a != b) return false;
  }
  return true;
}

// The Latin character on the key of C (C itself for ASCII), 0 when there is none.
char LatinOf(std::uint8_t C) {
  if (C >= 0x20 && C < 0x7F) return static_cast<char>(C);
  for (const TRus& r : RusKeys)
    if (r.Cp == C) return r.Latin;
  return 0;
}

// K must be below Named::Count; there is no range check.
const TNamed& Entry(Named K) { return NamedKeys[static_cast<int>(K)]; }

}  // namespace

// K is written only when a name matches.
bool NamedByName(std::string_view Name, Named& K) {
  for (int i = 0; i < static_cast<int>(Named::Count); ++i)
    if (SameNoCase(Name, NamedKeys[i].Name)) {
      K = static_cast<Named>(i);
      return true;
    }
  return false;
}

int NamedScan(Named K) { return Entry(K).Scan; }

// One modifier decides, Alt before Ctrl before Shift: Ctrl+Alt+F1 gives the Alt code, Ext | 104.
int NamedCode(Named K, std::uint8_t Mods) {
  const TNamed& e = Entry(K);
  if (Mods & mAlt) return e.Alt;
  if (Mods & mCtrl) return e.Ctrl;
  if (Mods & mShift) return e.Shift;
  return e.Plain;
}

// Goes through the Latin character on the same key: 0x94 becomes 'A', found in the Shift row at
// the index of 'a', so the result is 0x1E with Shift set. Shift is false whenever -1 is returned.
int CharScan(std::uint8_t C, bool& Shift) {
  Shift = false;
  char l = LatinOf(C);
  if (l == 0) return -1;
  for (std::size_t i = 0; i < sizeof(UsScan); ++i) {
    if (UsPlain[i] == l) return UsScan[i];
    if (UsShift[i] == l) {
      Shift = l != ' ';
      return UsScan[i];
    }
  }
  return -1;
}

// Alt and Ctrl go by the key, so letter case and layout do not matter there; Shift and no modifier
// go by the character itself.
int CharCode(std::uint8_t C, std::uint8_t Mods) {
  char l = LatinOf(C);
  bool shifted = false;
  int scan = CharScan(C, shifted);
  if (Mods & mAlt) {
    if (scan < 0) return -1;
    if (l >= 'a' && l <= 'z') return Ext | AltLetter[l - 'a'];
    if (l >= 'A' && l <= 'Z') return Ext | AltLetter[l - 'A'];
    if (l >= '0' && l <= '9') return Ext | AltDigit[l - '0'];
    // These two continue the digit row: '0' is 129, '-' is 130 and '=' is 131.
    if (l == '-') return Ext | 0x82;
    if (l == '=') return Ext | 0x83;
    if (l == ' ') return ' ';
    return -1;
  }
  if (Mods & mCtrl) {
    // The place in the alphabet is the control code: 'c' gives 3, and so does 0xE1, the Cyrillic
    // letter on that key.
    if (l >= 'a' && l <= 'z') return l - 'a' + 1;
    if (l >= 'A' && l <= 'Z') return l - 'A' + 1;
    switch (l) {
      case '[': return 27;
      case '\\': return 28;
      case ']': return 29;
      case '-': return 31;
      // The one Ctrl case with an extended code; it reaches the buffer as 0, 3.
      case '2': return Ext | 0x03;
      case '6': return 30;
      case ' ': return ' ';
      default: return -1;
    }
  }
  // C is tested against 0 because strchr would find the terminating zero. Characters missing from
  // the plain row, such as 'A' or '!', fall through and come back unchanged.
  if ((Mods & mShift) && C > 0 && C < 0x80) {
    const char* p = std::strchr(UsPlain, C);
    if (p) return static_cast<std::uint8_t>(UsShift[p - UsPlain]);
  }
  if (Mods & mShift) {
    // Small Cyrillic letters become capitals.
    if (C >= 0xA0 && C <= 0xAF) return C - 0x20;
    // The second small block lies 0x50 above its capitals: 0xE4 becomes 0x94.
    if (C >= 0xE0 && C <= 0xEF) return C - 0x50;
    if (C == 0xF1) return 0xF0;
  }
  // Even a character that no key types gets its own code here, while its scan code is -1.
  return C;
}

// Bit 7 is kept clear since it marks a release. Up, Grey | 0x48, gives E0 48 here and E0 C8 from
// AppendBreak.
void AppendMake(std::vector<std::uint8_t>& Scans, int Scan) {
  if (Scan & Grey) Scans.push_back(0xE0);
  Scans.push_back(static_cast<std::uint8_t>(Scan & 0x7F));
}

void AppendBreak(std::vector<std::uint8_t>& Scans, int Scan) {
  if (Scan & Grey) Scans.push_back(0xE0);
  Scans.push_back(static_cast<std::uint8_t>((Scan & 0x7F) | 0x80));
}

bool ParseKey(std::string_view Text, TStroke& Out, std::string& Error) {
  // Cleared first and filled only after the last check, so Out is empty after a failure.
  Out = {};
  std::uint8_t mods = 0;
  std::string_view rest = Text;
  for (;;) {
    std::size_t plus = rest.find('+');
    // A plus at the start or the end of the rest is the key itself, not a separator: "Shift++"
    // leaves "+" after one prefix.
    if (plus == std::string_view::npos || plus == 0 || plus + 1 >= rest.size()) break;
    std::string_view p = rest.substr(0, plus);
    if (SameNoCase(p, "Alt")) mods |= mAlt;
    else if (SameNoCase(p, "Ctrl")) mods |= mCtrl;
    else if (SameNoCase(p, "Shift")) mods |= mShift;
    else {
      Error = "unknown key prefix \"" + std::string(p) + "+\"";
      return false;
    }
    rest = rest.substr(plus + 1);
  }
  int code = -1, scan = -1;
  bool needShift = false;
  Named k;
  // Every key name has at least two characters, so trying names first never hides a single
  // character.
  if (NamedByName(rest, k)) {
    code = NamedCode(k, mods);
    scan = NamedScan(k);
  } else {
    bool ok = true;
    std::string cp = Rtl::Utf8ToCp866(rest, &ok);
    if (!ok || cp.size() != 1) {
      Error = "unknown key \"" + std::string(rest) + "\"";
      return false;
    }
    std::uint8_t c = static_cast<std::uint8_t>(cp[0]);
    code = CharCode(c, mods);
    scan = CharScan(c, needShift);
    // CharCode can return a code for a character without a key; with a modifier there is no key to
    // combine it with, so it is refused. Without one it is accepted and fills only Buffer.
    if (mods && scan < 0) code = -1;
  }
  if (code < 0) {
    Error = "no key code for \"" + std::string(Text) + "\"";
    return false;
  }
  if (code & Ext) {
    Out.Buffer = {0, static_cast<std::uint8_t>(code & 0xFF)};
  } else {
    Out.Buffer = {static_cast<std::uint8_t>(code)};
  }
  if (scan >= 0) {
    if (mods & mCtrl) AppendMake(Out.Scans, LCtrl);
    if (mods & mAlt) AppendMake(Out.Scans, LAlt);
    // The Shift implied by the character counts only without Alt and Ctrl, so "Ctrl+C" and
    // "Ctrl+c" give the same codes. An explicit Shift+ is always sent.
    bool shift = (mods & mShift) || (needShift && !(mods & (mAlt | mCtrl)));
    if (shift) AppendMake(Out.Scans, LShift);
    AppendMake(Out.Scans, scan);
    // Releases mirror the presses, so the modifiers enclose the key: "Ctrl+c" gives 1D 2E AE 9D,
    // and "A" gives 2A 1E 9E AA.
    AppendBreak(Out.Scans, scan);
    if (shift) AppendBreak(Out.Scans, LShift);
    if (mods & mAlt) AppendBreak(Out.Scans, LAlt);
    if (mods & mCtrl) AppendBreak(Out.Scans, LCtrl);
  }
  return true;
}

bool ParseHoldKey(std::string_view Text, int& Scan, std::string& Error) {
  static const struct {
    const char* Name;
    // The right Ctrl and Alt share the left one's code and differ by the E0h prefix; the right
    // Shift has a code of its own.
    int Scan;
  } mods[] = {{"LCtrl", LCtrl}, {"RCtrl", Grey | LCtrl}, {"LShift", LShift},
              {"RShift", RShift}, {"LAlt", LAlt}, {"RAlt", Grey | LAlt}};
  for (const auto& m : mods)
    if (SameNoCase(Text, m.Name)) {
      Scan = m.Scan;
      return true;
    }
  Named k;
  if (NamedByName(Text, k)) {
    Scan = NamedScan(k);
    return true;
  }
  bool ok = true;
  std::string cp = Rtl::Utf8ToCp866(Text, &ok);
  bool shift = false;
  if (ok && cp.size() == 1) {
    char l = LatinOf(static_cast<std::uint8_t>(cp[0]));
    // The Latin character of the key is tested, so a Cyrillic letter on a punctuation key is
    // refused while one on a letter key passes.
    if ((l >= 'a' && l <= 'z') || (l >= 'A' && l <= 'Z') || (l >= '0' && l <= '9')) {
      // The Shift result is dropped: "A" and "a" hold the same key.
      Scan = CharScan(static_cast<std::uint8_t>(cp[0]), shift);
      return true;
    }
  }
  Error = "key \"" + std::string(Text) + "\" cannot be held";
  return false;
}

}  // namespace Platform::Keys
