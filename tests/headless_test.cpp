// The command line through the fake: modes, bytes and failures.
#include <gtest/gtest.h>

#include <sstream>

#include "app/headless.h"
#include "fake_platform.h"

namespace veyrant {
namespace {

using Mode = CommandLine::Mode;

// Drives the command line end to end against a fake platform: arguments go through
// ParseCommandLine, and the result goes to RunHeadless with string streams for output and errors.
// The tests check the exit code, the text on the streams and the bytes left in the fake's files.
TEST(CommandLine, Modes) {
  struct Case {
    std::vector<std::string> args;
    Mode mode;
    std::string file;
  };
  // A second operand turns the mode to Usage but leaves the first in reportFile, while an option
  // after --report is refused and not taken as a file name.
  const Case cases[] = {
      {{}, Mode::Window, ""},
      {{"--report"}, Mode::Report, ""},
      {{"--report", "out.txt"}, Mode::Report, "out.txt"},
      {{"--help"}, Mode::Help, ""},
      {{"--version"}, Mode::Version, ""},
      {{"--bogus"}, Mode::Usage, ""},
      {{"--report", "a", "b"}, Mode::Usage, "a"},
      {{"--report", "--help"}, Mode::Usage, ""},
  };
  for (const auto& c : cases) {
    const auto command = ParseCommandLine(c.args);
    EXPECT_EQ(command.mode, c.mode) << ::testing::PrintToString(c.args);
    EXPECT_EQ(command.reportFile, c.file) << ::testing::PrintToString(c.args);
  }
}

TEST(Headless, ReportToFileHasSaveBytesAndFailureNamesTheFile) {
  testing::FakePlatform os;
  os.toAnsi = testing::ToDoubleByteAnsi;
  // The value is "Ä" in UTF-8 (C3 84), which the double-byte page writes as 81 41.
  os.environment = {"NAME=\xC3\x84"};
  std::ostringstream out, err;
  ASSERT_EQ(RunHeadless(ParseCommandLine({"--report", "r.txt"}), os, out, err), kExitOk);
  const std::string& bytes = os.files["r.txt"];
  EXPECT_TRUE(bytes.starts_with("[General]\r\n"));
  EXPECT_TRUE(bytes.ends_with("\r\n\r\n\r\n")) << "the report's empty line plus Save's CR LF";
  EXPECT_NE(bytes.find("NAME=\x81\x41\r\n"), std::string::npos) << "in the code page";

  // Set only after the successful run, so the same command now fails on writing alone.
  os.failingFiles["r.txt"] = "Permission denied";
  EXPECT_EQ(RunHeadless(ParseCommandLine({"--report", "r.txt"}), os, out, err), kExitFileFailed);
  EXPECT_NE(err.str().find("r.txt"), std::string::npos);
  EXPECT_NE(err.str().find("Permission denied"), std::string::npos);
}

TEST(Headless, UsageAndVersion) {
  testing::FakePlatform os;
  std::ostringstream out, err;
  EXPECT_EQ(RunHeadless(ParseCommandLine({"--version"}), os, out, err), kExitOk);
  // Compares the whole stream, so it must come before another run can add to it.
  EXPECT_EQ(out.str(), "Veyrant 1.3.12\n");
  EXPECT_EQ(RunHeadless(ParseCommandLine({"-x"}), os, out, err), kExitUsage);
  EXPECT_NE(err.str().find("-x"), std::string::npos);
}

}  // namespace
}  // namespace veyrant
