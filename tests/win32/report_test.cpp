// veyrant.exe itself under Wine: its output, its files, its resources and
// what it asks of Windows at start.
#include <gtest/gtest.h>

#include "platform/platform.h"
// After platform.h: <windows.h> turns several names into macros.
#include <windows.h>
// Needs <windows.h> before it.
#include <iphlpapi.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "rules/application.h"
#include "win32/win32_text.h"
#include "win32_window/ids.h"
#include "wine_host.h"

namespace veyrant {
namespace {

using win32::Narrow;

// Without a line break find_first_of gives npos, and substr then returns the whole text. The host
// name file ends in a line feed, which this cuts off: "box\n" becomes "box".
std::string FirstLine(const std::string& text) {
  return text.substr(0, text.find_first_of("\r\n"));
}

std::wstring Quoted(const std::wstring& path) { return L"\"" + path + L"\""; }

// The program's path is quoted here, so a folder with spaces in its name stays one argument.
// Callers quote the file names inside their own arguments with Quoted.
wine::Run Veyrant(const std::wstring& arguments) {
  return wine::RunProgram(Quoted(wine::VeyrantExe()) + L" " + arguments);
}

// The search includes the CR LF before the label, so a label in the middle of a line does not
// match, and neither does the report's very first line. The result leaves out both line ends; if
// no CR LF follows, the length runs past the end and substr stops at the end of the text. A
// missing label gives a text such as "(no User Name = line)", which fails the caller's comparison
// and names what was looked for.
std::string LineStartingWith(const std::string& report, const std::string& label) {
  const auto at = report.find("\r\n" + label);
  if (at == std::string::npos) return "(no " + label + "line)";
  return report.substr(at + 2, report.find("\r\n", at + 2) - at - 2);
}

TEST(VeyrantExe, ReportOnStandardOutputStartsWithGeneral) {
  const wine::Run run = Veyrant(L"--report");
  ASSERT_EQ(run.exitCode, 0u) << run.err;
  const std::string& report = run.out;
  EXPECT_TRUE(report.starts_with("[General]\r\n" + ApplicationLine() + "Date = "));
  EXPECT_EQ(LineStartingWith(report, "Computer Name = "),
            "Computer Name = " + wine::Environment(L"COMPUTERNAME"));
  EXPECT_EQ(LineStartingWith(report, "User Name = "),
            "User Name = " + wine::Environment(L"USERNAME"));
  EXPECT_TRUE(report.ends_with("\r\n\r\n\r\n")) << "the report's empty line, then Save's CR LF";
  EXPECT_EQ(report.find("\r\r\n"), std::string::npos) << "no text-mode line ends on the way";
}

TEST(VeyrantExe, ReportFileHoldsWhatStandardOutputShows) {
  wine::ScratchFolder folder;
  const std::wstring file = folder / L"r.txt";
  const wine::Run toFile = Veyrant(L"--report " + Quoted(file));
  ASSERT_EQ(toFile.exitCode, 0u) << toFile.err;
  // With a file named, the report goes to that file alone and standard output stays empty.
  EXPECT_EQ(toFile.out, "");
  const std::string bytes = wine::FileBytes(file);
  const std::string shown = Veyrant(L"--report").out;
  // Two runs differ only in figures that move: the clock, free memory and
  // disk space.
  auto withoutFigures = [](std::string report) {
    // Each digit becomes one '#', so 12:05 and 12:06 both read ##:##. Words, punctuation, line
    // ends and the number of digits are still compared.
    std::replace_if(
        report.begin(), report.end(), [](char c) { return c >= '0' && c <= '9'; }, '#');
    return report;
  };
  EXPECT_EQ(withoutFigures(bytes), withoutFigures(shown));
  // The report must be the only file in the folder afterwards, with no temporary file left beside
  // it.
  EXPECT_EQ(folder.Names(), std::vector<std::wstring>{L"r.txt"});
}

// Splits at CR LF and keeps empty lines as empty strings, since Section needs them to find a
// section's end. A final CR LF adds no further entry: "a\r\n\r\nb\r\n" gives "a", "" and "b". A
// last line without CR LF is kept too.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text.size();) {
    const auto end = text.find("\r\n", at);
    lines.push_back(text.substr(at, end - at));
    at = end == std::string::npos ? text.size() : end + 2;
  }
  return lines;
}

