// Reports safe to share: what counts as identifying, and that none of it
// survives wherever it hides.
#include "reading/redact.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "reading/compare.h"
#include "reading/json.h"
#include "reading/saved_report.h"
#include "report_fixtures.h"

namespace veyrant {
namespace {

using testing::Edited;
using testing::Fixture;

// Only A to Z change, by the distance of 32 between the two cases in ASCII. Bytes of UTF-8 or a
// code page stay as they are, and the locale plays no part.
std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; });
  return text;
}

// A plain substring search in any letter case, stricter than the token rules of the redaction: a
// value left inside a longer word is found as well. An empty value would be found everywhere.
bool Holds(const std::string& text, const std::string& value) {
  return Lower(text).find(Lower(value)) != std::string::npos;
}

TEST(Redact, ValuesAndPlaceholdersOfTheWindowsReport) {
  const auto values = IdentifyingValues(ParseReport(Fixture(testing::kWindowsReport)));
  struct Expected {
    std::string value, placeholder;
  };
  // Spellings of one thing share a placeholder, so a reader can still see that they belong
  // together: 305441741 is 0x1234ABCD, hence <serial-1> for both forms, and the user's long name
  // and 8.3 name are both <user>. Numbered kinds count their distinct values from 1.
  const Expected expected[] = {
      {"WS-COMPTA07", "<computer>"},  // the host name is the same name in other letters
      {"Helene.Marchal", "<user>"},       {"HELENE~1.MAR", "<user>"},
      {"NORDVENT", "<domain>"},           {"DC-NORD", "<logon-server>"},
      {"10.20.30.17", "<ip-1>"},          {"NORDVENT.LOCAL", "<dns-domain>"},
      {"305441741", "<serial-1>"},        {"1234-ABCD", "<serial-1>"},
      {"1478923150", "<serial-2>"},       {"\\\\PRINTSRV\\Compta-2F", "<printer-1>"},
      {"Laser Direction", "<printer-2>"}, {"10.20.30.41", "<ip-2>"},
  };
  for (const Expected& e : expected) {
    // The stored value is compared exactly, letter case included, so the list also fixes which
    // spelling is kept.
    const auto found = std::find_if(values.begin(), values.end(),
                                    [&](const Redaction& r) { return r.value == e.value; });
    // Ends the test if the value is missing, because the next line dereferences the iterator.
    ASSERT_NE(found, values.end()) << e.value;
    EXPECT_EQ(found->placeholder, e.placeholder) << e.value;
  }
  // Holds ignores letter case, so a second entry for the host name in small letters would raise
  // this count to 2.
  EXPECT_EQ(std::count_if(values.begin(), values.end(),
                          [](const Redaction& r) { return Holds(r.value, "ws-compta07"); }),
            1)
      << "one name, one placeholder";
}

// A redacted report must still parse as the report it came from, line for line. Only values may
// change, so kind, label and line end are compared in parallel and the texts are left out.
TEST(Redact, LinesKeepTheirLabelsAndLayout) {
  const std::string text = Fixture(testing::kWindowsReport);
  const ReportDocument before = ParseReport(text);
  const ReportDocument after = ParseReport(RedactReport(text));
  // The loop indexes both documents with one counter, so unequal sizes have to end the test here.
  ASSERT_EQ(before.lines.size(), after.lines.size());
  for (std::size_t i = 0; i < before.lines.size(); ++i) {
    EXPECT_EQ(before.lines[i].kind, after.lines[i].kind) << before.lines[i].text;
    EXPECT_EQ(before.lines[i].label, after.lines[i].label) << before.lines[i].text;
    EXPECT_EQ(before.lines[i].lineEnd, after.lines[i].lineEnd) << before.lines[i].text;
  }
  const std::string redacted = after.Text();
  // The line breaks on both sides make these whole-line matches. The minus sign stays in front of
  // <serial-2>, since the value is known by its digits alone, and the two blanks after the
  // printer's name survive.
  for (const char* line : {
           "\r\nComputer Name = <computer>\r\n",
           "\r\nTEMP Directory = C:\\DOCUME~1\\<user>\\LOCALS~1\\Temp\r\n",
           "\r\nUSERDOMAIN=<domain>\r\n", "\r\nLogon Server = \\\\<logon-server>\r\n",
           "\r\n\tFile Serial Number = -<serial-2>\r\n",
           "\r\nIP_<ip-2>\tPort TCP/IP standard\t(Write Type)\r\n",
           "\r\nPrinter(1) = <printer-1>  (HP LaserJet 4250 PCL6)\r\n",
           "\r\nTime = 14:07:09\r\n",  // nothing identifying, nothing touched
       })
    EXPECT_NE(redacted.find(line), std::string::npos) << line;
}

