// The built program on this machine, against independent tools.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "rules/application.h"
#include "shell.h"

namespace {

using veyrant::testing::FirstLine;
using veyrant::testing::ReadFile;
using veyrant::testing::Result;
using veyrant::testing::Shell;

// NOLINTNEXTLINE(cert-err58-cpp): a test binary may end on it
const std::string kExe = VEYRANT_EXE;

// The expected names come from the system's own hostname and id tools, so a wrong lookup in the
// program cannot agree with itself.
TEST(Cli, ReportNamesThisComputerAndUser) {
  const Result report = Shell(kExe + " --report");
  ASSERT_EQ(report.status, 0);
  const std::string host = FirstLine(Shell("hostname").out);
  const std::string user = FirstLine(Shell("id -un").out);
  // The line ends on both sides pin the whole line: for a host called vm, a report that says vm2
  // does not match.
  EXPECT_NE(report.out.find("\r\nComputer Name = " + host + "\r\n"), std::string::npos) << host;
  EXPECT_NE(report.out.find("\r\nUser Name = " + user + "\r\n"), std::string::npos) << user;
}

// TMPDIR is set in front of each command, so it reaches that one run and not the test process.
TEST(Cli, TempDirectoryLosesOneClosingSeparatorAsOnWindows) {
  struct Case {
    const char* tmpdir;
    const char* shown;
    const char* why;
  } cases[] = {
      {"/var/tmp/", "/var/tmp", "the separator goes"},
      {"/var/tmp", "/var/tmp", "none to lose"},
      {"/var/tmp//", "/var/tmp/", "only the last goes"},
      {"/", "/", "the root stays the root"},
  };
  for (const Case& c : cases) {
    const Result report = Shell("TMPDIR='" + std::string(c.tmpdir) + "' " + kExe + " --report");
    ASSERT_EQ(report.status, 0);
    // The closing CR LF makes a leftover separator fail: for /var/tmp/ the report must break the
    // line right after /var/tmp.
    EXPECT_NE(report.out.find("\r\nTEMP Directory = " + std::string(c.shown) + "\r\n"),
              std::string::npos)
        << c.why;
  }
}

TEST(Cli, ReportFileHasTheBytesOfStandardOutput) {
  // The process id keeps test processes that run at the same time out of each other's folder.
  const auto dir =
      std::filesystem::temp_directory_path() / ("veyrant-cli-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const auto file = dir / "r.txt";
  ASSERT_EQ(Shell(kExe + " --report '" + file.string() + "'").status, 0);
  const std::string bytes = ReadFile(file);
  EXPECT_TRUE(bytes.starts_with("[General]\r\n" + veyrant::ApplicationLine()));
  EXPECT_TRUE(bytes.ends_with("\r\n\r\n\r\n"));
  std::filesystem::remove_all(dir);
}

// Root ignores folder permissions, so the program runs as nobody then.
TEST(Cli, WriteIntoReadOnlyFolderFailsAndLeavesTheOldFile) {
  const auto dir =
      std::filesystem::temp_directory_path() / ("veyrant-ro-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const auto file = dir / "report.txt";
  { std::ofstream(file) << "old report"; }
  // The file itself is writable by everyone, whatever the umask, so a refusal can come only from
  // the folder. The folder is closed last, since the old report has to be created in it first.
  chmod(file.c_str(), 0666);
  chmod(dir.c_str(), 0555);
  const std::string runAs =
      geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
  // Standard error is joined to standard output so that the message lands in r.out, where the
  // checks below look for it.
  const Result r = Shell(runAs + kExe + " --report '" + file.string() + "' 2>&1");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find(file.string()), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Permission denied"), std::string::npos) << r.out;
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << "one line: " << r.out;
  EXPECT_EQ(ReadFile(file), "old report");
  // Without write permission on the folder, a user other than root could not delete the file in
  // it, and remove_all would throw.
  chmod(dir.c_str(), 0755);
  std::filesystem::remove_all(dir);
}

// Nothing drops root's rights here. The kernel lets root write to a 0444 file, so under root the
// refusal has to come from the program's own look at the file.
TEST(Cli, ReadOnlyFileIsLeftAlone) {
  const auto dir =
      std::filesystem::temp_directory_path() / ("veyrant-rof-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const auto file = dir / "report.txt";
  { std::ofstream(file) << "kept"; }
  chmod(file.c_str(), 0444);
  EXPECT_EQ(Shell(kExe + " --report '" + file.string() + "' 2>/dev/null").status, 1);
  EXPECT_EQ(ReadFile(file), "kept");
  std::filesystem::remove_all(dir);
}

TEST(Cli, HelpVersionAndUsage) {
  EXPECT_EQ(Shell(kExe + " --version").out, "Veyrant " + veyrant::VersionNumber() + "\n");
  const Result help = Shell(kExe + " --help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("--report"), std::string::npos);
  // An unknown option ends with 2, which a script can tell from the 1 of a failed write.
  EXPECT_EQ(Shell(kExe + " --frobnicate 2>/dev/null").status, 2);
}

}  // namespace
