// A scriptable backend for the cases a real machine cannot be made to show.
// Every operation answers through answer.<its name> (ScriptedPlatform), which
// a test may replace; the defaults describe one healthy Windows XP machine,
// several of them read from the data members below. Each call is logged by
// name in `calls`.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/platform.h"
#include "platform/win32_values.h"
#include "run/report.h"
#include "scripted_platform.h"

namespace veyrant::testing {

// ---- answers ----

// An answer for any call with a buffer: it writes into the buffer, whatever
// the call's other parameters are.
class BufferCall;
template <typename Write>
concept WritesBuffer = !std::is_same_v<std::remove_cvref_t<Write>, BufferCall> &&
                       std::is_invocable_r_v<int32_t, Write, std::span<char>>;

class BufferCall {
public:
  template <WritesBuffer Write>
  BufferCall(Write write) : write_(std::move(write)) {}  // NOLINT(google-explicit-constructor)

  template <typename... Arguments>
  int32_t operator()(Arguments&&... arguments) const {
    std::span<char> buffer;
    (Take(buffer, arguments), ...);
    return write_(buffer);
  }

private:
  static void Take(std::span<char>& buffer, std::span<char> argument) { buffer = argument; }
  template <typename Other>
  static void Take(std::span<char>& /*buffer*/, const Other& /*argument*/) {}

  std::function<int32_t(std::span<char>)> write_;
};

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

// An answer for any call: it raises RuntimeError(what).
class Raises {
public:
  explicit Raises(std::string what = "scripted failure") : what_(std::move(what)) {}

  // Stands for the result of any call, none of which ever returns.
  struct NoResult {
    template <typename Result>
    operator Result() const {  // NOLINT(google-explicit-constructor)
      std::abort();
    }
  };
  template <typename... Arguments>
  NoResult operator()(Arguments&&... /*arguments*/) const {
    throw RuntimeError(what_);
  }

private:
  std::string what_;
};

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

class FakePlatform : public ScriptedPlatform {
public:
  FakePlatform();
  // The answers hold on to the data below.
  FakePlatform(const FakePlatform&) = delete;
  FakePlatform& operator=(const FakePlatform&) = delete;

  std::vector<std::string> calls;
  int32_t Count(const std::string& name) const {
    return static_cast<int32_t>(std::count(calls.begin(), calls.end(), name));
  }

  // GetSystemMetrics: index to answer; a missing index raises.
  std::map<int32_t, int32_t> systemMetrics = {{kSmCleanBoot, 0}, {kSmNetwork, 1}};

  // SHGetSpecialFolderLocation and SHGetPathFromIDListA: folder id to path;
  // a missing id is a folder the shell cannot locate.
  std::map<int32_t, std::string> specialFolders = {
      {38, "C:\\Program Files"},
      {43, "C:\\Program Files\\Common Files"},
      {20, "C:\\WINDOWS\\Fonts"},
      {40, "C:\\Documents and Settings\\Administrator"}};
  int32_t itemListsReleased = 0;

  // GetEnvironmentString and GetEnvironmentValue.
  std::vector<std::string> environment = {"PATH=C:\\WINDOWS", "TEMP=C:\\Temp",
                                          "USERDOMAIN=WORKGROUP", "LOGONSERVER=\\\\WS01"};
  // GetLocaleInfoA: item type to its text; a missing item gives 0 (no text).
  std::map<int32_t, std::string> localeItems = {
      {kLocaleSEngCountry, "United States"}, {kLocaleSDecimal, "."}, {kLocaleSThousand, ","}};

  std::vector<FakeDriveData> drives = {FakeDriveData{}};

  // EnumPortsA, over the blocks of HeapAlloc and HeapFree.
  std::vector<FakePort> ports = {{"LPT1:", "Local Port", "Local Port", 1},
                                 {"COM1:", "Local Port", "Local Port", 1}};
  bool portsSecondCallFails = false;
  std::vector<std::optional<std::string>> portServers;  // the name of each call, none if null
  int32_t heapBlocksLive = 0;

  int32_t wsaCleanups = 0;
  // gethostbyname: the first address of the host, or none when the lookup
  // fails.
  std::optional<std::vector<uint8_t>> hostAddress = std::vector<uint8_t>{192, 168, 0, 5};

  std::vector<FakePrinterData> printers = {{"HP LaserJet 4", "HP LaserJet 4"}};

  // ReadWholeFile, WriteWholeFile and FileExists: files by path; a path in
  // `failingFiles` raises with its reason.
  std::map<std::string, std::string> files;
  std::map<std::string, std::string> failingFiles;
  // ReadStandardInput: what standard input holds; nothing: it is not open.
  std::optional<std::string> standardInput;

protected:
  void Called(const char* name) override { calls.emplace_back(name); }

private:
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
