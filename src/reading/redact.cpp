#include "reading/redact.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <iterator>
#include <map>
#include <unordered_map>
#include <unordered_set>

#include "rules/labels.h"
#include "rules/quantities.h"
#include "rules/secrets.h"
#include "run/sections.h"

namespace veyrant {

namespace {

bool IsAlnum(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool SameLetters(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return Lower(x) == Lower(y); });
}

// Names every machine has: hiding them hides nothing and would only blur
// the report (a user "root" would eat "chroot").
constexpr std::array<std::string_view, 9> kCommonValues = {
    "root",        "administrator", "guest", "nobody", "localhost", "localhost.localdomain",
    "localdomain", "workgroup",     "(none)"};

// Whether the text next to a match, on one side, lets it stand alone.
bool FreeSide(std::string_view text, std::size_t at, bool before, const Redaction& r) {
  if (before ? at == 0 : at >= text.size()) return true;
  const char next = before ? text[at - 1] : text[at];
  if (r.rule != MatchRule::Number) {
    // A value that begins or ends in a separator is bounded by it.
    const char edge = before ? r.value.front() : r.value.back();
    return !IsAlnum(next) || !IsAlnum(edge);
  }
  if (IsAlnum(next)) return false;
  // 10.0.0.1 is not part of 10.0.0.10 nor of 1.10.0.0.1, but stands alone
  // in 10.0.0.1:631; an IPv6 address is not part of a longer one.
  const bool ipv6 = r.value.find(':') != std::string::npos;
  if (next != '.' && !(next == ':' && ipv6)) return true;
  if (before ? at < 2 : at + 1 >= text.size()) return true;
  const char beyond = before ? text[at - 2] : text[at + 1];
  return next == '.' ? !IsDigit(beyond) : !IsHexDigit(beyond);
}

// The length of the scheme that starts at text[at] and ends in "://", or 0.
// Schemes are short; looking no further keeps the scan linear.
std::size_t SchemeLength(std::string_view text, std::size_t at) {
  constexpr std::size_t kLongestScheme = 32;
  const auto isAlpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  if (!isAlpha(text[at])) return 0;
  std::size_t end = at + 1;
  while (end < text.size() && end - at <= kLongestScheme &&
         (IsAlnum(text[end]) || text[end] == '+' || text[end] == '-' || text[end] == '.'))
    ++end;
  return text.substr(end).starts_with("://") ? end - at : 0;
}

// A part of a line's data that no value replaces: it stands as it is, or
// for the placeholder given.
struct Span {
  std::size_t at = 0;
  std::size_t length = 0;
  const std::string* placeholder = nullptr;
};

// All values in one trie of their lower-case letters, so the text is read
// once whatever the number of values. At each place the longest value that
// stands there as a whole token wins (a value over a Keep text of the same
// length), so a placeholder is never broken by a shorter value.
class Replacer {
public:
  explicit Replacer(const std::vector<Redaction>& redactions) : redactions_(redactions) {
    nodes_.emplace_back();
    // Keep texts first, so that a value of the same letters takes their place.
    for (const bool keep : {true, false}) {
      for (std::size_t i = 0; i < redactions.size(); ++i) {
        const Redaction& r = redactions[i];
        if (r.value.empty() || (r.rule == MatchRule::Keep) != keep) continue;
        uint32_t node = 0;
        for (const char c : r.value) node = Child(node, Lower(c));
        int32_t& entry = nodes_[node].entry;
        if (entry < 0 || redactions_[static_cast<std::size_t>(entry)].rule == MatchRule::Keep)
          entry = static_cast<int32_t>(i);
      }
    }
  }

  // Replaces the values in text, but not inside the spans, which stand for
  // themselves or for their placeholder; they are in order and apart.
  void Apply(std::string_view text, std::string& out, const std::vector<Span>& spans = {}) const {
    std::size_t next = 0;  // the first span not yet reached
    for (std::size_t at = 0; at < text.size();) {
      if (next < spans.size() && spans[next].at == at) {
        const Span& span = spans[next++];
        out.append(span.placeholder != nullptr ? std::string_view(*span.placeholder)
                                               : text.substr(at, span.length));
        at += span.length;
        continue;
      }
      // No value reaches into a span.
      const std::size_t limit = next < spans.size() ? spans[next].at : text.size();
      const bool canStart = at == 0 || !IsAlnum(text[at - 1]) || !IsAlnum(text[at]);
      // A URI's scheme names software ("lpd://"), whatever a printer is called.
      if (const std::size_t scheme = SchemeLength(text, at);
          canStart && scheme > 0 && at + scheme <= limit) {
        out.append(text.substr(at, scheme));
        at += scheme;
        continue;
      }
      std::size_t length = 0;
      const Redaction* found = nullptr;
      uint32_t node = 0;
      for (std::size_t k = at; canStart && k < limit; ++k) {
        const auto edge = edges_.find(Key(node, Lower(text[k])));
        if (edge == edges_.end()) break;
        node = edge->second;
        if (nodes_[node].entry < 0) continue;
        const Redaction& r = redactions_[static_cast<std::size_t>(nodes_[node].entry)];
        if (FreeSide(text, at, true, r) && FreeSide(text, k + 1, false, r)) {
          found = &r;
          length = k + 1 - at;
        }
      }
      if (found == nullptr) {
        out += text[at++];
        continue;
      }
      if (found->rule == MatchRule::Keep) {
        out.append(text.substr(at, length));
      } else {
        out.append(found->placeholder);
      }
      at += length;
    }
  }

  // Whether Apply would change the text.
  bool Changes(std::string_view text) const {
    std::string out;
    Apply(text, out);
    return out != text;
  }

private:
  struct Node {
    int32_t entry = -1;  // the redaction whose value ends here
  };

  static uint64_t Key(uint32_t node, char c) {
    return (static_cast<uint64_t>(node) << 8) | static_cast<unsigned char>(c);
  }

