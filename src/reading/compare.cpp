/*
 * Compares two parsed reports line by line and gives the differences as text lines or as JSON.
 * Each line that is not blank gets a key, made from its section, group and label or from part of
 * its text, and KeyedReport indexes one report by those keys so that the lines of the other can be
 * looked up. ForEachDifference walks two such indexes and hands on additions, removals and
 * changes; CompareReports and DifferencesJson only format what it hands them. ForEachKeyedLine and
 * ComparedLines give the keys and values of a single report through the same helpers.
 */
#include "reading/compare.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>

#include "reading/json.h"
#include "rules/encoding.h"
#include "rules/labels.h"
#include "run/sections.h"

namespace veyrant {

namespace {

std::string Shown(const std::string& value) { return value.empty() ? "(empty)" : value; }

// FNV-1a over the bytes. The cast keeps a byte such as 0xC3 from being sign-extended into the
// upper bits where char is signed. The hash only narrows a search: KeyedReport compares the
// spelled-out keys before it takes two lines for the same.
uint64_t Hash(std::string_view text) {
  uint64_t hash = 14695981039346656037ULL;
  for (const char c : text) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
  return hash;
}

// Months and days have no label: their place in their group names them.
class Ordinals {
public:
  // The line's place in its group, or 0 for a line that has a name.
  uint32_t Of(const ReportLine& line) {
    // Counting starts at 1, which leaves 0 to say "no ordinal"; the helpers below test for ordinal
    // > 0.
    if (line.kind != LineKind::Bare ||
        (line.group != labels::kMonths && line.group != labels::kDays))
      return 0;
    // The section is part of the counter's name, so a group of the same name in another section
    // starts at 1 again. Lines have to come in report order: the third bare line of the months
    // group gets 3, whatever its text is.
    std::string counter(line.section);
    counter.append("\n").append(line.group);
    return ++counts_[counter];
  }

private:
  std::map<std::string, uint32_t, std::less<>> counts_;
};

std::string Where(const ReportLine& line) {
  return line.section.empty() ? std::string() : "[" + std::string(line.section) + "] ";
}

// The key of a line without its turn, unique within the report with it.
void AppendBaseKey(std::string& key, const ReportLine& line, uint32_t ordinal) {
  // A heading is its own key. Other lines carry their section in front, so one label used in two
  // sections makes two keys.
  if (line.kind == LineKind::Section) {
    key.append(line.text);
    return;
  }
  if (!line.section.empty()) key.append("[").append(line.section).append("] ");
  const std::string_view body = line.Body();
  const auto withGroup = [&]() -> std::string& {
    if (!line.group.empty()) key.append(line.group).append(" ");
    return key;
  };
  switch (line.kind) {
    case LineKind::Value:
      withGroup().append(line.label);
      return;
    case LineKind::Error:
      // An error line with a label gets the key a value line with that label has. A value that
      // could be read in one report and not in the other is then one change, not a removal and an
      // addition.
      withGroup().append(line.label.empty() ? body : line.label);
      return;
    case LineKind::Bare:
      if (line.section == labels::kEnvironment) {
        // "PATH=/bin" is keyed by "PATH". Without an equals sign find gives npos and substr takes
        // the whole body.
        key.append(body.substr(0, body.find('=')));
      } else if (line.section == labels::kPorts) {
        key.append(body.substr(0, body.find('\t')));
      } else if (ordinal > 0) {
        // The number stands in for the text, so a third month that reads "March" in one report and
        // "Mar" in the other keeps its key and shows as a changed value.
        withGroup().append(std::to_string(ordinal));
      } else {
        withGroup().append(body);
      }
      return;
    default:
      key.append(body);
  }
}

// Has to split a line where AppendBaseKey does: what is already in the key is not given again as
// the value. A line that is all key gives an empty view.
std::string_view ValueOf(const ReportLine& line, uint32_t ordinal) {
  const std::string_view body = line.Body();
  switch (line.kind) {
    case LineKind::Value:
      return line.Value();
    case LineKind::Error:
      return line.label.empty() ? std::string_view() : line.text.substr(line.errorAt);
    case LineKind::Bare:
      if (line.section == labels::kEnvironment) return line.Data();
      if (line.section == labels::kPorts) {
        // With no tab, tab becomes body.size() and the second min keeps the start within the body;
        // substr would throw past its end. "80\thttp" gives "http".
        const std::size_t tab = std::min(body.find('\t'), body.size());
        return body.substr(std::min(body.size(), tab + 1));
      }
      if (ordinal > 0) return body;
      return {};
    default:
      return {};
  }
}

// Tells a line whose value is empty from a line that has no value, since ValueOf returns an empty
// view for both.
bool ValuedOf(const ReportLine& line, uint32_t ordinal) {
  switch (line.kind) {
    case LineKind::Value:
      return true;
    case LineKind::Error:
      return !line.label.empty();
    case LineKind::Bare:
      return line.section == labels::kEnvironment || line.section == labels::kPorts || ordinal > 0;
    default:
      return false;
  }
}

// Error lines do not count as changing by themselves, so a value that turned into an error is
// reported even when such lines are otherwise left out.
bool SelfChangingOf(const ReportLine& line) {
  if (line.kind == LineKind::Bare && line.section == labels::kEnvironment) {
    const std::string_view body = line.Body();
    return ChangesByItself(line.section, body.substr(0, body.find('=')));
  }
  return line.kind == LineKind::Value && ChangesByItself(line.section, line.label);
}

// The lines of one report as the comparison sees them: where each stands,
// what names it and what it holds. Keys are kept as hashes and spelled out
// again only where they are needed, so a large report costs a few numbers
// a line.
class KeyedReport {
public:
  static constexpr std::size_t kNone = SIZE_MAX;

