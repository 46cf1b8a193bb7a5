// The Win32 backend: every operation is the Windows call it is named after,
// asked in its wide form; its texts reach the caller's buffers as UTF-8.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace veyrant {

class Win32Platform : public Platform {
public:
  void ReportRunStarts() override;
  void ReportRunEnds() override;

  std::string FromAnsi(std::string_view bytes) override;
  std::string ToAnsi(std::string_view text) override;
  bool SavesUnicodeBeyondTheCodePage() override { return true; }
  std::optional<std::string> FromCodePage(uint32_t codePage, std::string_view bytes) override;
  std::string FromBufferText(std::string_view bytes) override;
  std::string ToBufferText(std::string_view text) override;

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

  int32_t EnumPortsA(const char* name, uint32_t level, std::byte* ports, uint32_t cbBuf,
                     uint32_t& cbNeeded, uint32_t& cReturned) override;
  std::byte* HeapAlloc(std::size_t bytes) override;
  void HeapFree(std::byte* block) override;

  int32_t WNetGetUserA(const char* name, std::span<char> buffer, uint32_t& length) override;
  int32_t WSAStartup(uint16_t version, WsaData& data) override;
  int32_t WSACleanup() override;
  int32_t gethostname(std::span<char> buffer) override;
  const HostEnt* gethostbyname(const char* name) override;

  std::vector<std::unique_ptr<Printer>> Printers() override;

  std::string ReadWholeFile(const std::string& path) override;
  void WriteWholeFile(const std::string& path, std::string_view bytes) override;
  bool FileExists(const std::string& path) override;
  std::string ReadWholeStream(const std::string& path) override;
  std::string ReadStandardInput() override;

private:
  // The environment strings of the run, taken when it starts.
  std::optional<std::vector<std::string>> environment_;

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

}  // namespace veyrant
