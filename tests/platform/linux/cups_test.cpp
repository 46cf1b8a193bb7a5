// [Printers] and [Ports] from a real CUPS server that the test fixture
// starts with queues of its own, against lpstat and lpoptions; and with that
// server stopped.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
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

// Points the library at the fixture's server, whose socket the start script
// wrote down.
std::string UseFixtureServer() {
  const char* dir = std::getenv("VEYRANT_TEST_CUPS_DIR");
  if (dir == nullptr) return {};
  std::ifstream in(std::string(dir) + "/socket");
  std::string socket;
  std::getline(in, socket);
  if (!socket.empty()) setenv("CUPS_SERVER", socket.c_str(), 1);
  return socket;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// One option of `lpoptions -p`, with its quotes taken off.
std::string QueueOption(const std::string& queue, const std::string& option) {
  const std::string all = Output("lpoptions -p " + queue);
  auto at = all.find(option + "=");
  if (at == std::string::npos) return {};
  at += option.size() + 1;
  if (all[at] == '\'') return all.substr(at + 1, all.find('\'', at + 1) - at - 1);
  return all.substr(at, all.find(' ', at) - at);
}

struct Port {
  std::string name;
  std::string description;
  uint32_t type;
};

// The spooler's two calls, as the ports collector makes them.
std::vector<Port> EnumeratePorts(LinuxPlatform& os) {
  uint32_t needed = 0;
  uint32_t count = 0;
  EXPECT_EQ(os.EnumPortsA("", 2, nullptr, 0, needed, count), 0);
  EXPECT_EQ(count, 0u);
  std::byte* buffer = os.HeapAlloc(needed);
  std::vector<Port> ports;
  if (os.EnumPortsA("", 2, buffer, needed, needed, count) != 0) {
    const auto* records = reinterpret_cast<const PortInfo2*>(buffer);
    for (uint32_t i = 0; i < count; ++i)
      ports.push_back({records[i].pPortName, records[i].pDescription, records[i].fPortType});
  }
  os.HeapFree(buffer);
  return ports;
}

class CupsServer : public ::testing::Test {
protected:
  void SetUp() override {
    if (UseFixtureServer().empty()) GTEST_SKIP() << "run through ctest, which starts the server";
  }
};

TEST_F(CupsServer, PrintersAreTheQueuesWithTheirMakeAndModel) {
  LinuxPlatform os;
  const auto printers = os.Printers();
  const auto queues = Lines(Shell("lpstat -e").out);
  ASSERT_EQ(queues.size(), 4u) << "the fixture's queues";
  ASSERT_EQ(printers.size(), queues.size());
  for (std::size_t i = 0; i < queues.size(); ++i) {
    EXPECT_EQ(printers[i]->DeviceName(), queues[i]);
    EXPECT_EQ(printers[i]->DriverName(), QueueOption(queues[i], "printer-make-and-model"));
  }
  EXPECT_EQ(printers[3]->DriverName(), "HP LaserJet Series PCL 4/5");
}

TEST_F(CupsServer, PortsAreTheLocalOnesThenEachQueuesDeviceUri) {
  LinuxPlatform os;
  const auto ports = EnumeratePorts(os);
  const auto queues = Lines(Shell("lpstat -e").out);
  ASSERT_GE(ports.size(), queues.size());
  const std::size_t local = ports.size() - queues.size();
  for (std::size_t i = 0; i < local; ++i) {
    EXPECT_TRUE(std::filesystem::is_character_file(ports[i].name)) << ports[i].name;
    EXPECT_EQ(ports[i].type, veyrant::kPortTypeWrite);
  }
  struct Expected {
    const char* queue;
    uint32_t type;
  } expected[] = {{"Front_Desk", veyrant::kPortTypeNetAttached},
                  {"Label_Writer", veyrant::kPortTypeNetAttached},
                  {"Null_Printer", veyrant::kPortTypeWrite},
                  {"Office_Laser", veyrant::kPortTypeNetAttached}};
  for (std::size_t i = 0; i < queues.size(); ++i) {
    const Port& port = ports[local + i];
    EXPECT_EQ(queues[i], expected[i].queue);
    EXPECT_EQ(port.name, QueueOption(queues[i], "device-uri"));
    EXPECT_EQ(port.description, "CUPS queue " + queues[i]);
    EXPECT_EQ(port.type, expected[i].type) << port.name;
    EXPECT_EQ(port.name.find("secret"), std::string::npos) << "no password in a report";
  }
}

TEST_F(CupsServer, ABufferThatIsTooSmallIsRefused) {
  LinuxPlatform os;
  uint32_t needed = 0;
  uint32_t count = 0;
  os.EnumPortsA(nullptr, 2, nullptr, 0, needed, count);
  std::vector<std::byte> small(needed - 1);
  EXPECT_EQ(os.EnumPortsA(nullptr, 2, small.data(), needed - 1, needed, count), 0);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(os.EnumPortsA(nullptr, 1, nullptr, 0, needed, count), 0) << "only level 2";
  EXPECT_EQ(os.EnumPortsA("\\\\server", 2, nullptr, 0, needed, count), 0) << "no other spooler";
}

// A class prints on its members: the server gives it no device but
// file:///dev/null. It is a printer, and no port. A server of the test's
// own, since the class would be one queue more for the other tests.
TEST(PrinterClass, IsAPrinterAndNoPort) {
  const std::filesystem::path dir = testing::TempFolder("cups-class");
  ASSERT_EQ(Shell(std::string(VEYRANT_CUPS_SCRIPT) + " start " + dir.string() + " >&2").status, 0);
  const std::string socket = testing::FirstLine(testing::ReadFile(dir / "socket"));
  setenv("CUPS_SERVER", socket.c_str(), 1);
  const auto made = Shell(
      "lpadmin -p Office_Laser -c AllLasers && lpadmin -p Front_Desk -c "
      "AllLasers && lpstat -c AllLasers");
  LinuxPlatform os;
  std::vector<std::string> printers;
  for (const auto& printer : os.Printers()) printers.push_back(printer->DeviceName());
  const std::vector<Port> ports = EnumeratePorts(os);
  Shell(std::string(VEYRANT_CUPS_SCRIPT) + " stop " + dir.string());
  std::filesystem::remove_all(dir);
  ASSERT_EQ(made.status, 0) << made.out;
  EXPECT_EQ(printers, (std::vector<std::string>{"AllLasers", "Front_Desk", "Label_Writer",
                                                "Null_Printer", "Office_Laser"}));
  std::vector<std::string> queuePorts;
  for (const Port& port : ports)
    if (port.description.starts_with("CUPS")) queuePorts.push_back(port.description);
  EXPECT_EQ(queuePorts,
            (std::vector<std::string>{"CUPS queue Front_Desk", "CUPS queue Label_Writer",
                                      "CUPS queue Null_Printer", "CUPS queue Office_Laser"}));
}

// Runs after the fixture has stopped the server; the library still points
// at its socket, and at a port where nothing listens: a server that was
// named and is gone is no answer, not a machine without printers.
TEST(CupsStopped, ANamedServerThatIsGoneIsNoAnswer) {
  const std::string socket = UseFixtureServer();
  if (socket.empty()) GTEST_SKIP() << "run through ctest";
  ASSERT_FALSE(std::filesystem::exists(socket) && Shell("lpstat -e 2>/dev/null").status == 0)
      << "the server still runs";
  for (const std::string& server : {socket, std::string("127.0.0.1:1")}) {
    setenv("CUPS_SERVER", server.c_str(), 1);
    LinuxPlatform os;
    EXPECT_THROW(os.Printers(), RuntimeError) << server;
    uint32_t needed = 0;
    uint32_t count = 0;
    EXPECT_THROW(os.EnumPortsA("", 2, nullptr, 0, needed, count), RuntimeError) << server;
  }
}

// The report, when the server cannot be reached: the error lines where one
// was named (as for a server that never answers), "Printer is not found"
// where none was and the default one does not run.
TEST(UnreachableCupsServer, ErrorLinesOnlyWhereOneWasNamed) {
  if (geteuid() != 0) GTEST_SKIP() << "namespaces need root";
  const std::filesystem::path dir = testing::TempFolder("unreachable-cups");
  std::filesystem::create_directories(dir / "home/.cups");
  std::ofstream(dir / "home/.cups/client.conf")
      << "# the office's server\nServerName 127.0.0.1:1\n";
  std::filesystem::create_directories(dir / "empty");
  // No server listens in a network namespace of its own, and no route leads
  // anywhere from it.
  auto alone = [&](const char* server, const char* home) {
    return [=] {
      testing::Check(unshare(CLONE_NEWNET | CLONE_NEWNS), "unshare");
      testing::Check(mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr), "private mounts");
      // Neither the machine's own client.conf nor its socket.
      testing::Check(mount("tmpfs", "/run", "tmpfs", 0, "size=1m"), "empty /run");
      if (std::filesystem::exists("/etc/cups"))
        testing::Check(mount("tmpfs", "/etc/cups", "tmpfs", 0, "size=1m"), "empty /etc/cups");
      unsetenv("CUPS_SERVERROOT");
      unsetenv("DISPLAY");
      unsetenv("WAYLAND_DISPLAY");
      if (server != nullptr) {
        setenv("CUPS_SERVER", server, 1);
      } else {
        unsetenv("CUPS_SERVER");
      }
      setenv("HOME", home, 1);
    };
  };
  const std::string named = (dir / "home").string();
  const std::string none = (dir / "empty").string();
  const std::string errors = "Error Get_Printers\r\n";
  const struct Case {
    std::function<void()> prepare;
    std::string printers;
    const char* why;
  } cases[] = {
      {alone("localhost:1", none.c_str()), errors, "CUPS_SERVER with nothing listening"},
      {alone("192.0.2.1", none.c_str()), errors, "CUPS_SERVER at an address with no route"},
      {alone(nullptr, named.c_str()), errors, "a client.conf's ServerName with nothing there"},
      {alone(nullptr, none.c_str()), "Printer is not found\r\n", "none named, no local socket"},
      {[&] {
         alone(nullptr, none.c_str())();
         // A socket left behind by a server that has gone: the default one.
         std::filesystem::create_directories("/run/cups");
         const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         std::strcpy(address.sun_path, "/run/cups/cups.sock");
         testing::Check(bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address),
                        "bind");
         close(fd);
       },
       "Printer is not found\r\n", "none named, the local socket refuses"},
  };
  for (const Case& c : cases) {
    const testing::Outcome r = testing::RunProgram({VEYRANT_EXE, "--report"}, c.prepare);
    ASSERT_TRUE(r.finished) << c.why;
    ASSERT_EQ(r.status, 0) << c.why << ": " << r.err;
    EXPECT_EQ(testing::Section(r.out, "[Printers]"), c.printers) << c.why;
    const std::string ports = testing::Section(r.out, "[Ports]");
    EXPECT_EQ(ports.find("Error Get_Ports") != std::string::npos, c.printers == errors)
        << c.why << ":\n"
        << ports;
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace veyrant
