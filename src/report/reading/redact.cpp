/*
 * Replaces what identifies a machine or its users in a report with placeholders such as "<user>"
 * or "<ip-2>". RedactReport parses the text, collects the values to hide from the whole document,
 * and only then rewrites the data part of the lines. The values go through a ValueList, which
 * drops short, common and repeated ones and settles placeholder and match rule; the order of
 * collection decides which kind names a value that turns up under several. ReplaceValues applies
 * the longest value first and cuts the text into pieces, so that a placeholder already put in is
 * not searched again.
 */
#include "report/reading/redact.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <map>

#include "report/rules/labels.h"

namespace veyrant {

namespace {

// Counts ASCII only, whatever the locale, and takes negative chars, which std::isalnum does not
// accept.
bool IsAlnum(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Folds the case of ASCII letters only; all other bytes must be equal.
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
  if (r.rule == MatchRule::Anywhere) return true;
  // The edge of a piece counts as free, also where a placeholder stands on the other side, since
  // Split passes one piece at a time.
  if (before ? at == 0 : at >= text.size()) return true;
  const char next = before ? text[at - 1] : text[at];
  if (IsAlnum(next)) return false;
  if (r.rule == MatchRule::Word) return true;
  // 10.0.0.1 is not part of 10.0.0.10 nor of 1.10.0.0.1, but stands alone
  // in 10.0.0.1:631; an IPv6 address is not part of a longer one.
  const bool ipv6 = r.value.find(':') != std::string::npos;
  if (next != '.' && !(next == ':' && ipv6)) return true;
  // A dot or colon with nothing beyond it is punctuation, as in "10.0.0.1." at the end of a
  // sentence.
  if (before ? at < 2 : at + 1 >= text.size()) return true;
  const char beyond = before ? text[at - 2] : text[at + 1];
  return next == '.' ? !IsDigit(beyond) : !IsHexDigit(beyond);
}

// A stretch of the text being rewritten. Once placeholder is set the text is final; otherwise a
// user called "user" would match inside "<user>".
struct Piece {
  std::string text;
  bool placeholder = false;
};

// Appends the piece to out, cut at each match: "/home/anna/x" with the value "anna" gives
// "/home/", the placeholder and "/x". The value must not be empty, because the step past a match
// relies on its length. Empty stretches are not stored.
void Split(const Piece& piece, const Redaction& r, std::vector<Piece>& out) {
  const std::string_view text = piece.text;
  std::size_t from = 0;
  for (std::size_t at = 0; at + r.value.size() <= text.size(); ++at) {
    if (!SameLetters(text.substr(at, r.value.size()), r.value)) continue;
    if (!FreeSide(text, at, true, r) || !FreeSide(text, at + r.value.size(), false, r)) continue;
    if (at > from) out.push_back({std::string(text.substr(from, at - from))});
    out.push_back({r.placeholder, true});
    // One less than the length, as the loop adds the last step; matches therefore cannot overlap.
    at += r.value.size() - 1;
    from = at + 1;
  }
  if (from < text.size()) out.push_back({std::string(text.substr(from))});
}

// The user part of a home folder: its last path component.
std::string LastComponent(std::string_view path) {
  while (!path.empty() && (path.back() == '/' || path.back() == '\\')) path.remove_suffix(1);
  // "/home/anna/" gives "anna". A path of slashes alone is empty by now, and Add skips an empty
  // value.
  const std::size_t slash = path.find_last_of("/\\");
  return std::string(slash == path.npos ? path : path.substr(slash + 1));
}

// The 8.3 forms Windows gives a long folder name (C:\DOCUME~1\HELENE~1.MAR):
// they leak the user's name in every temporary path.
std::vector<std::string> ShortNames(std::string_view name) {
  // Only the last dot starts the extension; earlier dots and all spaces are dropped.
  // "Helene.Martin" gives HELENE and MAR, "John Smith" gives JOHNSMITH and no extension.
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
  // Measured on the name itself, because extension has already been cut to three letters.
  const std::size_t extensionLength = dot == name.npos ? 0 : name.size() - dot - 1;
  const bool fits = base.size() <= 8 && extensionLength <= 3 && name.find(' ') == name.npos &&
                    std::count(name.begin(), name.end(), '.') <= 1;
  if (fits || base.size() < 2) return {};  // the name is its own short name
  std::vector<std::string> names;
  // The number depends on which names the folder already held, so the first four are all listed:
  // JOHNSM~1 to JOHNSM~4.
  for (char n = '1'; n <= '4'; ++n) {
    std::string shortName = base.substr(0, 6) + "~" + n;
    if (!extension.empty()) shortName += "." + extension;
    names.push_back(std::move(shortName));
  }
  return names;
}

// A volume serial as Windows shows it elsewhere: 1234-ABCD.
std::string SerialHex(int64_t serial) {
  // A serial printed as a negative number wraps to its unsigned 32-bit form: -2147483648 becomes
  // 8000-0000.
  const auto value = static_cast<uint32_t>(serial);
  constexpr std::string_view kDigits = "0123456789ABCDEF";
  std::string hex;
  for (int shift = 28; shift >= 0; shift -= 4) {
    hex += kDigits[(value >> shift) & 0xF];
    if (shift == 16) hex += '-';
  }
  return hex;
}

// Expects only digits and dots, as the scan in AddAddresses supplies; stoi would throw on other
// text. The length test comes before stoi and keeps its number small.
bool IsIPv4(std::string_view run) {
  int parts = 0;
  std::size_t start = 0;
  // The <= lets a trailing dot produce an empty last part, which is refused.
  while (start <= run.size()) {
    const std::size_t dot = std::min(run.find('.', start), run.size());
    const std::string_view part = run.substr(start, dot - start);
    if (part.empty() || part.size() > 3 || std::stoi(std::string(part)) > 255) return false;
    ++parts;
    start = dot + 1;
  }
  return parts == 4;
}

bool IsIPv6(std::string_view run) {
  const std::size_t colons = static_cast<std::size_t>(std::count(run.begin(), run.end(), ':'));
  const std::size_t doubles = run.find("::");
  if (colons < 2 || colons > 7) return false;
  // Without "::" all eight groups must be there, which keeps out times such as 12:34:56. A second
  // "::" is refused, and so is ":::", since the search resumes one character on.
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
  // Leaves "::" and the loopback "::1" alone, which have fewer than two groups.
  return groups >= 2;
}

// Addresses that say nothing about the machine: loopback, "any", broadcast
// and netmask forms.
bool IsPlainAddress(std::string_view ip) {
  return ip.starts_with("127.") || ip.starts_with("0.") || ip.starts_with("255.");
}

// Collects the values to hide, each once regardless of case. The first kind to add a value keeps
// it, so callers add the kind they prefer first.
class ValueList {
public:
  // Adds a value under a placeholder named after its kind: the first value
  // of a kind gets "<kind>", later ones "<kind-2>"; numbered kinds always
  // get "<kind-N>". Returns the placeholder, or empty when the value is
  // skipped or already known.
  std::string Add(std::string_view kind, std::string_view value, bool numbered = false,
                  MatchRule rule = MatchRule::Anywhere) {
    const std::size_t first = value.find_first_not_of(' ');
    if (first == value.npos) return {};
    // Spaces around the value are cut off before the length and duplicate tests, so padding
    // changes neither.
    value = value.substr(first, value.find_last_not_of(' ') - first + 1);
    if (value.size() < 2) return {};  // one letter identifies nothing and is everywhere
    for (const std::string_view common : kCommonValues)
      if (SameLetters(value, common)) return {};
    if (Known(value)) return {};
    // Counted only after the tests above, so skipped values leave no gaps in the numbering.
    const int n = ++counts_[std::string(kind)];
    std::string placeholder = "<" + std::string(kind);
    if (numbered || n > 1) placeholder += "-" + std::to_string(n);
    placeholder += ">";
    // Two or three letters turn up inside ordinary words, so such a value must stand as a word of
    // its own.
    if (rule == MatchRule::Anywhere && value.size() < 4) rule = MatchRule::Word;
    list_.push_back({std::string(value), placeholder, rule});
    return placeholder;
  }
  // Another spelling of a value already added, under its placeholder.
  void Alias(std::string_view value, const std::string& placeholder) {
    // An empty placeholder means that Add skipped the value, and its other spellings are then left
    // out too.
    if (!placeholder.empty() && !Known(value)) list_.push_back({std::string(value), placeholder});
  }
  // A user's name and the short names derived from it.
  void AddUser(std::string_view kind, std::string_view value) {
    const std::string placeholder = Add(kind, value);
    for (const std::string& shortName : ShortNames(value)) Alias(shortName, placeholder);
  }

