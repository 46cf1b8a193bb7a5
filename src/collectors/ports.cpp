// [Ports]: the print spooler's ports with their types.
#include <cstring>
#include <string_view>

#include "collectors/collectors.h"
#include "platform/platform.h"
#include "platform/win32_values.h"
#include "rules/text_rules.h"

namespace veyrant {

namespace {

constexpr uint32_t kPortInfoLevel = 2;

struct PortType {
  uint32_t bit;
  std::string_view text;
};

constexpr PortType kPortTypes[] = {
    {kPortTypeWrite, "(Write Type)"},
    {kPortTypeRead, "(Read Type)"},
    {kPortTypeRedirected, "(Redirected Type)"},
    {kPortTypeNetAttached, "(Net Attached Type)"},
};
constexpr uint32_t kKnownPortTypes =
    kPortTypeWrite | kPortTypeRead | kPortTypeRedirected | kPortTypeNetAttached;

// The type is a set of bits: each known bit's text in bit order, so no port
// shows the text of the port before it.
std::string PortTypeText(uint32_t type) {
  if (type == 0 || (type & ~kKnownPortTypes) != 0) return "(Unknown Type)";
  std::string text;
  for (const PortType& known : kPortTypes)
    if ((type & known.bit) != 0) text += known.text;
  return text;
}

// The process heap's block for the spooler's answer, given back on every path.
class HeapBlock {
public:
  HeapBlock(Platform& os, std::size_t bytes) : os_(os), block_(os.HeapAlloc(bytes)) {}
  HeapBlock(const HeapBlock&) = delete;
  HeapBlock& operator=(const HeapBlock&) = delete;
  ~HeapBlock() {
    if (block_ != nullptr) os_.HeapFree(block_);
  }
  std::byte* get() const { return block_; }

private:
  Platform& os_;
  std::byte* block_;
};

void CollectPorts(Collector& c) {
  for (const PortEntry& port : Get_PortList(c, ""))
    c.Append(Line(port.Name + "\t" + port.Description + "\t", PortTypeText(port.Type)));
}

}  // namespace

const NamedCollector Get_Ports{"Get_Ports", CollectPorts};

std::vector<PortEntry> Get_PortList(Collector& c, std::string_view serverName) {
  // The empty name goes as a pointer to a NUL byte, never as a null pointer.
  const std::string name = c.os.ToBufferText(serverName);
  uint32_t needed = 0;
  uint32_t returned = 0;
  c.os.EnumPortsA(name.c_str(), kPortInfoLevel, nullptr, 0, needed, returned);
  const HeapBlock buffer(c.os, needed);
  // As long as the spooler's answer: no fixed table turns a long list into
  // an error.
  std::vector<PortEntry> ports;
  if (c.os.EnumPortsA(name.c_str(), kPortInfoLevel, buffer.get(), needed, needed, returned) == 0) {
    // A failed call that still counts ports has none to show for them.
    if (returned != 0) throw RuntimeError("EnumPortsA failed with ports counted");
    return ports;
  }
  ports.resize(returned);
  for (uint32_t i = 0; i < returned; ++i) {
    PortInfo2 record;  // the buffer need not be aligned for it
    std::memcpy(&record, buffer.get() + i * sizeof record, sizeof record);
    PortEntry& entry = ports[i];
    entry.Description = PtrToString(c, record.pDescription);
    entry.Name = PtrToString(c, record.pPortName);
    entry.Type = record.fPortType;
  }
  return ports;
}

std::string PtrToString(Collector& c, const char* address) {
  if (address == nullptr) return {};
  // The string and its NUL, nothing behind it.
  return CutAtNull(c.os.FromBufferText({address, std::strlen(address) + 1}));
}

}  // namespace veyrant
