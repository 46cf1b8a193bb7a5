// [Network]: presence, address and host name, user, domain, logon server.
#include <algorithm>
#include <span>

#include "collectors/collectors.h"
#include "platform/platform.h"
#include "platform/win32_values.h"
#include "rules/ansi_buffer.h"
#include "rules/labels.h"
#include "rules/text_rules.h"

namespace veyrant {

namespace {

constexpr uint16_t kWinsock11 = 0x101;
constexpr int32_t kSocketError = -1;
constexpr std::size_t kHostNameLength = 256;  // and one more for its NUL
constexpr uint32_t kNetUserLength = 255;      // and one more for its NUL

// Starts Windows Sockets, runs body on the local host name (nothing when
// gethostname fails) and cleans up on every path, but only after a start
// that succeeded.
template <typename Body>
std::string WithHostName(Platform& os, Body body) {
  WsaData data;
  const bool started = os.WSAStartup(kWinsock11, data) == 0;
  return ThenRelease(
      [&]() -> std::string {
        AnsiBuffer name(os, kHostNameLength + 1, '\0');
        if (os.gethostname(name.First(kHostNameLength)) == kSocketError) return {};
        return body(name);
      },
      [&] {
        if (started) os.WSACleanup();
      });
}

// An IPv4 address, the only kind Windows Sockets 1.1 gives, has four bytes;
// a longer h_length is not believed, as reading on would run past them.
constexpr int32_t kIpv4Length = 4;

std::string DottedAddress(const HostEnt& host) {
  if (host.h_addr_list == nullptr || host.h_addr_list[0] == nullptr) return {};
  const char* first = host.h_addr_list[0];
  const int32_t length = std::min<int32_t>(host.h_length, kIpv4Length);
  std::string text;
  for (int32_t i = 0; i < length; ++i) {
    if (i > 0) text += '.';
    text += PlainDecimal(static_cast<unsigned char>(first[i]));
  }
  return text;
}

void CollectNetworked(Collector& c) {
  if (c.os.GetSystemMetrics(kSmNetwork) == 0) {
    c.Append(Line("Network present = No", ""));
    return;
  }
  c.Append(Line("Network present = Yes", ""));
  c.Run(Get_IPAddress);
  c.Run(Get_NetUserName);
  c.Append(Line(labels::Assigned(labels::kUserDomain), c.os.GetEnvironmentValue("USERDOMAIN")));
  c.Append(Line(labels::Assigned(labels::kLogonServer), c.os.GetEnvironmentValue("LOGONSERVER")));
}

void CollectIPAddress(Collector& c) {
  c.Append(Line(labels::Assigned(labels::kIpAddress), Get_HostIP(c)));
  c.Append(Line(labels::Assigned(labels::kIpHostName), Get_HostName(c)));
}

void CollectNetUserName(Collector& c) {
  AnsiBuffer buffer(c.os, kNetUserLength + 1);
  buffer.Span().back() = '\0';
  uint32_t length = buffer.SizeOf(kNetUserLength);
  c.os.WNetGetUserA(nullptr, buffer.Span(), length);  // its result is not looked at
  c.Append(Line(labels::Assigned(labels::kNetUserName), buffer.TrimNullText(c.os)));
}

}  // namespace

const NamedCollector Get_Networked{"Get_Networked", CollectNetworked};
const NamedCollector Get_IPAddress{"Get_IPAddress", CollectIPAddress};
const NamedCollector Get_NetUserName{"Get_NetUserName", CollectNetUserName};

std::string Get_HostIP(Collector& c) {
  return WithHostName(c.os, [&](AnsiBuffer& name) -> std::string {
    const HostEnt* host = c.os.gethostbyname(name.Data());
    return host == nullptr ? std::string() : DottedAddress(*host);
  });
}

std::string Get_HostName(Collector& c) {
  return WithHostName(c.os, [&](const AnsiBuffer& name) {
    return name.TextBeforeNul(c.os).value_or(std::string());
  });
}

}  // namespace veyrant