  // Only a reference to the document's lines is kept, so the document must outlive this object.
  explicit KeyedReport(const ReportDocument& document) : lines_(document.lines) {
    Ordinals ordinals;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
      const ReportLine line = lines_[i];
      if (line.kind == LineKind::Blank) continue;
      Keyed k;
      k.line = static_cast<uint32_t>(i);
      k.ordinal = ordinals.Of(line);
      k.hash = Hash(BaseKey(k));
      keyed_.push_back(k);
    }
    // Lines of the same key are told apart by their turn: "... #2". The
    // table first finds the last line of each key, then each line by key
    // and turn.
    std::vector<uint32_t> last = EmptyTable();
    for (std::size_t i = 0; i < keyed_.size(); ++i) {
      Keyed& k = keyed_[i];
      const std::string key = BaseKey(k);
      std::size_t slot = Slot(k.hash, 0, last.size());
      // Ends at the line of the same key or at a free slot, which means the key is new. The table
      // is at most half full, so there is a free slot to end at.
      for (; last[slot] != 0; slot = (slot + 1) & (last.size() - 1)) {
        const Keyed& known = keyed_[last[slot] - 1];
        if (known.hash == k.hash && BaseKey(known) == key) break;
      }
      // Three lines of one key get the turns 1, 2 and 3, because the slot is moved on to the
      // newest line each time. Slots hold the index plus one, which keeps 0 for "free".
      k.nth = last[slot] == 0 ? 1 : keyed_[last[slot] - 1].nth + 1;
      last[slot] = static_cast<uint32_t>(i + 1);
    }
    last = {};
    table_ = EmptyTable();
    for (std::size_t i = 0; i < keyed_.size(); ++i) {
      // The turn takes part in the slot, so the lines of a much repeated key do not all start
      // probing at one place. Key and turn together are unique, so the first free slot will do
      // without a comparison.
      std::size_t slot = Slot(keyed_[i].hash, keyed_[i].nth, table_.size());
      while (table_[slot] != 0) slot = (slot + 1) & (table_.size() - 1);
      table_[slot] = static_cast<uint32_t>(i + 1);
    }
  }

  std::size_t size() const { return keyed_.size(); }

  // The entry of this report with the same key as entry i of other.
  std::size_t Find(const KeyedReport& other, std::size_t i) const {
    // Here i counts in other, while the result counts in this report. Hash and turn are checked
    // first; the wanted key is spelled out only once both agree.
    const Keyed& wanted = other.keyed_[i];
    std::string key;
    for (std::size_t slot = Slot(wanted.hash, wanted.nth, table_.size()); table_[slot] != 0;
         slot = (slot + 1) & (table_.size() - 1)) {
      const Keyed& k = keyed_[table_[slot] - 1];
      if (k.hash != wanted.hash || k.nth != wanted.nth) continue;
      if (key.empty()) key = other.BaseKey(wanted);
      if (BaseKey(k) == key) return table_[slot] - 1;
    }
    return kNone;
  }

