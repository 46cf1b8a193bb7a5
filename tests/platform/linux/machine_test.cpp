// LinuxPlatform on this machine against the tools an administrator would ask.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "linux/linux_platform.h"
#include "platform/win32_values.h"
#include "run_program.h"
#include "shell.h"

namespace veyrant {
namespace {

using testing::Output;
using testing::Shell;

std::string Text(const std::vector<char>& buffer) { return std::string(buffer.data()); }

uint64_t Number(const std::string& command) { return std::stoull(Output(command)); }

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value != nullptr) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;
  ~ScopedEnv() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(Machine, NamesOfHostAndUser) {
  LinuxPlatform os;
  std::vector<char> buffer(255, ' ');
  uint32_t size = 255;
  os.GetUserNameA(buffer, size);
  EXPECT_EQ(Text(buffer), Output("id -un"));
  std::vector<char> host(257, ' ');
  ASSERT_EQ(os.gethostname(host), 0);
  EXPECT_EQ(Text(host), Output("hostname"));
  std::vector<char> login(255, ' ');
  uint32_t length = 255;
  login.push_back('\0');
  EXPECT_EQ(os.WNetGetUserA(nullptr, std::span<char>(login.data(), 255), length), kNoError);
  EXPECT_EQ(Text(login), Output("logname 2>/dev/null || id -un"));
}

TEST(Machine, VersionFromOsReleaseAndKernel) {
  LinuxPlatform os;
  OsVersionInfo info;
  info.dwOSVersionInfoSize = 148;
  ASSERT_NE(os.GetVersionExA(info), 0);
  EXPECT_EQ(info.dwPlatformId, kPlatformNotWindows);
  EXPECT_EQ(info.systemName, Output("sh -c '. /etc/os-release 2>/dev/null || . "
                                    "/usr/lib/os-release; echo \"${PRETTY_NAME:-Linux}\"'"));
  const std::string release = Output("uname -r");
  EXPECT_EQ(std::string(info.szCSDVersion.data()), release);
  EXPECT_EQ(std::to_string(info.dwMajorVersion) + "." + std::to_string(info.dwMinorVersion),
            Output("uname -r | cut -d. -f1-2"));
  EXPECT_EQ(std::to_string(info.dwBuildNumber),
            Output("uname -r | cut -d. -f3 | sed 's/[^0-9].*//'"));
}

// The report's line: the kernel's numbers as the kernel writes them.
TEST(Machine, TheVersionLineHasTheKernelsNumbers) {
  const testing::Outcome r = testing::RunProgram({VEYRANT_EXE, "--report"});
  ASSERT_TRUE(r.finished);
  const std::string numbers = Output(
      "uname -r | sed 's/[^0-9.].*//' | awk -F. '{print $1\".\"$2\".\"($3 == \"\" ? 0 : $3)}'");
  EXPECT_NE(r.out.find("\r\nVersion = " + numbers + "\r\n"), std::string::npos)
      << testing::Section(r.out, "[System]");
}

TEST(Machine, UptimeFromTheBootClock) {
  LinuxPlatform os;
  const double uptime = std::stod(Output("cut -d' ' -f1 /proc/uptime"));
  const double ticks = static_cast<double>(os.GetTickCount64()) / 1000.0;
  EXPECT_NEAR(ticks, uptime, 2.0);
}

TEST(Machine, ProcessorsAndTheirType) {
  LinuxPlatform os;
  SystemInfo info;
  os.GetSystemInfo(info);
  EXPECT_EQ(std::to_string(info.dwNumberOfProcessors), Output("nproc"));
  if (Output("uname -m") == "x86_64") {
    EXPECT_EQ(info.dwProcessorType, 8664);
  }
}

TEST(Machine, MemoryFromMeminfo) {
  LinuxPlatform os;
  MemoryStatus m;
  os.GlobalMemoryStatusEx(m);
  auto kb = [](const char* field) {
    return Number(std::string("awk '/^") + field + ":/ {print $2}' /proc/meminfo") * 1024;
  };
  EXPECT_EQ(m.ullTotalPhys, kb("MemTotal"));
  EXPECT_EQ(m.ullTotalPageFile, kb("SwapTotal"));
  // What is free moves while the test runs.
  constexpr double kDrift = 256.0 * 1024 * 1024;
  EXPECT_NEAR(static_cast<double>(m.ullAvailPhys), static_cast<double>(kb("MemAvailable")), kDrift);
  EXPECT_NEAR(static_cast<double>(m.ullAvailPageFile), static_cast<double>(kb("SwapFree")), kDrift);
  // The address space holds this process; what is free is what it has not mapped.
  const int local = 0;
  EXPECT_GT(m.ullTotalVirtual, reinterpret_cast<uintptr_t>(&local));
  EXPECT_EQ(m.ullTotalVirtual & (m.ullTotalVirtual - 1), 0u) << "a power of two";
  const uint64_t mapped =
      Number("awk '/^VmSize:/ {print $2}' /proc/" + std::to_string(getpid()) + "/status") * 1024;
  EXPECT_NEAR(static_cast<double>(m.ullAvailVirtual),
              static_cast<double>(m.ullTotalVirtual - mapped), kDrift);
}

TEST(Machine, SystemFolders) {
  LinuxPlatform os;
  std::vector<char> buffer(255, ' ');
  EXPECT_EQ(os.GetWindowsDirectoryA(buffer), 4u);
  EXPECT_EQ(Text(buffer), "/usr");
  // The folder awk's own C library was loaded from.
  const std::string libc =
      Output("awk '$6 ~ /\\/libc[.-][^/]*so/ {print $6; exit}' /proc/self/maps");
  const uint32_t n = os.GetSystemDirectoryA(buffer);
  EXPECT_EQ(std::string(buffer.data(), n), Output("dirname \"$(readlink -f " + libc + ")\""));
  // With its closing separator, as GetTempPathA answers on Windows.
  for (const char* tmpdir : {"/var/tmp", "/var/tmp/"}) {
    const ScopedEnv tmp("TMPDIR", tmpdir);
    EXPECT_EQ(os.GetTempPathA(buffer), 9u) << tmpdir;
    EXPECT_EQ(Text(buffer), "/var/tmp/") << tmpdir;
  }
  {
    const ScopedEnv tmp("TMPDIR", nullptr);
    os.GetTempPathA(buffer);
    EXPECT_EQ(Text(buffer), "/tmp/");
  }
}

TEST(Machine, ShellFoldersOfATemporaryUser) {
  namespace fs = std::filesystem;
  const fs::path home = fs::temp_directory_path() / ("veyrant-home-" + std::to_string(getpid()));
  for (const char* dir : {"Arbeitsfläche", "Documents", ".config/autostart", ".local/share"})
    fs::create_directories(home / dir);
  std::ofstream(home / ".config/user-dirs.dirs") << "XDG_DESKTOP_DIR=\"$HOME/Arbeitsfläche\"\n"
                                                    "XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n"
                                                    "XDG_TEMPLATES_DIR=\"$HOME/Templates\"\n";
  const ScopedEnv h("HOME", home.c_str());
  const ScopedEnv c("XDG_CONFIG_HOME", nullptr);
  const ScopedEnv d("XDG_DATA_HOME", nullptr);
  LinuxPlatform os;
  auto folder = [&](int32_t csidl) -> std::string {
    ItemIdList list;
    if (os.SHGetSpecialFolderLocation(csidl, list) != 0) return "<not located>";
    std::vector<char> buffer(260, ' ');
    EXPECT_EQ(os.SHGetPathFromIDListA(list, buffer), 1);
    return Text(buffer);
  };
  EXPECT_EQ(folder(veyrant::kCsidlProfile), home.string());
  EXPECT_EQ(folder(veyrant::kCsidlDesktopDirectory), (home / "Arbeitsfläche").string());
  EXPECT_EQ(folder(veyrant::kCsidlPersonal), (home / "Documents").string());
  EXPECT_EQ(folder(veyrant::kCsidlTemplates), "<not located>") << "named, but not there";
  EXPECT_EQ(folder(veyrant::kCsidlStartup), (home / ".config/autostart").string());
  EXPECT_EQ(folder(veyrant::kCsidlAppData), (home / ".local/share").string());
  EXPECT_EQ(folder(veyrant::kCsidlRecent), "<not located>");
  fs::remove_all(home);
}

TEST(Machine, NetworkPresenceAddressAndName) {
  LinuxPlatform os;
  const bool upLink = Shell("ip -o link show up | grep -v ' lo:' | grep -q .").status == 0;
  EXPECT_EQ(os.GetSystemMetrics(veyrant::kSmNetwork), upLink ? 1 : 0);
  const std::string host = Output("hostname");
  // The hosts file's answer, unless it is a loopback address; then the
  // first address of an interface that is up.
  std::string expected = Output("getent -s files ahostsv4 " + host + " | awk '{print $1; exit}'");
  if (expected.empty() || expected.starts_with("127.")) {
    const std::string outward = Output(
        "ip -4 -o addr show up | awk '$2 != \"lo\" && $4 !~ /^127\\./ {sub(\"/.*\", \"\", $4); "
        "print $4; exit}'");
    if (!outward.empty()) expected = outward;
  }
  const HostEnt* entry = os.gethostbyname(host.c_str());
  if (expected.empty()) {
    EXPECT_EQ(entry, nullptr);
    return;
  }
  ASSERT_NE(entry, nullptr);
  ASSERT_EQ(entry->h_length, 4);
  std::string address;
  for (int i = 0; i < 4; ++i)
    address +=
        (i ? "." : "") + std::to_string(static_cast<unsigned char>(entry->h_addr_list[0][i]));
  EXPECT_EQ(address, expected);
}

TEST(Machine, SoundDevicesAsTheKernelListsThem) {
  LinuxPlatform os;
  auto pcm = [](const char* direction) {
    return Number(std::string("(grep -c ") + direction +
                  " /proc/asound/pcm 2>/dev/null || echo 0) | head -1");
  };
  EXPECT_EQ(os.waveOutGetNumDevs(), pcm("playback"));
  EXPECT_EQ(os.waveInGetNumDevs(), pcm("capture"));
}

// A container's own /dev without the host's serial ports, which sys still
// shows: the report lists the ports this process can open.
TEST(Machine, PortsWhoseDeviceNodesThisProcessSees) {
  if (geteuid() != 0) GTEST_SKIP() << "a mount namespace needs root";
  auto localPorts = [](const testing::Outcome& r) {
    std::string local;
    std::istringstream lines(testing::Section(r.out, "[Ports]"));
    for (std::string line; std::getline(lines, line);)
      if (line.starts_with("/dev/")) local += line + "\n";
    return local;
  };
  const testing::Outcome host = testing::RunProgram({VEYRANT_EXE, "--report"});
  const testing::Outcome container = testing::RunProgram({VEYRANT_EXE, "--report"}, [] {
    testing::Check(unshare(CLONE_NEWNS), "unshare");
    testing::Check(mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr), "private mounts");
    testing::Check(mount("tmpfs", "/dev", "tmpfs", 0, "size=1m"), "a private /dev");
    // What a container's /dev holds beside its ports.
    const struct {
      const char* path;
      unsigned minor;
    } nodes[] = {{"/dev/null", 3}, {"/dev/zero", 5}, {"/dev/urandom", 9}};
    for (const auto& node : nodes)
      testing::Check(mknod(node.path, S_IFCHR | 0666, makedev(1, node.minor)), "mknod");
  });
  ASSERT_TRUE(host.finished && container.finished) << container.err;
  ASSERT_EQ(container.status, 0) << container.err;
  EXPECT_EQ(localPorts(container), "") << "the host's ports, seen through sys";
  // Outside, each port listed is a device node here.
  std::istringstream listed(localPorts(host));
  for (std::string line; std::getline(listed, line);) {
    const std::string node = line.substr(0, line.find('\t'));
    EXPECT_TRUE(std::filesystem::is_character_file(node)) << node;
  }
}

}  // namespace
}  // namespace veyrant
