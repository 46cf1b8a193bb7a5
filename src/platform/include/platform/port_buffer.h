// How EnumPortsA lays out its answer, for every backend and stand-in that
// gives one: the PortInfo2 records at the start of the caller's buffer and
// their NUL-terminated strings behind them, inside the same buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace veyrant {

// One port's texts, already in the ANSI code page; a null text is laid out
// as a null pointer.
struct PortTexts {
  const char* name = nullptr;
  const char* monitor = nullptr;
  const char* description = nullptr;
  uint32_t type = 0;
};

// The bytes the answer needs: what the first call reports in cbNeeded.
std::size_t PortBufferSize(std::span<const PortTexts> ports);

// Lays the answer into a buffer of at least PortBufferSize bytes, aligned as
// the process heap's blocks are.
void LayOutPorts(std::span<const PortTexts> ports, std::byte* buffer);

}  // namespace veyrant
