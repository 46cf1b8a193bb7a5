#include "reading/report_file.h"

#include "platform/platform.h"
#include "rules/encoding.h"
#include "rules/text_rules.h"

namespace veyrant {

namespace {

[[noreturn]] void Refuse(const std::string& path, std::string_view reason) {
  throw RuntimeError("Cannot open \"" + path + "\": " + std::string(reason));
}

// The text and then `tail` (a closing CR LF, or nothing) in the encoding.
std::string EncodedText(Platform& os, std::string_view text, FileEncoding encoding,
                        std::string_view tail) {
  switch (encoding) {
    case FileEncoding::kUtf8Bom:
      return std::string(kUtf8Bom).append(text).append(tail);
    case FileEncoding::kUtf16Le:
    case FileEncoding::kUtf16Be: {
      const bool bigEndian = encoding == FileEncoding::kUtf16Be;
      return std::string(bigEndian ? kUtf16BeBom : kUtf16LeBom)
          .append(Utf8ToUtf16(text, bigEndian))
          .append(Utf8ToUtf16(tail, bigEndian));
    }
    case FileEncoding::kAnsi:
      break;
  }
  // A text the code page cannot hold whole goes as UTF-8 behind a byte
  // order mark, as Notepad writes it: "?" for every letter the code page
  // lacks would be lost data.
  std::string bytes = os.ToAnsi(text);
  if (os.SavesUnicodeBeyondTheCodePage() && os.FromAnsi(bytes) != text)
    return EncodedText(os, text, FileEncoding::kUtf8Bom, tail);
  return bytes.append(tail);
}

}  // namespace

LineEnds LineEndsOf(std::string_view text) {
  bool crLf = false;
  bool lf = false;
  bool cr = false;
  for (std::size_t at = text.find_first_of("\r\n"); at != std::string_view::npos;
       at = text.find_first_of("\r\n", at + 1)) {
    if (text[at] == '\n') {
      lf = true;
    } else if (at + 1 < text.size() && text[at + 1] == '\n') {
      crLf = true;
      ++at;
    } else {
      cr = true;
    }
  }
  if (static_cast<int>(crLf) + static_cast<int>(lf) + static_cast<int>(cr) > 1)
    return LineEnds::kMixed;
  if (lf) return LineEnds::kLf;
  return cr ? LineEnds::kCr : LineEnds::kCrLf;
}

std::string ReportFileBytes(Platform& os, std::string_view text, FileEncoding encoding) {
  return EncodedText(os, text, encoding, kCrLf);
}

std::string TextFileBytes(Platform& os, std::string_view text, FileEncoding encoding) {
  return EncodedText(os, text, encoding, {});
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
  file.lineEnds = LineEndsOf(file.text);
  return file;
}

std::string OverwriteQuestion(const std::string& path) {
  return path + " already exists.\nDo you want to replace it?";
}

}  // namespace veyrant