  uint32_t Child(uint32_t node, char c) {
    const auto [edge, added] =
        edges_.try_emplace(Key(node, c), static_cast<uint32_t>(nodes_.size()));
    if (added) nodes_.emplace_back();
    return edge->second;
  }

  const std::vector<Redaction>& redactions_;
  std::vector<Node> nodes_;
  std::unordered_map<uint64_t, uint32_t> edges_;
};

// The user part of a home folder: its last path component.
std::string LastComponent(std::string_view path) {
  while (!path.empty() && (path.back() == '/' || path.back() == '\\')) path.remove_suffix(1);
  const std::size_t slash = path.find_last_of("/\\");
  return std::string(slash == path.npos ? path : path.substr(slash + 1));
}

// The 8.3 forms Windows gives a long folder name (C:\DOCUME~1\HELENE~1.MAR):
// they leak the user's name in every temporary path.
std::vector<std::string> ShortNames(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  std::string base;
  std::string extension;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    if (c == ' ' || (c == '.' && i != dot)) continue;
    if (dot != name.npos && i > dot) {
      if (extension.size() < 3) extension += Upper(c);
    } else if (i != dot) {
      base += Upper(c);
    }
  }
  const std::size_t extensionLength = dot == name.npos ? 0 : name.size() - dot - 1;
  const bool fits = base.size() <= 8 && extensionLength <= 3 && name.find(' ') == name.npos &&
                    std::count(name.begin(), name.end(), '.') <= 1;
  if (fits || base.size() < 2) return {};  // the name is its own short name
  std::vector<std::string> names;
  for (char n = '1'; n <= '4'; ++n) {
    std::string shortName = base.substr(0, 6) + "~" + n;
    if (!extension.empty()) shortName += "." + extension;
    names.push_back(std::move(shortName));
  }
  return names;
}

// A volume serial as Windows shows it elsewhere: 1234-ABCD.
std::string SerialHex(int64_t serial) {
  const auto value = static_cast<uint32_t>(serial);
  constexpr std::string_view kDigits = "0123456789ABCDEF";
  std::string hex;
  for (int shift = 28; shift >= 0; shift -= 4) {
    hex += kDigits[(value >> shift) & 0xF];
    if (shift == 16) hex += '-';
  }
  return hex;
}

bool IsIPv4(std::string_view run) {
  int parts = 0;
  std::size_t start = 0;
  while (start <= run.size()) {
    const std::size_t dot = std::min(run.find('.', start), run.size());
    const std::string_view part = run.substr(start, dot - start);
    if (part.empty() || part.size() > 3 || !std::all_of(part.begin(), part.end(), IsDigit) ||
        std::stoi(std::string(part)) > 255)
      return false;
    ++parts;
    start = dot + 1;
  }
  return parts == 4;
}

bool IsIPv6(std::string_view run) {
  const std::size_t colons = static_cast<std::size_t>(std::count(run.begin(), run.end(), ':'));
  const std::size_t doubles = run.find("::");
  if (colons < 2 || colons > 7) return false;
  if (doubles == run.npos ? colons != 7 : run.find("::", doubles + 1) != run.npos) return false;
  int groups = 0;
  std::size_t start = 0;
  while (start <= run.size()) {
    const std::size_t colon = std::min(run.find(':', start), run.size());
    const std::size_t length = colon - start;
    if (length > 4) return false;
    if (length > 0) ++groups;
    start = colon + 1;
  }
  return groups >= 2;
}

// Addresses that say nothing about the machine: loopback, "any", broadcast
// and netmask forms.
bool IsPlainAddress(std::string_view ip) {
  return ip.starts_with("127.") || ip.starts_with("0.") || ip.starts_with("255.");
}

constexpr std::size_t kLongestValue = 256;

std::string LowerCase(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = Lower(c);
  return lower;
}

class ValueList {
public:
  // Adds a value under a placeholder named after its kind: the first value
  // of a kind gets "<kind>", later ones "<kind-2>"; numbered kinds always
  // get "<kind-N>". Returns the placeholder, or empty when the value is
  // skipped or already known.
  std::string Add(std::string_view kind, std::string_view value, bool numbered = false,
                  MatchRule rule = MatchRule::Token) {
    const std::size_t first = value.find_first_not_of(' ');
    if (first == value.npos) return {};
    value = value.substr(first, value.find_last_not_of(' ') - first + 1);
    if (value.size() < 2) return {};  // one letter identifies nothing and is everywhere
    // No name is that long (host names end at 255, user and queue names
    // before); the limit bounds the work at each place of the text.
    if (value.size() > kLongestValue) return {};
    for (const std::string_view common : kCommonValues)
      if (SameLetters(value, common)) return {};
    if (!known_.insert(LowerCase(value)).second) return {};
    const int n = ++counts_[std::string(kind)];
    std::string placeholder = "<" + std::string(kind);
    if (numbered || n > 1) placeholder += "-" + std::to_string(n);
    placeholder += ">";
    list_.push_back({std::string(value), placeholder, rule});
    return placeholder;
  }
  // Another spelling of a value already added, under its placeholder.
  void Alias(std::string_view value, const std::string& placeholder) {
    if (!placeholder.empty() && value.size() <= kLongestValue &&
        known_.insert(LowerCase(value)).second)
      list_.push_back({std::string(value), placeholder});
  }
  // A user's name and the short names derived from it.
  void AddUser(std::string_view kind, std::string_view value) {
    const std::string placeholder = Add(kind, value);
    for (const std::string& shortName : ShortNames(value)) Alias(shortName, placeholder);
  }
  // Text that describes software, left alone wherever it stands.
  void Keep(std::string_view text) {
    if (text.size() > kLongestValue || std::none_of(text.begin(), text.end(), IsAlnum) ||
        !kept_.insert(LowerCase(text)).second)
      return;
    keeps_.push_back({std::string(text), {}, MatchRule::Keep});
  }

