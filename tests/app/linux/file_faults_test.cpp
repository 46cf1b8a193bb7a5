// Saving and opening when the file system says no: the program on the
// command line, and the window's shell on this machine's backend. Each gives
// a clear message or a correct result; an existing file is never damaged
// and the text box is replaced whole or not at all.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <clocale>
#include <filesystem>
#include <fstream>
#include <future>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "linux/linux_platform.h"
#include "reading/report_file.h"
#include "rules/encoding.h"
#include "run_program.h"
#include "scripted_host.h"
#include "shell/window_shell.h"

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
  // Lines of text in two scripts, so the check for text runs over all of it.
  std::string chunk;
  const std::string line = "Physical Memory = 24 102 Mb \xD0\x9F\xD0\xB0\xD0\xBC\r\n";
  while (chunk.size() + line.size() <= kChunk) chunk += line;
  chunk.append(kChunk - chunk.size(), '.');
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

// A file of exactly the size Open takes, with the line ends of Linux, goes
// back as it was: it does not grow past what the next Open takes.
TEST_F(ShellFaults, AFileAtTheLimitIsSavedBackAsItWas) {
  InLocale locale("C.UTF-8");
  LinuxPlatform os;
  WindowShell window(os, host);
  const fs::path file = folder.path / "limit.txt";
  {
    std::string bytes;
    const std::string line = "Physical Memory = 24 102 Mb\n";
    while (bytes.size() + line.size() <= kWholeFileLimit) bytes += line;
    bytes.append(kWholeFileLimit - bytes.size(), '.');
    WriteFile(file, bytes);
  }
  const std::uintmax_t size = fs::file_size(file);
  ASSERT_EQ(size, kWholeFileLimit);
  window.ReadReport(file.string());
  ASSERT_TRUE(host.errors.empty()) << host.errors[0];
  EXPECT_EQ(window.FileLineEnds(), LineEnds::kLf);
  EXPECT_EQ(host.text.substr(0, 29), "Physical Memory = 24 102 Mb\r\n") << "CR LF in the text box";
  host.answers = {file.string()};
  window.SaveReportAs();
  EXPECT_TRUE(host.errors.empty()) << host.errors[0];
  EXPECT_EQ(fs::file_size(file), size) << "no CR added, no closing CR LF";
  const std::string saved = ReadFile(file);
  EXPECT_EQ(saved.find('\r'), std::string::npos);
  host.text.clear();
  window.ReadReport(file.string());
  EXPECT_TRUE(host.errors.empty()) << "Open takes it again: " << host.errors[0];
}

// What Open takes is what a Save writes back unchanged: in a UTF-8 locale
// UTF-8 text, in the C locale ASCII; never a NUL byte. Anything else gives
// one message and changes nothing.
TEST_F(ShellFaults, OddBytesComeBackWholeOrNotAtAll) {
  struct Case {
    const char* locale;
    std::string bytes;
    const char* refusal;  // nullptr: opened
    const char* why;
  };
  const Case cases[] = {
      {"C.UTF-8", "caf\xC3\xA9 \xE2\x82\xAC\r\n", nullptr, "UTF-8 in a UTF-8 locale"},
      {"C.UTF-8", "caf\xE9 \xFF\xFE\r\n", "it is not text in this system's code page",
       "Latin-1 in a UTF-8 locale would be saved as U+FFFD"},
      {"C.UTF-8",
       "\x7F"
       "ELF\x02\x01\x01\x80\x90",
       "it is not text in this system's code page", "a binary file"},
      {"C.UTF-8", std::string("before\0after\r\n", 14),
       "it holds a NUL byte, which the text box cannot show",
       "the text box would end at the NUL and a Save would cut the file"},
      {"C", "plain ASCII\r\n", nullptr, "the C locale's own bytes"},
      {"C", std::string("plain\0ASCII\r\n", 13),
       "it holds a NUL byte, which the text box cannot show", "NUL in the C locale too"},
      {"C", "caf\xE9\r\n", "it is not text in this system's code page",
       "no ASCII character for 0xE9: a clear message"},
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
    if (test.refusal != nullptr) {
      ASSERT_EQ(shell.errors.size(), 1u) << test.why;
      EXPECT_EQ(shell.errors[0], "Cannot open \"" + file.string() + "\": " + test.refusal)
          << test.why;
      EXPECT_EQ(shell.text, "before") << test.why;
      EXPECT_EQ(shell.textsSet, 0) << test.why;
      EXPECT_EQ(window.CurrentFile(), "") << test.why;
      EXPECT_EQ(ReadFile(file), test.bytes) << test.why;
      continue;
    }
    EXPECT_TRUE(shell.errors.empty()) << test.why;
    EXPECT_EQ(shell.text, test.bytes) << test.why;
    // Save back over the same file: its bytes, nothing added.
    shell.answers = {file.string()};
    window.SaveReportAs();
    EXPECT_EQ(ReadFile(file), test.bytes) << test.why;
  }
}

