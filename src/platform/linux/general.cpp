// [General]: the host and user names, the date and time in the user's locale.
#include <unistd.h>

#include <ctime>

#include "linux/linux_platform.h"
#include "linux/readers.h"

namespace veyrant {

namespace {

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

class LinuxGeneral final : public lx::Answers<GeneralTopic> {
public:
  using Answers::Answers;
  int32_t GetComputerNameA(std::span<char> buffer, uint32_t& size) override;
  int32_t GetUserNameA(std::span<char> buffer, uint32_t& size) override;
  int32_t GetDateFormatA(std::span<char> buffer) override { return FormatNow(true, buffer); }
  int32_t GetTimeFormatA(std::span<char> buffer) override { return FormatNow(false, buffer); }
};

}  // namespace

std::unique_ptr<GeneralTopic> lx::MakeGeneral(LinuxPlatform& os) {
  return std::make_unique<LinuxGeneral>(os);
}

int32_t LinuxGeneral::GetComputerNameA(std::span<char> buffer, uint32_t& size) {
  char name[256] = {};
  if (::gethostname(name, sizeof name - 1) != 0) return 0;
  const std::string ansi = ToAnsi(name);
  if (!CopyToBuffer(ansi, buffer)) return 0;
  size = static_cast<uint32_t>(ansi.size());
  return 1;
}

int32_t LinuxGeneral::GetUserNameA(std::span<char> buffer, uint32_t& size) {
  // The effective user, as Windows names the user the process runs as.
  const std::string ansi = ToAnsi(lx::UserNameOf(Sources()->User()));
  if (!CopyToBuffer(ansi, buffer)) return 0;
  size = static_cast<uint32_t>(ansi.size() + 1);
  return 1;
}

}  // namespace veyrant
