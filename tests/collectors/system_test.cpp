// [System] through the fake.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "collectors/collectors.h"
#include "fake_platform.h"

namespace veyrant {
namespace {

using testing::FakePlatform;

// The name is chosen by major, minor and platform, for version 10 also by build. The version line
// pads the minor to at least two digits: 3 becomes 03, 10 stays 10 and 100 keeps its three digits.
TEST(GetOperatingSystem, NameFromTheVersionTableAndTheVersionLine) {
  struct Case {
    int32_t major, minor, build, platform;
    // Copied into the fixed text field of the record and expected at the end of the first line.
    // Most table names end in a blank of their own, so with the separating blank two stand before
    // it.
    std::string servicePack;
    std::string expected;  // after "Operating System = "
    std::string why;
  };
  const Case cases[] = {
      {4, 0, 950, 1, "", "Microsoft Windows 95  \r\nVersion = 4.00.950\r\n",
       "empty service pack: two blanks end the line; minor 0 is 00"},
      {4, 10, 67766446, 1, " A ", "Microsoft Windows 98  A \r\nVersion = 4.10.67766446\r\n",
       "service pack through TrimNull; the build is the whole 32-bit field"},
      {4, 90, 3000, 1, "", "Microsoft Windows ME  \r\nVersion = 4.90.3000\r\n", "ME"},
      {4, 3, 1, 1, "", "Unknown Microsoft Windows 9x system  \r\nVersion = 4.03.1\r\n", "9x other"},
      {4, 0, 1381, 2, "Service Pack 6",
       "Microsoft Windows NT 4  Service Pack 6\r\nVersion = 4.00.1381\r\n", "NT 4"},
      {4, 1, 1, 2, "", "Microsoft Unknown NT 4-based version  \r\nVersion = 4.01.1\r\n", "NT 4.1"},
      {3, 51, 1057, 2, "", "Microsoft Windows NT 3.51  \r\nVersion = 3.51.1057\r\n",
       "minor in the name is plain decimal"},
      {3, 10, 528, 1, "", "Microsoft Windows NT 3.10  \r\nVersion = 3.10.528\r\n",
       "major 3 ignores the platform"},
      {5, 0, 2195, 1, "", "Microsoft Windows 2000  \r\nVersion = 5.00.2195\r\n",
       "major 5 ignores the platform"},
      {5, 1, 2600, 2, "Service Pack 2",
       "Microsoft Windows XP (Whistler)  Service Pack 2\r\nVersion = 5.01.2600\r\n", "XP"},
      {5, 2, 3790, 2, "", "Unknown Microsoft Windows NT 5 system  \r\nVersion = 5.02.3790\r\n",
       "5.2 without a product type"},
      {6, 0, 6002, 2, "Service Pack 2",
       "Microsoft Windows Vista  Service Pack 2\r\nVersion = 6.00.6002\r\n", "Vista"},
      {6, 1, 7601, 2, "", "Microsoft Windows 7  \r\nVersion = 6.01.7601\r\n", "7"},
      {6, 2, 9200, 2, "", "Microsoft Windows 8  \r\nVersion = 6.02.9200\r\n", "8"},
      {6, 3, 9600, 2, "", "Microsoft Windows 8.1  \r\nVersion = 6.03.9600\r\n", "8.1"},
      {10, 0, 21999, 2, "", "Microsoft Windows 10  \r\nVersion = 10.00.21999\r\n",
       "below build 22000"},
      {10, 0, 22000, 2, "", "Microsoft Windows 11  \r\nVersion = 10.00.22000\r\n",
       "from build 22000"},
      {6, 4, 1, 2, "x", "Unknown Microsoft Windows system x\r\nVersion = 6.04.1\r\n",
       "last row: its name has no blank of its own"},
      {10, 1, 1, 2, "", "Unknown Microsoft Windows system \r\nVersion = 10.01.1\r\n", "10.1"},
      {7, 100, 1, 2, "", "Unknown Microsoft Windows system \r\nVersion = 7.100.1\r\n",
       "minor 100 stays 100"},
  };
  for (const auto& test : cases) {
    FakePlatform os;
    // Holds the size the collector put in the record. The answer succeeds at once, so it is the
    // size of the first and only attempt.
    uint32_t sizeSeen = 0;
    os.answer.GetVersionExA = [&](OsVersionInfo& v) {
      sizeSeen = v.dwOSVersionInfoSize;
      v.dwMajorVersion = test.major;
      v.dwMinorVersion = test.minor;
      v.dwBuildNumber = test.build;
      v.dwPlatformId = test.platform;
      std::memcpy(v.szCSDVersion.data(), test.servicePack.c_str(), test.servicePack.size() + 1);
      // Leftover bytes after the terminator, as an API buffer may hold them. They would show in
      // the report if the field were taken at its full length and not up to the first NUL.
      std::memset(v.szCSDVersion.data() + test.servicePack.size() + 1, 'z', 10);  // behind the NUL
      return 1;
    };
    ReportState state;
    EXPECT_EQ(testing::RunCollector(os, state, Get_OperatingSystem),
              "Operating System = " + test.expected)
        << test.why;
    // 156 bytes is the extended record, 148 the plain one without the product type. The answer
    // leaves that type unset here, which is why 5.2 ends up as an unknown NT 5 system.
    EXPECT_EQ(sizeSeen, 156u) << "the record that tells the product type";
  }
}

// 5.2 is the 64-bit XP and the 2003 servers; every later server shares its
// version numbers with a client. The product type tells them apart, the
// build the servers of Windows 10's kernel, SM_SERVERR2 the 2003 R2.
TEST(GetOperatingSystem, ServersAndTheSixtyFourBitXpByProductTypeAndBuild) {
  constexpr uint8_t kWorkstation = 1;
  constexpr uint8_t kDomainController = 2;
  constexpr uint8_t kServer = 3;
  struct Case {
    int32_t major, minor, build;
    uint8_t productType;
    // Answer for metric 89. It makes a difference for a 5.2 server: the same 5.2.3790 is "Server
    // 2003" with 0 and "Server 2003 R2" with 1.
    int32_t serverR2;
    // The blank at the end belongs to the name in the table. The unknown system has none, so one
    // blank and not two stands before its service pack.
    std::string expected;  // the name, before the service pack's blank
  };
  const Case cases[] = {
      {5, 2, 3790, kWorkstation, 0, "Microsoft Windows XP Professional x64 Edition "},
      {5, 2, 3790, kServer, 0, "Microsoft Windows Server 2003 "},
      {5, 2, 3790, kDomainController, 0, "Microsoft Windows Server 2003 "},
      {5, 2, 3790, kServer, 1, "Microsoft Windows Server 2003 R2 "},
      {6, 0, 6002, kServer, 0, "Microsoft Windows Server 2008 "},
      {6, 1, 7601, kDomainController, 0, "Microsoft Windows Server 2008 R2 "},
      {6, 2, 9200, kServer, 0, "Microsoft Windows Server 2012 "},
      {6, 3, 9600, kServer, 0, "Microsoft Windows Server 2012 R2 "},
      {10, 0, 14393, kServer, 0, "Microsoft Windows Server 2016 "},
      {10, 0, 17763, kServer, 0, "Microsoft Windows Server 2019 "},
      {10, 0, 20348, kServer, 0, "Microsoft Windows Server 2022 "},
      {10, 0, 26100, kServer, 0, "Microsoft Windows Server 2025 "},
      {6, 4, 1, kServer, 0, "Unknown Microsoft Windows system"},
      // The clients keep their names.
      {5, 1, 2600, kWorkstation, 0, "Microsoft Windows XP (Whistler) "},
      {6, 0, 6002, kWorkstation, 0, "Microsoft Windows Vista "},
      {6, 1, 7601, kWorkstation, 0, "Microsoft Windows 7 "},
      {10, 0, 19045, kWorkstation, 0, "Microsoft Windows 10 "},
      {10, 0, 26100, kWorkstation, 0, "Microsoft Windows 11 "},
  };
  for (const Case& test : cases) {
    FakePlatform os;
    // Scripted for all cases, clients too, because the fake throws for a metric it does not hold
    // and the name would then become an error line.
    os.systemMetrics[89] = test.serverR2;  // SM_SERVERR2
    os.answer.GetVersionExA = [&](OsVersionInfo& v) {
      v.dwMajorVersion = test.major;
      v.dwMinorVersion = test.minor;
      v.dwBuildNumber = test.build;
      v.dwPlatformId = 2;
      // A short service pack marks where the name ends, so a missing or doubled blank at the end
      // of a name is caught.
      std::strcpy(v.szCSDVersion.data(), "SP");
      v.wProductType = test.productType;
      return 1;
    };
    ReportState state;
    const std::string report = testing::RunCollector(os, state, Get_OperatingSystem);
    // Only the first line is compared, the version line is covered by the table test above. In the
    // message the product type is widened to int, since a uint8_t would be streamed as a
    // character.
    EXPECT_EQ(report.substr(0, report.find("\r\n")), "Operating System = " + test.expected + " SP")
        << test.major << "." << test.minor << "." << test.build << " type "
        << int{test.productType};
  }
}

// Windows before NT 4 SP6 refuses the longer record: the short one then.
TEST(GetOperatingSystem, TheShortRecordWhereTheLongerIsRefused) {
  FakePlatform os;
  std::vector<uint32_t> sizes;
  os.answer.GetVersionExA = [&](OsVersionInfo& v) {
    // Noted before the refusal below, so the rejected size is in the list as well.
    sizes.push_back(v.dwOSVersionInfoSize);
    // Refuses every size but the plain record's, with 0 for failure, which makes the collector ask
    // again with 148.
    if (v.dwOSVersionInfoSize != 148) return 0;
    v.dwMajorVersion = 4;
    v.dwMinorVersion = 0;
    v.dwBuildNumber = 1381;
    v.dwPlatformId = 2;
    std::strcpy(v.szCSDVersion.data(), "Service Pack 5");
    return 1;
  };
  ReportState state;
  EXPECT_EQ(testing::RunCollector(os, state, Get_OperatingSystem),
            "Operating System = Microsoft Windows NT 4  Service Pack 5\r\nVersion = 4.00.1381\r\n");
  // The long record is tried first and the short one once after it. The other order would lose the
  // product type on systems that offer it.
  EXPECT_EQ(sizes, (std::vector<uint32_t>{156, 148}));
}

// With kPlatformNotWindows the version table is passed over: the name comes from systemName and
// the release text takes the place of the service pack. The version line joins three numbers
// without padding, so 6.1.0 stays 6.1.0 where the Windows form would print 6.01.0.
TEST(GetOperatingSystem, AnotherSystemNamesItselfWithItsOwnNumbers) {
  struct Case {
    int32_t major, minor, patch;
    const char* release;
    const char* version;
    const char* why;
  } cases[] = {
      {6, 1, 0, "6.1.0-18-amd64", "6.1.0", "Debian 12's kernel: its 6.1 is no Windows 7, nor 6.01"},
      {7, 3, 0, "7.3.0", "7.3.0", "a one-digit minor stays one digit"},
      {6, 18, 44, "6.18.44-fc-v5701", "6.18.44", "two digits"},
  };
  for (const Case& c : cases) {
    FakePlatform os;
    os.answer.GetVersionExA = [&](OsVersionInfo& v) {
      v.dwMajorVersion = c.major;
      v.dwMinorVersion = c.minor;
      // The patch number travels in the build field and is printed as the third part of the
      // version.
      v.dwBuildNumber = c.patch;
      v.dwPlatformId = kPlatformNotWindows;
      v.systemName = "Debian GNU/Linux 12 (bookworm)";
      std::strcpy(v.szCSDVersion.data(), c.release);
      return 1;
    };
    ReportState state;
    EXPECT_EQ(testing::RunCollector(os, state, Get_OperatingSystem),
              std::string("Operating System = Debian GNU/Linux 12 (bookworm) ") + c.release +
                  "\r\nVersion = " + c.version + "\r\n")
        << c.why;
  }
}

TEST(GetOperatingSystem, FailureLines) {
  FakePlatform os;
  ReportState state;
  // Returns 0 for whatever size is asked, so the retry with the short record fails as well. The
  // message then takes the place of the name and no version line follows.
  os.answer.GetVersionExA = [](OsVersionInfo&) { return 0; };
  EXPECT_EQ(testing::RunCollector(os, state, Get_OperatingSystem),
            "Operating System = Unable to get version information. GetVersionEx returned 0\r\n");
  // A throw is a different path from a returned 0: it ends in the collector's error line, behind
  // the label already written.
  os.answer.GetVersionExA = [](OsVersionInfo&) -> int32_t { throw RuntimeError("not offered"); };
  EXPECT_EQ(testing::RunCollector(os, state, Get_OperatingSystem),
            "Operating System = Error Get_OperatingSystem\r\n")
      << "the label goes first, the error stands on its line";
}

// Milliseconds are rounded to whole seconds with an exact half going to the even number: 500 gives
// 0, 1500 gives 2, and 2500 gives 2 again. The seconds are then split: 4294967295 ms is 4294967 s,
// which is 1193 hours, 2 minutes and 47 seconds.
TEST(GetLastBootState, BootModeAndUptime) {
  struct Case {
    int32_t cleanBoot;
    // 64 bits wide, so an uptime over 49.7 days is not wrapped back to a small one.
    uint64_t ticks;
    std::string expected;
    std::string why;
  };
  const Case cases[] = {
      {0, 0, "Started in normal mode\r\nTime since reboot = 00:00:00\r\n", "zero"},
      {1, 500, "Started in safe mode\r\nTime since reboot = 00:00:00\r\n",
       "an exact half goes to the even 0"},
      {2, 501, "Started in safe mode with network\r\nTime since reboot = 00:00:01\r\n", "501"},
      {3, 1500, "Started in unknown operating mode\r\nTime since reboot = 00:00:02\r\n",
       "1.5 goes to 2"},
      {-1, 2500, "Started in unknown operating mode\r\nTime since reboot = 00:00:02\r\n",
       "2.5 goes to 2 as well"},
      {0, 3599500, "Started in normal mode\r\nTime since reboot = 01:00:00\r\n",
       "3599.5 goes to 3600"},
      {0, 360000000, "Started in normal mode\r\nTime since reboot = 100:00:00\r\n",
       "hours grow past two digits, no days"},
      {0, 4294967295, "Started in normal mode\r\nTime since reboot = 1193:02:47\r\n",
       "the largest 32-bit count"},
      {0, 4320000000, "Started in normal mode\r\nTime since reboot = 1200:00:00\r\n",
       "50 days: past 2^32 the count goes on"},
  };
  for (const auto& test : cases) {
    FakePlatform os;
    // Metric 67 is SM_CLEANBOOT. 0, 1 and 2 have texts of their own, and other values, negative
    // ones too, are reported as an unknown mode.
    os.systemMetrics[67] = test.cleanBoot;
    os.answer.GetTickCount64 = [&] { return test.ticks; };
    ReportState state;
    EXPECT_EQ(testing::RunCollector(os, state, Get_LastBootState),
              "Last boot state = " + test.expected)
        << test.why;
  }
}

TEST(GetLastBootState, FailureLines) {
  FakePlatform os;
  ReportState state;
  // The boot mode is already written when the tick count fails, so its line stays above the error.
  os.answer.GetTickCount64 = testing::Raises();
  EXPECT_EQ(testing::RunCollector(os, state, Get_LastBootState),
            "Last boot state = Started in normal mode\r\nError Get_LastBootState\r\n");
  // With no metric scripted the fake throws on the lookup. The label is missing from the expected
  // text, so the metric must be read before the label is written, unlike in Get_OperatingSystem.
  os.systemMetrics.clear();
  EXPECT_EQ(testing::RunCollector(os, state, Get_LastBootState), "Error Get_LastBootState\r\n");
}

}  // namespace
}  // namespace veyrant
