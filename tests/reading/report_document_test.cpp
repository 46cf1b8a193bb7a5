// Saved reports read back into lines: shapes, sections, groups, round trip.
#include "reading/report_document.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "report_fixtures.h"
#include "run/sections.h"

namespace veyrant {
namespace {

using testing::Fixture;

// Text() has to give back each byte, so the parser must keep the line ends it splits at, including
// a missing last one, and may not bring them to one form. An unchanged report then stays byte for
// byte the same when written out again.
TEST(ReportDocument, GivesBackTheTextItRead) {
  const std::string cases[] = {
      Fixture(testing::kWindowsReport),
      Fixture(testing::kLinuxReport),
      "[General]\nComputer Name = lf-only\n",            // edited on Linux
      "[General]\r\nComputer Name = no-final-line-end",  // cut short
      "stray\r text\r\n\r\n",                            // a CR inside a line stays
  };
  for (const std::string& text : cases) EXPECT_EQ(ParseReport(text).Text(), text);
}

// Each case parses the lines above plus its own line and looks only at the last one. Kind, section
// and group depend on what came before, so the same text can be read differently: "[x]" after an
// environment string is Bare, while a bracketed line after the error that ended the list opens a
// Section.
TEST(ReportDocument, LineShapes) {
  struct Case {
    const char* why;
    std::string before;  // lines above, each with CR LF
    std::string line;
    LineKind kind;
    // The value is compared for Value and Error lines only. For the other kinds it stays empty
    // here and says nothing about what those accessors return.
    std::string section, group, label, value;  // Value() or ErrorName()
  };
  // Leaves the block of drive C: open, so the case's own line decides: with a leading TAB it joins
  // the group "Drive C:", without one it closes the block and its group is empty.
  const std::string drives = "[Drives]\r\nDrive C:\r\n";
  const Case cases[] = {
      {"label and value", "[General]\r\n", "Computer Name = WS01", LineKind::Value, "General", "",
       "Computer Name", "WS01"},
      {"the label's second blank is layout", "[Region Locale]\r\n", "Country Name =  France",
       LineKind::Value, "Region Locale", "", "Country Name", "France"},
      {"an empty value", "[Network]\r\n", "User Domain = ", LineKind::Value, "Network", "",
       "User Domain", ""},
      {"an editor took the trailing blank", "[Network]\r\n", "User Domain =", LineKind::Value,
       "Network", "", "User Domain", ""},
      {"the error right after its label", "[System]\r\n",
       "Operating System = Error Get_OperatingSystem", LineKind::Error, "System", "",
       "Operating System", "Get_OperatingSystem"},
      {"an error line of its own", "[Ports]\r\n", "Error Get_Ports", LineKind::Error, "Ports", "",
       "", "Get_Ports"},
      {"an error name needs a collector", "[Ports]\r\n", "Error Get_", LineKind::Bare, "Ports", "",
       "", ""},
      {"an environment value may hold \" = \"", "[Environment]\r\n", "PS1=a = b", LineKind::Bare,
       "Environment", "", "", ""},
      {"a value's own line break is no header", "[Environment]\r\nINI=a\r\n", "[x]", LineKind::Bare,
       "Environment", "", "", ""},
      {"the error of the environment list ends it", "[Environment]\r\nError Get_Environment\r\n",
       "[Region Locale]", LineKind::Section, "Region Locale", "", "", ""},
      {"a port line", "[Ports]\r\n", "LPT1:\tPort local\t(Write Type)", LineKind::Bare, "Ports", "",
       "", ""},
      {"a sub-header stays in its section", "[Region Locale]\r\n", "[Months]", LineKind::SubHeader,
       "Region Locale", "", "", ""},
      {"a month", "[Region Locale]\r\n[Months]\r\n", "janv.\tjanvier", LineKind::Bare,
       "Region Locale", "Months", "", ""},
      {"a month without either name", "[Region Locale]\r\n[Days]\r\n", "\t", LineKind::Bare,
       "Region Locale", "Days", "", ""},
      {"a drive opens a block", "[Drives]\r\n", "Drive /media/dana/KINGSTON:", LineKind::Block,
       "Drives", "", "", ""},
      {"a TAB line belongs to its drive", drives, "\tTotal Space =  40 960 Mb", LineKind::Value,
       "Drives", "Drive C:", "Total Space", "40 960 Mb"},
      {"a drive that is not ready", drives, "\tDrive is not ready", LineKind::Bare, "Drives",
       "Drive C:", "", ""},
      {"a line without TAB ends the block", drives + "\tDrive Type = Hard Disk\r\n",
       "Error Get_DriveInfo", LineKind::Error, "Drives", "", "", "Get_DriveInfo"},
      {"the totals", drives + "\r\n[Hard Disk]\r\n", "HDD Total Size =  40 960 Mb", LineKind::Value,
       "Drives", "Hard Disk", "HDD Total Size", "40 960 Mb"},
      {"a section the program does not know yet", "[General]\r\n[Battery]\r\n", "Charge = 80%",
       LineKind::Value, "Battery", "", "Charge", "80%"},
      {"a line above every header", "", "free text", LineKind::Bare, "", "", "", ""},
      {"the printer line", "[Printers]\r\n", "Printer(1) = A  (B)", LineKind::Value, "Printers", "",
       "Printer(1)", "A  (B)"},
  };
  for (const Case& c : cases) {
    // The added CR LF closes the case's line without starting an empty one after it, so
    // lines.back() is the line under test.
    const ReportDocument document = ParseReport(c.before + c.line + "\r\n");
    // An assertion that stops the test, since back() on an empty list is undefined.
    ASSERT_FALSE(document.lines.empty()) << c.why;
    const ReportLine& line = document.lines.back();
    EXPECT_EQ(line.text, c.line) << c.why;
    EXPECT_EQ(line.kind, c.kind) << c.why;
    EXPECT_EQ(line.section, c.section) << c.why;
    EXPECT_EQ(line.group, c.group) << c.why;
    EXPECT_EQ(line.label, c.label) << c.why;
    // An error may stand behind a label or alone: "Operating System = Error Get_OperatingSystem"
    // keeps its label, "Error Get_Ports" has none. Both give the collector's name without the word
    // Error.
    if (c.kind == LineKind::Error) {
      EXPECT_EQ(line.ErrorName(), c.value) << c.why;
    }
    if (c.kind == LineKind::Value) {
      EXPECT_EQ(line.Value(), c.value) << c.why;
    }
  }
}

// Data() also answers for lines that have no label, unlike the Value() checks above. From
// "HOME=/home/dana" it takes the part after the equals sign, from a drive header the name with its
// colon, and from a port line everything. Headers and errors give an empty string because their
// words are the program's own.
TEST(ReportDocument, DataIsWhatTheMachineReturned) {
  struct Case {
    const char* why;
    std::string text;
    std::string data;
  };
  const Case cases[] = {
      {"a value", "[General]\r\nUser Name = dana\r\n", "dana"},
      {"an environment string's value, not its name", "[Environment]\r\nHOME=/home/dana\r\n",
       "/home/dana"},
      {"a drive's name", "[Drives]\r\nDrive /media/dana:\r\n", "/media/dana:"},
      {"a whole port line", "[Ports]\r\nipp://h/p\tq\t(Net Attached Type)\r\n",
       "ipp://h/p\tq\t(Net Attached Type)"},
      {"nothing of a header", "[General]\r\n", ""},
      {"nothing of an error", "[System]\r\nOperating System = Error Get_OperatingSystem\r\n", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseReport(c.text).lines.back().Data(), c.data) << c.why;
}

// Saved reports keep the sections of their day: each header of the fixtures
// is read as a section of the table, in its order, or as a header the table
// has inside the section it stands in.
TEST(ReportDocument, FixturesHeadersAreReadAsTheSectionTableHasThem) {
  const std::vector<Section>& table = ReportSections();
  for (const char* name : {testing::kWindowsReport, testing::kLinuxReport}) {
    // Moves only forward through the table. It also names the section that the sub-headers below
    // are looked up in, so it must outlive each turn of the loop.
    auto section = table.begin();
    int headers = 0;
    for (const ReportLine& line : ParseReport(Fixture(name)).lines) {
      // Takes any line with a leading bracket, whatever kind the parser gave it. A header misread
      // as Bare therefore fails the SubHeader check below instead of being passed over.
      if (!line.text.starts_with('[')) continue;
      ++headers;
      if (line.kind == LineKind::Section) {
        // The search starts at the section found last, not at the beginning of the table. A header
        // that belongs earlier is then not found and the search ends at table.end(), which is how
        // a wrong order shows.
        section = std::find_if(section, table.end(),
                               [&](const Section& s) { return s.name == line.section; });
        // Must stop the test: the sub-header check dereferences this iterator, and the next search
        // would start from the end.
        ASSERT_NE(section, table.end()) << name << ": " << line.text << " out of the table's order";
        continue;
      }
      ASSERT_EQ(line.kind, LineKind::SubHeader) << name << ": " << line.text;
      // Takes off the brackets, since the table holds bare names: "[Months]" has 8 characters, and
      // 6 from position 1 give "Months".
      const std::string_view inner = line.text.substr(1, line.text.size() - 2);
      EXPECT_NE(std::ranges::find(section->innerHeaders, inner), section->innerHeaders.end())
          << name << ": " << line.text << " in [" << section->name << "]";
    }
    // The loop checks only the headers it meets, so a fixture that lost some, or came back empty,
    // would pass without this count.
    EXPECT_EQ(headers, 17) << name << ": fourteen sections and three headers inside them";
  }
}

// Whether a CR ends a line depends on the rest of the text. With no LF anywhere, "[General]\rA =
// 1\r" splits at each CR; once LF ends the lines, the CR in "A = 1\r2" is content.
TEST(ReportDocument, LineEnds) {
  struct Case {
    const char* why;
    std::string text;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"CR LF", "[General]\r\nA = 1\r\n", {"[General]", "A = 1"}},
      {"LF", "[General]\nA = 1\n", {"[General]", "A = 1"}},
      {"CR alone, as old Mac editors wrote", "[General]\rA = 1\r", {"[General]", "A = 1"}},
      {"a CR inside an LF text stays in its line",
       "[General]\nA = 1\r2\n",
       {"[General]", "A = 1\r2"}},
      {"no end on the last line", "[General]\rA = 1", {"[General]", "A = 1"}},
  };
  for (const Case& c : cases) {
    const ReportDocument document = ParseReport(c.text);
    std::vector<std::string> lines;
    for (const ReportLine& line : document.lines) lines.emplace_back(line.text);
    EXPECT_EQ(lines, c.lines) << c.why;
    // The lines compared above carry no line ends, so only this check shows that the document
    // still knows which ones it read.
    EXPECT_EQ(document.Text(), c.text) << c.why;
  }
}

// The sign of a report is a line labelled Application inside [General], written with blanks around
// the equals sign. The same line under [System] or above every header does not count, and neither
// does "Application=x". The value may be empty.
TEST(ReportDocument, WhatIsAReport) {
  struct Case {
    const char* why;
    std::string text;
    bool report;
  };
  const Case cases[] = {
      {"the application line in [General]", "[General]\r\nApplication = Veyrant\r\n", true},
      {"an editor took its trailing blank", "[General]\r\nApplication =\r\n", true},
      {"no [General]", "Application = Veyrant\r\n", false},
      {"[General] without it", "[General]\r\nDate = 1\r\n\r\n[System]\r\nApplication = x\r\n",
       false},
      {"an ini file", "[General]\r\nApplication=x\r\n", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsReport(ParseReport(c.text)), c.report) << c.why;
}

}  // namespace
}  // namespace veyrant
