// [System]: the operating system's name and version, boot mode and uptime.
#include "collectors/collectors.h"
#include "platform/platform.h"
#include "platform/win32_values.h"
#include "rules/ansi_buffer.h"
#include "rules/labels.h"
#include "rules/text_rules.h"

namespace veyrant {

namespace {

constexpr uint32_t kOsVersionInfoSize = 148;    // sizeof(OSVERSIONINFOA)
constexpr uint32_t kOsVersionInfoExSize = 156;  // sizeof(OSVERSIONINFOEXA)
// Windows 11 still reports version 10.0, so only the build tells it from Windows 10: 21999 is
// still 10, 22000 is 11.
constexpr int32_t kFirstWindows11Build = 22000;

// The servers of Windows 10's kernel, by the build each began with.
struct ServerBuild {
  int32_t build;
  const char* name;
};
// Keep the newest first: ServerName takes the first entry whose build is not above the system's.
// Build 20348 passes over 26100 and stops at Server 2022; the closing 0 takes builds below 17763.
constexpr ServerBuild kServerBuilds[] = {{26100, "Microsoft Windows Server 2025 "},
                                         {20348, "Microsoft Windows Server 2022 "},
                                         {17763, "Microsoft Windows Server 2019 "},
                                         {0, "Microsoft Windows Server 2016 "}};

// Type 0 means the product type was not told, so it does not count as a server. LaterWindowsName
// then gives such a system the client's name.
bool IsServer(const OsVersionInfo& v) {
  return v.wProductType != 0 && v.wProductType != kVerNtWorkstation;
}

// 5.2: the 64-bit XP and the servers of 2003, which share a kernel; the
// metric tells 2003 R2 apart.
std::string Version52Name(Collector& c, const OsVersionInfo& v) {
  if (v.wProductType == kVerNtWorkstation) return "Microsoft Windows XP Professional x64 Edition ";
  // With workstations already answered, only a product type of 0 gets here: 5.2 alone cannot tell
  // the client from the servers, so no name is guessed.
  if (!IsServer(v)) return "Unknown Microsoft Windows NT 5 system ";
  return c.os.GetSystemMetrics(kSmServerR2) != 0 ? "Microsoft Windows Server 2003 R2 "
                                                 : "Microsoft Windows Server 2003 ";
}

// The servers that share a client's version numbers.
std::string ServerName(const OsVersionInfo& v) {
  // A minor version above 3 leaves the switch, fails the test for 10.0 and ends at the unknown
  // text.
  if (v.dwMajorVersion == 6) {
    switch (v.dwMinorVersion) {
      case 0:
        return "Microsoft Windows Server 2008 ";
      case 1:
        return "Microsoft Windows Server 2008 R2 ";
      case 2:
        return "Microsoft Windows Server 2012 ";
      case 3:
        return "Microsoft Windows Server 2012 R2 ";
      default:
        break;
    }
  }
  if (v.dwMajorVersion == 10 && v.dwMinorVersion == 0) {
    for (const ServerBuild& server : kServerBuilds)
      if (v.dwBuildNumber >= server.build) return server.name;
  }
  return "Unknown Microsoft Windows system";
}

// Versions after XP, which the version table alone would call "unknown".
std::string LaterWindowsName(const OsVersionInfo& v) {
  // Servers must be split off first, since the numbers below are shared: 6.1 is Server 2008 R2 on
  // a server and Windows 7 on a client.
  if (IsServer(v)) return ServerName(v);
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

// Picks the name by major version: 3 to 5 are settled here, with 5.2 passed to Version52Name, and
// anything else goes to LaterWindowsName.
std::string VersionName(Collector& c, const OsVersionInfo& v) {
  // Another system's version numbers mean nothing in the Windows table.
  if (v.dwPlatformId == kPlatformNotWindows) return v.systemName;
  const int32_t minor = v.dwMinorVersion;
  switch (v.dwMajorVersion) {
    case 3:
      return "Microsoft Windows NT 3." + PlainDecimal(minor) + " ";
    case 4:
      // Major version 4 belongs to two families, and the platform id separates them: 4.10 is
      // Windows 98 on the 9x line but an unknown version on NT.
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
        case 2:
          return Version52Name(c, v);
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
  // The longer record tells servers from clients; Windows before NT 4 SP6
  // refuses it and gets the short one.
  OsVersionInfo info;
  // The size must be set before the call, because it tells GetVersionExA which of the two records
  // it is to fill.
  info.dwOSVersionInfoSize = kOsVersionInfoExSize;
  int32_t ok = c.os.GetVersionExA(info);
  if (ok == 0) {
    // Starting from a fresh record drops whatever the refused call left behind. The short record
    // has no product type, so wProductType stays 0, "not told".
    info = OsVersionInfo{};
    info.dwOSVersionInfoSize = kOsVersionInfoSize;
    ok = c.os.GetVersionExA(info);
  }
  std::string text;
  if (ok == 0) {
    // This branch is reached only when both calls returned 0, so the value shown can be a literal.
    text = Line("Unable to get version information. GetVersionEx returned ", "0");
  } else {
    const std::string servicePack = AnsiBuffer(info.szCSDVersion).TrimNullText(c.os);
    text = Line(VersionName(c, info) + " ", servicePack);
    // Another system's numbers as it writes them: a kernel 7.3.0 is no 7.03.0.
    const std::string minor = info.dwPlatformId == kPlatformNotWindows
                                  ? PlainDecimal(info.dwMinorVersion)
                                  : TwoDigits(info.dwMinorVersion);
    // Only the minor number is padded on Windows: 10.0 build 19045 reads "10.00.19045".
    text += Line("Version = ", PlainDecimal(info.dwMajorVersion) + "." + minor + "." +
                                   PlainDecimal(info.dwBuildNumber));
  }
  c.Append(text);
}

void CollectLastBootState(Collector& c) {
  c.Append(Line("Last boot state = ", BootModeText(c.os.GetSystemMetrics(kSmCleanBoot))));
  // 64 bits: a 32-bit count starts again from zero after 49.7 days.
  const int64_t seconds = RoundToInt64(static_cast<double>(c.os.GetTickCount64()) / 1000.0);
  // Hours are not carried into days. For 93784 seconds, 26 hours take 93600, the 184 left give 3
  // minutes, and 4 seconds remain: "26:03:04".
  const int64_t hours = seconds / 3600;
  const int64_t minutes = (seconds - hours * 3600) / 60;
  const int64_t rest = seconds - hours * 3600 - minutes * 60;
  c.Append(Line(labels::Assigned(labels::kTimeSinceReboot),
                TwoDigits(hours) + ":" + TwoDigits(minutes) + ":" + TwoDigits(rest)));
}

}  // namespace

// The functions above are local to this file; these objects pair each with its name for use
// outside it.
const NamedCollector Get_OperatingSystem{"Get_OperatingSystem", CollectOperatingSystem};
const NamedCollector Get_LastBootState{"Get_LastBootState", CollectLastBootState};

}  // namespace veyrant