  std::vector<Redaction> Take() {
    list_.insert(list_.end(), std::make_move_iterator(keeps_.begin()),
                 std::make_move_iterator(keeps_.end()));
    return std::move(list_);
  }

private:
  std::vector<Redaction> list_;
  std::vector<Redaction> keeps_;
  std::unordered_set<std::string> known_;
  std::unordered_set<std::string> kept_;
  std::map<std::string, int> counts_;
};

// A name that udisks gives a volume without a label: its UUID or serial
// (ext4 and the like 8-4-4-4-12, FAT 1234-ABCD, NTFS 16 hex digits).
bool LooksLikeVolumeId(std::string_view name) {
  std::size_t digits = 0;
  for (const char c : name) {
    if (IsHexDigit(c)) {
      ++digits;
    } else if (c != '-') {
      return false;
    }
  }
  return digits >= 8 && name.front() != '-' && name.back() != '-';
}

// The last folder of /media/<user>/<name> and /run/media/<user>/<name>.
std::string_view MediaVolumeName(std::string_view mountPoint) {
  if (mountPoint.ends_with(':')) mountPoint.remove_suffix(1);
  for (const std::string_view root : {"/media/", "/run/media/"}) {
    if (!mountPoint.starts_with(root)) continue;
    const std::string_view rest = mountPoint.substr(root.size());
    const std::size_t slash = rest.find('/');
    if (slash == rest.npos || slash == 0) return {};
    const std::string_view name = rest.substr(slash + 1);
    return name.find('/') == name.npos ? name : std::string_view();
  }
  return {};
}

// Whether a UUID (8-4-4-4-12 hex digits) starts at text[at].
bool UuidAt(std::string_view text, std::size_t at) {
  constexpr std::string_view kShape = "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx";
  if (text.size() - at < kShape.size()) return false;
  for (std::size_t i = 0; i < kShape.size(); ++i)
    if (kShape[i] == '-' ? text[at + i] != '-' : !IsHexDigit(text[at + i])) return false;
  return at + kShape.size() == text.size() || !IsAlnum(text[at + kShape.size()]);
}

// Every UUID that names a folder in a path, or stands inside one's name
// (\\?\Volume{...}): a volume's, whatever folder it is mounted on.
void AddPathUuids(ValueList& values, std::string_view text) {
  constexpr std::size_t kUuidLength = 36;
  for (std::size_t at = 1; at < text.size(); ++at) {
    const char before = text[at - 1];
    if ((before == '/' || before == '\\' || before == '{') && UuidAt(text, at))
      values.Add("volume", text.substr(at, kUuidLength), true);
  }
}

// The host of a device URI (ipp://host:631/..., lpd://host/queue), without
// user and port; empty when it has none or it is an address.
std::string_view UriHost(std::string_view uri) {
  const std::size_t scheme = uri.find("://");
  if (scheme == uri.npos) return {};
  std::string_view authority = uri.substr(scheme + 3);
  authority = authority.substr(0, authority.find_first_of("/?#"));
  if (const std::size_t at = authority.rfind('@'); at != authority.npos)
    authority.remove_prefix(at + 1);
  if (authority.starts_with('[')) return {};  // an IPv6 address, hidden as one
  const std::string_view host = authority.substr(0, authority.find(':'));
  return IsIPv4(host) ? std::string_view() : host;
}
// Every IPv4 and IPv6 address standing in the text, in the order found.
void AddAddresses(ValueList& values, std::string_view text) {
  const auto scan = [&](bool (*inRun)(char), bool (*isAddress)(std::string_view)) {
    for (std::size_t i = 0; i < text.size();) {
      if (!inRun(text[i])) {
        ++i;
        continue;
      }
      std::size_t end = i;
      while (end < text.size() && inRun(text[end])) ++end;
      std::string_view run = text.substr(i, end - i);
      while (run.ends_with('.')) run.remove_suffix(1);  // the end of a sentence
      const std::size_t after = i + run.size();
      // ::ffff:10.0.0.1 is left to the IPv4 scan.
      const bool alone =
          (i == 0 || !IsAlnum(text[i - 1])) &&
          (after >= text.size() || (!IsAlnum(text[after]) && (inRun('.') || text[after] != '.')));
      if (alone && isAddress(run) && !IsPlainAddress(run))
        values.Add("ip", run, true, MatchRule::Number);
      i = end;
    }
  };
  scan([](char c) { return IsDigit(c) || c == '.'; }, IsIPv4);
  scan([](char c) { return IsHexDigit(c) || c == ':'; }, IsIPv6);
}

// The value of the first line with this section and label.
std::string_view ValueOf(const ReportDocument& document, std::string_view section,
                         std::string_view label) {
  for (const ReportLine& line : document.lines)
    if (line.kind == LineKind::Value && line.section == section && line.label == label)
      return line.Value();
  return {};
}

// The names of [General], [Network] and [Directories].
void AddMachineNames(ValueList& values, const ReportDocument& document) {
  const auto valueOf = [&](std::string_view section, std::string_view label) {
    return ValueOf(document, section, label);
  };
  values.Add("computer", valueOf(labels::kGeneral, labels::kComputerName));
  values.AddUser("user", valueOf(labels::kGeneral, labels::kUserName));
  const std::string_view host = valueOf(labels::kNetwork, labels::kIpHostName);
  values.Add("host", host);
  if (const std::size_t dot = host.find('.'); dot != host.npos) {
    values.Add("host", host.substr(0, dot));
    values.Add("dns-domain", host.substr(dot + 1));
  }
  values.AddUser("net-user", valueOf(labels::kNetwork, labels::kNetUserName));
  values.Add("domain", valueOf(labels::kNetwork, labels::kUserDomain));
  std::string_view server = valueOf(labels::kNetwork, labels::kLogonServer);
  while (server.starts_with('\\')) server.remove_prefix(1);
  values.Add("logon-server", server);
  AddAddresses(values, valueOf(labels::kNetwork, labels::kIpAddress));
  values.AddUser("home-user",
                 LastComponent(valueOf(labels::kDirectories, labels::kUserProfileDirectory)));
}

