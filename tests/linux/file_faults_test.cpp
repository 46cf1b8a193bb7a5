// Saving and opening when the file system says no: the program on the
// command line, and the window's shell on this machine's backend. Each gives
// a clear message or a correct result; an existing file is never damaged
// and the text box is replaced whole or not at all.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <clocale>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "platform/linux/linux_platform.h"
#include "run_program.h"
#include "scripted_host.h"
#include "ui/window_shell.h"

namespace veyrant::testing {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void WriteFile(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}

std::set<std::string> Names(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename());
  return names;
}

// A folder of this test's own, removed with everything in it at the end.
struct Folder {
  fs::path path = fs::temp_directory_path() / ("veyrant-faults-" + std::to_string(getpid()));
  Folder() { fs::create_directories(path); }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
  ~Folder() { fs::remove_all(path); }
};

// A 64 KiB file system that holds an old report and is otherwise full,
// mounted in a mount namespace of this process's own: a report taken by
// another test at the same time must not see a new drive.
struct FullDisk {
  fs::path path;
  explicit FullDisk(const fs::path& at) : path(at) {
    fs::create_directories(path);
    Check(unshare(CLONE_NEWNS), "unshare");
    Check(mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr), "private mounts");
    Check(mount("tmpfs", path.c_str(), "tmpfs", 0, "size=64k"), "mount tmpfs");
  }
  FullDisk(const FullDisk&) = delete;
  FullDisk& operator=(const FullDisk&) = delete;
  ~FullDisk() { umount2(path.c_str(), MNT_DETACH); }
  void Fill() const {
    std::ofstream filler(path / "filler", std::ios::binary);
    const std::string block(4096, 'x');
    while (filler << block && filler.flush()) {
    }
  }
};

TEST(HeadlessFaults, FailedSaveSaysWhyAndLeavesTheOldReport) {
  Folder folder;
  const std::string old = "[General]\r\nApplication = the report of yesterday\r\n\r\n";
  struct Case {
    fs::path target;
    std::string reason;
    bool needsRoot;
    const char* why;
  };
  const Case cases[] = {
      {folder.path / "full" / "report.txt", "No space left on device", true,
       "a full disk, with a report on it"},
      {folder.path / "gone" / "report.txt", "No such file or directory", false,
       "a folder that vanished"},
  };
  for (const auto& test : cases) {
    if (test.needsRoot && geteuid() != 0) {
      std::cout << "skipped without root: " << test.why << "\n";
      continue;
    }
    std::optional<FullDisk> disk;
    fs::create_directories(test.target.parent_path());
    if (test.needsRoot) {
      disk.emplace(test.target.parent_path());
      WriteFile(test.target, old);
      disk->Fill();
    } else {
      fs::remove_all(test.target.parent_path());
    }
    const auto before = fs::exists(test.target.parent_path()) ? Names(test.target.parent_path())
                                                              : std::set<std::string>{};

    const Outcome r = RunProgram({VEYRANT_EXE, "--report", test.target});
    ASSERT_TRUE(r.finished) << test.why;
    EXPECT_EQ(r.status, 1) << test.why;
    EXPECT_EQ(r.err,
              "veyrant: Cannot write \"" + test.target.string() + "\": " + test.reason + "\n")
        << test.why;
    if (test.needsRoot) {
      EXPECT_EQ(ReadFile(test.target), old) << test.why;
    }
    if (fs::exists(test.target.parent_path())) {
      EXPECT_EQ(Names(test.target.parent_path()), before) << "no file left behind: " << test.why;
    }
  }
}

// The backend takes its code page from the locale when it is made.
class InLocale {
public:
  explicit InLocale(const char* name) : before_(std::setlocale(LC_ALL, nullptr)) {
    if (std::setlocale(LC_ALL, name) == nullptr) throw std::runtime_error(name);
  }
  InLocale(const InLocale&) = delete;
  InLocale& operator=(const InLocale&) = delete;
  ~InLocale() { std::setlocale(LC_ALL, before_.c_str()); }

private:
  std::string before_;
};

struct ShellFaults : ::testing::Test {
  Folder folder;
  ScriptedHost host;
};

