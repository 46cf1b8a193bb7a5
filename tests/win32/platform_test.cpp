// The Win32 backend under Wine, each operation against what Wine shows by
// other means: its registry, its environment, the Linux host behind Z:. What
// every backend promises is in tests/platform/contract_test.cpp.
#include <gtest/gtest.h>

#include "win32/win32_platform.h"
// After platform.h: <windows.h> turns several names into macros.
#include <windows.h>
#include <winsock.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <set>
#include <sstream>

#include "rules/ansi_buffer.h"
#include "win32/win32_text.h"
#include "wine_host.h"

namespace veyrant {
namespace {

using win32::Narrow;

// Both key paths lack a root, so each call names the hive: HKEY_LOCAL_MACHINE for this one,
// HKEY_CURRENT_USER for the next.
const wchar_t* const kCurrentVersion = L"Software\\Microsoft\\Windows NT\\CurrentVersion";
const wchar_t* const kInternational = L"Control Panel\\International";

// Works byte by byte. The cast to unsigned char is needed because toupper is undefined for
// negative values, which a plain char holds for bytes from 0x80 up.
std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// Text without a line break comes back whole, since find_first_of then returns npos. "box\n" gives
// "box", so a /proc file compares equal to a plain name.
std::string FirstLine(const std::string& text) {
  return text.substr(0, text.find_first_of("\r\n"));
}

// "MemTotal:  24680640 kB" and the like of /proc/meminfo, in bytes.
uint64_t HostMemInfo(const std::string& field) {
  // The text is read as triples of name, number and unit: "MemTotal:", 24680640, "kB" gives
  // 24680640 * 1024 = 25272975360 bytes. A line without a unit makes the next name pass for its
  // unit, after which the number fails to parse and the loop ends. Only fields before the first
  // such line can be found, and MemTotal is the first line of the file.
  std::istringstream in(wine::FileBytes(wine::HostPath("/proc/meminfo")));
  std::string name;
  uint64_t kilobytes = 0;
  std::string unit;
  while (in >> name >> kilobytes >> unit)
    if (name == field + ":") return kilobytes * 1024;
  // Zero stands for a field that was not found; a caller has to tell it from a real figure itself.
  return 0;
}

// GoogleTest builds a new fixture object for each test, so no test sees a Win32Platform that
// another one has used.
class Win32PlatformTest : public ::testing::Test {
protected:
  Win32Platform os;
};

TEST_F(Win32PlatformTest, TextPassesThroughTheAnsiCodePage) {
  // The expected bytes below hold for code page 1252 only, so another code page ends the test here
  // instead of failing row by row.
  ASSERT_EQ(GetACP(), 1252u) << "the prefix's code page for a C locale";
  struct Case {
    std::string text;
    std::string ansi;
    const char* why;
  };
  // The literals are split before the final "e" because a hex escape takes in every hex digit that
  // follows, and "e" is one. The row with a NUL passes its length, 3, since a constructor given
  // only the pointer would stop after "a".
  const Case cases[] = {
      {"Report", "Report", "ASCII stays"},
      {"Gr\xC3\xBC\xC3\x9F"
       "e",
       "Gr\xFC\xDF"
       "e",
       "Latin letters in one byte each"},
      {"\xE2\x82\xAC", "\x80", "the euro sign is 0x80 in 1252, not Latin-1"},
      {"\xD0\x96", "?", "a Cyrillic letter is not in 1252: the default character"},
      {std::string("a\0b", 3), std::string("a\0b", 3), "a NUL is kept, as buffers hold them"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(os.ToAnsi(c.text), c.ansi) << c.why;
    // The default character has lost the original letter, so that row is checked in one direction
    // only; the others must survive the round trip.
    if (c.ansi != "?") {
      EXPECT_EQ(os.FromAnsi(c.ansi), c.text) << c.why;
    }
  }
}

TEST_F(Win32PlatformTest, ComputerAndUserNamesAreWines) {
  AnsiBuffer computer(os, 255);
  uint32_t size = computer.Size();
  EXPECT_NE(os.GetComputerNameA(computer.Span(), size), 0);
  const std::string name = computer.TrimNullText(os);
  EXPECT_EQ(name, wine::Environment(L"COMPUTERNAME"));
  const std::string host = FirstLine(wine::FileBytes(wine::HostPath("/proc/sys/kernel/hostname")));
  // Only a prefix is compared, because a NetBIOS computer name ends at 15 characters while the
  // host's name may be longer.
  EXPECT_TRUE(Upper(host).starts_with(name)) << "Wine's name is the host's, upper case: " << host;

  AnsiBuffer user(os, 255);
  size = user.Size();
  EXPECT_NE(os.GetUserNameA(user.Span(), size), 0);
  EXPECT_EQ(user.TrimNullText(os), wine::Environment(L"USERNAME"));
}

// The date is compared with the text cmd prints, the time only by its shape, since the seconds
// move on between two readings.
TEST_F(Win32PlatformTest, DateAndTimeInTheUsersFormats) {
  // cmd's DATE /T and TIME /T print the same short formats.
  const std::string before = wine::RunProgram(L"cmd /c date /t").out;
  AnsiBuffer date(os, 64);
  // The Win32 date and time calls return a count that includes the closing NUL, hence
  // TextOfCountWithNul here and for the time below.
  const int32_t n = os.GetDateFormatA(date.Span());
  const std::string after = wine::RunProgram(L"cmd /c date /t").out;
  const std::string text = date.TextOfCountWithNul(os, n);
  EXPECT_TRUE(before.find(text) != std::string::npos || after.find(text) != std::string::npos)
      << text << " vs " << before;

  AnsiBuffer time(os, 64);
  const std::string timeText = time.TextOfCountWithNul(os, os.GetTimeFormatA(time.Span()));
  const std::wstring format =
      wine::RegistryText(HKEY_CURRENT_USER, kInternational, L"sTimeFormat").value_or(L"");
  EXPECT_EQ(format, L"h:mm:ss tt")
      << "the prefix's time format, to which the check below is fitted";
  // With the format h:mm:ss tt a time reads like "3:07:09 PM": a space and the marker at the end,
  // and two colons.
  EXPECT_TRUE(timeText.ends_with(" AM") || timeText.ends_with(" PM")) << timeText;
  EXPECT_EQ(std::count(timeText.begin(), timeText.end(), ':'), 2) << timeText;
}

TEST_F(Win32PlatformTest, VersionIsThePrefixsWindows) {
  OsVersionInfo info;
  // The size of OSVERSIONINFOA: five 4-byte numbers and 128 bytes of service pack text, 20 + 128 =
  // 148. It must be set before the call, which picks the record's layout by it.
  info.dwOSVersionInfoSize = 148;
  ASSERT_NE(os.GetVersionExA(info), 0);
  // This program carries the manifest of veyrant.exe: Wine then tells the
  // version it emulates, as Windows does, instead of 6.2.
  EXPECT_EQ(info.dwMajorVersion,
            static_cast<int32_t>(*wine::RegistryNumber(HKEY_LOCAL_MACHINE, kCurrentVersion,
                                                       L"CurrentMajorVersionNumber")));
  EXPECT_EQ(info.dwMinorVersion,
            static_cast<int32_t>(*wine::RegistryNumber(HKEY_LOCAL_MACHINE, kCurrentVersion,
                                                       L"CurrentMinorVersionNumber")));
  // The registry keeps the build number as text, unlike the major and minor numbers, so the field
  // is turned into text for the comparison.
  EXPECT_EQ(std::to_wstring(info.dwBuildNumber),
            wine::RegistryText(HKEY_LOCAL_MACHINE, kCurrentVersion, L"CurrentBuildNumber"));
  EXPECT_EQ(info.dwPlatformId, VER_PLATFORM_WIN32_NT);
  const std::string servicePack(info.szCSDVersion.data());
  // A prefix without a CSDVersion value has no service pack, and the field is then expected to be
  // empty.
  EXPECT_EQ(
      servicePack,
      Narrow(wine::RegistryText(HKEY_LOCAL_MACHINE, kCurrentVersion, L"CSDVersion").value_or(L"")));

  // A second witness besides the registry: 10, 0 and 19045 would have to appear in the output of
  // ver as "10.0.19045".
  const std::string ver = wine::RunProgram(L"cmd /c ver").out;
  std::ostringstream dotted;
  dotted << info.dwMajorVersion << '.' << info.dwMinorVersion << '.' << info.dwBuildNumber;
  EXPECT_NE(ver.find(dotted.str()), std::string::npos) << ver;

  OsVersionInfo unsized;  // dwOSVersionInfoSize 0
  EXPECT_EQ(os.GetVersionExA(unsized), 0) << "a record without its size is refused";

  EXPECT_EQ(info.wProductType, 0) << "the short record tells no product type";
  OsVersionInfo extended;
  // The extended record adds three 2-byte and two 1-byte fields to the short one: 148 + 6 + 2 =
  // 156. The product type is among them, so only this size can fill it.
  extended.dwOSVersionInfoSize = 156;  // OSVERSIONINFOEXA
  ASSERT_NE(os.GetVersionExA(extended), 0);
  EXPECT_EQ(extended.dwBuildNumber, info.dwBuildNumber);
  EXPECT_EQ(extended.wProductType, VER_NT_WORKSTATION) << "the prefix is a workstation";
}

TEST_F(Win32PlatformTest, MetricsAndUptime) {
  EXPECT_EQ(os.GetSystemMetrics(SM_CLEANBOOT), 0) << "a normal start";
  EXPECT_NE(os.GetSystemMetrics(SM_NETWORK), 0);
  // Wine counts from the host's boot: /proc/uptime's seconds, read between
  // two counts.
  const uint64_t first = os.GetTickCount64();
  // Only the first number is read, the seconds since boot; the idle time after it is left in the
  // stream.
  std::istringstream uptime(wine::FileBytes(wine::HostPath("/proc/uptime")));
  double seconds = 0;
  uptime >> seconds;
  const uint64_t second = os.GetTickCount64();
  EXPECT_LE(first, second);
  // The counts are cut to whole seconds, so one second of slack is allowed each way. With counts
  // of 100900 and 101100 ms around an uptime of 101.02, the checks are 100 <= 102 and 102 >= 101.
  EXPECT_LE(first / 1000, static_cast<uint64_t>(seconds) + 1);
  EXPECT_GE(second / 1000 + 1, static_cast<uint64_t>(seconds));
}

TEST_F(Win32PlatformTest, DirectoriesAsWineLaysThemOut) {
  AnsiBuffer windows(os, 255);
  // The three directory calls return the length without the NUL, unlike the date and time calls,
  // so the text is cut with TextOfLength.
  const uint32_t n = os.GetWindowsDirectoryA(windows.Span());
  EXPECT_EQ(windows.TextOfLength(os, n), wine::Environment(L"windir"));
  AnsiBuffer system(os, 255);
  EXPECT_EQ(system.TextOfLength(os, os.GetSystemDirectoryA(system.Span())),
            wine::Environment(L"windir") + "\\system32");
  AnsiBuffer temp(os, 255);
  // GetTempPathA ends its path with a backslash, which the TEMP variable here does not have.
  EXPECT_EQ(temp.TextOfLength(os, os.GetTempPathA(temp.Span())), wine::Environment(L"TEMP") + "\\");
}

// Each folder takes two calls, as in the shell's own interface: the number gives an item list, and
// the list gives the path.
TEST_F(Win32PlatformTest, SpecialFoldersThroughTheShell) {
  struct Case {
    int32_t csidl;
    std::string path;
  };
  const std::string profile = wine::Environment(L"USERPROFILE");
  const Case cases[] = {
      {38, wine::MachineProgramFiles()},               // CSIDL_PROGRAM_FILES
      {43, wine::MachineCommonFiles()},                // CSIDL_PROGRAM_FILES_COMMON
      {20, wine::Environment(L"windir") + "\\Fonts"},  // CSIDL_FONTS
      {40, profile},                                   // CSIDL_PROFILE
      {26, wine::Environment(L"APPDATA")},             // CSIDL_APPDATA
      {16, profile + "\\Desktop"},                     // CSIDL_DESKTOPDIRECTORY
  };
  for (const auto& c : cases) {
    ItemIdList list;
    // Zero is S_OK. An ASSERT is used because the path cannot be asked for without a list.
    ASSERT_EQ(os.SHGetSpecialFolderLocation(c.csidl, list), 0) << c.csidl;
    ASSERT_NE(list, nullptr);
    AnsiBuffer path(os, 260);
    os.SHGetPathFromIDListA(list, path.Span());
    EXPECT_EQ(path.TextBeforeNul(os), c.path) << c.csidl;
  }
  // The machine's own program folders, also for a 32-bit program under
  // WOW64, and folders of the prefix.
  for (const std::string& folder : {wine::MachineProgramFiles(), wine::MachineCommonFiles()}) {
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.find("(x86)"), std::string::npos) << folder;
    const DWORD attributes = GetFileAttributesW(win32::Widen(folder).c_str());
    // INVALID_FILE_ATTRIBUTES has every bit set, the directory bit too, so without the first
    // comparison a missing folder would pass as a directory.
    EXPECT_TRUE(attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        << folder;
  }
}

TEST_F(Win32PlatformTest, EnvironmentInUtf8WithoutDriveFolders) {
  // A value outside the ANSI code page survives: the block is read wide.
  SetEnvironmentVariableW(L"VEYRANT_PROBE", L"Gr\u00FC\u00DFe \u0416");
  const std::string probe =
      "VEYRANT_PROBE=Gr\xC3\xBC\xC3\x9F"
      "e \xD0\x96";
  std::vector<std::string> strings;
  // Numbering starts at 1, and an empty string marks the end of the block.
  for (int32_t i = 1;; ++i) {
    std::string s = os.GetEnvironmentString(i);
    if (s.empty()) break;
    strings.push_back(std::move(s));
  }
  EXPECT_NE(std::find(strings.begin(), strings.end(), probe), strings.end());
  // Windows keeps the current folder of each drive in entries such as "=C:=C:\\dir"; these must
  // not be listed. Reading s[0] is valid because the loop above stops at an empty string and never
  // stores one.
  EXPECT_TRUE(std::none_of(strings.begin(), strings.end(),
                           [](const std::string& s) { return s[0] == '='; }));
  // "VEYRANT_PROBE=" is 14 characters long, so substr(14) leaves just the value.
  EXPECT_EQ(os.GetEnvironmentValue("VEYRANT_PROBE"), probe.substr(14));
  // A null value deletes the variable, so that later tests in this process do not find it.
  SetEnvironmentVariableW(L"VEYRANT_PROBE", nullptr);
}

TEST_F(Win32PlatformTest, EnvironmentAsTheMachineGivesIt) {
  // A 32-bit program under WOW64 is given x86 and the "(x86)" folders; the
  // report shows what a program of the machine's own bitness is given.
  std::vector<std::string> strings;
  for (int32_t i = 1;; ++i) {
    std::string s = os.GetEnvironmentString(i);
    if (s.empty()) break;
    strings.push_back(std::move(s));
  }
  // Compares whole "NAME=value" entries, so the spelling and case of the name count as well as the
  // value.
  auto has = [&](const std::string& s) {
    return std::find(strings.begin(), strings.end(), s) != strings.end();
  };
  const bool machine64 = wine::PrefixIs64Bit();
  EXPECT_TRUE(has(std::string("PROCESSOR_ARCHITECTURE=") + (machine64 ? "AMD64" : "x86")));
  EXPECT_TRUE(has("ProgramFiles=" + wine::MachineProgramFiles()));
  EXPECT_TRUE(has("CommonProgramFiles=" + wine::MachineCommonFiles()));
  EXPECT_TRUE(std::none_of(strings.begin(), strings.end(), [](const std::string& s) {
    return s.starts_with("PROCESSOR_ARCHITEW6432=");
  })) << "only WOW64 sets it";
  if (machine64) {
    EXPECT_TRUE(has("ProgramFiles(x86)=" + wine::Environment(L"ProgramFiles(x86)")))
        << "the 32-bit folders keep their own names";
  }
}

TEST_F(Win32PlatformTest, LocaleItemsMatchThePrefixsRegistry) {
  struct Case {
    int32_t lctype;
    const wchar_t* value;  // under HKCU\Control Panel\International
  };
  const Case cases[] = {
      {31, L"sShortDate"}, {4099, L"sTimeFormat"}, {15, L"sThousand"}, {14, L"sDecimal"},
      {20, L"sCurrency"},  {81, L"sNegativeSign"}, {6, L"sCountry"},
  };
  for (const auto& c : cases) {
    // The buffer starts out filled with NULs, so bytes the call does not write are not leftover
    // text.
    AnsiBuffer buffer(os, 256, '\0');
    const int32_t count = os.GetLocaleInfoA(LOCALE_USER_DEFAULT, c.lctype, buffer.Span());
    // A value missing from the registry becomes "?", so an empty answer from the backend cannot
    // match it by accident.
    EXPECT_EQ(buffer.TextOfCountWithNul(os, count),
              Narrow(wine::RegistryText(HKEY_CURRENT_USER, kInternational, c.value).value_or(L"?")))
        << Narrow(c.value);
  }
  const std::wstring locale =
      wine::RegistryText(HKEY_CURRENT_USER, kInternational, L"Locale").value_or(L"");
  // The registry holds the locale as hexadecimal text, hence base 16: "00000409" is 0x409, and
  // LANGIDFROMLCID keeps its low 16 bits, 1033.
  EXPECT_EQ(os.GetSystemDefaultLangID(), LANGIDFROMLCID(std::wcstoul(locale.c_str(), nullptr, 16)));
}

TEST_F(Win32PlatformTest, ProcessorsAndMemoryOfTheHost) {
  SystemInfo info;
  os.GetSystemInfo(info);
  const bool machine64 = wine::PrefixIs64Bit();
  // PROCESSOR_AMD_X8664 on 64-bit Windows whatever this program's bitness,
  // else PROCESSOR_INTEL_PENTIUM, for every x86.
  EXPECT_EQ(info.dwProcessorType, machine64 ? 8664 : 586);
  if (machine64) {
    EXPECT_EQ(wine::HostMachine(), "x86_64") << "a 64-bit prefix needs a 64-bit host";
  }
  EXPECT_EQ(std::to_string(info.dwNumberOfProcessors), wine::Environment(L"NUMBER_OF_PROCESSORS"));

  MemoryStatus memory;
  os.GlobalMemoryStatusEx(memory);
  // Wine counts whole pages; the host's figure past 4 GiB arrives whole.
  const uint64_t host = HostMemInfo("MemTotal");
  // Both figures are unsigned, so the smaller is taken from the larger; a plain difference could
  // wrap to a huge number. The tolerance is 64 << 10 = 65536 bytes.
  EXPECT_LE(std::max(memory.ullTotalPhys, host) - std::min(memory.ullTotalPhys, host), 64u << 10)
      << memory.ullTotalPhys << " vs " << host;
  EXPECT_LE(memory.ullAvailPhys, memory.ullTotalPhys);
  // The address space depends on the bitness of this test program, not of the prefix, so the
  // branch is chosen at compile time. The prefix matters only for the 32-bit program further down.
  if constexpr (sizeof(void*) == 8) {
    EXPECT_GE(memory.ullTotalVirtual, 8ull << 40) << "a 64-bit process: terabytes";
  } else {
    EXPECT_LE(memory.ullTotalVirtual, 4ull << 30) << "a 32-bit process";
    if (machine64) {
      EXPECT_GT(memory.ullTotalVirtual, 3ull << 30) << "large-address-aware under WOW64: 4 GiB";
    }
  }
  EXPECT_LE(memory.ullAvailVirtual, memory.ullTotalVirtual);
  EXPECT_GE(memory.ullTotalPageFile, memory.ullAvailPageFile);
}

TEST_F(Win32PlatformTest, DrivesAreThePrefixsDosDevices) {
  // Wine's drives are the letter links in the prefix's dosdevices folder.
  std::set<std::string> expected;
  WIN32_FIND_DATAW found;
  const std::wstring devices =
      wine::HostPath(wine::Environment(L"WINEPREFIX")) + L"\\dosdevices\\*";
  HANDLE search = FindFirstFileW(devices.c_str(), &found);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  // FindFirstFileW has already delivered the first entry, so the body runs before the next one is
  // fetched.
  do {
    const std::wstring name = found.cFileName;
    // Just a letter with a colon counts. "c:" becomes "C", while "..", "com1" and a device link
    // such as "d::" are passed over. The upper case matches what DriveLetter returns.
    if (name.size() == 2 && name[1] == L':') expected.insert(Upper(Narrow(name.substr(0, 1))));
  } while (FindNextFileW(search, &found) != 0);
  FindClose(search);
  ASSERT_TRUE(expected.contains("C") && expected.contains("Z")) << "Wine's own two";

  std::set<std::string> letters;
  for (const auto& drive : os.Drives()) {
    const std::string letter = drive->DriveLetter();
    letters.insert(letter);
    // Other letters only count toward the set compared at the end; they may belong to drives that
    // are not ready, whose properties raise.
    if (letter != "C" && letter != "Z") continue;
    EXPECT_EQ(drive->DriveType(), 2) << letter << ": a folder of the host is a fixed disk";
    // This must come before the properties below, which throw RuntimeError for a drive that is not
    // ready.
    ASSERT_TRUE(drive->IsReady()) << letter;
    EXPECT_FALSE(drive->FileSystem().empty()) << letter;
    EXPECT_GT(drive->TotalSize(), 0.0) << letter;
    EXPECT_LE(drive->FreeSpace(), drive->TotalSize()) << letter;
    DWORD serial = 0;
    GetVolumeInformationW(win32::Widen(letter + ":\\").c_str(), nullptr, 0, &serial, nullptr,
                          nullptr, nullptr, 0);
    EXPECT_EQ(static_cast<uint32_t>(drive->SerialNumber()), serial) << letter;
  }
  // Comparing the whole sets catches a drive left out as well as one too many.
  EXPECT_EQ(letters, expected);
}

TEST_F(Win32PlatformTest, MissingDriveIsNotReadyAndItsPropertiesRaise) {
  // A drive letter whose folder is gone: Wine keeps the letter, the volume
  // cannot be read. No prompt may stop the test here.
  const std::string prefix = wine::Environment(L"WINEPREFIX");
  const std::wstring link = wine::HostPath(prefix) + L"\\dosdevices\\q:";
  ASSERT_NE(DefineDosDeviceW(0, L"Q:", L"\\??\\Z:\\nonexistent-veyrant-folder"), 0);
  // Without this flag the test would pass when Q is missing from the list, as no check in the loop
  // would run.
  bool seen = false;
  for (const auto& drive : os.Drives()) {
    if (drive->DriveLetter() != "Q") continue;
    seen = true;
    EXPECT_FALSE(drive->IsReady());
    EXPECT_THROW(drive->FileSystem(), RuntimeError);
    EXPECT_THROW(drive->TotalSize(), RuntimeError);
  }
  // The checks in the loop are EXPECTs, which do not leave the test when they fail, so the
  // temporary letter is still removed.
  DefineDosDeviceW(DDD_REMOVE_DEFINITION, L"Q:", nullptr);
  EXPECT_TRUE(seen);
}

TEST_F(Win32PlatformTest, DisplayAgreesWithTheScreenMetrics) {
  DisplayDevice device;
  // The size of DISPLAY_DEVICEA, 4 + 32 + 128 + 4 + 128 + 128 = 424. Win32 reads the size fields,
  // here and in dmSize below, to learn which layout the caller has.
  device.cb = 424;
  ASSERT_NE(os.EnumDisplayDevicesA(nullptr, 0, device, 0), 0);
  EXPECT_NE(device.DeviceString[0], '\0');
  DevMode mode;
  mode.dmSize = 124;
  EXPECT_NE(os.EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, mode), 0);
  EXPECT_EQ(mode.dmPelsWidth, static_cast<uint32_t>(GetSystemMetrics(SM_CXSCREEN)));
  EXPECT_EQ(mode.dmPelsHeight, static_cast<uint32_t>(GetSystemMetrics(SM_CYSCREEN)));
  // A null window gives the device context of the whole screen; it has to be handed back with
  // ReleaseDC.
  HDC screen = GetDC(nullptr);
  EXPECT_EQ(mode.dmBitsPerPel, static_cast<uint32_t>(GetDeviceCaps(screen, BITSPIXEL)));
  ReleaseDC(nullptr, screen);
}

TEST_F(Win32PlatformTest, PortsAreTheSpoolersInAHeapBuffer) {
  uint32_t needed = 0;
  uint32_t returned = 0;
  // The first call offers no room and only serves to learn the size in needed; its result is
  // ignored because it is expected to fail. The second call gets a buffer of that size.
  os.EnumPortsA("", 2, nullptr, 0, needed, returned);
  ASSERT_GT(needed, 0u);
  std::byte* buffer = os.HeapAlloc(needed);
  ASSERT_NE(buffer, nullptr);
  ASSERT_NE(os.EnumPortsA("", 2, buffer, needed, needed, returned), 0);
  std::set<std::string> names;
  for (uint32_t i = 0; i < returned; ++i) {
    PortInfo2 port;
    // Each record is copied out of the raw bytes instead of being read through a cast pointer.
    std::memcpy(&port, buffer + i * sizeof port, sizeof port);
    // The name is text inside the same buffer, so it is copied into a string here, before HeapFree
    // below.
    names.insert(port.pPortName);
  }
  os.HeapFree(buffer);
  // The spooler lists the ports its registry key names, and its own.
  for (const auto& name : wine::RegistryValueNames(
           HKEY_LOCAL_MACHINE, (std::wstring(kCurrentVersion) + L"\\Ports").c_str()))
    EXPECT_TRUE(names.contains(Narrow(name))) << Narrow(name);
  // A set drops duplicates, so equal counts show that no port was listed twice.
  EXPECT_EQ(returned, names.size());
}

TEST_F(Win32PlatformTest, NetworkIdentity) {
  AnsiBuffer user(os, 256);
  uint32_t length = user.SizeOf(255);
  EXPECT_EQ(os.WNetGetUserA(nullptr, user.Span(), length), 0);
  EXPECT_EQ(user.TrimNullText(os), wine::Environment(L"USERNAME"));

  WsaData data;
  // 0x101 asks for Winsock 1.1, the major version in the low byte and the minor in the high byte.
  ASSERT_EQ(os.WSAStartup(0x101, data), 0);
  WSADATA record;
  std::memcpy(&record, data.bytes.data(), sizeof record);
  EXPECT_EQ(record.wVersion, 0x101);
  AnsiBuffer name(os, 257, '\0');
  // The call is given 256 of the 257 zeroed bytes. The last one stays NUL, so the text has an end
  // even if the name fills its part.
  ASSERT_NE(os.gethostname(name.First(256)), SOCKET_ERROR);
  const std::string host = *name.TextBeforeNul(os);
  EXPECT_EQ(host, FirstLine(wine::FileBytes(wine::HostPath("/proc/sys/kernel/hostname"))));
  const HostEnt* entry = os.gethostbyname(host.c_str());
  // Cleanup comes before the ASSERT on the entry, so a failed lookup does not leave Winsock
  // started.
  EXPECT_EQ(os.WSACleanup(), 0);
  // The host names itself in /etc/hosts here; the record outlives cleanup.
  ASSERT_NE(entry, nullptr) << host;
  // Four bytes to an address means IPv4.
  EXPECT_EQ(entry->h_length, 4);
  ASSERT_NE(entry->h_addr_list[0], nullptr);
  EXPECT_NE(std::string(entry->h_name), "");
}

TEST_F(Win32PlatformTest, PrintersAreTheCupsQueuesWineSees) {
  std::vector<std::string> names;
  for (const auto& printer : os.Printers()) {
    names.push_back(printer->DeviceName());
    EXPECT_FALSE(printer->DriverName().empty()) << names.back();
  }
  // The Linux tests' CUPS server, seen through Wine's spooler.
  std::vector<std::string> queues = wine::CupsQueues();
  // With no queue at all, two empty lists would match and the test would show nothing.
  ASSERT_FALSE(queues.empty());
  // Neither side promises an order, so both lists are sorted before they are compared.
  std::sort(queues.begin(), queues.end());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, queues);
}

// Paths go through the wide calls: a name outside the ANSI code page.
TEST_F(Win32PlatformTest, FileNamesOutsideTheCodePage) {
  wine::ScratchFolder folder;
  const std::string path = Narrow(folder / L"\u041E\u0442\u0447\u0451\u0442.txt");
  os.WriteWholeFile(path, "first");
  // The same path is written twice to cover both creating a file and replacing one.
  os.WriteWholeFile(path, "second");
  EXPECT_EQ(os.ReadWholeFile(path), "second");
  EXPECT_EQ(folder.Names(), std::vector<std::wstring>{L"\u041E\u0442\u0447\u0451\u0442.txt"})
      << "no temporary file left";
}

// Windows refuses to replace a read-only file, Wine does not: the backend
// refuses on both.
TEST_F(Win32PlatformTest, AReadOnlyFileIsKept) {
  wine::ScratchFolder folder;
  const std::wstring readOnly = folder / L"kept.txt";
  const std::string path = Narrow(readOnly);
  os.WriteWholeFile(path, "old report");
  SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_READONLY);
  // A try block is used instead of EXPECT_THROW because the message is checked too. Only its start
  // is fixed; the rest gives the reason.
  try {
    os.WriteWholeFile(path, "new");
    ADD_FAILURE() << "no error";
  } catch (const RuntimeError& e) {
    const std::string message = e.what();
    EXPECT_TRUE(message.starts_with("Cannot write \"" + path + "\": ")) << message;
  }
  // The refusal must leave the old content whole, and the single name below shows that the attempt
  // left nothing beside it.
  EXPECT_EQ(os.ReadWholeFile(path), "old report");
  EXPECT_EQ(folder.Names(), std::vector<std::wstring>{L"kept.txt"}) << "no temporary file left";
}

}  // namespace
}  // namespace veyrant
