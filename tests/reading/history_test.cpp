// One machine over time: reports ordered by their own Date and Time, and
// what changed from each to the next.
#include "reading/history.h"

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

// Puts the reports of a machine in time order and lists what changed from each to the next.
// ReportMoment reads a report's Date and Time by the format pictures in the same report; Histories
// groups the summary's reports by machine and orders them by that moment, and HistoryText and
// HistoryJson print the result. The last test goes through the command line, where RunHeadless
// reads the files from a fake platform. A report whose date cannot be read is kept, after the
// dated ones.
TEST(History, ReadsEachReportsDateAndTimeByItsOwnPictures) {
  struct Case {
    const char* why;
    std::string date, time, dateFormat, timeFormat;
    // The moment in ISO form, or none when the text does not fit its picture.
    std::optional<std::string> moment;
    std::string december = "Dez\tDezember";  // the [Months] line
  };
  // Two-digit years turn at 50: 49 is 2049 and 50 is 1950. With a designator, 02 PM is hour 14 and
  // 12 am is hour 0. Text in single quotes must appear as it stands, and a picture without seconds
  // gives 00. The date has to exist: 2024 has a 29 February, but 2100 is divisible by 100 and not
  // by 400, so it has none. Text left over after the picture makes the whole date unreadable.
  const Case cases[] = {
      {"German", "22.12.2026", "11:08:36", "dd.MM.yyyy", "HH:mm:ss", "2026-12-22T11:08:36"},
      {"French", "05/03/2003", "14:07:09", "dd/MM/yyyy", "HH:mm:ss", "2003-03-05T14:07:09"},
      {"American, after noon", "12/22/2026", "02:08:36 PM", "MM/dd/yyyy", "hh:mm:ss tt",
       "2026-12-22T14:08:36"},
      {"twelve at night is the day's first hour", "1/2/26", "12:08:36 am", "M/d/yy", "h:mm:ss tt",
       "2026-01-02T00:08:36"},
      {"two-digit years up to 2049", "01.01.49", "0:00:00", "dd.MM.yy", "H:mm:ss",
       "2049-01-01T00:00:00"},
      {"and from 1950", "01.01.50", "0:00:00", "dd.MM.yy", "H:mm:ss", "1950-01-01T00:00:00"},
      {"ISO", "2024-02-29", "23:59:59", "yyyy-MM-dd", "HH:mm:ss", "2024-02-29T23:59:59"},
      {"month and day names, quoted text", "Montag, 22. Dezember 2026", "11.08 Uhr",
       "dddd', 'd'. 'MMMM yyyy", "HH.mm' Uhr'", "2026-12-22T11:08:00"},
      {"abbreviated month with its dot", "22 déc. 2026", "11:08:36", "dd MMM yyyy", "HH:mm:ss",
       "2026-12-22T11:08:36", "déc.\tdécembre"},
      {"a designator first, CJK text between fields", "2026年12月22日", "午後 2:08:36",
       "yyyy'年'M'月'd'日'", "tt h:mm:ss", "2026-12-22T14:08:36"},
      {"a narrow no-break space before the designator", "12/22/2026", "2:08:36\u202fPM",
       "MM/dd/yyyy", "h:mm:ss tt", "2026-12-22T14:08:36"},
      {"no 31 February", "31.02.2026", "11:08:36", "dd.MM.yyyy", "HH:mm:ss", std::nullopt},
      {"no 29 February in 2100", "29.02.2100", "11:08:36", "dd.MM.yyyy", "HH:mm:ss", std::nullopt},
      {"a date of another picture", "2026-12-22", "11:08:36", "dd.MM.yyyy", "HH:mm:ss",
       std::nullopt},
      {"text left over", "22.12.2026 x", "11:08:36", "dd.MM.yyyy", "HH:mm:ss", std::nullopt},
      {"an hour past the day", "22.12.2026", "24:00:00", "dd.MM.yyyy", "HH:mm:ss", std::nullopt},
      {"a designator not known", "12/22/2026", "02:08:36 nachm.", "MM/dd/yyyy", "hh:mm:ss tt",
       std::nullopt},
      {"no picture", "22.12.2026", "11:08:36", "", "HH:mm:ss", std::nullopt},
      {"no date", "", "11:08:36", "dd.MM.yyyy", "HH:mm:ss", std::nullopt},
  };
  // One object serves all cases. The loop sets all five things that vary each time, so nothing
  // carries over from the case before.
  ReportFacts facts;
  for (const Case& c : cases) {
    // The months count from 0, so 11 is December. The line holds the short name, a tab and the
    // full name, for the pictures MMM and MMMM.
    facts.months[11] = c.december;
    facts.date = c.date;
    facts.time = c.time;
    facts.dateFormat = c.dateFormat;
    facts.timeFormat = c.timeFormat;
    const auto moment = ReportMoment(facts);
    // Compared as text, so that a failure prints a readable date; an unread moment stays nullopt
    // and equals only a case that expects none.
    EXPECT_EQ(moment ? std::optional(IsoMoment(*moment)) : std::nullopt, c.moment) << c.why;
  }
}

