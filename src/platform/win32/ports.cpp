// [Ports]: the spooler's port list in a buffer from the process heap.
#include "platform/platform.h"
// After platform.h: <windows.h> turns several names into macros.
#include <windows.h>
#include <winspool.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "platform/port_buffer.h"
#include "win32/win32_internal.h"
#include "win32/win32_platform.h"
#include "win32/win32_text.h"

namespace veyrant {

// The collector reads the spooler's records through our own record.
static_assert(sizeof(PortInfo2) == sizeof(PORT_INFO_2A));
static_assert(offsetof(PortInfo2, pPortName) == offsetof(PORT_INFO_2A, pPortName));
static_assert(offsetof(PortInfo2, pMonitorName) == offsetof(PORT_INFO_2A, pMonitorName));
static_assert(offsetof(PortInfo2, pDescription) == offsetof(PORT_INFO_2A, pDescription));
static_assert(offsetof(PortInfo2, fPortType) == offsetof(PORT_INFO_2A, fPortType));

namespace {

class Win32Ports final : public PortsTopic {
public:
  int32_t EnumPortsA(const char* name, uint32_t level, std::byte* ports, uint32_t cbBuf,
                     uint32_t& cbNeeded, uint32_t& cReturned) override;
  std::byte* HeapAlloc(std::size_t bytes) override;
  void HeapFree(std::byte* block) override;
};

}  // namespace

std::unique_ptr<PortsTopic> win32::MakePorts(Win32Platform& /*os*/) {
  return std::make_unique<Win32Ports>();
}

// The spooler is asked in its wide form, whole; the caller's buffer gets the
// same answer with UTF-8 texts, laid out as the "A" call lays out its own.
int32_t Win32Ports::EnumPortsA(const char* name, uint32_t level, std::byte* ports, uint32_t cbBuf,
                               uint32_t& cbNeeded, uint32_t& cReturned) {
  if (level != 2) {
    SetLastError(ERROR_INVALID_LEVEL);
    return 0;
  }
  std::wstring server = name == nullptr ? std::wstring() : win32::Widen(name);
  std::vector<BYTE> wide;
  DWORD needed = 0;
  DWORD returned = 0;
  // The header takes the server name as a writable string; the call only
  // reads it. The list may grow between two calls; then ask again.
  while (::EnumPortsW(name == nullptr ? nullptr : server.data(), 2, wide.data(),
                      static_cast<DWORD>(wide.size()), &needed, &returned) == 0) {
    const DWORD error = GetLastError();
    if (error != ERROR_INSUFFICIENT_BUFFER || needed <= wide.size()) {
      cReturned = 0;
      SetLastError(error);
      return 0;
    }
    wide.resize(needed);
  }
  std::vector<std::string> texts;
  texts.reserve(std::size_t{returned} * 3);
  std::vector<PortTexts> records(returned);
  auto keep = [&](const wchar_t* text) -> const char* {
    if (text == nullptr) return nullptr;
    return texts.emplace_back(win32::Utf8Of(text)).c_str();
  };
  for (DWORD i = 0; i < returned; ++i) {
    PORT_INFO_2W port;
    std::memcpy(&port, wide.data() + i * sizeof port, sizeof port);
    records[i] = {keep(port.pPortName), keep(port.pMonitorName), keep(port.pDescription),
                  port.fPortType};
  }
  cbNeeded = static_cast<uint32_t>(PortBufferSize(records));
  if (ports == nullptr || cbBuf < cbNeeded) {
    cReturned = 0;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  LayOutPorts(records, ports);
  cReturned = returned;
  return 1;
}

std::byte* Win32Ports::HeapAlloc(std::size_t bytes) {
  return static_cast<std::byte*>(::HeapAlloc(GetProcessHeap(), 0, bytes));
}

void Win32Ports::HeapFree(std::byte* block) { ::HeapFree(GetProcessHeap(), 0, block); }

}  // namespace veyrant
