// [Ports]: the local printer ports with hardware behind them and the device
// URIs of the CUPS queues, in the spooler's two-call protocol.
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "linux/linux_platform.h"
#include "linux/readers.h"
#include "platform/win32_values.h"

namespace veyrant {

namespace lx {

namespace {

// ttyS2 before ttyS10.
bool NumberedBefore(const std::string& a, const std::string& b) {
  // Parts a name into its stem and the number at its end: ttyS10 gives ttyS and 10. A name with no
  // digits gets 0, which is what strtoul makes of an empty text.
  auto split = [](const std::string& s) {
    std::size_t digits = s.size();
    while (digits > 0 && std::isdigit(static_cast<unsigned char>(s[digits - 1]))) --digits;
    return std::make_pair(s.substr(0, digits), std::strtoul(s.c_str() + digits, nullptr, 10));
  };
  return split(a) < split(b);
}

std::vector<std::string> Devices(const std::vector<std::string>& entries, std::string_view prefix) {
  std::vector<std::string> names;
  for (const std::string& name : entries)
    if (name.starts_with(prefix)) names.push_back(name);
  std::sort(names.begin(), names.end(), NumberedBefore);
  return names;
}

std::vector<std::string> Devices(const std::string& folder, std::string_view prefix) {
  return Devices(FolderEntries(folder), prefix);
}

PortRecord LocalPort(std::string name, std::string description) {
  return {std::move(name), "Local Port", std::move(description), kPortTypeWrite};
}

std::string_view SchemeOf(std::string_view uri) {
  const auto colon = uri.find(':');
  return colon == std::string_view::npos ? std::string_view() : uri.substr(0, colon);
}

}  // namespace

std::vector<PortRecord> LocalPrinterPorts(const std::string& root) {
  std::vector<PortRecord> ports;
  // sys shows the machine's hardware, also inside a container whose own
  // /dev has none of it: a port is one whose device node this process sees.
  auto add = [&](std::string device, const char* description) {
    // root goes into the check alone; the record keeps the plain /dev path. F_OK asks whether the
    // node exists, not whether this user may write to it.
    if (::access((root + device).c_str(), F_OK) == 0)
      ports.push_back(LocalPort(std::move(device), description));
  };
  for (const std::string& lp : Devices(root + "/sys/class/printer", "lp"))
    add("/dev/" + lp, "Parallel Port");
  for (const std::string& lp : Devices(root + "/sys/class/usbmisc", "lp"))
    add("/dev/usb/" + lp, "USB Printer Port");
  const std::string tty = root + "/sys/class/tty";
  const std::vector<std::string> ttys = FolderEntries(tty);  // hundreds on a desktop: read once
  // The 8250 driver names four ports whether or not a UART answers; type 0
  // is one that does not.
  for (const std::string& serial : Devices(ttys, "ttyS")) {
    const auto type = ReadFirstLine((tty + "/").append(serial).append("/type"));
    // A port whose type cannot be read is left out like one of type 0.
    if (type && !type->empty() && *type != "0") add("/dev/" + serial, "Serial Port");
  }
  for (const std::string_view prefix : {"ttyUSB", "ttyACM"})
    for (const std::string& serial : Devices(ttys, prefix)) add("/dev/" + serial, "Serial Port");
  return ports;
}

// Cuts from the first colon of the login up to its '@': user:word@host becomes user@host. A URI
// with no "://", no login or no password comes back unchanged.
std::string UriWithoutPassword(std::string_view uri) {
  const auto scheme = uri.find("://");
  if (scheme == std::string_view::npos) return std::string(uri);
  const std::size_t start = scheme + 3;
  // The authority ends at the first of these, so an '@' or ':' in the path or query is not taken
  // for the login's.
  const std::size_t end = std::min(uri.find_first_of("/?#", start), uri.size());
  const std::string_view authority = uri.substr(start, end - start);
  // The last '@' is the divider, as a password may hold one itself: user:a@b@host still loses all
  // of a@b.
  const auto at = authority.rfind('@');
  if (at == std::string_view::npos) return std::string(uri);
  // Searched before the '@' alone, so the colon of a port number after the host is kept.
  const auto colon = authority.substr(0, at).find(':');
  if (colon == std::string_view::npos) return std::string(uri);
  return std::string(uri.substr(0, start)) + std::string(authority.substr(0, colon)) +
         std::string(authority.substr(at)) + std::string(uri.substr(end));
}

bool IsNetworkUri(std::string_view uri) {
  static constexpr std::string_view kSchemes[] = {"ipp",    "ipps", "http", "https",
                                                  "socket", "lpd",  "smb",  "dnssd"};
  const std::string_view scheme = SchemeOf(uri);
  if (std::find(std::begin(kSchemes), std::end(kSchemes), scheme) != std::end(kSchemes))
    return true;
  // HPLIP names network printers hp:/net/...
  return (scheme == "hp" || scheme == "hpfax") && uri.substr(scheme.size()).starts_with(":/net/");
}

// Queues that print to one device share one port record. users runs beside ports, the same index
// for both, and collects each port's queue names; the descriptions are written once the loop has
// seen every queue.
std::vector<PortRecord> QueuePorts(const std::vector<CupsQueue>& queues) {
  std::vector<PortRecord> ports;
  std::vector<std::vector<std::string>> users;
  for (const CupsQueue& queue : queues) {
    if (queue.deviceUri.empty()) continue;
    // Compared without the password, so two queues whose URIs differ in that alone are one port.
    std::string name = UriWithoutPassword(queue.deviceUri);
    const auto same = std::find_if(ports.begin(), ports.end(),
                                   [&](const PortRecord& p) { return p.name == name; });
    if (same != ports.end()) {
      users[static_cast<std::size_t>(same - ports.begin())].push_back(queue.name);
      continue;
    }
    const bool network = IsNetworkUri(queue.deviceUri);
    ports.push_back({std::move(name),
                     "CUPS " + std::string(SchemeOf(queue.deviceUri)),
                     {},
                     network ? kPortTypeNetAttached : kPortTypeWrite});
    users.push_back({queue.name});
  }
  for (std::size_t i = 0; i < ports.size(); ++i) {
    // One name gives "CUPS queue office", two give "CUPS queues office, lab".
    std::string description = users[i].size() == 1 ? "CUPS queue " : "CUPS queues ";
    for (std::size_t j = 0; j < users[i].size(); ++j)
      description += (j > 0 ? ", " : "") + users[i][j];
    ports[i].description = std::move(description);
  }
  return ports;
}

// The texts point into the strings of ports: the vector must outlive them and not be changed while
// they are in use.
std::vector<PortTexts> TextsOf(const std::vector<PortRecord>& ports) {
  std::vector<PortTexts> texts;
  texts.reserve(ports.size());
  for (const PortRecord& p : ports)
    texts.push_back({p.name.c_str(), p.monitor.c_str(), p.description.c_str(), p.type});
  return texts;
}

}  // namespace lx

namespace {

class LinuxPorts final : public lx::Answers<PortsTopic> {
public:
  using Answers::Answers;
  int32_t EnumPortsA(const char* name, uint32_t level, std::byte* ports, uint32_t cbBuf,
                     uint32_t& cbNeeded, uint32_t& cReturned) override;
  std::byte* HeapAlloc(std::size_t bytes) override;
  void HeapFree(std::byte* block) override;
};

}  // namespace

std::unique_ptr<PortsTopic> lx::MakePorts(LinuxPlatform& os) {
  return std::make_unique<LinuxPorts>(os);
}

// Made to be called twice: a call with too small a buffer returns 0 and leaves the size in
// cbNeeded; the next, with a block that large, fills it and returns 1.
int32_t LinuxPorts::EnumPortsA(const char* name, uint32_t level, std::byte* ports, uint32_t cbBuf,
                               uint32_t& cbNeeded, uint32_t& cReturned) {
  cReturned = 0;
  if (level != 2) return 0;
  if (name != nullptr && name[0] != '\0') return 0;  // another machine's spooler
  // Both calls of a run read the queues of the run's one CUPS request.
  const auto sources = Sources();
  // queues refers into what sources holds, so that pointer has to stay until the queues are read:
  // outside a run the set was made for this call.
  const auto& queues = sources->Queues();
  if (!queues) throw RuntimeError("The CUPS server did not answer");
  std::vector<lx::PortRecord> records = sources->LocalPorts();
  for (lx::PortRecord& port : lx::QueuePorts(*queues)) records.push_back(std::move(port));
  for (lx::PortRecord& port : records) {
    // Converted before the size is taken and before texts points into the strings, as the ANSI
    // text may differ in length.
    port.name = ToAnsi(port.name);
    port.description = ToAnsi(port.description);
  }
  const std::vector<PortTexts> texts = lx::TextsOf(records);
  const std::size_t needed = PortBufferSize(texts);
  cbNeeded = static_cast<uint32_t>(needed);
  // A null buffer succeeds with a count of 0 when no bytes are needed; otherwise it fails,
  // whatever cbBuf says.
  if (needed > cbBuf || (ports == nullptr && needed > 0)) return 0;
  if (ports != nullptr) LayOutPorts(texts, ports);
  cReturned = static_cast<uint32_t>(records.size());
  return 1;
}

// malloc(0) may return null, which would look like failure, so an empty request gets one byte. The
// block goes back through HeapFree.
std::byte* LinuxPorts::HeapAlloc(std::size_t bytes) {
  // malloc's alignment suits the records laid into the block.
  return static_cast<std::byte*>(std::malloc(bytes == 0 ? 1 : bytes));
}

void LinuxPorts::HeapFree(std::byte* block) { std::free(block); }

}  // namespace veyrant