// The lines of one section, up to the empty line that ends it.
std::vector<std::string> Section(const std::vector<std::string>& lines, const std::string& header) {
  // The header must match a whole line and is not part of the result. The pair of iterators in
  // braces builds the vector from that range; without an empty line the range reaches the end of
  // the report. A missing header gives one entry saying so, which shows up in the failure text of
  // the comparisons.
  auto at = std::find(lines.begin(), lines.end(), header);
  if (at == lines.end()) return {"(no " + header + ")"};
  return {at + 1, std::find(at + 1, lines.end(), std::string())};
}

std::string Decimal(uint64_t n) { return std::to_string(n); }

// The host's physical memory, /proc/meminfo's MemTotal, in megabytes.
double HostMegabytes() {
  const std::string info = wine::FileBytes(wine::HostPath("/proc/meminfo"));
  const auto at = info.find("MemTotal:");
  // The 9 is the length of "MemTotal:". strtod skips the spaces after it and stops at the unit,
  // and the kernel counts in units of 1024 bytes, so 16384000 kB becomes 16000.
  return std::strtod(info.c_str() + at + 9, nullptr) / 1024.0;
}

// Collects the IPv4 addresses of all adapters as text. An empty set means that there is no adapter
// or that the query failed.
std::set<std::string> LocalAddresses() {
  std::set<std::string> addresses;
  ULONG size = 0;
  // The first call has no buffer and only fills in the size needed; the second, with a buffer of
  // that size, fetches the list.
  GetAdaptersInfo(nullptr, &size);
  std::vector<BYTE> buffer(size);
  auto* adapter = reinterpret_cast<IP_ADAPTER_INFO*>(buffer.data());
  if (size == 0 || GetAdaptersInfo(adapter, &size) != NO_ERROR) return addresses;
  // Both lists are linked by pointers into buffer, so the addresses are copied into the set as
  // strings before buffer goes away.
  for (; adapter != nullptr; adapter = adapter->Next)
    for (const IP_ADDR_STRING* a = &adapter->IpAddressList; a != nullptr; a = a->Next)
      addresses.insert(a->IpAddress.String);
  return addresses;
}

