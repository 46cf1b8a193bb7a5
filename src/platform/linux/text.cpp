// Text conversion: the locale's character set, our "ANSI code page", to and
// from the program's UTF-8 through iconv.
#include <iconv.h>
#include <langinfo.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "linux/linux_platform.h"

namespace veyrant {

namespace {

// iconv_open reports failure as (iconv_t)-1.
// NOLINTNEXTLINE(performance-no-int-to-ptr)
const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

bool IsUtf8(const std::string& codeset) { return codeset == "UTF-8" || codeset == "utf8"; }

// The length of the well-formed UTF-8 character at the start of `text`, or 0.
std::size_t Utf8CharLength(std::string_view text) {
  const auto lead = static_cast<unsigned char>(text[0]);
  std::size_t length = 0;
  if (lead >= 0xC2 && lead <= 0xDF) length = 2;
  if (lead >= 0xE0 && lead <= 0xEF) length = 3;
  if (lead >= 0xF0 && lead <= 0xF4) length = 4;
  if (length == 0 || length > text.size()) return 0;
  for (std::size_t i = 1; i < length; ++i)
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) return 0;
  return length;
}

enum class Direction { kFromAnsi, kToAnsi };

// Converts with one converter kept for the backend's life. A byte that does
// not convert from the locale's set is kept as it is, so nothing the
// machine said is lost (JSON shows it in "raw"); towards a narrow set a
// character that set lacks becomes one '?'.
std::string Convert(iconv_t& cd, std::string_view in, const std::string& to,
                    const std::string& from, Direction direction) {
  if (cd == kNoConverter) cd = iconv_open(to.c_str(), from.c_str());
  if (cd == kNoConverter) return std::string(in);
  iconv(cd, nullptr, nullptr, nullptr, nullptr);  // a fresh shift state
  std::string out;
  out.reserve(in.size());
  char chunk[4096];
  char* src = const_cast<char*>(in.data());  // iconv's signature; it does not write
  std::size_t left = in.size();
  while (left > 0) {
    char* dst = chunk;
    std::size_t room = sizeof chunk;
    const std::size_t r = iconv(cd, &src, &left, &dst, &room);
    out.append(chunk, dst);
    if (r != static_cast<std::size_t>(-1) || errno == E2BIG) continue;
    // EILSEQ, or a sequence cut off at the end.
    if (direction == Direction::kFromAnsi) {
      out += *src;
      ++src;
      --left;
    } else {
      const std::size_t length = std::max<std::size_t>(1, Utf8CharLength({src, left}));
      out += '?';
      src += length;
      left -= length;
    }
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  return out;
}

// Without an early return the loop is vectorised: the whole report passes.
bool IsAscii(std::string_view text) {
  unsigned char bits = 0;
  for (const char c : text) bits |= static_cast<unsigned char>(c);
  return (bits & 0x80) == 0;
}

class LinuxText final : public TextTopic {
public:
  LinuxText();
  ~LinuxText() override;
  LinuxText(const LinuxText&) = delete;
  LinuxText& operator=(const LinuxText&) = delete;

  std::string FromAnsi(std::string_view bytes) override;
  std::string ToAnsi(std::string_view text) override;
  std::optional<std::string> FromCodePage(uint32_t codePage, std::string_view bytes) override;

private:
  std::string codeset_;  // the locale's character set, our "ANSI code page"
  // One converter each way, opened when first needed.
  iconv_t fromAnsi_;
  iconv_t toAnsi_;
  bool asciiIsAscii_ = false;
};

}  // namespace

std::unique_ptr<TextTopic> lx::MakeText(LinuxPlatform& /*os*/) {
  return std::make_unique<LinuxText>();
}

LinuxText::LinuxText()
    : codeset_(nl_langinfo(CODESET)), fromAnsi_(kNoConverter), toAnsi_(kNoConverter) {
  // Where the locale's set writes ASCII as ASCII (all but a few East Asian
  // sets), ASCII text needs no converter at all: most of a report.
  if (IsUtf8(codeset_)) return;
  std::string ascii;
  for (char c = 1; c < 0x7F; ++c) ascii += c;
  asciiIsAscii_ = Convert(fromAnsi_, ascii, "UTF-8", codeset_, Direction::kFromAnsi) == ascii &&
                  Convert(toAnsi_, ascii, codeset_, "UTF-8", Direction::kToAnsi) == ascii;
}

LinuxText::~LinuxText() {
  for (iconv_t cd : {fromAnsi_, toAnsi_})
    if (cd != kNoConverter) iconv_close(cd);
}

std::string LinuxText::FromAnsi(std::string_view bytes) {
  if (IsUtf8(codeset_) || (asciiIsAscii_ && IsAscii(bytes))) return std::string(bytes);
  return Convert(fromAnsi_, bytes, "UTF-8", codeset_, Direction::kFromAnsi);
}

std::string LinuxText::ToAnsi(std::string_view text) {
  if (IsUtf8(codeset_) || (asciiIsAscii_ && IsAscii(text))) return std::string(text);
  return Convert(toAnsi_, text, codeset_, "UTF-8", Direction::kToAnsi);
}

std::optional<std::string> LinuxText::FromCodePage(uint32_t codePage, std::string_view bytes) {
  // glibc names every Windows code page this way: CP1252, CP932.
  iconv_t cd = kNoConverter;
  std::string text =
      Convert(cd, bytes, "UTF-8", "CP" + std::to_string(codePage), Direction::kFromAnsi);
  if (cd == kNoConverter) return std::nullopt;
  iconv_close(cd);
  return text;
}

}  // namespace veyrant