// Each row hides identifying values somewhere the collectors never put
// them; none may survive in the text or in the JSON.
TEST(Redact, NothingIdentifyingSurvivesWhereverItHides) {
  struct Case {
    const char* why;
    const char* fixture;
    // Edited puts the second text in place of the first; the first must therefore be spelled as
    // the fixture has it.
    std::string from, to;           // the edit that hides the values
    std::vector<std::string> gone;  // checked in any letter case
  };
  // Several rows need more than a search for known values. HELENE~2.MAR differs from the fixture's
  // short name in its number, the root row leaves the home folder as the source of the user's
  // name, and the sudo row brings in a name that no other field of the report gives. The serial
  // number is hidden in decimal and in hex within one path.
  const Case cases[] = {
      {"the computer in a port URI, in other letters",
       testing::kWindowsReport,
       "COM1:\t",
       "ipp://ws-compta07.nordvent.local/printers/x\t",
       {"ws-compta07", "nordvent"}},
      {"the user's 8.3 name in a path",
       testing::kWindowsReport,
       "H:\\Outils",
       "H:\\HELENE~2.MAR\\Outils",
       {"HELENE~", "Marchal"}},
      {"the user in a printer's driver name",
       testing::kWindowsReport,
       "(HP LaserJet 4)",
       "(Helene.Marchal's HP)",
       {"Helene.Marchal"}},
      {"the logon server and domain in PATH",
       testing::kWindowsReport,
       "H:\\Outils",
       "\\\\DC-NORD\\netlogon;\\\\fs.NORDVENT.local\\share",
       {"DC-NORD", "NORDVENT"}},
      {"a serial number in a path and in hex",
       testing::kWindowsReport,
       "windir=C:\\WINDOWS",
       "windir=C:\\backup-305441741\\E:1234-abcd",
       {"305441741", "1234-abcd"}},
      {"the printer queue in a port",
       testing::kWindowsReport,
       "FILE:\tPort local",
       "FILE:\t\\\\PRINTSRV\\Compta-2F",
       {"PRINTSRV\\Compta-2F"}},
      {"an address with its port and a new one",
       testing::kWindowsReport,
       "CLIENTNAME=Console",
       "CLIENTNAME=10.20.30.17:3389 via 172.16.4.9.",
       {"10.20.30.17", "172.16.4.9"}},
      {"addresses in an environment value",
       testing::kLinuxReport,
       "OLDPWD=/home/dana",
       "SSH_CLIENT=2001:db8:0:7::1f 50522 22",
       {"2001:db8:0:7::1f", "192.168.7.20"}},
      {"the home folder's user when the report runs as root",
       testing::kLinuxReport,
       "User Name = dana",
       "User Name = root",
       {"dana"}},
      {"the computer in a drive's name",
       testing::kLinuxReport,
       "Drive /boot/efi:",
       "Drive /mnt/KESTREL-backup:",
       {"kestrel"}},
      {"a sudo user other than the report's user",
       testing::kLinuxReport,
       "OLDPWD=/home/dana",
       "SUDO_USER=morgan\r\nPS1=morgan@box",
       {"morgan"}},
      {"a fully qualified host name",
       testing::kLinuxReport,
       "IP Host Name = kestrel",
       "IP Host Name = kestrel.fieldlab.example",
       {"kestrel", "fieldlab.example"}},
  };
  for (const Case& c : cases) {
    const std::string report = Edited(Fixture(c.fixture), c.from, c.to);
    const std::string text = RedactReport(report);
    // The JSON is built from the text already redacted, so this also shows that its derived fields
    // bring no value back.
    const std::string json = ReportJson(ParseReport(text), true);
    for (const std::string& value : c.gone) {
      // Guards the row itself: a value that was never in the edited report would pass the two
      // checks below without proving anything.
      ASSERT_TRUE(Holds(report, value)) << c.why << ": the edit hides " << value;
      EXPECT_FALSE(Holds(text, value)) << c.why << ": " << value;
      EXPECT_FALSE(Holds(json, value)) << c.why << ": " << value;
    }
  }
}

