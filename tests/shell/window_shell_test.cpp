// The window's state and commands, with a scripted front end.
#include "shell/window_shell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <new>
#include <set>
#include <sstream>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "app/headless.h"
#include "fake_platform.h"
#include "rules/application.h"
#include "run/sections.h"
#include "scripted_host.h"
#include "shell/about_box.h"

namespace veyrant {
namespace {

struct Shell : ::testing::Test {
  testing::FakePlatform os;
  testing::ScriptedHost host;
  WindowShell window{os, host};
};

TEST(TxtRule, AppendsUnlessTheNameEndsInTxtAsTheSystemReadsIt) {
  struct Case {
    const char *chosen, *linux, *windows, *why;
  };
  const Case cases[] = {
      {"/r/ws01", "/r/ws01.txt", "/r/ws01.txt", "no extension"},
      {"/r/ws01.txt", "/r/ws01.txt", "/r/ws01.txt", "already .txt"},
      {"C:\\sv\\OLD.TXT", "C:\\sv\\OLD.TXT.txt", "C:\\sv\\OLD.TXT",
       "Windows names are one name in any case"},
      {"/r/a.Txt", "/r/a.Txt.txt", "/r/a.Txt", "mixed case"},
      {"C:\\sv\\rep.txt.", "C:\\sv\\rep.txt..txt", "C:\\sv\\rep.txt",
       "Windows drops a name's trailing dots"},
      {"C:\\sv\\rep2.txt ", "C:\\sv\\rep2.txt .txt", "C:\\sv\\rep2.txt", "and its trailing blanks"},
      {"C:\\sv\\rep. ", "C:\\sv\\rep. .txt", "C:\\sv\\rep.txt",
       "the dot Windows drops is not kept before .txt"},
      {"/r/notes.text", "/r/notes.text.txt", "/r/notes.text.txt", "another extension"},
      {"txt", "txt.txt", "txt.txt", "shorter than four characters"},
      {"C:\\sv\\..", "C:\\sv\\...txt", "C:\\sv\\...txt", "a folder's dots stay"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WithTxtExtension(c.chosen, FileNames::kExact), c.linux) << c.why;
    EXPECT_EQ(WithTxtExtension(c.chosen, FileNames::kWindows), c.windows) << c.why;
  }
}

// The Save dialog asked about the name chosen: a name Windows takes for
// the same file is written, not another one beside it, and nothing more is
// asked.
TEST(TxtRule, SaveOnWindowsWritesTheFileTheDialogAskedAbout) {
  for (const char* chosen : {"C:\\sv\\OLD.TXT", "C:\\sv\\OLD.TXT.", "C:\\sv\\OLD.TXT "}) {
    testing::FakePlatform os;
    os.answer.WindowsFileNames = [] { return true; };
    testing::ScriptedHost host;
    WindowShell window(os, host);
    os.files["C:\\sv\\OLD.TXT"] = "old";
    host.text = "new";
    host.answers = {chosen};
    window.SaveReportAs();
    EXPECT_TRUE(host.questions.empty()) << chosen;
    EXPECT_EQ(os.files["C:\\sv\\OLD.TXT"], "new\r\n") << chosen;
    EXPECT_EQ(os.files.count("C:\\sv\\OLD.TXT.txt"), 0u) << chosen;
    EXPECT_EQ(window.CurrentFile(), "C:\\sv\\OLD.TXT") << chosen;
    EXPECT_EQ(window.SharedFileName(), "C:\\sv\\OLD-shared.txt") << chosen;
  }
}

TEST_F(Shell, DefaultNameFollowsComputerNameCurrentFileAndReportRuns) {
  host.answers = {std::nullopt};
  window.SaveReportAs();
  EXPECT_EQ(host.offeredNames.back(), "Computer.txt") << "no report run yet";

  window.BuildReport();
  host.answers = {"/reports/ws01"};
  window.SaveReportAs();
  EXPECT_EQ(host.offeredNames.back(), "WS01.txt");
  EXPECT_EQ(window.CurrentFile(), "/reports/ws01.txt");

  window.SaveReportAs();  // cancelled
  EXPECT_EQ(host.offeredNames.back(), "/reports/ws01.txt");

  os.files["/notes/a.log"] = "note";
  host.answers = {"/notes/a.log"};
  window.OpenReport();
  window.SaveReportAs();
  EXPECT_EQ(host.offeredNames.back(), "/notes/a.log");

  window.BuildReport();
  EXPECT_EQ(window.CurrentFile(), "");
  window.SaveReportAs();
  EXPECT_EQ(host.offeredNames.back(), "WS01.txt");

  os.answer.GetComputerNameA = testing::Raises();
  window.BuildReport();
  window.SaveReportAs();
  EXPECT_EQ(host.offeredNames.back(), "WS01.txt") << "a failed lookup keeps the earlier name";
}

TEST_F(Shell, LongCurrentFileIsOfferedWhole) {
  const std::string longPath = "/" + std::string(300, 'd') + "/r.txt";
  os.files[longPath] = "x";
  host.answers = {longPath};
  window.OpenReport();
  window.SaveReportAs();
  EXPECT_EQ(host.offeredNames.back(), longPath);
}

TEST_F(Shell, SavedBytesAndOpenedText) {
  host.text = "abc";
  window.WriteReport("/r/a.txt");
  EXPECT_EQ(os.files["/r/a.txt"], "abc\r\n") << "a report's text and CR LF";
  window.ReadReport("/r/a.txt");
  EXPECT_EQ(host.text, "abc\r\n") << "bytes as they are";
  window.WriteReport("/r/a.txt");
  EXPECT_EQ(os.files["/r/a.txt"], "abc\r\n") << "an opened file back as it was";
  EXPECT_EQ(host.busyDepth, 0);
}

// A front end whose text box turns every line end into CR LF, as Qt's does,
// and also the characters Qt takes for line ends.
struct BendingHost : testing::ScriptedHost {
  std::string Text() override {
    std::string bent = text;
    for (const std::string_view separator : {"\xE2\x80\xA9", "\xEF\xB7\x90", "\xEF\xB7\x91"})
      for (auto at = bent.find(separator); at != std::string::npos; at = bent.find(separator))
        bent.replace(at, separator.size(), "\n");
    return WithCrLf(bent);
  }
};

// Open then Save gives the file back byte for byte, whatever its line ends
// and its encoding: the text box shows CR LF, Save puts the file's own back.
TEST(ShellRoundTrip, AFileOpenedAndSavedIsTheSameFile) {
  struct Case {
    std::string bytes;
    std::string shown;  // what the text box is given
    LineEnds ends;
    const char* why;
  };
  const Case cases[] = {
      {"abc\r\ndef\r\n", "abc\r\ndef\r\n", LineEnds::kCrLf, "CR LF, closing CR LF: none added"},
      {"abc\r\ndef", "abc\r\ndef", LineEnds::kCrLf, "no closing line end: none added"},
      {"abc\ndef\n", "abc\r\ndef\r\n", LineEnds::kLf, "LF stays LF"},
      {"abc\rdef\r", "abc\r\ndef\r\n", LineEnds::kCr, "CR stays CR"},
      {"a\r\nb\nc\rd\r\r\n", "a\r\nb\r\nc\r\nd\r\n\r\n", LineEnds::kMixed,
       "each line end as it was"},
      {"", "", LineEnds::kCrLf, "an empty file stays empty"},
      {"\n\n", "\r\n\r\n", LineEnds::kLf, "empty lines"},
      {std::string("\xFF\xFE"
                   "a\0\n\0b\0\n\0",
                   10),
       "a\r\nb\r\n", LineEnds::kLf, "UTF-16 keeps its length"},
      {std::string("\xFE\xFF\0a\0\r\0b", 8), "a\r\nb", LineEnds::kCr, "UTF-16 big-endian"},
      {"\xEF\xBB\xBF"
       "a\nb\r\n",
       "a\r\nb\r\n", LineEnds::kMixed, "UTF-8 with its mark"},
      {"para\xE2\x80\xA9graph\r\nframe\xEF\xB7\x90\xEF\xB7\x91\r\n",
       "para\xE2\x80\xA9graph\r\nframe\xEF\xB7\x90\xEF\xB7\x91\r\n", LineEnds::kCrLf,
       "characters a text box takes for line ends"},
  };
  for (const auto& c : cases) {
    testing::FakePlatform os;
    BendingHost host;
    WindowShell window(os, host);
    os.files["/r/f.txt"] = c.bytes;
    window.ReadReport("/r/f.txt");
    ASSERT_TRUE(host.errors.empty()) << c.why << ": " << host.errors[0];
    EXPECT_EQ(host.text, c.shown) << c.why;
    EXPECT_EQ(window.FileLineEnds(), c.ends) << c.why;
    window.WriteReport("/r/f.txt");
    EXPECT_EQ(os.files["/r/f.txt"], c.bytes) << c.why;
    window.WriteReport("/r/f.txt");
    EXPECT_EQ(os.files["/r/f.txt"], c.bytes) << "and again: " << c.why;
  }
}

// Edits are saved with the file's own line ends, nothing added; a file that
// mixed them, with the text box's CR LF. A report is saved as ever.
TEST(ShellRoundTrip, EditsTakeTheFilesLineEnds) {
  struct Case {
    std::string bytes;
    std::string saved;
    const char* why;
  };
  const Case cases[] = {
      {"abc\ndef\n", "abc\ndef\nnew\n", "LF"},
      {"abc\rdef", "abc\rdef\rnew\r", "CR"},
      {"abc\r\ndef", "abc\r\ndef\r\nnew\r\n", "CR LF"},
      {"a\nb\r\n", "a\r\nb\r\nnew\r\n", "mixed: CR LF"},
      {"para\xE2\x80\xA9graph\n", "para\ngraph\nnew\n", "what the text box bent stays bent"},
  };
  for (const auto& c : cases) {
    testing::FakePlatform os;
    BendingHost host;
    WindowShell window(os, host);
    os.files["/r/f.txt"] = c.bytes;
    window.ReadReport("/r/f.txt");
    host.text = host.Text() + (host.Text().ends_with("\r\n") ? "" : "\r\n") + "new\r\n";
    window.TextEdited();
    window.WriteReport("/r/f.txt");
    EXPECT_EQ(os.files["/r/f.txt"], c.saved) << c.why;
  }

  testing::FakePlatform os;
  BendingHost host;
  WindowShell window(os, host);
  os.files["/r/f.txt"] = "abc\n";
  window.ReadReport("/r/f.txt");
  window.BuildReport();
  window.WriteReport("/r/f.txt");
  EXPECT_EQ(os.files["/r/f.txt"], window.State().ReportText + "\r\n")
      << "a report after an opened file: its CR LF, and the closing one";
}

TEST_F(Shell, ReportReplacesAnOpenedFileAndIsBuiltBusy) {
  os.files["/r/a.txt"] = "mine";
  window.ReadReport("/r/a.txt");
  window.BuildReport();
  EXPECT_TRUE(host.text.starts_with("[General]\r\n"));
  EXPECT_EQ(window.CurrentFile(), "");
  EXPECT_TRUE(host.busyDuringText);
  EXPECT_EQ(host.busyDepth, 0);
}

// The first report, built by the program's child: the same state as a run
// here would leave, from the report the child sent.
TEST_F(Shell, AReportBuiltElsewhereIsShownAsIfBuiltHere) {
  os.files["/r/u16.txt"] = std::string(
      "\xFF\xFE"
      "a\0",
      4);
  window.ReadReport("/r/u16.txt");
  ASSERT_EQ(window.Encoding(), FileEncoding::kUtf16Le);
  window.ShowReport({"[General]\r\nComputer Name = PC7\r\n", "PC7"});
  EXPECT_EQ(host.text, "[General]\r\nComputer Name = PC7\r\n");
  EXPECT_EQ(window.State().ReportText, host.text);
  EXPECT_EQ(window.CurrentFile(), "");
  EXPECT_EQ(window.Encoding(), FileEncoding::kAnsi);
  host.answers = {std::nullopt};
  window.SaveReportAs();
  EXPECT_EQ(host.offeredNames.back(), "PC7.txt")
      << "the child's computer name, not this platform's";
  EXPECT_EQ(host.busyDepth, 0);
}

TEST_F(Shell, FailedSaveShowsMessageAndKeepsEverything) {
  os.files["/ro/r.txt"] = "old";
  window.ReadReport("/ro/r.txt");
  os.failingFiles["/ro/r.txt"] = "Permission denied";
  host.text = "edited";
  window.WriteReport("/ro/r.txt");
  ASSERT_EQ(host.errors.size(), 1u);
  EXPECT_NE(host.errors[0].find("/ro/r.txt"), std::string::npos);
  EXPECT_NE(host.errors[0].find("Permission denied"), std::string::npos);
  EXPECT_EQ(os.files["/ro/r.txt"], "old");
  EXPECT_EQ(window.CurrentFile(), "/ro/r.txt") << "the current file as before";
  EXPECT_EQ(host.text, "edited");
  EXPECT_EQ(host.busyDepth, 0) << "pointer restored";
  EXPECT_FALSE(host.busyDuringError) << "the message comes with the normal pointer";
}

TEST_F(Shell, FailedOpenKeepsTextAndCurrentFile) {
  host.text = "unsaved edits";
  window.ReadReport("/gone.txt");
  EXPECT_EQ(host.errors.size(), 1u);
  EXPECT_EQ(host.text, "unsaved edits");
  EXPECT_EQ(window.CurrentFile(), "");
  EXPECT_EQ(host.busyDepth, 0);
  EXPECT_FALSE(host.busyDuringError);
}

// While an opened file goes in, a command that would save half of it or
// replace it is refused, not kept for later; Exit stops the load and
// closes the window, and the file that never came in whole does not become
// the current one.
TEST_F(Shell, WhileAFileGoesInOnlyExitIsTaken) {
  host.shell = &window;
  os.files["/r/big.txt"] = "big\r\n";
  os.files["/r/first.txt"] = "first\r\n";
  window.ReadReport("/r/first.txt");
  bool loadingSeen = false;
  host.whileLoading = [&] {
    loadingSeen = window.Loading();
    for (const Command command :
         {Command::Save, Command::Open, Command::Report, Command::Details, Command::About})
      window.Run(command);
    EXPECT_EQ(host.closed, 0) << "no close while the file goes in";
    window.Run(Command::Exit);
    EXPECT_EQ(host.closed, 0) << "Exit waits for the load to stop";
    EXPECT_FALSE(window.MayClose()) << "and so does the close button";
  };
  host.answers = {"/r/big.txt"};
  window.Run(Command::Open);
  EXPECT_TRUE(loadingSeen);
  EXPECT_EQ(host.closed, 1) << "closed once the load stopped";
  EXPECT_EQ(host.openAsked, 1) << "the Open asked for meanwhile was refused";
  EXPECT_TRUE(host.offeredNames.empty()) << "and the Save";
  EXPECT_EQ(host.aboutShown, 0);
  EXPECT_FALSE(window.Details()) << "and Details";
  EXPECT_TRUE(host.checks.empty());
  EXPECT_EQ(host.text, "first\r\n") << "the text box as it was";
  EXPECT_EQ(window.CurrentFile(), "/r/first.txt");
  EXPECT_TRUE(host.errors.empty());
  EXPECT_EQ(host.busyDepth, 0);
  EXPECT_FALSE(window.Loading());
}

// What the next Save would write back must be the file's own bytes.
TEST_F(Shell, OpenTakesOnlyBytesThatConvertBackToThemselves) {
  os.answer.FromAnsi = testing::FromDoubleByteAnsi;
  os.answer.ToAnsi = testing::ToDoubleByteAnsi;
  os.files["/r/good.txt"] = "A\x81\x41\r\n";
  os.files["/r/bad.txt"] = "A\x83\x20\r\n";  // no such character: it would come back as U+FFFD
  window.ReadReport("/r/good.txt");
  EXPECT_EQ(host.text, "A\xC3\x84\r\n");
  EXPECT_TRUE(host.errors.empty());

  window.ReadReport("/r/bad.txt");
  ASSERT_EQ(host.errors.size(), 1u);
  EXPECT_NE(host.errors[0].find("/r/bad.txt"), std::string::npos) << host.errors[0];
  EXPECT_EQ(host.text, "A\xC3\x84\r\n") << "the text box as it was";
  EXPECT_EQ(window.CurrentFile(), "/r/good.txt");
  EXPECT_EQ(host.textsSet, 1);
}

// Nothing the code page lacks is lost: such a text goes as UTF-8 with a
// byte order mark; one that fits stays the code page's bytes.
TEST_F(Shell, SaveKeepsTextTheCodePageCannotHold) {
  os.answer.FromAnsi = testing::FromDoubleByteAnsi;
  os.answer.ToAnsi = testing::ToDoubleByteAnsi;
  struct Case {
    std::string text;
    std::string bytes;
    std::string why;
  };
  const Case cases[] = {
      {"abc", "abc\r\n", "ASCII: the code page's bytes"},
      {"A\xC3\x84", "A\x81\x41\r\n", "a letter of the code page: its bytes, no mark"},
      {"A\xC3\x84 \xD0\x96",
       "\xEF\xBB\xBF"
       "A\xC3\x84 \xD0\x96\r\n",
       "a letter the code page lacks: all of it UTF-8 behind the mark"},
  };
  for (const Case& c : cases) {
    host.text = c.text;
    window.WriteReport("/r/a.txt");
    EXPECT_EQ(os.files["/r/a.txt"], c.bytes) << c.why;
  }
  EXPECT_TRUE(host.errors.empty());

  // A POSIX locale's readers take no byte order mark: the code page's bytes.
  os.answer.SavesUnicodeBeyondTheCodePage = [] { return false; };
  host.text = "A\xC3\x84 \xD0\x96";
  window.WriteReport("/r/a.txt");
  EXPECT_EQ(os.files["/r/a.txt"], "A\x81\x41 \xD0\x96\r\n") << "the code page's converter decides";
}

// The dialog asks before replacing the name the user typed; the window
// asks before replacing the name with ".txt" that it made of it.
TEST_F(Shell, SaveAsksBeforeReplacingTheNameItMade) {
  struct Case {
    const char* typed;
    bool exists;              // the file the window writes is there already
    std::optional<bool> yes;  // the answer to the window's question; none: not asked
    bool written;
    const char* why;
  };
  const Case cases[] = {
      {"/r/report", true, false, false, "No keeps report.txt (the dialog again, cancelled)"},
      {"/r/report", true, true, true, "Yes replaces it"},
      {"/r/report", false, std::nullopt, true, "no report.txt yet: nothing to ask"},
      {"/r/report.txt", true, std::nullopt, true, "the dialog asked about the typed name"},
  };
  for (const auto& test : cases) {
    testing::FakePlatform fake;
    testing::ScriptedHost shell;
    WindowShell win(fake, shell);
    if (test.exists) fake.files["/r/report.txt"] = "old";
    shell.text = "new";
    shell.answers = {test.typed};
    if (test.yes) shell.yesNo = {*test.yes};
    win.SaveReportAs();
    EXPECT_EQ(shell.questions.size(), test.yes ? 1u : 0u) << test.why;
    if (test.yes && !*test.yes) {
      ASSERT_EQ(shell.offeredNames.size(), 2u) << "No goes back to the dialog";
      EXPECT_EQ(shell.offeredNames[1], "/r/report.txt") << "with the name it asked about";
    }
    if (test.yes) {
      EXPECT_EQ(shell.questions[0], "/r/report.txt already exists.\nDo you want to replace it?");
    }
    EXPECT_EQ(fake.files["/r/report.txt"], test.written ? "new\r\n" : "old") << test.why;
    EXPECT_EQ(win.CurrentFile(), test.written ? "/r/report.txt" : "") << test.why;
  }
}

// Memory that runs out while the text box takes a big file: a message, and
// the text box and Tag as they were.
TEST(ShellMemory, OpenThatRunsOutOfMemoryKeepsTheWindow) {
  struct Host : testing::ScriptedHost {
    void SetText(const std::string& t) override {
      if (t.size() > 10) throw std::bad_alloc();
      ScriptedHost::SetText(t);
    }
  };
  testing::FakePlatform os;
  Host host;
  WindowShell window(os, host);
  os.files["/r/small.txt"] = "small";
  os.files["/r/big.txt"] = "a text too big to show";
  window.ReadReport("/r/small.txt");
  window.ReadReport("/r/big.txt");
  ASSERT_EQ(host.errors.size(), 1u);
  EXPECT_EQ(host.errors[0], "Cannot open \"/r/big.txt\": there is not enough memory");
  EXPECT_EQ(host.text, "small");
  EXPECT_EQ(window.CurrentFile(), "/r/small.txt");
  EXPECT_EQ(host.busyDepth, 0);
}

// Open and Save keep a file's encoding: Notepad's Unicode files come back
// as they were; a report run goes back to the code page.
TEST_F(Shell, SaveKeepsTheEncodingOfTheFileOpened) {
  os.files["/r/u16.txt"] = std::string(
      "\xFF\xFE"
      "a\0b\0",
      6);
  window.ReadReport("/r/u16.txt");
  EXPECT_EQ(host.text, "ab");
  EXPECT_EQ(window.Encoding(), FileEncoding::kUtf16Le);
  host.text = "abc";
  window.TextEdited();
  window.WriteReport("/r/u16.txt");
  EXPECT_EQ(os.files["/r/u16.txt"], std::string("\xFF\xFE"
                                                "a\0b\0c\0",
                                                8));
  window.BuildReport();
  EXPECT_EQ(window.Encoding(), FileEncoding::kAnsi);
}

TEST_F(Shell, EveryMenuCommandDoesItsOwnThingOnly) {
  struct Case {
    Command command;
    int texts, saveAsked, openAsked, closed, aboutShown;
    const char* why;
  };
  const Case cases[] = {
      {Command::Report, 2, 0, 0, 0, 0, "emptied, then the report in one piece"},
      {Command::Details, 2, 0, 0, 0, 0, "the report anew, in one piece, with the details"},
      {Command::Open, 0, 0, 1, 0, 0, "the Open dialog (cancelled here)"},
      {Command::Save, 0, 1, 0, 0, 0, "the Save dialog (cancelled here)"},
      {Command::SaveShared, 0, 1, 0, 0, 0, "the Save dialog for the shared copy"},
      {Command::Exit, 0, 0, 0, 1, 0, "the window closes"},
      {Command::About, 0, 0, 0, 0, 1, "the About box"},
      {Command::None, 0, 0, 0, 0, 0, "a separator does nothing"},
  };
  for (const auto& c : cases) {
    testing::ScriptedHost fresh;
    WindowShell shell(os, fresh);
    shell.Run(c.command);
    EXPECT_EQ(fresh.textsSet, c.texts) << c.why;
    EXPECT_EQ(static_cast<int>(fresh.offeredNames.size()), c.saveAsked) << c.why;
    EXPECT_EQ(fresh.openAsked, c.openAsked) << c.why;
    EXPECT_EQ(fresh.closed, c.closed) << c.why;
    EXPECT_EQ(fresh.aboutShown, c.aboutShown) << c.why;
    EXPECT_EQ(fresh.busyDepth, 0) << c.why;
  }
}

// The report's sections, by their headers, in order.
std::vector<std::string> SectionHeaders(const std::string& report) {
  std::vector<std::string> headers;
  std::istringstream lines(report);
  for (std::string line; std::getline(lines, line);) {
    if (line.ends_with('\r')) line.pop_back();
    if (line.size() > 2 && line.front() == '[' && line.back() == ']' &&
        FindSection(std::string_view(line).substr(1, line.size() - 2)) != nullptr)
      headers.push_back(line);
  }
  return headers;
}

// File > Details: off at start, and each time it is chosen the report on
// show comes anew with the details' sections, or without them; the same
// report --report --details writes, through the same run.
TEST_F(Shell, DetailsRebuildsTheReportWithAndWithoutTheDetails) {
  std::ostringstream plain, detailed, err;
  ASSERT_EQ(RunHeadless(ParseCommandLine({"--report"}), os, plain, err), 0);
  ASSERT_EQ(RunHeadless(ParseCommandLine({"--report", "--details"}), os, detailed, err), 0);
  const auto plainHeaders = SectionHeaders(plain.str());
  const auto detailedHeaders = SectionHeaders(detailed.str());
  ASSERT_GT(detailedHeaders.size(), plainHeaders.size());
  EXPECT_NE(std::find(detailedHeaders.begin(), detailedHeaders.end(), "[Processor]"),
            detailedHeaders.end());

  EXPECT_FALSE(window.Details());
  EXPECT_FALSE(window.Checked(Command::Details));
  window.BuildReport();
  EXPECT_EQ(SectionHeaders(host.text), plainHeaders) << "without them at start";
  for (const bool on : {true, false, true}) {
    SCOPED_TRACE(on ? "on" : "off");
    host.textsSet = 0;
    window.Run(Command::Details);
    EXPECT_EQ(window.Details(), on);
    EXPECT_EQ(window.Checked(Command::Details), on);
    EXPECT_EQ(host.checks.back(), std::make_pair(Command::Details, on));
    EXPECT_EQ(SectionHeaders(host.text), on ? detailedHeaders : plainHeaders);
    EXPECT_EQ(host.text, window.State().ReportText);
    EXPECT_EQ(host.textsSet, 2) << "built as the report command builds it";
    EXPECT_EQ(host.busyDepth, 0);
  }
  EXPECT_EQ(window.State().ReportText + "\r\n", detailed.str())
      << "the command line's report, which a closing CR LF ends";
  EXPECT_EQ(host.checks.size(), 3u);
  EXPECT_FALSE(window.Checked(Command::Report)) << "no other item has a mark";

  window.Run(Command::Report);
  EXPECT_EQ(SectionHeaders(host.text), detailedHeaders) << "the report command keeps them";
  EXPECT_TRUE(host.saveQuestions.empty());
}

// Started as veyrant --details: checked, and the first report has them.
TEST(ShellDetails, StartedWithTheDetailsOn) {
  testing::FakePlatform os;
  testing::ScriptedHost host;
  WindowShell window(os, host, true);
  EXPECT_TRUE(window.Checked(Command::Details));
  window.BuildReport();
  EXPECT_NE(host.text.find("\r\n[Processor]\r\n"), std::string::npos);
  EXPECT_NE(host.text.find("\r\n[Session]\r\n"), std::string::npos);
  window.Run(Command::Details);
  EXPECT_EQ(host.text.find("[Processor]"), std::string::npos);
}

// An opened file is no report: Details leaves it as it is, edits too, and
// asks nothing; the next report follows the mark.
TEST_F(Shell, DetailsKeepsAnOpenedFileAndTheNextReportFollowsIt) {
  os.files["/r/notes.txt"] = "my notes\r\n";
  window.BuildReport();
  window.ReadReport("/r/notes.txt");
  ASSERT_EQ(host.text, "my notes\r\n");
  for (const bool edited : {false, true}) {
    SCOPED_TRACE(edited ? "edited" : "as opened");
    if (edited) {
      host.text = "my notes, edited\r\n";
      window.TextEdited();
    }
    const std::string shown = host.text;
    window.Run(Command::Details);
    EXPECT_EQ(host.text, shown);
    EXPECT_EQ(window.CurrentFile(), "/r/notes.txt");
    EXPECT_EQ(window.Edited(), edited);
    EXPECT_TRUE(host.saveQuestions.empty()) << "nothing is replaced: nothing to ask";
    EXPECT_EQ(host.checks.back().second, window.Details()) << "the mark moves";
  }
  EXPECT_FALSE(window.Details()) << "chosen twice: off again";
  window.Run(Command::Details);
  host.saveChoices = {SaveChoice::DontSave};
  window.Run(Command::Report);
  EXPECT_EQ(host.saveQuestions.size(), 1u) << "the report asks about the edits, as ever";
  EXPECT_NE(host.text.find("\r\n[Processor]\r\n"), std::string::npos) << "with the details";
  EXPECT_EQ(window.CurrentFile(), "");
}

// Edits are never lost unasked: each command that would drop them asks
// once, Save / Don't Save / Cancel, and does what the answer says.
TEST(ShellEdits, CommandsThatWouldDropEditsAskFirst) {
  struct Case {
    Command command;
    std::optional<SaveChoice> choice;  // none: the text box was not edited
    std::optional<std::string> savedAs;
    bool goesOn;
    const char* why;
  };
  const Case cases[] = {
      {Command::Report, std::nullopt, std::nullopt, true, "no edits: no question"},
      {Command::Report, SaveChoice::DontSave, std::nullopt, true, "Don't Save: the report comes"},
      {Command::Report, SaveChoice::Cancel, std::nullopt, false, "Cancel keeps the edits"},
      {Command::Report, SaveChoice::Save, "/r/note", true, "Save, then the report"},
      {Command::Report, SaveChoice::Save, std::nullopt, false, "a cancelled Save cancels it"},
      {Command::Details, std::nullopt, std::nullopt, true, "Details, no edits: no question"},
      {Command::Details, SaveChoice::DontSave, std::nullopt, true,
       "Details, Don't Save: the report with the details"},
      {Command::Details, SaveChoice::Cancel, std::nullopt, false,
       "Details, Cancel: the edits and the mark stay"},
      {Command::Details, SaveChoice::Save, "/r/note", true, "Details, Save, then the report"},
      {Command::Details, SaveChoice::Save, std::nullopt, false,
       "Details, a cancelled Save cancels it"},
      {Command::Open, std::nullopt, std::nullopt, true, "no edits: the Open dialog at once"},
      {Command::Open, SaveChoice::DontSave, std::nullopt, true, "Don't Save: the Open dialog"},
      {Command::Open, SaveChoice::Cancel, std::nullopt, false, "Cancel: no Open dialog"},
      {Command::Exit, std::nullopt, std::nullopt, true, "no edits: closed at once"},
      {Command::Exit, SaveChoice::Save, "/r/note", true, "saved, then closed"},
      {Command::Exit, SaveChoice::Cancel, std::nullopt, false, "Cancel: the window stays"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    testing::FakePlatform os;
    testing::ScriptedHost host;
    WindowShell window(os, host);
    window.BuildReport();
    if (c.choice) {
      host.text = "a note";
      window.TextEdited();
      host.saveChoices = {*c.choice};
    }
    if (c.savedAs) host.answers = {*c.savedAs};
    window.Run(c.command);
    ASSERT_EQ(host.saveQuestions.size(), c.choice ? 1u : 0u);
    if (c.choice) {
      EXPECT_EQ(host.saveQuestions[0], "Do you want to save changes to the report?");
    }
    if (c.savedAs) {
      EXPECT_EQ(os.files[*c.savedAs + ".txt"], "a note\r\n");
    }
    const bool wentOn = c.command == Command::Report    ? host.text.starts_with("[General]")
                        : c.command == Command::Details ? window.Details()
                        : c.command == Command::Open    ? host.openAsked == 1
                                                        : host.closed == 1;
    EXPECT_EQ(wentOn, c.goesOn);
    if (c.command == Command::Details) {
      EXPECT_EQ(host.text.find("[Processor]") != std::string::npos, c.goesOn)
          << "the report came with the details, or the text stayed";
      EXPECT_EQ(host.checks, (std::vector<std::pair<Command, bool>>{{Command::Details, c.goesOn}}))
          << "the mark drawn as the state is, also after Cancel";
    }
    if (c.choice == SaveChoice::Cancel) {
      EXPECT_TRUE(window.Edited()) << "the edits as they were";
      EXPECT_EQ(host.text, "a note");
    }
  }
}

// The caption says whether the text box holds edits no Save wrote.
TEST_F(Shell, CaptionMarksEditsUntilASaveOpenOrReportRun) {
  window.BuildReport();
  EXPECT_EQ(window.Caption(), "Veyrant");
  window.TextEdited();
  window.TextEdited();
  EXPECT_EQ(host.captions, std::vector<std::string>{"*Veyrant"}) << "once, not at every key";
  window.WriteReport("/r/a.txt");
  EXPECT_EQ(host.captions.back(), "Veyrant") << "saved";
  window.TextEdited();
  window.ReadReport("/r/none.txt");
  EXPECT_EQ(host.captions.back(), "*Veyrant") << "a failed Open keeps the edits";
  window.ReadReport("/r/a.txt");
  EXPECT_EQ(host.captions.back(), "Veyrant") << "opened";
  window.TextEdited();
  window.SaveForSharing();  // cancelled
  EXPECT_EQ(host.saveQuestions.size(), 0u);
  EXPECT_EQ(window.SharedFileName(), "/r/a-shared.txt");
  host.saveChoices = {SaveChoice::DontSave};
  window.Run(Command::Report);
  EXPECT_EQ(host.captions.back(), "Veyrant") << "a report run";
  EXPECT_EQ(host.saveQuestions,
            std::vector<std::string>{"Do you want to save changes to /r/a.txt?"});
}

// A file dropped on the window, and the end of the desktop session: the
// same question, and while a file goes in, no second load.
TEST_F(Shell, DropsAndTheSessionsEndAskAsOpenAndExitDo) {
  os.files["/r/dropped.log"] = "dropped";
  window.BuildReport();
  window.TextEdited();
  window.OpenFile("/r/dropped.log");  // Cancel
  EXPECT_TRUE(host.text.starts_with("[General]"));
  EXPECT_FALSE(window.MayEndSession()) << "Cancel keeps the session from ending";
  host.saveChoices = {SaveChoice::DontSave, SaveChoice::DontSave};
  window.OpenFile("/r/dropped.log");
  EXPECT_EQ(host.text, "dropped");
  EXPECT_EQ(window.CurrentFile(), "/r/dropped.log");
  EXPECT_TRUE(window.MayEndSession()) << "no edits: no question";
  window.TextEdited();
  EXPECT_TRUE(window.MayEndSession()) << "Don't Save";
  EXPECT_EQ(host.saveQuestions.size(), 4u);
  EXPECT_EQ(host.closed, 0) << "the session ends the program, not the shell";
}

// Save for Sharing writes what --report FILE --redact writes, from the same
// mechanism; what the user typed is hidden by the last report's names too.
TEST_F(Shell, SaveForSharingHidesAsTheCommandLineDoes) {
  std::ostringstream out, err;
  ASSERT_EQ(RunHeadless(ParseCommandLine({"--report", "/r/cli.txt", "--redact"}), os, out, err), 0);
  window.BuildReport();
  EXPECT_EQ(window.SharedFileName(), "WS01-shared.txt");
  host.answers = {"/r/shared"};
  window.SaveForSharing();
  EXPECT_EQ(host.offeredNames.back(), "WS01-shared.txt");
  EXPECT_EQ(os.files["/r/shared.txt"], os.files["/r/cli.txt"]) << "unedited: the same bytes";
  EXPECT_EQ(window.CurrentFile(), "") << "the shared copy is not the current file";

  // Edited: the computer's name line gone, the name in a note of the user's.
  std::string edited = window.State().ReportText;
  const std::size_t line = edited.find("Computer Name = ");
  edited.erase(line, edited.find('\n', line) + 1 - line);
  host.text = edited + "Note: WS01 crashes at 10.0.0.7\r\n";
  window.TextEdited();
  host.answers = {"/r/shared.txt"};
  window.SaveForSharing();
  const std::string& shared = os.files["/r/shared.txt"];
  EXPECT_EQ(shared.find("WS01"), std::string::npos) << shared;
  EXPECT_NE(shared.find("Note: <computer> crashes at <ip-"), std::string::npos) << shared;
  EXPECT_TRUE(window.Edited()) << "the text box's edits are not saved by it";
}

TEST(Menus, EveryItemButTheSeparatorsHasACommand) {
  std::vector<std::string_view> checkable;
  for (const auto& menu : MainMenus())
    for (const auto& item : menu.items) {
      EXPECT_EQ(item.command == Command::None, item.caption.empty()) << item.name;
      if (item.checkable) checkable.push_back(item.name);
    }
  EXPECT_EQ(checkable, std::vector<std::string_view>{"MnuFileDetails"}) << "the one check mark";
}

// What Open takes, the same rule on every system: Notepad's files decoded,
// nothing the text box would show cut or changed.
TEST(OpenRules, NotepadsFilesAndWhatIsRefused) {
  struct Case {
    std::string bytes;
    const char* text;     // nullptr: refused
    const char* refusal;  // the reason after the file's name
    FileEncoding encoding;
    const char* why;
  };
  const Case cases[] = {
      {"[General]\r\n", "[General]\r\n", nullptr, FileEncoding::kAnsi, "the code page's text"},
      {"\xEF\xBB\xBF"
       "caf\xC3\xA9",
       "caf\xC3\xA9", nullptr, FileEncoding::kUtf8Bom,
       "UTF-8 with a byte order mark, not \"\xC3\xAF\xC2\xBB\xC2\xBF\""},
      {std::string("\xFF\xFE[\0\xE9\0", 6), "[\xC3\xA9", nullptr, FileEncoding::kUtf16Le,
       "Notepad's Unicode, not \"\xC3\xBF\xC3\xBE[\""},
      {std::string("\xFE\xFF\0[\0\xE9", 6), "[\xC3\xA9", nullptr, FileEncoding::kUtf16Be,
       "Unicode big endian"},
      {std::string("before\0after", 12), nullptr,
       "it holds a NUL byte, which the text box cannot show", FileEncoding::kAnsi,
       "the text box would end at the NUL"},
      {"caf\xE9", nullptr, "it is not text in this system's code page", FileEncoding::kAnsi,
       "not UTF-8 where the code page is UTF-8"},
      {std::string("\xFF\xFE[", 3), nullptr, "it is not valid UTF-16 text", FileEncoding::kAnsi,
       "half a character at the end"},
  };
  for (const auto& c : cases) {
    testing::FakePlatform os;
    try {
      const FileText file = TextOfFileBytes(os, "/r/f.txt", c.bytes);
      ASSERT_NE(c.text, nullptr) << c.why << ": opened";
      EXPECT_EQ(file.text, c.text) << c.why;
      EXPECT_EQ(file.encoding, c.encoding) << c.why;
      EXPECT_EQ(ReportFileBytes(os, file.text, file.encoding),
                c.bytes + (c.encoding == FileEncoding::kUtf16Le   ? std::string("\r\0\n\0", 4)
                           : c.encoding == FileEncoding::kUtf16Be ? std::string("\0\r\0\n", 4)
                                                                  : std::string("\r\n")))
          << "saved back as it was, with the closing CR LF: " << c.why;
    } catch (const RuntimeError& e) {
      ASSERT_EQ(c.text, nullptr) << c.why << ": " << e.what();
      EXPECT_EQ(std::string(e.what()), std::string("Cannot open \"/r/f.txt\": ") + c.refusal)
          << c.why;
    }
  }
}

TEST(ResizeRule, KeepsTheMarginAndLeavesTinyWindowsAlone) {
  const auto normal = TextBoxSize({kWindowClientWidth, kWindowClientHeight});
  ASSERT_TRUE(normal);
  EXPECT_EQ(normal->width, 7530);
  EXPECT_EQ(normal->height, 4365);
  const auto maximised = TextBoxSize({1920 * 15, 1050 * 15});
  ASSERT_TRUE(maximised);
  EXPECT_EQ(maximised->width, 1920 * 15 - 120);
  EXPECT_FALSE(TextBoxSize({120, 4000}));
  EXPECT_FALSE(TextBoxSize({0, 0}));
  EXPECT_EQ(TwipsToPixels(7650, 96), 510);
  EXPECT_EQ(TwipsToPixels(60, 144), 6);
}

TEST(ResizeRule, InPixels) {
  struct Case {
    int width, height;
    double dpi;
    std::optional<PixelRect> box;
    const char* why;
  };
  const Case cases[] = {
      {510, 299, 96, PixelRect{4, 4, 502, 291}, "the window as it opens"},
      {765, 449, 144, PixelRect{6, 6, 753, 437}, "the same window at 150 %"},
      {8, 100, 96, std::nullopt, "no room left for the text box"},
  };
  for (const auto& c : cases) {
    const auto box = TextBoxPixels(c.width, c.height, c.dpi, c.dpi);
    ASSERT_EQ(box.has_value(), c.box.has_value()) << c.why;
    if (!box) continue;
    EXPECT_EQ(std::tie(box->left, box->top, box->width, box->height),
              std::tie(c.box->left, c.box->top, c.box->width, c.box->height))
        << c.why;
  }
}

TEST(Menus, CaptionsInOrder) {
  std::vector<std::string> captions;
  for (const auto& menu : MainMenus()) {
    captions.emplace_back(menu.caption);
    for (const auto& item : menu.items) captions.push_back("  " + std::string(item.caption));
  }
  EXPECT_EQ(captions, (std::vector<std::string>{"File", "  Veyrant", "  Details", "  ", "  Open...",
                                                "  Save...", "  Save for Sharing...", "  ",
                                                "  Exit", "Help", "  About"}));
}

TEST(Menus, ShortcutsAreTheUsualOnesAndNeverTheTextBoxs) {
  std::string shown;
  std::set<std::string> seen;
  for (const auto& menu : MainMenus())
    for (const auto& item : menu.items) {
      const std::string keys = ShortcutText(item.shortcut);
      if (keys.empty()) continue;
      shown += std::string(item.caption) + " " + keys + "; ";
      EXPECT_TRUE(seen.insert(keys).second) << keys << " twice";
    }
  EXPECT_EQ(shown, "Veyrant F5; Open... Ctrl+O; Save... Ctrl+S; Exit Ctrl+Q; About F1; ");
  for (const char* own : {"Ctrl+A", "Ctrl+C", "Ctrl+V", "Ctrl+X", "Ctrl+Z", "Ctrl+Y"})
    EXPECT_FALSE(seen.contains(own)) << own << " stays the text box's";
}

TEST(Menus, OneAccessKeyPerMenuAndItemMarkedForTheToolkits) {
  std::string keys;
  for (const auto& menu : MainMenus()) {
    keys += MenuText(menu.caption, menu.accessKey) + " ";
    for (const auto& item : menu.items)
      if (!item.caption.empty()) keys += MenuText(item.caption, item.accessKey) + " ";
  }
  EXPECT_EQ(keys,
            "&File &Veyrant &Details &Open... &Save... Save for S&haring... E&xit &Help &About ");
  EXPECT_EQ(MenuText("Exit", 0), "Exit") << "no key, no mark";
  // Alt+F, then a letter: one item for each, in any letter case.
  const auto lower = [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  };
  std::set<char> bar;
  for (const auto& menu : MainMenus()) {
    EXPECT_TRUE(bar.insert(lower(menu.accessKey)).second) << menu.name;
    std::set<char> items;
    for (const auto& item : menu.items)
      if (!item.caption.empty()) {
        EXPECT_TRUE(items.insert(lower(item.accessKey)).second) << item.name;
      }
  }
}

TEST(AboutBox, TextsAndMemoryInKilobytes) {
  struct Case {
    uint64_t bytes;
    const char* label;
  };
  const Case cases[] = {
      {536330240, "Total physical memory:  523 760 Kb"},
      {2147483648ULL, "Total physical memory: 2 097 152 Kb"},
      {4294967295ULL, "Total physical memory: 4 194 304 Kb"},
      {17179869184ULL, "Total physical memory: 16 777 216 Kb"},
  };
  for (const auto& c : cases) {
    testing::FakePlatform os;
    os.answer.GlobalMemoryStatusEx = [&](MemoryStatus& m) { m.ullTotalPhys = c.bytes; };
    EXPECT_EQ(Show_TotalMemory(os), c.label);
  }
  testing::FakePlatform os;
  const AboutTexts t = MakeAboutTexts(os, "Veyrant", ".exe");
  EXPECT_EQ(t.caption, "About \"Veyrant\"");
  EXPECT_EQ(t.version, "Veyrant.exe  Version " + VersionNumber());
  EXPECT_EQ(MakeAboutTexts(os, "veyrant", "").version, "veyrant  Version " + VersionNumber());
  EXPECT_EQ(t.button, "\u041E\u041A");
  EXPECT_EQ(MailToUrl(t.address), "mailto:" + t.address);
}

TEST(AboutBox, GrowsOnlyForALabelThatEndsBeyondIt) {
  struct Case {
    int layout;
    std::initializer_list<int> labelEdges;
    int width;
    const char* why;
  };
  const Case cases[] = {
      {266, {181, 230}, 266, "both labels inside: the layout's width"},
      {266, {181, 266}, 266, "a label that ends at the edge fits"},
      {266, {181, 301}, 301, "the memory figure of a large machine in a wide font"},
      {266, {320, 301}, 320, "the wider of two labels that stick out"},
  };
  for (const auto& c : cases) EXPECT_EQ(AboutBoxWidth(c.layout, c.labelEdges), c.width) << c.why;
  EXPECT_EQ(AboutBoxWidth(266, {181, 264}, 4), 268) << "a margin after a label that grows it";
  EXPECT_EQ(AboutBoxWidth(532, {362, 528}, 8), 536)
      << "192 DPI: the figure never touches the frame";
}

TEST(AboutBox, SeparatorIsTwoRowsOfShadowUnderOneOfHighlight) {
  struct Case {
    double dpi;
    PixelRect shadow, highlight;
    const char* why;
  };
  const Case cases[] = {
      {96, {68, 127, 188, 2}, {68, 128, 188, 1}, "15 twips a pixel"},
      {144, {102, 191, 282, 2}, {102, 192, 282, 1}, "150 %: longer, not thicker"},
  };
  for (const auto& c : cases) {
    const auto lines = SeparatorLines(c.dpi, c.dpi);
    EXPECT_EQ(lines[0].colour, SeparatorColour::ButtonShadow) << "drawn first";
    EXPECT_EQ(lines[1].colour, SeparatorColour::Highlight);
    const PixelRect& s = lines[0].place;
    const PixelRect& h = lines[1].place;
    EXPECT_EQ(std::tie(s.left, s.top, s.width, s.height),
              std::tie(c.shadow.left, c.shadow.top, c.shadow.width, c.shadow.height))
        << c.why;
    EXPECT_EQ(std::tie(h.left, h.top, h.width, h.height),
              std::tie(c.highlight.left, c.highlight.top, c.highlight.width, c.highlight.height))
        << c.why;
  }
}

TEST(AboutBox, MemoryThatCannotBeReadGivesAnErrorLabel) {
  testing::FakePlatform os;
  os.answer.GlobalMemoryStatusEx = [](MemoryStatus&) { throw RuntimeError("not offered"); };
  EXPECT_EQ(MakeAboutTexts(os, "veyrant", "").memory, "Error Show_TotalMemory");
}

}  // namespace
}  // namespace veyrant
