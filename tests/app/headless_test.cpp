// The command line through the fake: modes, bytes and failures.
#include "app/headless.h"

#include <gtest/gtest.h>

#include <sstream>
#include <streambuf>

#include "fake_platform.h"
#include "report_fixtures.h"
#include "rules/application.h"

namespace veyrant {
namespace {

using Mode = CommandLine::Mode;
using testing::Edited;

// veyrant FILE: the window, with the file opened into it.
TEST(CommandLine, AFileAloneIsOpenedInTheWindow) {
  // An expected Usage row leaves openFile as "", but the loop does not look at it there: a command
  // line with a usage error is judged by its mode alone.
  struct Case {
    std::vector<std::string> args;
    Mode mode;
    std::string openFile;
  };
  const Case cases[] = {
      {{"notes.log"}, Mode::Window, "notes.log"},
      {{"C:\\Reports\\ws01.txt"}, Mode::Window, "C:\\Reports\\ws01.txt"},
      {{"a.txt", "b.txt"}, Mode::Usage, ""},
      {{"a.txt", "--report"}, Mode::Report, ""},  // options in any order: the report's FILE
      {{"--report", "a.txt"}, Mode::Report, ""},
      {{"a.txt", "--redact"}, Mode::Usage, ""},
  };
  for (const auto& c : cases) {
    const auto command = ParseCommandLine(c.args);
    // Every row runs through the same line of code, so the printed arguments are what tells a
    // failing row from the others.
    EXPECT_EQ(command.mode, c.mode) << ::testing::PrintToString(c.args);
    if (c.mode != Mode::Usage) {
      EXPECT_EQ(command.openFile, c.openFile);
    }
  }
}

// Each row goes through ParseCommandLine alone, with no platform and no streams. What the parser
// fills in besides the mode is compared on every row, so a field that should stay at its default
// is checked too.
TEST(CommandLine, Modes) {
  using Format = CommandLine::Format;
  struct Case {
    std::vector<std::string> args;
    Mode mode;
    std::string file;
    // The defaults let a row stop after its file name: {"--report"} then expects Text and no
    // redaction. They also stand for what the parser must give when neither option is there.
    Format format = Format::Text;
    bool redact = false;
  };
  // A lone "-" after --report leaves the file name empty, the same result as no name at all. After
  // "--" an argument is a name even with a dash in front, so "-x.txt" comes through whole.
  const Case cases[] = {
      {{}, Mode::Window, ""},
      {{"--report"}, Mode::Report, ""},
      {{"--report", "out.txt"}, Mode::Report, "out.txt"},
      {{"--help"}, Mode::Help, ""},
      {{"-h"}, Mode::Help, ""},
      {{"--version"}, Mode::Version, ""},
      {{"--report", "--format", "json"}, Mode::Report, "", Format::Json},
      {{"--format=json", "--redact", "--report", "r.json"},
       Mode::Report,
       "r.json",
       Format::Json,
       true},
      {{"--report", "--format", "text", "--redact"}, Mode::Report, "", Format::Text, true},
      {{"--compare", "old.txt", "new.txt"}, Mode::Compare, ""},
      {{"--all", "--compare", "old.txt", "new.txt"}, Mode::Compare, ""},
      // In any order, as the manual page shows them.
      {{"--report", "--format", "json", "out.json"}, Mode::Report, "out.json", Format::Json},
      {{"out.json", "--json", "--report"}, Mode::Report, "out.json", Format::Json},
      {{"--compare", "--all", "old.txt", "new.txt"}, Mode::Compare, ""},
      {{"--compare", "old.txt", "--format", "json", "new.txt"}, Mode::Compare, "", Format::Json},
      {{"--report", "-"}, Mode::Report, "", Format::Text},
      {{"--report", "--", "-x.txt"}, Mode::Report, "-x.txt"},
      // --help and --version win wherever they stand, over any error.
      {{"--report", "--help"}, Mode::Help, ""},
      {{"--compare", "a", "--version", "--bogus"}, Mode::Version, ""},
      {{"--help", "--all"}, Mode::Help, ""},
  };
  for (const auto& c : cases) {
    const auto command = ParseCommandLine(c.args);
    const std::string args = ::testing::PrintToString(c.args);
    // usageError is printed with the mode because a row that wrongly ends as Usage then shows the
    // parser's own reason.
    EXPECT_EQ(command.mode, c.mode) << args << ": " << command.usageError;
    // For --compare the expected name is empty: its two files go to compareOld and compareNew,
    // which the checks after the loop read.
    EXPECT_EQ(command.reportFile, c.file) << args;
    EXPECT_EQ(command.format, c.format) << args;
    EXPECT_EQ(command.redact, c.redact) << args;
  }
  // Here --all stands after both names, where the table has it before them. It must neither be
  // taken for a third file nor be lost.
  const auto compare = ParseCommandLine({"--compare", "old.txt", "new.txt", "--all"});
  EXPECT_EQ(compare.compareOld, "old.txt");
  EXPECT_EQ(compare.compareNew, "new.txt");
  EXPECT_TRUE(compare.compareAll);
  // The "--" makes "-old" a file name instead of an unknown option. The "-" after it fills the
  // second place, without which the command line would be an error.
  EXPECT_EQ(ParseCommandLine({"--compare", "--", "-old", "-"}).compareOld, "-old");
}

// Each error names the argument it is about, quoted.
TEST(CommandLine, UsageErrors) {
  struct Case {
    std::vector<std::string> args;
    std::string error;
  };
  // The rows also fix which argument gets the blame. In {"stray", "more"} the first is a good file
  // for the window, so the second is the error; in {"--report", "--compare", "a", "b"} it is the
  // second mode, not the names after it. "cpu," splits into "cpu" and an empty name, and the empty
  // one is reported. In the last row control bytes come back as visible escapes: the one byte 1B
  // is printed as the four characters \x1B.
  const Case cases[] = {
      {{"--bogus"}, "unknown option: \"--bogus\""},
      {{"-x"}, "unknown option: \"-x\""},
      {{"--report", "a", "b"}, "unexpected argument: \"b\""},
      {{"--report", ""}, "empty file name: \"\""},
      {{"--summary", "a.txt", ""}, "empty file name: \"\""},
      {{"--compare", "a", "b", ""}, "unexpected argument: \"\""},
      {{"stray", "more"}, "unexpected argument: \"more\""},
      {{"--report", "--compare", "a", "b"}, "unexpected argument: \"--compare\""},
      {{"--report", "--format", "xml"}, "unknown format: \"xml\" (text, json or html)"},
      {{"--report", "--format"}, "--format needs text, json or html"},
      {{"--report", "--format", "json", "--format", "text"}, "repeated option: \"--format\""},
      {{"--report", "--format", "json", "--json"}, "repeated option: \"--json\""},
      {{"--report", "--redact", "--redact"}, "repeated option: \"--redact\""},
      {{"--redact"}, "--redact goes with --report"},
      {{"--json"}, "--json goes with --report, --compare, --summary or --history"},
      {{"--format", "json"}, "--format goes with --report, --compare, --summary or --history"},
      {{"--compare", "old.txt"}, "--compare needs two report files"},
      {{"--compare", "-", "-"}, "standard input (\"-\") can be read only once"},
      {{"--compare", "a", "b", "--redact"}, "--redact goes with --report"},
      {{"--report", "--all"}, "--all goes with --compare, --summary or --history"},
      {{"--summary", "--all"}, "--summary needs report files"},
      {{"--report=x"}, "unexpected value: \"--report=x\""},
      {{"--report", "--section", "cpu,bogus"},
       "unknown section: \"bogus\" (General, System, Directories, Environment, Region Locale, "
       "Resources, CPU, Memory, Drives, Screen, Sound, Ports, Network, Printers, Processor, "
       "Graphics, Disks, Battery, Machine, Session)"},
      {{"--report", "--section", "cpu,"},
       "unknown section: \"\" (General, System, Directories, "
       "Environment, Region Locale, Resources, CPU, Memory, "
       "Drives, Screen, Sound, Ports, Network, Printers, Processor, "
       "Graphics, Disks, Battery, Machine, Session)"},
      {{"--section", "cpu"}, "--section goes with --report, --compare, --summary or --history"},
      {{"--compare", "a", "b", "--details"}, "--details goes with the window or --report"},
      {{"--report", "a", "\x1B]0;x\x07"}, "unexpected argument: \"\\x1B]0;x\\x07\""},
  };
  for (const Case& c : cases) {
    const CommandLine command = ParseCommandLine(c.args);
    EXPECT_EQ(command.mode, Mode::Usage) << ::testing::PrintToString(c.args);
    // The whole text is compared, so a new section or a new mode that takes --json changes the
    // expected strings above as well.
    EXPECT_EQ(command.usageError, c.error) << ::testing::PrintToString(c.args);
  }
}

// Two lists with two rules: sections are put into the report's order whatever order they were
// asked in, while summary files keep the order of their first mention. Both drop repeats.
TEST(CommandLine, SectionsInReportOrderAndReportsNamedOnce) {
  // Three --section options add up, with commas, with "=" and in any letter case. Asked for are
  // memory, CPU, region locale and cpu; the second cpu is dropped, and the remaining three are
  // sorted and spelled as the report has them.
  const CommandLine report = ParseCommandLine(
      {"--report", "--section", "memory,CPU", "--section=region locale", "--section", "cpu"});
  EXPECT_EQ(report.sections, (std::vector<std::string>{"Region Locale", "CPU", "Memory"}));
  // A repeated "-" is dropped here like any other repeated name, whereas --compare with "-" twice
  // is a usage error.
  const CommandLine summary =
      ParseCommandLine({"--summary", "a.json", "b.json", "a.json", "-", "-"});
  EXPECT_EQ(summary.mode, Mode::Summary);
  EXPECT_EQ(summary.summaryFiles, (std::vector<std::string>{"a.json", "b.json", "-"}));
}

TEST(Headless, ReportToFileHasSaveBytesAndFailureNamesTheFile) {
  testing::FakePlatform os;
  // The fake gets a double-byte code page in both directions, so text that was converted on its
  // way to the file differs from the program's UTF-8 and can be told apart.
  os.answer.FromAnsi = testing::FromDoubleByteAnsi;
  os.answer.ToAnsi = testing::ToDoubleByteAnsi;
  os.environment = {"NAME=\xC3\x84"};
  std::ostringstream out, err;
  // ASSERT and not EXPECT: when the report was not written, the checks on its bytes below would
  // only add noise.
  ASSERT_EQ(RunHeadless(ParseCommandLine({"--report", "r.txt"}), os, out, err), kExitOk);
  const std::string& bytes = os.files["r.txt"];
  EXPECT_TRUE(bytes.starts_with("[General]\r\n"));
  EXPECT_TRUE(bytes.ends_with("\r\n\r\n\r\n")) << "the report's empty line plus Save's CR LF";
  EXPECT_NE(bytes.find("NAME=\x81\x41\r\n"), std::string::npos) << "in the code page";

  // The same platform and the same name as in the run that worked, so the refusal set here is the
  // only thing that can make the second run fail.
  os.failingFiles["r.txt"] = "Permission denied";
  EXPECT_EQ(RunHeadless(ParseCommandLine({"--report", "r.txt"}), os, out, err), kExitFileFailed);
  // Name and reason are looked for separately, which leaves the wording between them free to
  // change.
  EXPECT_NE(err.str().find("r.txt"), std::string::npos);
  EXPECT_NE(err.str().find("Permission denied"), std::string::npos);
}

// Standard output that takes nothing: closed, or a full disk behind it.
class RefusingBuffer : public std::streambuf {
protected:
  // A stream hands over single characters through overflow and runs of them through xsputn, so
  // both refuse. End of file here, or a count below the one asked for there, is what makes the
  // stream go into its failed state.
  int_type overflow(int_type /*c*/) override { return traits_type::eof(); }
  std::streamsize xsputn(const char* /*s*/, std::streamsize /*n*/) override { return 0; }
};

TEST(Headless, OutputThatTakesNothingFailsWithAMessage) {
  testing::FakePlatform os;
  // The two reports differ in User Name only, so the comparison has exactly one line to write and
  // would otherwise end with kExitDiffers.
  os.files["old.txt"] =
      "[General]\r\nApplication = Veyrant, Version 1.3.12\r\nUser Name = dana\r\n\r\n\r\n";
  os.files["new.txt"] =
      "[General]\r\nApplication = Veyrant, Version 1.3.12\r\nUser Name = morgan\r\n\r\n\r\n";
  struct Case {
    std::vector<std::string> args;
    int exit;
    std::string why;
  };
  // The row that compares old.txt with itself is the counterpart to the others: the buffer refuses
  // only what it is given, and with no differences nothing is given to it.
  const Case cases[] = {
      {{"--help"}, kExitFileFailed, "the help that did not get out"},
      {{"--version"}, kExitFileFailed, "the version that did not get out"},
      {{"--report"}, kExitFileFailed, "the report that did not get out"},
      {{"--compare", "old.txt", "new.txt"}, kExitUnreadable, "not 1, which says they differ"},
      {{"--compare", "old.txt", "old.txt"}, kExitOk, "nothing to write: nothing failed"},
      {{"--compare", "old.txt", "new.txt", "--json"}, kExitUnreadable, "nor as JSON"},
  };
  for (const Case& c : cases) {
    // A new stream for each row: the failed state stays on a stream once set, and the row with
    // nothing to write would then start on one that had already failed.
    RefusingBuffer refusing;
    std::ostream out(&refusing);
    std::ostringstream err;
    EXPECT_EQ(RunHeadless(ParseCommandLine(c.args), os, out, err), c.exit) << c.why;
    if (c.exit != kExitOk) {
      EXPECT_EQ(err.str(), "veyrant: cannot write to standard output\n") << c.why;
    }
  }
}

// The version goes to standard output and the usage error to the error stream, each with its own
// exit code.
TEST(Headless, UsageAndVersion) {
  testing::FakePlatform os;
  std::ostringstream out, err;
  EXPECT_EQ(RunHeadless(ParseCommandLine({"--version"}), os, out, err), kExitOk);
  // out is compared whole, so this must come before the next run, which shares the stream.
  // VersionNumber() keeps the test valid when the version changes.
  EXPECT_EQ(out.str(), "Veyrant " + VersionNumber() + "\n");
  EXPECT_EQ(RunHeadless(ParseCommandLine({"-x"}), os, out, err), kExitUsage);
  EXPECT_NE(err.str().find("-x"), std::string::npos);
}

// JSON is UTF-8 whatever the code page; the redacted text goes through it.
TEST(Headless, JsonAndRedactedReports) {
  testing::FakePlatform os;
  os.answer.FromAnsi = testing::FromDoubleByteAnsi;
  os.answer.ToAnsi = testing::ToDoubleByteAnsi;
  // In memory the second entry is HOMESHARE=\\WS01\Administrator. It holds a computer's name in
  // the middle of a value, which redaction has to find outside the Computer Name line.
  os.environment = {"NAME=\xC3\x84", "HOMESHARE=\\\\WS01\\Administrator"};
  // The user is Helene, so Administrator in HOMESHARE is not the user's name and must survive the
  // redaction below.
  os.answer.GetUserNameA = testing::Writes("Helene");
  std::ostringstream out, err;
  ASSERT_EQ(RunHeadless(ParseCommandLine({"--report", "--format", "json"}), os, out, err), kExitOk);
  EXPECT_TRUE(out.str().starts_with("{\n  \"schemaVersion\": 3,")) << out.str();
  EXPECT_NE(
      out.str().find("{\"line\": \"NAME=\xC3\x84\", \"name\": \"NAME\", \"value\": \"\xC3\x84\"}"),
      std::string::npos)
      << "UTF-8";
  // An unredacted report says so outright, so a reader of the JSON need not infer it from a
  // missing field.
  EXPECT_NE(out.str().find("\"redacted\": false"), std::string::npos);

  ASSERT_EQ(RunHeadless(ParseCommandLine({"--report", "r.txt", "--redact"}), os, out, err),
            kExitOk);
  const std::string& text = os.files["r.txt"];
  // The text searched for starts with CR LF, which ties Computer Name to the start of a line, and
  // it spans both lines, which fixes their order.
  EXPECT_NE(text.find("\r\nComputer Name = <computer>\r\nUser Name = <user>\r\n"),
            std::string::npos);
  EXPECT_NE(text.find("\r\nHOMESHARE=\\\\<computer>\\Administrator\r\n"), std::string::npos);
  EXPECT_NE(text.find("NAME=\x81\x41\r\n"), std::string::npos) << "still in the code page";
  EXPECT_TRUE(text.ends_with("\r\n\r\n\r\n"));
}

TEST(Headless, CompareExitsWithWhetherTheReportsDiffer) {
  testing::FakePlatform os;
  // old.txt and same.txt differ in Time alone; new.txt differs from old.txt in both Time and User
  // Name.
  os.files["old.txt"] =
      "[General]\r\nApplication = Veyrant, Version 1.3.12\r\nTime = 10:00:00\r\nUser Name = "
      "dana\r\n\r\n\r\n";
  os.files["same.txt"] =
      "[General]\r\nApplication = Veyrant, Version 1.3.12\r\nTime = 10:05:00\r\nUser Name = "
      "dana\r\n\r\n\r\n";
  os.files["new.txt"] =
      "[General]\r\nApplication = Veyrant, Version 1.3.12\r\nTime = 10:05:00\r\nUser Name = "
      "morgan\r\n\r\n\r\n";
  struct Case {
    std::vector<std::string> args;
    int exit;
    std::string out;
  };
  // Time changes from run to run, so it counts only with --all: the first pair gives no output and
  // kExitOk, the same pair with --all gives one line and kExitDiffers. In the last row Time
  // differs as well, yet only User Name is listed.
  const Case cases[] = {
      {{"--compare", "old.txt", "same.txt"}, kExitOk, ""},
      {{"--compare", "old.txt", "same.txt", "--all"},
       kExitDiffers,
       "[General] Time: 10:00:00 -> 10:05:00\n"},
      {{"--compare", "old.txt", "new.txt"}, kExitDiffers, "[General] User Name: dana -> morgan\n"},
  };
  for (const Case& c : cases) {
    std::ostringstream out, err;
    EXPECT_EQ(RunHeadless(ParseCommandLine(c.args), os, out, err), c.exit);
    EXPECT_EQ(out.str(), c.out);
    // A difference is an answer and not a failure, so the error stream stays empty even when the
    // exit code is kExitDiffers.
    EXPECT_EQ(err.str(), "");
  }
  std::ostringstream out, err;
  // The file's text is still in the fake, and the refusal goes before it. The exit code must not
  // be kExitDiffers, or a script would take an unread file for a changed one.
  os.failingFiles["new.txt"] = "Permission denied";
  EXPECT_EQ(RunHeadless(ParseCommandLine({"--compare", "old.txt", "new.txt"}), os, out, err),
            kExitUnreadable);
  EXPECT_EQ(err.str(), "veyrant: Cannot open \"new.txt\": Permission denied\n");
}

// The start of a report, left open after its second line so that a test can add further [General]
// lines. It is turned into a std::string where it is used because a string_view cannot be joined
// to a literal with +.
constexpr std::string_view kGeneral = "[General]\r\nApplication = Veyrant, Version 1.3.12\r\n";

// --section limits every form to the sections named, [General] first, and
// a redacted report still hides the names the other sections hold.
TEST(Headless, SectionsLimitEveryForm) {
  testing::FakePlatform os;
  os.environment = {"USERDOMAIN=NORDVENT", "PATH=C:\\WINDOWS"};
  // Each call has streams of its own, so an output never holds that of an earlier run. The error
  // stream must be empty, which makes this helper fit only for runs that succeed without a
  // message.
  const auto run = [&](const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int status = RunHeadless(ParseCommandLine(args), os, out, err);
    EXPECT_EQ(err.str(), "") << ::testing::PrintToString(args);
    return std::pair{status, out.str()};
  };
  const auto [status, report] = run({"--report", "--section", "environment,cpu"});
  EXPECT_EQ(status, kExitOk);
  std::vector<std::string> headers;
  // After the first bracket only one that follows a line end counts, so a "[" inside a value is
  // not taken for a header. From then on "at" is at the CR, and the inner find moves on to the
  // bracket. For "[General]" at 0 the "]" is at 8, which gives a length of 8 + 1 - 0 = 9.
  for (std::size_t at = report.find('['); at != std::string::npos;
       at = report.find("\r\n[", at + 1))
    headers.push_back(
        report.substr(report.find('[', at), report.find(']', at) + 1 - report.find('[', at)));
  // [General] was not asked for and still comes first.
  EXPECT_EQ(headers, (std::vector<std::string>{"[General]", "[Environment]", "[CPU]"}));
  EXPECT_TRUE(report.ends_with("\r\n\r\n\r\n")) << "as Save writes it";

  const std::string redacted = run({"--report", "--redact", "--section=environment"}).second;
  EXPECT_NE(redacted.find("USERDOMAIN=<domain>\r\n"), std::string::npos)
      << "the domain of [Network], which is left out";
  // The redaction above needed the domain, but the section that holds it must not slip into the
  // output for that reason.
  EXPECT_EQ(redacted.find("[Network]"), std::string::npos);

  const std::string json = run({"--report", "--json", "--section", "CPU"}).second;
  EXPECT_NE(json.find("\"chosenSections\": [\"General\", \"CPU\"],"), std::string::npos) << json;
  EXPECT_EQ(json.find("\"name\": \"Memory\""), std::string::npos);

  // One difference in [General] and one in [Memory], so the output shows which sections were
  // compared.
  os.files["old.txt"] =
      std::string(kGeneral) + "User Name = dana\r\n\r\n[Memory]\r\nPage File Total = 1 Mb\r\n\r\n";
  os.files["new.txt"] =
      std::string(kGeneral) + "User Name = kim\r\n\r\n[Memory]\r\nPage File Total = 2 Mb\r\n\r\n";
  EXPECT_EQ(run({"--compare", "old.txt", "new.txt", "--section", "memory"}).second,
            "[General] User Name: dana -> kim\n[Memory] Page File Total: 1 Mb -> 2 Mb\n");
  // With only [General] chosen the [Memory] difference disappears, which shows that --section
  // leaves lines out here and does not merely reorder them.
  EXPECT_EQ(run({"--compare", "old.txt", "new.txt", "--section", "general"}).second,
            "[General] User Name: dana -> kim\n");
  const std::string summary =
      run({"--summary", "old.txt", "new.txt", "--section", "Memory"}).second;
  // The two lines are User Name, from the [General] that is kept without being named, and Page
  // File Total.
  EXPECT_TRUE(summary.starts_with("2 reports, 2 lines differ\n")) << summary;
}

TEST(Headless, CompareAsJsonAndFromStandardInput) {
  testing::FakePlatform os;
  os.files["old.txt"] = std::string(kGeneral) + "User Name = dana\r\n\r\n";
  // Standard input holds the new report, since "-" stands in the second place of the comparison.
  os.standardInput = std::string(kGeneral) + "User Name = kim\r\n\r\n";
  std::ostringstream out, err;
  EXPECT_EQ(RunHeadless(ParseCommandLine({"--compare", "old.txt", "-", "--format", "json"}), os,
                        out, err),
            kExitDiffers);
  // The whole document is compared, spaces and line ends included. Standard input appears under
  // the name it was given, "-", and the key repeats the section in front of the field's name.
  EXPECT_EQ(out.str(),
            "{\n  \"old\": \"old.txt\",\n  \"new\": \"-\",\n  \"differences\": [\n"
            "    {\"change\": \"changed\", \"section\": \"General\", \"key\": \"[General] User "
            "Name\", \"old\": \"dana\", \"new\": \"kim\"}\n  ]\n}\n");
  EXPECT_EQ(err.str(), "");
  // Read once: the second time it holds nothing, which is no report.
  std::ostringstream again, why;
  EXPECT_EQ(RunHeadless(ParseCommandLine({"--summary", "-", "old.txt"}), os, again, why),
            kExitUnreadable);
  EXPECT_EQ(why.str(), "veyrant: Cannot summarize \"-\": not a report\n");
  // No standard input at all, as opposed to the empty one just read: the first is reported as not
  // open, the second as not a report.
  os.standardInput.reset();
  std::ostringstream closed, closedWhy;
  EXPECT_EQ(RunHeadless(ParseCommandLine({"--compare", "-", "old.txt"}), os, closed, closedWhy),
            kExitUnreadable);
  EXPECT_EQ(closedWhy.str(), "veyrant: Cannot open \"-\": standard input is not open\n");
}

// A Windows report whose bytes the system's code page does not read is
// read in its own, and the output says so.
TEST(Headless, WindowsReportsInTheirOwnCodePage) {
  testing::FakePlatform os;
  // The byte C9 followed by "-" is not valid UTF-8. The Language ID line is what the expected
  // output names as the source of the code page.
  const std::string report =
      std::string(kGeneral) +
      "Computer Name = CAF\xC9-PC\r\n\r\n[System]\r\nOperating System = "
      "Microsoft Windows XP\r\n\r\n[Region Locale]\r\nLanguage ID = 1036\r\n\r\n";
  os.files["ws.txt"] = report;
  // The same report with the letter already in UTF-8. The two can compare as equal only if the
  // byte in ws.txt was really converted.
  os.files["same.txt"] = Edited(report, "CAF\xC9", "CAF\xC3\x89");
  // The fake knows code page 1252 and answers nothing for any other, so choosing a wrong one
  // cannot pass unnoticed.
  os.answer.FromCodePage = [](uint32_t codePage, std::string_view bytes) {
    return codePage == 1252 ? std::optional(Edited(std::string(bytes), "\xC9", "\xC3\x89"))
                            : std::nullopt;
  };
  std::ostringstream out, err;
  // The note about the code page is output but not a difference, so the exit code stays kExitOk.
  EXPECT_EQ(RunHeadless(ParseCommandLine({"--compare", "ws.txt", "same.txt"}), os, out, err),
            kExitOk);
  EXPECT_EQ(out.str(),
            "# \"ws.txt\": a Windows report, read in code page 1252 (its Language ID 1036)\n");
  std::ostringstream json, jsonErr;
  // In JSON the note cannot be a "#" line, as the format has no comments; it becomes an entry in
  // "decoded".
  RunHeadless(ParseCommandLine({"--summary", "ws.txt", "same.txt", "--json"}), os, json, jsonErr);
  EXPECT_NE(json.str().find("\"decoded\": [{\"file\": \"ws.txt\", \"codePage\": 1252"),
            std::string::npos)
      << json.str();
}

// Windows' streams: CR LF where the report has it, a console in the
// program's UTF-8, anything else as Save writes text (the code page, or
// UTF-8 behind a byte order mark when the code page cannot hold it).
TEST(Headless, WindowsStreams) {
  testing::FakePlatform os;
  // Without this answer the fake would not be saying that it may save in UTF-8, which the rows
  // with a byte order mark depend on.
  os.answer.SavesUnicodeBeyondTheCodePage = [] { return true; };
  // The pair C3 A9 becomes the one byte E9, which FromAnsi below turns back. The pair D0 98
  // becomes "?", which nothing turns back, so a text that holds it does not survive the round
  // trip.
  os.answer.ToAnsi = [](std::string_view text) {  // code page 1252, roughly
    std::string bytes(text);
    // Each search starts from the beginning again. It comes to an end because the replacement
    // never contains the bytes searched for.
    for (std::size_t at; (at = bytes.find("\xC3\xA9")) != std::string::npos;)
      bytes.replace(at, 2, "\xE9");
    for (std::size_t at; (at = bytes.find("\xD0\x98")) != std::string::npos;)
      bytes.replace(at, 2, "?");
    return bytes;
  };
  os.answer.FromAnsi = [](std::string_view bytes) {
    std::string text(bytes);
    for (std::size_t at; (at = text.find('\xE9')) != std::string::npos;)
      text.replace(at, 1, "\xC3\xA9");
    return text;
  };
  os.files["old.txt"] = std::string(kGeneral) + "User Name = Ren\xC3\xA9\r\n\r\n";
  os.files["new.txt"] = std::string(kGeneral) + "User Name = \xD0\x98\r\n\r\n";
  os.files["same.txt"] = std::string(kGeneral) + "User Name = dana\r\n\r\n";
  struct Case {
    std::vector<std::string> args;
    bool console;
    std::string out, err;
  };
  // The choice is made for the whole output and not letter by letter. Against same.txt the text
  // fits the code page and C3 A9 goes out as E9; against new.txt one letter does not fit, so C3 A9
  // stays UTF-8 too, behind the mark. A console gets UTF-8 without the mark. The error messages
  // follow the same choice of encoding but end in a bare LF.
  const Case cases[] = {
      {{"--version"}, false, "Veyrant " + VersionNumber() + "\r\n", ""},
      {{"--compare", "old.txt", "same.txt"}, false, "[General] User Name: Ren\xE9 -> dana\r\n", ""},
      {{"--compare", "old.txt", "new.txt"},
       false,
       "\xEF\xBB\xBF[General] User Name: Ren\xC3\xA9 -> \xD0\x98\r\n",
       ""},
      {{"--compare", "old.txt", "new.txt"},
       true,
       "[General] User Name: Ren\xC3\xA9 -> \xD0\x98\r\n",
       ""},
      {{"--compare", "old.txt", "\xD0\x98.txt"},
       false,
       "",
       "\xEF\xBB\xBFveyrant: Cannot open \"\xD0\x98.txt\": No such file\n"},
      {{"--compare", "old.txt", "\xD0\x98.txt"},
       true,
       "",
       "veyrant: Cannot open \"\xD0\x98.txt\": No such file\n"},
  };
  for (const Case& c : cases) {
    std::ostringstream out, err;
    // Both streams are consoles or neither is. The last flag is true throughout this test; the
    // tests above pass plain streams instead and get bare LF line ends.
    RunHeadless(ParseCommandLine(c.args), os, Streams{out, err, c.console, c.console, true});
    // Two pairs of rows have the same arguments and differ only in the console flag, so the
    // arguments alone would not say which one failed.
    const std::string shown = ::testing::PrintToString(c.args) + (c.console ? " to a console" : "");
    EXPECT_EQ(out.str(), c.out) << shown;
    EXPECT_EQ(err.str(), c.err) << shown;
  }
  // JSON is UTF-8 in LF, to a file or not.
  std::ostringstream json, none;
  // The fake's code page could hold this letter as E9, so finding it as C3 A9 shows that JSON does
  // not take the path of the text output.
  RunHeadless(ParseCommandLine({"--summary", "old.txt", "same.txt", "--json"}), os,
              Streams{json, none, false, false, true});
  EXPECT_NE(json.str().find("{\"value\": \"Ren\xC3\xA9\", \"count\": 1"), std::string::npos)
      << json.str();
  EXPECT_EQ(json.str().find('\r'), std::string::npos);
  std::ostringstream help;
  RunHeadless(ParseCommandLine({"--help"}), os, Streams{help, none, false, false, true});
  EXPECT_TRUE(help.str().starts_with("Usage: veyrant [FILE] [--details]\r\n")) << help.str();
  EXPECT_EQ(help.str().find('\n'), help.str().find("\r\n") + 1) << "every line in CR LF";
}

}  // namespace
}  // namespace veyrant
