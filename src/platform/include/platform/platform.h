// The platform seam: every operating-system call the collectors make, shaped
// after the Win32 call it stands for. Buffers are the caller's, and a call
// writes into them exactly as the real call would (a NUL-terminated string
// at the start, the rest left as it was), counting bytes of the backend's
// buffer text: FromBufferText turns it into the program's text. A backend
// whose system speaks its code page leaves that in them; the Win32 backend
// asks the wide calls and writes UTF-8, so no character is bent to "?".
//
// The Win32 numbers that cross it are in platform/win32_values.h.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace veyrant {

// The one run-time error of the program. Collectors trap it (and any other
// exception) and write their error line; everything else lets it pass.
class RuntimeError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// Raised by a backend for an operation it does not offer.
[[noreturn]] void NotOffered(std::string_view operation);

// ---- records (only the fields the program reads or sets) ----

// The fields of the OSVERSIONINFOA record that GetVersionExA fills. A backend that is not
// Windows sets dwPlatformId to kPlatformNotWindows and names itself in
// systemName.
inline constexpr int32_t kPlatformNotWindows = 0x7E57;

struct OsVersionInfo {
  uint32_t dwOSVersionInfoSize = 0;
  int32_t dwMajorVersion = 0;
  int32_t dwMinorVersion = 0;
  int32_t dwBuildNumber = 0;
  int32_t dwPlatformId = 0;
  std::array<char, 128> szCSDVersion{};
  std::string systemName;  // converted text; only with kPlatformNotWindows
};

struct SystemInfo {
  int32_t dwNumberOfProcessors = 0;
  int32_t dwProcessorType = 0;
};

// Byte counts in 64 bits: a 32-bit record is wrong on any machine past 4 GiB.
struct MemoryStatus {
  uint64_t ullTotalPhys = 0;
  uint64_t ullAvailPhys = 0;
  uint64_t ullTotalPageFile = 0;
  uint64_t ullAvailPageFile = 0;
  uint64_t ullTotalVirtual = 0;
  uint64_t ullAvailVirtual = 0;
};

struct DisplayDevice {
  uint32_t cb = 0;
  std::array<char, 32> DeviceName{};
  std::array<char, 128> DeviceString{};
  uint32_t StateFlags = 0;
  std::array<char, 128> DeviceID{};
  std::array<char, 128> DeviceKey{};
};

struct DevMode {
  uint16_t dmSize = 0;
  uint16_t dmDriverExtra = 0;
  uint32_t dmBitsPerPel = 0;
  uint32_t dmPelsWidth = 0;
  uint32_t dmPelsHeight = 0;
};

// Same layout as the spooler's PORT_INFO_2A: records at the start of the
// buffer, their strings behind them in the same buffer.
struct PortInfo2 {
  const char* pPortName = nullptr;
  const char* pMonitorName = nullptr;
  const char* pDescription = nullptr;
  uint32_t fPortType = 0;
  uint32_t Reserved = 0;
};

struct WsaData {
  // WSADATA: 400 bytes for a 32-bit program, 408 for a 64-bit one.
  std::array<std::byte, 408> bytes{};
};

struct HostEnt {
  const char* h_name = nullptr;
  char** h_aliases = nullptr;
  int16_t h_addrtype = 0;
  int16_t h_length = 0;
  char** h_addr_list = nullptr;
};

// A shell item list; the backend's deleter releases it.
using ItemIdList = std::shared_ptr<void>;

// One drive of the file system component. Every property asks the system
// anew and raises RuntimeError when it cannot be read.
class Drive {
public:
  virtual ~Drive() = default;
  virtual int32_t DriveType() = 0;  // 0 unknown .. 5 RAM disk
  virtual bool IsReady() = 0;
  virtual std::string DriveLetter() = 0;
  virtual std::string FileSystem() = 0;
  virtual int32_t SerialNumber() = 0;
  virtual double TotalSize() = 0;  // bytes
  virtual double FreeSpace() = 0;  // bytes, all free bytes of the volume
  // What tells the volume apart from every other one, so that drives showing
  // the same volume (btrfs subvolumes, two letters of one volume) count once
  // in the totals. Empty: a volume of its own.
  virtual std::string VolumeIdentity() { return {}; }
};

// One installed printer; the two descriptive texts the report shows.
class Printer {
public:
  virtual ~Printer() = default;
  virtual std::string DeviceName() = 0;  // shown after "= "
  virtual std::string DriverName() = 0;  // shown in the parentheses
};

// ---- the seam ----

// Every operation raises "not offered" unless the backend answers it: a
// backend overrides only what its system has.
class Platform {
public:
  virtual ~Platform() = default;

  // A report run begins and ends. Between the two a backend may answer each
  // source from one reading and start the slow ones early; the report is
  // the same either way.
  virtual void ReportRunStarts() {}
  virtual void ReportRunEnds() {}

