/*
 * Checks UTF-8 and converts between it and UTF-16 bytes of either byte order. Utf8SequenceLength
 * holds the rules for well-formed sequences, and IsUtf8 steps through a text with it. Utf16ToUtf8
 * refuses bad input, whereas Utf8ToUtf16 decodes without checking, so a caller that needs
 * strictness has to run IsUtf8 first.
 */
#include "rules/encoding.h"

#include <algorithm>

namespace veyrant {

namespace {

void AppendUnit(std::string& out, uint32_t unit, bool bigEndian) {
  const auto high = static_cast<char>(unit >> 8);
  const auto low = static_cast<char>(unit & 0xFF);
  out += bigEndian ? high : low;
  out += bigEndian ? low : high;
}

}  // namespace

// The caller must keep at below text.size(), as the lead byte is read before any length check.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t k) { return static_cast<uint8_t>(text[k]); };
  const uint8_t lead = byte(at);
  if (lead < 0x80) return 1;
  // The second byte's range is what rules out overlong forms, surrogates
  // and code points beyond U+10FFFF.
  std::size_t length = 0;
  uint8_t low = 0x80;
  uint8_t high = 0xBF;
  // C0 and C1 could only start overlong forms of codes below U+0080, so they fall through to 0, as
  // do stray continuation bytes and F5 upwards.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    // E0 9F BF would spell U+07FF, which fits in two bytes, so the second byte starts at A0. After
    // ED, A0 would begin the surrogates at U+D800.
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (at + length > text.size()) return 0;
  if (byte(at + 1) < low || byte(at + 1) > high) return 0;
  for (std::size_t k = 2; k < length; ++k)
    if (byte(at + k) < 0x80 || byte(at + k) > 0xBF) return 0;
  return length;
}

bool IsUtf8(std::string_view bytes) {
  for (std::size_t at = 0; at < bytes.size();) {
    if (static_cast<uint8_t>(bytes[at]) < 0x80) {
      ++at;
      continue;
    }
    const std::size_t length = Utf8SequenceLength(bytes, at);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

// The lead byte takes the top bits and each further byte six more: U+20AC becomes E2 82 AC.
void AppendUtf8(std::string& out, uint32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

std::optional<std::string> Utf16ToUtf8(std::string_view bytes, bool bigEndian) {
  if (bytes.size() % 2 != 0) return std::nullopt;
  std::string out;
  // An upper bound: a two-byte unit gives at most three bytes of UTF-8, and a four-byte surrogate
  // pair gives four.
  out.reserve(bytes.size() + bytes.size() / 2);
  auto unit = [&](std::size_t at) {
    const auto first = static_cast<unsigned char>(bytes[at]);
    const auto second = static_cast<unsigned char>(bytes[at + 1]);
    return bigEndian ? (uint32_t{first} << 8) | second : (uint32_t{second} << 8) | first;
  };
  for (std::size_t at = 0; at < bytes.size(); at += 2) {
    uint32_t c = unit(at);
    // A valid low surrogate is consumed together with its high one below, so one met here stands
    // alone.
    if (IsLowSurrogate(c)) return std::nullopt;
    if (IsHighSurrogate(c)) {
      if (at + 2 >= bytes.size()) return std::nullopt;
      const uint32_t low = unit(at + 2);
      if (!IsLowSurrogate(low)) return std::nullopt;
      c = CodePointOfSurrogates(c, low);
      at += 2;
    }
    AppendUtf8(out, c);
  }
  return out;
}

std::string Utf8ToUtf16(std::string_view text, bool bigEndian) {
  std::string out;
  out.reserve(text.size() * 2);
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = p + text.size();
  // The bits a lead byte keeps, by the number of bytes that follow it.
  static constexpr uint32_t kLeadBits[] = {0x7F, 0x1F, 0x0F, 0x07};
  while (p < end) {
    uint32_t c = *p;
    std::size_t more = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
    // Keeps the reads of p[i] inside the text when the last sequence is cut short.
    more = std::min(more, static_cast<std::size_t>(end - p) - 1);
    c &= kLeadBits[more];
    for (std::size_t i = 1; i <= more; ++i) c = (c << 6) | (p[i] & 0x3Fu);
    p += more + 1;
    if (c >= 0x10000) {
      // U+1F600 leaves 0xF600: the upper ten bits, 0x3D, give D83D and the lower ten, 0x200, give
      // DE00.
      c -= 0x10000;
      AppendUnit(out, 0xD800 + (c >> 10), bigEndian);
      AppendUnit(out, 0xDC00 + (c & 0x3FF), bigEndian);
    } else {
      AppendUnit(out, c, bigEndian);
    }
  }
  return out;
}

}  // namespace veyrant