  // Moves the list out, so it must be the last call on the object.
  std::vector<Redaction> Take() { return std::move(list_); }

private:
  bool Known(std::string_view value) const {
    return std::any_of(list_.begin(), list_.end(),
                       [&](const Redaction& r) { return SameLetters(r.value, value); });
  }

  std::vector<Redaction> list_;
  std::map<std::string, int> counts_;
};

// Every IPv4 and IPv6 address standing in the text, in the order found.
void AddAddresses(ValueList& values, std::string_view text) {
  // Cuts the text into the longest runs of characters that inRun accepts and tests each run as a
  // whole, so that part of a longer number is not taken for an address.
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
      // Resumes at end, not after, because the trimmed dots belong to the run just read.
      i = end;
    }
  };
  scan([](char c) { return IsDigit(c) || c == '.'; }, IsIPv4);
  scan([](char c) { return IsHexDigit(c) || c == ':'; }, IsIPv6);
}

}  // namespace

// Reads the labelled fields first, then the environment, printers and serials, and last sweeps all
// data for addresses. With the computer name ALPHA added first, a host "alpha" is already known
// and shows as "<computer>" everywhere.
std::vector<Redaction> IdentifyingValues(const ReportDocument& document) {
  ValueList values;
  // Gives the first matching line's value, or an empty view when there is none, which Add ignores.
  const auto valueOf = [&](std::string_view section, std::string_view label) -> std::string_view {
    for (const ReportLine& line : document.lines)
      if (line.kind == LineKind::Value && line.section == section && line.label == label)
        return line.Value();
    return {};
  };

  values.Add("computer", valueOf(labels::kGeneral, labels::kComputerName));
  values.AddUser("user", valueOf(labels::kGeneral, labels::kUserName));
  const std::string_view host = valueOf(labels::kNetwork, labels::kIpHostName);
  values.Add("host", host);
  if (const std::size_t dot = host.find('.'); dot != host.npos) {
    // "alpha.lan" also yields "alpha" and "lan", since either part can appear without the other.
    values.Add("host", host.substr(0, dot));
    values.Add("dns-domain", host.substr(dot + 1));
  }
  values.AddUser("net-user", valueOf(labels::kNetwork, labels::kNetUserName));
  values.Add("domain", valueOf(labels::kNetwork, labels::kUserDomain));
  // Stored without the leading backslashes, so the name is also found where it stands without
  // them.
  std::string_view server = valueOf(labels::kNetwork, labels::kLogonServer);
  while (server.starts_with('\\')) server.remove_prefix(1);
  values.Add("logon-server", server);
  // Comes before the sweep at the end, so the addresses in this field get the lowest numbers.
  AddAddresses(values, valueOf(labels::kNetwork, labels::kIpAddress));
  values.AddUser("home-user",
                 LastComponent(valueOf(labels::kDirectories, labels::kUserProfileDirectory)));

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
    // Without "=" find gives npos and the whole body is the name.
    const std::string_view name = line.Body().substr(0, line.Body().find('='));
    for (const Variable& v : kVariables) {
      if (!SameLetters(name, v.name)) continue;
      std::string_view value = line.Data();
      while (v.kind == "logon-server" && value.starts_with('\\')) value.remove_prefix(1);
      // A home variable holds a path, of which only the last component names the user.
      if (v.kind == "home-user") {
        values.AddUser(v.kind, LastComponent(value));
      } else if (v.kind == "user") {
        values.AddUser(v.kind, value);
      } else {
        values.Add(v.kind, value);
      }
    }
  }

  for (const ReportLine& line : document.lines) {
    if (line.kind != LineKind::Value) continue;
    if (line.section == labels::kPrinters && line.label.starts_with(labels::kPrinterPrefix)) {
      // "Laser  (Driver)" is cut to "Laser": the queue name is hidden and the driver stays
      // readable. The last "  (" is used, so the name may contain one itself.
      std::string_view queue = line.Value();
      if (const std::size_t driver = queue.rfind("  (");
          driver != queue.npos && queue.ends_with(')'))
        queue = queue.substr(0, driver);
      values.Add("printer", queue, true);
    } else if (line.label == labels::kFileSerialNumber) {
      std::string_view digits = line.Value();
      // The sign is not part of the hidden value, so "-12345678" becomes "-<serial-1>".
      if (digits.starts_with('-')) digits.remove_prefix(1);
      // Serials of a few digits are not worth hiding and would hit other numbers.
      if (digits.size() < 4 || !std::all_of(digits.begin(), digits.end(), IsDigit)) continue;
      const std::string placeholder = values.Add("serial", digits, true, MatchRule::Number);
      int64_t serial = 0;
      // Parsed with its sign, which SerialHex needs for the right hex digits. A number too large
      // for 64 bits fails here and gets no hex alias.
      const std::string_view text = line.Value();
      if (std::from_chars(text.data(), text.data() + text.size(), serial).ec == std::errc())
        values.Alias(SerialHex(serial), placeholder);
    }
  }

  // Catches addresses in data of any section; those already in the list are skipped.
  for (const ReportLine& line : document.lines) AddAddresses(values, line.Data());
  return values.Take();
}

