// [System]: the distribution, the kernel, the boot target and uptime.
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <ctime>
#include <utility>

#include "linux/linux_platform.h"
#include "linux/readers.h"
#include "platform/win32_values.h"

namespace veyrant {

namespace lx {

namespace {

// Gives 1 for the single-user targets and 0 for any other name, so "rescue.target" loses its
// seven-character suffix and gives 1, while "graphical.target" gives 0. An empty name, or
// ".target" alone, gives nothing, which lets the callers keep what they have or look further.
std::optional<int32_t> ModeOfTarget(std::string_view unit) {
  if (unit.ends_with(".target")) unit.remove_suffix(7);
  if (unit == "rescue" || unit == "emergency" || unit == "runlevel1") return 1;
  if (unit.empty()) return std::nullopt;
  return 0;
}

std::string_view BaseName(std::string_view path) {
  const auto slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Reads the link without following it, so the target need not exist. readlink writes no
// terminating zero, hence the string is built from the returned length; a path that is not a link
// gives nothing.
std::optional<std::string> LinkTarget(const std::string& path) {
  char target[4096];
  const ssize_t n = ::readlink(path.c_str(), target, sizeof target);
  if (n <= 0) return std::nullopt;
  return std::string(target, static_cast<std::size_t>(n));
}

}  // namespace

// Takes up to three dotted numbers and stops at the first character that fits neither; parts not
// reached stay 0. "6.8.0-45-generic" gives 6, 8, 0 and "6.10-rc1" gives 6, 10, 0.
KernelVersion ParseKernelRelease(std::string_view release) {
  int32_t parts[3] = {0, 0, 0};
  std::size_t i = 0;
  for (int32_t& part : parts) {
    if (i >= release.size() || !std::isdigit(static_cast<unsigned char>(release[i]))) break;
    while (i < release.size() && std::isdigit(static_cast<unsigned char>(release[i]))) {
      // The bound keeps the part within int32_t: at most 99999999 * 10 + 9 = 999999999. Further
      // digits are still stepped over, so the next dot is found.
      if (part < 100000000) part = part * 10 + (release[i] - '0');
      ++i;
    }
    if (i >= release.size() || release[i] != '.') break;
    ++i;
  }
  return {parts[0], parts[1], parts[2]};
}

std::optional<int32_t> BootModeFromCommandLine(std::string_view cmdline) {
  std::optional<int32_t> mode;
  for (const std::string_view word : Words(cmdline)) {
    // The init program reads the words the kernel does not know, the old
    // runlevel words among them; the last word that names a target wins.
    if (word.starts_with("systemd.unit=")) {
      // 13 is the length of "systemd.unit=". An empty unit leaves the mode of an earlier word
      // standing.
      if (auto m = ModeOfTarget(word.substr(13))) mode = m;
    } else if (word == "single" || word == "s" || word == "S" || word == "1" || word == "-s" ||
               word == "rescue" || word == "emergency" || word == "-b") {
      mode = 1;
    } else if (word == "2" || word == "3" || word == "4" || word == "5") {
      mode = 0;
    }
  }
  return mode;
}

// The command line outranks the configured default, since it holds for this boot alone. After it
// the first link that names a target decides, /etc before the /usr/lib and /lib copies; with none
// the boot counts as normal.
int32_t CleanBootMode(const std::string& root) {
  if (const auto cmdline = ReadSmallFile(root + "/proc/cmdline"))
    if (const auto mode = BootModeFromCommandLine(*cmdline)) return *mode;
  for (const char* link :
       {"/etc/systemd/system/default.target", "/usr/lib/systemd/system/default.target",
        "/lib/systemd/system/default.target"}) {
    if (const auto target = LinkTarget(root + link))
      if (const auto mode = ModeOfTarget(BaseName(*target))) return *mode;
  }
  return 0;
}

}  // namespace lx

namespace {

class LinuxSystem final : public lx::Answers<SystemTopic> {
public:
  using Answers::Answers;
  int32_t GetVersionExA(OsVersionInfo& info) override;
  int32_t GetSystemMetrics(int32_t index) override;
  uint64_t GetTickCount64() override;
};

}  // namespace

std::unique_ptr<SystemTopic> lx::MakeSystem(LinuxPlatform& os) {
  return std::make_unique<LinuxSystem>(os);
}

// When uname fails, 0 is returned before any field of info is written.
int32_t LinuxSystem::GetVersionExA(OsVersionInfo& info) {
  utsname names{};
  if (::uname(&names) != 0) return 0;
  const lx::KernelVersion kernel = lx::ParseKernelRelease(names.release);
  info.dwMajorVersion = kernel.major;
  info.dwMinorVersion = kernel.minor;
  info.dwBuildNumber = kernel.patch;
  info.dwPlatformId = kPlatformNotWindows;
  // The kernel's whole release names the build the distribution ships.
  const std::string release = ToAnsi(names.release);
  // One element is held back for the terminator, so a longer release is cut short.
  const std::size_t n = std::min(release.size(), info.szCSDVersion.size() - 1);
  std::copy_n(release.begin(), n, info.szCSDVersion.begin());
  info.szCSDVersion[n] = '\0';
  info.systemName = lx::OsPrettyName("");
  return 1;
}

int32_t LinuxSystem::GetSystemMetrics(int32_t index) {
  switch (index) {
    case veyrant::kSmCleanBoot:
      return lx::CleanBootMode("");
    case veyrant::kSmNetwork:
      return lx::NetworkPresent(Sources()->Interfaces()) ? 1 : 0;
    default:
      return 0;  // as Windows answers an index it does not know
  }
}

uint64_t LinuxSystem::GetTickCount64() {
  // The boot-time clock goes on counting while the machine sleeps, as the
  // tick count does.
  timespec now{};
  if (::clock_gettime(CLOCK_BOOTTIME, &now) != 0) return 0;
  // Widened before multiplying, so the product is 64-bit whatever the width of time_t. 12 s and
  // 345678901 ns give 12000 + 345 = 12345 ms.
  return static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
}

}  // namespace veyrant