  std::string Key(std::size_t i) const {
    std::string key = BaseKey(keyed_[i]);
    if (keyed_[i].nth > 1) key += " #" + std::to_string(keyed_[i].nth);
    return key;
  }

  std::string Value(std::size_t i) const {
    return std::string(ValueOf(lines_[keyed_[i].line], keyed_[i].ordinal));
  }

  bool SelfChangingAt(std::size_t i) const { return SelfChangingOf(lines_[keyed_[i].line]); }
  std::string_view SectionAt(std::size_t i) const { return lines_[keyed_[i].line].section; }

  // The line as an addition or removal prints it.
  std::string ShownAt(std::size_t i) const {
    const ReportLine line = lines_[keyed_[i].line];
    if (line.kind == LineKind::Section) return std::string(line.text);
    std::string shown = Where(line);
    if (!line.group.empty()) shown.append(line.group).append(" ");
    return shown.append(line.Body());
  }

private:
  struct Keyed {
    uint64_t hash = 0;
    uint32_t line = 0;
    uint32_t nth = 0;      // the turn of this line among the lines of its key
    uint32_t ordinal = 0;  // months and days: the place in their group
  };

  // Open addressing over at least twice as many slots as lines; 0 is free.
  std::vector<uint32_t> EmptyTable() const {
    // Slot masks with size - 1, so the size must stay a power of two: 100 entries give 256. keyed_
    // has to be complete before this is called.
    std::size_t size = 16;
    while (size < 2 * keyed_.size()) size *= 2;
    return std::vector<uint32_t>(size, 0);
  }

  static std::size_t Slot(uint64_t hash, uint32_t nth, std::size_t size) {
    // The shift folds high bits into the low ones, the only ones the mask keeps.
    uint64_t mixed = hash ^ (static_cast<uint64_t>(nth) * 0x9E3779B97F4A7C15ULL);
    mixed ^= mixed >> 29;
    return static_cast<std::size_t>(mixed) & (size - 1);
  }

  std::string BaseKey(const Keyed& k) const {
    std::string key;
    AppendBaseKey(key, lines_[k.line], k.ordinal);
    return key;
  }

  const ReportLines& lines_;
  std::vector<Keyed> keyed_;     // in report order, blank lines left out
  std::vector<uint32_t> table_;  // keyed_ by hash and turn
};

}  // namespace

std::string Printable(std::string_view text) {
  constexpr std::string_view kDigits = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  const auto escape = [&](char c) {
    const auto byte = static_cast<unsigned char>(c);
    out.append("\\x").append(1, kDigits[byte >> 4]).append(1, kDigits[byte & 0xF]);
  };
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = Utf8SequenceLength(text, i);
    const auto byte = static_cast<unsigned char>(text[i]);
    // A length of 0 is tested first and escapes one byte, after which reading goes on at the next.
    // A line feed becomes \x0A, so a printed difference stays on one line, while a tab passes. A
    // C1 control is escaped byte by byte: U+0085 gives \xC2\x85.
    if (length == 0 || (byte < 0x20 && byte != '\t') || byte == 0x7F ||
        IsC1Control(text.substr(i, length))) {
      for (std::size_t k = 0; k < std::max<std::size_t>(length, 1); ++k) escape(text[i + k]);
      i += std::max<std::size_t>(length, 1);
      continue;
    }
    out.append(text.substr(i, length));
    i += length;
  }
  return out;
}

std::vector<ComparedLine> ComparedLines(const ReportDocument& document) {
  std::vector<ComparedLine> lines;
  std::map<std::string, uint32_t, std::less<>> turns;
  ForEachKeyedLine(document, [&](const KeyedLine& line) {
    std::string key(line.key);
    // The same suffix as KeyedReport::Key adds, so the keys of both agree; ForEachKeyedLine itself
    // hands out repeated keys without a turn.
    if (const uint32_t turn = ++turns[key]; turn > 1) key += " #" + std::to_string(turn);
    lines.push_back(
        {line.section, std::move(key), std::string(line.value), line.selfChanging, line.valued});
  });
  return lines;
}

void ForEachKeyedLine(const ReportDocument& document,
                      const std::function<void(const KeyedLine&)>& visit) {
  Ordinals ordinals;
  std::string key;
  for (const ReportLine line : document.lines) {
    if (line.kind == LineKind::Blank) continue;
    const uint32_t ordinal = ordinals.Of(line);
    key.clear();
    AppendBaseKey(key, line, ordinal);
    visit(
        {line.section, key, ValueOf(line, ordinal), SelfChangingOf(line), ValuedOf(line, ordinal)});
  }
}