  // Text conversion at every boundary: ANSI bytes <-> the program's UTF-8.
  // Text passes unchanged by default: the program already holds UTF-8.
  virtual std::string FromAnsi(std::string_view bytes) { return std::string(bytes); }
  virtual std::string ToAnsi(std::string_view text) { return std::string(text); }
  // The text of the buffers and record fields below, and of the texts a
  // collector hands in (a server name); by default the code page's. Files
  // and standard output are in the code page.
  virtual std::string FromBufferText(std::string_view bytes) { return FromAnsi(bytes); }
  virtual std::string ToBufferText(std::string_view text) { return ToAnsi(text); }
  // Whether a file whose text the code page cannot hold is written as UTF-8
  // with a byte order mark, as Notepad reads it (Windows), rather than in the
  // code page with '?' for what it lacks (POSIX locales, whose readers take
  // no byte order mark).
  virtual bool SavesUnicodeBeyondTheCodePage() { return false; }

  // General. Results are BOOLs; the buffer size is the span's.
  virtual int32_t GetComputerNameA(std::span<char> /*buffer*/, uint32_t& /*size*/) {
    NotOffered("GetComputerNameA");
  }
  virtual int32_t GetUserNameA(std::span<char> /*buffer*/, uint32_t& /*size*/) {
    NotOffered("GetUserNameA");
  }
  // Current local date (short format) and time in the user's formats.
  // Return the bytes written including the NUL, 0 on failure.
  virtual int32_t GetDateFormatA(std::span<char> /*buffer*/) { NotOffered("GetDateFormatA"); }
  virtual int32_t GetTimeFormatA(std::span<char> /*buffer*/) { NotOffered("GetTimeFormatA"); }

  // Operating system and boot.
  virtual int32_t GetVersionExA(OsVersionInfo& /*info*/) { NotOffered("GetVersionExA"); }
  virtual int32_t GetSystemMetrics(int32_t /*index*/) { NotOffered("GetSystemMetrics"); }
  // Milliseconds since start.
  virtual uint64_t GetTickCount64() { NotOffered("GetTickCount64"); }

  // Directories. Return the length without NUL, 0 on failure, more than
  // the buffer when the path does not fit.
  virtual uint32_t GetWindowsDirectoryA(std::span<char> /*buffer*/) {
    NotOffered("GetWindowsDirectoryA");
  }
  virtual uint32_t GetSystemDirectoryA(std::span<char> /*buffer*/) {
    NotOffered("GetSystemDirectoryA");
  }
  virtual uint32_t GetTempPathA(std::span<char> /*buffer*/) { NotOffered("GetTempPathA"); }
  virtual int32_t SHGetSpecialFolderLocation(int32_t /*csidl*/, ItemIdList& /*list*/) {
    NotOffered("SHGetSpecialFolderLocation");
  }
  virtual int32_t SHGetPathFromIDListA(const ItemIdList& /*list*/, std::span<char> /*buffer*/) {
    NotOffered("SHGetPathFromIDListA");
  }
  // The character between the folders of a path.
  virtual char PathSeparator() { return '\\'; }

  // Environment and locale. Strings counted from 1; empty past the last.
  virtual std::string GetEnvironmentString(int32_t /*index*/) {
    NotOffered("GetEnvironmentString");
  }
  // Empty when unset.
  virtual std::string GetEnvironmentValue(std::string_view /*name*/) {
    NotOffered("GetEnvironmentValue");
  }
  virtual uint16_t GetSystemDefaultLangID() { NotOffered("GetSystemDefaultLangID"); }
  // Returns the bytes written including the NUL; 0 when there is no text.
  virtual int32_t GetLocaleInfoA(uint32_t /*locale*/, int32_t /*lctype*/,
                                 std::span<char> /*buffer*/) {
    NotOffered("GetLocaleInfoA");
  }

  // Resources, processor, memory.
  virtual int32_t MyGetFreeSystemResources32(int32_t /*selector*/) {
    NotOffered("MyGetFreeSystemResources32");
  }
  virtual void GetSystemInfo(SystemInfo& /*info*/) { NotOffered("GetSystemInfo"); }
  virtual void GlobalMemoryStatusEx(MemoryStatus& /*status*/) {
    NotOffered("GlobalMemoryStatusEx");
  }

  // Drives, in the file system component's own order.
  virtual std::vector<std::unique_ptr<Drive>> Drives() { NotOffered("Drives"); }