// The names the environment's variables hold.
void AddEnvironmentNames(ValueList& values, const ReportDocument& document) {
  struct Variable {
    std::string_view name;
    std::string_view kind;
  };
  constexpr std::array<Variable, 11> kVariables = {{{"COMPUTERNAME", "computer"},
                                                    {"HOSTNAME", "computer"},
                                                    {"USER", "user"},
                                                    {"USERNAME", "user"},
                                                    {"LOGNAME", "user"},
                                                    {"SUDO_USER", "user"},
                                                    {"USERDOMAIN", "domain"},
                                                    {"USERDNSDOMAIN", "dns-domain"},
                                                    {"LOGONSERVER", "logon-server"},
                                                    {"HOME", "home-user"},
                                                    {"USERPROFILE", "home-user"}}};
  for (const ReportLine& line : document.lines) {
    if (line.section != labels::kEnvironment || line.kind != LineKind::Bare) continue;
    const std::string_view name = line.Body().substr(0, line.Body().find('='));
    for (const Variable& v : kVariables) {
      if (!SameLetters(name, v.name)) continue;
      std::string_view value = line.Data();
      while (v.kind == "logon-server" && value.starts_with('\\')) value.remove_prefix(1);
      if (v.kind == "home-user") {
        values.AddUser(v.kind, LastComponent(value));
      } else if (v.kind == "user") {
        values.AddUser(v.kind, value);
      } else {
        values.Add(v.kind, value);
      }
    }
  }
}

// Printer queues, and volume serial numbers in decimal and in hex.
void AddQueuesAndSerials(ValueList& values, const ReportDocument& document) {
  for (const ReportLine& line : document.lines) {
    if (line.kind != LineKind::Value) continue;
    if (line.section == labels::kPrinters && line.label.starts_with(labels::kPrinterPrefix)) {
      std::string_view queue = line.Value();
      if (const std::size_t driver = queue.rfind("  (");
          driver != queue.npos && queue.ends_with(')'))
        queue = queue.substr(0, driver);
      values.Add("printer", queue, true);
    } else if (line.label == labels::kFileSerialNumber) {
      std::string_view digits = line.Value();
      if (digits.starts_with('-')) digits.remove_prefix(1);
      // Serials of a few digits are not worth hiding and would hit other numbers.
      if (digits.size() < 4 || !std::all_of(digits.begin(), digits.end(), IsDigit)) continue;
      const std::string placeholder = values.Add("serial", digits, true, MatchRule::Number);
      int64_t serial = 0;
      const std::string_view text = line.Value();
      if (std::from_chars(text.data(), text.data() + text.size(), serial).ec == std::errc())
        values.Alias(SerialHex(serial), placeholder);
    }
  }
}

// Volumes mounted under their UUID, and the hosts of printers' ports.
void AddVolumesAndPrinterHosts(ValueList& values, const ReportDocument& document) {
  for (const ReportLine& line : document.lines) {
    if (line.kind == LineKind::Block && line.section == labels::kDrives) {
      // A volume without a label is mounted under its UUID, which names it
      // as well as its serial does.
      const std::string_view name = MediaVolumeName(line.Data());
      if (LooksLikeVolumeId(name)) values.Add("volume", name, true);
      AddPathUuids(values, line.Data());
    } else if (line.section == labels::kPorts && line.kind == LineKind::Bare) {
      const std::string_view port = line.Body().substr(0, line.Body().find('\t'));
      values.Add("printer-host", UriHost(port), true);
    }
  }
}

// The details' hardware identities: the disks' and the machine's serial
// numbers, the machine's UUID and its asset tag.
void AddHardwareIdentities(ValueList& values, const ReportDocument& document) {
  struct Identity {
    std::string_view section;
    std::string_view label;
    std::string_view kind;
  };
  constexpr Identity kIdentities[] = {
      {labels::kDisks, labels::kSerial, "disk-serial"},
      {labels::kMachine, labels::kSerialNumber, "machine-serial"},
      {labels::kMachine, labels::kUuid, "machine-uuid"},
      {labels::kMachine, labels::kAssetTag, "asset-tag"},
  };
  for (const ReportLine& line : document.lines) {
    if (line.kind != LineKind::Value) continue;
    for (const Identity& identity : kIdentities)
      if (line.section == identity.section && line.label == identity.label)
        values.Add(identity.kind, line.Value(), identity.kind == "disk-serial");
  }
}

// Every identifying value of one report, and its software texts, into values.
void AddIdentifyingValues(ValueList& values, const ReportDocument& document) {
  AddMachineNames(values, document);
  AddHardwareIdentities(values, document);
  AddEnvironmentNames(values, document);
  AddQueuesAndSerials(values, document);
  AddVolumesAndPrinterHosts(values, document);
  for (const ReportLine& line : document.lines) {
    AddAddresses(values, line.Data());
    AddPathUuids(values, line.Data());
  }
  for (const ReportLine& line : document.lines)
    if (DescribesSoftware(line)) values.Keep(line.Data());
}

// ---- the report's own words ----

bool AllDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), IsDigit);
}

// "15 890 Mb", " 467 924 Mb".
bool IsAmount(std::string_view value) {
  constexpr std::string_view kUnit = " Mb";
  if (!value.ends_with(kUnit)) return false;
  value.remove_suffix(kUnit.size());
  if (value.starts_with('-')) value.remove_prefix(1);
  return std::any_of(value.begin(), value.end(), IsDigit) &&
         std::all_of(value.begin(), value.end(), [](char c) { return IsDigit(c) || c == ' '; });
}

