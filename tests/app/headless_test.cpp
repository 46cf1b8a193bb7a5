// The command line through the fake: modes, bytes and failures.
#include "app/headless.h"

#include <gtest/gtest.h>

#include <sstream>
#include <streambuf>

#include "fake_platform.h"
#include "rules/application.h"

namespace veyrant {
namespace {

using Mode = CommandLine::Mode;

// veyrant FILE: the window, with the file opened into it.
TEST(CommandLine, AFileAloneIsOpenedInTheWindow) {
  struct Case {
    std::vector<std::string> args;
    Mode mode;
    std::string openFile;
  };
  const Case cases[] = {
      {{"notes.log"}, Mode::Window, "notes.log"},
      {{"C:\\Reports\\ws01.txt"}, Mode::Window, "C:\\Reports\\ws01.txt"},
      {{"a.txt", "b.txt"}, Mode::Usage, ""},
      {{"a.txt", "--report"}, Mode::Usage, ""},
      {{"--report", "a.txt"}, Mode::Report, ""},
      {{"a.txt", "--redact"}, Mode::Usage, ""},
  };
  for (const auto& c : cases) {
    const auto command = ParseCommandLine(c.args);
    EXPECT_EQ(command.mode, c.mode) << ::testing::PrintToString(c.args);
    if (c.mode != Mode::Usage) {
      EXPECT_EQ(command.openFile, c.openFile);
    }
  }
}

TEST(CommandLine, Modes) {
  using Format = CommandLine::Format;
  struct Case {
    std::vector<std::string> args;
    Mode mode;
    std::string file;
    Format format = Format::Text;
    bool redact = false;
  };
  const Case cases[] = {
      {{}, Mode::Window, ""},
      {{"--report"}, Mode::Report, ""},
      {{"--report", "out.txt"}, Mode::Report, "out.txt"},
      {{"--help"}, Mode::Help, ""},
      {{"--version"}, Mode::Version, ""},
      {{"--bogus"}, Mode::Usage, ""},
      {{"--report", "a", "b"}, Mode::Usage, "a"},
      {{"--report", "--help"}, Mode::Usage, ""},
      {{"--report", "--format", "json"}, Mode::Report, "", Format::Json},
      {{"--format=json", "--redact", "--report", "r.json"},
       Mode::Report,
       "r.json",
       Format::Json,
       true},
      {{"--report", "--format", "text", "--redact"}, Mode::Report, "", Format::Text, true},
      {{"--report", "--format", "xml"}, Mode::Usage, ""},
      {{"--report", "--format"}, Mode::Usage, ""},
      {{"--report", "--format", "json", "--format", "text"}, Mode::Usage, ""},
      {{"--redact"}, Mode::Usage, ""},  // only a report is redacted
      {{"--format", "json"}, Mode::Usage, ""},
      {{"--compare", "old.txt", "new.txt"}, Mode::Compare, ""},
      {{"--all", "--compare", "old.txt", "new.txt"}, Mode::Compare, ""},
      {{"--compare", "old.txt"}, Mode::Usage, ""},
      {{"--compare", "old.txt", "--all"}, Mode::Usage, ""},
      {{"--compare", "a", "b", "--report"}, Mode::Usage, ""},
      {{"--compare", "a", "b", "--redact"}, Mode::Usage, ""},
      {{"--report", "--all"}, Mode::Usage, ""},
      {{"--help", "--all"}, Mode::Usage, ""},
      {{"--report=x"}, Mode::Usage, ""},
  };
  for (const auto& c : cases) {
    const auto command = ParseCommandLine(c.args);
    const std::string args = ::testing::PrintToString(c.args);
    EXPECT_EQ(command.mode, c.mode) << args;
    EXPECT_EQ(command.reportFile, c.file) << args;
    if (c.mode == Mode::Usage) {
      EXPECT_FALSE(command.usageError.empty()) << args;
      continue;
    }
    EXPECT_EQ(command.format, c.format) << args;
    EXPECT_EQ(command.redact, c.redact) << args;
  }
  const auto compare = ParseCommandLine({"--compare", "old.txt", "new.txt", "--all"});
  EXPECT_EQ(compare.compareOld, "old.txt");
  EXPECT_EQ(compare.compareNew, "new.txt");
  EXPECT_TRUE(compare.compareAll);
}

TEST(Headless, ReportToFileHasSaveBytesAndFailureNamesTheFile) {
  testing::FakePlatform os;
  os.answer.FromAnsi = testing::FromDoubleByteAnsi;
  os.answer.ToAnsi = testing::ToDoubleByteAnsi;
  os.environment = {"NAME=\xC3\x84"};
  std::ostringstream out, err;
  ASSERT_EQ(RunHeadless(ParseCommandLine({"--report", "r.txt"}), os, out, err), kExitOk);
  const std::string& bytes = os.files["r.txt"];
  EXPECT_TRUE(bytes.starts_with("[General]\r\n"));
  EXPECT_TRUE(bytes.ends_with("\r\n\r\n\r\n")) << "the report's empty line plus Save's CR LF";
  EXPECT_NE(bytes.find("NAME=\x81\x41\r\n"), std::string::npos) << "in the code page";

  os.failingFiles["r.txt"] = "Permission denied";
  EXPECT_EQ(RunHeadless(ParseCommandLine({"--report", "r.txt"}), os, out, err), kExitFileFailed);
  EXPECT_NE(err.str().find("r.txt"), std::string::npos);
  EXPECT_NE(err.str().find("Permission denied"), std::string::npos);
}

// Standard output that takes nothing: closed, or a full disk behind it.
class RefusingBuffer : public std::streambuf {
protected:
  int_type overflow(int_type /*c*/) override { return traits_type::eof(); }
  std::streamsize xsputn(const char* /*s*/, std::streamsize /*n*/) override { return 0; }
};

TEST(Headless, OutputThatTakesNothingFailsWithAMessage) {
  testing::FakePlatform os;
  os.files["old.txt"] =
      "[General]\r\nApplication = Veyrant, Version 1.3.12\r\nUser Name = dana\r\n\r\n\r\n";
  os.files["new.txt"] =
      "[General]\r\nApplication = Veyrant, Version 1.3.12\r\nUser Name = morgan\r\n\r\n\r\n";
  struct Case {
    std::vector<std::string> args;
    int exit;
    std::string why;
  };
  const Case cases[] = {
      {{"--help"}, kExitFileFailed, "the help that did not get out"},
      {{"--version"}, kExitFileFailed, "the version that did not get out"},
      {{"--report"}, kExitFileFailed, "the report that did not get out"},
      {{"--compare", "old.txt", "new.txt"}, kExitUnreadable, "not 1, which says they differ"},
      {{"--compare", "old.txt", "old.txt"}, kExitOk, "nothing to write: nothing failed"},
  };
  for (const Case& c : cases) {
    RefusingBuffer refusing;
    std::ostream out(&refusing);
    std::ostringstream err;
    EXPECT_EQ(RunHeadless(ParseCommandLine(c.args), os, out, err), c.exit) << c.why;
    if (c.exit != kExitOk) {
      EXPECT_EQ(err.str(), "veyrant: cannot write to standard output\n") << c.why;
    }
  }
}

TEST(Headless, UsageAndVersion) {
  testing::FakePlatform os;
  std::ostringstream out, err;
  EXPECT_EQ(RunHeadless(ParseCommandLine({"--version"}), os, out, err), kExitOk);
  EXPECT_EQ(out.str(), "Veyrant " + VersionNumber() + "\n");
  EXPECT_EQ(RunHeadless(ParseCommandLine({"-x"}), os, out, err), kExitUsage);
  EXPECT_NE(err.str().find("-x"), std::string::npos);
}

// JSON is UTF-8 whatever the code page; the redacted text goes through it.
TEST(Headless, JsonAndRedactedReports) {
  testing::FakePlatform os;
  os.answer.FromAnsi = testing::FromDoubleByteAnsi;
  os.answer.ToAnsi = testing::ToDoubleByteAnsi;
  os.environment = {"NAME=\xC3\x84", "HOMESHARE=\\\\WS01\\Administrator"};
  os.answer.GetUserNameA = testing::Writes("Helene");
  std::ostringstream out, err;
  ASSERT_EQ(RunHeadless(ParseCommandLine({"--report", "--format", "json"}), os, out, err), kExitOk);
  EXPECT_TRUE(out.str().starts_with("{\n  \"schemaVersion\": 1,")) << out.str();
  EXPECT_NE(out.str().find("{\"line\": \"NAME=\xC3\x84\"}"), std::string::npos) << "UTF-8";
  EXPECT_NE(out.str().find("\"redacted\": false"), std::string::npos);

  ASSERT_EQ(RunHeadless(ParseCommandLine({"--report", "r.txt", "--redact"}), os, out, err),
            kExitOk);
  const std::string& text = os.files["r.txt"];
  EXPECT_NE(text.find("\r\nComputer Name = <computer>\r\nUser Name = <user>\r\n"),
            std::string::npos);
  EXPECT_NE(text.find("\r\nHOMESHARE=\\\\<computer>\\Administrator\r\n"), std::string::npos);
  EXPECT_NE(text.find("NAME=\x81\x41\r\n"), std::string::npos) << "still in the code page";
  EXPECT_TRUE(text.ends_with("\r\n\r\n\r\n"));
}

TEST(Headless, CompareExitsWithWhetherTheReportsDiffer) {
  testing::FakePlatform os;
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
    EXPECT_EQ(err.str(), "");
  }
  std::ostringstream out, err;
  os.failingFiles["new.txt"] = "Permission denied";
  EXPECT_EQ(RunHeadless(ParseCommandLine({"--compare", "old.txt", "new.txt"}), os, out, err),
            kExitUnreadable);
  EXPECT_EQ(err.str(), "veyrant: Cannot open \"new.txt\": Permission denied\n");
}

}  // namespace
}  // namespace veyrant