// Every occurrence of each name replaced, so a fixture's machine or user
// takes another name everywhere it stands.
std::string Renamed(std::string text,
                    const std::vector<std::pair<std::string, std::string>>& names) {
  for (const auto& [from, to] : names) {
    // A name that is not found would leave the fixture unchanged and the case would test nothing,
    // so this stops the test with the name at fault. The search minds letter case, which is why
    // some cases list a name twice.
    if (text.find(from) == std::string::npos)
      throw std::runtime_error("not in the report: " + from);
    // The search resumes behind the inserted text. Without that step, a new name containing the
    // old one would be found again and again and the loop would not end.
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size()))
      text.replace(at, from.size(), to);
  }
  return text;
}

// Names chosen as a hostile user would: like the report's own words, its
// units and type texts, or the system's folders. Those stay where the
// report and the system put them, and the names are still hidden where
// they stand as names.
TEST(Redact, NamesLikeTheReportsOwnWordsAndTheSystemsFolders) {
  struct Case {
    const char* why;
    const char* fixture;
    // The renames come first and act on the whole report, then the edits in their order. An edit's
    // first text must therefore match the report as it reads after the renames.
    std::vector<std::pair<std::string, std::string>> renames, edits;
    std::vector<std::string> expected;  // lines of the redacted report
  };
  // The computer is called "tmp" in the case that uses this line: the name after "local/" and
  // "unix/" is hidden, while the folder /tmp stays in both halves.
  const std::string sessionManager =
      std::string("SESSION_MANAGER=local/<computer>:@/tmp/.ICE-unix/1432,") +
      "unix/<computer>:/tmp/.ICE-unix/1432";
  // Puts a serial port line in front of the fixture's cups-pdf line. The replacement ends with the
  // text it replaced, so the old line follows intact.
  const std::pair<std::string, std::string> serialPort = {
      "cups-pdf:/", "/dev/ttyS0\tSerial Port\t(Write Type)\r\ncups-pdf:/"};
  const Case cases[] = {
      {"a computer named like the unit",
       testing::kLinuxReport,
       {{"kestrel", "Mb"}},
       {},
       {"Computer Name = <computer>", "IP Host Name = <computer>",
        "Physical Memory Total = 15 890 Mb", "\tTotal Space =  467 924 Mb",
        "HDD Free Space =  267 311 Mb"}},
      {"a computer named like an answer",
       testing::kLinuxReport,
       {{"kestrel", "Yes"}},
       {},
       {"Computer Name = <computer>", "Network present = Yes", "Sound Out Device = Yes"}},
      {"a computer named like the other answer",
       testing::kWindowsReport,
       {{"WS-COMPTA07", "No"}, {"ws-compta07", "no"}},
       {},
       {"COMPUTERNAME=<computer>", "Sound In Device = No"}},
      {"names like the words of a port line",
       testing::kLinuxReport,
       {{"kestrel", "Serial"}, {"dana", "Port"}},
       {serialPort},
       {"/dev/ttyS0\tSerial Port\t(Write Type)", "User Name = <user>",
        "Computer Name = <computer>"}},
      {"names like a port's type text",
       testing::kLinuxReport,
       {{"kestrel", "Type"}, {"dana", "Write"}},
       {serialPort},
       {"/dev/ttyS0\tSerial Port\t(Write Type)",
        "cups-pdf:/\tGeneric CUPS-PDF Printer\t(Write Type)",
        "ipp://<ip-3>/ipp/print\tBrother HL-L2350DW series\t(Net Attached Type)"}},
      {"names like the system's folders",
       testing::kLinuxReport,
       {{"kestrel", "tmp"}, {"dana", "bin"}},
       {{"OLDPWD=", "P=smb://tmp/bin:\\\\bin\\share\r\nOLDPWD="}},
       {"TEMP Directory = /tmp", "SYSTEM Directory = /usr/bin", "SHELL=/bin/bash",
        "PATH=/home/<user>/.local/bin:/usr/local/bin:/usr/bin:/bin",
        "User PROFILE Directory = /home/<user>", "Computer Name = <computer>", sessionManager,
        "P=smb://<computer>/bin:\\\\<user>\\share"}},
      {"a user named like a folder of the system and of the home",
       testing::kLinuxReport,
       {{"dana", "local"}},
       {{"FONTS Folder = /usr/share/fonts", "FONTS Folder = /usr/local/share/fonts"}},
       {"FONTS Folder = /usr/local/share/fonts",
        "User START MENU Directory = /home/<user>/.local/share/applications",
        "PATH=/home/<user>/.local/bin:/usr/local/bin:/usr/bin:/bin", "HOME=/home/<user>",
        "USER=<user>"}},
      {"a user named like a folder in the home",
       testing::kLinuxReport,
       {{"dana", "config"}},
       {},
       {"User APPLICATION DATA Directory = /home/<user>/.config",
        "User STARTUP Directory = /home/<user>/.config/autostart", "MAIL=/var/mail/<user>"}},
      {"a user named like the software folder is hidden in the home",
       testing::kLinuxReport,
       {{"dana", "opt"}},
       {{"PROGRAM FILES Directory = /usr", "PROGRAM FILES Directory = /opt"},
        {"PATH=", "PATH=/opt/bin:"}},
       {"PROGRAM FILES Directory = /opt", "User PROFILE Directory = /home/<user>",
        "HOME=/home/<user>", "OLDPWD=/home/<user>",
        "PATH=/opt/bin:/home/<user>/.local/bin:/usr/local/bin:/usr/bin:/bin"}},
      {"a user named like the secrets' mark",
       testing::kLinuxReport,
       {{"dana", "hidden"}},
       {},
       {"GITHUB_TOKEN=<hidden>", "USER=<user>"}},
      {"a Windows user named like the program folder",
       testing::kWindowsReport,
       {{"Helene.Marchal", "Program"}, {"HELENE~1.MAR", "PROGRAM"}},
       {},
       {"ProgramFiles=C:\\Program Files", "CommonProgramFiles=C:\\Program Files\\Fichiers communs",
        "User PROFILE Directory = C:\\Documents and Settings\\<user>", "USERNAME=<user>",
        "HOMEPATH=\\Documents and Settings\\<user>", "TEMP=C:\\DOCUME~1\\<user>\\LOCALS~1\\Temp"}},
      {"a Windows user named like the system",
       testing::kWindowsReport,
       {{"Helene.Marchal", "windows"}, {"HELENE~1.MAR", "WINDOWS"}},
       {},
       {"OS=Windows_NT", "windir=C:\\WINDOWS",
        "Path=C:\\WINDOWS\\system32;C:\\WINDOWS;C:\\WINDOWS\\System32\\Wbem;H:\\Outils",
        "APPDATA=C:\\Documents and Settings\\<user>\\Application Data", "USERNAME=<user>"}},
      {"a Windows user named like the profiles' folder",
       testing::kWindowsReport,
       {{"Helene.Marchal", "Documents"}, {"HELENE~1.MAR", "DOCUME~2"}},
       {},
       {"User PROFILE Directory = C:\\Documents and Settings\\<user>",
        "TEMP=C:\\DOCUME~1\\<user>\\LOCALS~1\\Temp",
        "ALLUSERSPROFILE=C:\\Documents and Settings\\All Users"}},
      {"a Windows computer named like the unit",
       testing::kWindowsReport,
       {{"WS-COMPTA07", "Mb"}, {"ws-compta07", "mb"}},
       {},
       {"Physical Memory Total = 511 Mb", "COMPUTERNAME=<computer>"}},
  };
  for (const Case& c : cases) {
    std::string report = Renamed(Fixture(c.fixture), c.renames);
    for (const auto& [from, to] : c.edits) report = Edited(report, from, to);
    const std::string redacted = RedactReport(report);
    // Matching from line break to line break rules out leftovers on either side. It also means
    // that the report's very first line cannot be expected here, as no line break precedes it.
    for (const std::string& line : c.expected)
      EXPECT_NE(redacted.find("\r\n" + line + "\r\n"), std::string::npos) << c.why << ": " << line;
  }
}

