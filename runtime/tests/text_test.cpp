// CP866 conversion, length-prefixed strings and the Pascal string helpers.
#include <gtest/gtest.h>

#include "runtime/rtl.h"

namespace {

using Rtl::CP;

// Checks the conversion between UTF-8 and CP866, the strings of fixed capacity, and the Pascal
// helpers that cut, join, format and parse them. Most inputs sit at an edge: full strings, indexes
// outside the text, broken UTF-8, numbers just past the range. Wanted texts are CP866 bytes, so
// letters outside ASCII appear as codes.
TEST(Cp866, CompileTimeLiterals) {
  constexpr auto t = CP("Привет, Ёё №1");
  const unsigned char want[] = {0x8F, 0xE0, 0xA8, 0xA2, 0xA5, 0xE2, ',', ' ', 0xF0, 0xF1, ' ', 0xFC, '1'};
  ASSERT_EQ(t.Len, sizeof want);
  for (std::size_t i = 0; i < sizeof want; ++i) EXPECT_EQ(t.B[i], want[i]) << i;
  constexpr auto g = CP("►◄⌂░▓");  // glyphs of the control codes and the box characters
  EXPECT_EQ(g.View(), std::string_view("\x10\x11\x7F\xB0\xB2"));
}

// Code 0 is included, so the conversions must go by length and not stop at a zero byte. Getting
// all 256 codes back also shows that no two share a character.
TEST(Cp866, EveryCodeSurvivesTheRoundTrip) {
  std::string all;
  for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
  std::string utf8 = Rtl::Cp866ToUtf8(all);
  bool ok = false;
  EXPECT_EQ(Rtl::Utf8ToCp866(utf8, &ok), all);
  EXPECT_TRUE(ok);
  EXPECT_EQ(Rtl::Cp866ToUtf8("\x8F\xE0\xA8\xA2\xA5\xE2"), "Привет");
  EXPECT_EQ(Rtl::Cp866ToUtf8("\xF0\xF1\xFF"), "Ёё\u00A0");
}

// Each character without a code and each broken sequence becomes one "?", and reading goes on at
// the next byte that was not used up: in "\xD0\x41" the "A" is kept.
TEST(Cp866, UnmappableAndBadInput) {
  struct Case {
    const char* In;
    const char* Out;
    bool Ok;
  };
  const Case cases[] = {
      {"abc", "abc", true},
      {"日本", "??", false},          // no CP866 code
      {"a\xC3", "a?", false},          // cut sequence
      {"\xFF" "b", "?b", false},       // not a UTF-8 lead byte
      {"\xD0\x41", "?A", false},       // lead byte without its continuation
      {"☺\x01", "\x01\x01", true},     // glyph and control code give the same code
      {"ё€", "\xF1?", false},
  };
  for (const Case& c : cases) {
    // Starts as the opposite of the wanted flag, so a call that never sets it fails.
    bool ok = !c.Ok;
    EXPECT_EQ(Rtl::Utf8ToCp866(c.In, &ok), c.Out) << c.In;
    EXPECT_EQ(ok, c.Ok) << c.In;
  }
}

TEST(PStr, AssignmentTruncatesToTheCapacity) {
  Rtl::String12 s = "ABCDEFGHIJKLMNOP";
  EXPECT_EQ(s.Length(), 12);
  EXPECT_EQ(s.View(), "ABCDEFGHIJKL");
  Rtl::String31 l(s);
  // 12 + 31 characters are cut to 31, which keeps the first 19 of the added ones.
  l += "0123456789012345678901234567890";
  EXPECT_EQ(l.Length(), 31);
  EXPECT_EQ(l.View(), "ABCDEFGHIJKL0123456789012345678");
  s += Rtl::Char('Z');  // full: nothing appended
  EXPECT_EQ(s.Length(), 12);
  Rtl::String15 c = CP("Длинное название");  // 16 letters
  EXPECT_EQ(c.Length(), 15);
  // Characters are numbered from 1, as in Pascal.
  EXPECT_EQ(c[1], 0x84);
  s.SetLength(200);
  EXPECT_EQ(s.Length(), 12);
  EXPECT_EQ(Rtl::Compare(Rtl::String("AB"), Rtl::String("ABC")), -1);
  // Bytes compare as unsigned: 0x80 is above "z" (0x7A), where a signed char would put it below.
  EXPECT_EQ(Rtl::Compare(Rtl::String("\x80"), Rtl::String("z")), 1);  // code order, not locale
}

TEST(PascalStrings, CopyPosDeleteInsert) {
  EXPECT_EQ(Rtl::Copy("Hello", 2, 3).View(), "ell");
  // Raising the index to 1 does not shorten the count: two characters still come back.
  EXPECT_EQ(Rtl::Copy("Hello", 0, 2).View(), "He");     // index below 1 counts as 1
  EXPECT_EQ(Rtl::Copy("Hello", 4, 100).View(), "lo");
  EXPECT_EQ(Rtl::Copy("Hello", 6, 1).View(), "");
  EXPECT_EQ(Rtl::Copy("Hello", 2, -1).View(), "");
  EXPECT_EQ(Rtl::Pos("lo", "Hello"), 4);
  EXPECT_EQ(Rtl::Pos("x", "Hello"), 0);
  EXPECT_EQ(Rtl::Pos("", "Hello"), 0);
  Rtl::String s = "Hello";
  Rtl::Delete(s, 2, 2);
  EXPECT_EQ(s.View(), "Hlo");
  Rtl::Delete(s, 3, 10);
  EXPECT_EQ(s.View(), "Hl");
  Rtl::Delete(s, 5, 1);  // past the end: nothing
  EXPECT_EQ(s.View(), "Hl");
  Rtl::Insert("ab", s, 2);
  EXPECT_EQ(s.View(), "Habl");
  Rtl::Insert("!", s, 99);
  EXPECT_EQ(s.View(), "Habl!");
  Rtl::String big(std::string(250, 'x'));
  Rtl::Insert("0123456789", big, 1);
  // 250 + 10 is over the capacity of 255, so the last five of the old characters drop off and the
  // inserted text stays whole.
  EXPECT_EQ(big.Length(), 255);
  EXPECT_EQ(big.View().substr(0, 11), "0123456789x");
}

TEST(PascalStrings, NumbersToText) {
  // The width is a minimum: shorter numbers get blanks on the left, longer ones are not cut.
  EXPECT_EQ(Rtl::IntToStr(-5, 4).View(), "  -5");
  EXPECT_EQ(Rtl::IntToStr(12345, 2).View(), "12345");
  EXPECT_EQ(Rtl::RealToStr(3.14159, 8, 2).View(), "    3.14");
  EXPECT_EQ(Rtl::RealToStr(-0.25, 0, 1).View(), "-0.2");  // the binary value is a tie: even digit
  EXPECT_EQ(Rtl::RealToStr(1.0, 0, -1).View(), " 1.00000000000000E+0000");
  // Without a number of decimals the exponent form fills the width: sign, digit, point and a
  // six-character exponent take 9 of the 12, leaving 3 decimals.
  EXPECT_EQ(Rtl::RealToStr(-123.456, 12, -1).View(), "-1.235E+0002");
  EXPECT_EQ(Rtl::RealToStr(1e-5, 10, -1).View(), " 1.0E-0005");
}

// Code is 0 on success, otherwise the position, counted from 1, where reading failed, and the
// value is then 0. Text that ends too early gives its length plus 1, so "-" gives 2. 2147483648
// fails at its tenth digit, the one that leaves the range, while hex digits may fill all 32 bits
// and turn negative.
TEST(PascalStrings, ValInt) {
  struct Case {
    const char* S;
    Rtl::Longint V;
    int Code;
  };
  const Case cases[] = {
      {"123", 123, 0},        {" -42", -42, 0},   {"+7", 7, 0},
      {"12a", 0, 3},          {"", 0, 1},         {"-", 0, 2},
      {"$FF", 255, 0},        {"$fFfFfFfF", -1, 0}, {"2147483647", 2147483647, 0},
      {"2147483648", 0, 10},  {"-2147483648", -2147483647 - 1, 0}, {"1 ", 0, 2},
  };
  for (const Case& c : cases) {
    int code = -1;
    EXPECT_EQ(Rtl::ValInt(c.S, code), c.V) << c.S;
    EXPECT_EQ(code, c.Code) << c.S;
  }
}

}  // namespace
