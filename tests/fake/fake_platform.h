// A scriptable backend for the cases a real machine cannot be made to show.
// Every operation calls a std::function member that a test may replace; the
// defaults describe one healthy Windows XP machine. Each call is logged by
// name in `calls`.
#pragma once

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform.h"
#include "platform/win32_values.h"
#include "run/report.h"

namespace veyrant::testing {

// ---- answers for calls that fill a caller's buffer ----

using BufferCall = std::function<int32_t(std::span<char>)>;

// Writes `text` at the start of the buffer, then a NUL unless told not to;
// returns `result`. Bytes behind what it writes keep their fill.
inline BufferCall Writes(std::string text, int32_t result = 1, bool nul = true) {
  return [text = std::move(text), result, nul](std::span<char> buffer) {
    const std::size_t n = std::min(text.size(), buffer.size());
    std::memcpy(buffer.data(), text.data(), n);
    if (nul && n < buffer.size()) buffer[n] = '\0';
    return result;
  };
}

// Returns the string's byte count with its NUL, as the locale calls do.
inline BufferCall WritesCounted(const std::string& text) {
  return Writes(text, static_cast<int32_t>(text.size() + 1));
}

// Returns the length without NUL, as the directory calls do.
inline BufferCall WritesLength(const std::string& text) {
  return Writes(text, static_cast<int32_t>(text.size()));
}

inline BufferCall FailsWithoutWriting(int32_t result = 0) {
  return [=](std::span<char>) { return result; };
}

template <typename Result = int32_t>
std::function<Result()> Raising(std::string what = "scripted failure") {
  return [what = std::move(what)]() -> Result { throw RuntimeError(what); };
}

inline BufferCall RaisesOnBuffer(std::string what = "scripted failure") {
  return [what = std::move(what)](std::span<char>) -> int32_t { throw RuntimeError(what); };
}

// ---- scripted objects ----

struct FakeDriveData {
  int32_t type = 2;
  bool ready = true;
  std::string letter = "C";
  std::string fileSystem = "NTFS";
  int32_t serial = 0x1234ABCD;
  double totalSize = 42949672960.0;
  double freeSpace = 5368709120.0;
  std::string volume;           // VolumeIdentity; empty: a volume of its own
  std::string failingProperty;  // e.g. "SerialNumber": that property raises
};

struct FakePrinterData {
  std::string deviceName;
  std::string driverName;
  bool failing = false;  // either property raises
};

struct FakePort {
  std::string name;
  std::string monitor;
  std::string description;
  uint32_t type = 1;
  bool nullName = false;  // a null pPortName
};

class FakePlatform : public Platform {
public:
  std::vector<std::string> calls;
  int32_t Count(const std::string& name) const {
    return static_cast<int32_t>(std::count(calls.begin(), calls.end(), name));
  }

  // Conversion: identity (UTF-8) unless a test scripts a code page.
  bool savesUnicode = true;  // as Windows does
  std::function<std::string(std::string_view)> fromAnsi = [](std::string_view b) {
    return std::string(b);
  };
  std::function<std::string(std::string_view)> toAnsi = [](std::string_view t) {
    return std::string(t);
  };

  BufferCall computerName = Writes("WS01");
  BufferCall userName = Writes("Administrator");
  BufferCall dateFormat = WritesCounted("05.03.2003");
  BufferCall timeFormat = WritesCounted("14:07:09");

  std::function<int32_t(OsVersionInfo&)> versionEx = [](OsVersionInfo& v) {
    v.dwMajorVersion = 5;
    v.dwMinorVersion = 1;
    v.dwBuildNumber = 2600;
    v.dwPlatformId = 2;
    std::strcpy(v.szCSDVersion.data(), "Service Pack 2");
    return 1;
  };
  std::map<int32_t, int32_t> systemMetrics = {{kSmCleanBoot, 0}, {kSmNetwork, 1}};
  std::function<uint64_t()> tickCount = [] { return uint64_t{3723000}; };  // 01:02:03