// A small report around the names of one case.
struct Machine {
  // The defaults make an ordinary machine, so a case sets only the members it is about and the
  // rest cannot interfere.
  std::string computer = "kestrel", user = "dana", printer = "Buero";
  std::string operatingSystem = "Debian GNU/Linux 12 (bookworm) 6.1.0-18-amd64";
  // Whole lines without their line ends, which ReportOf adds. A line that belongs to a drive has
  // to bring its own leading tab.
  std::vector<std::string> environment, drives, ports;
};

// The computer's name goes into two sections and the user's into the user name and the home
// folder, as in a real report. The fixed lines hold words that cases reuse as names: "linux" in
// the SYSTEM Directory, "share" in the COMMON FILES Directory, "Germany" in the locale.
std::string ReportOf(const Machine& m) {
  std::string r =
      "[General]\r\nApplication = Veyrant, Version 1.3.12\r\nComputer Name = " + m.computer +
      "\r\nUser Name = " + m.user + "\r\n\r\n[System]\r\n" +
      "Operating System = " + m.operatingSystem +
      "\r\nVersion = 6.01.0\r\n\r\n[Directories]\r\nWINDOWS Directory = /usr\r\n" +
      "SYSTEM Directory = /usr/lib/x86_64-linux-gnu\r\nCOMMON FILES Directory = " +
      "/usr/share\r\nUser PROFILE Directory = /home/" + m.user + "\r\n\r\n[Environment]\r\n";
  for (const std::string& e : m.environment) r += e + "\r\n";
  r += "\r\n[Region Locale]\r\nCountry Name =  Germany\r\nLanguage Native Name = Deutsch\r\n"
       "\r\n[CPU]\r\nProcessor type = 8664\r\n\r\n[Drives]\r\n";
  for (const std::string& d : m.drives) r += d + "\r\n";
  r += "\r\n[Ports]\r\n";
  for (const std::string& p : m.ports) r += p + "\r\n";
  r += "\r\n[Network]\r\nIP Host Name = " + m.computer +
       "\r\n\r\n[Printers]\r\nPrinter(1) = " + m.printer + "  (HP LaserJet 4)\r\n\r\n";
  return r;
}

