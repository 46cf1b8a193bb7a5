/*
 * Answers the platform's calls with values drawn from a fuzzer's input, including failures,
 * exceptions and data that contradicts itself. The constructor first gives an answer to each call
 * whose types alone suffice, then sets the answers that need records or must keep a contract, and
 * finally aborts if a call is left without one. The answers draw from one shared input in the
 * order they are called, so the same input and the same calls give the same run. Heap blocks, item
 * lists and socket startups are counted along the way, and Leftovers tells afterwards what was
 * misused or not given back. Answers, drives and printers point back to the platform, so it must
 * outlive them and stay where it is.
 */
#include "fuzzed_platform.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>
#include <type_traits>

#include "platform/port_buffer.h"
#include "rules/encoding.h"

namespace veyrant::fuzzing {

namespace {

// The total of huge texts one platform hands out, 4 MiB: enough for 32 of the largest, 128 KiB
// each. It bounds the memory and time of a run in which many calls draw a huge text.
constexpr std::size_t kHugeBudget = std::size_t{4} << 20;
constexpr std::size_t kHugeText = std::size_t{1} << 17;
constexpr std::size_t kHeapLimit = std::size_t{1} << 20;  // larger blocks fail, as a heap may
constexpr std::size_t kMaxList = 3000;

// What an answer by types is made of: a buffer gets any text, a count
// anything, the other parameters are only read; the result is any number or
// text. Every other type needs an answer of its own.
template <typename Parameter>
constexpr bool kAnswered =
    std::is_same_v<Parameter, std::span<char>> || std::is_same_v<Parameter, uint32_t&> ||
    std::is_arithmetic_v<Parameter> || std::is_same_v<Parameter, const char*> ||
    std::is_same_v<Parameter, std::string_view> || std::is_same_v<Parameter, const std::string&>;
// Pointers, records and floating-point results are left out, so calls returning them need a
// handwritten answer.
template <typename Result>
constexpr bool kAnyResult =
    std::is_void_v<Result> || std::is_integral_v<Result> || std::is_same_v<Result, std::string>;
// A call without parameters passes on its result alone, as the fold then yields true. One out
// parameter of a record type is enough to fail the whole signature.
template <typename Result, typename... Parameters>
constexpr bool kByTypes = kAnyResult<Result> && (kAnswered<Parameters> && ... && true);

// Stops at construction, so a call that lacks an answer shows up at once and on any input, not
// only when some input reaches it.
[[noreturn]] void Unanswered(const char* call) {
  std::fprintf(stderr, "FuzzedPlatform: no answer for %s\n", call);
  std::abort();
}

// Stores no values: each query draws afresh, so the same drive can report another letter or size
// when asked twice. Each query may also raise, and the comma operator makes that draw come before
// the value's.
class FuzzedDrive : public Drive {
public:
  explicit FuzzedDrive(FuzzedPlatform& os) : os_(os) {}
  int32_t DriveType() override {
    os_.MaybeRaise();
    // Half of the draws stay among small values, so that code which tells drive types apart is
    // reached often; the rest can be any number.
    return os_.In().ConsumeBool() ? os_.In().ConsumeIntegralInRange<int32_t>(0, 5)
                                  : os_.In().ConsumeIntegral<int32_t>();
  }
  bool IsReady() override { return os_.MaybeRaise(), os_.In().ConsumeBool(); }
  std::string DriveLetter() override { return os_.MaybeRaise(), os_.Text(); }
  std::string FileSystem() override { return os_.MaybeRaise(), os_.Text(); }
  int32_t SerialNumber() override { return os_.MaybeRaise(), os_.In().ConsumeIntegral<int32_t>(); }
  double TotalSize() override { return os_.MaybeRaise(), os_.AnyDouble(); }
  double FreeSpace() override { return os_.MaybeRaise(), os_.AnyDouble(); }
  std::string VolumeIdentity() override { return os_.MaybeRaise(), os_.Text(); }

private:
  FuzzedPlatform& os_;
};

// Like FuzzedDrive, it draws a new name at each query and may raise instead.
class FuzzedPrinter : public Printer {
public:
  explicit FuzzedPrinter(FuzzedPlatform& os) : os_(os) {}
  std::string DeviceName() override { return os_.MaybeRaise(), os_.Text(); }
  std::string DriverName() override { return os_.MaybeRaise(), os_.Text(); }

private:
  FuzzedPlatform& os_;
};

}  // namespace

// The code page is drawn once and kept, so all conversions of a run agree on it.
FuzzedPlatform::FuzzedPlatform(FuzzedDataProvider& in)
    : in_(in),
      codePage_(in.PickValueInArray(
          {CodePage::Utf8, CodePage::Latin1, CodePage::Ascii, CodePage::DoubleByte})),
      hugeBudget_(kHugeBudget) {
  // Has to come first: the assignments below replace some of these answers, and running it later
  // would overwrite them.
  AnswerByTypes();

  // The code page's conversion; the other conventions keep their defaults.
  answer.FromAnsi = [this](std::string_view bytes) { return DecodedFromCodePage(bytes); };
  answer.ToAnsi = [this](std::string_view text) { return ToCodePage(text); };

  // Records, lists and the calls whose answers keep a contract.
  answer.GetVersionExA = [this](OsVersionInfo& info) -> int32_t {
    MaybeRaise();
    // Here and below, a coin toss chooses between likely values, which reach the version checks,
    // and arbitrary ones.
    info.dwMajorVersion = in_.ConsumeBool() ? in_.ConsumeIntegralInRange<int32_t>(3, 10)
                                            : in_.ConsumeIntegral<int32_t>();
    info.dwMinorVersion = in_.ConsumeBool() ? in_.PickValueInArray({0, 1, 2, 3, 10, 90})
                                            : in_.ConsumeIntegral<int32_t>();
    info.dwBuildNumber = in_.ConsumeIntegral<int32_t>();
    info.dwPlatformId = in_.ConsumeBool() ? in_.PickValueInArray({1, 2, kPlatformNotWindows})
                                          : in_.ConsumeIntegral<int32_t>();
    Fill(info.szCSDVersion);
    info.wProductType = in_.ConsumeBool() ? in_.PickValueInArray<uint8_t>({1, 2, 3})
                                          : in_.ConsumeIntegral<uint8_t>();
    info.systemName = Text();
    return Result(0);
  };

  answer.SHGetSpecialFolderLocation = [this](int32_t /*csidl*/, ItemIdList& list) -> int32_t {
    MaybeRaise();
    // Success always comes with a list. A failure comes with one half of the time, so callers must
    // release a list even when the call failed.
    const int32_t result = in_.ConsumeBool() ? Result(0) : 0;
    if (result == 0 || in_.ConsumeBool()) {
      ++itemListsLive_;
      // The int is only something to point at. The deleter counts the list as released, and
      // Leftovers reports those still alive.
      list = ItemIdList(new int(0), [this](void* p) {
        delete static_cast<int*>(p);
        --itemListsLive_;
      });
    }
    return result;
  };

  answer.SHGetPathFromIDListA = [this](const ItemIdList& /*list*/,
                                       std::span<char> buffer) -> int32_t {
    MaybeRaise();
    Fill(buffer);
    return Result(0);
  };

  answer.GetEnvironmentString = [this](int32_t /*index*/) -> std::string {
    MaybeRaise();
    // An empty string ends the list. Used-up input makes ConsumeBool false, so a loop over the
    // environment ends then too.
    if (!in_.ConsumeBool()) return {};  // past the last string
    std::string entry = Text();
    // Searching from the second character accepts names that start with an equals sign. An entry
    // without a later one gets it appended: "PATH" becomes "PATH=", "=C:" becomes "=C:=", and an
    // empty text becomes "X=", since an empty entry would mean the end.
    if (entry.find('=', 1) == std::string::npos) entry += entry.empty() ? "X=" : "=";
    return entry;
  };

  answer.GetSystemInfo = [this](SystemInfo& info) -> void {
    MaybeRaise();
    info.dwNumberOfProcessors = Result(0);
    info.dwProcessorType = Result(0);
  };

  answer.GlobalMemoryStatusEx = [this](MemoryStatus& status) -> void {
    MaybeRaise();
    // The six are drawn independently, so the available memory can exceed the total.
    for (uint64_t* field :
         {&status.ullTotalPhys, &status.ullAvailPhys, &status.ullTotalPageFile,
          &status.ullAvailPageFile, &status.ullTotalVirtual, &status.ullAvailVirtual})
      *field = in_.ConsumeIntegral<uint64_t>();
  };

  answer.Drives = [this]() -> std::vector<std::unique_ptr<Drive>> {
    MaybeRaise();
    std::vector<std::unique_ptr<Drive>> drives(ListLength());
    for (auto& drive : drives) drive = std::make_unique<FuzzedDrive>(*this);
    return drives;
  };

  answer.EnumDisplayDevicesA = [this](const char* /*device*/, uint32_t /*index*/, DisplayDevice& dd,
                                      uint32_t /*flags*/) -> int32_t {
    MaybeRaise();
    Fill(dd.DeviceName);
    Fill(dd.DeviceString);
    Fill(dd.DeviceID);
    Fill(dd.DeviceKey);
    dd.StateFlags = in_.ConsumeIntegral<uint32_t>();
    return Result(0);
  };

  answer.EnumDisplaySettingsA = [this](const char* /*device*/, uint32_t /*mode*/,
                                       DevMode& dm) -> int32_t {
    MaybeRaise();
    dm.dmBitsPerPel = in_.ConsumeIntegral<uint32_t>();
    dm.dmPelsWidth = in_.ConsumeIntegral<uint32_t>();
    dm.dmPelsHeight = in_.ConsumeIntegral<uint32_t>();
    return Result(0);
  };

  // Follows the usual two steps: a call without enough room fails and reports the size needed, and
  // a call with room gets the entries. The list may change between the two, so a size that was
  // right can be too small by the second call.
  answer.EnumPortsA = [this](const char* name, uint32_t /*level*/, std::byte* buffer,
                             uint32_t cbBuf, uint32_t& cbNeeded, uint32_t& cReturned) -> int32_t {
    MaybeRaise();
    if (name != nullptr) static_cast<void>(std::strlen(name));  // read as a C string
    // The list as the spooler has it now: the same as at the last call, or
    // changed in between.
    if (ports_.empty() || in_.ConsumeBool()) {
      ports_.assign(ListLength(), Port{});
      auto text = [&]() -> std::optional<std::string> {
        // 16 of 256 values leave the text out, which becomes a null pointer in the entry.
        if (in_.ConsumeIntegral<uint8_t>() >= 0xF0) return std::nullopt;
        std::string s = Text();
        // Cut at the first NUL, because the text is passed on as a C string: "a", NUL, "b" counts
        // as "a".
        return s.substr(0, s.find('\0'));
      };
      for (Port& port : ports_) {
        port.name = text();
        port.monitor = text();
        port.description = text();
        port.type = in_.ConsumeBool() ? in_.PickValueInArray({1U, 2U, 3U, 4U, 8U, 0U, 16U})
                                      : in_.ConsumeIntegral<uint32_t>();
      }
    }
    std::vector<PortTexts> texts;
    // Takes its argument by reference, as the pointer it returns must still be valid after it
    // returns. The pointers lead into ports_, which therefore stays unchanged until the entries
    // are laid out.
    auto text = [](const std::optional<std::string>& s) { return s ? s->c_str() : nullptr; };
    for (const Port& port : ports_)
      texts.push_back({text(port.name), text(port.monitor), text(port.description), port.type});
    const std::size_t needed = PortBufferSize(texts);

    const bool fits = buffer != nullptr && cbBuf >= needed;
    if (!fits || in_.ConsumeIntegral<uint8_t>() >= 0xF0) {  // also: no spooler, no memory
      // Half of the time the size is arbitrary, so the caller has to cope with one that is too
      // small, or too large for HeapAlloc to serve.
      cbNeeded =
          in_.ConsumeBool() ? in_.ConsumeIntegral<uint32_t>() : static_cast<uint32_t>(needed);
      cReturned = in_.ConsumeBool() ? in_.ConsumeIntegral<uint32_t>() : 0;
      return 0;
    }
    LayOutPorts(texts, buffer);
    // On success the count is always the true one, since the caller reads that many entries from
    // the buffer.
    cReturned = static_cast<uint32_t>(ports_.size());
    cbNeeded = in_.ConsumeBool() ? in_.ConsumeIntegral<uint32_t>() : static_cast<uint32_t>(needed);
    const int32_t result = Result(0);
    // Zero would mean failure although the buffer has been filled, so it becomes 1; any other
    // number stays as drawn.
    return result == 0 ? 1 : result;
  };

  answer.HeapAlloc = [this](std::size_t bytes) -> std::byte* {
    MaybeRaise();
    // A request of exactly 1 MiB can still succeed, one byte more cannot. Smaller ones fail in 16
    // of 256 draws.
    if (bytes > kHeapLimit || in_.ConsumeIntegral<uint8_t>() >= 0xF0) return nullptr;
    // The block has just the size asked for, so a memory checker sees an overrun by a single byte.
    // A request for zero bytes gets one byte and a pointer that is not null.
    auto* block = new std::byte[bytes == 0 ? 1 : bytes];
    heapBlocks_.insert(block);
    return block;
  };

  answer.HeapFree = [this](std::byte* block) -> void {
    // Looked up before deleting, so a second free, a foreign pointer or null is noted as misuse
    // and never reaches delete. Unlike most answers this one does not raise.
    if (heapBlocks_.erase(block) == 0) {
      misuse_ += "HeapFree of a block HeapAlloc did not give; ";
      return;
    }
    delete[] block;
  };

  answer.WSAStartup = [this](uint16_t /*version*/, WsaData& /*data*/) -> int32_t {
    MaybeRaise();
    const int32_t result = in_.ConsumeBool() ? Result(0) : 0;
    // Counts by the final result, as Result may also give 0.
    if (result == 0) ++wsaStarted_;
    return result;
  };

  answer.WSACleanup = [this]() -> int32_t {
    // The count is settled before MaybeRaise, so a cleanup that raises still balances its startup.
    if (wsaStarted_ == 0)
      misuse_ += "WSACleanup without a WSAStartup that succeeded; ";
    else
      --wsaStarted_;
    MaybeRaise();
    return Result(0);
  };

  answer.gethostname = [this](std::span<char> buffer) -> int32_t {
    MaybeRaise();
    Fill(buffer);
    return in_.ConsumeBool() ? -1 : Result(buffer.size());
  };

  answer.gethostbyname = [this](const char* name) -> const HostEnt* {
    MaybeRaise();
    static_cast<void>(std::strlen(name));  // read as a C string
    if (!in_.ConsumeBool()) return nullptr;
    // The record and what it points to live in members, so the next call overwrites an earlier
    // answer.
    host_ = HostEnt{};
    const std::string official = Text();
    // The string is stored before its pointer is taken; changing it afterwards could leave h_name
    // dangling.
    hostName_ = official.substr(0, official.find('\0'));
    host_.h_name = hostName_.c_str();
    aliases_ = {nullptr};
    host_.h_aliases = aliases_.data();
    host_.h_addrtype = in_.ConsumeBool() ? int16_t{2} : in_.ConsumeIntegral<int16_t>();
    // The length is chosen apart from the address bytes, so it can be zero, negative or far more
    // than the record holds.
    host_.h_length = in_.ConsumeBool()
                         ? in_.PickValueInArray<int16_t>({4, 0, -1, 16, 5, 32767, INT16_MIN})
                         : in_.ConsumeIntegral<int16_t>();
    for (char& byte : address_) byte = static_cast<char>(in_.ConsumeIntegral<uint8_t>());
    addressList_ = {address_.data(), nullptr};
    // Three shapes: one address and a closing null, a list with only the null, and no list at all.
    switch (in_.ConsumeIntegralInRange<int>(0, 2)) {
      case 0:
        host_.h_addr_list = addressList_.data();
        break;
      case 1:  // a record without an address
        addressList_[0] = nullptr;
        host_.h_addr_list = addressList_.data();
        break;
      default:
        host_.h_addr_list = nullptr;
        break;
    }
    return &host_;
  };

  answer.Printers = [this]() -> std::vector<std::unique_ptr<Printer>> {
    MaybeRaise();
    std::vector<std::unique_ptr<Printer>> printers(ListLength());
    for (auto& printer : printers) printer = std::make_unique<FuzzedPrinter>(*this);
    return printers;
  };

  AnswerDetails();
  // Comes last, as it would abort on the calls that AnswerDetails has yet to fill.
  CheckEveryCallAnswered();
}

// Returns no value half of the time, otherwise any value of the type. Doubles go through
// AnyDouble, so NaN and the infinities turn up too.
template <typename T>
std::optional<T> FuzzedPlatform::Maybe() {
  if (!in_.ConsumeBool()) return std::nullopt;
  if constexpr (std::is_same_v<T, double>) {
    return AnyDouble();
  } else if constexpr (std::is_same_v<T, bool>) {
    return in_.ConsumeBool();
  } else {
    return in_.ConsumeIntegral<T>();
  }
}

// Casts a number from 0 to 5 without regard to which enumerators the type has.
template <typename Enum>
Enum FuzzedPlatform::AnyOf() {
  return static_cast<Enum>(in_.ConsumeIntegralInRange<int>(0, 5));
}

// Sets the answers that return whole records of facts. Their fields are drawn one by one and need
// not fit together: a processor can have more cores than logical processors.
void FuzzedPlatform::AnswerDetails() {
  answer.ReadProcessor = [this] {
    MaybeRaise();
    ProcessorFacts facts;
    facts.model = Text();
    facts.vendor = Text();
    facts.packages = Maybe<uint32_t>();
    facts.cores = Maybe<uint32_t>();
    facts.logicalProcessors = Maybe<uint32_t>();
    facts.baseMegahertz = Maybe<uint32_t>();
    facts.maximumMegahertz = Maybe<uint32_t>();
    facts.caches.resize(in_.ConsumeIntegralInRange<std::size_t>(0, 6));
    for (CacheFacts& cache : facts.caches) {
      cache.level = in_.ConsumeIntegral<uint32_t>();
      cache.kind = static_cast<CacheFacts::Kind>(in_.ConsumeIntegralInRange<int>(0, 2));
      cache.bytes = in_.ConsumeIntegral<uint64_t>();
      cache.instances = in_.ConsumeIntegral<uint32_t>();
    }
    facts.virtualization = Text();
    return facts;
  };
  answer.ReadGraphics = [this] {
    MaybeRaise();
    GraphicsFacts facts;
    // The remainder keeps the list short: a drawn length of 2999 gives 7 adapters, 3000 gives
    // none.
    facts.adapters.resize(ListLength() % 8);
    // Elements in braces are evaluated from left to right, so the same input fills the same fields
    // with the same values.
    for (GraphicsAdapterFacts& a : facts.adapters)
      a = {Text(), Text(), Text(), Text(), Maybe<uint64_t>()};
    facts.outputs.resize(ListLength() % 8);
    for (DisplayOutputFacts& o : facts.outputs)
      o = {Text(), in_.ConsumeIntegral<uint32_t>(), in_.ConsumeIntegral<uint32_t>(),
           Maybe<double>(), Maybe<uint32_t>()};
    facts.displayServer = Text();
    return facts;
  };
  answer.ReadDisks = [this] {
    MaybeRaise();
    std::vector<DiskFacts> disks(ListLength() % 16);
    for (DiskFacts& d : disks) d = {Text(), Text(), Maybe<uint64_t>(), AnyOf<DiskFacts::Kind>(), Text()};
    return disks;
  };
  answer.ReadPower = [this] {
    MaybeRaise();
    PowerFacts facts;
    facts.batteries.resize(ListLength() % 4);
    for (BatteryFacts& b : facts.batteries)
      b = {Text(), Maybe<uint32_t>(), AnyOf<BatteryFacts::State>(), Maybe<uint64_t>(),
           Maybe<uint64_t>(), in_.ConsumeBool()};
    facts.adapterOnline = Maybe<bool>();
    return facts;
  };
  answer.ReadMachine = [this] {
    MaybeRaise();
    MachineFacts facts;
    for (std::string* field :
         {&facts.maker, &facts.product, &facts.serialNumber, &facts.uuid, &facts.assetTag,
          &facts.firmwareVendor, &facts.firmwareVersion, &facts.firmwareDate, &facts.bootMode,
          &facts.chassis, &facts.virtualMachine, &facts.container, &facts.wineVersion})
      *field = Text();
    facts.secureBoot = Maybe<bool>();
    return facts;
  };
  answer.ReadSession = [this] {
    MaybeRaise();
    return SessionFacts{Text(), Text(), Text(), Text(), Text()};
  };
}

// Frees what the tested code left behind, so that leaks do not add up over many runs; Leftovers
// has to be asked before this.
FuzzedPlatform::~FuzzedPlatform() {
  for (std::byte* block : heapBlocks_) delete[] block;
}

// Empty when everything was given back and nothing misused. Ask after the tested code has finished
// and let go of its item lists, or those still in use are reported. Two blocks left give "2 heap
// blocks not freed; ".
std::string FuzzedPlatform::Leftovers() const {
  std::string left = misuse_;
  if (!heapBlocks_.empty()) left += std::to_string(heapBlocks_.size()) + " heap blocks not freed; ";
  if (itemListsLive_ != 0) left += std::to_string(itemListsLive_) + " item lists not released; ";
  if (wsaStarted_ != 0) left += "WSAStartup without WSACleanup; ";
  return left;
}

// Six of the 256 byte values raise, about one call in 43. Used-up input gives 0, which does not,
// so a run can finish quietly after its input ends.
void FuzzedPlatform::MaybeRaise() {
  switch (in_.ConsumeIntegral<uint8_t>()) {
    case 0xFA:
    case 0xFB:
    case 0xFC:
      throw RuntimeError("fuzzed failure");
    case 0xFD:
      throw std::bad_alloc();
    case 0xFE:
      throw std::out_of_range("fuzzed index");
    case 0xFF:
      throw std::length_error("fuzzed length");
    default:
      return;
  }
}

std::string FuzzedPlatform::Text() {
  std::string text;
  switch (in_.ConsumeIntegralInRange<int>(0, 3)) {
    case 0:  // any bytes: CR, LF, NUL, blanks, invalid sequences
      text = in_.ConsumeRandomLengthString(300);
      break;
    case 1:
      break;
    case 2: {  // huge: a short piece repeated
      const std::size_t size = in_.ConsumeIntegralInRange<std::size_t>(256, kHugeText);
      std::string piece = in_.ConsumeRandomLengthString(8);
      // An empty piece would keep the loop below from ever reaching its size.
      if (piece.empty()) piece.push_back('\xE9');
      if (size > hugeBudget_) return piece;
      // The last copy may run over the drawn size: 256 bytes from a piece of 7 take 37 copies, 259
      // bytes.
      hugeBudget_ -= size;
      while (text.size() < size) text += piece;
      break;
    }
    default:  // only bytes of the upper half: never valid UTF-8 as a whole
      for (char ch : in_.ConsumeRandomLengthString(64)) text += static_cast<char>(ch | '\x80');
      break;
  }
  // Turns "Get_X" into "Get-X". The length stays the same, so the search can go on from the same
  // position, where it no longer matches.
  for (auto at = text.find("Get_"); at != std::string::npos; at = text.find("Get_", at))
    text[at + 3] = '-';
  return text;
}

double FuzzedPlatform::AnyDouble() {
  switch (in_.ConsumeIntegralInRange<int>(0, 7)) {
    case 0:
      return 0.0;
    case 1:
      return std::numeric_limits<double>::quiet_NaN();
    case 2:
      return std::numeric_limits<double>::infinity();
    case 3:
      return -std::numeric_limits<double>::infinity();
    case 4:  // around the largest megabyte count a 32-bit total holds
      // Four million bytes are about 3.8 MiB, so the megabyte count falls on either side of
      // 2147483647.
      return 2147483647.5 * 1048576.0 + in_.ConsumeFloatingPointInRange<double>(-4e6, 4e6);
    case 5:
      return static_cast<double>(in_.ConsumeIntegral<uint64_t>());
    case 6:
      return std::numeric_limits<double>::denorm_min();
    default:
      return in_.ConsumeFloatingPoint<double>();
  }
}

// Cuts the text to the buffer and adds a NUL only if there is room, and then only half of the
// time. Ten bytes into a buffer of four leave no NUL; bytes past a short text keep what the caller
// put there.
void FuzzedPlatform::Fill(std::span<char> buffer) {
  const std::string text = Text();
  const std::size_t n = std::min(text.size(), buffer.size());
  std::memcpy(buffer.data(), text.data(), n);
  if (n < buffer.size() && in_.ConsumeBool()) buffer[n] = '\0';
}

int32_t FuzzedPlatform::Result(std::size_t bufferSize) {
  // The cap leaves room for the 2 that may be added below, so the sum cannot overflow.
  const auto size = static_cast<int32_t>(std::min<std::size_t>(bufferSize, INT32_MAX - 2));
  switch (in_.ConsumeIntegralInRange<int>(0, 7)) {
    case 0:
      return 0;
    case 1:
      return 1;
    case 2:
      return -1;
    case 3:
      return std::numeric_limits<int32_t>::min();
    case 4:
      return std::numeric_limits<int32_t>::max();
    case 5:
      // Lengths around the buffer's end: for 256 bytes, 254 to 258, so both an exactly full and an
      // overlong answer occur.
      return size + in_.ConsumeIntegralInRange<int32_t>(-2, 2);
    default:
      return in_.ConsumeIntegral<int32_t>();
  }
}

// Half of the lists have at most 3 entries, the others up to 3000.
std::size_t FuzzedPlatform::ListLength() {
  return in_.ConsumeBool() ? in_.ConsumeIntegralInRange<std::size_t>(0, kMaxList)
                           : in_.ConsumeIntegralInRange<std::size_t>(0, 3);
}

std::string FuzzedPlatform::DecodedFromCodePage(std::string_view bytes) {
  MaybeRaise();
  std::string text;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    // ASCII is the same in all four code pages. Under Utf8 the other bytes pass unchanged as well,
    // even invalid sequences.
    if (b < 0x80 || codePage_ == CodePage::Utf8) {
      text += bytes[i];
    } else if (codePage_ == CodePage::Latin1) {
      // Latin1 bytes equal their code points: 0xE9 becomes U+00E9, two bytes in UTF-8.
      AppendUtf8(text, b);
    } else if (codePage_ == CodePage::DoubleByte && i + 1 < bytes.size()) {
      AppendUtf8(text,
                 0x3000U + static_cast<unsigned char>(bytes[++i]));  // a lead byte takes the next
    } else {
      // Reached by upper bytes under Ascii and by a lead byte at the very end, which has no second
      // byte to take.
      AppendUtf8(text, 0xFFFD);
    }
  }
  return text;
}

