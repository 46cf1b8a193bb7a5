// Every operation of a backend that does not offer it raises here.
#include "platform/platform.h"

namespace veyrant {

void NotOffered(std::string_view operation) {
  throw RuntimeError(std::string(operation) + " is not offered on this platform");
}

// Text passes unchanged: the program already holds UTF-8.
std::string UnofferedPlatform::FromAnsi(std::string_view bytes) { return std::string(bytes); }
std::string UnofferedPlatform::ToAnsi(std::string_view text) { return std::string(text); }

int32_t UnofferedPlatform::GetComputerNameA(std::span<char> /*buffer*/, uint32_t& /*size*/) {
  NotOffered("GetComputerNameA");
}
int32_t UnofferedPlatform::GetUserNameA(std::span<char> /*buffer*/, uint32_t& /*size*/) {
  NotOffered("GetUserNameA");
}
int32_t UnofferedPlatform::GetDateFormatA(std::span<char> /*buffer*/) {
  NotOffered("GetDateFormatA");
}
int32_t UnofferedPlatform::GetTimeFormatA(std::span<char> /*buffer*/) {
  NotOffered("GetTimeFormatA");
}
int32_t UnofferedPlatform::GetVersionExA(OsVersionInfo& /*info*/) { NotOffered("GetVersionExA"); }
int32_t UnofferedPlatform::GetSystemMetrics(int32_t /*index*/) { NotOffered("GetSystemMetrics"); }
uint64_t UnofferedPlatform::GetTickCount64() { NotOffered("GetTickCount64"); }
uint32_t UnofferedPlatform::GetWindowsDirectoryA(std::span<char> /*buffer*/) {
  NotOffered("GetWindowsDirectoryA");
}
uint32_t UnofferedPlatform::GetSystemDirectoryA(std::span<char> /*buffer*/) {
  NotOffered("GetSystemDirectoryA");
}
uint32_t UnofferedPlatform::GetTempPathA(std::span<char> /*buffer*/) { NotOffered("GetTempPathA"); }
int32_t UnofferedPlatform::SHGetSpecialFolderLocation(int32_t /*csidl*/, ItemIdList& /*list*/) {
  NotOffered("SHGetSpecialFolderLocation");
}
int32_t UnofferedPlatform::SHGetPathFromIDListA(const ItemIdList& /*list*/,
                                                std::span<char> /*buffer*/) {
  NotOffered("SHGetPathFromIDListA");
}
std::string UnofferedPlatform::GetEnvironmentString(int32_t /*index*/) {
  NotOffered("GetEnvironmentString");
}
std::string UnofferedPlatform::GetEnvironmentValue(std::string_view /*name*/) {
  NotOffered("GetEnvironmentValue");
}
uint16_t UnofferedPlatform::GetSystemDefaultLangID() { NotOffered("GetSystemDefaultLangID"); }
int32_t UnofferedPlatform::GetLocaleInfoA(uint32_t /*locale*/, int32_t /*lctype*/,
                                          std::span<char> /*buffer*/) {
  NotOffered("GetLocaleInfoA");
}
int32_t UnofferedPlatform::MyGetFreeSystemResources32(int32_t /*selector*/) {
  NotOffered("MyGetFreeSystemResources32");
}
void UnofferedPlatform::GetSystemInfo(SystemInfo& /*info*/) { NotOffered("GetSystemInfo"); }
void UnofferedPlatform::GlobalMemoryStatusEx(MemoryStatus& /*status*/) {
  NotOffered("GlobalMemoryStatusEx");
}
std::vector<std::unique_ptr<Drive>> UnofferedPlatform::Drives() { NotOffered("Drives"); }
int32_t UnofferedPlatform::EnumDisplayDevicesA(const char* /*device*/, uint32_t /*index*/,
                                               DisplayDevice& /*dd*/, uint32_t /*flags*/) {
  NotOffered("EnumDisplayDevicesA");
}
int32_t UnofferedPlatform::EnumDisplaySettingsA(const char* /*device*/, uint32_t /*mode*/,
                                                DevMode& /*dm*/) {
  NotOffered("EnumDisplaySettingsA");
}
uint32_t UnofferedPlatform::waveOutGetNumDevs() { NotOffered("waveOutGetNumDevs"); }
uint32_t UnofferedPlatform::waveInGetNumDevs() { NotOffered("waveInGetNumDevs"); }
int32_t UnofferedPlatform::EnumPortsA(const char* /*name*/, uint32_t /*level*/,
                                      std::byte* /*ports*/, uint32_t /*cbBuf*/,
                                      uint32_t& /*cbNeeded*/, uint32_t& /*cReturned*/) {
  NotOffered("EnumPortsA");
}
std::byte* UnofferedPlatform::HeapAlloc(std::size_t /*bytes*/) { NotOffered("HeapAlloc"); }
void UnofferedPlatform::HeapFree(std::byte* /*block*/) { NotOffered("HeapFree"); }
int32_t UnofferedPlatform::WNetGetUserA(const char* /*name*/, std::span<char> /*buffer*/,
                                        uint32_t& /*length*/) {
  NotOffered("WNetGetUserA");
}
int32_t UnofferedPlatform::WSAStartup(uint16_t /*version*/, WsaData& /*data*/) {
  NotOffered("WSAStartup");
}
int32_t UnofferedPlatform::WSACleanup() { NotOffered("WSACleanup"); }
int32_t UnofferedPlatform::gethostname(std::span<char> /*buffer*/) { NotOffered("gethostname"); }
const HostEnt* UnofferedPlatform::gethostbyname(const char* /*name*/) {
  NotOffered("gethostbyname");
}
std::vector<std::unique_ptr<Printer>> UnofferedPlatform::Printers() { NotOffered("Printers"); }
std::string UnofferedPlatform::ReadWholeFile(const std::string& /*path*/) {
  NotOffered("ReadWholeFile");
}
void UnofferedPlatform::WriteWholeFile(const std::string& /*path*/, std::string_view /*bytes*/) {
  NotOffered("WriteWholeFile");
}

}  // namespace veyrant
