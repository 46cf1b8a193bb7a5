/*
 * Packs port records and their strings into one block: one pass totals the bytes, a second fills
 * them without checking bounds, so both must get the same ports.
 */
#include "platform/port_buffer.h"

#include <cstring>

#include "platform/platform.h"

namespace veyrant {

namespace {

// Null takes no bytes; an empty text takes 1, for its NUL.
std::size_t TextSize(const char* text) { return text == nullptr ? 0 : std::strlen(text) + 1; }

}  // namespace

std::size_t PortBufferSize(std::span<const PortTexts> ports) {
  std::size_t size = ports.size() * sizeof(PortInfo2);
  for (const PortTexts& p : ports)
    size += TextSize(p.name) + TextSize(p.monitor) + TextSize(p.description);
  return size;
}

void LayOutPorts(std::span<const PortTexts> ports, std::byte* buffer) {
  // Two 32-byte records (64-bit pointers) put the first string at offset 64.
  std::byte* strings = buffer + ports.size() * sizeof(PortInfo2);
  auto place = [&](const char* text) -> const char* {
    if (text == nullptr) return nullptr;
    // An absolute address: the records hold good only while the buffer stays in place.
    auto* at = reinterpret_cast<const char*>(strings);
    const std::size_t size = TextSize(text);
    std::memcpy(strings, text, size);
    strings += size;
    return at;
  };
  for (std::size_t i = 0; i < ports.size(); ++i) {
    PortInfo2 record;
    record.pPortName = place(ports[i].name);
    record.pMonitorName = place(ports[i].monitor);
    record.pDescription = place(ports[i].description);
    record.fPortType = ports[i].type;
    std::memcpy(buffer + i * sizeof(PortInfo2), &record, sizeof record);  // alignment
  }
}

}  // namespace veyrant