std::string FuzzedPlatform::ToCodePage(std::string_view text) {
  MaybeRaise();
  if (codePage_ == CodePage::Utf8) return std::string(text);
  std::string bytes;
  for (char ch : text) {
    const auto b = static_cast<unsigned char>(ch);
    if (b < 0x80) {
      // A character outside ASCII gives one question mark for its first byte, and its continuation
      // bytes are dropped: the two bytes of U+00E9 become a single "?". This holds for Latin1 too,
      // so the conversion does not undo DecodedFromCodePage.
      bytes += ch;
    } else if ((b & 0xC0) != 0x80) {
      bytes += '?';  // one character that the code page lacks
    }
  }
  return bytes;
}

// Goes by the declared Parameter, because inside the answer a uint32_t and a uint32_t& look alike,
// and only the reference is an output. Other types are left as they are.
template <typename Parameter, typename Argument>
void FuzzedPlatform::Take(Argument& argument, std::size_t& bufferSize) {
  if constexpr (std::is_same_v<Parameter, std::span<char>>) {
    Fill(argument);
    bufferSize = argument.size();
  } else if constexpr (std::is_same_v<Parameter, uint32_t&>) {
    argument = in_.ConsumeIntegral<uint32_t>();
  }
}

template <typename R>
R FuzzedPlatform::AnyResult(std::size_t bufferSize) {
  if constexpr (std::is_same_v<R, bool>) {
    return in_.ConsumeBool();
  } else if constexpr (std::is_same_v<R, std::string>) {
    return Text();
  } else if constexpr (std::is_same_v<R, int32_t>) {
    return Result(bufferSize);
  } else if constexpr (!std::is_void_v<R>) {
    // With a buffer the number comes from Result, so it can lie near the buffer's size; -1 cast to
    // uint32_t becomes 4294967295.
    return bufferSize > 0 ? static_cast<R>(Result(bufferSize)) : in_.ConsumeIntegral<R>();
  }
}

