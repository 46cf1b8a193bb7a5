// UTF-8 and UTF-16: what is well-formed at each edge of the forms, and how
// Open's and Save's conversions treat what is not.
#include "rules/encoding.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

namespace veyrant {
namespace {

// Writes bytes as two-digit hexadecimal with blanks between, so "\xE9t" becomes "E9 74" and a
// failed comparison stays readable even with NUL bytes in it.
std::string Hex(std::string_view bytes) {
  std::string hex;
  for (const char c : bytes) {
    constexpr std::string_view kDigits = "0123456789ABCDEF";
    // Char may be signed. Without the cast 0xE9 would be negative, and so would the index taken
    // from its upper half.
    const auto byte = static_cast<unsigned char>(c);
    hex.append(hex.empty() ? "" : " ").append(1, kDigits[byte >> 4]).append(1, kDigits[byte & 0xF]);
  }
  return hex;
}

TEST(Encoding, Utf8SequencesAtEachEdge) {
  struct Case {
    const char* why;
    std::string bytes;
    std::size_t length;  // of the sequence at the start; 0: none
  };
  // For some lead bytes the second byte has a narrower range than 80 to BF: from A0 after E0, up
  // to 9F after ED, from 90 after F0 and up to 8F after F4. An overlong form spells a value that
  // fits in fewer bytes: C1 BF gives 1 * 64 + 63 = 7F, which is plain ASCII.
  const Case cases[] = {
      {"ASCII", "A", 1},
      {"NUL is ASCII", std::string(1, '\0'), 1},
      {"the lowest two-byte form", "\xC2\x80", 2},
      {"the highest two-byte form", "\xDF\xBF", 2},
      {"an overlong slash", "\xC0\xAF", 0},
      {"an overlong U+007F", "\xC1\xBF", 0},
      {"the lowest three-byte form", "\xE0\xA0\x80", 3},
      {"an overlong three-byte form", "\xE0\x9F\xBF", 0},
      {"the last before the surrogates", "\xED\x9F\xBF", 3},
      {"the first surrogate", "\xED\xA0\x80", 0},
      {"the last surrogate", "\xED\xBF\xBF", 0},
      {"the first after the surrogates", "\xEE\x80\x80", 3},
      {"U+FFFF", "\xEF\xBF\xBF", 3},
      {"an overlong four-byte form", "\xF0\x8F\xBF\xBF", 0},
      {"the lowest four-byte form", "\xF0\x90\x80\x80", 4},
      {"U+10FFFF", "\xF4\x8F\xBF\xBF", 4},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", 0},
      {"a lead byte of nothing", "\xF5\x80\x80\x80", 0},
      {"FF", "\xFF", 0},
      {"a stray continuation byte", "\x80", 0},
      {"cut short", "\xE2\x82", 0},
      {"four bytes cut short", "\xF0\x9F\x98", 0},
      {"a letter where a continuation byte belongs", "\xE2\x82\x41", 0},
      {"a code page 1252 letter", "\xE9t\xE9", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Utf8SequenceLength(c.bytes, 0), c.length) << c.why;
    // Works because each well-formed case is exactly one sequence, so its length is the whole
    // text.
    EXPECT_EQ(IsUtf8(c.bytes), c.length == c.bytes.size()) << c.why;
    // With letters around it, a sequence cut short meets "c" instead of the end of the text, and
    // the length below is taken from position 2.
    EXPECT_EQ(IsUtf8("ab" + c.bytes + "cd"), c.length == c.bytes.size()) << c.why;
    EXPECT_EQ(Utf8SequenceLength("ab" + c.bytes, 2), c.length) << c.why;
  }
  EXPECT_TRUE(IsUtf8(""));
}

// Every code point through UTF-8 and both UTF-16 orders and back; the
// surrogates, which UTF-8 must not hold, come out malformed.
TEST(Encoding, EveryCodePointRoundTrips) {
  for (uint32_t code = 0; code <= 0x10FFFF; ++code) {
    std::string utf8;
    AppendUtf8(utf8, code);
    const std::size_t expected = code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
    ASSERT_EQ(utf8.size(), expected) << code;
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    // AppendUtf8 writes a surrogate as three bytes without objecting, as the size check above
    // shows; it is the reader that turns it down.
    ASSERT_EQ(Utf8SequenceLength(utf8, 0), surrogate ? 0 : expected) << code;
    if (surrogate) continue;
    for (const bool bigEndian : {false, true})
      ASSERT_EQ(Utf16ToUtf8(Utf8ToUtf16(utf8, bigEndian), bigEndian), utf8) << code;
  }
}

// Splits each unit by shifting, so the result does not depend on the byte order of the machine
// running the test: U+20AC is AC 20 in little-endian order and 20 AC in big-endian.
std::string Utf16Bytes(std::u16string_view units, bool bigEndian) {
  std::string bytes;
  for (const char16_t unit : units) {
    const auto high = static_cast<char>(unit >> 8);
    const auto low = static_cast<char>(unit & 0xFF);
    bytes.append(1, bigEndian ? high : low).append(1, bigEndian ? low : high);
  }
  return bytes;
}

TEST(Encoding, Utf16AsOpenReadsIt) {
  struct Case {
    const char* why;
    std::u16string units;
    std::optional<std::string> utf8;  // nothing: refused
  };
  // The pair D83D DE00 stands for 10000 + 3D * 400 + 200 = 1F600, all in hexadecimal. Text with a
  // NUL is given with its length, since a plain literal would end there.
  const Case cases[] = {
      {"nothing", u"", ""},
      {"ASCII and NUL", std::u16string(u"A\0", 2), std::string("A\0", 2)},
      {"a Latin letter", u"\x00E4", "\xC3\xA4"},
      {"the euro sign", u"\x20AC", "\xE2\x82\xAC"},
      {"a surrogate pair", u"\xD83D\xDE00", "\xF0\x9F\x98\x80"},
      {"a byte order mark inside is a character", u"\xFEFF", "\xEF\xBB\xBF"},
      {"a high surrogate at the end", u"a\xD83D", std::nullopt},
      {"a high surrogate before a letter", u"\xD83D\x0061", std::nullopt},
      {"two high surrogates", u"\xD83D\xD83D\xDE00", std::nullopt},
      {"a lone low surrogate", u"\xDE00\x0061", std::nullopt},
  };
  for (const Case& c : cases)
    for (const bool bigEndian : {false, true})
      EXPECT_EQ(Utf16ToUtf8(Utf16Bytes(c.units, bigEndian), bigEndian), c.utf8) << c.why;
  EXPECT_EQ(Utf16ToUtf8(std::string("a\0b", 3), false), std::nullopt) << "an odd byte at the end";
}

// Save's text comes from the text box, whole characters; what else reaches
// it is converted unchecked rather than refused.
TEST(Encoding, Utf8ToUtf16TakesMalformedTextAsItIs) {
  struct Case {
    const char* why;
    std::string utf8;
    std::string little;
  };
  // Worked through: E2 82 at the end gives 2 * 64 + 2 = 82 hexadecimal; F0 alone loses its top bit
  // and becomes 70, the letter p; 80 80 is taken as a two-byte form whose value bits are all zero,
  // so one NUL comes out.
  const Case cases[] = {
      {"a sequence cut off at the end takes what is there", "a\xE2\x82",
       std::string("a\0\x82\0", 4)},
      {"a lead byte alone at the end keeps its low seven bits", "\xF0", std::string("p\0", 2)},
      {"a stray continuation byte leads a pair", "\x80\x80", std::string("\0\0", 2)},
      {"an encoded surrogate is passed on", "\xED\xA0\x80", std::string("\x00\xD8", 2)},
  };
  for (const Case& c : cases) EXPECT_EQ(Hex(Utf8ToUtf16(c.utf8, false)), Hex(c.little)) << c.why;
}

}  // namespace
}  // namespace veyrant
