// Calls every call of platform/operations.inc once on the Linux backend, in
// the list's order, and prints what each answers and how long it took: for
// looking at a machine and for timing the backend (hyperfine
// veyrant_backend_probe). A call is asked as a collector asks it: buffers of
// blanks, records sized as for Windows, the values below for what selects
// an answer, and what a call hands out (an item list, a heap block) to the
// calls that take it.
#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include "linux/linux_platform.h"
#include "platform/win32_values.h"

namespace {

using namespace veyrant;

double Since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

// Reads up to the first NUL and not past the span. A buffer still full of the blanks it was lent
// with has no NUL, so a call that left it untouched shows as "<no NUL>" rather than as an empty
// answer.
std::string Text(std::span<const char> buffer) {
  const auto nul = std::find(buffer.begin(), buffer.end(), '\0');
  if (nul == buffer.end()) return "<no NUL>";
  return std::string(buffer.begin(), nul);
}

// ---- what an answer looks like ----

template <typename T>
std::string Show(const T& value) {
  // bool and char count as integral types too, so they are tested before the integer branch;
  // otherwise true would print as 1 and 'A' as 65. A type with neither a branch here nor an
  // overload below prints as "?".
  if constexpr (std::is_same_v<T, bool>) {
    return value ? "true" : "false";
  } else if constexpr (std::is_same_v<T, char>) {
    return std::string("'") + value + "'";
  } else if constexpr (std::is_integral_v<T>) {
    return std::to_string(value);
  } else {
    return "?";
  }
}
std::string Show(const std::string& text) { return text; }
std::string Show(const std::span<char>& buffer) { return Text(buffer); }
std::string Show(const OsVersionInfo& v) {
  return v.systemName + " | " + std::to_string(v.dwMajorVersion) + "." +
         std::to_string(v.dwMinorVersion) + "." + std::to_string(v.dwBuildNumber) + " | " +
         Text(v.szCSDVersion);
}
std::string Show(const SystemInfo& i) {
  return std::to_string(i.dwProcessorType) + " " + std::to_string(i.dwNumberOfProcessors);
}
std::string Show(const MemoryStatus& m) {
  return std::to_string(m.ullTotalPhys) + " " + std::to_string(m.ullAvailPhys) + " " +
         std::to_string(m.ullTotalVirtual) + " " + std::to_string(m.ullAvailVirtual) + " " +
         std::to_string(m.ullTotalPageFile) + " " + std::to_string(m.ullAvailPageFile);
}
std::string Show(const DisplayDevice& d) { return Text(d.DeviceString); }
std::string Show(const DevMode& m) {
  return std::to_string(m.dmPelsWidth) + "x" + std::to_string(m.dmPelsHeight) + "x" +
         std::to_string(m.dmBitsPerPel);
}
std::string Show(const ItemIdList& list) { return list ? "a list" : "no list"; }
std::string Show(const WsaData& /*data*/) { return {}; }
std::string Show(std::byte* block) { return block != nullptr ? "a block" : "null"; }
std::string Show(const HostEnt* host) {
  if (host == nullptr) return "null";
  std::string s = host->h_name != nullptr ? host->h_name : "";
  for (int i = 0; host->h_addr_list != nullptr && host->h_addr_list[0] != nullptr &&
                  i < std::min<int>(host->h_length, 4);
       ++i)
    s += (i ? "." : " ") + std::to_string(static_cast<unsigned char>(host->h_addr_list[0][i]));
  return s;
}
std::string Show(const std::vector<std::unique_ptr<Drive>>& drives) {
  std::string s;
  for (const auto& d : drives) {
    s += "\n    " + d->DriveLetter() + " type " + std::to_string(d->DriveType());
    // A drive that is not ready ends its line here, before its file system, serial number and
    // sizes are asked for.
    if (!d->IsReady()) {
      s += " not ready";
      continue;
    }
    s += " " + d->FileSystem() + " serial " + std::to_string(d->SerialNumber()) + " total " +
         std::to_string(d->TotalSize()) + " free " + std::to_string(d->FreeSpace()) + " volume " +
         d->VolumeIdentity();
  }
  return s;
}
std::string Show(const std::vector<std::unique_ptr<Printer>>& printers) {
  std::string s;
  for (const auto& p : printers) s += "\n    " + p->DeviceName() + "  (" + p->DriverName() + ")";
  return s;
}

// ---- how a call is asked ----

// The values that select what a call answers, for its integer parameters
// in their order; a call not named here is asked once with zeros.
using Selectors = std::map<std::string_view, std::vector<std::vector<int64_t>>>;
// The outer list holds one entry per asking, the inner one the integers for that asking.
// GetLocaleInfoA is therefore called sixteen times with two values, EnumDisplaySettingsA once with
// one. A key must match the call's name in the operations list exactly, or the call falls back to
// zeros.
const Selectors& SelectorsOfCalls() {
  static const Selectors selectors = {
      {"GetSystemMetrics", {{kSmCleanBoot}, {kSmNetwork}}},
      {"SHGetSpecialFolderLocation",
       {{38}, {43}, {20}, {40}, {11}, {2}, {7}, {16}, {5}, {21}, {8}, {9}, {26}, {6}}},
      {"GetEnvironmentString", {{1}}},
      {"GetLocaleInfoA",
       {{kLocaleUserDefault, 4098},
        {kLocaleUserDefault, 8},
        {kLocaleUserDefault, 4097},
        {kLocaleUserDefault, 4},
        {kLocaleUserDefault, 31},
        {kLocaleUserDefault, 4099},
        {kLocaleUserDefault, 15},
        {kLocaleUserDefault, 14},
        {kLocaleUserDefault, 20},
        {kLocaleUserDefault, 80},
        {kLocaleUserDefault, 81},
        {kLocaleUserDefault, 56},
        {kLocaleUserDefault, 68},
        {kLocaleUserDefault, 42},
        {kLocaleUserDefault, 49},
        {kLocaleUserDefault, 48}}},
      {"EnumDisplaySettingsA", {{kEnumCurrentSettings}}},
      {"WSAStartup", {{0x101}}},
  };
  return selectors;
}

// Calls asked in a way of their own: the spooler's two calls, and the
// host's own name.
using Ways = std::map<std::string_view, std::function<std::string(Platform&)>>;
const Ways& WaysOfCalls() {
  static const Ways ways = {
      {"EnumPortsA",
       [](Platform& os) {
         uint32_t needed = 0;
         uint32_t count = 0;
         // Asked twice: with no buffer first, to learn the size in needed, then with a block of
         // that size.
         os.EnumPortsA("", 2, nullptr, 0, needed, count);
         std::byte* buffer = os.HeapAlloc(needed);
         std::string s;
         // The records are read in place from the block, so the text is complete before HeapFree.
         // If the second asking returns 0, count and the block's contents are not looked at.
         if (os.EnumPortsA("", 2, buffer, needed, needed, count) != 0) {
           const auto* ports = reinterpret_cast<const PortInfo2*>(buffer);
           for (uint32_t i = 0; i < count; ++i)
             s += "\n    " + std::string(ports[i].pPortName) + "\t" + ports[i].pDescription + "\t" +
                  std::to_string(ports[i].fPortType);
         }
         os.HeapFree(buffer);
         return s;
       }},
      {"gethostbyname",
       [](Platform& os) {
         // One byte more than is lent out: the call may fill all 256 and the last byte stays NUL,
         // so name.data() is a terminated string either way.
         std::vector<char> name(257, '\0');
         os.gethostname(std::span<char>(name).first(256));
         return Show(os.gethostbyname(name.data()));
       }},
  };
  return ways;
}

// One parameter of a call: the value it is asked with.
template <typename Parameter>
struct Argument {
  using Value = std::remove_cvref_t<Parameter>;
  // True for a non-const lvalue reference alone: ItemIdList& is an output, const ItemIdList& and
  // plain values are inputs. A span passed by value is no output by this test, though the call
  // writes through it, which is why Shown() names it separately.
  static constexpr bool kOutput =
      std::is_lvalue_reference_v<Parameter> && !std::is_const_v<std::remove_reference_t<Parameter>>;