// Gives an empty function when the signature does not qualify, which CheckEveryCallAnswered finds
// unless a handwritten answer has replaced it. The type_identity argument only serves to split the
// signature into result and parameters.
template <typename Signature>
std::function<Signature> FuzzedPlatform::ByTypes() {
  return [this]<typename R, typename... P>(std::type_identity<R(P...)>) {
    std::function<Signature> byTypes;
    if constexpr (kByTypes<R, P...>) {
      byTypes = [this](P... parameters) -> R {
        MaybeRaise();
        // The comma fold visits the parameters from left to right, before the result is drawn, as
        // the result may depend on the buffer's size. With two buffers the last one counts.
        std::size_t bufferSize = 0;
        (Take<P>(parameters, bufferSize), ...);
        return AnyResult<R>(bufferSize);
      };
    }
    return byTypes;
  }(std::type_identity<Signature>{});
}

void FuzzedPlatform::AnswerByTypes() {
// The included list expands this once for each call. Result and Parameters side by side form a
// function type, such as int32_t(uint32_t).
#define VEYRANT_CALL(Result, Name, Parameters, Arguments) \
  answer.Name = ByTypes<Result Parameters>();
#include "platform/operations.inc"
}

// Walks the same list as AnswerByTypes, so a call added there is either answered by its types,
// answered by hand or named in the abort message.
void FuzzedPlatform::CheckEveryCallAnswered() const {
#define VEYRANT_CALL(Result, Name, Parameters, Arguments) \
  if (!answer.Name) Unanswered(#Name);
#include "platform/operations.inc"
}

}  // namespace veyrant::fuzzing
