// The Linux backend: answers the seam from the running machine.
#pragma once

#include <iconv.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "linux/readers.h"
#include "linux/run_sources.h"
#include "platform/platform.h"
#include "posix/buffer_copy.h"

namespace veyrant {

class LinuxPlatform : public Platform {
public:
  LinuxPlatform();
  ~LinuxPlatform() override;
  // The host record points into the object itself.
  LinuxPlatform(const LinuxPlatform&) = delete;
  LinuxPlatform& operator=(const LinuxPlatform&) = delete;

  void ReportRunStarts() override;
  void ReportRunEnds() override;

  std::string FromAnsi(std::string_view bytes) override;
  std::string ToAnsi(std::string_view text) override;
  std::optional<std::string> FromCodePage(uint32_t codePage, std::string_view bytes) override;

  int32_t GetComputerNameA(std::span<char> buffer, uint32_t& size) override;
  int32_t GetUserNameA(std::span<char> buffer, uint32_t& size) override;
  int32_t GetDateFormatA(std::span<char> buffer) override;
  int32_t GetTimeFormatA(std::span<char> buffer) override;

  // system.cpp
  int32_t GetVersionExA(OsVersionInfo& info) override;
  int32_t GetSystemMetrics(int32_t index) override;
  uint64_t GetTickCount64() override;
  void GetSystemInfo(SystemInfo& info) override;

  // directories.cpp
  uint32_t GetWindowsDirectoryA(std::span<char> buffer) override;
  uint32_t GetSystemDirectoryA(std::span<char> buffer) override;
  uint32_t GetTempPathA(std::span<char> buffer) override;
  int32_t SHGetSpecialFolderLocation(int32_t csidl, ItemIdList& list) override;
  int32_t SHGetPathFromIDListA(const ItemIdList& list, std::span<char> buffer) override;
  char PathSeparator() override;

  std::string GetEnvironmentString(int32_t index) override;
  std::string GetEnvironmentValue(std::string_view name) override;

  // locale.cpp
  uint16_t GetSystemDefaultLangID() override;
  int32_t GetLocaleInfoA(uint32_t locale, int32_t lctype, std::span<char> buffer) override;

  // memory.cpp
  void GlobalMemoryStatusEx(MemoryStatus& status) override;

  // drives.cpp
  std::vector<std::unique_ptr<Drive>> Drives() override;

  // display.cpp, sound.cpp
  int32_t EnumDisplayDevicesA(const char* device, uint32_t index, DisplayDevice& dd,
                              uint32_t flags) override;
  int32_t EnumDisplaySettingsA(const char* device, uint32_t mode, DevMode& dm) override;
  uint32_t waveOutGetNumDevs() override;
  uint32_t waveInGetNumDevs() override;

  // ports.cpp
  int32_t EnumPortsA(const char* name, uint32_t level, std::byte* ports, uint32_t cbBuf,
                     uint32_t& cbNeeded, uint32_t& cReturned) override;
  std::byte* HeapAlloc(std::size_t bytes) override;
  void HeapFree(std::byte* block) override;

  // network.cpp
  int32_t WNetGetUserA(const char* name, std::span<char> buffer, uint32_t& length) override;
  int32_t WSAStartup(uint16_t version, WsaData& data) override;
  int32_t WSACleanup() override;
  int32_t gethostname(std::span<char> buffer) override;
  const HostEnt* gethostbyname(const char* name) override;

  // printers.cpp
  std::vector<std::unique_ptr<Printer>> Printers() override;

  std::string ReadWholeFile(const std::string& path) override;
  void WriteWholeFile(const std::string& path, std::string_view bytes) override;
  bool FileExists(const std::string& path) override;
  std::string ReadWholeStream(const std::string& path) override;
  std::string ReadStandardInput() override;

private:
  // The run's sources, or for an operation called outside a run a set of
  // its own that starts each source when asked.
  std::shared_ptr<lx::ReportSources> Sources();

  std::string codeset_;  // the locale's character set, our "ANSI code page"
  // One converter each way, opened when first needed.
  iconv_t fromAnsi_;
  iconv_t toAnsi_;
  bool asciiIsAscii_ = false;

  std::shared_ptr<lx::ReportSources> run_;

  // What gethostbyname hands out, valid until its next call.
  HostEnt hostEnt_;
  std::string hostName_;
  std::array<char, 4> hostAddress_{};
  std::array<char*, 2> hostAddressList_{};
  std::array<char*, 1> hostAliases_{};
};

}  // namespace veyrant
