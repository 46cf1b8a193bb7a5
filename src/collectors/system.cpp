// [System]: the operating system's name and version, boot mode and uptime.
#include "collectors/collectors.h"
#include "platform/platform.h"
#include "platform/win32_values.h"
#include "rules/ansi_buffer.h"
#include "rules/labels.h"
#include "rules/text_rules.h"

namespace veyrant {

namespace {

constexpr uint32_t kOsVersionInfoSize = 148;  // sizeof(OSVERSIONINFOA)
constexpr int32_t kFirstWindows11Build = 22000;

// Versions after XP, which the version table alone would call "unknown".
std::string LaterWindowsName(const OsVersionInfo& v) {
  if (v.dwMajorVersion == 6) {
    switch (v.dwMinorVersion) {
      case 0:
        return "Microsoft Windows Vista ";
      case 1:
        return "Microsoft Windows 7 ";
      case 2:
        return "Microsoft Windows 8 ";
      case 3:
        return "Microsoft Windows 8.1 ";
      default:
        break;
    }
  }
  if (v.dwMajorVersion == 10 && v.dwMinorVersion == 0) {
    return v.dwBuildNumber < kFirstWindows11Build ? "Microsoft Windows 10 "
                                                  : "Microsoft Windows 11 ";
  }
  return "Unknown Microsoft Windows system";
}

std::string VersionName(const OsVersionInfo& v) {
  // Another system's version numbers mean nothing in the Windows table.
  if (v.dwPlatformId == kPlatformNotWindows) return v.systemName;
  const int32_t minor = v.dwMinorVersion;
  switch (v.dwMajorVersion) {
    case 3:
      return "Microsoft Windows NT 3." + PlainDecimal(minor) + " ";
    case 4:
      if (v.dwPlatformId == kVerPlatformWin32Windows) {
        switch (minor) {
          case 0:
            return "Microsoft Windows 95 ";
          case 10:
            return "Microsoft Windows 98 ";
          case 90:
            return "Microsoft Windows ME ";
          default:
            return "Unknown Microsoft Windows 9x system ";
        }
      }
      return minor == 0 ? "Microsoft Windows NT 4 " : "Microsoft Unknown NT 4-based version ";
    case 5:
      switch (minor) {
        case 0:
          return "Microsoft Windows 2000 ";
        case 1:
          return "Microsoft Windows XP (Whistler) ";
        default:
          return "Unknown Microsoft Windows NT 5 system ";
      }
    default:
      return LaterWindowsName(v);
  }
}

std::string BootModeText(int32_t cleanBoot) {
  switch (cleanBoot) {
    case 0:
      return "Started in normal mode";
    case 1:
      return "Started in safe mode";
    case 2:
      return "Started in safe mode with network";
    default:
      return "Started in unknown operating mode";
  }
}

std::string TwoDigits(int64_t value) {
  return FormatPattern(static_cast<double>(value), kPatternTwoDigits);
}

void CollectOperatingSystem(Collector& c) {
  c.Append("Operating System = ");
  OsVersionInfo info;
  info.dwOSVersionInfoSize = kOsVersionInfoSize;
  std::string text;
  if (c.os.GetVersionExA(info) == 0) {
    text = Line("Unable to get version information. GetVersionEx returned ", "0");
  } else {
    const std::string servicePack = AnsiBuffer(info.szCSDVersion).TrimNullText(c.os);
    text = Line(VersionName(info) + " ", servicePack);
    // Another system's numbers as it writes them: a kernel 7.3.0 is no 7.03.0.
    const std::string minor = info.dwPlatformId == kPlatformNotWindows
                                  ? PlainDecimal(info.dwMinorVersion)
                                  : TwoDigits(info.dwMinorVersion);
    text += Line("Version = ", PlainDecimal(info.dwMajorVersion) + "." + minor + "." +
                                   PlainDecimal(info.dwBuildNumber));
  }
  c.Append(text);
}

void CollectLastBootState(Collector& c) {
  c.Append(Line("Last boot state = ", BootModeText(c.os.GetSystemMetrics(kSmCleanBoot))));
  // 64 bits: a 32-bit count starts again from zero after 49.7 days.
  const int64_t seconds = RoundToInt64(static_cast<double>(c.os.GetTickCount64()) / 1000.0);
  const int64_t hours = seconds / 3600;
  const int64_t minutes = (seconds - hours * 3600) / 60;
  const int64_t rest = seconds - hours * 3600 - minutes * 60;
  c.Append(Line(labels::Assigned(labels::kTimeSinceReboot),
                TwoDigits(hours) + ":" + TwoDigits(minutes) + ":" + TwoDigits(rest)));
}

}  // namespace

const NamedCollector Get_OperatingSystem{"Get_OperatingSystem", CollectOperatingSystem};
const NamedCollector Get_LastBootState{"Get_LastBootState", CollectLastBootState};

}  // namespace veyrant
