// One view of many reports: what differs, how often, and on which machines.
#include "reading/summary.h"

#include <gtest/gtest.h>

#include <sstream>

#include "app/headless.h"
#include "fake_platform.h"
#include "reading/json.h"
#include "report_fixtures.h"

namespace veyrant {
namespace {

using testing::Edited;
using testing::Fixture;
using testing::Machine;

// Each differing line as "key: value xcount [machines] | ...".
std::vector<std::string> Lines(const std::vector<std::string>& texts, bool all = false) {
  SummaryBuilder builder;
  // File names count from 1, so texts[0] becomes r1.txt. They show up in the expected lines when
  // computer names cannot tell the machines apart.
  for (std::size_t i = 0; i < texts.size(); ++i)
    builder.Add(ParseReport(texts[i]), "r" + std::to_string(i + 1) + ".txt");
  const Summary summary = builder.Finish(all);
  std::vector<std::string> lines;
  for (const SummaryLine& line : summary.differences) {
    std::string shown = line.key + ":";
    for (const SummaryValue& v : line.values) {
      // A value that is not set means that the report has no such line, which differs from a line
      // whose value is empty. The count is the number of machines that share the value.
      shown += " " + v.value.value_or("(no line)") + " x" + std::to_string(v.machines.size());
      // An unnamed value shows its count alone; its machines are still in the list, only not
      // printed.
      if (!v.named) continue;
      shown += " [";
      // A value holds positions in summary.machines, not names, so the names have to be looked up
      // in the same Summary.
      for (std::size_t m = 0; m < v.machines.size(); ++m)
        shown += (m > 0 ? "," : "") + summary.machines[v.machines[m]];
      shown += "]";
    }
    lines.push_back(shown);
  }
  return lines;
}

// The first value goes unnamed only when it is more common than the rest. With 15 890 Mb on a and
// c and 31 780 Mb on b, the first shows x2 without names and the second x1 [b]. When each value
// occurs once, as with the computer names, there is no majority and all are named, in the order of
// the reports.
TEST(Summary, NamesWhatDiffersAndTheMachinesOfTheRarerValues) {
  struct Case {
    const char* why;
    std::vector<std::string> reports;
    bool all;
    std::vector<std::string> expected;
  };
  const std::string memory = "Physical Memory Total = 15 890 Mb";
  const std::string time = "Time = 11:08:36";
  // Includes its CR LF, unlike the two strings above: replacing it with nothing takes out the
  // whole line, which the summary then reports as "(no line)".
  const std::string printer = "Printer(2) = Etage2_Farbe  (Generic CUPS-PDF Printer)\r\n";
  // Names are chosen for the whole summary. When two reports share a computer name, file names
  // stand in, as in the last two cases, and Computer Name itself is not listed because it agrees.
  const Case cases[] = {
      {"one machine alone agrees with itself", {Machine("kestrel")}, false, {}},
      {"the most common value goes first, unnamed",
       {Machine("a"), Machine("b", memory, "Physical Memory Total = 31 780 Mb"), Machine("c")},
       false,
       {"[General] Computer Name: a x1 [a] b x1 [b] c x1 [c]",
        "[Memory] Physical Memory Total: 15 890 Mb x2 31 780 Mb x1 [b]"}},
      {"what changes by itself is left out",
       {Machine("a"), Machine("b", time, "Time = 14:00:00")},
       false,
       {"[General] Computer Name: a x1 [a] b x1 [b]"}},
      {"the variables a shell sets for each process change by themselves too",
       {Machine("a", "LOGNAME=", "_=/usr/bin/a\r\nSHLVL=1\r\nLOGNAME="),
        Machine("b", "LOGNAME=", "_=/usr/bin/b\r\nSHLVL=2\r\nLOGNAME="),
        Machine("c", "PWD=/home/dana/", "PWD=/srv/")},
       false,
       {"[General] Computer Name: a x1 [a] b x1 [b] c x1 [c]"}},
      {"unless all is asked for",
       {Machine("a"), Machine("b", time, "Time = 14:00:00")},
       true,
       {"[General] Time: 11:08:36 x1 [a] 14:00:00 x1 [b]",
        "[General] Computer Name: a x1 [a] b x1 [b]"}},
      {"a line some reports lack",
       {Machine("a"), Machine("b"), Machine("c", printer, "")},
       false,
       {"[General] Computer Name: a x1 [a] b x1 [b] c x1 [c]",
        "[Printers] Printer(2): Etage2_Farbe  (Generic CUPS-PDF Printer) x2 (no line) x1 [c]"}},
      {"redacted names: the file names stand in",
       {Machine("<computer>"), Machine("<computer>", memory, "Physical Memory Total = 1 Mb")},
       false,
       {"[Memory] Physical Memory Total: 15 890 Mb x1 [r1.txt] 1 Mb x1 [r2.txt]"}},
      {"one name twice: the file names tell them apart",
       {Machine("a"), Machine("a"), Machine("a", memory, "Physical Memory Total = 1 Mb")},
       false,
       {"[Memory] Physical Memory Total: 15 890 Mb x2 1 Mb x1 [r3.txt]"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Lines(c.reports, c.all), c.expected) << c.why;
}

// Past a handful of values a key's values are found by hash, and a value's
// machines stop being one run once another value stands between them.
TEST(Summary, ManyValuesAndInterleavedMachines) {
  std::vector<std::string> reports;
  for (int i = 0; i < 12; ++i) {
    // Machines 0, 4 and 8 share dana and the other nine each have a user of their own, which makes
    // ten values. Dana's machines are never neighbours, so they cannot be stored as one unbroken
    // run.
    const std::string user = i % 4 == 0 ? "dana" : "u" + std::to_string(i);
    reports.push_back(Machine("m" + std::to_string(i), "User Name = dana", "User Name = " + user));
  }
  // A line twice in one report is a second key, as --compare names it.
  reports[5] = Edited(reports[5], "Printer(1)", "Printer(2) = Extra  (HP)\r\nPrinter(1)");
  const auto lines = Lines(reports);
  // The four are Computer Name, User Name and the two Printer(2) keys. The lines are read by
  // position below, so a wrong count has to stop the test first.
  ASSERT_EQ(lines.size(), 4U);
  // Values with equal counts keep the order in which the reports brought them: u9 comes before
  // u10, where sorting by text would put u10 before u2.
  EXPECT_EQ(lines[1],
            "[General] User Name: dana x3 u1 x1 [m1] u2 x1 [m2] u3 x1 [m3] u5 x1 [m5] u6 x1 [m6] "
            "u7 x1 [m7] u9 x1 [m9] u10 x1 [m10] u11 x1 [m11]");
  // The second goes after the line before it in the report that has it.
  EXPECT_EQ(lines[2],
            "[Printers] Printer(2) #2: (no line) x11 Etage2_Farbe  (Generic CUPS-PDF Printer) x1 "
            "[m5]");
  // Keys are numbered in the order of the lines within a report. In m5 the inserted Extra line
  // comes first and takes the plain key, so that machine's usual printer moves to "#2", a key the
  // other eleven lack.
  EXPECT_EQ(lines[3],
            "[Printers] Printer(2): Etage2_Farbe  (Generic CUPS-PDF Printer) x11 Extra  (HP) x1 "
            "[m5]");
  // The counterpart to the case above: here dana's three machines come one after another, and the
  // result must read the same.
  EXPECT_EQ(Lines({reports[0], reports[4], reports[8], reports[1]}).back(),
            "[General] User Name: dana x3 u1 x1 [m1]");
}

TEST(Summary, MixedPlatformsKeepTheReportOrder) {
  // Windows and Linux: nearly every line differs, and the lines only one
  // platform has stand where that platform's report has them.
  const auto lines = Lines({Fixture(testing::kWindowsReport), Machine("kestrel")});
  // Shows that the two platforms really give a long list, without which the order checks below
  // would mean little.
  ASSERT_GT(lines.size(), 20U);
  std::vector<std::string> keys;
  keys.reserve(lines.size());
  // Cuts at the first colon, the one Lines() puts after the key, so that only the key is left.
  for (const std::string& line : lines) keys.push_back(line.substr(0, line.find(':')));
  // A key that is not there gets keys.size(), which is past every real position. EXPECT_LT
  // therefore holds only when its left key is in the list.
  const auto at = [&](const std::string& key) {
    return std::find(keys.begin(), keys.end(), key) - keys.begin();
  };
  EXPECT_LT(at("[General] Computer Name"), at("[System] Operating System"));
  EXPECT_LT(at("[System] Operating System"), at("[Printers]"));
  EXPECT_LT(at("[Memory] Physical Memory Total"), at("[Network] IP Host Name"));
  EXPECT_NE(at("[Memory] Physical Memory Total"), static_cast<long>(keys.size()));
}

// Text and JSON are made from one Summary and compared in full, so spacing and member order are
// part of what is tested. The majority value keeps its count in both but has no machine list: dana
// shows 2 and nothing more.
TEST(Summary, TextAndJson) {
  SummaryBuilder builder;
  builder.Add(ParseReport(Machine("a")), "a.txt");
  builder.Add(ParseReport(Machine("b", "User Name = dana", "User Name = \x1b]0;x\a")), "b.txt");
  builder.Add(ParseReport(Machine("c")), "c.txt");
  const Summary summary = builder.Finish(false);
  EXPECT_EQ(SummaryText(summary),
            "3 reports, 2 lines differ\n"
            "[General] Computer Name\n"
            "  1  a  [a]\n"
            "  1  b  [b]\n"
            "  1  c  [c]\n"
            "[General] User Name\n"
            "  2  dana\n"
            "  1  \\x1B]0;x\\x07  [b]\n");
  EXPECT_EQ(SummaryJson(summary),
            "{\n  \"reports\": 3,\n  \"machines\": [\"a\", \"b\", \"c\"],\n  \"differences\": [\n"
            "    {\"section\": \"General\", \"key\": \"[General] Computer Name\", \"values\": [\n"
            "      {\"value\": \"a\", \"count\": 1, \"machines\": [\"a\"]},\n"
            "      {\"value\": \"b\", \"count\": 1, \"machines\": [\"b\"]},\n"
            "      {\"value\": \"c\", \"count\": 1, \"machines\": [\"c\"]}]},\n"
            "    {\"section\": \"General\", \"key\": \"[General] User Name\", \"values\": [\n"
            "      {\"value\": \"dana\", \"count\": 2},\n"
            "      {\"value\": \"\\u001b]0;x\\u0007\", \"count\": 1, \"machines\": [\"b\"]}]}\n"
            "  ]\n}\n");
  // A line that is its own key is there or not; a value line is empty or not.
  SummaryBuilder lines;
  lines.Add(ParseReport(Machine("a")), "a.txt");
  // All three reports are from machine a, so the file names identify them. This one alone has a
  // domain, which leaves the empty value as the majority with 2.
  lines.Add(ParseReport(Machine("a", "User Domain = ", "User Domain = CORP")), "b.txt");
  // Removes the error line but keeps its header. Such a line has no label and is its own key, so
  // the summary can only say that it is present or not.
  lines.Add(ParseReport(Machine("a", "[Resources]\r\nError Get_FreeResources", "[Resources]")),
            "c.txt");
  EXPECT_EQ(SummaryText(lines.Finish(false)),
            "3 reports, 2 lines differ\n"
            "[Resources] Error Get_FreeResources\n"
            "  2  (present)\n"
            "  1  (no line)  [c.txt]\n"
            "[Network] User Domain\n"
            "  2  (empty)\n"
            "  1  CORP  [b.txt]\n");
  SummaryBuilder same;
  same.Add(ParseReport(Machine("a")), "a.txt");
  // Finish is called twice on this builder, here and for the JSON, so it must leave the collected
  // reports in place.
  EXPECT_EQ(SummaryText(same.Finish(false)), "1 reports, all agree\n");
  EXPECT_EQ(SummaryJson(same.Finish(false)),
            "{\n  \"reports\": 1,\n  \"machines\": [\"a\"],\n  \"differences\": []\n}\n");
}

// A report read in its own code page says so after the count line.
TEST(Summary, NamesTheFilesReadInAnotherCodePage) {
  SummaryBuilder one;
  one.Add(ParseReport(Machine("a")), "a.txt");
  const DecodedFile decoded[] = {{"a\x1B.txt", 1252, 1036}};
  EXPECT_EQ(SummaryText(one.Finish(false), decoded),
            "1 reports, all agree\n"
            "# \"a\\x1B.txt\": a Windows report, read in code page 1252 (its Language ID 1036)\n");
  EXPECT_EQ(
      SummaryJson(one.Finish(false), decoded),
      "{\n  \"reports\": 1,\n  \"decoded\": [{\"file\": \"a\\u001b.txt\", \"codePage\": 1252, "
      "\"languageId\": 1036}],\n  \"machines\": [\"a\"],\n  \"differences\": []\n}\n");
}

TEST(Headless, SummaryExitsWithWhetherTheReportsAgree) {
  testing::FakePlatform os;
  os.files["a.txt"] = Machine("a");
  // The same machine at another time, saved as JSON. Time is left out unless --all is given, so
  // this file agrees with a.txt, and the case also shows that both formats can be mixed in one
  // run.
  os.files["a.json"] =
      ReportJson(ParseReport(Machine("a", "Time = 11:08:36", "Time = 12:00:00")), false);
  os.files["b.txt"] = Machine("b");
  // Readable, and it has a [General] header, but no Application line: it is refused for its
  // content, while gone.txt fails on opening.
  os.files["notes.txt"] = "[General]\r\nNo application line\r\n";
  os.failingFiles["gone.txt"] = "No such file or directory";
  struct Case {
    const char* why;
    std::vector<std::string> args;
    int exit;
    std::string err;
  };
  const Case cases[] = {
      {"text and JSON of one machine agree", {"--summary", "a.txt", "a.json"}, kExitOk, ""},
      {"two machines differ",
       {"--summary", "a.txt", "b.txt", "--format", "json"},
       kExitDiffers,
       ""},
      {"every unreadable file is named",
       {"--summary", "notes.txt", "a.txt", "gone.txt"},
       kExitUnreadable,
       "veyrant: Cannot summarize \"notes.txt\": not a report\n"
       "veyrant: Cannot open \"gone.txt\": No such file or directory\n"},
  };
  // The exit code tells agreement, difference and unreadable input apart. Reading goes on after a
  // bad file, so the messages for notes.txt and gone.txt both appear, in the order of the
  // arguments.
  for (const Case& c : cases) {
    std::ostringstream out, err;
    EXPECT_EQ(RunHeadless(ParseCommandLine(c.args), os, out, err), c.exit) << c.why;
    EXPECT_EQ(err.str(), c.err) << c.why;
    // One unreadable file holds back the whole summary, though a.txt could be read: output on the
    // remaining files would look complete.
    if (c.exit == kExitUnreadable) {
      EXPECT_EQ(out.str(), "") << c.why;
    }
  }
}

// Options may stand between the files without ending the list. A wrong combination is reported as
// the Usage mode, and the file list is then not compared.
TEST(CommandLine, Summary) {
  struct Case {
    const char* why;
    std::vector<std::string> args;
    bool usage;
    std::vector<std::string> files;
  };
  const Case cases[] = {
      {"files after the option", {"--summary", "a", "b", "c"}, false, {"a", "b", "c"}},
      {"its options between the files",
       {"--summary", "a", "--all", "b", "--format=json"},
       false,
       {"a", "b"}},
      {"no file", {"--summary", "--all"}, true, {}},
      {"redaction is for a report", {"--summary", "a", "--redact"}, true, {}},
      {"one mode at a time", {"--summary", "a", "--compare", "a", "b"}, true, {}},
  };
  for (const Case& c : cases) {
    const CommandLine command = ParseCommandLine(c.args);
    EXPECT_EQ(command.mode == CommandLine::Mode::Usage, c.usage) << c.why;
    if (!c.usage) {
      EXPECT_EQ(command.summaryFiles, c.files) << c.why;
    }
  }
}

}  // namespace
}  // namespace veyrant
