#include "platform/linux/linux_platform.h"

#include <iconv.h>
#include <langinfo.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <vector>

extern char** environ;  // NOLINT: POSIX declares it nowhere else

namespace veyrant {

std::unique_ptr<Platform> MakeHostPlatform() { return std::make_unique<LinuxPlatform>(); }

LinuxPlatform::LinuxPlatform() : codeset_(nl_langinfo(CODESET)) {}

bool CopyToBuffer(std::string_view text, std::span<char> buffer) {
  if (text.size() + 1 > buffer.size()) return false;
  std::memcpy(buffer.data(), text.data(), text.size());
  buffer[text.size()] = '\0';
  return true;
}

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

// The locale's short date (%x) or its time (%X) of this moment.
int32_t FormatNow(bool date, std::span<char> buffer) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  if (localtime_r(&now, &local) == nullptr) return 0;
    // The locale's own picture is the point, two-digit years included.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-y2k"
  const std::size_t n = date ? std::strftime(buffer.data(), buffer.size(), "%x", &local)
                             : std::strftime(buffer.data(), buffer.size(), "%X", &local);
#pragma GCC diagnostic pop
  if (n == 0) return 0;
  return static_cast<int32_t>(n + 1);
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

int32_t LinuxPlatform::GetComputerNameA(std::span<char> buffer, uint32_t& size) {
  char name[256] = {};
  if (::gethostname(name, sizeof name - 1) != 0) return 0;
  const std::string ansi = ToAnsi(name);
  if (!CopyToBuffer(ansi, buffer)) return 0;
  size = static_cast<uint32_t>(ansi.size());
  return 1;
}

int32_t LinuxPlatform::GetUserNameA(std::span<char> buffer, uint32_t& size) {
  // The effective user, as Windows names the user the process runs as.
  const auto user = lx::EffectiveUser();
  if (!user) return 0;
  const std::string ansi = ToAnsi(user->name);
  if (!CopyToBuffer(ansi, buffer)) return 0;
  size = static_cast<uint32_t>(ansi.size() + 1);
  return 1;
}

int32_t LinuxPlatform::GetDateFormatA(std::span<char> buffer) { return FormatNow(true, buffer); }
int32_t LinuxPlatform::GetTimeFormatA(std::span<char> buffer) { return FormatNow(false, buffer); }

std::string LinuxPlatform::GetEnvironmentString(int32_t index) {
  if (index < 1 || environ == nullptr) return {};
  for (int32_t i = 0; environ[i] != nullptr; ++i) {
    if (i + 1 == index) return FromAnsi(environ[i]);
  }
  return {};
}

std::string LinuxPlatform::GetEnvironmentValue(std::string_view name) {
  const char* value = std::getenv(std::string(name).c_str());
  return value == nullptr ? std::string() : FromAnsi(value);
}

}  // namespace veyrant