// Identifying values are replaced only as whole tokens, never inside the
// lines that describe software, and never so that the line gives them back.
TEST(Redact, WholeTokensOnlyAndNeverInSoftwareLines) {
  struct Case {
    const char* why;
    Machine machine;
    std::vector<std::string> expected;  // lines of the redacted report
  };
  // Takes a default Machine, lets the given function change it and returns it by value, so that a
  // row of the table can build its machine in place.
  const auto with = [](auto edit) {
    Machine m;
    edit(m);
    return m;
  };
  const Case cases[] = {
      {"a computer named like the kernel: the system folder stays whole",
       with([](Machine& m) {
         // The name equals a part of the folder x86_64-linux-gnu. That folder is the report's
         // SYSTEM Directory, so it stays whole there and in the library path below it, yet
         // "linux-7" elsewhere still becomes <computer>-7.
         m.computer = "linux";
         m.environment = {"LD_LIBRARY_PATH=/usr/lib/x86_64-linux-gnu/pulse", "BOX=linux-7"};
       }),
       {"Computer Name = <computer>", "SYSTEM Directory = /usr/lib/x86_64-linux-gnu",
        "LD_LIBRARY_PATH=/usr/lib/x86_64-linux-gnu/pulse", "BOX=<computer>-7",
        "Operating System = Debian GNU/Linux 12 (bookworm) 6.1.0-18-amd64"}},
      {"a computer named like the distribution",
       with([](Machine& m) {
         // Apart from the capital letter this is the first word of the operating system line.
         // Letter case does not separate the two, so it is the line's meaning that has to protect
         // it.
         m.computer = "debian";
         m.environment = {"HOSTNAME=debian"};
       }),
       {"Operating System = Debian GNU/Linux 12 (bookworm) 6.1.0-18-amd64", "HOSTNAME=<computer>",
        "IP Host Name = <computer>"}},
      {"a user named like a common word breaks no other word",
       with([](Machine& m) {
         m.user = "test";
         // "testing" and "contest" hold the name at their start and end and must stay; between
         // slashes or after dashes it stands alone and goes.
         m.environment = {"P=/usr/share/testing:/home/test/bin:contest", "PYTEST=--test"};
       }),
       {"User PROFILE Directory = /home/<user>", "P=/usr/share/testing:/home/<user>/bin:contest",
        "PYTEST=--<user>"}},
      {"a user named like a system folder leaves the folder",
       with([](Machine& m) {
         m.user = "share";
         // The same word twice in one value: /usr/share is a folder the report lists as the
         // system's, /home/share is the user's home.
         m.environment = {"XDG_DATA_DIRS=/usr/share:/home/share/.local"};
       }),
       {"COMMON FILES Directory = /usr/share", "XDG_DATA_DIRS=/usr/share:/home/<user>/.local"}},
      {"a printer named like its URI scheme",
       with([](Machine& m) {
         m.printer = "Lpd";
         // The scheme, the host and the printer's name stand on one line. The scheme "lpd" must
         // stay or the URI loses its kind, the host gets a placeholder of its own, and only the
         // second column is the printer.
         m.ports = {"lpd://printsrv/queue\tLpd\t(Net Attached Type)"};
       }),
       {"Printer(1) = <printer-1>  (HP LaserJet 4)",
        "lpd://<printer-host-1>/queue\t<printer-1>\t(Net Attached Type)"}},
      {"a short user name as a token only",
       with([](Machine& m) {
         m.user = "al";
         // Two letters are enough for a name, but only as a token: "also" and "ALT" stay, while
         // the hyphen in "al-x" ends the token and the name is hidden.
         m.environment = {"P=/home/al:also:al-x:ALT"};
       }),
       {"P=/home/<user>:also:<user>-x:ALT"}},
      {"separators around a token",
       with([](Machine& m) {
         // An underscore separates tokens here, unlike the word boundary of regular expressions,
         // which would take kestrel_backup for one word and leave the name in it.
         m.environment = {"P=/mnt/kestrel_backup:kestrel.lan:dana@kestrel:x=kestrel"};
       }),
       {"P=/mnt/<computer>_backup:<computer>.lan:<user>@<computer>:x=<computer>"}},
      {"a name that is also a country stays in the locale",
       with([](Machine& m) {
         m.computer = "germany";
         // Only the locale section keeps the word. The same name in an environment line is the
         // computer's and is hidden.
         m.environment = {"HOSTNAME=germany", "LANG=de_DE.UTF-8"};
       }),
       {"Country Name =  Germany", "HOSTNAME=<computer>", "LANG=de_DE.UTF-8"}},
      {"a volume mounted under its UUID",
       with([](Machine& m) {
         // The serial number 1058811466 is 0x3F1C2E4A, the first eight digits of the UUID in the
         // line above it. Hiding the serial alone would let the folder's name give it back, so the
         // UUID goes as a whole. Sixteen hex digits count as a volume's identifier too, while a
         // plain label such as KINGSTON stays.
         m.drives = {"Drive /media/dana/3f1c2e4a-9b7d-4c1e-8f00-1a2b3c4d5e6f:",
                     "\tFile Serial Number = 1058811466",
                     "Drive /run/media/dana/0123456789ABCDEF:", "Drive /media/dana/KINGSTON:"};
         m.environment = {"OLD=/media/dana/3f1c2e4a-9b7d-4c1e-8f00-1a2b3c4d5e6f/x"};
       }),
       {"Drive /media/<user>/<volume-1>:", "\tFile Serial Number = <serial-1>",
        "Drive /run/media/<user>/<volume-2>:", "Drive /media/<user>/KINGSTON:",
        "OLD=/media/<user>/<volume-1>/x"}},
      {"a volume's UUID in any folder of a path",
       with([](Machine& m) {
         // The folder above does not matter, nor does the letter case of the digits: a UUID is
         // recognised by its shape, outside the media folders as well.
         m.drives = {"Drive /srv/0f3c1a2b-4d5e-4f60-8a9b-0c1d2e3f4a5b:",
                     "Drive /mnt/backup/7E3C1A2B-4D5E-4F60-8A9B-0C1D2E3F4A5C:"};
         // The drives take their numbers first, although the environment stands earlier in the
         // report: the two identifiers found only here become <volume-3> and <volume-4>. The last
         // line has near misses, two groups alone and a final group of 13 digits instead of 12,
         // and both stay untouched.
         m.environment = {"OLD=/srv/0f3c1a2b-4d5e-4f60-8a9b-0c1d2e3f4a5b/x",
                          "DISK=/dev/disk/by-uuid/11111111-2222-3333-4444-555555555555",
                          "VOL=\\\\?\\Volume{66666666-7777-8888-9999-aaaaaaaaaaaa}\\",
                          "NOT=/srv/0f3c1a2b-4d5e:0f3c1a2b-4d5e-4f60-8a9b-0c1d2e3f4a5bc"};
       }),
       {"Drive /srv/<volume-1>:", "Drive /mnt/backup/<volume-2>:", "OLD=/srv/<volume-1>/x",
        "DISK=/dev/disk/by-uuid/<volume-3>", "VOL=\\\\?\\Volume{<volume-4>}\\",
        "NOT=/srv/0f3c1a2b-4d5e:0f3c1a2b-4d5e-4f60-8a9b-0c1d2e3f4a5bc"}},
      {"a FAT volume's name is its serial",
       with([](Machine& m) {
         // 1234-ABCD read as hex is 305441741, the serial number below it. The folder therefore
         // gets the serial's placeholder and no volume number of its own.
         m.drives = {"Drive /media/dana/1234-ABCD:", "\tFile Serial Number = 305441741"};
       }),
       {"Drive /media/<user>/<serial-1>:", "\tFile Serial Number = <serial-1>"}},
      {"printer hosts in device URIs",
       with([](Machine& m) {
         // Only the host changes; scheme, port, path and the login before the "@" stay. A numeric
         // host counts as an address and takes <ip-1>, so the next named host is <printer-host-2>,
         // not 3. The name localhost is the same on any machine and is left.
         m.ports = {"ipp://printsrv.corp.example.com:631/printers/x\tA\t(Net Attached Type)",
                    "socket://10.0.0.5:9100\tB\t(Net Attached Type)",
                    "smb://guest@fs01/laser\tC\t(Net Attached Type)",
                    "ipp://localhost:631/printers/d\tD\t(Net Attached Type)"};
         // A host learned from a port line is hidden in other sections as well, under the same
         // number.
         m.environment = {"CUPS_SERVER=printsrv.corp.example.com"};
       }),
       {"ipp://<printer-host-1>:631/printers/x\tA\t(Net Attached Type)",
        "socket://<ip-1>:9100\tB\t(Net Attached Type)",
        "smb://guest@<printer-host-2>/laser\tC\t(Net Attached Type)",
        "ipp://localhost:631/printers/d\tD\t(Net Attached Type)", "CUPS_SERVER=<printer-host-1>"}},
  };
  for (const Case& c : cases) {
    const std::string report = ReportOf(c.machine);
    const std::string redacted = RedactReport(report);
    // The redacted report is printed with a failure, since the report is built by ReportOf and
    // cannot be looked up in a fixture.
    for (const std::string& line : c.expected)
      EXPECT_NE(redacted.find("\r\n" + line + "\r\n"), std::string::npos)
          << c.why << ": " << line << "\n"
          << redacted;
    // The JSON holds exactly the redacted text.
    const std::optional<std::string> back =
        ReportTextFromJson(ReportJson(ParseReport(redacted), true));
    // The optional is dereferenced in the comparison below, so an empty one must end the test
    // here.
    ASSERT_TRUE(back) << c.why;
    // An empty list means that no difference was found: the placeholders, with their angle
    // brackets, come through the JSON and back unchanged.
    EXPECT_EQ(CompareReports(ParseReport(redacted), ParseReport(*back), true),
              std::vector<std::string>())
        << c.why;
  }
}

