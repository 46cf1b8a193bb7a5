// The CUPS queues, asked of the server the user's configuration names with
// one CUPS-Get-Printers request (no browsing for network printers), a short
// connect timeout and a short answer timeout.
#include "platform/posix/cups.h"

#include <arpa/inet.h>
#include <cups/cups.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/posix/dynamic_library.h"

namespace veyrant::posix {

namespace {

constexpr int kConnectMilliseconds = 1000;
constexpr double kAnswerSeconds = 2.0;

struct Cups {
  decltype(&cupsSetServer) setServer = nullptr;
  decltype(&cupsServer) server = nullptr;
  decltype(&ippPort) port = nullptr;
  decltype(&cupsEncryption) encryption = nullptr;
  decltype(&cupsUser) user = nullptr;
  decltype(&httpConnect2) connect = nullptr;
  decltype(&httpSetTimeout) setTimeout = nullptr;
  decltype(&httpClose) close = nullptr;
  decltype(&ippNewRequest) newRequest = nullptr;
  decltype(&ippAddString) addString = nullptr;
  decltype(&ippAddStrings) addStrings = nullptr;
  decltype(&cupsDoRequest) doRequest = nullptr;
  decltype(&ippFirstAttribute) firstAttribute = nullptr;
  decltype(&ippNextAttribute) nextAttribute = nullptr;
  decltype(&ippGetName) name = nullptr;
  decltype(&ippGetString) string = nullptr;
  decltype(&ippGetGroupTag) groupTag = nullptr;
  decltype(&ippDelete) remove = nullptr;
  bool ok = false;
};

const Cups& CupsLibrary() {
  static const Cups cups = [] {
    const DynamicLibrary lib("libcups.so.2");
    Cups api;
    api.ok = lib.Bind("cupsSetServer", api.setServer) && lib.Bind("cupsServer", api.server) &&
             lib.Bind("ippPort", api.port) && lib.Bind("cupsEncryption", api.encryption) &&
             lib.Bind("cupsUser", api.user) && lib.Bind("httpConnect2", api.connect) &&
             lib.Bind("httpSetTimeout", api.setTimeout) && lib.Bind("httpClose", api.close) &&
             lib.Bind("ippNewRequest", api.newRequest) && lib.Bind("ippAddString", api.addString) &&
             lib.Bind("ippAddStrings", api.addStrings) &&
             lib.Bind("cupsDoRequest", api.doRequest) &&
             lib.Bind("ippFirstAttribute", api.firstAttribute) &&
             lib.Bind("ippNextAttribute", api.nextAttribute) && lib.Bind("ippGetName", api.name) &&
             lib.Bind("ippGetString", api.string) && lib.Bind("ippGetGroupTag", api.groupTag) &&
             lib.Bind("ippDelete", api.remove);
    return api;
  }();
  return cups;
}

// A server that stops answering ends the request instead of the report.
int GiveUp(http_t* /*http*/, void* /*data*/) { return 0; }

bool Exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

bool Listening(int family, const void* address, socklen_t size) {
  const int fd = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const bool open = ::connect(fd, static_cast<const sockaddr*>(address), size) == 0;
  ::close(fd);
  return open;
}

}  // namespace

bool CupsServerConceivable() {
  for (const char* name : {"CUPS_SERVER", "CUPS_SERVERROOT"})
    if (const char* value = std::getenv(name); value != nullptr && value[0] != '\0') return true;
  if (const char* home = std::getenv("HOME");
      home != nullptr && Exists(std::string(home) + "/.cups/client.conf"))
    return true;
  if (Exists("/etc/cups/client.conf") || Exists("/run/cups/cups.sock") ||
      Exists("/var/run/cups/cups.sock"))
    return true;
  sockaddr_in v4{};
  v4.sin_family = AF_INET;
  v4.sin_port = htons(631);
  v4.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  sockaddr_in6 v6{};
  v6.sin6_family = AF_INET6;
  v6.sin6_port = htons(631);
  v6.sin6_addr = in6addr_loopback;
  return Listening(AF_INET, &v4, sizeof v4) || Listening(AF_INET6, &v6, sizeof v6);
}

namespace {

std::string Text(const Cups& cups, ipp_attribute_t* attribute) {
  const char* value = cups.string(attribute, 0, nullptr);
  return value == nullptr ? std::string() : std::string(value);
}

}  // namespace

std::vector<CupsQueue> CupsQueues() {
  std::vector<CupsQueue> queues;
  if (!CupsServerConceivable()) return queues;
  const Cups& cups = CupsLibrary();
  if (!cups.ok) return queues;
  cups.setServer(nullptr);  // read the environment and client.conf anew
  http_t* http = cups.connect(cups.server(), cups.port(), nullptr, AF_UNSPEC, cups.encryption(), 1,
                              kConnectMilliseconds, nullptr);
  if (http == nullptr) return queues;
  cups.setTimeout(http, kAnswerSeconds, GiveUp, nullptr);
  static const char* const kWanted[] = {"printer-name", "printer-make-and-model", "device-uri"};
  ipp_t* request = cups.newRequest(IPP_OP_CUPS_GET_PRINTERS);
  cups.addString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                 cups.user());
  cups.addStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                  static_cast<int>(std::size(kWanted)), nullptr, kWanted);
  ipp_t* response = cups.doRequest(http, request, "/");
  if (response != nullptr) {
    // The printers follow one another, each a group of printer attributes.
    CupsQueue queue;
    auto finish = [&] {
      if (!queue.name.empty()) queues.push_back(std::move(queue));
      queue = CupsQueue{};
    };
    for (ipp_attribute_t* a = cups.firstAttribute(response); a != nullptr;
         a = cups.nextAttribute(response)) {
      const char* name = cups.name(a);
      if (cups.groupTag(a) != IPP_TAG_PRINTER || name == nullptr) {
        finish();
        continue;
      }
      const std::string_view key = name;
      if (key == "printer-name") queue.name = Text(cups, a);
      if (key == "printer-make-and-model") queue.makeAndModel = Text(cups, a);
      if (key == "device-uri") queue.deviceUri = Text(cups, a);
    }
    finish();
    cups.remove(response);
  }
  cups.close(http);
  return queues;
}

}  // namespace veyrant::posix
