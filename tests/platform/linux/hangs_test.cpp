// Sources that never answer: a network file system whose statfs never
// returns (a FUSE mount of the test's own in a private mount namespace), a
// CUPS server that accepts and stays silent or trickles a byte every 0.8 s
// (a socket of the test's own), an X display that never sends its setup
// reply (a listener in a private network namespace), an X display on a host
// whose name server never answers, and a Wayland
// compositor that never answers (a socket of the test's own). The report ends
// within 3 s, its standard output closes (so `$(veyrant --report)` returns)
// and the section says what it could not read.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "run_program.h"
#include "shell.h"

namespace veyrant::testing {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr auto kPromised = std::chrono::seconds(3);

struct Timed {
  Outcome outcome;
  Clock::duration took;
};

Timed TimedReport(const std::function<void()>& prepare) {
  const auto start = Clock::now();
  Outcome outcome = RunProgram({VEYRANT_EXE, "--report"}, prepare, std::chrono::seconds(20));
  return {std::move(outcome), Clock::now() - start};
}

void ExpectOnTime(const Timed& run) {
  EXPECT_TRUE(run.outcome.finished) << "standard output stayed open: " << run.outcome.err;
  EXPECT_EQ(run.outcome.status, 0) << run.outcome.err;
  EXPECT_LT(run.took, kPromised)
      << std::chrono::duration_cast<std::chrono::milliseconds>(run.took).count() << " ms";
}

void WaitForMount(const std::string& type) {
  if (!WaitUntil([&] {
        return ReadFile("/proc/self/mountinfo").find(" " + type + " ") != std::string::npos;
      }))
    throw std::runtime_error("the FUSE file system did not mount");
}

TEST(Hangs, ANetworkFileSystemWhoseStatfsNeverReturns) {
  if (geteuid() != 0) GTEST_SKIP() << "a mount namespace and a FUSE mount need root";
  if (access("/dev/fuse", R_OK | W_OK) != 0) GTEST_SKIP() << "no /dev/fuse";
  const fs::path dir = TempFolder("hung-fuse");
  const fs::path mountPoint = dir / "nas";
  fs::create_directories(mountPoint);
  const fs::path pidFile = dir / "fuse.pid";
  const Timed run = TimedReport([&] {
    Check(unshare(CLONE_NEWNS), "unshare");
    Check(mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr), "private mounts");
    const pid_t server = fork();
    Check(server, "fork");
    if (server == 0) {
      // The server must not hold the report's output open either.
      const int null = open("/dev/null", O_RDWR);
      for (int fd = 0; fd <= 2; ++fd) dup2(null, fd);
      execl(VEYRANT_HUNG_FUSE, VEYRANT_HUNG_FUSE, mountPoint.c_str(), nullptr);
      _exit(127);
    }
    std::ofstream(pidFile) << server;
    WaitForMount("fuse.sshfs");
    unsetenv("DISPLAY");
    unsetenv("CUPS_SERVER");
  });
  pid_t server = 0;
  std::ifstream(pidFile) >> server;
  if (server > 0) kill(server, SIGKILL);
  ExpectOnTime(run);
  const std::string drives = Section(run.outcome.out, "[Drives]");
  EXPECT_NE(drives.find("Drive " + mountPoint.string() +
                        ":\r\n\tDrive Type = Network Disk\r\n\tDrive is not ready\r\n"),
            std::string::npos)
      << drives;
  EXPECT_NE(run.outcome.out.find("[Printers]"), std::string::npos) << "the report went on";
  fs::remove_all(dir);
}

// A CUPS server on a socket of the test's own: it accepts and then stays
// silent, or sends its answer one byte every 0.8 s.
class FaultyCupsServer {
public:
  explicit FaultyCupsServer(const fs::path& socketPath, bool trickle) {
    listener_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    Check(listener_, "socket");
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
    Check(bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address), "bind");
    Check(listen(listener_, 16), "listen");
    if (trickle) thread_ = std::thread([this] { Trickle(); });
  }
  FaultyCupsServer(const FaultyCupsServer&) = delete;
  FaultyCupsServer& operator=(const FaultyCupsServer&) = delete;
  ~FaultyCupsServer() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    close(listener_);
  }

private:
  void Trickle() {
    const std::string answer = "HTTP/1.1 200 OK\r\nContent-Type: application/ipp\r\n";
    std::vector<int> clients;
    std::size_t sent = 0;
    while (!stop_) {
      pollfd p{listener_, POLLIN, 0};
      if (poll(&p, 1, 800) > 0) {
        const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (client >= 0) clients.push_back(client);
      }
      char drain[4096];
      for (const int client : clients) {
        while (read(client, drain, sizeof drain) > 0) {
        }
        static_cast<void>(send(client, &answer[sent % answer.size()], 1, MSG_NOSIGNAL));
      }
      ++sent;
    }
    for (const int client : clients) close(client);
  }

  int listener_ = -1;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

