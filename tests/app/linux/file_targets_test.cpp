// What --report FILE (and Save, the same write) does with each kind of name:
// devices, FIFOs, standard output, links, hard links, files of other owners,
// with ACLs and set-user-id bits, on a read-only file system. Everything is
// made in a mount namespace of this test's own, with its own /dev on a
// tmpfs: the machine's /dev is never touched.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/fanotify.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <clocale>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <thread>

#include "linux/linux_platform.h"
#include "run_program.h"
#include "scripted_host.h"
#include "shell.h"
#include "shell/window_shell.h"

namespace veyrant::testing {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;

struct stat StatOf(const fs::path& p, bool follow = false) {
  struct stat info {};
  if ((follow ? ::stat(p.c_str(), &info) : ::lstat(p.c_str(), &info)) != 0) info.st_mode = 0;
  return info;
}

void Write(const fs::path& p, std::string_view bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}

// Runs the rest of the child as nobody, as an ordinary user would.
void AsNobody() {
  Check(setgroups(0, nullptr), "setgroups");
  Check(setgid(kNobody), "setgid");
  Check(setuid(kNobody), "setuid");
}

class FileTargets : public ::testing::Test {
protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "device nodes and mounts need root";
    ASSERT_EQ(unshare(CLONE_NEWNS), 0);
    ASSERT_EQ(mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr), 0);
    dir_ = fs::temp_directory_path() / ("veyrant-targets-" + std::to_string(getpid()));
    fs::create_directories(dir_);
    // A tmpfs of our own: ACLs and extended attributes, and nothing to clean
    // on the machine's disk.
    ASSERT_EQ(mount("tmpfs", dir_.c_str(), "tmpfs", 0, "size=4m,mode=0755"), 0);
    ASSERT_EQ(mount("tmpfs", "/dev", "tmpfs", 0, "size=64k,mode=0755"), 0);
    devMounted_ = true;
    const struct {
      const char* name;
      unsigned minor;
    } nodes[] = {{"/dev/null", 3}, {"/dev/zero", 5}, {"/dev/full", 7}};
    for (const auto& node : nodes)
      ASSERT_EQ(mknod(node.name, S_IFCHR | 0666, makedev(1, node.minor)), 0) << node.name;
    fs::create_directory_symlink("/proc/self/fd", "/dev/fd");
    fs::create_symlink("/proc/self/fd/1", "/dev/stdout");
    ASSERT_EQ(mkfifo("/dev/fifo", 0666), 0);
  }
  void TearDown() override {
    if (devMounted_) umount2("/dev", MNT_DETACH);
    if (!dir_.empty()) {
      umount2(dir_.c_str(), MNT_DETACH);
      fs::remove_all(dir_);
    }
  }

  fs::path dir_;
  bool devMounted_ = false;
};

constexpr std::string_view kOld = "[General]\r\nApplication = the report of yesterday\r\n\r\n";

bool IsReport(const std::string& bytes) {
  return bytes.starts_with("[General]\r\nApplication = Veyrant") && bytes.ends_with("\r\n\r\n");
}

TEST_F(FileTargets, DevicesAndStreamsAreWrittenNeverReplaced) {
  struct Case {
    const char* target;
    int status;
    const char* reason;  // nullptr: written
    const char* why;
  };
  const Case cases[] = {
      {"/dev/null", 0, nullptr, "a device takes the report as a stream"},
      {"/dev/full", 1, "No space left on device", "a full device says so"},
      {"/dev/fifo", 1, "No such device or address",
       "a FIFO nobody reads: refused, never waited on"},
  };
  for (const auto& test : cases) {
    const struct stat before = StatOf(test.target);
    const Outcome r = RunProgram({VEYRANT_EXE, "--report", test.target});
    ASSERT_TRUE(r.finished) << test.why;
    EXPECT_EQ(r.status, test.status) << test.why << ": " << r.err;
    const std::string err =
        test.reason == nullptr
            ? std::string()
            : "veyrant: Cannot write \"" + std::string(test.target) + "\": " + test.reason + "\n";
    EXPECT_EQ(r.err, err) << test.why;
    const struct stat after = StatOf(test.target);
    EXPECT_EQ(after.st_mode, before.st_mode) << "the node stays what it was: " << test.why;
    EXPECT_EQ(after.st_rdev, before.st_rdev) << test.why;
    EXPECT_EQ(after.st_ino, before.st_ino) << test.why;
  }
}