// The Linux fixture as machine `name` on the given day, with an edit.
std::string Kestrel(const std::string& date, const std::string& from = "",
                    const std::string& to = "") {
  std::string text = Edited(Fixture(testing::kLinuxReport), "Date = 22.12.2026", "Date = " + date);
  // An empty "from" means that only the date is changed. Otherwise the edit is made on the text
  // that already has the new date.
  return from.empty() ? text : Edited(text, from, to);
}

// Adds the files in the order given, which the tests choose to differ from the time order.
Summary Summarized(const std::vector<std::pair<std::string, std::string>>& files) {
  SummaryBuilder builder;
  for (const auto& [name, text] : files) builder.Add(ParseReport(text), name);
  return builder.Finish(false);
}

TEST(History, InTimeOrderWithWhatChangedAtEachStep) {
  const std::string memory = "Physical Memory Total = 15 890 Mb";
  const std::string printer = "Printer(2) = Etage2_Farbe  (Generic CUPS-PDF Printer)\r\n";
  // Given out of order on purpose. march.txt has the fixture's memory again but lacks the second
  // printer; unread.txt lacks it as well and has a day that does not exist.
  const Summary summary = Summarized({
      {"march.txt", Kestrel("01.03.2027", printer, "")},
      {"unread.txt", Kestrel("31.02.2027", printer, "")},
      {"december.txt", Kestrel("22.12.2026")},
      {"other.txt",
       Edited(Kestrel("01.01.2027"), "Computer Name = kestrel", "Computer Name = wren")},
      {"january.txt", Kestrel("05.01.2027", memory, "Physical Memory Total = 31 780 Mb")},
      {"redacted.txt",
       Edited(Kestrel("01.01.2027"), "Computer Name = kestrel", "Computer Name = <computer>")},
  });
  const std::vector<MachineHistory> histories = Histories(summary, false);
  // A history needs at least two reports of one name. The placeholder <computer> is not taken for
  // kestrel, so that report does not join the others.
  ASSERT_EQ(histories.size(), 1U) << "wren and the redacted report stand alone";
  // Each report is compared with the one just before it, not with the first. The memory therefore
  // changes twice, up in January and back in March. unread.txt equals march.txt but for the date,
  // so nothing is listed under it.
  EXPECT_EQ(HistoryText(summary, histories),
            "kestrel: 4 reports in time order\n"
            "  22.12.2026 11:08:36  december.txt\n"
            "  05.01.2027 11:08:36  january.txt\n"
            "    [Memory] Physical Memory Total: 15 890 Mb -> 31 780 Mb\n"
            "  01.03.2027 11:08:36  march.txt\n"
            "    [Memory] Physical Memory Total: 31 780 Mb -> 15 890 Mb\n"
            "    - [Printers] Printer(2): Etage2_Farbe  (Generic CUPS-PDF Printer)\n"
            "  31.02.2027 11:08:36  unread.txt  (its Date and Time do not fit its Date Format and "
            "Time Format: listed after the dated reports)\n");
  // The same history as JSON: "at" is null for the report whose date does not fit, "after" is null
  // for a line that is gone, and "changes" is an empty list where nothing changed.
  EXPECT_EQ(
      HistoryJson(summary, histories[0]),
      "{\"machine\": \"kestrel\", \"reports\": [\n"
      "  {\"file\": \"december.txt\", \"date\": \"22.12.2026\", \"time\": \"11:08:36\", "
      "\"at\": \"2026-12-22T11:08:36\", \"changes\": []},\n"
      "  {\"file\": \"january.txt\", \"date\": \"05.01.2027\", \"time\": \"11:08:36\", "
      "\"at\": \"2027-01-05T11:08:36\", \"changes\": [\n"
      "    {\"key\": \"[Memory] Physical Memory Total\", \"before\": \"15 890 Mb\", "
      "\"after\": \"31 780 Mb\"}]},\n"
      "  {\"file\": \"march.txt\", \"date\": \"01.03.2027\", \"time\": \"11:08:36\", "
      "\"at\": \"2027-03-01T11:08:36\", \"changes\": [\n"
      "    {\"key\": \"[Memory] Physical Memory Total\", \"before\": \"31 780 Mb\", "
      "\"after\": \"15 890 Mb\"},\n"
      "    {\"key\": \"[Printers] Printer(2)\", \"before\": \"Etage2_Farbe  (Generic CUPS-PDF "
      "Printer)\", \"after\": null}]},\n"
      "  {\"file\": \"unread.txt\", \"date\": \"31.02.2027\", \"time\": \"11:08:36\", "
      "\"at\": null, \"changes\": []}]}");
  // As one machine, whatever the names; a line that is its own key comes and goes.
  const Summary renamed = Summarized({
      {"b.txt", Edited(Kestrel("02.01.2027"), "[Resources]\r\nError Get_FreeResources\r\n",
                       "[Resources]\r\n")},
      {"a.txt", Edited(Kestrel("01.01.2027"), "Computer Name = kestrel", "Computer Name = old")},
  });
  // True puts all reports into one history, and the differing name becomes a change like any
  // other. The error line has no label, so the whole line is its key and is printed without a
  // value.
  EXPECT_EQ(HistoryText(renamed, Histories(renamed, true)),
            "kestrel: 2 reports in time order\n"
            "  01.01.2027 11:08:36  a.txt\n"
            "  02.01.2027 11:08:36  b.txt\n"
            "    [General] Computer Name: old -> kestrel\n"
            "    - [Resources] Error Get_FreeResources\n");
  // One report alone has nothing to be compared with and gives no history.
  EXPECT_TRUE(Histories(Summarized({{"a.txt", Kestrel("01.01.2027")}}), false).empty());
}

