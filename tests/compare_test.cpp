// Two saved reports compared by section and label.
#include "report/reading/compare.h"

#include <gtest/gtest.h>

#include "report_fixtures.h"

namespace veyrant {
namespace {

using testing::Edited;
using testing::Fixture;

// One replacement in the report's text. The text to find carries enough of its line, label
// included, to pick out the intended place.
struct Edit {
  std::string from, to;
};

// Edits run in order, each on the result of the one before. An empty list gives the text back
// unchanged, which is the case of two equal reports.
std::string Apply(std::string text, const std::vector<Edit>& edits) {
  for (const Edit& e : edits) text = Edited(text, e.from, e.to);
  return text;
}

// A changed value reads "[Section] label: old -> new", a line found in one report alone reads "- "
// for the older and "+ " for the newer. Drive lines also carry the drive's name, so equal labels
// under two drives stay apart.
TEST(Compare, Differences) {
  struct Case {
    const char* why;
    std::vector<Edit> edits;  // turn the Linux report into the newer one
    // False leaves out values that move by themselves, such as the clock, uptime, available memory
    // and free space. True reports them too.
    bool all;
    // Compared as a whole list, so order counts: where a line gives way to another, the removed
    // one comes before the added one.
    std::vector<std::string> expected;
  };
  // What serves as the label depends on the section: a month has its place in the list, so "Months
  // 3" is the third, while a port has the text before its first TAB and an environment string its
  // name before "=". The rest of the line is the value, and an empty one is shown as "(empty)". A
  // new section gives a line for its heading and then one for each of its lines.
  const Case cases[] = {
      {"the same report", {}, false, {}},
      {"a value changed",
       {{"Physical Memory Total = 15 890 Mb", "Physical Memory Total = 31 780 Mb"}},
       false,
       {"[Memory] Physical Memory Total: 15 890 Mb -> 31 780 Mb"}},
      {"what changes by itself is left out",
       {{"Time = 11:08:36", "Time = 11:09:02"},
        {"Date = 22.12.2026", "Date = 23.12.2026"},
        {"Time since reboot = 52:14:07", "Time since reboot = 52:14:33"},
        {"Physical Memory Available = 9 412 Mb", "Physical Memory Available = 9 107 Mb"},
        {"Free Space =  266 806 Mb", "Free Space =  266 700 Mb"},
        {"Used Space =  201 118 Mb", "Used Space =  201 224 Mb"},
        {"HDD Free Space =  267 311 Mb", "HDD Free Space =  267 205 Mb"}},
       false,
       {}},
      {"--all shows it",
       {{"Time = 11:08:36", "Time = 11:09:02"},
        {"Free Space =  266 806 Mb", "Free Space =  266 700 Mb"}},
       true,
       {"[General] Time: 11:08:36 -> 11:09:02",
        "[Drives] Drive /: Free Space: 266 806 Mb -> 266 700 Mb"}},
      {"a printer added",
       {{"(Generic CUPS-PDF Printer)\r\n",
         "(Generic CUPS-PDF Printer)\r\n"
         "Printer(3) = Keller  (HP LaserJet 4)\r\n"}},
       false,
       {"+ [Printers] Printer(3) = Keller  (HP LaserJet 4)"}},
      {"drives keep their own labels",
       {{"File System Type = vfat", "File System Type = exfat"}},
       false,
       {"[Drives] Drive /boot/efi: File System Type: vfat -> exfat"}},
      {"a drive becomes ready",
       {{"\tDrive Type = Floppy Disk\r\n\tDrive is not ready\r\n",
         "\tDrive Type = Floppy Disk\r\n\tFile System Type = vfat\r\n"}},
       false,
       {"- [Drives] Drive /media/dana/KINGSTON: Drive is not ready",
        "+ [Drives] Drive /media/dana/KINGSTON: File System Type = vfat"}},
      {"months by their place",
       {{"Mär\tMärz", "Mrz\tMärz"}},
       false,
       {"[Region Locale] Months 3: Mär\tMärz -> Mrz\tMärz"}},
      {"environment strings by name",
       {{"PATH=/home/dana/.local/bin:", "PATH="}, {"OLDPWD=/home/dana\r\n", ""}},
       false,
       {"[Environment] PATH: /home/dana/.local/bin:/usr/local/bin:/usr/bin:/bin -> "
        "/usr/local/bin:/usr/bin:/bin",
        "- [Environment] OLDPWD=/home/dana"}},
      {"ports by name",
       {{"cups-pdf:/\tGeneric CUPS-PDF Printer", "cups-pdf:/\tCUPS-PDF"}},
       false,
       {"[Ports] cups-pdf:/: Generic CUPS-PDF Printer\t(Write Type) -> CUPS-PDF\t(Write Type)"}},
      {"a collector that now fails after its label",
       {{"Operating System = Linux 6.1.0-18-amd64  Debian GNU/Linux 12 (bookworm)",
         "Operating System = Error Get_OperatingSystem"}},
       false,
       {"[System] Operating System: Linux 6.1.0-18-amd64  Debian GNU/Linux 12 (bookworm) -> "
        "Error Get_OperatingSystem"}},
      {"a section that now fails",
       {{"Sound Out Device = Yes\r\nSound In Device = Yes\r\n", "Error Get_SoundDevice\r\n"}},
       false,
       {"- [Sound] Sound Out Device = Yes", "- [Sound] Sound In Device = Yes",
        "+ [Sound] Error Get_SoundDevice"}},
      {"a newer version's section and label",
       {{"Number of procesors = 8\r\n", "Number of procesors = 8\r\nProcessor Name = i7\r\n"},
        {"\r\n[Printers]", "\r\n[Battery]\r\nCharge = 80%\r\n\r\n[Printers]"}},
       false,
       {"+ [CPU] Processor Name = i7", "+ [Battery]", "+ [Battery] Charge = 80%"}},
      {"an empty value",
       {{"User Domain = ", "User Domain = FIELDLAB"}},
       false,
       {"[Network] User Domain: (empty) -> FIELDLAB"}},
  };
  // Every case starts from this one text and edits a copy, so a case cannot disturb the next.
  const std::string before = Fixture(testing::kLinuxReport);
  for (const Case& c : cases) {
    // The unedited report is the older side, so "->" points from the fixture's value to the edited
    // one.
    const auto differences =
        CompareReports(ParseReport(before), ParseReport(Apply(before, c.edits)), c.all);
    EXPECT_EQ(differences, c.expected) << c.why;
  }
}

// Dropping each CR turns CRLF into LF. The comparison runs with all set to true, so a stray CR
// left in a volatile value such as the time would be found too.
TEST(Compare, LineEndsAndSelfAreNoDifference) {
  const std::string windows = Fixture(testing::kWindowsReport);
  std::string lf;
  for (const char ch : windows)
    if (ch != '\r') lf += ch;
  EXPECT_TRUE(CompareReports(ParseReport(windows), ParseReport(lf), true).empty());
}

// No full list is compared here, just samples of each kind: a changed value, a drive that is gone,
// and lines that are new.
TEST(Compare, ReportsOfTwoMachinesDifferAlmostEverywhere) {
  const auto differences = CompareReports(ParseReport(Fixture(testing::kWindowsReport)),
                                          ParseReport(Fixture(testing::kLinuxReport)), false);
  // Looks for the exact line, markers and section included, so a difference reported in another
  // form does not count.
  const auto has = [&](const std::string& line) {
    return std::find(differences.begin(), differences.end(), line) != differences.end();
  };
  EXPECT_TRUE(has("[General] Computer Name: WS-COMPTA07 -> kestrel"));
  EXPECT_TRUE(has("- [Drives] Drive A:"));
  EXPECT_TRUE(has("+ [Drives] Drive /boot/efi: File System Type = vfat"));
  EXPECT_TRUE(has("+ [Environment] SHELL=/bin/bash"));
  // The times do differ, but all is false, so they stay out even between two machines.
  EXPECT_FALSE(has("[General] Time: 14:07:09 -> 11:08:36"));
}

}  // namespace
}  // namespace veyrant