// The files Notepad writes: shown as text in any locale, and saved back in
// their own encoding.
TEST_F(ShellFaults, NotepadsUnicodeFilesAreReadAndSavedInTheirEncoding) {
  const std::string text =
      "[General]\r\nUser = Jos\xC3\xA9 \xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD \xF0\x9F\x98\x80\r\n";
  struct Case {
    std::string bytes;
    const char* why;
  };
  const Case cases[] = {
      {"\xEF\xBB\xBF" + text, "UTF-8 with a byte order mark"},
      {"\xFF\xFE" + Utf8ToUtf16(text, false), "UTF-16 little-endian, Notepad's Unicode"},
      {"\xFE\xFF" + Utf8ToUtf16(text, true), "UTF-16 big-endian"},
  };
  for (const char* name : {"C.UTF-8", "C"}) {
    InLocale locale(name);
    for (const auto& test : cases) {
      LinuxPlatform os;
      ScriptedHost shell;
      WindowShell window(os, shell);
      const fs::path file = folder.path / "notepad.txt";
      WriteFile(file, test.bytes);
      shell.answers = {file.string(), file.string()};
      window.OpenReport();
      ASSERT_TRUE(shell.errors.empty()) << test.why << ": " << shell.errors[0];
      EXPECT_EQ(shell.text, text) << test.why << " in " << name;
      window.SaveReportAs();
      EXPECT_EQ(ReadFile(file), test.bytes) << test.why << " in " << name;
    }
  }
  // A byte order mark that promises what the rest does not keep.
  InLocale locale("C.UTF-8");
  struct Bad {
    std::string bytes;
    const char* refusal;
  };
  const Bad bad[] = {
      {std::string("\xFF\xFEG\0e\0n", 7), "it is not valid UTF-16 text"},  // an odd byte at the end
      {std::string("\xFF\xFE\x00\xD8\x41\x00", 6),
       "it is not valid UTF-16 text"},  // a lone surrogate
      {std::string("\xFF\xFE"
                   "a\0\0\0b\0",
                   8),
       "it holds a NUL byte, which the text box cannot show"},
      {"\xEF\xBB\xBF"
       "caf\xE9",
       "it is not valid UTF-8 text"},
  };
  for (const auto& test : bad) {
    LinuxPlatform os;
    ScriptedHost shell;
    WindowShell window(os, shell);
    const fs::path file = folder.path / "bad.txt";
    WriteFile(file, test.bytes);
    shell.text = "kept";
    window.ReadReport(file.string());
    ASSERT_EQ(shell.errors.size(), 1u) << test.refusal;
    EXPECT_EQ(shell.errors[0], "Cannot open \"" + file.string() + "\": " + test.refusal);
    EXPECT_EQ(shell.text, "kept");
  }
}