TEST_F(FileTargets, StandardOutputAndAReadFifoGetTheReport) {
  const Outcome out = RunProgram({VEYRANT_EXE, "--report", "/dev/stdout"});
  EXPECT_EQ(out.status, 0) << out.err;
  EXPECT_TRUE(IsReport(out.out)) << out.out.substr(0, 80);
  EXPECT_TRUE(fs::is_symlink("/dev/stdout"));

  const int reader = open("/dev/fifo", O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  const Outcome fifo = RunProgram({VEYRANT_EXE, "--report", "/dev/fifo"});
  EXPECT_EQ(fifo.status, 0) << fifo.err;
  std::string got;
  char chunk[65536];
  for (ssize_t n; (n = read(reader, chunk, sizeof chunk)) > 0;)
    got.append(chunk, static_cast<std::size_t>(n));
  close(reader);
  EXPECT_TRUE(IsReport(got)) << got.substr(0, 80);
  EXPECT_TRUE(S_ISFIFO(StatOf("/dev/fifo").st_mode));

  // A shell's redirection into a file that is appended to: appended.
  const fs::path log = dir_ / "log.txt";
  Write(log, kOld);
  const Outcome appended = RunProgram({VEYRANT_EXE, "--report", "/dev/stdout"}, [&] {
    const int fd = open(log.c_str(), O_WRONLY | O_APPEND);
    Check(fd, "open log");
    Check(dup2(fd, STDOUT_FILENO), "dup2");
  });
  EXPECT_EQ(appended.status, 0) << appended.err;
  const std::string logged = ReadFile(log);
  EXPECT_TRUE(logged.starts_with(kOld)) << "the log's old lines stay";
  EXPECT_TRUE(IsReport(logged.substr(kOld.size())));
}

TEST_F(FileTargets, LinksAreFollowedAndStayLinks) {
  const fs::path target = dir_ / "target.txt";
  const fs::path link = dir_ / "link.txt";
  const fs::path chain = dir_ / "chain.txt";
  const fs::path dangling = dir_ / "dangling.txt";
  const fs::path readOnly = dir_ / "read-only.txt";
  const fs::path toReadOnly = dir_ / "to-read-only.txt";
  Write(target, kOld);
  Write(readOnly, kOld);
  fs::permissions(readOnly, fs::perms::owner_read | fs::perms::group_read);
  fs::create_symlink("target.txt", link);  // relative, as ln -s makes them
  fs::create_symlink(link, chain);
  fs::create_symlink("made-by-the-report.txt", dangling);
  fs::create_symlink(readOnly, toReadOnly);

  struct Case {
    fs::path name;
    fs::path written;  // the file that gets the report
    const char* reason;
    const char* why;
  };
  const Case cases[] = {
      {link, target, nullptr, "a link: its target is replaced"},
      {chain, target, nullptr, "a link to a link"},
      {dangling, dir_ / "made-by-the-report.txt", nullptr, "a dangling link: its target is made"},
      {toReadOnly, readOnly, "Permission denied",
       "a link to a read-only file: refused as the file is"},
      {readOnly, readOnly, "Permission denied", "the read-only file itself"},
  };
  for (const auto& test : cases) {
    const Outcome r = RunProgram({VEYRANT_EXE, "--report", test.name});
    ASSERT_TRUE(r.finished) << test.why;
    if (test.reason != nullptr) {
      EXPECT_EQ(r.status, 1) << test.why;
      EXPECT_EQ(r.err,
                "veyrant: Cannot write \"" + test.name.string() + "\": " + test.reason + "\n");
      EXPECT_EQ(ReadFile(test.written), kOld) << test.why;
    } else {
      EXPECT_EQ(r.status, 0) << test.why << ": " << r.err;
      EXPECT_TRUE(IsReport(ReadFile(test.written))) << test.why;
    }
    if (test.name != readOnly) {
      EXPECT_TRUE(fs::is_symlink(test.name)) << test.why;
    }
  }
  EXPECT_EQ(fs::read_symlink(link), "target.txt");
}

// Owner, group, mode and ACL entries of the old file stay; set-id bits go;
// hard links all see the new report.
TEST_F(FileTargets, ReplacementKeepsWhatTheOldFileHad) {
  struct Case {
    std::string name;
    mode_t mode;
    uid_t owner;
    gid_t group;
    const char* acl;  // setfacl -m entries, or nullptr
    mode_t expectedMode;
    std::function<void()> prepare;  // in the program's process
    const char* why;
  };
  const Case cases[] = {
      {"theirs.txt", 0640, 1000, 1000, nullptr, 0640, {}, "another user's file, written by root"},
      {"acl.txt", 0640, 0, 0, "u:1000:rw,g:100:r", 0660, {}, "ACL entries"},
      {"setuid.txt", 04755, 0, 0, nullptr, 0755, {}, "no set-user-id file is ever made"},
      {"setgid.txt", 02775, 1000, 100, nullptr, 0775, {}, "nor set-group-id"},
      {"shared.txt", 0666, 0, 0, nullptr, 0666, AsNobody,
       "nobody writes root's file: the owner cannot be kept by a new file, so in place"},
  };
  const std::string& exe = ProgramAnyUserMayRun();
  for (const auto& test : cases) {
    const fs::path file = dir_ / test.name;
    Write(file, kOld);
    ASSERT_EQ(chown(file.c_str(), test.owner, test.group), 0);
    ASSERT_EQ(chmod(file.c_str(), test.mode), 0);
    if (test.acl != nullptr) {
      ASSERT_EQ(Shell("setfacl -m '" + std::string(test.acl) + "' '" + file.string() + "'").status,
                0);
    }
    const std::string aclBefore = Shell("getfacl -cp '" + file.string() + "'").out;
    const ino_t inode = StatOf(file).st_ino;
    ASSERT_EQ(chmod(dir_.c_str(), 0777), 0);  // nobody may make files here too

    const Outcome r = RunProgram({exe, "--report", file}, test.prepare);
    EXPECT_EQ(r.status, 0) << test.why << ": " << r.err;
    EXPECT_TRUE(IsReport(ReadFile(file))) << test.why;
    const struct stat after = StatOf(file);
    EXPECT_EQ(after.st_uid, test.owner) << test.why;
    EXPECT_EQ(after.st_gid, test.group) << test.why;
    EXPECT_EQ(after.st_mode & 07777, test.expectedMode) << test.why;
    if (test.acl != nullptr) {
      EXPECT_EQ(Shell("getfacl -cp '" + file.string() + "'").out, aclBefore) << test.why;
      EXPECT_NE(after.st_ino, inode) << "replaced, not written in place";
    }
    if (test.prepare) {
      EXPECT_EQ(after.st_ino, inode) << "written in place: " << test.why;
    }
    for (const auto& entry : fs::directory_iterator(dir_))
      EXPECT_FALSE(entry.path().filename().string().starts_with(".veyrant-"))
          << "no temporary file left: " << test.why;
  }
}

TEST_F(FileTargets, HardLinksAllSeeTheNewReportAndAFailureKeepsTheOld) {
  const fs::path first = dir_ / "first.txt";
  const fs::path second = dir_ / "second.txt";
  Write(first, kOld);
  fs::create_hard_link(first, second);
  Outcome r = RunProgram({VEYRANT_EXE, "--report", first});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(IsReport(ReadFile(second))) << "the other name sees it too";
  EXPECT_EQ(fs::hard_link_count(first), 2u);

  // On a full disk the file written in place gets its old bytes back.
  const fs::path full = dir_ / "full";
  fs::create_directories(full);
  ASSERT_EQ(mount("tmpfs", full.c_str(), "tmpfs", 0, "size=8k"), 0);
  Write(full / "a.txt", kOld);
  fs::create_hard_link(full / "a.txt", full / "b.txt");
  {
    std::ofstream filler(full / "filler", std::ios::binary);
    const std::string block(512, 'x');
    while (filler << block && filler.flush()) {
    }
  }
  // A report longer than the page that the old text held, so that it needs
  // space the disk does not have.
  r = RunProgram({VEYRANT_EXE, "--report", full / "a.txt"},
                 [] { setenv("VEYRANT_FILLER", std::string(8192, 'x').c_str(), 1); });
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "veyrant: Cannot write \"" + (full / "a.txt").string() +
                       "\": No space left on device\n");
  EXPECT_EQ(ReadFile(full / "b.txt"), kOld);
  umount2(full.c_str(), MNT_DETACH);
}

