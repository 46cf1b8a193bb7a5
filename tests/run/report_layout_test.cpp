// The report's shape: headers, order, empty lines, line ends, the trap.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "collectors/collectors.h"
#include "fake_platform.h"
#include "reading/report_document.h"
#include "rules/text_rules.h"
#include "run/report.h"
#include "run/sections.h"

namespace veyrant {
namespace {

using testing::FakePlatform;

// Every header of the report in its order, those inside a section too,
// written out here once, apart from the section table: the one statement of
// the layout the table is checked against.
constexpr std::string_view kHeaders[] = {
    "[General]", "[System]",    "[Directories]", "[Environment]", "[Region Locale]", "[Months]",
    "[Days]",    "[Resources]", "[CPU]",         "[Memory]",      "[Drives]",        "[Hard Disk]",
    "[Screen]",  "[Sound]",     "[Ports]",       "[Network]",     "[Printers]"};
// The details', after them when asked for.
constexpr std::string_view kDetailHeaders[] = {"[Processor]", "[Graphics]", "[Disks]",
                                               "[Battery]",   "[Machine]",  "[Session]"};

bool IsHeaderLine(const std::string& line) {
  return line.size() > 2 && line.front() == '[' && line.back() == ']';
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(text.substr(start, end - start));
  EXPECT_EQ(start, text.size()) << "the text ends in CR LF";
  return lines;
}

TEST(ReportLayout, EveryHeaderOnceInOrderWithOneEmptyLineBetweenSections) {
  struct Case {
    std::function<void(FakePlatform&)> machine;
    std::string why;
    bool details = false;
  };
  const Case cases[] = {
      {[](FakePlatform&) {}, "a healthy machine"},
      {[](FakePlatform& os) {
         os.answer.GetComputerNameA = testing::Writes("WS01\r\n\r\n[System]");
         os.environment = {"PATH=/bin\n[Printers]", "BASH_FUNC_f%%=() {  echo\r\n}"};
         os.printers = {{"HP\rLaserJet", "drv\n"}};
       },
       "texts with line breaks neither split nor forge a line"},
      {[](FakePlatform&) {}, "with the details, none of them offered", true},
      {[](FakePlatform& os) {
         os.answer.ReadDisks = [] {
           DiskFacts disk;
           disk.device = "/dev/sda\r\n\r\n[Session]";
           disk.model = "M\nodel";
           disk.serial = "\r";
           return std::vector<DiskFacts>{disk};
         };
         os.answer.ReadSession = [] {
           SessionFacts session;
           session.desktop = "GNOME\r\n[Machine]";
           return session;
         };
       },
       "with the details, whose texts forge no line either", true},
  };
  for (const auto& test : cases) {
    FakePlatform os;
    test.machine(os);
    ReportState state;
    const std::string text =
        BuildReport(os, state, [&](const Section& s) { return test.details || InPlainReport(s); });
    const auto lines = Lines(text);
    ASSERT_GE(lines.size(), 2u) << test.why;
    EXPECT_EQ(lines[0], "[General]");
    // The one test that spells the version out: its form, from the project version.
    EXPECT_EQ(lines[1], "Application = Veyrant, Version 1.3.12");

    std::vector<std::string_view> headers;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (!IsHeaderLine(lines[i])) continue;
      headers.emplace_back(lines[i]);
      if (i > 0) {
        EXPECT_EQ(lines[i - 1], "") << lines[i] << " follows an empty line: " << test.why;
      }
    }
    std::vector<std::string_view> expected(std::begin(kHeaders), std::end(kHeaders));
    if (test.details)
      expected.insert(expected.end(), std::begin(kDetailHeaders), std::end(kDetailHeaders));
    EXPECT_EQ(headers, expected) << "every header once, in order, and no other: " << test.why;

    // The text ends with one empty line after the last section's lines.
    EXPECT_EQ(lines.back(), "");
    EXPECT_NE(lines[lines.size() - 2], "");
    // No stray CR or LF inside a line.
    for (const auto& l : lines)
      EXPECT_EQ(l.find_first_of("\r\n"), std::string::npos) << l << ": " << test.why;
  }
}

TEST(ReportLayout, EnvironmentListGivesTheEmptyLineAboveRegionLocale) {
  FakePlatform os;
  os.environment = {"A=1", "B=2", "C=3"};
  ReportState state;
  const std::string text = BuildReport(os, state);
  EXPECT_NE(text.find("[Environment]\r\nA=1\r\nB=2\r\nC=3\r\n\r\n[Region Locale]\r\n"),
            std::string::npos);

  os.environment.clear();
  BuildReport(os, state);
  EXPECT_NE(state.ReportText.find("[Environment]\r\n\r\n[Region Locale]\r\n"), std::string::npos);
}

TEST(ReportLayout, FailingEnvironmentLeavesNoEmptyLineAboveRegionLocale) {
  FakePlatform os;
  os.answer.GetEnvironmentString = [](int32_t n) -> std::string {
    if (n == 2) throw RuntimeError("environment gone");
    return "A=1";
  };
  ReportState state;
  BuildReport(os, state);
  EXPECT_NE(state.ReportText.find("[Environment]\r\nA=1\r\nError Get_Environment\r\n"
                                  "[Region Locale]\r\n"),
            std::string::npos);
}

TEST(ReportLayout, SecondRunRepeatsTheLayoutWithoutTheFirst) {
  FakePlatform os;
  ReportState state;
  const std::string first = BuildReport(os, state);
  const std::string second = BuildReport(os, state);
  EXPECT_EQ(first, second);
  EXPECT_EQ(second.find("[General]", 1), std::string::npos);
}

// A report of chosen sections holds each as the whole report has it, with
// one empty line before each header, and asks nothing for the others.
TEST(ReportLayout, ChosenSectionsAsInTheWholeReportAndNoOtherCollector) {
  FakePlatform whole;
  ReportState state;
  const ReportDocument all = ParseReport(BuildReport(whole, state));
  using Names = std::vector<std::string_view>;
  struct Case {
    Names chosen;
    Names notAsked;  // the fake's calls of the sections left out
  };
  const Case cases[] = {
      {{"General", "CPU"}, {"Printers", "Drives", "GetEnvironmentString"}},
      {{"General", "Region Locale"}, {"GetEnvironmentString", "GetSystemInfo"}},
      {{"General", "Environment", "Region Locale"}, {"Printers"}},
      {{"Directories", "Printers"}, {"GetComputerNameA", "Drives"}},
  };
  for (const Case& c : cases) {
    const auto chosen = [&](std::string_view name) {
      return std::ranges::find(c.chosen, name) != c.chosen.end();
    };
    FakePlatform os;
    const std::string text =
        BuildReport(os, state, [&](const Section& section) { return chosen(section.name); });
    const std::string shown = ::testing::PrintToString(c.chosen);
    EXPECT_EQ(text, SelectSections(all, chosen).Text()) << shown;
    const auto lines = Lines(text);
    for (std::size_t i = 1; i < lines.size(); ++i) {
      if (lines[i].starts_with('[')) {
        EXPECT_EQ(lines[i - 1], "") << lines[i] << " in " << shown;
      }
    }
    for (const std::string_view call : c.notAsked)
      EXPECT_EQ(std::ranges::count(os.calls, call), 0) << call << " in " << shown;
  }
}

// The trap, through a collector of our own.
TEST(CollectorTrap, KeepsWhatWasAppendedAndWritesTheErrorLine) {
  FakePlatform os;
  struct Case {
    std::function<void(Collector&)> body;
    std::string expected;
    std::string why;
  };
  const Case cases[] = {
      {[](Collector&) { throw RuntimeError("x"); }, "Error Get_Test\r\n", "before any line"},
      {[](Collector& c) {
         c.Append("One = 1\r\n");
         throw RuntimeError("x");
       },
       "One = 1\r\nError Get_Test\r\n", "after a line"},
      {[](Collector& c) {
         c.Append("Label = ");
         throw std::out_of_range("x");
       },
       "Label = Error Get_Test\r\n", "after a label: one line, any exception"},
      {[](Collector&) {}, "", "appends nothing"},
  };
  for (const auto& test : cases) {
    ReportState state;
    state.ReportText = "[X]\r\n";
    Collector c{os, state};
    Collect(c, "Get_Test", [&] { test.body(c); });
    EXPECT_EQ(state.ReportText, "[X]\r\n" + test.expected) << test.why;
  }
}

}  // namespace
}  // namespace veyrant
