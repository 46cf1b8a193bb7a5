// Two saved reports compared by section and label.
#include "reading/compare.h"

#include <gtest/gtest.h>

#include "fake_platform.h"
#include "reading/json.h"
#include "reading/saved_report.h"
#include "report_fixtures.h"
#include "run/report.h"

namespace veyrant {
namespace {

using testing::Edited;
using testing::Fixture;

// Compares reports that differ in known places and checks the exact lines that come out. The tests
// edit a fixture's text, parse both versions and hand them to CompareReports, whose last argument
// says whether lines that change by themselves are shown. Others check which lines count as such,
// which bytes ReadSavedReport accepts as a report, the differences as JSON, and the escaping of
// control characters. Reports reach the comparison as text or as JSON, and both routes must give
// the same lines. The expected strings quote the fixtures, so a changed fixture line needs its
// expectations changed too.
struct Edit {
  std::string from, to;
};

// The edits run in order, each on the result of the one before, so a later edit has to match the
// text as the earlier ones left it. With no edits the text comes back as it was, which the first
// case below relies on.
std::string Apply(std::string text, const std::vector<Edit>& edits) {
  for (const Edit& e : edits) text = Edited(text, e.from, e.to);
  return text;
}

// Each case compares the untouched Linux fixture with an edited copy and expects the complete list
// of differences, so a line too many fails as surely as a missing one.
TEST(Compare, Differences) {
  struct Case {
    const char* why;
    std::vector<Edit> edits;  // turn the Linux report into the newer one
    // With true, lines that change by themselves are reported like any other; with false they are
    // left out.
    bool all;
    // In the order the comparison gives them: "key: old -> new" where both reports have the key,
    // "- " before a line only the older has, "+ " before one only the newer has.
    std::vector<std::string> expected;
  };
  // Lines pair up by key, not by position in the file. The floppy's two lines have different keys,
  // so one is removed and one added rather than changed. A month line has no label, so its place
  // is the key: March is "Months 3". The name PWD must match in full, since PWDS is still
  // reported. A new section gives a line for its header as well as one for its content, and an
  // empty value is printed as "(empty)".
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
      {"so do the variables a shell sets for each process, and only those",
       {{"PWD=/home/dana/Projekte/", "PWD=/tmp/"},
        {"LOGNAME=", "PWDS=a\r\nLOGNAME="},
        {"OLDPWD=/home/dana", "OLDPWD=/"}},
       false,
       {"+ [Environment] PWDS=a"}},
      {"--all shows it",
       {{"Time = 11:08:36", "Time = 11:09:02"},
        {"OLDPWD=/home/dana", "OLDPWD=/"},
        {"Free Space =  266 806 Mb", "Free Space =  266 700 Mb"}},
       true,
       {"[General] Time: 11:08:36 -> 11:09:02", "[Environment] OLDPWD: /home/dana -> /",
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
  // The one older report for all cases; Apply takes its text by value, so no case sees the edits
  // of another.
  const std::string before = Fixture(testing::kLinuxReport);
  for (const Case& c : cases) {
    const auto differences =
        CompareReports(ParseReport(before), ParseReport(Apply(before, c.edits)), c.all);
    EXPECT_EQ(differences, c.expected) << c.why;
  }
}

// The lines that change by themselves, by the keys the comparison gives them:
// on both fixtures, and on a report in which every collector wrote its lines.
TEST(Compare, WhatChangesByItself) {
  // Stands in for the operating system, so that BuildReport can write a report with lines that the
  // saved fixtures lack.
  testing::FakePlatform os;
  // Needed for the third case: with an answer here the report gets the three Free ... Resources
  // lines, which its expected keys name and the lists for the two fixtures do not.
  os.answer.MyGetFreeSystemResources32 = [](int32_t) { return 80; };  // Windows 98's
  ReportState state;
  const std::string everyLine = BuildReport(os, state);
  // Keys are written as ComparedLines gives them: the section in brackets, then the label, with no
  // value. These three are expected of both fixtures.
  const std::vector<std::string> clock = {"[General] Date", "[General] Time",
                                          "[System] Time since reboot"};
  const std::vector<std::string> memory = {"[Memory] Physical Memory Available",
                                           "[Memory] Virtual Memory Available",
                                           "[Memory] Page File Available"};
  // The clock, then the shell's variables the report has, then memory and drives.
  const auto with = [&](const std::vector<std::string>& environment,
                        const std::vector<std::string>& drives) {
    // The parts are joined in the order the sections have in a report, because the keys are
    // compared as a sequence and not as a set.
    std::vector<std::string> keys = clock;
    keys.insert(keys.end(), environment.begin(), environment.end());
    keys.insert(keys.end(), memory.begin(), memory.end());
    keys.insert(keys.end(), drives.begin(), drives.end());
    return keys;
  };
  struct Case {
    const char* why;
    std::string text;
    // The keys of the self-changing lines and no others, in report order.
    std::vector<std::string> keys;
  };
  // Used and Free Space are expected for each drive that has them and for the hard disk totals.
  // The Windows fixture passes an empty environment list, so a shell variable flagged there would
  // fail the case.
  const Case cases[] = {
      {"Windows XP", Fixture(testing::kWindowsReport),
       with({}, {"[Drives] Drive C: Used Space", "[Drives] Drive C: Free Space",
                 "[Drives] Drive H: Used Space", "[Drives] Drive H: Free Space",
                 "[Drives] Hard Disk HDD Used Space", "[Drives] Hard Disk HDD Free Space"})},
      {"Linux", Fixture(testing::kLinuxReport),
       with({"[Environment] PWD", "[Environment] OLDPWD"},
            {"[Drives] Drive /: Used Space", "[Drives] Drive /: Free Space",
             "[Drives] Drive /boot/efi: Used Space", "[Drives] Drive /boot/efi: Free Space",
             "[Drives] Hard Disk HDD Used Space", "[Drives] Hard Disk HDD Free Space"})},
      {"every collector's lines",
       everyLine,
       {"[General] Date", "[General] Time", "[System] Time since reboot",
        "[Resources] Free System Resources", "[Resources] Free GDI Resources",
        "[Resources] Free User Resources", "[Memory] Physical Memory Available",
        "[Memory] Virtual Memory Available", "[Memory] Page File Available",
        "[Drives] Drive C: Used Space", "[Drives] Drive C: Free Space",
        "[Drives] Hard Disk HDD Used Space", "[Drives] Hard Disk HDD Free Space"}},
  };
  // Only flagged lines are collected. A stable line flagged by mistake adds a key and a missed one
  // leaves a gap, so the equality below catches both.
  for (const Case& c : cases) {
    std::vector<std::string> keys;
    for (const ComparedLine& line : ComparedLines(ParseReport(c.text)))
      if (line.selfChanging) keys.push_back(line.key);
    EXPECT_EQ(keys, c.keys) << c.why;
  }
}

// Takes every CR out of the Windows fixture, so the two texts differ in their line ends alone.
// Passing true matters: a clock or memory line parsed differently would otherwise be left out of
// the result and go unnoticed.
TEST(Compare, LineEndsAndSelfAreNoDifference) {
  const std::string windows = Fixture(testing::kWindowsReport);
  std::string lf;
  for (const char ch : windows)
    if (ch != '\r') lf += ch;
  EXPECT_TRUE(CompareReports(ParseReport(windows), ParseReport(lf), true).empty());
}

// The Windows report is the older one and the Linux report the newer. The list is long, so the
// test looks for single lines of each kind instead of spelling it all out.
TEST(Compare, ReportsOfTwoMachinesDifferAlmostEverywhere) {
  const auto differences = CompareReports(ParseReport(Fixture(testing::kWindowsReport)),
                                          ParseReport(Fixture(testing::kLinuxReport)), false);
  // Matches a whole line, prefix included; part of a line does not count.
  const auto has = [&](const std::string& line) {
    return std::find(differences.begin(), differences.end(), line) != differences.end();
  };
  EXPECT_TRUE(has("[General] Computer Name: WS-COMPTA07 -> kestrel"));
  // A drive's header is a line of its own in the comparison, so a drive that only one report has
  // shows up by its header too.
  EXPECT_TRUE(has("- [Drives] Drive A:"));
  EXPECT_TRUE(has("+ [Drives] Drive /boot/efi: File System Type = vfat"));
  EXPECT_TRUE(has("+ [Environment] SHELL=/bin/bash"));
  // Both reports have a Time and the values differ, yet the line must be missing because the
  // comparison ran with false.
  EXPECT_FALSE(has("[General] Time: 14:07:09 -> 11:08:36"));
}

// The decoder handed to ReadSavedReport. It returns the bytes unchanged, so what the tests read
// back is what they put in, including bytes that are not valid UTF-8.
std::string Utf8(std::string_view bytes) { return std::string(bytes); }

// Only reports are compared; a report comes as it was saved or edited.
TEST(Compare, WhatIsAReport) {
  const std::string report = Fixture(testing::kLinuxReport);
  // The same report with the two other line ends: dropping each CR from CRLF leaves LF, and
  // dropping each LF leaves CR.
  std::string lf, cr;
  for (const char ch : report) {
    if (ch != '\r') lf += ch;
    if (ch != '\n') cr += ch;
  }
  // Little-endian UTF-16 made by hand: the byte order mark FF FE, then a zero byte after each
  // character, so "[" becomes 5B 00. That works because the text is plain ASCII. The braces append
  // both characters, the zero included.
  std::string utf16 = "\xFF\xFE";
  for (const char ch : std::string("[General]\r\nApplication = Veyrant\r\n")) utf16 += {ch, '\0'};
  struct Case {
    const char* why;
    std::string bytes;
    // Whether ReadSavedReport should return a document at all.
    bool isReport;
    bool sameLines = true;  // holds the fixture's lines and no others
  };
  // A report is known by its Application line inside [General]; the header alone, or the line
  // under [System], is not enough. The binary case passes its length, 20, because a string built
  // from the pointer alone would end at the first zero byte, and its literal is split since "E"
  // after \x7F would be read as another hex digit. The last case has 100000 open brackets, so the
  // reader must give up without running out of stack.
  const Case cases[] = {
      {"a saved report", report, true},
      {"with Notepad's byte order mark", "\xEF\xBB\xBF" + report, true},
      {"LF line ends", lf, true},
      {"CR line ends", cr, true},
      {"the JSON form", ReportJson(ParseReport(report), false), true},
      {"the JSON form after a byte order mark",
       "\xEF\xBB\xBF" + ReportJson(ParseReport(report), false), true},
      {"text pasted above it", "Here it is:\r\n\r\n" + report, true, false},
      {"an empty file", "", false},
      {"binary garbage",
       std::string("\x7F"
                   "ELF\x02\x01\x01\0\0\0[General]\0",
                   20),
       false},
      {"UTF-16 is not read as text", utf16, false},
      {"a passwd file", "root:x:0:0:root:/root:/bin/bash\nbin:x:1:1::/:/usr/sbin/nologin\n", false},
      {"a header without its application line", "[General]\r\nComputer Name = a\r\n", false},
      {"the application line in another section", "[System]\r\nApplication = Veyrant\r\n", false},
      {"JSON that is no report", "{\"name\": \"x\"}", false},
      {"JSON cut short", ReportJson(ParseReport(report), false).substr(0, 200), false},
      {"JSON nested without end", std::string(100000, '['), false},
  };
  for (const Case& c : cases) {
    const std::optional<ReportDocument> document = ReadSavedReport(c.bytes, Utf8);
    EXPECT_EQ(document.has_value(), c.isReport) << c.why;
    // The document may only be used when there is one, so the rejected inputs stop here. Pasted
    // text adds lines of its own and is exempt from the comparison.
    if (document && c.sameLines) {
      // Compared with true, so the clock and memory lines have to survive the reading as well.
      EXPECT_EQ(CompareReports(ParseReport(report), *document, true), std::vector<std::string>())
          << c.why;
    }
  }
}

// JSON reports are compared by section and label like the text, so what
// changes by itself is left out there too.
TEST(Compare, JsonReportsAsJson) {
  const std::string before = Fixture(testing::kLinuxReport);
  // Two edits to lines that change by themselves and one to a line that does not, so only the user
  // name may be reported.
  const std::string after = Apply(
      before, {{"Time = 11:08:36", "Time = 11:09:02"},
               {"Physical Memory Available = 9 412 Mb", "Physical Memory Available = 9 107 Mb"},
               {"User Name = dana", "User Name = morgan"}});
  // Text to document, document to JSON, and JSON back to a document, as if the user had saved the
  // JSON form.
  const auto old = ReadSavedReport(ReportJson(ParseReport(before), false), Utf8);
  const auto now = ReadSavedReport(ReportJson(ParseReport(after), false), Utf8);
  // Stops the test when either report was not read, since both are dereferenced below.
  ASSERT_TRUE(old && now);
  EXPECT_EQ(CompareReports(*old, *now, false),
            std::vector<std::string>{"[General] User Name: dana -> morgan"});
  // A byte that is not UTF-8 comes back from raw.
  const std::string latin1 =
      Edited(before, "PWD=/home/dana/Projekte/\xC3\x9C", "PWD=/home/dana/Projekte/\xDC");
  // The edit put the single byte DC in place of the two bytes C3 9C, the same letter in Latin-1.
  // On its own DC is not valid UTF-8, so a JSON string cannot carry it as it stands.
  const auto json = ReadSavedReport(ReportJson(ParseReport(latin1), false), Utf8);
  ASSERT_TRUE(json);
  // The literal is split because "b" and "e" are hex digits and would otherwise be taken into the
  // \xDC escape.
  EXPECT_EQ(json->Text().find("PWD=/home/dana/Projekte/\xDC"
                              "bersicht\r\n") != std::string::npos,
            true);
}

// The same differences as one document: each change with its key and the
// values as the reports hold them, additions and removals with their line.
TEST(Compare, DifferencesAsJson) {
  const std::string before = Fixture(testing::kLinuxReport);
  // The new user name is "d\a" with its quotes, which makes the JSON escape both a quote and a
  // backslash. A printer's key includes its number, so renumbering Printer(2) is a removal and an
  // addition, not a change.
  const std::string after =
      Apply(before, {{"User Name = dana", "User Name = \"d\\a\""}, {"Printer(2)", "Printer(3)"}});
  // One decoded file, given as its name, code page and language ID; the fields come out under
  // "decoded" in that order.
  const DecodedFile decoded[] = {{"new.txt", 1252, 1036}};
  const DifferencesDocument document = DifferencesJson(ParseReport(before), ParseReport(after),
                                                       false, "old.txt", "new.txt", decoded);
  // One changed line, one removed and one added.
  EXPECT_EQ(document.count, 3u);
  // The removed line is taken from the text comparison instead of being typed out. Index 0 is the
  // user name and index 1 the removed printer; substr(2) takes off the "- ". An edit that adds an
  // earlier difference would shift the index.
  const std::string removed =
      CompareReports(ParseReport(before), ParseReport(after), false)[1].substr(2);
  // The printer's line is spliced in unescaped, which matches only while the fixture's line holds
  // no quote or backslash.
  EXPECT_EQ(document.json,
            "{\n"
            "  \"old\": \"old.txt\",\n"
            "  \"new\": \"new.txt\",\n"
            "  \"decoded\": [{\"file\": \"new.txt\", \"codePage\": 1252, \"languageId\": 1036}],\n"
            "  \"differences\": [\n"
            "    {\"change\": \"changed\", \"section\": \"General\", \"key\": \"[General] User "
            "Name\", \"old\": \"dana\", \"new\": \"\\\"d\\\\a\\\"\"},\n"
            "    {\"change\": \"removed\", \"section\": \"Printers\", \"key\": \"[Printers] "
            "Printer(2)\", \"line\": \"" +
                removed +
                "\"},\n"
                "    {\"change\": \"added\", \"section\": \"Printers\", \"key\": \"[Printers] "
                "Printer(3)\", \"line\": \"" +
                Edited(removed, "Printer(2)", "Printer(3)") +
                "\"}\n"
                "  ]\n"
                "}\n");
  // Without decoded files the "decoded" member is left out altogether, while "differences" is
  // still there as an empty list.
  const DifferencesDocument none =
      DifferencesJson(ParseReport(before), ParseReport(before), false, "a", "b");
  EXPECT_EQ(none.count, 0u);
  EXPECT_EQ(none.json, "{\n  \"old\": \"a\",\n  \"new\": \"b\",\n  \"differences\": []\n}\n");
}

// Whatever a file holds, the differences print no control character.
TEST(Compare, DifferencesAreSafeForATerminal) {
  struct Case {
    const char* why;
    // The raw text, and what Printable must make of it.
    std::string text, shown;
  };
  // Each offending byte becomes \x and two hex digits. C2 9B is valid UTF-8 but encodes the
  // control U+009B, so both bytes are escaped, while the letter C3 A4 stays. TAB is the one
  // control character let through. A backslash is not doubled, so Windows paths stay readable. The
  // DEL and NUL case gives its length, 4, to keep the zero byte.
  const Case cases[] = {
      {"an escape sequence that retitles the terminal", "a\x1B]0;owned\x07z",
       "a\\x1B]0;owned\\x07z"},
      {"clear screen", "\x1B[2J", "\\x1B[2J"},
      {"a C1 control in UTF-8",
       "a\xC2\x9B"
       "2J",
       "a\\xC2\\x9B2J"},
      {"a byte that is not UTF-8", "caf\xE9", "caf\\xE9"},
      {"DEL and NUL", std::string("a\x7F\0b", 4), "a\\x7F\\x00b"},
      {"TAB and letters stay", "M\xC3\xA4r\tM\xC3\xA4rz", "M\xC3\xA4r\tM\xC3\xA4rz"},
      {"a Windows path stays", "C:\\WINDOWS", "C:\\WINDOWS"},
  };
  for (const Case& c : cases) EXPECT_EQ(Printable(c.text), c.shown) << c.why;
  const std::string before = Fixture(testing::kLinuxReport);
  // Checks that CompareReports escapes the values itself: the ESC byte in the report comes out as
  // the four characters \x1B, without the caller using Printable.
  const auto differences =
      CompareReports(ParseReport(before),
                     ParseReport(Edited(before, "User Name = dana", "User Name = \x1B[2J")), false);
  EXPECT_EQ(differences, std::vector<std::string>{"[General] User Name: dana -> \\x1B[2J"});
}

}  // namespace
}  // namespace veyrant