// The whole report against what Wine tells by other means: its registry,
// its environment, its screen, its spooler and the Linux host behind it.
TEST(VeyrantExe, ReportIsTrueForWhatWinePresents) {
  const wine::Run run = Veyrant(L"--report");
  ASSERT_EQ(run.exitCode, 0u) << run.err;
  const std::vector<std::string> lines = Lines(run.out);
  // Compares whole lines, so an expected line that is only the beginning of a longer one does not
  // count as found.
  auto has = [&](const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  };

  const wchar_t* const current = L"Software\\Microsoft\\Windows NT\\CurrentVersion";
  // The minor number is read ahead because it decides the padding: the report shows it with at
  // least two digits. Version 10, 0 and build 19043 must read "10.00.19043", and 6, 1 and 7601
  // must read "6.01.7601".
  const DWORD minor =
      *wine::RegistryNumber(HKEY_LOCAL_MACHINE, current, L"CurrentMinorVersionNumber");
  // The registry keeps the locale as hexadecimal text, hence the base 16 below. "00000409" is read
  // as 0x409, LANGIDFROMLCID keeps the low 16 bits, and the report must show 1033.
  const std::wstring locale =
      *wine::RegistryText(HKEY_CURRENT_USER, L"Control Panel\\International", L"Locale");
  const std::string expected[] = {
      "Version = " +
          Decimal(
              *wine::RegistryNumber(HKEY_LOCAL_MACHINE, current, L"CurrentMajorVersionNumber")) +
          (minor < 10 ? ".0" : ".") + Decimal(minor) + "." +
          Narrow(*wine::RegistryText(HKEY_LOCAL_MACHINE, current, L"CurrentBuildNumber")),
      "Last boot state = Started in normal mode",
      "WINDOWS Directory = " + wine::Environment(L"windir"),
      "TEMP Directory = " + wine::Environment(L"TEMP"),
      // The machine's own folders, also from the 32-bit program under WOW64.
      "PROGRAM FILES Directory = " + wine::MachineProgramFiles(),
      "COMMON FILES Directory = " + wine::MachineCommonFiles(),
      "User APPLICATION DATA Directory = " + wine::Environment(L"APPDATA"),
      "Language ID = " + Decimal(LANGIDFROMLCID(std::wcstoul(locale.c_str(), nullptr, 16))),
      "Date Format = " + Narrow(*wine::RegistryText(
                             HKEY_CURRENT_USER, L"Control Panel\\International", L"sShortDate")),
      // The machine's processor, whichever bitness the program is.
      std::string("Processor type = ") + (wine::PrefixIs64Bit() ? "8664" : "586"),
      "Number of procesors = " + wine::Environment(L"NUMBER_OF_PROCESSORS"),
      "Resolution = " + std::to_string(GetSystemMetrics(SM_CXSCREEN)) + "x" +
          std::to_string(GetSystemMetrics(SM_CYSCREEN)),
      "Network present = Yes",
      "IP Host Name = " + FirstLine(wine::FileBytes(wine::HostPath("/proc/sys/kernel/hostname"))),
      "Net User Name = " + wine::Environment(L"USERNAME"),
      "User Domain = " + wine::Environment(L"USERDOMAIN"),
      "Logon Server = " + wine::Environment(L"LOGONSERVER"),
  };
  for (const auto& line : expected) EXPECT_TRUE(has(line)) << line;
  EXPECT_EQ(Section(lines, "[Resources]"), std::vector<std::string>{"Error Get_FreeResources"})
      << "no resource meter on NT Windows";

  // Memory to the megabyte; Wine counts whole pages.
  const std::string total = LineStartingWith(run.out, "Physical Memory Total = ");
  // Only the digits are kept, so separators and the unit around the figure do not matter. If the
  // line is missing, the text has no digits, strtod gives 0 and the check fails, showing that
  // text.
  std::string digits;
  std::copy_if(total.begin(), total.end(), std::back_inserter(digits),
               [](char c) { return c >= '0' && c <= '9'; });
  EXPECT_NEAR(std::strtod(digits.c_str(), nullptr), HostMegabytes(), 1.0) << total;

  // Wine's drives: the letter links of the prefix, each a fixed disk.
  std::vector<std::string> drives;
  for (const auto& line : Section(lines, "[Drives]"))
    if (line.starts_with("Drive ")) drives.push_back(line);
  std::vector<std::string> letters;
  for (wchar_t letter = L'a'; letter <= L'z'; ++letter) {
    // The prefix's Linux path is turned into one that Windows calls accept, and each letter is
    // then tried as a link name such as "c:" in dosdevices.
    const std::wstring link =
        wine::HostPath(wine::Environment(L"WINEPREFIX")) + L"\\dosdevices\\" + letter + L":";
    if (GetFileAttributesW(link.c_str()) != INVALID_FILE_ATTRIBUTES)
      letters.push_back("Drive " + std::string(1, static_cast<char>(std::toupper(letter))) + ":");
  }
  // Both lists are vectors, so the order counts as well: the report must name its drives from A to
  // Z, each on a line that is exactly "Drive C:" or the like.
  EXPECT_EQ(drives, letters);
  EXPECT_TRUE(has("\tDrive Type = Hard Disk"));

  // The spooler's ports: those its registry key names, each typed.
  std::set<std::string> ports;
  for (const auto& line : Section(lines, "[Ports]")) {
    // The port's name is what stands before the tab: "LPT1:\t(Write Type)" gives "LPT1:".
    ports.insert(line.substr(0, line.find('\t')));
    EXPECT_TRUE(line.ends_with("\t(Write Type)") || line.ends_with("\t(Read Type)") ||
                line.ends_with("\t(Redirected Type)") || line.ends_with("\t(Net Attached Type)"))
        << line;
  }
  // This check goes one way: each port in the registry must be in the report, but the report may
  // show ports that the key does not name.
  for (const auto& name :
       wine::RegistryValueNames(HKEY_LOCAL_MACHINE, (std::wstring(current) + L"\\Ports").c_str()))
    EXPECT_TRUE(ports.contains(Narrow(name))) << Narrow(name);

  // The fixture's CUPS queues through Wine's spooler, numbered from 1.
  const std::vector<std::string> printers = Section(lines, "[Printers]");
  std::set<std::string> shown;
  for (std::size_t n = 0; n < printers.size(); ++n) {
    const std::string label = "Printer(" + Decimal(n + 1) + ") = ";
    EXPECT_TRUE(printers[n].starts_with(label) && printers[n].ends_with(")")) << printers[n];
    // The name lies between the label and the first two spaces with a bracket. In "Printer(1) =
    // office  (LPT1:)" the label is 13 characters long and the spaces start at 19, so six
    // characters are taken: "office".
    shown.insert(printers[n].substr(label.size(), printers[n].find("  (") - label.size()));
  }
  const std::vector<std::string> queues = wine::CupsQueues();
  // Both sides are sets, so the spooler may list the queues in another order than CUPS does.
  EXPECT_EQ(shown, std::set<std::string>(queues.begin(), queues.end()));

  // Wine answers for its own host name with the machine's addresses.
  const std::string address = LineStartingWith(run.out, "IP Addres = ").substr(12);
  EXPECT_TRUE(LocalAddresses().contains(address) || address == "127.0.0.1") << address;
}

