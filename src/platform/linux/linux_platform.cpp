#include "platform/linux/linux_platform.h"

#include <iconv.h>
#include <langinfo.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace veyrant {

std::unique_ptr<Platform> MakeHostPlatform() { return std::make_unique<LinuxPlatform>(); }

LinuxPlatform::LinuxPlatform() : codeset_(nl_langinfo(CODESET)) {}

namespace {

bool IsUtf8(const std::string& codeset) { return codeset == "UTF-8" || codeset == "utf8"; }

// Converts between the locale's character set and UTF-8; bytes that do not
// convert become U+FFFD (or '?' towards a narrow set) so no text is lost.
std::string Convert(std::string_view in, const char* to, const char* from, const char* bad) {
  iconv_t cd = iconv_open(to, from);
  // iconv_open reports failure as (iconv_t)-1.
  // NOLINTNEXTLINE(performance-no-int-to-ptr)
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::string(in);
  std::string out;
  std::vector<char> chunk(4096);
  char* src = const_cast<char*>(in.data());  // iconv's signature; it does not write
  std::size_t left = in.size();
  while (left > 0) {
    char* dst = chunk.data();
    std::size_t room = chunk.size();
    const std::size_t r = iconv(cd, &src, &left, &dst, &room);
    out.append(chunk.data(), dst);
    if (r == static_cast<std::size_t>(-1) && errno != E2BIG) {
      out += bad;  // EILSEQ or a cut sequence: skip one byte
      ++src;
      --left;
    }
  }
  iconv_close(cd);
  return out;
}

}  // namespace

std::string LinuxPlatform::FromAnsi(std::string_view bytes) {
  if (IsUtf8(codeset_)) return std::string(bytes);
  return Convert(bytes, "UTF-8", codeset_.c_str(), "\xEF\xBF\xBD");
}

std::string LinuxPlatform::ToAnsi(std::string_view text) {
  if (IsUtf8(codeset_)) return std::string(text);
  return Convert(text, codeset_.c_str(), "UTF-8", "?");
}

}  // namespace veyrant