std::string ReplaceValues(std::string_view text, const std::vector<Redaction>& redactions) {
  std::vector<const Redaction*> longestFirst;
  longestFirst.reserve(redactions.size());
  for (const Redaction& r : redactions) longestFirst.push_back(&r);
  // Longest first, so "alpha.lan" is replaced as a whole before "alpha" can break it up. The
  // stable sort keeps values of equal length in list order.
  std::stable_sort(
      longestFirst.begin(), longestFirst.end(),
      [](const Redaction* a, const Redaction* b) { return a->value.size() > b->value.size(); });
  // Starts as one open piece; each value in turn splits what is still open and passes placeholders
  // through unchanged.
  std::vector<Piece> pieces = {{std::string(text)}};
  for (const Redaction* r : longestFirst) {
    std::vector<Piece> next;
    for (const Piece& piece : pieces) {
      if (piece.placeholder) {
        next.push_back(piece);
      } else {
        Split(piece, *r, next);
      }
    }
    pieces = std::move(next);
  }
  std::string out;
  for (const Piece& piece : pieces) out += piece.text;
  return out;
}

// Rewrites only what follows dataAt, so labels stay as they were even when a value matches one.
std::string RedactReport(std::string_view reportText) {
  ReportDocument document = ParseReport(reportText);
  // Must be complete before the first line changes: a name found near the end of the report also
  // has to be hidden at its start.
  const std::vector<Redaction> redactions = IdentifyingValues(document);
  for (ReportLine& line : document.lines) {
    if (line.Data().empty()) continue;
    line.text = line.text.substr(0, line.dataAt) + ReplaceValues(line.Data(), redactions);
  }
  return document.Text();
}

}  // namespace veyrant