// A copy of veyrant.exe for which Wine emulates another Windows (its
// AppDefaults), so the prefix and the other tests keep theirs.
class WindowsVersionCopy {
public:
  // The file name and the last part of the key must be the same, because Wine finds a program's
  // AppDefaults by the name of its executable. Both are in place once the constructor returns, so
  // the copy can be started straight away.
  WindowsVersionCopy(const wine::ScratchFolder& folder, const std::wstring& version)
      : path_(folder / (L"veyrant-" + version + L".exe")),
        key_(L"Software\\Wine\\AppDefaults\\veyrant-" + version + L".exe") {
    CopyFileW(wine::VeyrantExe().c_str(), path_.c_str(), FALSE);
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, key_.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                        &key, nullptr) == ERROR_SUCCESS) {
      // The size is in bytes and includes the terminating null: "vista" takes (5 + 1) * 2 = 12.
      RegSetValueExW(key, L"Version", 0, REG_SZ, reinterpret_cast<const BYTE*>(version.c_str()),
                     static_cast<DWORD>((version.size() + 1) * sizeof(wchar_t)));
      RegCloseKey(key);
    }
  }
  // Each object owns its file and its key. With a copy, the first destructor would remove both
  // while the other object still needed them.
  WindowsVersionCopy(const WindowsVersionCopy&) = delete;
  WindowsVersionCopy& operator=(const WindowsVersionCopy&) = delete;
  ~WindowsVersionCopy() {
    // RegDeleteKeyW removes a key only if it has no subkeys. This one holds just the Version
    // value, which goes with it.
    RegDeleteKeyW(HKEY_CURRENT_USER, key_.c_str());
    DeleteFileW(path_.c_str());
  }
  const std::wstring& Path() const { return path_; }

private:
  std::wstring path_;
  std::wstring key_;
};

// The 64-bit XP and the servers, which share their version numbers with
// another Windows, as Wine emulates them; Vista keeps its name. (Wine 8
// has the product types of its win7 and win2008r2 the wrong way round.)
TEST(VeyrantExe, NamesTheSixtyFourBitXpAndTheServers) {
  const std::pair<std::wstring, std::string> cases[] = {
      {L"winxp64", "Microsoft Windows XP Professional x64 Edition  Service Pack 2"},
      {L"win2003", "Microsoft Windows Server 2003  Service Pack 2"},
      {L"win2008", "Microsoft Windows Server 2008  Service Pack 2"},
      {L"vista", "Microsoft Windows Vista  Service Pack 2"},
  };
  wine::ScratchFolder folder;
  for (const auto& [version, name] : cases) {
    // The copy lives for one round of the loop, so its key and file are gone before the next
    // version is tried and before the scratch folder is destroyed.
    const WindowsVersionCopy copy(folder, version);
    const wine::Run run = wine::RunProgram(Quoted(copy.Path()) + L" --report");
    ASSERT_EQ(run.exitCode, 0u) << Narrow(version) << ": " << run.err;
    EXPECT_EQ(LineStartingWith(run.out, "Operating System = "), "Operating System = " + name)
        << Narrow(version);
  }
}

