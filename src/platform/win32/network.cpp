// [Network]: the network user and Windows Sockets 1.1.
#include "platform/platform.h"
// After platform.h: <windows.h> turns several names into macros. Windows
// Sockets 1.1 is <winsock.h>, which the lean <windows.h> leaves out.
#include <windows.h>
#include <winnetwk.h>
#include <winsock.h>

#include <algorithm>
#include <cstring>

#include "platform/win32/win32_internal.h"
#include "platform/win32/win32_platform.h"

namespace veyrant {

int32_t Win32Platform::WNetGetUserA(const char* name, std::span<char> buffer, uint32_t& length) {
  DWORD n = std::min<DWORD>(length, win32::DwordSize(buffer));
  const DWORD result = ::WNetGetUserA(name, buffer.data(), &n);
  length = n;
  return win32::Signed(result);
}

int32_t Win32Platform::WSAStartup(uint16_t version, WsaData& data) {
  static_assert(sizeof(WSADATA) <= sizeof(WsaData::bytes));
  WSADATA record{};
  const int result = ::WSAStartup(version, &record);
  std::memcpy(data.bytes.data(), &record, sizeof record);
  return result;
}

int32_t Win32Platform::WSACleanup() { return ::WSACleanup(); }

int32_t Win32Platform::gethostname(std::span<char> buffer) {
  return ::gethostname(buffer.data(), win32::IntSize(buffer));
}

const HostEnt* Win32Platform::gethostbyname(const char* name) {
  const hostent* found = ::gethostbyname(name);
  if (found == nullptr) return nullptr;
  HostCopy& copy = host_;
  copy.name = found->h_name != nullptr ? found->h_name : "";
  copy.aliases.clear();
  for (char** alias = found->h_aliases; alias != nullptr && *alias != nullptr; ++alias)
    copy.aliases.emplace_back(*alias);
  const auto length = static_cast<std::size_t>(found->h_length < 0 ? 0 : found->h_length);
  copy.addresses.clear();
  for (char** address = found->h_addr_list; address != nullptr && *address != nullptr; ++address)
    copy.addresses.emplace_back(*address, length);
  copy.aliasList.clear();
  for (auto& alias : copy.aliases) copy.aliasList.push_back(alias.data());
  copy.aliasList.push_back(nullptr);
  copy.addressList.clear();
  for (auto& address : copy.addresses) copy.addressList.push_back(address.data());
  copy.addressList.push_back(nullptr);
  copy.record = HostEnt{copy.name.c_str(), copy.aliasList.data(), found->h_addrtype,
                        found->h_length, copy.addressList.data()};
  return &copy.record;
}

}  // namespace veyrant
