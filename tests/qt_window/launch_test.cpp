// How veyrant starts: the toolkit is mapped only when a window is wanted,
// and without a display the report comes out instead, with one line why.
#include <gtest/gtest.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "rules/application.h"
#include "run/sections.h"
#include "shell.h"

namespace {

namespace fs = std::filesystem;
using veyrant::testing::WaitUntil;

std::string Slurp(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

struct Outcome {
  int status = -1;
  std::string out, err, loaded;  // loaded: what the dynamic loader reported
};

// Runs veyrant under env(1) settings, with the loader listing the
// libraries it maps into files of their own.
Outcome Veyrant(const std::string& env, const std::string& args) {
  const fs::path dir = fs::temp_directory_path() / ("veyrant-launch-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string command = "env -u QT_QPA_PLATFORM " + env + " LD_DEBUG=libs LD_DEBUG_OUTPUT='" +
                              (dir / "ld").string() + "' timeout 60 '" VEYRANT_EXE "' " + args +
                              " >'" + (dir / "out").string() + "' 2>'" + (dir / "err").string() +
                              "'";
  Outcome run;
  const int status = std::system(command.c_str());
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.out = Slurp(dir / "out");
  run.err = Slurp(dir / "err");
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.path().filename().string().starts_with("ld")) run.loaded += Slurp(entry.path());
  fs::remove_all(dir);
  return run;
}

TEST(Launch, TheToolkitOnlyWhenAWindowIsWanted) {
  struct Case {
    const char *env, *args;
    bool toolkitMapped;
    const char *stderrSays, *why;
  };
  const Case cases[] = {
      {"DISPLAY=:97530", "--report", false, "",
       "a display is named, but only the report is asked for"},
      {"-u DISPLAY -u WAYLAND_DISPLAY", "", false,
       "no display (DISPLAY and WAYLAND_DISPLAY are unset)",
       "no display named: the report, without loading the window"},
      {"-u WAYLAND_DISPLAY DISPLAY=:97531", "", true,
       "cannot open the display: could not connect to display :97531",
       "a display nobody serves: the window is tried, then the report"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const Outcome run = Veyrant(c.env, c.args);
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.out.starts_with("[General]\r\n" + veyrant::ApplicationLine()));
    ASSERT_NE(run.loaded.find("libc.so"), std::string::npos) << "the loader's list is there";
    EXPECT_EQ(run.loaded.find("libQt6") != std::string::npos, c.toolkitMapped);
    if (*c.stderrSays == '\0') {
      EXPECT_EQ(run.err, "");
    } else {
      EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
      EXPECT_NE(run.err.find(c.stderrSays), std::string::npos) << run.err;
    }
  }
}

// ---- The window of the real program, under an X server of the test's own ----

std::string Shell(const std::string& command) {
  std::string out;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char chunk[4096];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) out.append(chunk, n);
    ::pclose(pipe);
  }
  return out;
}

// The section headers, in order, CR or not.
std::vector<std::string> Sections(const std::string& report) {
  std::vector<std::string> headers;
  std::istringstream lines(report);
  for (std::string line; std::getline(lines, line);) {
    if (line.ends_with('\r')) line.pop_back();
    if (line.starts_with('[') && line.ends_with(']')) headers.push_back(line);
  }
  return headers;
}

// In the process about to become veyrant: every fork fails with EAGAIN, as
// it does at the user's process limit, while threads start as before. clone3
// says it is not there, so that glibc falls back to clone, whose flags the
// filter can read.
void RefuseForks() {
  const sock_filter code[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_clone3, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOSYS),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_clone, 0, 3),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[0])),  // the flags' low half
      BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, CLONE_THREAD, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EAGAIN),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  sock_fprog program{static_cast<unsigned short>(std::size(code)), const_cast<sock_filter*>(code)};
  if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
      ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0)
    ::_exit(126);
}

// The real program's window on `display`, started in a child of the test.
pid_t StartWindow(const std::string& display, const fs::path& runtimeDir, bool refuseForks,
                  const char* file = nullptr) {
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  ::unsetenv("QT_QPA_PLATFORM");
  ::unsetenv("WAYLAND_DISPLAY");
  ::setenv("DISPLAY", display.c_str(), 1);
  ::setenv("XDG_RUNTIME_DIR", runtimeDir.c_str(), 1);
  // libxkbcommon-x11 copies the server's keymap names with strndup of their
  // length; they need no terminator, but the strict string check of the
  // sanitized build takes the copy for an overflow.
  if (const char* asan = std::getenv("ASAN_OPTIONS"))
    ::setenv("ASAN_OPTIONS", (std::string(asan) + ":strict_string_checks=0").c_str(), 1);
  if (refuseForks) RefuseForks();
  ::execl(VEYRANT_EXE, VEYRANT_EXE, file, static_cast<char*>(nullptr));
  ::_exit(127);
}

