// The CUPS queues, asked of the server the user's configuration names with
// one CUPS-Get-Printers request (no browsing for network printers) and a
// short connect timeout. The answer's time is bounded by the helper process
// that asks (run_sources.cpp): it is ended at its deadline. No answer timeout
// is set on the connection: with one, libcups takes four times as long to read
// an answer (17 ms instead of 4 for 200 queues).
// The answer is read whole, in large pieces, and then parsed from memory:
// parsed straight off the connection, as cupsDoRequest does, every field of
// it is one recv (3,200 of them for 200 queues).
#include "posix/cups.h"

#include <arpa/inet.h>
#include <cups/cups.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "posix/dynamic_library.h"
#include "posix/machine_files.h"

namespace veyrant::posix {

namespace {

constexpr int kConnectMilliseconds = 1000;

struct Cups {
  DynamicLibrary lib{VEYRANT_SONAME_CUPS};
  VEYRANT_BOUND(setServer, lib, cupsSetServer);
  VEYRANT_BOUND(server, lib, cupsServer);
  VEYRANT_BOUND(port, lib, ippPort);
  VEYRANT_BOUND(encryption, lib, cupsEncryption);
  VEYRANT_BOUND(user, lib, cupsUser);
  VEYRANT_BOUND(connect, lib, httpConnect2);
  VEYRANT_BOUND(close, lib, httpClose);
  VEYRANT_BOUND(newRequest, lib, ippNewRequest);
  VEYRANT_BOUND(addString, lib, ippAddString);
  VEYRANT_BOUND(addStrings, lib, ippAddStrings);
  VEYRANT_BOUND(doRequest, lib, cupsDoRequest);
  VEYRANT_BOUND(sendRequest, lib, cupsSendRequest);
  VEYRANT_BOUND(update, lib, httpUpdate);
  VEYRANT_BOUND(read, lib, httpRead2);
  VEYRANT_BOUND(flush, lib, httpFlush);
  VEYRANT_BOUND(length, lib, ippLength);
  VEYRANT_BOUND(newMessage, lib, ippNew);
  VEYRANT_BOUND(readIo, lib, ippReadIO);
  VEYRANT_BOUND(firstAttribute, lib, ippFirstAttribute);
  VEYRANT_BOUND(nextAttribute, lib, ippNextAttribute);
  VEYRANT_BOUND(name, lib, ippGetName);
  VEYRANT_BOUND(string, lib, ippGetString);
  VEYRANT_BOUND(integer, lib, ippGetInteger);
  VEYRANT_BOUND(groupTag, lib, ippGetGroupTag);
  VEYRANT_BOUND(remove, lib, ippDelete);
  bool ok = lib.Complete();
};

const Cups& CupsLibrary() {
  static const Cups cups;
  return cups;
}

bool Exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

// True when a client.conf has a ServerName line with a value.
bool NamesAServer(const std::string& path) {
  const auto text = ReadSmallFile(path);
  if (!text) return false;
  for (const std::string_view line : Lines(*text)) {
    const auto words = Words(line);
    if (words.size() >= 2 && words[0].size() == 10 &&
        std::equal(words[0].begin(), words[0].end(), "servername",
                   [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; }))
      return true;
  }
  return false;
}

// A server the user's configuration names, which libcups asks instead of
// its default (the local socket, else localhost).
bool ServerNamed() {
  if (const char* server = std::getenv("CUPS_SERVER"); server != nullptr && server[0] != '\0')
    return true;
  if (const char* home = std::getenv("HOME");
      home != nullptr && NamesAServer(std::string(home) + "/.cups/client.conf"))
    return true;
  const char* root = std::getenv("CUPS_SERVERROOT");
  return NamesAServer(std::string(root != nullptr && root[0] != '\0' ? root : "/etc/cups") +
                      "/client.conf");
}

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

// More than any server's list of queues: a server that goes on sending is
// given up on.
constexpr std::size_t kLargestAnswer = std::size_t{64} << 20;

ipp_t* NewRequest(const Cups& cups) {
  static const char* const kWanted[] = {"printer-name", "printer-make-and-model", "device-uri",
                                        "printer-type"};
  ipp_t* request = cups.newRequest(IPP_OP_CUPS_GET_PRINTERS);
  cups.addString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                 cups.user());
  cups.addStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                  static_cast<int>(std::size(kWanted)), nullptr, kWanted);
  return request;
}

struct Unread {
  std::string_view bytes;
};

ssize_t ReadFromMemory(void* context, ipp_uchar_t* buffer, size_t wanted) {
  auto& unread = *static_cast<Unread*>(context);
  const std::size_t n = std::min(wanted, unread.bytes.size());
  std::memcpy(buffer, unread.bytes.data(), n);
  unread.bytes.remove_prefix(n);
  return static_cast<ssize_t>(n);
}

// The answer, read whole and parsed; nothing when it does not parse or
// does not end. What a plain request cannot have, libcups's own request
// handles: a login, an upgrade to encryption.
ipp_t* Ask(const Cups& cups, http_t* http) {
  ipp_t* request = NewRequest(cups);
  http_status_t status = cups.sendRequest(http, request, "/", cups.length(request));
  cups.remove(request);
  while (status == HTTP_STATUS_CONTINUE) status = cups.update(http);
  if (status != HTTP_STATUS_OK) {
    cups.flush(http);
    return cups.doRequest(http, NewRequest(cups), "/");
  }
  std::string body;
  char piece[65536];
  for (ssize_t n; (n = cups.read(http, piece, sizeof piece)) > 0;) {
    body.append(piece, static_cast<std::size_t>(n));
    if (body.size() > kLargestAnswer) return nullptr;
  }
  ipp_t* response = cups.newMessage();
  Unread unread{body};
  for (ipp_state_t state = IPP_STATE_IDLE; state != IPP_STATE_DATA;) {
    state = cups.readIo(&unread, ReadFromMemory, 1, nullptr, response);
    if (state == IPP_STATE_ERROR) {
      cups.remove(response);
      return nullptr;
    }
  }
  return response;
}

}  // namespace

std::optional<std::vector<CupsQueue>> CupsQueues() {
  std::vector<CupsQueue> queues;
  if (!CupsServerConceivable()) return queues;
  const Cups& cups = CupsLibrary();
  if (!cups.ok) return queues;
  cups.setServer(nullptr);  // read the environment and client.conf anew
  http_t* http = cups.connect(cups.server(), cups.port(), nullptr, AF_UNSPEC, cups.encryption(), 1,
                              kConnectMilliseconds, nullptr);
  // A server that was named and cannot be reached is not one without
  // printers; the default one not running is.
  if (http == nullptr) {
    if (ServerNamed()) return std::nullopt;
    return queues;
  }
  ipp_t* response = Ask(cups, http);
  if (response != nullptr) {
    // The printers follow one another, each a group of printer attributes.
    CupsQueue queue;
    bool isClass = false;
    auto finish = [&] {
      // A class prints on its members' devices and has none of its own
      // (the server shows file:///dev/null): it is a printer, not a port.
      if (isClass) queue.deviceUri.clear();
      if (!queue.name.empty()) queues.push_back(std::move(queue));
      queue = CupsQueue{};
      isClass = false;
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
      if (key == "printer-type")
        isClass = (cups.integer(a, 0) & (CUPS_PRINTER_CLASS | CUPS_PRINTER_IMPLICIT)) != 0;
    }
    finish();
    cups.remove(response);
  }
  cups.close(http);
  return queues;
}

}  // namespace veyrant::posix