TEST_F(FileTargets, ReadOnlyFileSystemSaysSo) {
  const fs::path ro = dir_ / "ro";
  fs::create_directories(ro);
  ASSERT_EQ(mount("tmpfs", ro.c_str(), "tmpfs", 0, "size=64k"), 0);
  Write(ro / "old.txt", kOld);
  ASSERT_EQ(mount(nullptr, ro.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
  for (const fs::path& target : {ro / "old.txt", ro / "new.txt"}) {
    const Outcome r = RunProgram({VEYRANT_EXE, "--report", target});
    EXPECT_EQ(r.status, 1) << target;
    EXPECT_EQ(r.err, "veyrant: Cannot write \"" + target.string() + "\": Read-only file system\n");
  }
  EXPECT_EQ(ReadFile(ro / "old.txt"), kOld);
  umount2(ro.c_str(), MNT_DETACH);
}

// Holds each open of a file in a folder until it has looked at it; the
// process that opens a temporary file there (".veyrant-...") is sent the
// signal first, so the signal comes while that file exists, before a byte
// of it is written. Stopped, it lets every open go.
class SignalAtTheTemporaryFile {
public:
  SignalAtTheTemporaryFile(const fs::path& folder, int signal)
      : signal_(signal),
        fanotify_(fanotify_init(FAN_CLASS_CONTENT | FAN_CLOEXEC, O_RDONLY | O_LARGEFILE)),
        stop_(eventfd(0, EFD_CLOEXEC)) {
    marked_ =
        fanotify_ >= 0 && fanotify_mark(fanotify_, FAN_MARK_ADD, FAN_OPEN_PERM | FAN_EVENT_ON_CHILD,
                                        AT_FDCWD, folder.c_str()) == 0;
    if (marked_) listener_ = std::thread([this] { Listen(); });
  }
  SignalAtTheTemporaryFile(const SignalAtTheTemporaryFile&) = delete;
  SignalAtTheTemporaryFile& operator=(const SignalAtTheTemporaryFile&) = delete;
  ~SignalAtTheTemporaryFile() {
    const uint64_t one = 1;
    static_cast<void>(write(stop_, &one, sizeof one));
    if (listener_.joinable()) listener_.join();
    if (fanotify_ >= 0) close(fanotify_);
    close(stop_);
  }
  bool Marked() const { return marked_; }
  bool Sent() const { return sent_; }

private:
  void Listen() {
    for (;;) {
      pollfd ready[2] = {{fanotify_, POLLIN, 0}, {stop_, POLLIN, 0}};
      if (poll(ready, 2, -1) < 0 && errno != EINTR) return;
      if ((ready[1].revents & POLLIN) != 0) return;
      if ((ready[0].revents & POLLIN) == 0) continue;
      alignas(fanotify_event_metadata) char events[4096];
      ssize_t n = read(fanotify_, events, sizeof events);
      for (auto* event = reinterpret_cast<fanotify_event_metadata*>(events); FAN_EVENT_OK(event, n);
           event = FAN_EVENT_NEXT(event, n)) {
        if (event->fd < 0) continue;
        std::error_code unknown;
        const fs::path opened =
            fs::read_symlink("/proc/self/fd/" + std::to_string(event->fd), unknown);
        if (!sent_ && opened.filename().string().starts_with(".veyrant-")) {
          kill(event->pid, signal_);
          sent_ = true;
        }
        const fanotify_response allow{event->fd, FAN_ALLOW};
        static_cast<void>(write(fanotify_, &allow, sizeof allow));
        close(event->fd);
      }
    }
  }

  int signal_;
  int fanotify_;
  int stop_;
  bool marked_ = false;
  std::atomic<bool> sent_{false};
  std::thread listener_;
};

// The signals a user or a terminal sends to end the program, at their
// default action, whatever the test was started with.
void EndingSignalsAtTheirDefault() {
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) ::signal(signal, SIG_DFL);
}

// TERM, INT or HUP while --report FILE or a big Save writes its temporary
// file: the process ends by that signal, the old file stays as it was, and
// the temporary file goes too.
TEST_F(FileTargets, ASignalThatEndsAWriteTakesTheTemporaryFileAlong) {
  const fs::path file = dir_ / "report.txt";
  struct Case {
    int signal;
    bool window;  // a Save in a process with a second thread, as the window's
  };
  const Case cases[] = {{SIGTERM, false}, {SIGINT, false}, {SIGHUP, false}, {SIGTERM, true}};
  for (const Case& test : cases) {
    SCOPED_TRACE(std::string(strsignal(test.signal)) + (test.window ? ", a Save" : ""));
    Write(file, kOld);
    SignalAtTheTemporaryFile signalling(dir_, test.signal);
    if (!signalling.Marked()) GTEST_SKIP() << "no fanotify permission events here";
    int status = -1;
    if (!test.window) {
      const Outcome r = RunProgram({VEYRANT_EXE, "--report", file}, EndingSignalsAtTheirDefault);
      ASSERT_TRUE(r.finished);
      status = r.status;
    } else {
      const pid_t child = fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        EndingSignalsAtTheirDefault();
        std::thread([] {
          for (;;) pause();
        }).detach();
        LinuxPlatform os;
        ScriptedHost host;
        WindowShell window(os, host);
        host.text = std::string(std::size_t{2} << 20, 'x');
        window.WriteReport(file.string());
        _exit(0);
      }
      int waited = 0;
      ASSERT_EQ(waitpid(child, &waited, 0), child);
      status = WIFSIGNALED(waited) ? 128 + WTERMSIG(waited) : WEXITSTATUS(waited);
    }
    EXPECT_TRUE(signalling.Sent());
    EXPECT_EQ(status, 128 + test.signal) << "ended by the signal";
    EXPECT_EQ(ReadFile(file), kOld) << "the old file as it was";
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_))
      names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"report.txt"}) << "no temporary file left";
  }
}

