// Pascal string helpers: Copy, Pos, Delete, Insert, Str and Val, with 1-based positions.
#include <cmath>
#include <cstdio>
#include <string>

#include "runtime/rtl.h"

namespace Rtl {

// Works on strings by 1-based position and turns numbers into text and back. Positions and counts
// out of range are clamped or ignored without an error; ValInt alone reports bad input, through
// Code. The number formatters share PadLeft, which right-aligns their text. Copy keeps Count when
// it clamps Index, so Copy("ABCDE", -2, 2) gives "AB".
String Copy(std::string_view s, int Index, int Count) {
  if (Index < 1) Index = 1;
  if (Count <= 0 || Index > static_cast<int>(s.size())) return String();
  std::size_t from = static_cast<std::size_t>(Index - 1);
  std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(Count), s.size() - from);
  return String(s.substr(from, n));
}

// The result 0 means not found; an empty Sub counts as that, although find would place it at the
// start.
int Pos(std::string_view Sub, std::string_view s) {
  if (Sub.empty()) return 0;
  std::size_t p = s.find(Sub);
  return p == std::string_view::npos ? 0 : static_cast<int>(p) + 1;
}

// A start outside the string changes nothing, where Insert would clamp it. Deleting 10 characters
// from position 4 of "ABCDE" removes min(10, 2) and leaves "ABC".
void Delete(String& s, int Index, int Count) {
  int len = s.Length();
  if (Index < 1 || Index > len || Count <= 0) return;
  std::string v = s.Str();
  v.erase(static_cast<std::size_t>(Index - 1), static_cast<std::size_t>(std::min(Count, len - Index + 1)));
  s = v;
}

void Insert(std::string_view Source, String& s, int Index) {
  int len = s.Length();
  if (Index < 1) Index = 1;
  if (Index > len) Index = len + 1;
  std::string v = s.Str();
  v.insert(static_cast<std::size_t>(Index - 1), Source);
  s = v;  // cut at 255
}

namespace {
// Width is a minimum: longer text is not cut to it, and 0 or less adds no blanks.
String PadLeft(const std::string& t, int Width) {
  if (Width > 255) Width = 255;
  if (static_cast<int>(t.size()) >= Width) return String(t);
  return String(std::string(static_cast<std::size_t>(Width) - t.size(), ' ') + t);
}
}  // namespace

String IntToStr(Comp v, int Width) { return PadLeft(std::to_string(v), Width); }

String RealToStr(double v, int Width, int Decimals) {
  char buf[512];
  if (std::isnan(v)) return PadLeft("NAN", Width);
  if (std::isinf(v)) return PadLeft(v < 0 ? "-INF" : "+INF", Width);
  if (Decimals >= 0) {
    // Keeps the text within buf: the largest double has 309 digits before the point, so 64
    // decimals still fit.
    if (Decimals > 64) Decimals = 64;
    std::snprintf(buf, sizeof buf, "%.*f", Decimals, v);
    return PadLeft(buf, Width);
  }
  // Scientific: sign or blank, one digit, the decimals, "E", the exponent's sign and 4 digits;
  // the decimals fill the width (1 to 14 of them; 23 characters by default).
  int digits = Width <= 0 ? 14 : Width - 9;
  // Sign, first digit, point and exponent take nine characters, so width 17 leaves 8 decimals.
  // Widths 1 to 9 still get one decimal and are exceeded.
  if (digits < 1) digits = 1;
  if (digits > 14) digits = 14;
  std::snprintf(buf, sizeof buf, "%.*E", digits, v);
  std::string t = buf;
  std::size_t e = t.find('E');
  std::string mant = t.substr(0, e);
  int ex = std::atoi(t.c_str() + e + 1);
  char exs[16];
  std::snprintf(exs, sizeof exs, "E%c%04d", ex < 0 ? '-' : '+', ex < 0 ? -ex : ex);
  if (mant[0] != '-') mant = " " + mant;
  return PadLeft(mant + exs, Width);
}

// On failure Code is the 1-based position where reading stopped and the result is 0: "12x" gives
// 3, an empty string 1.
Longint ValInt(std::string_view s, int& Code) {
  std::size_t i = 0, n = s.size();
  while (i < n && s[i] == ' ') ++i;
  bool neg = false;
  if (i < n && (s[i] == '+' || s[i] == '-')) { neg = s[i] == '-'; ++i; }
  bool hex = false;
  if (i < n && s[i] == '$') { hex = true; ++i; }
  if (i >= n) { Code = static_cast<int>(i) + 1; return 0; }
  std::int64_t v = 0;
  // The negative side reaches one further, so -2147483648 is accepted.
  const std::int64_t limit = neg ? 2147483648LL : 2147483647LL;
  for (; i < n; ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (hex && c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (hex && c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else { Code = static_cast<int>(i) + 1; return 0; }
    v = v * (hex ? 16 : 10) + d;
    // Tested after each digit, so v stays small enough that the next multiplication cannot
    // overflow 64 bits.
    if (hex ? v > 0xFFFFFFFFLL : v > limit) { Code = static_cast<int>(i) + 1; return 0; }
  }
  Code = 0;
  // Hex may use all 32 bits, so $FFFFFFFF comes out as -1.
  if (hex) return static_cast<Longint>(static_cast<std::uint32_t>(v));
  return static_cast<Longint>(neg ? -v : v);
}

}  // namespace Rtl