// Open and --compare read regular files of at most 128 MiB: a FIFO would
// hold the window until someone writes, a device or a huge file would fill
// the memory. Each gives one message at once and changes nothing.
TEST_F(ShellFaults, OpenReadsOnlyRegularFilesOfAtMostTheLimit) {
  const fs::path fifo = folder.path / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const fs::path huge = folder.path / "huge.txt";
  { std::ofstream(huge, std::ios::binary) << "x"; }
  fs::resize_file(huge, kWholeFileLimit + 1);  // sparse: no disk space taken
  const fs::path report = folder.path / "a.txt";
  WriteFile(report, "[General]\r\n\r\n");
  struct Case {
    fs::path file;
    std::string reason;
    const char* why;
  };
  const Case cases[] = {
      {fifo, "it is not a regular file", "a FIFO nobody writes to: never waited on"},
      {folder.path, "Is a directory", "a folder"},
      {huge, std::string(kTooLargeReason), "one byte past 128 MiB"},
  };
  InLocale locale("C.UTF-8");
  for (const auto& test : cases) {
    LinuxPlatform os;
    ScriptedHost shell;
    WindowShell window(os, shell);
    shell.text = "unsaved edits";
    window.ReadReport(test.file.string());  // a FIFO that blocked would hang the test here
    ASSERT_EQ(shell.errors.size(), 1u) << test.why;
    EXPECT_EQ(shell.errors[0], "Cannot open \"" + test.file.string() + "\": " + test.reason);
    EXPECT_EQ(shell.text, "unsaved edits") << test.why;

    // --compare waits for a FIFO's writer, as a script's pipe wants.
    if (test.file == fifo) continue;
    const Outcome r = RunProgram({VEYRANT_EXE, "--compare", test.file, report});
    ASSERT_TRUE(r.finished) << test.why;
    EXPECT_EQ(r.status, 2) << test.why;
    EXPECT_EQ(r.err, "veyrant: Cannot open \"" + test.file.string() + "\": " + test.reason + "\n");
  }
  EXPECT_TRUE(fs::is_fifo(fifo));
}

// A reader that goes away halfway: a message, and the window (this
// process) lives on; SIGPIPE would have ended it.
TEST_F(ShellFaults, AFifoWhoseReaderLeavesIsAFailedWrite) {
  const fs::path fifo = folder.path / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::promise<void> listening;
  std::thread reader([&] {
    const int fd = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    listening.set_value();
    pollfd wait{fd, POLLIN, 0};
    static_cast<void>(poll(&wait, 1, 20000));
    char some[16];
    static_cast<void>(read(fd, some, sizeof some));
    close(fd);
  });
  listening.get_future().wait();
  LinuxPlatform os;
  const std::string big(std::size_t{4} << 20, 'x');  // more than the pipe holds
  try {
    os.WriteWholeFile(fifo.string(), big);
    ADD_FAILURE() << "no error";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(std::string(e.what()), "Cannot write \"" + fifo.string() + "\": Broken pipe");
  }
  reader.join();
}

// Standard output closed: the file takes descriptor 1 and is still written
// as a file, whole, not as a stream over its old bytes.
TEST_F(ShellFaults, ClosedStandardOutputDoesNotConfuseTheFile) {
  const fs::path file = folder.path / "report.txt";
  WriteFile(file, std::string(100000, 'o'));
  const Outcome r = RunProgram({VEYRANT_EXE, "--report", file}, [] { close(STDOUT_FILENO); });
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string written = ReadFile(file);
  EXPECT_TRUE(written.starts_with("[General]\r\n")) << written.substr(0, 40);
  EXPECT_EQ(written.find('o' + std::string(50, 'o')), std::string::npos) << "no old bytes left";
}

// Memory that runs out ends in a message and a documented status, never an
// abort. (AddressSanitizer needs more address space than the limit leaves.)
TEST_F(ShellFaults, CompareUnderAMemoryLimitSaysSo) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's shadow memory does not fit under an address-space limit";
#endif
  const fs::path big = folder.path / "big.txt";
  {
    std::ofstream out(big, std::ios::binary);
    const std::string line = "[Section]\r\nLabel = value\r\n\r\n";
    for (std::size_t written = 0; written < (std::size_t{100} << 20); written += line.size())
      out << line;
  }
  const fs::path small = folder.path / "small.txt";
  WriteFile(small, "[General]\r\n\r\n");
  const Outcome r = RunProgram({VEYRANT_EXE, "--compare", big, small}, [] {
    const rlimit limit{std::size_t{80} << 20, std::size_t{80} << 20};
    Check(setrlimit(RLIMIT_AS, &limit), "setrlimit");
  });
  ASSERT_TRUE(r.finished);
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_EQ(r.err, "veyrant: Cannot open \"" + big.string() + "\": there is not enough memory\n");
}

}  // namespace
}  // namespace veyrant::testing