  Value value{};
  std::vector<char> bytes;  // a buffer's

  Argument() {
    if constexpr (std::is_same_v<Value, std::span<char>>) {
      // The span views this object's own vector, so a copied Argument would still point at the
      // original's bytes. AskAs builds the arguments in place in a tuple and hands them on by
      // reference.
      bytes.assign(260, ' ');
      value = std::span<char>(bytes);
    } else if constexpr (std::is_same_v<Value, uint32_t>) {
      // 255 stays below the 260 bytes of the buffer above, so a call that trusts this size writes
      // inside it. An input of the same type keeps zero until Prepare gives it a selector's value.
      if (kOutput) value = 255;  // the room a size or length gives
    } else if constexpr (std::is_same_v<Value, OsVersionInfo>) {
      value.dwOSVersionInfoSize = 148;
    } else if constexpr (std::is_same_v<Value, DisplayDevice>) {
      value.cb = 424;
    } else if constexpr (std::is_same_v<Value, DevMode>) {
      value.dmSize = 124;
    }
  }
  bool Shown() const { return kOutput || std::is_same_v<Value, std::span<char>>; }
};

// Makes the calls and carries state between them: Keep stores the lists and blocks that calls hand
// out, and Prepare feeds them to later calls. A call that takes one must therefore come after the
// call that yields it.
class Walk {
public:
  Walk(Platform& os, bool quiet) : os_(os), quiet_(quiet) {}

