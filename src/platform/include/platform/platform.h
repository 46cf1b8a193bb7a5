// The platform seam: every operating-system call the collectors make, shaped
// after the Win32 call it stands for; the calls, each with what it answers,
// are listed once, by topic, in platform/operations.inc.
//
// The fixed-buffer convention, which every call keeps: buffers are the
// caller's, and a call writes into them exactly as the real call would (a
// NUL-terminated string at the start, the rest left as it was), counting
// bytes of the backend's buffer text: FromBufferText turns it into the
// program's text. A backend whose system speaks its code page leaves that in
// them; the Win32 backend asks the wide calls and writes UTF-8, so no
// character is bent to "?", and gives each character of a buffer the room of
// the longest UTF-8 one (BufferBytesPerCharacter), so a buffer takes as
// many characters as the code page's bytes did.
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

#include "platform/details.h"

namespace veyrant {

// The one run-time error of the program, raised by a call that fails. The
// collectors' error trap (collectors/collector.h) takes it, as any other
// exception; everywhere else it passes on to where its text is shown.
class RuntimeError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// Raises RuntimeError naming a call the backend does not offer.
[[noreturn]] void NotOffered(std::string_view operation);

// ---- records (only the fields the program reads or sets) ----

// The fields of the OSVERSIONINFOA record that GetVersionExA fills, and the
// product type of OSVERSIONINFOEXA when dwOSVersionInfoSize is that longer
// record's. A backend that is not Windows sets dwPlatformId to
// kPlatformNotWindows and names itself in systemName.
inline constexpr int32_t kPlatformNotWindows = 0x7E57;

struct OsVersionInfo {
  uint32_t dwOSVersionInfoSize = 0;
  int32_t dwMajorVersion = 0;
  int32_t dwMinorVersion = 0;
  int32_t dwBuildNumber = 0;
  int32_t dwPlatformId = 0;
  std::array<char, 128> szCSDVersion{};
  uint8_t wProductType = 0;  // 0: not told
  std::string systemName;    // converted text; only with kPlatformNotWindows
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

// One interface per topic of platform/operations.inc: GeneralTopic,
// SystemTopic, ... A topic's object answers a call itself where its class
// overrides it; else it hands the call to the object a backend offered for
// the topic (Platform::Offer); without one, a call raises "not offered" and
// a convention gives its default.
#define VEYRANT_TOPIC(T)                \
  class T##Topic {                      \
  public:                               \
    virtual ~T##Topic() = default;      \
                                        \
  protected:                            \
    std::unique_ptr<T##Topic> offered_; \
                                        \
  public:
// clang-format off
#define VEYRANT_TOPIC_END(T) };
// clang-format on
#define VEYRANT_CALL(Result, Name, Parameters, Arguments) \
  virtual Result Name Parameters {                        \
    if (offered_) return offered_->Name Arguments;        \
    NotOffered(#Name);                                    \
  }
#define VEYRANT_CONVENTION(Result, Name, Parameters, Arguments, Default) \
  virtual Result Name Parameters {                                       \
    if (offered_) return offered_->Name Arguments;                       \
    return Default;                                                      \
  }
#include "platform/operations.inc"

// Every topic at once, so that a caller asks os.GetComputerNameA(...)
// whatever its topic. The bases are the topics of operations.inc, in its
// order.
class Platform : public GeneralTopic,
                 public SystemTopic,
                 public DirectoriesTopic,
                 public EnvironmentTopic,
                 public ResourcesTopic,
                 public DrivesTopic,
                 public ScreenSoundTopic,
                 public PortsTopic,
                 public NetworkTopic,
                 public PrintersTopic,
                 public ProcessorTopic,
                 public GraphicsTopic,
                 public DisksTopic,
                 public BatteryTopic,
                 public MachineTopic,
                 public SessionTopic,
                 public FilesTopic,
                 public TextTopic {
public:
  // A report run begins and ends. Between the two a backend may answer each
  // source from one reading and start the slow ones early; the report is
  // the same either way.
  virtual void ReportRunStarts() {}
  virtual void ReportRunEnds() {}

protected:
  // A backend offers each topic it answers as an object of its own class of
  // that topic, made in its file of the topic's name.
#define VEYRANT_TOPIC(T) \
  void Offer(std::unique_ptr<T##Topic> topic) { T##Topic::offered_ = std::move(topic); }
#include "platform/operations.inc"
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
