// [Network]: interfaces, the host's name and address without any name
// service that could wait on the network, and the login name.
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "linux/linux_platform.h"
#include "linux/readers.h"
#include "platform/win32_values.h"

namespace veyrant {

namespace lx {

namespace {

bool IsLoopback(const Ipv4& address) { return address[0] == 127; }

std::optional<Ipv4> ParseIpv4(const char* text) {
  in_addr parsed{};
  // inet_pton takes just the full form of four decimal numbers, so a host name or an IPv6 address
  // gives nothing here and the callers go on.
  if (inet_pton(AF_INET, text, &parsed) != 1) return std::nullopt;
  Ipv4 address{};
  // in_addr holds network byte order, so address[0] is the first number as written, which
  // IsLoopback relies on.
  std::memcpy(address.data(), &parsed, 4);
  return address;
}

// The login name the session was opened with, else the user the process
// runs as (looked up once for the run).
std::string LoginName(ReportSources& sources) {
  char name[256] = {};
  // getlogin_r fails for a process with no login session, such as a service, which is when the
  // fallback is needed.
  if (getlogin_r(name, sizeof name) == 0 && name[0] != '\0') return name;
  return UserNameOf(sources.User());
}

}  // namespace

std::vector<InterfaceAddress> InterfacesOfMachine() {
  std::vector<InterfaceAddress> interfaces;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return interfaces;
  // getifaddrs lists an interface once for each of its addresses, so eth0 with IPv4 and IPv6 gives
  // several entries. Those without IPv4 are kept with ipv4 unset, since NetworkPresent judges by
  // flags alone.
  for (const ifaddrs* i = list; i != nullptr; i = i->ifa_next) {
    InterfaceAddress entry;
    entry.name = i->ifa_name != nullptr ? i->ifa_name : "";
    entry.flags = i->ifa_flags;
    if (i->ifa_addr != nullptr && i->ifa_addr->sa_family == AF_INET) {
      sockaddr_in v4{};
      std::memcpy(&v4, i->ifa_addr, sizeof v4);
      Ipv4 address{};
      std::memcpy(address.data(), &v4.sin_addr, 4);
      entry.ipv4 = address;
    }
    interfaces.push_back(std::move(entry));
  }
  freeifaddrs(list);
  return interfaces;
}

// Asks for no address: a card that is up but still waits for one counts as a network.
bool NetworkPresent(const std::vector<InterfaceAddress>& interfaces) {
  return std::any_of(interfaces.begin(), interfaces.end(), [](const InterfaceAddress& i) {
    return (i.flags & IFF_UP) != 0 && (i.flags & IFF_LOOPBACK) == 0;
  });
}

std::optional<Ipv4> HostsFileAddress(std::string_view hosts, std::string_view name) {
  for (const std::string_view line : Lines(hosts)) {
    const auto words = Words(line.substr(0, line.find('#')));
    if (words.size() < 2) continue;
    const auto address = ParseIpv4(std::string(words[0]).c_str());
    if (!address) continue;  // IPv6 lines
    // Names match whole and without regard to case; the sizes are compared first since the views
    // have no NUL to stop strncasecmp. The first matching IPv4 line wins.
    for (std::size_t i = 1; i < words.size(); ++i)
      if (words[i].size() == name.size() &&
          strncasecmp(words[i].data(), name.data(), name.size()) == 0)
        return address;
  }
  return std::nullopt;
}

// A loopback hosts entry gives way to the first interface that is up with an IPv4 address outside
// loopback. With no such interface the entry is still returned, so an offline machine keeps its
// answer.
std::optional<Ipv4> LocalHostAddress(std::optional<Ipv4> fromHosts,
                                     const std::vector<InterfaceAddress>& interfaces) {
  if (fromHosts && !IsLoopback(*fromHosts)) return fromHosts;
  for (const InterfaceAddress& i : interfaces)
    if ((i.flags & IFF_UP) != 0 && (i.flags & IFF_LOOPBACK) == 0 && i.ipv4 && !IsLoopback(*i.ipv4))
      return i.ipv4;
  return fromHosts;
}

}  // namespace lx

namespace {

class LinuxNetwork final : public lx::Answers<NetworkTopic> {
public:
  using Answers::Answers;
  int32_t WNetGetUserA(const char* name, std::span<char> buffer, uint32_t& length) override;
  int32_t WSAStartup(uint16_t /*version*/, WsaData& /*data*/) override { return 0; }
  int32_t WSACleanup() override { return 0; }
  int32_t gethostname(std::span<char> buffer) override;
  const HostEnt* gethostbyname(const char* name) override;

private:
  // What gethostbyname hands out, valid until its next call.
  HostEnt hostEnt_;
  // hostEnt_ holds pointers into these members, so they must live as long as it does and change
  // together with it.
  std::string hostName_;
  std::array<char, 4> hostAddress_{};
  std::array<char*, 2> hostAddressList_{};
  std::array<char*, 1> hostAliases_{};
};

}  // namespace

std::unique_ptr<NetworkTopic> lx::MakeNetwork(LinuxPlatform& os) {
  return std::make_unique<LinuxNetwork>(os);
}

// length is written just when the login does not fit, and counts the ending NUL: anna asks for 5.
int32_t LinuxNetwork::WNetGetUserA(const char* /*name*/, std::span<char> buffer, uint32_t& length) {
  const std::string login = lx::LoginName(*Sources());
  if (!CopyToBuffer(login, buffer)) {
    length = static_cast<uint32_t>(login.size() + 1);
    return kErrorMoreData;
  }
  return kNoError;
}

int32_t LinuxNetwork::gethostname(std::span<char> buffer) {
  char name[256] = {};
  // One byte less is offered, as a name cut to fit may come without its NUL; the zeroed last byte
  // then ends it.
  if (::gethostname(name, sizeof name - 1) != 0) return -1;
  return CopyToBuffer(name, buffer) ? 0 : -1;
}

const HostEnt* LinuxNetwork::gethostbyname(const char* name) {
  if (name == nullptr) return nullptr;
  // The hosts file and the interfaces answer; a name server would make the
  // report wait on the network.
  std::optional<lx::Ipv4> address = lx::ParseIpv4(name);
  if (!address) {
    // Another machine's name has just the hosts file to answer it; this machine's own name may
    // also be answered from the interfaces.
    address = lx::HostsFileAddress(lx::ReadSmallFile("/etc/hosts").value_or(""), name);
    char local[256] = {};
    if (::gethostname(local, sizeof local - 1) == 0 && strcasecmp(local, name) == 0)
      address = lx::LocalHostAddress(address, Sources()->Interfaces());
  }
  if (!address) return nullptr;
  hostName_ = name;
  std::memcpy(hostAddress_.data(), address->data(), 4);
  // The null pointer ends the list, which carries no count.
  hostAddressList_ = {hostAddress_.data(), nullptr};
  hostAliases_ = {nullptr};
  hostEnt_.h_name = hostName_.c_str();
  hostEnt_.h_aliases = hostAliases_.data();
  hostEnt_.h_addrtype = AF_INET;
  hostEnt_.h_length = 4;
  hostEnt_.h_addr_list = hostAddressList_.data();
  return &hostEnt_;
}

}  // namespace veyrant