  // Screen and sound.
  virtual int32_t EnumDisplayDevicesA(const char* /*device*/, uint32_t /*index*/,
                                      DisplayDevice& /*dd*/, uint32_t /*flags*/) {
    NotOffered("EnumDisplayDevicesA");
  }
  virtual int32_t EnumDisplaySettingsA(const char* /*device*/, uint32_t /*mode*/, DevMode& /*dm*/) {
    NotOffered("EnumDisplaySettingsA");
  }
  virtual uint32_t waveOutGetNumDevs() { NotOffered("waveOutGetNumDevs"); }
  virtual uint32_t waveInGetNumDevs() { NotOffered("waveInGetNumDevs"); }

  // Ports: the spooler's two-call protocol over a buffer from the process
  // heap.
  virtual int32_t EnumPortsA(const char* /*name*/, uint32_t /*level*/, std::byte* /*ports*/,
                             uint32_t /*cbBuf*/, uint32_t& /*cbNeeded*/, uint32_t& /*cReturned*/) {
    NotOffered("EnumPortsA");
  }
  virtual std::byte* HeapAlloc(std::size_t /*bytes*/) { NotOffered("HeapAlloc"); }
  virtual void HeapFree(std::byte* /*block*/) { NotOffered("HeapFree"); }

  // Network.
  virtual int32_t WNetGetUserA(const char* /*name*/, std::span<char> /*buffer*/,
                               uint32_t& /*length*/) {
    NotOffered("WNetGetUserA");
  }
  virtual int32_t WSAStartup(uint16_t /*version*/, WsaData& /*data*/) { NotOffered("WSAStartup"); }
  virtual int32_t WSACleanup() { NotOffered("WSACleanup"); }
  // -1 on failure.
  virtual int32_t gethostname(std::span<char> /*buffer*/) { NotOffered("gethostname"); }
  // The record stays valid until the next call on this platform.
  virtual const HostEnt* gethostbyname(const char* /*name*/) { NotOffered("gethostbyname"); }

  // Printers, in the collection's own order. Raises when it cannot be walked.
  virtual std::vector<std::unique_ptr<Printer>> Printers() { NotOffered("Printers"); }

  // Whole files, for Save, Open, --report FILE and --compare. Paths are the
  // system's own: the bytes of a Linux file name as given, program text on
  // Windows. A read takes regular files only, of at most kWholeFileLimit
  // bytes. A write replaces a file only when the new one is complete,
  // follows links and writes to a device or pipe as a stream. Both raise
  // RuntimeError naming the file and the reason.
  virtual std::string ReadWholeFile(const std::string& /*path*/) { NotOffered("ReadWholeFile"); }
  virtual void WriteWholeFile(const std::string& /*path*/, std::string_view /*bytes*/) {
    NotOffered("WriteWholeFile");
  }
  // True when something (a file, a folder, a device) has that name.
  virtual bool FileExists(const std::string& /*path*/) { NotOffered("FileExists"); }
  // As ReadWholeFile, and also a pipe, a FIFO or a character device, read to
  // its end however long that takes (a script's process substitution): for
  // the headless modes, never for the window.
  virtual std::string ReadWholeStream(const std::string& path) { return ReadWholeFile(path); }
  // Standard input to its end, under the same limit; RuntimeError naming
  // "-" and the reason.
  virtual std::string ReadStandardInput() { NotOffered("ReadStandardInput"); }

  // Text in a Windows code page (1252, 1251, 932...) as the program's text;
  // nothing where the system cannot convert from that code page.
  virtual std::optional<std::string> FromCodePage(uint32_t /*codePage*/,
                                                  std::string_view /*bytes*/) {
    return std::nullopt;
  }
};

// The largest file ReadWholeFile reads: a report is a few kilobytes, and
// the window, the conversion and a 32-bit address space all have room for
// a few times this much.
inline constexpr std::size_t kWholeFileLimit = std::size_t{128} << 20;
// The reason a larger file gives, the same on every system.
inline constexpr std::string_view kTooLargeReason =
    "it is larger than 128 MiB, the most Veyrant reads";
// The reason when memory runs out while a file is read or shown.
inline constexpr std::string_view kNoMemoryReason = "there is not enough memory";

// The backend of the machine the program runs on.
std::unique_ptr<Platform> MakeHostPlatform();

// Work done in a child process, so that it overlaps what the parent does
// meanwhile; its answer is a few texts, taken once.
class ChildWork {
public:
  virtual ~ChildWork() = default;
  // The texts the work returned, byte for byte; nothing when the child could
  // not start, died, or sent nothing whole by its deadline. Ends the child.
  virtual std::optional<std::vector<std::string>> Take() = 0;
};

// Starts `work` in a child now; made while the process has one thread. The
// child keeps the display open until it is taken, so that a server that
// starts over when its last client goes does not do so meanwhile. Nothing
// where the system has no such children.
std::unique_ptr<ChildWork> StartChildWork(const std::function<std::vector<std::string>()>& work,
                                          std::chrono::steady_clock::duration deadline);

}  // namespace veyrant
