#include "rules/text_rules.h"

#include <gtest/gtest.h>

#include <string>

#include "fake_platform.h"
#include "rules/ansi_buffer.h"

namespace veyrant {
namespace {

std::string Padded(std::string head, std::size_t size = 255) {
  head.resize(size, ' ');
  return head;
}

TEST(TrimNull, CutsAfterTrimmingSoBlanksBeforeTheNulStay) {
  using namespace std::string_literals;
  struct Case {
    std::string in, out, why;
  };
  const Case cases[] = {
      {Padded(""), "", "255 blanks"},
      {Padded("WS01\0"s), "WS01", "name, NUL, blanks"},
      {Padded("  WS01\0"s), "WS01", "leading blanks go"},
      {Padded("WS01 \0"s), "WS01 ", "the blank in front of the NUL stays"},
      {"   \0junk"s, "", "after the trim the NUL comes first"},
      {"\tname\t", "\tname\t", "no NUL: the trimmed text, TABs stay"},
      {"  a b  ", "a b", "no NUL: only blanks are trimmed"},
  };
  for (const auto& c : cases) EXPECT_EQ(TrimNull(c.in), c.out) << c.why;
}

TEST(CutAtNull, KeepsBlanksAndTextWithoutNul) {
  using namespace std::string_literals;
  EXPECT_EQ(CutAtNull("\0abc"s), "");
  EXPECT_EQ(CutAtNull(" a \0b"s), " a ");
  EXPECT_EQ(CutAtNull("no nul "), "no nul ");
}

TEST(Decimal, PlainAndSigned) {
  EXPECT_EQ(PlainDecimal(0), "0");
  EXPECT_EQ(PlainDecimal(12), "12");
  EXPECT_EQ(PlainDecimal(-1), "-1");
  EXPECT_EQ(PlainDecimal(2147483647), "2147483647");
  EXPECT_EQ(SignedDecimalText(0), " 0");
  EXPECT_EQ(SignedDecimalText(586), " 586");
  EXPECT_EQ(SignedDecimalText(-7), "-7");
  EXPECT_EQ(Trim(SignedDecimalText(8664)), "8664");
}

TEST(FormatPattern, LaysDigitsFromTheRight) {
  struct Case {
    double n;
    const char *thousands, *millions, *two;
  };
  const Case cases[] = {
      {0, " 0", "  0", "00"},
      {5, " 5", "  5", "05"},
      {12, " 12", "  12", "12"},
      {999, " 999", "  999", "999"},
      {1000, "1 000", " 1 000", "1000"},
      {2048, "2 048", " 2 048", "2048"},
      {123456, "123 456", " 123 456", "123456"},
      // Past the pattern's places the digits go on in groups of three.
      {1234567, "1 234 567", "1 234 567", "1234567"},
      {123456789, "123 456 789", "123 456 789", "123456789"},
      {1234567890, "1 234 567 890", "1 234 567 890", "1234567890"},
      {100, " 100", "  100", "100"},
      {9, " 9", "  9", "09"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatPattern(c.n, kPatternThousands), c.thousands) << c.n;
    EXPECT_EQ(FormatPattern(c.n, kPatternMillions), c.millions) << c.n;
    EXPECT_EQ(FormatPattern(c.n, kPatternTwoDigits), c.two) << c.n;
  }
}

TEST(FormatPattern, RoundsFractionsHalvesAwayFromZero) {
  for (auto pattern : {kPatternThousands, kPatternMillions, kPatternTwoDigits}) {
    EXPECT_EQ(FormatPattern(0.4, pattern), FormatPattern(0, pattern));
    EXPECT_EQ(FormatPattern(0.6, pattern), FormatPattern(1, pattern));
  }
  EXPECT_EQ(FormatPattern(511.48, kPatternThousands), " 511");
  EXPECT_EQ(FormatPattern(1.5, kPatternThousands), " 2");
  EXPECT_EQ(FormatPattern(2.5, kPatternThousands), " 3");
  EXPECT_EQ(FormatPattern(4095.9999990463257, kPatternThousands), "4 096");
}

TEST(FormatPattern, NegativeSignStandsBeforeTheFirstDigit) {
  EXPECT_EQ(FormatPattern(-5, kPatternThousands), " -5");
  EXPECT_EQ(FormatPattern(-5, kPatternTwoDigits), "-05");
  EXPECT_EQ(FormatPattern(-1234567, kPatternMillions), "-1 234 567");
  EXPECT_EQ(FormatPattern(-0.4, kPatternThousands), " 0");
}

TEST(FormatPattern, NumbersBeyond32Bits) {
  EXPECT_EQ(FormatPattern(6144.0 * 1024 * 1024, kPatternMillions), "6 442 450 944");
  EXPECT_EQ(FormatPattern(17179869184.0, kPatternThousands), "17 179 869 184");
  EXPECT_EQ(FormatPattern(-17179869184.0, kPatternThousands), "-17 179 869 184");
}

// The x86-64 address space in megabytes, as [Memory] shows it.
TEST(FormatPattern, AVirtualMemoryTotalOf128TiBIsGroupedAllTheWay) {
  EXPECT_EQ(FormatPattern(Megabytes(128.0 * 1024 * 1024 * 1024 * 1024), kPatternThousands),
            "134 217 728");
}

TEST(RoundToInt32, HalvesGoToEvenAndOverflowRaises) {
  EXPECT_EQ(RoundToInt32(1.5), 2);
  EXPECT_EQ(RoundToInt32(2.5), 2);
  EXPECT_EQ(RoundToInt32(3.5), 4);
  EXPECT_EQ(RoundToInt32(-2.5), -2);
  EXPECT_EQ(RoundToInt32(2.51), 3);
  EXPECT_EQ(RoundToInt32(12345.5), 12346);
  EXPECT_EQ(RoundToInt32(2147483647.4), 2147483647);
  EXPECT_EQ(RoundToInt32(-2147483648.4), -2147483647 - 1);
  EXPECT_THROW(RoundToInt32(2147483647.5), RuntimeError);
  EXPECT_THROW(RoundToInt32(-2147483648.6), RuntimeError);
  EXPECT_THROW(RoundToInt32(1e300), RuntimeError);
  EXPECT_EQ(RoundToInt64(4294967296.5), 4294967296);
  EXPECT_THROW(RoundToInt64(9.3e18), RuntimeError);
}

TEST(AnsiBuffer, CutsByByteCountBeforeConverting) {
  testing::FakePlatform os;
  os.answer.FromAnsi = testing::FromDoubleByteAnsi;
  AnsiBuffer buffer(8);
  // "Ä" is two bytes; a length of 3 takes "Ä" and "b", not three characters.
  testing::Writes(
      "\x81\x41"
      "bc")(buffer.Span());
  EXPECT_EQ(buffer.TextOfLength(os, 3),
            "\xC3\x84"
            "b");
  EXPECT_EQ(buffer.TextOfLength(os, 0), "");
  EXPECT_EQ(buffer.TextOfLength(os, 300).size(), std::string("\xC3\x84"
                                                             "bc")
                                                         .size() +
                                                     4)
      << "a length past the buffer takes the whole buffer";
  EXPECT_EQ(buffer.TextOfCountWithNul(os, 4),
            "\xC3\x84"
            "b");
  EXPECT_EQ(buffer.TextOfCountWithNul(os, 1), "");
  EXPECT_EQ(buffer.TextOfCountWithNul(os, -1), "");
}

// A platform that gives a character four bytes (UTF-8) sizes a buffer of N
// characters so; the one whose buffer text is the code page's, N bytes.
TEST(AnsiBuffer, CharactersOfTheRoomThePlatformGivesThem) {
  testing::FakePlatform codePage;
  EXPECT_EQ(AnsiBuffer(codePage, 5).Size(), 5u);
  testing::FakePlatform utf8;
  utf8.answer.BufferBytesPerCharacter = [] { return std::size_t{4}; };
  AnsiBuffer buffer(utf8, 5);
  EXPECT_EQ(buffer.Size(), 20u);
  EXPECT_EQ(buffer.SizeOf(2), 8u);
  EXPECT_EQ(buffer.First(2).size(), 8u);
  EXPECT_EQ(buffer.TextOfLength(utf8, 21), std::string(5, ' '))
      << "a call that did not fit leaves five characters of fill, as five bytes did";
  testing::Writes("\xD0\x96\xD0\xB6")(buffer.Span());  // two characters, four bytes
  EXPECT_EQ(buffer.TextOfLength(utf8, 4), "\xD0\x96\xD0\xB6");
  EXPECT_EQ(buffer.TrimNullText(utf8), "\xD0\x96\xD0\xB6");
}

TEST(AnsiBuffer, TextBeforeNulIsNothingWithoutNul) {
  testing::FakePlatform os;
  AnsiBuffer blanks(4);
  EXPECT_FALSE(blanks.TextBeforeNul(os).has_value());
  AnsiBuffer named(8);
  testing::Writes(" a ")(named.Span());
  EXPECT_EQ(named.TextBeforeNul(os), " a ");
}

}  // namespace
}  // namespace veyrant
