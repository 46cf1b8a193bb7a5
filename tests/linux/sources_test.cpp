// Each source is asked once per report, seen from the source's own side: a
// private CUPS server's access log, a private X server's record of its
// clients, the process environment changed in the middle of a run. And the
// environment's strings as the report shows them: past an empty string,
// and under the C locale.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "linux/linux_platform.h"
#include "run_program.h"
#include "shell.h"

extern char** environ;  // NOLINT: POSIX declares it nowhere else

namespace veyrant::testing {
namespace {

namespace fs = std::filesystem;

std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The program run with exactly these environment strings.
Outcome ReportWithEnvironment(std::vector<std::string> strings,
                              std::vector<std::string> options = {}) {
  std::vector<std::string> argv = {VEYRANT_EXE, "--report"};
  argv.insert(argv.end(), options.begin(), options.end());
  return RunProgram(argv, [strings = std::move(strings)]() mutable {
    static std::vector<char*> list;
    for (std::string& s : strings) list.push_back(s.data());
    list.push_back(nullptr);
    environ = list.data();
  });
}

TEST(Environment, AnEmptyStringInsideTheEnvironmentDoesNotEndTheList) {
  const Outcome r = ReportWithEnvironment({"FIRST=1", "", "LAST=2"});
  ASSERT_TRUE(r.finished);
  EXPECT_EQ(Section(r.out, "[Environment]"), "FIRST=1\r\nLAST=2\r\n");
}

TEST(Environment, UnderTheCLocaleEachCharacterBeyondAsciiIsOneQuestionMark) {
  const std::vector<std::string> strings = {"LC_ALL=C", "NAME=Jos\xC3\xA9",
                                            "LATIN=Jos\xE9 M\xFCller"};
  const Outcome text = ReportWithEnvironment(strings);
  ASSERT_TRUE(text.finished);
  const std::string environment = Section(text.out, "[Environment]");
  EXPECT_NE(environment.find("NAME=Jos?\r\n"), std::string::npos)
      << "a UTF-8 character is one character: " << environment;
  EXPECT_NE(environment.find("LATIN=Jos? M?ller\r\n"), std::string::npos) << environment;

  // JSON keeps what the machine said: the UTF-8 name as it is, and the bytes
  // that are no UTF-8 in "raw".
  const Outcome json = ReportWithEnvironment(strings, {"--format", "json"});
  ASSERT_TRUE(json.finished);
  EXPECT_NE(json.out.find("NAME=Jos\xC3\xA9"), std::string::npos);
  std::string hex;
  for (const char c : std::string("LATIN=Jos\xE9 M\xFCller")) {
    char two[3];
    std::snprintf(two, sizeof two, "%02x", static_cast<unsigned>(static_cast<unsigned char>(c)));
    hex += two;
  }
  EXPECT_NE(json.out.find("\"raw\": \"" + hex + "\""), std::string::npos) << json.out;
}

TEST(OnceARun, OneCupsRequestServesPortsAndPrinters) {
  const fs::path dir = TempFolder("cups-once");
  ASSERT_EQ(Shell(std::string(VEYRANT_CUPS_SCRIPT) + " start " + dir.string() + " >&2").status, 0);
  const std::string socket = FirstLine(ReadFile(dir / "socket"));
  const fs::path log = dir / "log" / "access_log";
  const std::size_t before = Count(ReadFile(log), "CUPS-Get-Printers");
  const Outcome r = RunProgram({VEYRANT_EXE, "--report"}, [&] {
    setenv("CUPS_SERVER", socket.c_str(), 1);
    unsetenv("DISPLAY");
  });
  // The server writes its log line as it answers; give it a moment.
  std::size_t after = before;
  for (int i = 0; i < 50 && after == before; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    after = Count(ReadFile(log), "CUPS-Get-Printers");
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  after = Count(ReadFile(log), "CUPS-Get-Printers");
  Shell(std::string(VEYRANT_CUPS_SCRIPT) + " stop " + dir.string());
  ASSERT_TRUE(r.finished);
  EXPECT_EQ(after - before, 1u) << ReadFile(log);
  EXPECT_EQ(Count(Section(r.out, "[Printers]"), "Printer("), 4u) << r.out;
  EXPECT_EQ(Count(Section(r.out, "[Ports]"), "CUPS queue"), 4u) << r.out;
  fs::remove_all(dir);
}

TEST(OnceARun, TheInterfacesAreListedOnceForTheNetworkAndTheHostAddress) {
  const fs::path log = TempFolder("calls") / "log";
  const Outcome r = RunProgram({VEYRANT_EXE, "--report"}, [&] {
    setenv("LD_PRELOAD", VEYRANT_CALL_COUNTER, 1);
    setenv("VEYRANT_CALL_LOG", log.c_str(), 1);
    // The sanitizers' runtime would refuse a library loaded ahead of it.
    const char* asan = std::getenv("ASAN_OPTIONS");
    const std::string options =
        (asan != nullptr ? std::string(asan) + ":" : std::string()) + "verify_asan_link_order=0";
    setenv("ASAN_OPTIONS", options.c_str(), 1);
  });
  ASSERT_TRUE(r.finished);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("Network present = Yes"), std::string::npos) << "a network, so both ask";
  EXPECT_EQ(ReadFile(log), "getifaddrs\n");
  fs::remove_all(log.parent_path());
}

TEST(OnceARun, OneXConnectionForTheScreen) {
  const fs::path dir = TempFolder("xvfb-once");
  ASSERT_EQ(Shell(std::string(VEYRANT_XVFB_SCRIPT) + " start " + dir.string() + " 800x600x24 4 >&2")
                .status,
            0);
  const std::string display = FirstLine(ReadFile(dir / "display"));
  const std::size_t before = Count(ReadFile(dir / "xvfb.log"), "connected from");
  const Outcome r = RunProgram({VEYRANT_EXE, "--report"}, [&] {
    setenv("DISPLAY", display.c_str(), 1);
    unsetenv("CUPS_SERVER");
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const std::size_t after = Count(ReadFile(dir / "xvfb.log"), "connected from");
  Shell(std::string(VEYRANT_XVFB_SCRIPT) + " stop " + dir.string());
  ASSERT_TRUE(r.finished);
  EXPECT_NE(r.out.find("Resolution = 800x600\r\n"), std::string::npos) << r.out;
  EXPECT_EQ(after - before, 1u) << ReadFile(dir / "xvfb.log");
  fs::remove_all(dir);
}

}  // namespace
}  // namespace veyrant::testing