// The environment's secrets under Windows names, in every form the report
// takes: Windows reads the same rules.
TEST(VeyrantExe, SecretsStayHiddenInEveryForm) {
  struct Variable {
    const wchar_t* name;
    const wchar_t* value;
  };
  // The first four carry a secret, either as the whole value or as a part of it. SESSIONNAME is
  // the counter-example: an ordinary value that must stay readable.
  const Variable variables[] = {
      {L"DATABASE_URL", L"postgres://u:pass7@db/x"},
      {L"Db_Pass", L"pw2x"},
      {L"MYSQL_PWD", L"pw1x"},
      {L"AZURE_STORAGE_CONNECTION_STRING", L"AccountName=a;AccountKey=pw6x"},
      {L"SESSIONNAME", L"Console"},
  };
  // The variables are set in the test's own process, and the program started below gets them
  // through the environment it inherits.
  for (const Variable& v : variables) ASSERT_TRUE(SetEnvironmentVariableW(v.name, v.value));
  for (const wchar_t* form : {L"--report", L"--report --format json", L"--report --redact"}) {
    const wine::Run run = Veyrant(form);
    ASSERT_EQ(run.exitCode, 0u) << run.err;
    for (const char* secret : {"pass7", "pw1x", "pw2x", "pw6x"})
      EXPECT_EQ(run.out.find(secret), std::string::npos) << Narrow(form) << ": " << secret;
    // Only the password inside the URL is replaced; the user, the host and the path must remain.
    // Finding this text also shows that the variable was in the report at all, which the search
    // for secrets alone would not prove.
    EXPECT_NE(run.out.find("postgres://u:<hidden>@db/x"), std::string::npos) << Narrow(form);
    EXPECT_NE(run.out.find("AccountKey=<hidden>"), std::string::npos) << Narrow(form);
    EXPECT_NE(run.out.find("SESSIONNAME=Console"), std::string::npos) << Narrow(form);
  }
  // A null value removes the variable, so later tests in this process do not see it.
  for (const Variable& v : variables) SetEnvironmentVariableW(v.name, nullptr);
}

// Compare takes a report as Notepad saves it and refuses what is none.
TEST(VeyrantExe, CompareTakesOnlyReports) {
  wine::ScratchFolder folder;
  const std::wstring report = folder / L"a.txt";
  // The program writes the report itself, so the comparison below works on real output and not on
  // a hand-made sample.
  ASSERT_EQ(Veyrant(L"--report " + Quoted(report)).exitCode, 0u);
  const std::string bytes = wine::FileBytes(report);
  const auto write = [&](const wchar_t* name, const std::string& content) {
    const HANDLE file = CreateFileW((folder / name).c_str(), GENERIC_WRITE, 0, nullptr,
                                    CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
    CloseHandle(file);
  };
  // The report's bytes are in the ANSI code page, so characters outside ASCII have other bytes in
  // this copy. Compare must still find the two files equal and return 0.
  write(L"bom.txt", "\xEF\xBB\xBF" + win32::AnsiToUtf8(bytes));  // as Notepad saves UTF-8
  // This has a section header, a key and CR LF ends like a report, so its form alone must not be
  // enough to be accepted.
  write(L"not.txt", "[boot loader]\r\ntimeout=30\r\n");
  const wine::Run same =
      Veyrant(L"--compare " + Quoted(report) + L" " + Quoted(folder / L"bom.txt"));
  EXPECT_EQ(same.exitCode, 0u) << same.out << same.err;
  const wine::Run none =
      Veyrant(L"--compare " + Quoted(report) + L" " + Quoted(folder / L"not.txt"));
  // The exit code 2 means that no comparison was made; 0 stands for equal reports and 1 for
  // reports that differ.
  EXPECT_EQ(none.exitCode, 2u);
  EXPECT_NE(none.err.find("not a report"), std::string::npos) << none.err;
}

TEST(VeyrantExe, UnwritableFileFailsWithOneLineNamingIt) {
  wine::ScratchFolder folder;
  const std::wstring file = folder / L"kept.txt";
  {
    // The file is opened without sharing, so the handle is closed before the program runs.
    // Otherwise the open handle, and not the read-only attribute, could be what makes the write
    // fail.
    HANDLE h = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    DWORD written = 0;
    WriteFile(h, "old", 3, &written, nullptr);
    CloseHandle(h);
  }
  SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY);
  const wine::Run run = Veyrant(L"--report " + Quoted(file));
  EXPECT_EQ(run.exitCode, 1u);
  EXPECT_NE(run.err.find(Narrow(file)), std::string::npos) << run.err;
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  // The failed run must leave the old content as it was, neither emptied nor partly overwritten.
  EXPECT_EQ(wine::FileBytes(file), "old");
}

