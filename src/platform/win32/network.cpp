// [Network]: the network user and Windows Sockets 1.1.
#include "platform/platform.h"
// After platform.h: <windows.h> turns several names into macros. Windows
// Sockets 1.1 is <winsock.h>, which the lean <windows.h> leaves out.
#include <windows.h>
#include <winnetwk.h>
#include <winsock.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "win32/win32_internal.h"
#include "win32/win32_platform.h"
#include "win32/win32_text.h"

namespace veyrant {

namespace {

class Win32Network final : public NetworkTopic {
public:
  int32_t WNetGetUserA(const char* name, std::span<char> buffer, uint32_t& length) override;
  int32_t WSAStartup(uint16_t version, WsaData& data) override;
  int32_t WSACleanup() override { return ::WSACleanup(); }
  int32_t gethostname(std::span<char> buffer) override;
  const HostEnt* gethostbyname(const char* name) override;

private:
  // The last gethostbyname answer, copied out of Windows Sockets' own
  // record so it outlives WSACleanup.
  struct HostCopy {
    std::string name;
    std::vector<std::string> aliases;
    std::vector<std::string> addresses;
    std::vector<char*> aliasList;
    std::vector<char*> addressList;
    HostEnt record;
  } host_;
};

}  // namespace

std::unique_ptr<NetworkTopic> win32::MakeNetwork(Win32Platform& /*os*/) {
  return std::make_unique<Win32Network>();
}

// The user's name through the wide call; length as the "A" call sets it
// (the bytes needed, with ERROR_MORE_DATA, when the name does not fit).
int32_t Win32Network::WNetGetUserA(const char* name, std::span<char> buffer, uint32_t& length) {
  const std::wstring wideName = name == nullptr ? std::wstring() : win32::Widen(name);
  std::vector<wchar_t> user(1024);
  DWORD n = static_cast<DWORD>(user.size());
  const DWORD result =
      ::WNetGetUserW(name == nullptr ? nullptr : wideName.c_str(), user.data(), &n);
  if (result != NO_ERROR) return win32::Signed(result);
  const std::string text = win32::Utf8Of(user.data());
  const std::size_t room = std::min<std::size_t>(length, buffer.size());
  if (!win32::PutText(buffer.first(room), text)) {
    length = win32::BytesFor(text);
    return ERROR_MORE_DATA;
  }
  length = static_cast<uint32_t>(text.size() + 1);
  return NO_ERROR;
}

int32_t Win32Network::WSAStartup(uint16_t version, WsaData& data) {
  static_assert(sizeof(WSADATA) <= sizeof(WsaData::bytes));
  WSADATA record{};
  const int result = ::WSAStartup(version, &record);
  std::memcpy(data.bytes.data(), &record, sizeof record);
  return result;
}

// Windows Sockets 1.1 names the host in the code page only, in as many
// bytes as the buffer has characters; the buffer gets it as UTF-8 like
// every other text.
int32_t Win32Network::gethostname(std::span<char> buffer) {
  std::vector<char> name(buffer.size() / win32::kBytesPerCharacter + 1, '\0');
  if (::gethostname(name.data(), win32::IntSize(name)) != 0) return -1;
  if (!win32::PutText(buffer, win32::AnsiToUtf8(name.data()))) {
    WSASetLastError(WSAEFAULT);
    return -1;
  }
  return 0;
}

const HostEnt* Win32Network::gethostbyname(const char* name) {
  const std::string ansiName = name == nullptr ? std::string() : win32::Utf8ToAnsi(name);
  const hostent* found = ::gethostbyname(name == nullptr ? nullptr : ansiName.c_str());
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