TEST(Headless, HistoryAndTheSummarysHistories) {
  testing::FakePlatform os;
  // The fake platform's files, by path. Two share the name kestrel but lie in different folders,
  // and one is JSON, so text and JSON are mixed in one history.
  os.files["2027-01/kestrel.txt"] = Kestrel("05.01.2027", "User Name = dana", "User Name = root");
  os.files["2026-12/kestrel.json"] = ReportJson(ParseReport(Kestrel("22.12.2026")), false);
  os.files["again.txt"] = Kestrel("23.12.2026");
  struct Case {
    const char* why;
    std::vector<std::string> args;
    // kExitDiffers when something changed between the reports, kExitOk when only self-changing
    // lines did.
    int exit;
    std::string out;
  };
  // The arguments name the newer file first, so the order in the output can only come from the
  // dates. In the second case just the Date differs, which counts as no change. The summary's rows
  // show the file name alone, while the history shows the path as given.
  const Case cases[] = {
      {"what changed and when",
       {"--history", "2027-01/kestrel.txt", "2026-12/kestrel.json"},
       kExitDiffers,
       "kestrel: 2 reports in time order\n"
       "  22.12.2026 11:08:36  2026-12/kestrel.json\n"
       "  05.01.2027 11:08:36  2027-01/kestrel.txt\n"
       "    [General] User Name: dana -> root\n"},
      {"nothing changed but the clock",
       {"--history", "again.txt", "2026-12/kestrel.json"},
       kExitOk,
       "kestrel: 2 reports in time order\n"
       "  22.12.2026 11:08:36  2026-12/kestrel.json\n"
       "  23.12.2026 11:08:36  again.txt\n"},
      {"the summary of one machine's reports ends with its history",
       {"--summary", "2027-01/kestrel.txt", "2026-12/kestrel.json"},
       kExitDiffers,
       "2 reports, 1 line differs\n"
       "[General] User Name\n"
       "  1  root  [kestrel.txt]\n"
       "  1  dana  [kestrel.json]\n"
       "\n"
       "kestrel: 2 reports in time order\n"
       "  22.12.2026 11:08:36  2026-12/kestrel.json\n"
       "  05.01.2027 11:08:36  2027-01/kestrel.txt\n"
       "    [General] User Name: dana -> root\n"},
  };
  for (const Case& c : cases) {
    // New streams for each case, so the output of one run is not added to the next.
    std::ostringstream out, err;
    EXPECT_EQ(RunHeadless(ParseCommandLine(c.args), os, out, err), c.exit) << c.why;
    EXPECT_EQ(out.str(), c.out) << c.why;
    EXPECT_EQ(err.str(), "") << c.why;
  }
  std::ostringstream out, err;
  RunHeadless(ParseCommandLine(
                  {"--summary", "--format", "json", "2027-01/kestrel.txt", "2026-12/kestrel.json"}),
              os, out, err);
  // The histories are a member of the summary's JSON object, after the array that closes before
  // them.
  EXPECT_NE(out.str().find("\n  ],\n  \"histories\": [\n    {\"machine\": \"kestrel\""),
            std::string::npos)
      << out.str();
  // These command lines are only parsed, never run. The last one shows that a second mode is
  // refused even though --summary is valid by itself, because --history has already set the mode.
  for (const auto& [args, error] : std::vector<std::pair<std::vector<std::string>, std::string>>{
           {{"--history"}, "--history needs report files"},
           {{"--report", "--format", "html"}, "--format html goes with --summary or --history"},
           {{"--summary", "a", "--format", "xml"}, "unknown format: \"xml\" (text, json or html)"},
           {{"--history", "a", "--summary", "b"}, "unexpected argument: \"--summary\""}}) {
    const CommandLine command = ParseCommandLine(args);
    // The mode has to be Usage as well, not only the message set.
    EXPECT_EQ(command.mode, CommandLine::Mode::Usage) << error;
    EXPECT_EQ(command.usageError, error);
  }
}

}  // namespace
}  // namespace veyrant
