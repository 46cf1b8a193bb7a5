// Each source is asked once per report, seen from the source's own side: a
// private CUPS server's access log, a private X server's record of its
// clients, the process environment changed in the middle of a run. And the
// environment's strings as the report shows them: past an empty string,
// and under the C locale.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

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

// A request of the test's own to the CUPS server, and the text its line in
// the access log holds once it is there; empty if it never comes. The
// server logs a request as it answers it, before it takes the next one:
// every request answered before this one is in the log above its line.
std::string MarkCupsLog(const std::string& socketPath, const fs::path& log,
                        const std::string& path) {
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return {};
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
  const std::string request =
      "GET " + path + " HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n\r\n";
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
      write(fd, request.data(), request.size()) == static_cast<ssize_t>(request.size())) {
    char answer[4096];
    while (read(fd, answer, sizeof answer) > 0) {
    }
  }
  close(fd);
  std::string mark = "\"GET " + path + " ";
  if (!WaitUntil([&] { return ReadFile(log).find(mark) != std::string::npos; })) return {};
  return mark;
}

// The same for the X server's audit: a client of the test's own connects.
std::string MarkXLog(const std::string& display, const fs::path& log) {
  const std::string pid =
      Output("DISPLAY='" + display + "' sh -c 'echo $$; exec xdpyinfo >/dev/null 2>&1'");
  std::string mark = "pid=" + pid + " )";
  if (pid.empty() || !WaitUntil([&] { return ReadFile(log).find(mark) != std::string::npos; }))
    return {};
  return mark;
}

// The lines of a log after the one holding `first`, before the one holding
// `second`.
std::string Between(const std::string& log, const std::string& first, const std::string& second) {
  const auto begins = log.find(first);
  const auto ends = log.find(second);
  if (begins == std::string::npos || ends == std::string::npos || ends < begins) return {};
  const auto from = log.find('\n', begins) + 1;
  return log.substr(from, log.rfind('\n', ends) + 1 - from);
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
  const std::string before = MarkCupsLog(socket, log, "/veyrant-before-the-report");
  const Outcome r = RunProgram({VEYRANT_EXE, "--report"}, [&] {
    setenv("CUPS_SERVER", socket.c_str(), 1);
    unsetenv("DISPLAY");
  });
  const std::string after = MarkCupsLog(socket, log, "/veyrant-after-the-report");
  const std::string logged = ReadFile(log);
  Shell(std::string(VEYRANT_CUPS_SCRIPT) + " stop " + dir.string());
  ASSERT_TRUE(r.finished);
  ASSERT_FALSE(before.empty() || after.empty()) << "the test's requests are not logged: " << logged;
  EXPECT_EQ(Count(Between(logged, before, after), "CUPS-Get-Printers"), 1u) << logged;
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
  ASSERT_EQ(Shell(std::string(VEYRANT_XVFB_SCRIPT) + " start " + dir.string() +
                  " 800x600x24 -audit 4 >&2")
                .status,
            0);
  const std::string display = FirstLine(ReadFile(dir / "display"));
  const fs::path log = dir / "xvfb.log";
  const std::string before = MarkXLog(display, log);
  const Outcome r = RunProgram({VEYRANT_EXE, "--report"}, [&] {
    setenv("DISPLAY", display.c_str(), 1);
    unsetenv("CUPS_SERVER");
  });
  const std::string after = MarkXLog(display, log);
  const std::string logged = ReadFile(log);
  Shell(std::string(VEYRANT_XVFB_SCRIPT) + " stop " + dir.string());
  ASSERT_TRUE(r.finished);
  ASSERT_FALSE(before.empty() || after.empty()) << "the test's clients are not logged: " << logged;
  EXPECT_NE(r.out.find("Resolution = 800x600\r\n"), std::string::npos) << r.out;
  EXPECT_EQ(Count(Between(logged, before, after), "connected from"), 1u) << logged;
  fs::remove_all(dir);
}

}  // namespace
}  // namespace veyrant::testing