struct ShownWindow {
  std::string text;    // as the user gets it: every line selected and copied
  std::string mapped;  // the window process's mappings once it showed the text
};

// The window's text box, selected and copied with the keys, then read from
// the clipboard.
ShownWindow ShowWindow(const std::string& display, bool refuseForks) {
  const fs::path dir = fs::temp_directory_path() / ("veyrant-window-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  fs::permissions(dir, fs::perms::owner_all);  // as a runtime folder must be
  const pid_t pid = StartWindow(display, dir, refuseForks);
  const std::string x = "DISPLAY=" + display + " timeout 30 ";
  std::string window =
      Shell(x + "xdotool search --sync --onlyvisible --name '^Veyrant$' | head -n 1");
  window = window.substr(0, window.find('\n'));
  ShownWindow shown;
  if (!window.empty()) {
    Shell(x + "xdotool windowfocus --sync " + window + " key --clearmodifiers ctrl+a ctrl+c");
    // The copy lands when the window has taken the keys.
    WaitUntil([&] {
      shown.text = Shell(x + "xclip -o -selection clipboard 2>/dev/null");
      return !shown.text.empty();
    });
    shown.mapped = Slurp("/proc/" + std::to_string(pid) + "/maps");
  }
  ::kill(pid, SIGTERM);
  ::waitpid(pid, nullptr, 0);
  fs::remove_all(dir);
  return shown;
}

// The window of the real program shows the whole report: its first report
// comes from a child the program forks before the toolkit starts, and when
// no child can be made, the window builds it itself.
// An X server of the test's own, stopped however the test ends.
class OwnXServer {
public:
  OwnXServer() {
    if (std::system(("sh '" VEYRANT_XVFB_SCRIPT "' start '" + dir_.string() + "' 1024x768x24 >&2")
                        .c_str()) == 0)
      display_ = Slurp(dir_ / "display").substr(0, Slurp(dir_ / "display").find('\n'));
  }
  OwnXServer(const OwnXServer&) = delete;
  OwnXServer& operator=(const OwnXServer&) = delete;
  ~OwnXServer() {
    if (std::system(("sh '" VEYRANT_XVFB_SCRIPT "' stop '" + dir_.string() + "'").c_str()) == 0)
      fs::remove_all(dir_);
  }
  const std::string& Display() const { return display_; }

private:
  fs::path dir_ = fs::temp_directory_path() / ("veyrant-xvfb-" + std::to_string(::getpid()));
  std::string display_;
};

TEST(Launch, TheWindowShowsTheWholeReport) {
  const OwnXServer x;
  ASSERT_FALSE(x.Display().empty());
  const std::string& display = x.Display();
  const auto expected = Sections(Veyrant("DISPLAY=" + display, "--report").out);
  for (const veyrant::Section& section : veyrant::ReportSections()) {
    if (veyrant::InPlainReport(section)) {
      ASSERT_NE(std::find(expected.begin(), expected.end(), "[" + std::string(section.name) + "]"),
                expected.end());
    }
  }
  struct Case {
    bool refuseForks;
    const char* why;
  };
  const Case cases[] = {
      {false, "the report the child built"},
      {true, "no process can be forked: the report the window built itself"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const ShownWindow shown = ShowWindow(display, c.refuseForks);
    std::string first = "[General]\r\n" + veyrant::ApplicationLine();
    std::erase(first, '\r');  // the clipboard has the text box's lines with LF
    EXPECT_TRUE(shown.text.starts_with(first)) << shown.text;
    EXPECT_EQ(Sections(shown.text), expected) << shown.text;
    // Its pictures come from data in the program: reading a picture file
    // loads every image format plugin, milliseconds of the start.
    ASSERT_NE(shown.mapped.find("libQt6Widgets"), std::string::npos) << "the mappings are there";
    EXPECT_EQ(shown.mapped.find("/imageformats/"), std::string::npos) << shown.mapped;
  }
}

// What an X server's audit says of its clients so far: each connection open
// now and the process it came from, and whether a client's leaving ever
// left the server with none.
struct XClients {
  std::map<std::string, std::string> open;  // client number: its "pid=N"
  std::size_t came = 0;                     // connections, the window's too
  bool windowCame = false;
  bool everLeftWithNone = false;
};

XClients ReadAudit(const std::string& audit, const std::string& windowPid) {
  XClients clients;
  std::istringstream lines(audit);
  for (std::string line; std::getline(lines, line);) {
    const auto at = line.find(": client ");
    if (at == std::string::npos) continue;
    std::istringstream words(line.substr(at + 9));
    std::string number, what;
    words >> number >> what;
    if (what == "connected") {
      const auto pid = line.find("pid=");
      const std::string from =
          pid == std::string::npos ? "" : line.substr(pid, line.find(' ', pid) - pid);
      clients.open[number] = from;
      ++clients.came;
      clients.windowCame = clients.windowCame || from == windowPid;
    } else if (what == "disconnected" && clients.open.erase(number) == 1) {
      clients.everLeftWithNone = clients.everLeftWithNone || clients.open.empty();
    }
  }
  return clients;
}

// On an X server that starts over when its last client goes (a kiosk's),
// the window's start never leaves it without a client: a reset would keep
// the toolkit's connection waiting for it. The report's child holds a
// connection from before its display helper's until the window has taken
// the report, while the window connects when the toolkit starts: which of
// them the server sees first is the scheduler's choice, so every order is
// taken as it comes. The server's audit lines show each connection and
// each disconnection, and the process each came from.
TEST(Launch, AKioskServerIsNeverLeftWithoutAClientWhileTheWindowStarts) {
  const fs::path dir = fs::temp_directory_path() / ("veyrant-kiosk-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  fs::permissions(dir, fs::perms::owner_all);
  const std::string start =
      "sh '" VEYRANT_XVFB_SCRIPT "' start '" + dir.string() + "' 800x600x24 -audit 4 -reset >&2";
  ASSERT_EQ(std::system(start.c_str()), 0);
  const std::string display = Slurp(dir / "display").substr(0, Slurp(dir / "display").find('\n'));
  const fs::path log = dir / "xvfb.log";

  // Until the window is connected and every other connection has closed:
  // the report taken, its child gone.
  const pid_t window = StartWindow(display, dir, false);
  const std::string windowPid = "pid=" + std::to_string(window);
  std::string audit;
  XClients clients;
  WaitUntil([&] {
    audit = Slurp(log);
    clients = ReadAudit(audit, windowPid);
    return clients.everLeftWithNone ||
           (clients.windowCame && clients.came > 1 && clients.open.size() == 1 &&
            clients.open.begin()->second == windowPid);
  });
  ::kill(window, SIGTERM);
  ::waitpid(window, nullptr, 0);
  std::system(("sh '" VEYRANT_XVFB_SCRIPT "' stop '" + dir.string() + "'").c_str());
  fs::remove_all(dir);

  ASSERT_TRUE(clients.windowCame) << "the window connected: " << audit;
  EXPECT_GT(clients.came, 1u) << "the report's child connected too: " << audit;
  EXPECT_FALSE(clients.everLeftWithNone)
      << "the server was left without a client while the window started: " << audit;
  EXPECT_TRUE(clients.open.size() == 1 && clients.open.begin()->second == windowPid)
      << "the report's connections closed once the window took it: " << audit;
}

// veyrant FILE, as "Open with" and a drop on the program's icon start it:
// the window opens with the file in it.
TEST(Launch, AFileNamedOnTheCommandLineOpensInTheWindow) {
  const OwnXServer x;
  ASSERT_FALSE(x.Display().empty());
  const fs::path dir = fs::temp_directory_path() / ("veyrant-named-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  fs::permissions(dir, fs::perms::owner_all);
  std::ofstream(dir / "notes.log", std::ios::binary) << "opened by name\r\nsecond line\r\n";
  const std::string file = (dir / "notes.log").string();
  const pid_t pid = StartWindow(x.Display(), dir, false, file.c_str());
  const std::string xdo = "DISPLAY=" + x.Display() + " timeout 30 ";
  std::string window = Shell(xdo + "xdotool search --sync --onlyvisible --name '^Veyrant$'");
  window = window.substr(0, window.find('\n'));
  std::string copied;
  std::string copy = xdo;
  copy.append("xdotool windowfocus --sync ")
      .append(window)
      .append(" key --clearmodifiers ctrl+a ctrl+c");
  // Until the file is in: the report comes first.
  for (int tries = 0; tries < 100 && !copied.starts_with("opened by name"); ++tries) {
    Shell(copy);
    copied = Shell(xdo + "xclip -o -selection clipboard 2>/dev/null || sleep 0.1");
  }
  ::kill(pid, SIGTERM);
  ::waitpid(pid, nullptr, 0);
  fs::remove_all(dir);
  EXPECT_EQ(copied, "opened by name\nsecond line\n");
}

}  // namespace