// Writes the bytes as they are, with no change to line ends, and replaces a file of the same name.
void WriteBytes(const std::wstring& path, const std::string& bytes) {
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  DWORD written = 0;
  WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
}

// A short report that --compare accepts: one section with the application line and one value,
// closed by an empty line. Two of them with different users differ in exactly one line.
std::string SmallReport(const std::string& user) {
  return "[General]\r\nApplication = Veyrant, Version 1.3.12\r\nUser Name = " + user + "\r\n\r\n";
}

// What people read ends its lines in CR LF, as the report does.
TEST(VeyrantExe, HelpVersionAndCompareEndTheirLinesInCrLf) {
  wine::ScratchFolder folder;
  WriteBytes(folder / L"a.txt", SmallReport("dana"));
  WriteBytes(folder / L"b.txt", SmallReport("kim"));
  struct Case {
    std::wstring args;
    DWORD exitCode;
    std::string starts;
  };
  // Each case gives only the start of the output, since the help text goes on after it. The
  // comparison ends with 1 because the two users differ.
  const Case cases[] = {
      {L"--version", 0, "Veyrant " + VersionNumber() + "\r\n"},
      {L"--help", 0, "Usage: veyrant [FILE] [--details]\r\n       veyrant --report [FILE]"},
      {L"--compare " + Quoted(folder / L"a.txt") + L" " + Quoted(folder / L"b.txt"), 1,
       "[General] User Name: dana -> kim\r\n"},
  };
  for (const Case& c : cases) {
    const wine::Run run = Veyrant(c.args);
    EXPECT_EQ(run.exitCode, c.exitCode) << Narrow(c.args) << run.err;
    EXPECT_TRUE(run.out.starts_with(c.starts)) << Narrow(c.args) << "\n" << run.out;
    EXPECT_TRUE(run.out.ends_with("\r\n")) << Narrow(c.args);
    // Equal counts catch a bare LF as well as a doubled CR: "a\nb\r\n" has two LF and one CR, and
    // "a\r\r\n" has one LF and two CR.
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'),
              std::count(run.out.begin(), run.out.end(), '\r'))
        << Narrow(c.args);
  }
  const wine::Run bad = Veyrant(L"--bogus");
  EXPECT_EQ(bad.exitCode, 2u);
  // Messages on standard error end in a plain LF, unlike the standard output checked above.
  EXPECT_EQ(bad.err, "veyrant: unknown option: \"--bogus\"\nTry 'veyrant --help'.\n");
}

TEST(VeyrantExe, CompareReadsStandardInput) {
  wine::ScratchFolder folder;
  const std::wstring report = folder / L"a.txt";
  WriteBytes(report, SmallReport("dana"));
  // The last argument is the file given to the program as standard input. The same report is on
  // both sides, so the result must be 0.
  const wine::Run piped =
      wine::RunProgram(Quoted(wine::VeyrantExe()) + L" --compare - " + Quoted(report), report);
  EXPECT_EQ(piped.exitCode, 0u) << piped.out << piped.err;
  // Here the program gets no input file, so "-" cannot be opened and the run must end with 2 and a
  // message, not wait for input.
  const wine::Run none = Veyrant(L"--compare - " + Quoted(report));
  EXPECT_EQ(none.exitCode, 2u);
  EXPECT_EQ(none.err, "veyrant: Cannot open \"-\": standard input is not open\n");
}