  template <typename Signature, typename Call>
  void Ask(const char* name, Call call) {
    // The function type travels as an empty tag object, from which AskAs deduces the result and
    // parameter types.
    AskAs(name, call, std::type_identity<Signature>{});
  }

private:
  template <typename Result, typename... Parameters, typename Call>
  void AskAs(const char* name, Call call, std::type_identity<Result(Parameters...)>) {
    // A way of its own goes before any selectors, and what such a call hands out is not kept for
    // later calls.
    if (const auto way = WaysOfCalls().find(name); way != WaysOfCalls().end()) {
      Timed(name, [&] { return way->second(os_); });
      return;
    }
    const auto selected = SelectorsOfCalls().find(name);
    // The fallback holds one empty selector, not none, so the loop below still asks the call once.
    const std::vector<std::vector<int64_t>> selectors = selected != SelectorsOfCalls().end()
                                                            ? selected->second
                                                            : std::vector<std::vector<int64_t>>{{}};
    for (const std::vector<int64_t>& selector : selectors) {
      // What earlier calls handed out goes in once each.
      const std::size_t rounds = std::max<std::size_t>(1, HandedOut<Parameters...>());
      for (std::size_t round = 0; round < rounds; ++round) {
        std::string label = name;
        // Built anew for each round, so nothing written by one call shows up in the next one's
        // arguments.
        std::tuple<Argument<Parameters>...> arguments;
        std::size_t next = 0;
        // The comma fold runs from left to right, which lets next walk the selector in the order
        // of the parameters.
        std::apply([&](auto&... a) { (Prepare(a, selector, next, round, label), ...); }, arguments);
        // The time printed covers the call and the making of its text, but not the preparing of
        // the arguments.
        Timed(label, [&] {
          std::string text;
          if constexpr (std::is_void_v<Result>) {
            std::apply([&](auto&... a) { call(a.value...); }, arguments);
          } else {
            auto result = std::apply([&](auto&... a) { return call(a.value...); }, arguments);
            text = Show(result);
            Keep(std::move(result));
          }
          // Reached only if the call did not throw, so the outputs of a call that raised are
          // neither shown nor kept.
          std::apply(
              [&](auto&... a) {
                ((text += a.Shown() ? " [" + Show(a.value) + "]" : std::string()), ...);
                (Keep(a), ...);
              },
              arguments);
          return text;
        });
      }
    }
  }