  BufferCall windowsDirectory = WritesLength("C:\\WINDOWS");
  BufferCall systemDirectory = WritesLength("C:\\WINDOWS\\system32");
  BufferCall tempPath = WritesLength("C:\\DOCUME~1\\ADMINI~1\\LOCALS~1\\Temp\\");
  char separator = '\\';
  // Folder id to path; a missing id is a folder the shell cannot locate.
  std::map<int32_t, std::string> specialFolders = {
      {38, "C:\\Program Files"},
      {43, "C:\\Program Files\\Common Files"},
      {20, "C:\\WINDOWS\\Fonts"},
      {40, "C:\\Documents and Settings\\Administrator"}};
  // Replaces the answer of SHGetPathFromIDListA for every folder.
  std::optional<BufferCall> pathFromIdList;
  int32_t itemListsReleased = 0;

  std::vector<std::string> environment = {"PATH=C:\\WINDOWS", "TEMP=C:\\Temp",
                                          "USERDOMAIN=WORKGROUP", "LOGONSERVER=\\\\WS01"};
  std::optional<std::function<std::string(int32_t)>> environmentString;  // replaces the list
  std::function<uint16_t()> langId = [] { return uint16_t{0x0409}; };
  // Item type to its text; a missing item gives 0 (no text).
  std::map<int32_t, std::string> localeItems = {
      {kLocaleSEngCountry, "United States"}, {kLocaleSDecimal, "."}, {kLocaleSThousand, ","}};
  std::optional<std::function<int32_t(int32_t, std::span<char>)>> localeInfo;  // replaces the map

  std::function<int32_t(int32_t)> freeResources = [](int32_t) -> int32_t {
    throw RuntimeError("RSRC32 is not there");
  };
  std::function<void(SystemInfo&)> systemInfo = [](SystemInfo& s) {
    s.dwProcessorType = 586;
    s.dwNumberOfProcessors = 1;
  };
  std::function<void(MemoryStatus&)> memoryStatus = [](MemoryStatus& m) {
    m.ullTotalPhys = 536330240;
    m.ullAvailPhys = 268435456;
    m.ullTotalPageFile = 1073741824;
    m.ullAvailPageFile = 805306368;
    m.ullTotalVirtual = 2147352576;
    m.ullAvailVirtual = 2100000000;
  };

  std::vector<FakeDriveData> drives = {FakeDriveData{}};
  std::function<void()> drivesRaise;  // set: Drives() raises through it

  std::function<int32_t(DisplayDevice&)> displayDevice = [](DisplayDevice& d) {
    std::strcpy(d.DeviceString.data(), "NVIDIA GeForce2 MX");
    return 1;
  };
  std::function<int32_t(DevMode&)> displaySettings = [](DevMode& m) {
    m.dmPelsWidth = 1024;
    m.dmPelsHeight = 768;
    m.dmBitsPerPel = 32;
    return 1;
  };
  std::function<uint32_t()> waveOutDevices = [] { return 1u; };
  std::function<uint32_t()> waveInDevices = [] { return 1u; };

  std::vector<FakePort> ports = {{"LPT1:", "Local Port", "Local Port", 1},
                                 {"COM1:", "Local Port", "Local Port", 1}};
  bool portsSecondCallFails = false;
  std::vector<std::optional<std::string>> portServers;  // the name of each call, none if null
  int32_t heapBlocksLive = 0;

  BufferCall netUser = Writes("Administrator");
  std::function<int32_t()> wsaStartup = [] { return 0; };
  int32_t wsaCleanups = 0;
  BufferCall hostName = Writes("ws01", 0);
  // The first address of the host, or none when the lookup fails.
  std::optional<std::vector<uint8_t>> hostAddress = std::vector<uint8_t>{192, 168, 0, 5};
  std::function<void()> hostByNameRaise;

  std::vector<FakePrinterData> printers = {{"HP LaserJet 4", "HP LaserJet 4"}};
  std::function<void()> printersRaise;

  // Files by path; a path in `failingFiles` raises with its reason.
  std::map<std::string, std::string> files;
  std::map<std::string, std::string> failingFiles;
  // What standard input holds; nothing: it is not open.
  std::optional<std::string> standardInput;
  std::function<std::optional<std::string>(uint32_t, std::string_view)> fromCodePage =
      [](uint32_t, std::string_view) { return std::optional<std::string>(); };