// "1920x1080", "52:14:07", "80%": numbers between the program's marks.
bool IsNumbers(std::string_view value, char mark, int marks) {
  int seen = 0;
  for (std::size_t at = 0; at <= value.size(); ++seen) {
    const std::size_t end = std::min(value.find(mark, at), value.size());
    if (!AllDigits(value.substr(at, end - at))) return false;
    at = end + 1;
  }
  return seen == marks + 1;
}

// A value line whose whole value the program writes: a fixed text, or
// numbers in its own layout.
// The details' values that Veyrant writes itself: their sizes, measures and
// shares, and the words of their fixed choices.
bool IsDetailsProgramValue(std::string_view section, std::string_view label,
                           std::string_view value) {
  using namespace labels;
  const Section* row = FindSection(section);
  if (row == nullptr || !row->details) return false;
  switch (KindOfValue(section, label)) {
    case ValueKind::Size:
      return SizeBytes(value).has_value();
    case ValueKind::Cache:
      return ParseCacheText(value).has_value();
    case ValueKind::Quantity:
      return ParseQuantity(value).has_value();
    case ValueKind::Percent:
      return value.ends_with('%') && AllDigits(value.substr(0, value.size() - 1));
    case ValueKind::Number:
      return AllDigits(value);
    case ValueKind::YesNo:
      return value == "Yes" || value == "No";
    default:
      break;
  }
  struct Choice {
    std::string_view section, label;
  };
  static constexpr Choice kChoices[] = {{kProcessor, kVirtualization},
                                        {kGraphics, kDisplayServer},
                                        {kGraphics, kResolution},
                                        {kDisks, kKind},
                                        {kBattery, kState},
                                        {kBattery, kPowerAdapter},
                                        {kMachine, kBootMode},
                                        {kMachine, kVirtualMachine},
                                        {kMachine, kContainer},
                                        {kMachine, kWine},
                                        {kSession, kSessionType}};
  return std::any_of(std::begin(kChoices), std::end(kChoices),
                     [&](const Choice& c) { return section == c.section && label == c.label; });
}

bool IsProgramValue(const ReportLine& line) {
  const std::string_view section = line.section;
  const std::string_view label = line.label;
  const std::string_view value = line.Value();
  const auto oneOf = [&](std::initializer_list<std::string_view> texts) {
    return std::find(texts.begin(), texts.end(), value) != texts.end();
  };
  if (section == labels::kSystem && label == "Last boot state")
    return oneOf({"Started in normal mode", "Started in safe mode",
                  "Started in safe mode with network", "Started in unknown operating mode"});
  if (section == labels::kSystem && label == labels::kTimeSinceReboot)
    return IsNumbers(value, ':', 2);
  if (section == "Memory" ||
      (section == labels::kDrives && (label.ends_with(" Space") || label.starts_with("HDD "))))
    return IsAmount(value);
  if (section == "Resources")
    return value.ends_with('%') && AllDigits(value.substr(0, value.size() - 1));
  if (section == labels::kScreen && label == "Resolution") return IsNumbers(value, 'x', 1);
  if (section == labels::kScreen && label == "Bits per pixel") return AllDigits(value);
  if ((section == "Sound" && label.starts_with("Sound ")) ||
      (section == labels::kNetwork && label == "Network present"))
    return oneOf({"Yes", "No"});
  return IsDetailsProgramValue(section, label, value);
}

// "(Write Type)", "(Write Type)(Read Type)".
bool IsPortType(std::string_view text) {
  constexpr std::string_view kTypes[] = {"(Write Type)", "(Read Type)", "(Redirected Type)",
                                         "(Net Attached Type)", "(Unknown Type)"};
  if (text.empty()) return false;
  while (!text.empty()) {
    const auto type = std::find_if(std::begin(kTypes), std::end(kTypes),
                                   [&](std::string_view t) { return text.starts_with(t); });
    if (type == std::end(kTypes)) return false;
    text.remove_prefix(type->size());
  }
  return true;
}

// The parts of a line's data the program wrote: a value of its own, a
// port's type text and the descriptions it gives ports itself, and the
// mark of a hidden secret.
std::vector<Span> ProgramSpans(const ReportLine& line) {
  const std::string_view data = line.Data();
  if (line.kind == LineKind::Value && IsProgramValue(line)) return {{0, data.size()}};
  if (line.kind == LineKind::Bare &&
      ((line.section == labels::kDrives && line.indented && data == "Drive is not ready") ||
       (line.section == labels::kPrinters && data == "Printer is not found")))
    return {{0, data.size()}};
  std::vector<Span> spans;
  if (line.kind == LineKind::Bare && line.section == labels::kPorts) {
    const std::size_t first = data.find('\t');
    const std::size_t last = data.rfind('\t');
    if (first != data.npos && last > first) {
      if (IsPortType(data.substr(last + 1))) spans.push_back({last + 1, data.size() - last - 1});
      const std::string_view description = data.substr(first + 1, last - first - 1);
      for (const std::string_view own :
           {"Serial Port", "Parallel Port", "USB Printer Port", "CUPS queues", "CUPS queue"}) {
        if (description == own || (own.starts_with("CUPS") && description.starts_with(own) &&
                                   description.substr(own.size()).starts_with(' '))) {
          spans.push_back({first + 1, own.size()});
          break;
        }
      }
    }
  }
  for (std::size_t at = data.find(kHidden); at != data.npos; at = data.find(kHidden, at + 1))
    spans.push_back({at, kHidden.size()});
  return spans;
}

// ---- where the report and the system put their own words ----

constexpr std::string_view kPathEnds = ";,\"|<>:";

