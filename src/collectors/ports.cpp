// [Ports]: the print spooler's ports with their types.
#include <cstring>
#include <string_view>

#include "collectors/collectors.h"
#include "platform/platform.h"
#include "platform/win32_values.h"
#include "report/rules/text_rules.h"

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

}  // namespace

void Get_Ports(Collector& c) {
  const int32_t count = Get_PortList(c, "");
  for (int32_t i = 0; i < count; ++i) {
    const PortEntry& port = c.state.PortTable.at(static_cast<std::size_t>(i));
    c.Append(Line(port.Name + "\t" + port.Description + "\t", PortTypeText(port.Type)));
  }
}

int32_t Get_PortList(Collector& c, std::string_view serverName) {
  // The empty name goes as a pointer to a NUL byte, never as a null pointer.
  const std::string name = c.os.ToAnsi(serverName);
  uint32_t needed = 0;
  uint32_t returned = 0;
  c.os.EnumPortsA(name.c_str(), kPortInfoLevel, nullptr, 0, needed, returned);
  std::byte* buffer = c.os.HeapAlloc(needed);
  return ThenRelease(
      [&] {
        // As long as the spooler's answer: no fixed table turns a long list
        // into an error, and nothing of an earlier run is left to be read.
        c.state.PortTable.clear();
        if (c.os.EnumPortsA(name.c_str(), kPortInfoLevel, buffer, needed, needed, returned) == 0)
          return static_cast<int32_t>(returned);
        c.state.PortTable.resize(returned);
        for (uint32_t i = 0; i < returned; ++i) {
          PortInfo2 record;  // the buffer need not be aligned for it
          std::memcpy(&record, buffer + i * sizeof record, sizeof record);
          PortEntry& entry = c.state.PortTable[i];
          entry.Description = PtrToString(c, record.pDescription);
          entry.Name = PtrToString(c, record.pPortName);
          entry.Monitor = PtrToString(c, record.pMonitorName);
          entry.Type = record.fPortType;
        }
        return static_cast<int32_t>(returned);
      },
      [&] {
        if (buffer != nullptr) c.os.HeapFree(buffer);
      });
}

std::string PtrToString(Collector& c, const char* address) {
  if (address == nullptr) return {};
  // The string and its NUL, nothing behind it.
  return CutAtNull(c.os.FromAnsi({address, std::strlen(address) + 1}));
}

}  // namespace veyrant
