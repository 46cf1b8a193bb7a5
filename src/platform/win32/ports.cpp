// [Ports]: the spooler's port list in a buffer from the process heap.
#include "platform/platform.h"
// After platform.h: <windows.h> turns several names into macros.
#include <windows.h>
#include <winspool.h>

#include <cstddef>

#include "platform/win32/win32_platform.h"

namespace veyrant {

// The collector reads the spooler's records through our own record.
static_assert(sizeof(PortInfo2) == sizeof(PORT_INFO_2A));
static_assert(offsetof(PortInfo2, pPortName) == offsetof(PORT_INFO_2A, pPortName));
static_assert(offsetof(PortInfo2, pMonitorName) == offsetof(PORT_INFO_2A, pMonitorName));
static_assert(offsetof(PortInfo2, pDescription) == offsetof(PORT_INFO_2A, pDescription));
static_assert(offsetof(PortInfo2, fPortType) == offsetof(PORT_INFO_2A, fPortType));

int32_t Win32Platform::EnumPortsA(const char* name, uint32_t level, std::byte* ports,
                                  uint32_t cbBuf, uint32_t& cbNeeded, uint32_t& cReturned) {
  DWORD needed = cbNeeded;
  DWORD returned = cReturned;
  // The header takes the server name as a writable string; the call only
  // reads it.
  const BOOL ok = ::EnumPortsA(const_cast<char*>(name), level, reinterpret_cast<LPBYTE>(ports),
                               cbBuf, &needed, &returned);
  cbNeeded = needed;
  cReturned = returned;
  return ok;
}

std::byte* Win32Platform::HeapAlloc(std::size_t bytes) {
  return static_cast<std::byte*>(::HeapAlloc(GetProcessHeap(), 0, bytes));
}

void Win32Platform::HeapFree(std::byte* block) { ::HeapFree(GetProcessHeap(), 0, block); }

}  // namespace veyrant