// A Linux file name is bytes: the same name in every locale, never
// converted as if it were text.
TEST_F(FileTargets, FileNamesAreBytesInEveryLocale) {
  for (const char* locale : {"C", "C.UTF-8"}) {
    const fs::path name = dir_ / "r\xC3\xA9sum\xC3\xA9.txt";
    const fs::path latin = dir_ / "caf\xE9.txt";  // not UTF-8 at all
    const auto env = [&] { Check(setenv("LC_ALL", locale, 1), "setenv"); };
    for (const fs::path& file : {name, latin}) {
      fs::remove(file);
      Outcome r = RunProgram({VEYRANT_EXE, "--report", file}, env);
      EXPECT_EQ(r.status, 0) << locale << ": " << r.err;
      ASSERT_TRUE(fs::exists(file)) << locale << ": " << file;
      Write(dir_ / "a.txt", ReadFile(file));
      r = RunProgram({VEYRANT_EXE, "--compare", file, dir_ / "a.txt"}, env);
      EXPECT_EQ(r.status, 0) << locale << ": " << r.err;
    }
    std::size_t entries = 0;
    for (const auto& entry : fs::directory_iterator(dir_)) entries += entry.is_regular_file();
    EXPECT_EQ(entries, 3u) << "no look-alike names made in " << locale;
  }
}

}  // namespace
}  // namespace veyrant::testing