  // ---- the seam ----
  std::string FromAnsi(std::string_view bytes) override { return fromAnsi(bytes); }
  std::string ToAnsi(std::string_view text) override { return toAnsi(text); }
  bool SavesUnicodeBeyondTheCodePage() override { return savesUnicode; }

  int32_t GetComputerNameA(std::span<char> b, uint32_t&) override {
    return Log("GetComputerNameA"), computerName(b);
  }
  int32_t GetUserNameA(std::span<char> b, uint32_t&) override {
    return Log("GetUserNameA"), userName(b);
  }
  int32_t GetDateFormatA(std::span<char> b) override {
    return Log("GetDateFormatA"), dateFormat(b);
  }
  int32_t GetTimeFormatA(std::span<char> b) override {
    return Log("GetTimeFormatA"), timeFormat(b);
  }

  int32_t GetVersionExA(OsVersionInfo& v) override {
    Log("GetVersionExA");
    return versionEx(v);
  }
  int32_t GetSystemMetrics(int32_t index) override {
    Log("GetSystemMetrics");
    const auto it = systemMetrics.find(index);
    if (it == systemMetrics.end()) throw RuntimeError("no such metric scripted");
    return it->second;
  }
  uint64_t GetTickCount64() override { return Log("GetTickCount64"), tickCount(); }

  uint32_t GetWindowsDirectoryA(std::span<char> b) override {
    return Log("GetWindowsDirectoryA"), static_cast<uint32_t>(windowsDirectory(b));
  }
  uint32_t GetSystemDirectoryA(std::span<char> b) override {
    return Log("GetSystemDirectoryA"), static_cast<uint32_t>(systemDirectory(b));
  }
  uint32_t GetTempPathA(std::span<char> b) override {
    return Log("GetTempPathA"), static_cast<uint32_t>(tempPath(b));
  }
  int32_t SHGetSpecialFolderLocation(int32_t csidl, ItemIdList& list) override {
    Log("SHGetSpecialFolderLocation");
    const auto it = specialFolders.find(csidl);
    if (it == specialFolders.end()) return 1;
    list = ItemIdList(new std::string(it->second), [this](void* p) {
      delete static_cast<std::string*>(p);
      ++itemListsReleased;
    });
    return 0;
  }
  int32_t SHGetPathFromIDListA(const ItemIdList& list, std::span<char> b) override {
    Log("SHGetPathFromIDListA");
    if (pathFromIdList) return (*pathFromIdList)(b);
    return Writes(*static_cast<const std::string*>(list.get()))(b);
  }
  char PathSeparator() override { return separator; }

  std::string GetEnvironmentString(int32_t index) override {
    Log("GetEnvironmentString");
    if (environmentString) return (*environmentString)(index);
    if (index < 1 || static_cast<std::size_t>(index) > environment.size()) return {};
    return environment[static_cast<std::size_t>(index - 1)];
  }
  std::string GetEnvironmentValue(std::string_view name) override {
    Log("GetEnvironmentValue");
    const std::string prefix = std::string(name) + "=";
    for (const auto& entry : environment)
      if (entry.starts_with(prefix)) return entry.substr(prefix.size());
    return {};
  }
  uint16_t GetSystemDefaultLangID() override { return Log("GetSystemDefaultLangID"), langId(); }
  int32_t GetLocaleInfoA(uint32_t, int32_t lctype, std::span<char> b) override {
    Log("GetLocaleInfoA");
    if (localeInfo) return (*localeInfo)(lctype, b);
    const auto it = localeItems.find(lctype);
    if (it == localeItems.end()) return 0;
    return WritesCounted(it->second)(b);
  }

  int32_t MyGetFreeSystemResources32(int32_t selector) override {
    return Log("MyGetFreeSystemResources32"), freeResources(selector);
  }
  void GetSystemInfo(SystemInfo& s) override { Log("GetSystemInfo"), systemInfo(s); }
  void GlobalMemoryStatusEx(MemoryStatus& m) override {
    Log("GlobalMemoryStatusEx"), memoryStatus(m);
  }