bool IsSeparator(char c) { return c == '/' || c == '\\'; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// One folder of a path in the text: "C:" or the empty root first, then the
// names between the separators.
struct Folder {
  std::size_t at = 0;
  std::size_t length = 0;
  std::size_t End() const { return at + length; }
};

// The folders of the path that starts at text[at], or none: a path starts
// with a separator, or a drive's letter, colon and separator, where no word
// goes on before it ("TCP/IP" is none). A POSIX path ends at a blank or a
// list's separator, a Windows one (with a backslash or a drive) takes
// blanks ("Program Files") and ends at a list's separator.
std::vector<Folder> PathAt(std::string_view text, std::size_t at) {
  if (at > 0) {
    const char before = text[at - 1];
    if (IsAlnum(before) || IsSeparator(before) || before == '.' || before == '_' || before == '-' ||
        before == '~')
      return {};
  }
  const bool drive = at + 2 < text.size() && IsLetter(text[at]) && text[at + 1] == ':' &&
                     IsSeparator(text[at + 2]);
  if (!drive && !IsSeparator(text[at])) return {};
  const bool windows = drive || text[at] == '\\';
  std::size_t end = at + (drive ? 2 : 0);
  while (end < text.size()) {
    const char c = text[end];
    if (static_cast<unsigned char>(c) < 0x20 || kPathEnds.find(c) != kPathEnds.npos) break;
    if (!windows && (c == ' ' || c == '\'' || c == '=' || c == '(' || c == ')' || c == '[' ||
                     c == ']' || c == '{' || c == '}'))
      break;
    ++end;
  }
  std::vector<Folder> folders{{at, drive ? 2u : 0u}};
  for (std::size_t p = folders.front().End(); p < end;) {
    const std::size_t start = p + 1;  // past the separator
    p = start;
    while (p < end && !IsSeparator(text[p])) ++p;
    folders.push_back({start, p - start});
  }
  return folders;
}

// The folders of a whole path, as texts; empty when the text is no path.
std::vector<std::string_view> FoldersOf(std::string_view path) {
  std::vector<std::string_view> names;
  const std::vector<Folder> folders = PathAt(path, 0);
  if (folders.empty() || folders.back().End() != path.size()) return names;
  for (const Folder& f : folders) names.push_back(path.substr(f.at, f.length));
  return names;
}

// How a folder's name is looked up: in any letter case; the root is one
// key, whatever the drive.
std::string FolderKey(std::string_view name, bool root) {
  return root ? std::string() : LowerCase(name);
}

// The keys one name answers to: itself, and the 8.3 forms Windows gives it
// (C:\DOCUME~1 is C:\Documents and Settings).
std::vector<std::string> FolderKeys(std::string_view name, bool root) {
  std::vector<std::string> keys{FolderKey(name, root)};
  if (!root)
    for (const std::string& shortName : ShortNames(name)) keys.push_back(LowerCase(shortName));
  return keys;
}

// Folders known to be the system's, each with every folder above it.
class FolderTree {
public:
  // Paths from the root ("/usr/bin", "C:\Windows") or below a home
  // (".config", "AppData\Roaming").
  void Add(std::string_view path) {
    std::vector<std::string_view> names = FoldersOf(path);
    if (names.empty()) {
      for (std::size_t at = 0; at <= path.size();) {  // a relative path
        const std::size_t end = std::min(path.find_first_of("/\\", at), path.size());
        names.push_back(path.substr(at, end - at));
        at = end + 1;
      }
      Add(names, false);
    } else {
      Add(names, true);
    }
  }

  void Add(const std::vector<std::string_view>& names, bool fromRoot) {
    uint32_t node = 0;
    for (std::size_t i = 0; i < names.size(); ++i) {
      const bool root = fromRoot && i == 0;
      if (names[i].empty() && !root) return;
      const auto found = edges_.find({node, FolderKey(names[i], root)});
      if (found != edges_.end()) {
        node = found->second;
        continue;
      }
      const uint32_t child = nodes_++;
      for (std::string& key : FolderKeys(names[i], root)) edges_.try_emplace({node, key}, child);
      node = child;
    }
  }

  // How many of the folders, from folders[from] on, are known in a row.
  std::size_t Known(std::string_view text, const std::vector<Folder>& folders, std::size_t from,
                    bool fromRoot) const {
    uint32_t node = 0;
    std::size_t n = 0;
    for (std::size_t i = from; i < folders.size(); ++i, ++n) {
      const Folder& f = folders[i];
      const auto edge =
          edges_.find({node, FolderKey(text.substr(f.at, f.length), fromRoot && i == 0)});
      if (edge == edges_.end()) break;
      node = edge->second;
    }
    return n;
  }

private:
  uint32_t nodes_ = 1;
  std::map<std::pair<uint32_t, std::string>, uint32_t> edges_;
};

// Folders of every POSIX system and of Windows, which hold no one's name
// whatever a machine or its user is called.
constexpr std::string_view kSystemFolders[] = {"/bin",
                                               "/boot",
                                               "/dev",
                                               "/etc",
                                               "/home",
                                               "/lib",
                                               "/lib32",
                                               "/lib64",
                                               "/media",
                                               "/mnt",
                                               "/opt",
                                               "/proc",
                                               "/root",
                                               "/run/media",
                                               "/run/user",
                                               "/sbin",
                                               "/snap/bin",
                                               "/srv",
                                               "/sys",
                                               "/tmp",
                                               "/usr/bin",
                                               "/usr/games",
                                               "/usr/include",
                                               "/usr/lib",
                                               "/usr/libexec",
                                               "/usr/local/bin",
                                               "/usr/local/games",
                                               "/usr/local/include",
                                               "/usr/local/lib",
                                               "/usr/local/sbin",
                                               "/usr/local/share/fonts",
                                               "/usr/sbin",
                                               "/usr/share/fonts",
                                               "/usr/src",
                                               "/var/cache",
                                               "/var/lib",
                                               "/var/log",
                                               "/var/mail",
                                               "/var/spool/mail",
                                               "/var/tmp",
                                               "C:\\Documents and Settings\\All Users",
                                               "C:\\Documents and Settings\\Default User",
                                               "C:\\Program Files (x86)\\Common Files",
                                               "C:\\Program Files\\Common Files",
                                               "C:\\ProgramData",
                                               "C:\\Users\\All Users",
                                               "C:\\Users\\Default",
                                               "C:\\Users\\Public",
                                               "C:\\Windows\\Fonts",
                                               "C:\\Windows\\System32",
                                               "C:\\Windows\\SysWOW64",
                                               "C:\\Windows\\Temp"};
constexpr std::string_view kHomeFolders[] = {
    ".cache",
    ".config/autostart",
    ".config/menus",
    ".local/bin",
    ".local/lib",
    ".local/share/applications",
    ".local/share/fonts",
    ".local/state",
    "AppData\\Local\\Temp",
    "AppData\\LocalLow",
    "AppData\\Roaming\\Microsoft\\Windows\\Recent",
    "AppData\\Roaming\\Microsoft\\Windows\\SendTo",
    "AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Startup",
    "AppData\\Roaming\\Microsoft\\Windows\\Templates",
    "Application Data",
    "Desktop",
    "Documents",
    "Favorites",
    "Local Settings\\Application Data",
    "Local Settings\\Temp",
    "My Documents",
    "Recent",
    "SendTo",
    "Start Menu\\Programs\\Startup",
    "Temp",
    "Templates"};
constexpr std::string_view kTreeFolders[] = {"bin",     "include", "lib",  "lib64",
                                             "libexec", "sbin",    "share"};

// A home folder: the folders above it, and its last one, which is named
// after its user.
struct Home {
  std::vector<std::vector<std::string>> keys;  // of each folder, from the root
  const std::string* placeholder = nullptr;    // of the user's name
};

// Where the report's own words and the system's folders stand in a line,
// and where a home folder names its user.
class OwnWords {
public:
  OwnWords(const std::vector<const ReportDocument*>& documents,
           const std::vector<Redaction>& redactions, const Replacer& replacer)
      : replacer_(replacer) {
    for (const std::string_view path : kSystemFolders) system_.Add(path);
    for (const std::string_view path : kHomeFolders) homeFolders_.Add(path);
    for (const ReportDocument* document : documents) AddHomes(*document, redactions);
    for (const ReportDocument* document : documents) AddFolders(*document);
  }

  // The spans of the line's data that no value replaces, in order.
  std::vector<Span> SpansOf(const ReportLine& line) const {
    std::vector<Span> spans = ProgramSpans(line);
    const std::string_view data = line.Data();
    for (std::size_t at = 0; at < data.size();) {
      const std::vector<Folder> folders = PathAt(data, at);
      if (folders.empty()) {
        ++at;
        continue;
      }
      AddPathSpans(data, folders, spans);
      at = std::max(at + 1, folders.back().End());
    }
    std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.at < b.at; });
    std::vector<Span> apart;
    for (const Span& span : spans)
      if (apart.empty() || span.at >= apart.back().at + apart.back().length) apart.push_back(span);
    return apart;
  }