// Short and common values: hidden where they stand alone, never inside
// other words, and names every machine has are left.
TEST(Redact, ShortAndCommonValues) {
  struct Case {
    const char* why;
    // The environment member is one complete line, and expected is that same line after the
    // redaction.
    std::string computer, user, environment, expected;
  };
  // Order matters where one name contains another: with "dana" replaced first, "dana-laptop" would
  // end as <user>-laptop instead of <computer>. Addresses are numbered as they are met and a
  // repeated one keeps its number, with or without a port. A run of five numbers is not an
  // address, so it stays whole, and neither is a version of three. A single letter and "root" are
  // left, as hiding them would damage paths and protect nobody.
  const Case cases[] = {
      {"a short name only as a word", "ws9", "bob", "P=/home/bob:/srv/bobcat:ws9.lan",
       "P=/home/<user>:/srv/bobcat:<computer>.lan"},
      {"one letter identifies nothing", "x", "b", "P=/x/b", "P=/x/b"},
      {"root is on every machine", "kestrel", "root", "P=/root:/usr/sbin/chroot",
       "P=/root:/usr/sbin/chroot"},
      {"the longer value wins", "dana-laptop", "dana", "P=dana-laptop/dana", "P=<computer>/<user>"},
      {"a placeholder is never broken", "ws-comp", "comp", "P=ws-comp comp", "P=<computer> <user>"},
      {"loopback and netmask are no addresses to hide", "kestrel", "dana",
       "P=127.0.1.1/255.255.255.0", "P=127.0.1.1/255.255.255.0"},
      {"an address is not part of a longer one", "kestrel", "dana",
       "P=10.0.0.1 10.0.0.10 1.10.0.0.1 10.0.0.1:631", "P=<ip-1> <ip-2> 1.10.0.0.1 <ip-1>:631"},
      {"times and versions are no addresses", "kestrel", "dana", "P=14:07:09 5.01.2600 1.3.12",
       "P=14:07:09 5.01.2600 1.3.12"},
  };
  for (const Case& c : cases) {
    const std::string report = "[General]\r\nComputer Name = " + c.computer +
                               "\r\nUser Name = " + c.user + "\r\n\r\n[Environment]\r\n" +
                               c.environment + "\r\n\r\n[Network]\r\nIP Addres = 127.0.1.1\r\n";
    // Index 5 is the environment line: the section line, the two names, the blank line and the
    // [Environment] line come before it, and the blank one counts. Comparing the full text shows
    // that nothing around the values moved.
    EXPECT_EQ(ParseReport(RedactReport(report)).lines[5].text, c.expected) << c.why;
  }
}

}  // namespace
}  // namespace veyrant
