// The report on a machine cut off from every network: a network namespace
// with only loopback, and a name server that never answers. Namespaces and
// mounts need root.
#include <gtest/gtest.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string_view>

#include "rules/labels.h"
#include "run/sections.h"
#include "run_program.h"

namespace veyrant::testing {
namespace {

void BringLoopbackUp() {
  const int s = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  Check(s, "socket");
  ifreq request{};
  std::strcpy(request.ifr_name, "lo");
  Check(ioctl(s, SIOCGIFFLAGS, &request), "SIOCGIFFLAGS");
  request.ifr_flags = static_cast<short>(request.ifr_flags | IFF_UP);
  Check(ioctl(s, SIOCSIFFLAGS, &request), "SIOCSIFFLAGS");
  close(s);
}

// Takes every query on 127.0.0.1:53, by UDP and TCP, and never answers. The
// sockets stay open in the program started after it, for as long as it runs.
void SilentNameServer() {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(53);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  for (const int type : {SOCK_DGRAM, SOCK_STREAM}) {
    const int s = socket(AF_INET, type, 0);
    Check(s, "socket");
    Check(bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address), "bind :53");
    if (type == SOCK_STREAM) Check(listen(s, 16), "listen");
  }
}

void BindOver(const std::filesystem::path& file, const char* target) {
  Check(mount(file.c_str(), target, nullptr, MS_BIND, nullptr), target);
}

TEST(NoNetwork, ReportCompletesWithEveryHeader) {
  if (geteuid() != 0) GTEST_SKIP() << "a network namespace and bind mounts need root";
  const auto dir =
      std::filesystem::temp_directory_path() / ("veyrant-nonet-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  // A name server that takes 30 s to give up on each query, and a hosts file
  // without this machine's name: any name lookup outlasts the deadline.
  { std::ofstream(dir / "resolv.conf") << "nameserver 127.0.0.1\noptions timeout:30 attempts:1\n"; }
  { std::ofstream(dir / "hosts") << "127.0.0.1 localhost\n::1 localhost\n"; }

  struct Case {
    bool loopbackUp;
    const char* why;
  };
  const Case cases[] = {
      {false, "only loopback, down: every packet fails at once"},
      {true, "loopback up, with a name server on it that never answers"},
  };
  for (const auto& test : cases) {
    const Outcome r = RunProgram({VEYRANT_EXE, "--report"}, [&] {
      Check(unshare(CLONE_NEWNET | CLONE_NEWNS), "unshare");
      Check(mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr), "private mounts");
      BindOver(dir / "resolv.conf", "/etc/resolv.conf");
      BindOver(dir / "hosts", "/etc/hosts");
      if (test.loopbackUp) {
        BringLoopbackUp();
        SilentNameServer();
      }
    });
    ASSERT_TRUE(r.finished) << test.why << ": no report within 20 s";
    EXPECT_EQ(r.status, 0) << test.why << ": " << r.err;
    const std::string lines = "\r\n" + r.out;
    for (const Section& section : ReportSections()) {
      if (InPlainReport(section)) {
        EXPECT_NE(lines.find("\r\n" + labels::Header(section.name) + "\r\n"), std::string::npos)
            << section.name << ": " << test.why;
      }
    }
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace veyrant::testing