TEST(VeyrantExe, VersionIconCursorAndManifestResources) {
  const std::wstring exe = wine::VeyrantExe();
  DWORD ignored = 0;
  // The size is 0 if the program has no version resource; the vector is then empty and the test
  // stops at the next line.
  std::vector<BYTE> info(GetFileVersionInfoSizeW(exe.c_str(), &ignored));
  ASSERT_FALSE(info.empty());
  ASSERT_NE(GetFileVersionInfoW(exe.c_str(), 0, static_cast<DWORD>(info.size()), info.data()), 0);
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT size = 0;
  // VerQueryValueW hands out pointers into info and copies nothing. fixed and text therefore need
  // no freeing, but are valid only as long as info is.
  ASSERT_NE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &size), 0);
  // MAKELONG takes the low word first, so the major number ends up in the high word. For 1.3.12
  // the two values are 0x00010003 and 0x000C0000.
  EXPECT_EQ(fixed->dwFileVersionMS, MAKELONG(kApplication.minor, kApplication.major));
  EXPECT_EQ(fixed->dwFileVersionLS, MAKELONG(0, kApplication.revision));
  wchar_t* text = nullptr;
  ASSERT_NE(VerQueryValueW(info.data(), L"\\StringFileInfo\\040904B0\\ProductVersion",
                           reinterpret_cast<void**>(&text), &size),
            0);
  EXPECT_EQ(Narrow(text), VersionNumber());

  // Loaded as a data file the program's code does not run, and its resources can still be read.
  HMODULE image = LoadLibraryExW(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(image, nullptr);
  HRSRC manifest = FindResourceW(image, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
  ASSERT_NE(manifest, nullptr);
  // Resource data has no terminating null, so the length comes from SizeofResource.
  const std::string xml(static_cast<const char*>(LockResource(LoadResource(image, manifest))),
                        SizeofResource(image, manifest));
  for (const char* part :
       {"Microsoft.Windows.Common-Controls", "dpiAware", "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",
        "{e2011457-1546-43c5-a5fe-008deee3d3f0}"})
    EXPECT_NE(xml.find(part), std::string::npos) << part;
  // A manifest version needs four parts, so ".0" is added to the program's three: 1.3.12 becomes
  // 1.3.12.0.
  EXPECT_NE(xml.find("name=\"Veyrant\" version=\"" + VersionNumber() + ".0\""), std::string::npos)
      << "the manifest names the program's version";
  HICON icon = static_cast<HICON>(LoadImageW(image, MAKEINTRESOURCEW(1), IMAGE_ICON, 32, 32, 0));
  ASSERT_NE(icon, nullptr);
  ICONINFO parts{};
  // GetIconInfo creates new bitmaps for the caller, who has to delete them as well as the icon
  // itself.
  ASSERT_NE(GetIconInfo(icon, &parts), 0);
  BITMAP colour{};
  GetObjectW(parts.hbmColor, sizeof colour, &colour);
  EXPECT_EQ(colour.bmWidth, 32);
  EXPECT_EQ(colour.bmHeight, 32);
  DeleteObject(parts.hbmColor);
  DeleteObject(parts.hbmMask);
  DestroyIcon(icon);

  // The About box's hand: monochrome (a mask of two halves, no colour
  // bitmap), 32 by 32, the hot spot at the fingertip.
  HCURSOR hand = static_cast<HCURSOR>(
      LoadImageW(image, MAKEINTRESOURCEW(VEYRANT_IDC_HAND), IMAGE_CURSOR, 32, 32, 0));
  ASSERT_NE(hand, nullptr);
  ICONINFO cursor{};
  ASSERT_NE(GetIconInfo(hand, &cursor), 0);
  EXPECT_FALSE(cursor.fIcon);
  EXPECT_EQ(cursor.xHotspot, 12u);
  EXPECT_EQ(cursor.yHotspot, 6u);
  EXPECT_EQ(cursor.hbmColor, nullptr);
  BITMAP mask{};
  GetObjectW(cursor.hbmMask, sizeof mask, &mask);
  EXPECT_EQ(mask.bmWidth, 32);
  // The mask is twice as high as the cursor: 32 rows for the AND mask, then 32 for the XOR mask.
  EXPECT_EQ(mask.bmHeight, 64);
  DeleteObject(cursor.hbmMask);
  DestroyCursor(hand);
  FreeLibrary(image);
}

// What the loader resolves before the first line runs: none of it may be
// newer than Windows XP (the 64-bit build: XP x64, Windows 5.2), or the
// program would not start there. The tests are built as the program is, so
// the headers are of the program's bitness.
TEST(VeyrantExe, StartsOnWindowsXp) {
  // This flag maps the file the way the loader does, with each section at its virtual address, so
  // base plus a relative address from the headers is a valid pointer. The imported DLLs are not
  // loaded and no code of the program runs.
  HMODULE image = LoadLibraryExW(wine::VeyrantExe().c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES);
  ASSERT_NE(image, nullptr);
  const auto* base = reinterpret_cast<const BYTE*>(image);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  constexpr bool is64 = sizeof(void*) == 8;
  EXPECT_EQ(nt->FileHeader.Machine, is64 ? IMAGE_FILE_MACHINE_AMD64 : IMAGE_FILE_MACHINE_I386);
  EXPECT_NE(nt->FileHeader.Characteristics & IMAGE_FILE_LARGE_ADDRESS_AWARE, 0)
      << "the 32-bit program has 4 GiB on 64-bit Windows";
  EXPECT_EQ(nt->OptionalHeader.Subsystem, IMAGE_SUBSYSTEM_WINDOWS_GUI);
  // Versions are compared as major * 100 + minor: 5.1 is 501, 5.2 is 502, and a header asking for
  // 6.0 gives 600 and fails.
  const int floor = is64 ? 502 : 501;
  EXPECT_LE(
      nt->OptionalHeader.MajorSubsystemVersion * 100 + nt->OptionalHeader.MinorSubsystemVersion,
      floor);
  EXPECT_LE(nt->OptionalHeader.MajorOperatingSystemVersion * 100 +
                nt->OptionalHeader.MinorOperatingSystemVersion,
            floor);

  // Gathers the names in the import table, the functions that must exist for the program to start.
  // A function looked up at run time with GetProcAddress is not among them, so a newer one may
  // still be used that way.
  std::set<std::string> imported;
  const auto& directory = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  for (auto* module =
           reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + directory.VirtualAddress);
       module->Name != 0; ++module) {
    // OriginalFirstThunk leads to the list of names. Some linkers leave it 0, and the names are
    // then found through FirstThunk, which still holds them because the imports were not resolved.
    const auto* thunk = reinterpret_cast<const IMAGE_THUNK_DATA*>(
        base + (module->OriginalFirstThunk != 0 ? module->OriginalFirstThunk : module->FirstThunk));
    for (; thunk->u1.AddressOfData != 0; ++thunk) {
      // An import by ordinal has no name, and its value is not an address, so it must be skipped
      // before the name is read.
      if ((thunk->u1.Ordinal & IMAGE_ORDINAL_FLAG) != 0) continue;
      imported.insert(
          reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + thunk->u1.AddressOfData)->Name);
    }
  }
  // The set holds copies of the names, so the image can be released before they are checked.
  FreeLibrary(image);
  // With an empty set every check below would pass without having tested anything, so a function
  // the program is known to import must be found first.
  ASSERT_TRUE(imported.contains("GetVersionExW")) << "the import table was read";
  // Calls of Vista and later that a C++ runtime or a careless line pulls in.
  for (const char* newer :
       {"GetTickCount64", "EnumDisplayDevicesA", "EnumDisplayDevicesW", "GlobalMemoryStatusEx",
        "InitializeConditionVariable", "SleepConditionVariableCS", "InitOnceExecuteOnce",
        "AcquireSRWLockExclusive", "FlsAlloc", "InitializeCriticalSectionEx", "CreateEventExW",
        "GetSystemTimePreciseAsFileTime", "GetErrorMode", "CompareStringEx", "LCMapStringEx",
        "GetLocaleInfoEx", "GetFinalPathNameByHandleW", "CreateSymbolicLinkW", "SetProcessDPIAware",
        // XP's and XP SP2's, which 2000 and XP before SP2 lack.
        "GetNativeSystemInfo", "IsWow64Process", "ILCreateFromPathW"})
    EXPECT_FALSE(imported.contains(newer)) << newer;
}

}  // namespace
}  // namespace veyrant