private:
  // The home folders the report names: the profile, HOME and USERPROFILE,
  // when the value list hides their last folder.
  void AddHomes(const ReportDocument& document, const std::vector<Redaction>& redactions) {
    std::vector<std::string_view> paths;
    for (const ReportLine& line : document.lines) {
      if (line.kind == LineKind::Value && line.section == labels::kDirectories &&
          line.label == labels::kUserProfileDirectory)
        paths.push_back(line.Value());
      if (line.kind == LineKind::Bare && line.section == labels::kEnvironment) {
        const std::string_view name = line.Body().substr(0, line.Body().find('='));
        if (SameLetters(name, "HOME") || SameLetters(name, "USERPROFILE"))
          paths.push_back(line.Data());
      }
    }
    for (std::string_view path : paths) {
      while (path.size() > 1 && IsSeparator(path.back())) path.remove_suffix(1);
      std::vector<std::string_view> names = FoldersOf(path);
      if (names.size() < 2 || names.back().empty()) continue;
      const auto value =
          std::find_if(redactions.begin(), redactions.end(), [&](const Redaction& r) {
            return r.rule != MatchRule::Keep && SameLetters(r.value, names.back());
          });
      if (value == redactions.end()) continue;  // a name every machine has
      Home home{{}, &value->placeholder};
      for (std::size_t i = 0; i < names.size(); ++i)
        home.keys.push_back(FolderKeys(names[i], i == 0));
      homes_.push_back(std::move(home));
      // The folders above a home are the system's, up to one that holds a name.
      names.pop_back();
      AddClean(names, system_, true);
    }
  }

  // The report's folders, above and below the homes: up to the first
  // folder that holds a name, and the software's whole.
  void AddFolders(const ReportDocument& document) {
    for (const ReportLine& line : document.lines) {
      if (line.kind != LineKind::Value || line.section != labels::kDirectories) continue;
      const std::string_view path = line.Value();
      const std::vector<std::string_view> names = FoldersOf(path);
      if (names.empty()) continue;
      if (DescribesSoftware(line)) {
        system_.Add(names, true);
        continue;
      }
      if (const Home* home = HomeOf(path, PathAt(path, 0)); home != nullptr) {
        AddClean({names.begin() + static_cast<std::ptrdiff_t>(home->keys.size()), names.end()},
                 homeFolders_, false);
      } else {
        AddClean(names, system_, true);
      }
    }
  }

  void AddClean(std::vector<std::string_view> names, FolderTree& tree, bool fromRoot) {
    const auto named = std::find_if(names.begin() + (fromRoot ? 1 : 0), names.end(),
                                    [&](std::string_view n) { return replacer_.Changes(n); });
    names.erase(named, names.end());
    if (!names.empty()) tree.Add(names, fromRoot);
  }

  // The home a path starts with, if any.
  const Home* HomeOf(std::string_view text, const std::vector<Folder>& folders) const {
    for (const Home& home : homes_) {
      if (folders.size() < home.keys.size()) continue;
      bool same = true;
      for (std::size_t i = 0; same && i < home.keys.size(); ++i) {
        const std::string key = FolderKey(text.substr(folders[i].at, folders[i].length), i == 0);
        same = std::find(home.keys[i].begin(), home.keys[i].end(), key) != home.keys[i].end();
      }
      if (same) return &home;
    }
    return nullptr;
  }

  // A path's system folders stand as they are; in a home, its user's name
  // is the user's placeholder, and the home's own folders after it stand.
  void AddPathSpans(std::string_view text, const std::vector<Folder>& folders,
                    std::vector<Span>& spans) const {
    const auto verbatim = [&](std::size_t first, std::size_t count) {
      if (count == 0) return;
      const std::size_t at = folders[first].at;
      spans.push_back({at, folders[first + count - 1].End() - at});
    };
    std::size_t known = system_.Known(text, folders, 0, true);
    const Home* home = HomeOf(text, folders);
    const std::size_t user = home == nullptr ? folders.size() : home->keys.size() - 1;
    known = std::min(known, user);
    if (known > 1) verbatim(0, known);  // more than the root or drive
    std::size_t homeEnd = user;         // past the user's name and the home's own folders
    if (home != nullptr) {
      const Folder& name = folders[user];
      spans.push_back({name.at, name.length, home->placeholder});
      const std::size_t own = homeFolders_.Known(text, folders, user + 1, false);
      verbatim(user + 1, own);
      homeEnd = user + 1 + own;
    }
    // Elsewhere, the names every tree of software uses (/opt/x/bin); not a
    // host's (//share/x, \\bin\x).
    const bool host = folders.size() > 2 && folders[1].length == 0;
    for (std::size_t i = std::max<std::size_t>(known, 1); i < folders.size(); ++i) {
      if ((i >= user && i < homeEnd) || (host && i <= 2)) continue;
      const std::string_view name = text.substr(folders[i].at, folders[i].length);
      if (std::any_of(std::begin(kTreeFolders), std::end(kTreeFolders),
                      [&](std::string_view n) { return SameLetters(name, n); }))
        verbatim(i, 1);
    }
  }

  const Replacer& replacer_;
  FolderTree system_;
  FolderTree homeFolders_;
  std::vector<Home> homes_;
};

}  // namespace