void ForEachDifference(const ReportDocument& before, const ReportDocument& after, bool all,
                       const std::function<void(Difference&&)>& take) {
  const KeyedReport old(before);
  const KeyedReport now(after);
  std::vector<bool> oldInNow(old.size());
  for (std::size_t i = 0; i < old.size(); ++i) oldInNow[i] = now.Find(old, i) != KeyedReport::kNone;

  const auto line = [&](const KeyedReport& report, std::size_t i, Difference::Change change) {
    take({change, report.SectionAt(i), report.Key(i), {}, {}, report.ShownAt(i)});
  };
  std::size_t next = 0;  // old lines before it are matched or reported
  const auto removeUpTo = [&](std::size_t end) {
    for (; next < end; ++next)
      if (!oldInNow[next]) line(old, next, Difference::Change::Removed);
  };
  // Follows the new report's order and weaves the removals in. Old A B C against new A X C gives
  // "- B", then "+ X": B is gone and stands where X came in.
  for (std::size_t i = 0; i < now.size(); ++i) {
    const std::size_t match = old.Find(now, i);
    if (match == KeyedReport::kNone) {
      // What the new line stands in place of goes first.
      for (; next < old.size() && !oldInNow[next]; ++next)
        line(old, next, Difference::Change::Removed);
      line(now, i, Difference::Change::Added);
      continue;
    }
    // A line that moved up has a match before next; the cursor stays, and only the values are
    // compared. Old A B against new B A therefore gives no difference if the values are equal.
    if (match >= next) {
      removeUpTo(match);
      next = match + 1;
    }
    std::string was = old.Value(match);
    std::string is = now.Value(i);
    // Both sides must be self-changing for the change to be dropped. Additions and removals of
    // such lines are reported whatever all says.
    if (was == is || (!all && old.SelfChangingAt(match) && now.SelfChangingAt(i))) continue;
    take({Difference::Change::Changed,
          now.SectionAt(i),
          now.Key(i),
          std::move(was),
          std::move(is),
          {}});
  }
  removeUpTo(old.size());
}

std::vector<std::string> CompareReports(const ReportDocument& before, const ReportDocument& after,
                                        bool all) {
  std::vector<std::string> lines;
  ForEachDifference(before, after, all, [&](Difference&& d) {
    switch (d.change) {
      case Difference::Change::Added:
        lines.push_back(Printable("+ " + d.line));
        break;
      case Difference::Change::Removed:
        lines.push_back(Printable("- " + d.line));
        break;
      case Difference::Change::Changed:
        lines.push_back(Printable(d.key + ": " + Shown(d.before) + " -> " + Shown(d.after)));
        break;
    }
  });
  return lines;
}

DifferencesDocument DifferencesJson(const ReportDocument& before, const ReportDocument& after,
                                    bool all, std::string_view oldName, std::string_view newName,
                                    std::span<const DecodedFile> decoded) {
  DifferencesDocument document;
  std::string& out = document.json;
  out = "{\n  \"old\": ";
  AppendJsonString(out, oldName);
  out += ",\n  \"new\": ";
  AppendJsonString(out, newName);
  AppendDecodedJson(out, decoded);
  out += ",\n  \"differences\": [";
  ForEachDifference(before, after, all, [&](Difference&& d) {
    // The count is both the test for a comma and the total that is returned.
    out += document.count++ > 0 ? ",\n    {\"change\": " : "\n    {\"change\": ";
    out += d.change == Difference::Change::Changed ? "\"changed\""
           : d.change == Difference::Change::Added ? "\"added\""
                                                   : "\"removed\"";
    out += ", \"section\": ";
    AppendJsonString(out, d.section);
    out += ", \"key\": ";
    AppendJsonString(out, d.key);
    if (d.change == Difference::Change::Changed) {
      out += ", \"old\": ";
      AppendJsonString(out, d.before);
      out += ", \"new\": ";
      AppendJsonString(out, d.after);
    } else {
      out += ", \"line\": ";
      AppendJsonString(out, d.line);
    }
    out += '}';
  });
  out += document.count == 0 ? "]\n}\n" : "\n  ]\n}\n";
  return document;
}

}  // namespace veyrant
