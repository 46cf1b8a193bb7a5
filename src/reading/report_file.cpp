#include "reading/report_file.h"

#include "platform/platform.h"
#include "rules/encoding.h"
#include "rules/text_rules.h"

namespace veyrant {

namespace {

[[noreturn]] void Refuse(const std::string& path, std::string_view reason) {
  throw RuntimeError("Cannot open \"" + path + "\": " + std::string(reason));
}

}  // namespace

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
  return TextFileBytes(os, text).append(kCrLf);
}

std::string TextFileBytes(Platform& os, std::string_view text) {
  // A text the code page cannot hold whole goes as UTF-8 behind a byte
  // order mark, as Notepad writes it: "?" for every letter the code page
  // lacks would be lost data.
  std::string bytes = os.ToAnsi(text);
  if (os.SavesUnicodeBeyondTheCodePage() && os.FromAnsi(bytes) != text)
    return std::string(kUtf8Bom).append(text);
  return bytes;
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