std::vector<Redaction> IdentifyingValues(const ReportDocument& document) {
  ValueList values;
  AddIdentifyingValues(values, document);
  return values.Take();
}

bool DescribesSoftware(const ReportLine& line) {
  struct Label {
    std::string_view section, label;
  };
  static constexpr Label kLabels[] = {
      {labels::kGeneral, labels::kApplication},
      {labels::kSystem, labels::kOperatingSystem},
      {labels::kSystem, labels::kVersion},
      {labels::kDirectories, labels::kWindowsDirectory},
      {labels::kDirectories, labels::kSystemDirectory},
      {labels::kDirectories, labels::kProgramFilesDirectory},
      {labels::kDirectories, labels::kCommonFilesDirectory},
      {labels::kDrives, labels::kDriveType},
      {labels::kDrives, labels::kFileSystemType},
      {labels::kScreen, labels::kDevice},
      // The details' names of hardware and software, which name no one.
      {labels::kProcessor, labels::kModel},
      {labels::kProcessor, labels::kVendor},
      {labels::kGraphics, labels::kVendor},
      {labels::kGraphics, labels::kModel},
      {labels::kGraphics, labels::kDriver},
      {labels::kDisks, labels::kModel},
      {labels::kMachine, labels::kMaker},
      {labels::kMachine, labels::kProduct},
      {labels::kMachine, labels::kFirmwareVendor},
      {labels::kMachine, labels::kFirmwareVersion},
      {labels::kMachine, labels::kFirmwareDate},
      {labels::kMachine, labels::kChassis},
      {labels::kSession, labels::kDesktop},
      {labels::kSession, labels::kWindowManager},
      {labels::kSession, labels::kEdition},
      {labels::kSession, labels::kShell},
  };
  if (line.section == labels::kRegionLocale || line.section == labels::kCpu) return true;
  if (line.section == labels::kEnvironment) {
    // Locale names, and the system's own (OS=Windows_NT).
    const std::string_view name = line.Body().substr(0, line.Body().find('='));
    return name == "LANG" || name == "LANGUAGE" || name.starts_with("LC_") || name == "OS";
  }
  if (line.kind != LineKind::Value) return false;
  return std::any_of(std::begin(kLabels), std::end(kLabels), [&](const Label& l) {
    return line.section == l.section && line.label == l.label;
  });
}

std::string RedactReport(std::string_view reportText, std::string_view namesFrom) {
  const ReportDocument document = ParseReport(std::string(reportText));
  std::vector<const ReportDocument*> documents;
  ReportDocument from;
  if (!namesFrom.empty()) {
    from = ParseReport(std::string(namesFrom));
    documents.push_back(&from);
  }
  documents.push_back(&document);
  ValueList values;
  for (const ReportDocument* d : documents) AddIdentifyingValues(values, *d);
  const std::vector<Redaction> redactions = values.Take();
  const Replacer replacer(redactions);
  const OwnWords ownWords(documents, redactions, replacer);
  std::string out;
  out.reserve(reportText.size());
  for (const ReportLine& line : document.lines) {
    if (DescribesSoftware(line)) {
      out.append(line.text);
    } else {
      out.append(line.text.substr(0, std::min(line.dataAt, line.text.size())));
      replacer.Apply(line.Data(), out, ownWords.SpansOf(line));
    }
    out.append(line.lineEnd);
  }
  return out;
}

}  // namespace veyrant
