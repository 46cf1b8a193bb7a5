// A backend whose every answer comes from the fuzzer's input: any bytes in
// any buffer, with or without a NUL, huge and empty texts, any result,
// count and length, a raised error at any call, lists of any length.
//
// Where our code relies on the Win32 contract, an answer stays one that a
// real system can give:
// - a call writes only inside the buffer it was given;
// - EnumPortsA succeeds only when its records and their NUL-terminated
//   strings fit the buffer, and every string pointer points inside it; a
//   failing call may leave any cbNeeded and cReturned, and the port list
//   may change between the two calls;
// - a HOSTENT's first address is a whole IPv4 address (four bytes); its
//   h_length may claim anything;
// - an environment string is NAME=VALUE with a name of one character or
//   more, as every way of setting a variable makes it (the name may start
//   with "=", as Windows' "=C:" does);
// - no text spells "Get_": the report could not tell such a value from a
//   collector's error line;
// - releasing (HeapFree, the item list's deleter) never raises.
#pragma once

#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace veyrant::fuzzing {

class FuzzedPlatform : public Platform {
public:
  explicit FuzzedPlatform(FuzzedDataProvider& in);
  FuzzedPlatform(const FuzzedPlatform&) = delete;
  FuzzedPlatform& operator=(const FuzzedPlatform&) = delete;
  ~FuzzedPlatform() override;

  // What a finished run has not given back or has misused; empty if none.
  std::string Leftovers() const;

  // The pieces every answer is made of, also for drives and printers.
  void MaybeRaise();
  std::string Text();
  double AnyDouble();
  FuzzedDataProvider& In() { return in_; }

  std::string FromAnsi(std::string_view bytes) override;
  std::string ToAnsi(std::string_view text) override;
  int32_t GetComputerNameA(std::span<char> buffer, uint32_t& size) override;
  int32_t GetUserNameA(std::span<char> buffer, uint32_t& size) override;
  int32_t GetDateFormatA(std::span<char> buffer) override;
  int32_t GetTimeFormatA(std::span<char> buffer) override;
  int32_t GetVersionExA(OsVersionInfo& info) override;
  int32_t GetSystemMetrics(int32_t index) override;
  uint64_t GetTickCount64() override;
  uint32_t GetWindowsDirectoryA(std::span<char> buffer) override;
  uint32_t GetSystemDirectoryA(std::span<char> buffer) override;
  uint32_t GetTempPathA(std::span<char> buffer) override;
  int32_t SHGetSpecialFolderLocation(int32_t csidl, ItemIdList& list) override;
  int32_t SHGetPathFromIDListA(const ItemIdList& list, std::span<char> buffer) override;
  std::string GetEnvironmentString(int32_t index) override;
  std::string GetEnvironmentValue(std::string_view name) override;
  uint16_t GetSystemDefaultLangID() override;
  int32_t GetLocaleInfoA(uint32_t locale, int32_t lctype, std::span<char> buffer) override;
  int32_t MyGetFreeSystemResources32(int32_t selector) override;
  void GetSystemInfo(SystemInfo& info) override;
  void GlobalMemoryStatusEx(MemoryStatus& status) override;
  std::vector<std::unique_ptr<Drive>> Drives() override;
  int32_t EnumDisplayDevicesA(const char* device, uint32_t index, DisplayDevice& dd,
                              uint32_t flags) override;
  int32_t EnumDisplaySettingsA(const char* device, uint32_t mode, DevMode& dm) override;
  uint32_t waveOutGetNumDevs() override;
  uint32_t waveInGetNumDevs() override;
  int32_t EnumPortsA(const char* name, uint32_t level, std::byte* buffer, uint32_t cbBuf,
                     uint32_t& cbNeeded, uint32_t& cReturned) override;
  std::byte* HeapAlloc(std::size_t bytes) override;
  void HeapFree(std::byte* block) override;
  int32_t WNetGetUserA(const char* name, std::span<char> buffer, uint32_t& length) override;
  int32_t WSAStartup(uint16_t version, WsaData& data) override;
  int32_t WSACleanup() override;
  int32_t gethostname(std::span<char> buffer) override;
  const HostEnt* gethostbyname(const char* name) override;
  std::vector<std::unique_ptr<Printer>> Printers() override;

private:
  enum class CodePage { Utf8, Latin1, Ascii, DoubleByte };

  // Writes a Text() at the start of the buffer, then a NUL or not.
  void Fill(std::span<char> buffer);
  // A result or count: the usual ones, the buffer's size and its
  // neighbours, the extremes, anything.
  int32_t Result(std::size_t bufferSize);
  std::size_t ListLength();

  struct Port {
    std::optional<std::string> name, monitor, description;  // none: a null pointer
    uint32_t type = 0;
  };

  FuzzedDataProvider& in_;
  CodePage codePage_;
  std::size_t hugeBudget_;  // bytes of huge texts left for this run
  std::set<std::byte*> heapBlocks_;
  int32_t itemListsLive_ = 0;
  int32_t wsaStarted_ = 0;
  std::string misuse_;
  std::vector<Port> ports_;  // the spooler's list as its last call saw it
  // What gethostbyname hands out stays here until the next call.
  HostEnt host_;
  std::string hostName_;
  std::array<char, 4> address_{};
  std::array<char*, 2> addressList_{};
  std::array<char*, 1> aliases_{};
};

}  // namespace veyrant::fuzzing