  std::vector<std::unique_ptr<Drive>> Drives() override;

  int32_t EnumDisplayDevicesA(const char*, uint32_t, DisplayDevice& d, uint32_t) override {
    return Log("EnumDisplayDevicesA"), displayDevice(d);
  }
  int32_t EnumDisplaySettingsA(const char*, uint32_t, DevMode& m) override {
    return Log("EnumDisplaySettingsA"), displaySettings(m);
  }
  uint32_t waveOutGetNumDevs() override { return Log("waveOutGetNumDevs"), waveOutDevices(); }
  uint32_t waveInGetNumDevs() override { return Log("waveInGetNumDevs"), waveInDevices(); }

  int32_t EnumPortsA(const char* name, uint32_t level, std::byte* buffer, uint32_t cbBuf,
                     uint32_t& cbNeeded, uint32_t& cReturned) override;
  std::byte* HeapAlloc(std::size_t bytes) override {
    Log("HeapAlloc");
    ++heapBlocksLive;
    return new std::byte[bytes == 0 ? 1 : bytes];
  }
  void HeapFree(std::byte* block) override {
    Log("HeapFree");
    --heapBlocksLive;
    delete[] block;
  }

  int32_t WNetGetUserA(const char*, std::span<char> b, uint32_t&) override {
    return Log("WNetGetUserA"), netUser(b);
  }
  int32_t WSAStartup(uint16_t, WsaData&) override { return Log("WSAStartup"), wsaStartup(); }
  int32_t WSACleanup() override {
    Log("WSACleanup");
    ++wsaCleanups;
    return 0;
  }
  int32_t gethostname(std::span<char> b) override { return Log("gethostname"), hostName(b); }
  const HostEnt* gethostbyname(const char* name) override;

  std::vector<std::unique_ptr<Printer>> Printers() override;

  std::string ReadWholeFile(const std::string& path) override {
    Log("ReadWholeFile");
    if (const auto f = failingFiles.find(path); f != failingFiles.end())
      throw RuntimeError("Cannot open \"" + path + "\": " + f->second);
    const auto it = files.find(path);
    if (it == files.end()) throw RuntimeError("Cannot open \"" + path + "\": No such file");
    return it->second;
  }
  void WriteWholeFile(const std::string& path, std::string_view bytes) override {
    Log("WriteWholeFile");
    if (const auto f = failingFiles.find(path); f != failingFiles.end())
      throw RuntimeError("Cannot write \"" + path + "\": " + f->second);
    files[path] = std::string(bytes);
  }
  bool FileExists(const std::string& path) override {
    Log("FileExists");
    return files.contains(path);
  }
  std::string ReadStandardInput() override {
    Log("ReadStandardInput");
    if (!standardInput) throw RuntimeError("Cannot open \"-\": standard input is not open");
    return std::exchange(*standardInput, std::string());
  }
  std::optional<std::string> FromCodePage(uint32_t codePage, std::string_view bytes) override {
    return fromCodePage(codePage, bytes);
  }

private:
  void Log(const char* name) { calls.emplace_back(name); }

  // What gethostbyname hands out stays here until the next call.
  HostEnt hostEnt_;
  std::vector<char> hostAddressBytes_;
  std::vector<char*> hostAddressList_;
};

// Runs one collector as the report run does (behind its trap) on an emptied
// ReportText and returns what it wrote.
inline std::string RunCollector(FakePlatform& os, ReportState& state,
                                const NamedCollector& collector) {
  state.ReportText.clear();
  Collector c{os, state};
  c.Run(collector);
  return state.ReportText;
}

// A scripted code page in which every byte from 0x80 up starts a two-byte
// character: 0x81 0x41 is U+00C4 ("Ä"), 0x82 0xA0 is U+3042 ("あ", three
// bytes in UTF-8), any other pair is U+FFFD. Shows that a cut by a byte
// count comes before the conversion.
std::string FromDoubleByteAnsi(std::string_view bytes);
std::string ToDoubleByteAnsi(std::string_view text);

}  // namespace veyrant::testing