TEST_F(ShellFaults, FileThatVanishedAfterTheDialog) {
  InLocale locale("C.UTF-8");
  LinuxPlatform os;
  WindowShell window(os, host);
  const fs::path file = folder.path / "gone.txt";
  WriteFile(file, "soon gone");
  host.text = "unsaved edits";
  host.answers = {file.string()};
  fs::remove(file);
  window.OpenReport();
  ASSERT_EQ(host.errors.size(), 1u);
  EXPECT_EQ(host.errors[0], "Cannot open \"" + file.string() + "\": No such file or directory");
  EXPECT_EQ(host.text, "unsaved edits");
  EXPECT_EQ(host.textsSet, 0);
  EXPECT_EQ(window.CurrentFile(), "");
  EXPECT_EQ(host.busyDepth, 0);
}

TEST_F(ShellFaults, HundredMegabytesAreReadWhole) {
  InLocale locale("C.UTF-8");
  LinuxPlatform os;
  WindowShell window(os, host);
  const fs::path file = folder.path / "big.txt";
  constexpr std::size_t kChunk = std::size_t{1} << 20;
  constexpr std::size_t kChunks = 100;
  std::string chunk(kChunk, '\0');
  for (std::size_t i = 0; i < kChunk; ++i) chunk[i] = static_cast<char>(i % 251);
  {
    std::ofstream out(file, std::ios::binary);
    for (std::size_t i = 0; i < kChunks; ++i) out << chunk;
  }
  host.answers = {file.string()};
  window.OpenReport();
  EXPECT_TRUE(host.errors.empty()) << host.errors[0];
  ASSERT_EQ(host.text.size(), kChunk * kChunks);
  for (std::size_t i = 0; i < kChunks; ++i)
    ASSERT_EQ(host.text.compare(i * kChunk, kChunk, chunk), 0) << "megabyte " << i;
  EXPECT_EQ(host.textsSet, 1);
  EXPECT_EQ(window.CurrentFile(), file.string());
}

// In a UTF-8 locale the backend passes bytes unchanged, so any file comes
// and goes back whole; where the code page cannot hold the bytes (ASCII in
// the C locale) Open says so and changes nothing.
TEST_F(ShellFaults, OddBytesComeBackWholeOrNotAtAll) {
  struct Case {
    const char* locale;
    std::string bytes;
    bool opened;
    const char* why;
  };
  const Case cases[] = {
      {"C.UTF-8", std::string("a\0b\r\n\0\0c", 8), true, "NUL bytes are kept as they are"},
      {"C.UTF-8", "caf\xE9 \xFF\xFE\r\n", true, "not UTF-8, yet passed on unchanged"},
      {"C", std::string("plain\0ASCII\r\n", 13), true, "the C locale's own bytes"},
      {"C", "caf\xE9\r\n", false, "no ASCII character for 0xE9: a clear message"},
  };
  for (const auto& test : cases) {
    InLocale locale(test.locale);
    LinuxPlatform os;
    ScriptedHost shell;
    WindowShell window(os, shell);
    const fs::path file = folder.path / "odd.txt";
    WriteFile(file, test.bytes);
    shell.text = "before";
    shell.answers = {file.string()};
    window.OpenReport();
    if (!test.opened) {
      ASSERT_EQ(shell.errors.size(), 1u) << test.why;
      EXPECT_NE(shell.errors[0].find(file.string()), std::string::npos) << shell.errors[0];
      EXPECT_EQ(shell.text, "before") << test.why;
      EXPECT_EQ(shell.textsSet, 0) << test.why;
      EXPECT_EQ(window.CurrentFile(), "") << test.why;
      EXPECT_EQ(ReadFile(file), test.bytes) << test.why;
      continue;
    }
    EXPECT_TRUE(shell.errors.empty()) << test.why;
    EXPECT_EQ(shell.text, test.bytes) << test.why;
    // Save back over the same file: its bytes and the closing CR LF.
    shell.answers = {file.string()};
    window.SaveReportAs();
    EXPECT_EQ(ReadFile(file), test.bytes + "\r\n") << test.why;
  }
}

}  // namespace
}  // namespace veyrant::testing