TEST(Hangs, ACupsServerThatNeverAnswersInTime) {
  const struct Case {
    bool trickle;
    const char* why;
  } cases[] = {
      {false, "accepts the connection and never answers"},
      {true, "answers one byte every 0.8 s, so no single read times out"},
  };
  for (const Case& c : cases) {
    const fs::path dir = TempFolder("hung-cups");
    const fs::path socketPath = dir / "cups.sock";
    const FaultyCupsServer server(socketPath, c.trickle);
    const Timed run = TimedReport([&] {
      setenv("CUPS_SERVER", socketPath.c_str(), 1);
      unsetenv("DISPLAY");
    });
    ExpectOnTime(run);
    EXPECT_EQ(Section(run.outcome.out, "[Printers]"), "Error Get_Printers\r\n")
        << c.why << ": the printers could not be read, which is not \"none\"";
    EXPECT_NE(Section(run.outcome.out, "[Ports]").find("Error Get_Ports\r\n"), std::string::npos)
        << c.why;
    fs::remove_all(dir);
  }
}

TEST(Hangs, AnXDisplayThatNeverSendsItsSetupReply) {
  if (geteuid() != 0) GTEST_SKIP() << "a network namespace needs root";
  const Timed run = TimedReport([] {
    // X clients try the abstract socket first, which belongs to the network
    // namespace: this listener is display :57 there and nowhere else.
    Check(unshare(CLONE_NEWNET), "unshare");
    const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    Check(listener, "socket");
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string name = std::string(1, '\0') + "/tmp/.X11-unix/X57";
    std::memcpy(address.sun_path, name.data(), name.size());
    Check(bind(listener, reinterpret_cast<const sockaddr*>(&address),
               static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + name.size())),
          "bind");
    Check(listen(listener, 16), "listen");  // connections wait in the backlog
    setenv("DISPLAY", ":57", 1);
    unsetenv("CUPS_SERVER");
  });
  ExpectOnTime(run);
  const std::string screen = Section(run.outcome.out, "[Screen]");
  EXPECT_NE(screen.find("Error Get_Screen\r\n"), std::string::npos) << screen;
}

TEST(Hangs, AnXDisplayOnAHostWhoseNameServerNeverAnswers) {
  if (geteuid() != 0) GTEST_SKIP() << "network and mount namespaces need root";
  const fs::path dir = TempFolder("silent-resolver");
  std::ofstream(dir / "resolv.conf") << "nameserver 127.0.0.1\n";
  std::ofstream(dir / "hosts") << "127.0.0.1 localhost\n";
  const Timed run = TimedReport([&] {
    Check(unshare(CLONE_NEWNET | CLONE_NEWNS), "unshare");
    Check(mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr), "private mounts");
    for (const char* file : {"resolv.conf", "hosts"})
      Check(mount((dir / file).c_str(), (std::string("/etc/") + file).c_str(), nullptr, MS_BIND,
                  nullptr),
            file);
    // The loopback up, and a name server on it that reads every question
    // and answers none (the report holds its socket).
    const int control = socket(AF_INET, SOCK_DGRAM, 0);
    ifreq loopback{};
    std::strcpy(loopback.ifr_name, "lo");
    Check(ioctl(control, SIOCGIFFLAGS, &loopback), "lo's flags");
    loopback.ifr_flags = static_cast<short>(loopback.ifr_flags | IFF_UP);
    Check(ioctl(control, SIOCSIFFLAGS, &loopback), "lo up");
    const int resolver = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(53);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    Check(bind(resolver, reinterpret_cast<const sockaddr*>(&address), sizeof address), "bind");
    setenv("DISPLAY", "workstation.example:0", 1);
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("CUPS_SERVER");
  });
  ExpectOnTime(run);
  EXPECT_EQ(Section(run.outcome.out, "[Screen]"), "Error Get_Screen\r\n");
  fs::remove_all(dir);
}

TEST(Hangs, AWaylandCompositorThatNeverAnswers) {
  const fs::path dir = TempFolder("silent-compositor");
  const std::string socketPath = (dir / "wayland-silent").string();
  const Timed run = TimedReport([&] {
    // A listener that never accepts: the client connects into its backlog
    // and waits for the registry's answer.
    const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    Check(listener, "socket");
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    Check(bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), "bind");
    Check(listen(listener, 16), "listen");
    setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
    setenv("WAYLAND_DISPLAY", "wayland-silent", 1);
    unsetenv("DISPLAY");
    unsetenv("CUPS_SERVER");
  });
  ExpectOnTime(run);
  const std::string screen = Section(run.outcome.out, "[Screen]");
  EXPECT_NE(screen.find("Error Get_Screen\r\n"), std::string::npos) << screen;
  fs::remove_all(dir);
}

}  // namespace
}  // namespace veyrant::testing
