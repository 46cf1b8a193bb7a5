/*
 * Stands in for the operating system in the collector tests: the constructor gives the platform's
 * operations default answers that describe a small Windows XP machine. Many answers read the
 * fake's public lists and maps when they are called, so a test can change those after
 * construction, or replace a single answer outright. Drives and printers are handed out as objects
 * built from scripted data, which can be told to fail. Counters and logs kept in the fake let
 * tests check what was released and asked. Two helpers at the end convert a tiny double-byte code
 * page to and from UTF-8.
 */
#include "fake_platform.h"

#include "platform/port_buffer.h"

namespace veyrant::testing {

namespace {

// Holds its own copy of the scripted data but only a reference to the platform's call log, so a
// drive must not outlive the fake that made it.
class FakeDrive : public Drive {
public:
  FakeDrive(FakeDriveData data, std::vector<std::string>& calls)
      : data_(std::move(data)), calls_(calls) {}

  // The comma operator runs Ask first, then yields the value. If Ask throws, no value is returned,
  // and the other properties work the same way.
  int32_t DriveType() override { return Ask("DriveType"), data_.type; }
  bool IsReady() override { return Ask("IsReady"), data_.ready; }
  std::string DriveLetter() override { return Ask("DriveLetter"), data_.letter; }
  std::string FileSystem() override { return Ask("FileSystem"), data_.fileSystem; }
  int32_t SerialNumber() override { return Ask("SerialNumber"), data_.serial; }
  double TotalSize() override { return Ask("TotalSize"), data_.totalSize; }
  double FreeSpace() override { return Ask("FreeSpace"), data_.freeSpace; }
  std::string VolumeIdentity() override { return Ask("VolumeIdentity"), data_.volume; }

private:
  void Ask(const std::string& property) {
    // Logged before the failure check, so a read that fails is in the list too. The log says
    // "Drive.FileSystem", while failingProperty holds the bare "FileSystem".
    calls_.push_back("Drive." + property);
    if (property == data_.failingProperty) throw RuntimeError(property + " cannot be read");
  }
  FakeDriveData data_;
  std::vector<std::string>& calls_;
};

// One flag makes both properties fail, and unlike the drives nothing is logged here.
class FakePrinter : public Printer {
public:
  explicit FakePrinter(FakePrinterData data) : data_(std::move(data)) {}
  std::string DeviceName() override { return Ask(), data_.deviceName; }
  std::string DriverName() override { return Ask(), data_.driverName; }

private:
  void Ask() const {
    if (data_.failing) throw RuntimeError("printer property cannot be read");
  }
  FakePrinterData data_;
};

}  // namespace

// The answers that capture this are bound to this very object, so the fake has to stay in place
// while they are in use.
FakePlatform::FakePlatform() {
  answer.SavesUnicodeBeyondTheCodePage = [] { return true; };  // as Windows does

  answer.GetComputerNameA = Writes("WS01");
  answer.GetUserNameA = Writes("Administrator");
  answer.GetDateFormatA = WritesCounted("05.03.2003");
  answer.GetTimeFormatA = WritesCounted("14:07:09");

  answer.GetVersionExA = [](OsVersionInfo& v) {
    v.dwMajorVersion = 5;
    v.dwMinorVersion = 1;
    v.dwBuildNumber = 2600;
    v.dwPlatformId = 2;
    std::strcpy(v.szCSDVersion.data(), "Service Pack 2");
    return 1;
  };
  // An unscripted metric throws instead of answering 0, because 0 is a real value for some metrics
  // and would hide a forgotten setup.
  answer.GetSystemMetrics = [this](int32_t index) {
    const auto it = systemMetrics.find(index);
    if (it == systemMetrics.end()) throw RuntimeError("no such metric scripted");
    return it->second;
  };
  answer.GetTickCount64 = [] { return uint64_t{3723000}; };  // 01:02:03

  answer.GetWindowsDirectoryA = WritesLength("C:\\WINDOWS");
  answer.GetSystemDirectoryA = WritesLength("C:\\WINDOWS\\system32");
  answer.GetTempPathA = WritesLength("C:\\DOCUME~1\\ADMINI~1\\LOCALS~1\\Temp\\");
  // 0 means success here, and 1 stands for a folder that is not scripted. The list owns a heap
  // string with the path, and its deleter counts the release, so a test can see whether lists were
  // given back.
  answer.SHGetSpecialFolderLocation = [this](int32_t csidl, ItemIdList& list) {
    const auto it = specialFolders.find(csidl);
    if (it == specialFolders.end()) return 1;
    list = ItemIdList(new std::string(it->second), [this](void* p) {
      delete static_cast<std::string*>(p);
      ++itemListsReleased;
    });
    return 0;
  };
  // Casts the list back to the string stored by the answer above, so it works just for lists that
  // came from there.
  answer.SHGetPathFromIDListA = [](const ItemIdList& list, std::span<char> buffer) {
    return Writes(*static_cast<const std::string*>(list.get()))(buffer);
  };

  // Counts from 1: with two entries, 1 and 2 give text, while 0, negative numbers and 3 give an
  // empty string. An empty result is therefore the end of the list for a caller walking upwards.
  answer.GetEnvironmentString = [this](int32_t index) -> std::string {
    if (index < 1 || static_cast<std::size_t>(index) > environment.size()) return {};
    return environment[static_cast<std::size_t>(index - 1)];
  };
  answer.GetEnvironmentValue = [this](std::string_view name) -> std::string {
    // With "=" in the prefix a search for PATH does not stop at PATHEXT. The match is
    // case-sensitive, and the first entry wins.
    const std::string prefix = std::string(name) + "=";
    for (const auto& entry : environment)
      if (entry.starts_with(prefix)) return entry.substr(prefix.size());
    return {};
  };
  answer.GetSystemDefaultLangID = [] { return uint16_t{0x0409}; };
  // The locale id is ignored, one table serves for all. An item that is not in it returns 0, the
  // API's sign of failure.
  answer.GetLocaleInfoA = [this](uint32_t, int32_t lctype, std::span<char> buffer) {
    const auto it = localeItems.find(lctype);
    if (it == localeItems.end()) return 0;
    return WritesCounted(it->second)(buffer);
  };

  answer.MyGetFreeSystemResources32 = Raises("RSRC32 is not there");
  answer.GetSystemInfo = [](SystemInfo& s) {
    s.dwProcessorType = 586;
    s.dwNumberOfProcessors = 1;
  };
  answer.GlobalMemoryStatusEx = [](MemoryStatus& m) {
    m.ullTotalPhys = 536330240;
    m.ullAvailPhys = 268435456;
    m.ullTotalPageFile = 1073741824;
    m.ullAvailPageFile = 805306368;
    m.ullTotalVirtual = 2147352576;
    m.ullAvailVirtual = 2100000000;
  };

  answer.Drives = [this] {
    std::vector<std::unique_ptr<Drive>> list;
    // New objects with copied data on every call: later changes to the list do not reach drives
    // already handed out.
    for (const auto& d : drives) list.push_back(std::make_unique<FakeDrive>(d, calls));
    return list;
  };

  answer.EnumDisplayDevicesA = [](const char*, uint32_t, DisplayDevice& d, uint32_t) {
    std::strcpy(d.DeviceString.data(), "NVIDIA GeForce2 MX");
    return 1;
  };
  answer.EnumDisplaySettingsA = [](const char*, uint32_t, DevMode& m) {
    m.dmPelsWidth = 1024;
    m.dmPelsHeight = 768;
    m.dmBitsPerPel = 32;
    return 1;
  };
  answer.waveOutGetNumDevs = [] { return 1u; };
  answer.waveInGetNumDevs = [] { return 1u; };

  answer.EnumPortsA = [this](const char* name, uint32_t, std::byte* buffer, uint32_t cbBuf,
                             uint32_t& cbNeeded, uint32_t& cReturned) {
    // The null check must come first, as building a string from a null pointer is undefined.
    portServers.emplace_back(name == nullptr ? std::nullopt : std::optional<std::string>(name));
    // Holds bare pointers into the strings of ports, so the loop takes its entries by reference;
    // pointers into a copied entry would dangle after each turn.
    std::vector<PortTexts> texts;
    for (const auto& p : ports)
      texts.push_back({p.nullName ? nullptr : p.name.c_str(), p.monitor.c_str(),
                       p.description.c_str(), p.type});
    const std::size_t needed = PortBufferSize(texts);
    // Set before the refusal below, since the caller's first call passes no buffer and needs this
    // size to allocate one. The count of ports is filled in on success alone.
    cbNeeded = static_cast<uint32_t>(needed);
    if (buffer == nullptr || cbBuf < needed || portsSecondCallFails) return 0;
    LayOutPorts(texts, buffer);
    cReturned = static_cast<uint32_t>(ports.size());
    return 1;
  };
  // A request for 0 bytes still gets a block of one, and every block counts as live until HeapFree
  // takes it back with the matching delete[].
  answer.HeapAlloc = [this](std::size_t bytes) {
    ++heapBlocksLive;
    return new std::byte[bytes == 0 ? 1 : bytes];
  };
  answer.HeapFree = [this](std::byte* block) {
    --heapBlocksLive;
    delete[] block;
  };

  answer.WNetGetUserA = Writes("Administrator");
  answer.WSAStartup = [](uint16_t, WsaData&) { return 0; };
  answer.WSACleanup = [this] {
    ++wsaCleanups;
    return 0;
  };
  answer.gethostname = Writes("ws01", 0);
  // The record and its arrays are members of the fake, so the returned pointer stays good after
  // the call, until the next lookup overwrites them. Without a hostAddress the lookup fails with
  // null.
  answer.gethostbyname = [this](const char*) -> const HostEnt* {
    if (!hostAddress) return nullptr;
    // Copied before its data() is taken on the next line, since assigning may move the bytes. The
    // null behind that pointer ends the address list.
    hostAddressBytes_.assign(hostAddress->begin(), hostAddress->end());
    hostAddressList_ = {hostAddressBytes_.data(), nullptr};
    hostEnt_ = HostEnt{};
    hostEnt_.h_addrtype = 2;
    hostEnt_.h_length = static_cast<int16_t>(hostAddressBytes_.size());
    hostEnt_.h_addr_list = hostAddressList_.data();
    // data() of an empty vector need not be null, so the entry is cleared by hand. The record
    // already points at this array and sees the change.
    if (hostAddress->empty()) hostAddressList_[0] = nullptr;  // a record with no address
    return &hostEnt_;
  };

  answer.Printers = [this] {
    std::vector<std::unique_ptr<Printer>> list;
    for (const auto& p : printers) list.push_back(std::make_unique<FakePrinter>(p));
    return list;
  };

  answer.ReadWholeFile = [this](const std::string& path) {
    // Looked up first, so a path listed as failing throws even when it also has contents in files.
    if (const auto f = failingFiles.find(path); f != failingFiles.end())
      throw RuntimeError("Cannot open \"" + path + "\": " + f->second);
    const auto it = files.find(path);
    if (it == files.end()) throw RuntimeError("Cannot open \"" + path + "\": No such file");
    return it->second;
  };
  answer.WriteWholeFile = [this](const std::string& path, std::string_view bytes) {
    // Throws before the map is touched, so a failed write leaves the old contents as they were. A
    // successful one replaces the whole file.
    if (const auto f = failingFiles.find(path); f != failingFiles.end())
      throw RuntimeError("Cannot write \"" + path + "\": " + f->second);
    files[path] = std::string(bytes);
  };
  answer.FileExists = [this](const std::string& path) { return files.contains(path); };
  answer.ReadStandardInput = [this] {
    if (!standardInput) throw RuntimeError("Cannot open \"-\": standard input is not open");
    // Hands the text over and leaves an empty string, so a second read finds the input at its end.
    // That differs from an unset input, which throws as not open.
    return std::exchange(*standardInput, std::string());
  };
}

// Knows two pairs, 81 41 and 82 A0; other bytes from 0x80 up become U+FFFD. "A" followed by 81 41
// gives "A" and one two-byte UTF-8 character.
std::string FromDoubleByteAnsi(std::string_view bytes) {
  std::string text;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    // Reached just for the first byte of a character, as the second is skipped below. That is why
    // the 0x41 after 0x81 does not turn into an "A".
    if (b < 0x80) {
      text += static_cast<char>(b);
    } else if (i + 1 < bytes.size() && b == 0x81 && bytes[i + 1] == 0x41) {
      text += "\xC3\x84";
      ++i;
    } else if (i + 1 < bytes.size() && b == 0x82 && bytes[i + 1] == '\xA0') {
      text += "\xE3\x81\x82";
      ++i;
    } else {
      text += "\xEF\xBF\xBD";
      // An unknown pair is used up whole and gives one replacement character. A lone high byte at
      // the very end has nothing to skip.
      if (i + 1 < bytes.size()) ++i;
    }
  }
  return text;
}

// Turns the same two characters back into their pairs. Other bytes pass through unchanged, so a
// U+FFFD stays as its three UTF-8 bytes and the bytes it once replaced are not restored.
std::string ToDoubleByteAnsi(std::string_view text) {
  std::string bytes;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // substr shortens itself near the end of the text, so a cut-off sequence fails to match and
    // its bytes are copied as they are.
    if (text.substr(i, 2) == "\xC3\x84") {
      bytes += "\x81\x41";
      ++i;
    } else if (text.substr(i, 3) == "\xE3\x81\x82") {
      bytes += "\x82\xA0";
      // Two more bytes are skipped here and one in the branch above, as the loop's own step covers
      // the first byte of the sequence.
      i += 2;
    } else {
      bytes += text[i];
    }
  }
  return bytes;
}

}  // namespace veyrant::testing
