// UTF-8 and UTF-16 as the program reads and writes them. One set of rules
// for what is well-formed, so the JSON, the comparison and Open agree on
// every byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace veyrant {

// The byte order marks Notepad writes.
inline constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
inline constexpr std::string_view kUtf16LeBom = "\xFF\xFE";
inline constexpr std::string_view kUtf16BeBom = "\xFE\xFF";

// U+FFFD in UTF-8: what stands for a byte that is no text.
inline constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Length of the well-formed UTF-8 sequence at text[at], 0 when there is none
// (stray continuation bytes, overlong forms, surrogates, beyond U+10FFFF,
// a sequence cut short).
std::size_t Utf8SequenceLength(std::string_view text, std::size_t at);

// Whether a well-formed sequence is a C1 control, U+0080 to U+009F: in
// UTF-8 the two bytes C2 80 to C2 9F.
constexpr bool IsC1Control(std::string_view sequence) {
  return sequence.size() == 2 && sequence[0] == '\xC2' && static_cast<uint8_t>(sequence[1]) <= 0x9F;
}

// Whether every byte is part of a well-formed sequence.
bool IsUtf8(std::string_view bytes);

// UTF-16's surrogates: a high one and a low one after it stand for one
// code point beyond U+FFFF.
constexpr bool IsHighSurrogate(uint32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
constexpr bool IsLowSurrogate(uint32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }
constexpr uint32_t CodePointOfSurrogates(uint32_t high, uint32_t low) {
  return 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00);
}

// Appends a code point in UTF-8. Nothing is checked: a surrogate comes out
// as the three bytes IsUtf8 refuses.
void AppendUtf8(std::string& out, uint32_t code);

// UTF-16 bytes in either byte order, without a byte order mark, as UTF-8;
// nothing for an odd number of bytes or a lone surrogate.
std::optional<std::string> Utf16ToUtf8(std::string_view bytes, bool bigEndian);

// The program's UTF-8 text as UTF-16 bytes, without a byte order mark. The
// text is not checked: each lead byte takes the continuation bits after
// it, and a sequence cut off at the end is taken as it is.
std::string Utf8ToUtf16(std::string_view text, bool bigEndian);

}  // namespace veyrant
