#include "reading/report_file.h"

#include <algorithm>
#include <cstdint>

#include "platform/platform.h"
#include "rules/text_rules.h"

namespace veyrant {

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeBom = "\xFF\xFE";
constexpr std::string_view kUtf16BeBom = "\xFE\xFF";

[[noreturn]] void Refuse(const std::string& path, std::string_view reason) {
  throw RuntimeError("Cannot open \"" + path + "\": " + std::string(reason));
}

void AppendUtf8(std::string& out, uint32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

void AppendUnit(std::string& out, uint32_t unit, bool bigEndian) {
  const auto high = static_cast<char>(unit >> 8);
  const auto low = static_cast<char>(unit & 0xFF);
  out += bigEndian ? high : low;
  out += bigEndian ? low : high;
}

}  // namespace

bool IsUtf8(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* end = p + bytes.size();
  while (p < end) {
    const unsigned c = *p;
    if (c < 0x80) {
      ++p;
      continue;
    }
    // The shortest form only, no surrogates, nothing above U+10FFFF.
    int more = 0;
    unsigned min = 0;
    if (c >= 0xC2 && c <= 0xDF) {
      more = 1;
      min = 0x80;
    } else if (c >= 0xE0 && c <= 0xEF) {
      more = 2;
      min = 0x800;
    } else if (c >= 0xF0 && c <= 0xF4) {
      more = 3;
      min = 0x10000;
    } else {
      return false;
    }
    if (end - p <= more) return false;
    unsigned code = c & (0x3Fu >> more);
    for (int i = 1; i <= more; ++i) {
      if ((p[i] & 0xC0) != 0x80) return false;
      code = (code << 6) | (p[i] & 0x3Fu);
    }
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    p += more + 1;
  }
  return true;
}

std::optional<std::string> Utf16ToUtf8(std::string_view bytes, bool bigEndian) {
  if (bytes.size() % 2 != 0) return std::nullopt;
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 2);
  auto unit = [&](std::size_t at) {
    const auto first = static_cast<unsigned char>(bytes[at]);
    const auto second = static_cast<unsigned char>(bytes[at + 1]);
    return bigEndian ? (uint32_t{first} << 8) | second : (uint32_t{second} << 8) | first;
  };
  for (std::size_t at = 0; at < bytes.size(); at += 2) {
    uint32_t c = unit(at);
    if (c >= 0xDC00 && c <= 0xDFFF) return std::nullopt;
    if (c >= 0xD800 && c <= 0xDBFF) {
      if (at + 2 >= bytes.size()) return std::nullopt;
      const uint32_t low = unit(at + 2);
      if (low < 0xDC00 || low > 0xDFFF) return std::nullopt;
      c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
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
    // The program's text is UTF-8; a cut sequence at the end is taken as is.
    more = std::min(more, static_cast<std::size_t>(end - p) - 1);
    c &= kLeadBits[more];
    for (std::size_t i = 1; i <= more; ++i) c = (c << 6) | (p[i] & 0x3Fu);
    p += more + 1;
    if (c >= 0x10000) {
      c -= 0x10000;
      AppendUnit(out, 0xD800 + (c >> 10), bigEndian);
      AppendUnit(out, 0xDC00 + (c & 0x3FF), bigEndian);
    } else {
      AppendUnit(out, c, bigEndian);
    }
  }
  return out;
}

// The CR LF is added even after a report's own closing CR LF.
std::string ReportFileBytes(Platform& os, std::string_view text, FileEncoding encoding) {
  switch (encoding) {
    case FileEncoding::kUtf8Bom:
      return std::string(kUtf8Bom).append(text).append(kCrLf);
    case FileEncoding::kUtf16Le:
    case FileEncoding::kUtf16Be: {
      const bool bigEndian = encoding == FileEncoding::kUtf16Be;
      return std::string(bigEndian ? kUtf16BeBom : kUtf16LeBom)
          .append(Utf8ToUtf16(text, bigEndian))
          .append(Utf8ToUtf16(kCrLf, bigEndian));
    }
    case FileEncoding::kAnsi:
      break;
  }
  // A text the code page cannot hold whole goes as UTF-8 behind a byte
  // order mark, as Notepad writes it: "?" for every letter the code page
  // lacks would be lost data.
  std::string bytes = os.ToAnsi(text);
  if (os.SavesUnicodeBeyondTheCodePage() && os.FromAnsi(bytes) != text)
    return ReportFileBytes(os, text, FileEncoding::kUtf8Bom);
  return bytes.append(kCrLf);
}

FileText TextOfFileBytes(Platform& os, const std::string& path, std::string_view bytes) {
  constexpr std::string_view kNul = "it holds a NUL byte, which the text box cannot show";
  FileText file;
  const bool le = bytes.starts_with(kUtf16LeBom);
  if (le || bytes.starts_with(kUtf16BeBom)) {
    auto text = Utf16ToUtf8(bytes.substr(2), !le);
    if (!text) Refuse(path, "it is not valid UTF-16 text");
    file.text = std::move(*text);
    file.encoding = le ? FileEncoding::kUtf16Le : FileEncoding::kUtf16Be;
  } else if (bytes.starts_with(kUtf8Bom)) {
    bytes.remove_prefix(kUtf8Bom.size());
    if (bytes.find('\0') != std::string_view::npos) Refuse(path, kNul);
    if (!IsUtf8(bytes)) Refuse(path, "it is not valid UTF-8 text");
    file.text = std::string(bytes);
    file.encoding = FileEncoding::kUtf8Bom;
  } else {
    if (bytes.find('\0') != std::string_view::npos) Refuse(path, kNul);
    file.text = os.FromAnsi(bytes);
    // The text must be what Save writes back: a conversion that made up a
    // character, or passed on bytes that are no text, would change the file.
    if (!IsUtf8(file.text) || os.ToAnsi(file.text) != bytes)
      Refuse(path, "it is not text in this system's code page");
  }
  if (file.text.find('\0') != std::string::npos) Refuse(path, kNul);
  return file;
}

std::string OverwriteQuestion(const std::string& path) {
  return path + " already exists.\nDo you want to replace it?";
}

}  // namespace veyrant
