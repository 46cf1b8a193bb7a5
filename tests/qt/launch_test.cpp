// How veyrant starts: the toolkit is mapped only when a window is wanted,
// and without a display the report comes out instead, with one line why.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "report/rules/application.h"

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string.
std::string Slurp(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// A status of -1 means the command did not exit normally.
struct Outcome {
  int status = -1;
  std::string out, err, loaded;  // loaded: what the dynamic loader reported
};

// Runs veyrant under env(1) settings, with the loader listing the
// libraries it maps into files of their own.
Outcome Veyrant(const std::string& env, const std::string& args) {
  const fs::path dir = fs::temp_directory_path() / ("veyrant-launch-" + std::to_string(::getpid()));
  // The name depends only on the process id, so each call in this test process gets the same
  // folder and must clear it first.
  fs::remove_all(dir);
  fs::create_directories(dir);
  // env takes its -u options before any NAME=value, so the caller's settings, which may begin with
  // -u, stand ahead of the LD_DEBUG pair. A run that hangs is ended by timeout after 60 seconds
  // with status 124.
  const std::string command = "env -u QT_QPA_PLATFORM " + env + " LD_DEBUG=libs LD_DEBUG_OUTPUT='" +
                              (dir / "ld").string() + "' timeout 60 '" VEYRANT_EXE "' " + args +
                              " >'" + (dir / "out").string() + "' 2>'" + (dir / "err").string() +
                              "'";
  Outcome run;
  const int status = std::system(command.c_str());
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.out = Slurp(dir / "out");
  run.err = Slurp(dir / "err");
  // The loader adds a process id to the name it is given, so each process started under these
  // settings leaves its own file, and the prefix finds them all.
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.path().filename().string().starts_with("ld")) run.loaded += Slurp(entry.path());
  fs::remove_all(dir);
  return run;
}

TEST(Launch, TheToolkitOnlyWhenAWindowIsWanted) {
  // An empty stderrSays demands a silent standard error; other text must appear within its single
  // line.
  struct Case {
    const char *env, *args;
    bool toolkitMapped;
    const char *stderrSays, *why;
  };
  const Case cases[] = {
      {"DISPLAY=:0", "--report", false, "", "a display is named, but only the report is asked for"},
      {"-u DISPLAY -u WAYLAND_DISPLAY", "", false,
       "no display (DISPLAY and WAYLAND_DISPLAY are unset)",
       "no display named: the report, without loading the window"},
      {"-u WAYLAND_DISPLAY DISPLAY=:97531", "", true,
       "cannot open the display: could not connect to display :97531",
       "a display nobody serves: the window is tried, then the report"},
  };
  for (const auto& c : cases) {
    // Names the case in any failure below, since the cases share the same assertions.
    SCOPED_TRACE(c.why);
    const Outcome run = Veyrant(c.env, c.args);
    EXPECT_EQ(run.status, 0);
    // Holds for each case: the report comes out whether or not the window was tried first.
    EXPECT_TRUE(run.out.starts_with("[General]\r\n" + veyrant::ApplicationLine()));
    // Without this check, an empty list would pass for a run that never mapped the toolkit.
    ASSERT_NE(run.loaded.find("libc.so"), std::string::npos) << "the loader's list is there";
    EXPECT_EQ(run.loaded.find("libQt6") != std::string::npos, c.toolkitMapped);
    if (*c.stderrSays == '\0') {
      EXPECT_EQ(run.err, "");
    } else {
      // One newline means one line of explanation, so extra toolkit messages would fail the case.
      EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
      EXPECT_NE(run.err.find(c.stderrSays), std::string::npos) << run.err;
    }
  }
}

}  // namespace