  // The integer parameters take the selector's values in turn; the inputs
  // of a kind an earlier call handed out take one of those.
  template <typename Parameter>
  void Prepare(Argument<Parameter>& a, const std::vector<int64_t>& selector, std::size_t& next,
               std::size_t round, std::string& label) {
    using Value = typename Argument<Parameter>::Value;
    // Integer outputs are passed over and keep their preset room. Integer inputs beyond the
    // selector's length stay zero. The values also go into the label: a selector {5} adds "(5)" to
    // the name.
    if constexpr (std::is_integral_v<Value> && !Argument<Parameter>::kOutput) {
      if (next < selector.size()) {
        a.value = static_cast<Value>(selector[next++]);
        label += (next == 1 ? "(" : ", ") + std::to_string(a.value);
        if (next == selector.size()) label += ")";
      }
    } else if constexpr (std::is_same_v<Parameter, const ItemIdList&>) {
      // The branch compares the whole parameter type, not Value, so an ItemIdList& that the call
      // is to fill does not receive a kept list.
      if (round < lists_.size()) a.value = lists_[round];
    } else if constexpr (std::is_same_v<Value, std::byte*>) {
      if (round < blocks_.size()) a.value = blocks_[round];
    }
  }

  template <typename... Parameters>
  std::size_t HandedOut() const {
    std::size_t n = 0;
    if constexpr ((std::is_same_v<Parameters, const ItemIdList&> || ...)) n = lists_.size();
    if constexpr ((std::is_same_v<std::remove_cvref_t<Parameters>, std::byte*> || ...))
      n = blocks_.size();
    // Where a signature takes both kinds, the number of blocks decides; Prepare checks the round
    // against each store, so the shorter one merely runs out.
    return n;
  }

  template <typename T>
  void Keep(const T& handed) {
    // Called with results and with whole arguments: a list is kept when it comes back through an
    // output, a block when it is the return value. Empty lists, null blocks and other types are
    // dropped.
    if constexpr (std::is_same_v<T, Argument<ItemIdList&>>) {
      if (handed.value) lists_.push_back(handed.value);
    } else if constexpr (std::is_same_v<T, std::byte*>) {
      if (handed != nullptr) blocks_.push_back(handed);
    }
  }

  template <typename F>
  void Timed(const std::string& what, F&& body) {
    // The body runs in quiet mode too; only the printing is left out. A RuntimeError becomes the
    // line's text and the walk goes on, while an exception of another type leaves this function.
    const auto start = std::chrono::steady_clock::now();
    std::string text;
    try {
      text = body();
    } catch (const RuntimeError& e) {
      text = std::string("raises: ") + e.what();
    }
    if (!quiet_) std::printf("%-34s %7.3f ms  %s\n", what.c_str(), Since(start), text.c_str());
  }

  Platform& os_;
  bool quiet_;
  std::vector<ItemIdList> lists_;
  std::vector<std::byte*> blocks_;
};

}  // namespace

int main(int argc, char** argv) {
  // Set before the backend is built, since a process starts in the C locale. It also governs the
  // decimal point printf uses in the times.
  std::setlocale(LC_ALL, "");
  const bool quiet = argc > 1 && std::strcmp(argv[1], "--quiet") == 0;
  // Started before the platform is constructed, so the "all" line includes building it and
  // printing the lines in between.
  const auto start = std::chrono::steady_clock::now();
  LinuxPlatform os;
  Walk walk(os, quiet);
// Each entry of the included list becomes one Ask: Result and Parameters side by side form the
// function type, and #Name is both the label and the key into the tables above. The lambda takes
// its arguments by reference so that what a call writes lands in the Argument objects.
#define VEYRANT_CALL(Result, Name, Parameters, Arguments) \
  walk.Ask<Result Parameters>(#Name, [&os](auto&... a) -> Result { return os.Name(a...); });
#include "platform/operations.inc"
  if (!quiet) std::printf("%-34s %7.3f ms\n", "all", Since(start));
  return 0;
}
