/*
 * Fetches the slower facts of a run, each when first needed, and keeps them for later callers. ICU
 * names, CUPS queues, displays and the sizes of network file systems can come from helper
 * processes, which the Start methods launch with a deadline; the getter calls its Start method
 * itself, takes the answer and drops the helper. Most answers cross over as length-prefixed fields
 * without names, so an Encode function and its Decode partner must keep the same field order. The
 * sizes travel as plain lines instead, so that a partial answer is still of use.
 */
#include "linux/run_sources.h"

#include <sys/statvfs.h>

#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <thread>

extern char** environ;  // NOLINT: POSIX declares it nowhere else

namespace veyrant::lx {

namespace {

std::optional<uint32_t> TakeNumber(std::string_view& in) {
  const auto field = TakeField(in);
  if (!field) return std::nullopt;
  return static_cast<uint32_t>(std::strtoul(field->c_str(), nullptr, 10));
}

// A text that may be missing: "0", or "1" and the text.
void PutOptional(std::string& out, const std::optional<std::string>& text) {
  // The flag keeps a missing text apart from an empty one: "de" goes out as 1:12:de, an empty text
  // as 1:10: and a missing one as 1:0.
  PutField(out, text ? "1" : "0");
  if (text) PutField(out, *text);
}

// False when the wire breaks off; else `text` as it was sent.
bool TakeOptional(std::string_view& in, std::optional<std::string>& text) {
  const auto present = TakeField(in);
  if (!present) return false;
  text.reset();
  if (*present != "1") return true;
  text = TakeField(in);
  return text.has_value();
}

// One line per mount as its statfs returns: "index total free" or "index -".
// Each is one write below PIPE_BUF, so lines of several threads never mix.
void ProbeSpaces(int fd, const std::vector<std::string>& mounts) {
  // Each mount gets its own thread, because statvfs on a dead network mount can block for very
  // long; the mounts behind it still get their lines out.
  std::vector<std::thread> askers;
  for (std::size_t i = 0; i < mounts.size(); ++i) {
    askers.emplace_back([fd, i, &mounts] {
      struct statvfs info {};
      char line[96];
      if (::statvfs(mounts[i].c_str(), &info) == 0) {
        const VolumeSpace space = SpaceOf(info);
        // 17 significant digits bring a double back exactly. The longest line takes 20 + 24 + 24
        // characters, two spaces, the newline and the closing zero, 72 bytes in a buffer of 96.
        std::snprintf(line, sizeof line, "%zu %.17g %.17g\n", i, space.total, space.free);
      } else {
        std::snprintf(line, sizeof line, "%zu -\n", i);
      }
      posix::WriteAll(fd, line);
    });
  }
  // The threads hold a reference to the mounts and must end before this returns, so one stuck
  // mount keeps the whole helper waiting; NetworkSpace therefore reads what has arrived and needs
  // no finished answer.
  for (std::thread& asker : askers) asker.join();
}

struct Displays {
  bool x;
  bool wayland;
};

Displays DisplaysToAsk() {
  const char* name = std::getenv("DISPLAY");
  // A display on another host is asked too, its name looked up in the
  // helper, under the deadline.
  return {name != nullptr && (DisplayIsLocal(name) || DisplayNamesAHost(name)),
          posix::WaylandSessionNamed()};
}

}  // namespace

// The length counts bytes, so a field may hold colons and line breaks: "a:b" goes out as 3:a:b.
void PutField(std::string& out, std::string_view field) {
  out += std::to_string(field.size());
  out += ':';
  out += field;
}

// Cuts one field off the front of the wire: 3:a:b1:0 gives a:b and leaves 1:0. On failure the wire
// stays where it was.
std::optional<std::string> TakeField(std::string_view& in) {
  const auto colon = in.find(':');
  if (colon == std::string_view::npos || colon == 0) return std::nullopt;
  char* end = nullptr;
  const std::string digits(in.substr(0, colon));
  const unsigned long size = std::strtoul(digits.c_str(), &end, 10);
  // The size is compared with what is left behind the colon, so a wire that was cut off is refused
  // before anything is copied. A size too large for unsigned long becomes its maximum in strtoul
  // and is refused the same way.
  if (*end != '\0' || size > in.size() - colon - 1) return std::nullopt;
  std::string field(in.substr(colon + 1, size));
  in.remove_prefix(colon + 1 + size);
  return field;
}

// Five optional fields, the language id first as decimal text; names without any fact give 1:0
// five times.
std::string EncodeNames(const LocaleNames& names) {
  std::string out;
  PutOptional(
      out, names.langId ? std::optional<std::string>(std::to_string(*names.langId)) : std::nullopt);
  for (const auto* name :
       {&names.englishCountry, &names.nativeCountry, &names.englishLanguage, &names.nativeLanguage})
    PutOptional(out, *name);
  return out;
}

std::optional<LocaleNames> DecodeNames(std::string_view wire) {
  LocaleNames names;
  std::optional<std::string> langId;
  if (!TakeOptional(wire, langId)) return std::nullopt;
  if (langId) names.langId = static_cast<uint16_t>(std::strtoul(langId->c_str(), nullptr, 10));
  for (auto* name :
       {&names.englishCountry, &names.nativeCountry, &names.englishLanguage, &names.nativeLanguage})
    if (!TakeOptional(wire, *name)) return std::nullopt;
  return names;
}

// The count goes first, so an empty list is 1:0 and differs from an empty wire, which DecodeQueues
// refuses.
std::string EncodeQueues(const std::vector<CupsQueue>& queues) {
  std::string out;
  PutField(out, std::to_string(queues.size()));
  for (const CupsQueue& q : queues) {
    PutField(out, q.name);
    PutField(out, q.makeAndModel);
    PutField(out, q.deviceUri);
  }
  return out;
}

std::optional<std::vector<CupsQueue>> DecodeQueues(std::string_view wire) {
  const auto count = TakeNumber(wire);
  if (!count) return std::nullopt;
  std::vector<CupsQueue> queues;
  for (uint32_t i = 0; i < *count; ++i) {
    auto name = TakeField(wire);
    auto model = TakeField(wire);
    auto uri = TakeField(wire);
    if (!name || !model || !uri) return std::nullopt;
    queues.push_back({std::move(*name), std::move(*model), std::move(*uri)});
  }
  return queues;
}

std::string EncodeDisplay(const DisplayFacts& facts) {
  std::string out;
  PutField(out, facts.mode ? "1" : "0");
  if (facts.mode) {
    PutField(out, std::to_string(facts.mode->width));
    PutField(out, std::to_string(facts.mode->height));
    PutField(out, std::to_string(facts.mode->depth));
  }
  PutOptional(out, facts.provider);
  PutField(out, facts.xAnswered ? "1" : "0");
  PutField(out, facts.compositorAnswered ? "1" : "0");
  PutField(out, facts.windowManager);
  PutField(out, std::to_string(facts.outputs.size()));
  for (const DisplayOutputFacts& o : facts.outputs) {
    PutField(out, o.name);
    PutField(out, std::to_string(o.width));
    PutField(out, std::to_string(o.height));
    // The rate's bits: the same number on the other side, whatever the
    // locale's decimal sign.
    PutOptional(out, o.refreshHertz
                         ? std::optional(std::to_string(std::bit_cast<uint64_t>(*o.refreshHertz)))
                         : std::nullopt);
    PutOptional(out,
                o.scalePercent ? std::optional(std::to_string(*o.scalePercent)) : std::nullopt);
  }
  return out;
}

std::optional<DisplayFacts> DecodeDisplay(std::string_view wire) {
  DisplayFacts facts;
  const auto hasMode = TakeField(wire);
  if (!hasMode) return std::nullopt;
  if (*hasMode == "1") {
    const auto width = TakeNumber(wire);
    const auto height = TakeNumber(wire);
    const auto depth = TakeNumber(wire);
    if (!width || !height || !depth) return std::nullopt;
    facts.mode = ScreenMode{*width, *height, *depth};
  }
  if (!TakeOptional(wire, facts.provider)) return std::nullopt;
  const auto xAnswered = TakeField(wire);
  const auto compositorAnswered = TakeField(wire);
  auto windowManager = TakeField(wire);
  const auto count = TakeNumber(wire);
  if (!xAnswered || !compositorAnswered || !windowManager || !count) return std::nullopt;
  facts.xAnswered = *xAnswered == "1";
  facts.compositorAnswered = *compositorAnswered == "1";
  facts.windowManager = std::move(*windowManager);
  for (uint32_t i = 0; i < *count; ++i) {
    auto name = TakeField(wire);
    const auto width = TakeNumber(wire);
    const auto height = TakeNumber(wire);
    std::optional<std::string> rate;
    std::optional<std::string> scale;
    // The tests run left to right and stop at the first failure, so the rate is taken before the
    // scale, as EncodeDisplay wrote them.
    if (!name || !width || !height || !TakeOptional(wire, rate) || !TakeOptional(wire, scale))
      return std::nullopt;
    DisplayOutputFacts& o = facts.outputs.emplace_back();
    o.name = std::move(*name);
    o.width = *width;
    o.height = *height;
    // The rate came as the decimal text of its 64 bits: 60 Hz is 4633641066610819072, which
    // bit_cast turns back into 60.0.
    if (rate) o.refreshHertz = std::bit_cast<double>(std::strtoull(rate->c_str(), nullptr, 10));
    if (scale) o.scalePercent = static_cast<uint32_t>(std::strtoul(scale->c_str(), nullptr, 10));
  }
  return facts;
}

ReportSources::ReportSources(bool eager, std::chrono::milliseconds deadline)
    : deadline_(deadline), eager_(eager) {
  if (!eager) return;
  // The helpers first, in the order a report waits for them, so they run
  // while this process copies the environment.
  StartNames();
  StartDisplay();
  StartQueues();
  StartNetworkSpace();
  Environment();
}

// The views point into the process's own environment strings, so they hold only while the
// environment is not changed.
const std::vector<std::string_view>& ReportSources::Environment() {
  if (!environment_) {
    // Linux allows an empty string amid the others; it is no variable, and
    // the list goes on behind it.
    auto& strings = environment_.emplace();
    for (char** s = environ; s != nullptr && *s != nullptr; ++s)
      if (**s != '\0') strings.emplace_back(*s);
  }
  return *environment_;
}

const std::string& ReportSources::MountInfo() {
  if (!mountInfo_) mountInfo_ = ReadSmallFile("/proc/self/mountinfo").value_or("");
  return *mountInfo_;
}

const std::vector<MountEntry>& ReportSources::Mounts() {
  if (!mounts_) mounts_ = ParseMountInfo(MountInfo());
  return *mounts_;
}

const posix::FolderEnvironment& ReportSources::Folders() {
  if (!folders_) folders_ = posix::FolderEnvironmentOfProcess([this] { return User(); });
  return *folders_;
}

const std::optional<posix::UserEntry>& ReportSources::User() {
  // The outer optional says that the lookup was done, so an empty result is kept too.
  if (!user_) user_ = posix::EffectiveUser();
  return *user_;
}

const std::vector<PortRecord>& ReportSources::LocalPorts() {
  if (!localPorts_) localPorts_ = LocalPrinterPorts("");
  return *localPorts_;
}

const std::vector<InterfaceAddress>& ReportSources::Interfaces() {
  if (!interfaces_) interfaces_ = InterfacesOfMachine();
  return *interfaces_;
}

// Called just before a getter waits for a helper's answer: the ports and interfaces are read in
// that time and cached for later.
void ReportSources::ReadAheadOfWaiting() {
  if (!eager_) return;  // one operation on its own reads only what it asks
  LocalPorts();
  Interfaces();
}

void ReportSources::StartNames() {
  if (namesStarted_) return;
  // Set even when no helper starts, so later calls return at once and Names does the work itself.
  namesStarted_ = true;
  // With a display to ask as well, a German report came about an eighth
  // sooner with ICU in a helper of its own than loaded here; without one,
  // ICU takes longer than the sections before it, and a helper gained
  // nothing.
  const std::string id = IdentityId();
  const Displays displays = DisplaysToAsk();
  if (!eager_ || id.empty() || (!displays.x && !displays.wayland)) return;
  namesHelper_ = std::make_unique<posix::HelperProcess>(
      [id](int fd) { posix::WriteAll(fd, EncodeNames(IcuNames(id))); }, deadline_);
}

// Ends with a value in either case: when no helper ran, or its answer is missing or broken, ICU is
// asked in this process, outside the deadline. An empty id gives names without any fact.
const LocaleNames& ReportSources::Names() {
  if (!names_) {
    StartNames();
    std::optional<LocaleNames> answered;
    if (namesHelper_) {
      ReadAheadOfWaiting();
      if (const auto& answer = namesHelper_->Answer()) answered = DecodeNames(*answer);
      namesHelper_.reset();
    }
    if (!answered) {
      const std::string id = IdentityId();
      answered = id.empty() ? LocaleNames{} : IcuNames(id);
    }
    names_ = std::move(answered);
  }
  return *names_;
}

void ReportSources::StartQueues() {
  if (queuesStarted_) return;
  queuesStarted_ = true;
  if (!CupsServerConceivable()) return;
  queuesHelper_ = std::make_unique<posix::HelperProcess>(
      [](int fd) {
        // A named server out of reach gives no answer, as a silent one.
        const auto queues = CupsQueues();
        if (!queues) throw std::runtime_error("the CUPS server cannot be reached");
        posix::WriteAll(fd, EncodeQueues(*queues));
      },
      deadline_);
}

// Three outcomes: an empty list when no server is conceivable, the queues when the helper
// answered, and no value when its answer is missing or broken. The missing value is cached too, so
// a second call does not wait again.
const std::optional<std::vector<CupsQueue>>& ReportSources::Queues() {
  if (!queues_) {
    StartQueues();
    if (!queuesHelper_) {
      queues_.emplace(std::vector<CupsQueue>());
    } else {
      ReadAheadOfWaiting();
      const auto& answer = queuesHelper_->Answer();
      queues_.emplace(answer ? DecodeQueues(*answer) : std::nullopt);
      queuesHelper_.reset();
    }
  }
  return *queues_;
}

void ReportSources::StartDisplay() {
  if (displayStarted_) return;
  displayStarted_ = true;
  const Displays displays = DisplaysToAsk();
  const bool x = displays.x;
  const bool wayland = displays.wayland;
  if (!x && !wayland) return;
  displayHelper_ = std::make_unique<posix::HelperProcess>(
      [x, wayland](int fd) {
        // Without an X display the facts start empty but present, so the helper answers even when
        // the compositor does not.
        std::optional<DisplayFacts> facts =
            x ? ReadDisplay(/*leaveOpen=*/true) : std::optional(DisplayFacts{});
        // In a Wayland session the compositor knows the screens; an X server
        // beside it (Xwayland) may show them scaled.
        if (wayland) {
          if (const auto outputs = posix::CompositorOutputs()) {
            // When X failed, only a mode from the compositor brings facts into being; outputs
            // without one leave them missing, and the helper throws.
            if (auto mode = posix::ScreenModeOf(*outputs)) {
              if (!facts) facts.emplace();
              facts->mode = mode;
            }
            if (facts) {
              facts->compositorAnswered = true;
              // The compositor's outputs replace those of X; added to them, one screen could be
              // listed twice.
              facts->outputs.clear();
              for (const posix::WaylandOutput& output : *outputs)
                facts->outputs.push_back(posix::OutputFactsOf(output));
            }
          }
        }
        // An X display on another host out of reach gives no answer.
        if (!facts) throw std::runtime_error("the display cannot be reached");
        posix::WriteAll(fd, EncodeDisplay(*facts));
      },
      deadline_);
}

// With no display to ask, the facts are empty but present; no value means that a display was asked
// and gave no usable answer.
const std::optional<DisplayFacts>& ReportSources::Display() {
  if (!display_) {
    StartDisplay();
    if (!displayHelper_) {
      display_.emplace(DisplayFacts{});
    } else {
      ReadAheadOfWaiting();
      const auto& answer = displayHelper_->Answer();
      display_.emplace(answer ? DecodeDisplay(*answer) : std::nullopt);
      displayHelper_.reset();
    }
  }
  return *display_;
}

// A mount's position in networkMounts_ is the index the helper writes on its line, so the list
// must not change once the helper has started.
void ReportSources::StartNetworkSpace() {
  if (spaceStarted_) return;
  spaceStarted_ = true;
  for (const MountEntry& m : Mounts())
    if (IsNetworkFileSystem(m.fsType)) networkMounts_.push_back(m.mountPoint);
  if (networkMounts_.empty()) return;
  spaceHelper_ = std::make_unique<posix::HelperProcess>(
      [mounts = networkMounts_](int fd) { ProbeSpaces(fd, mounts); }, deadline_);
}

std::optional<VolumeSpace> ReportSources::NetworkSpace(const std::string& mountPoint) {
  StartNetworkSpace();
  if (!spaces_) {
    auto& spaces = spaces_.emplace(networkMounts_.size());
    if (spaceHelper_) {
      // The mounts that answered by the deadline; the others are not ready.
      std::string_view received = spaceHelper_->Received();
      while (!received.empty()) {
        const auto end = received.find('\n');
        // A last line without its newline may be cut within a number, so it is left out.
        if (end == std::string_view::npos) break;
        const std::string line(received.substr(0, end));
        received.remove_prefix(end + 1);
        std::size_t index = 0;
        double total = 0;
        double free = 0;
        // "1 1000 250" fills slot 1; "2 -" yields a single number, so slot 2 stays empty.
        if (std::sscanf(line.c_str(), "%zu %lg %lg", &index, &total, &free) == 3 &&
            index < spaces.size())
          spaces[index] = VolumeSpace{total, free};
      }
      spaceHelper_.reset();
    }
  }
  // A folder that is no network mount and a mount that gave no figures both end without a value.
  // Of two entries with the same mount point the first counts.
  for (std::size_t i = 0; i < networkMounts_.size(); ++i)
    if (networkMounts_[i] == mountPoint) return (*spaces_)[i];
  return std::nullopt;
}

}  // namespace veyrant::lx
