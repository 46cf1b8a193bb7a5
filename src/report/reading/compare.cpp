/*
 * Reduces both reports to lists of keyed lines and merges the lists into readable differences.
 * KeyedLines gives each line that is not blank a key, which says what the line is, and a value,
 * which says what it holds. CompareReports pairs lines by key, so a changed value prints as one
 * difference, while a key found in one report alone prints as an addition or a removal. The walk
 * follows the newer report and keeps one cursor into the older one, which puts removals close to
 * where the lines stood.
 */
#include "report/reading/compare.h"

#include <map>
#include <set>
#include <sstream>

#include "report/rules/labels.h"

namespace veyrant {

namespace {

// A line as the comparison sees it: where it stands, what names it, and
// what it holds.
struct Keyed {
  std::string where;  // "[Memory] ", or empty before the first header
  std::string key;    // unique within the report
  std::string value;
  std::string shown;  // the line as an addition or removal prints it
  bool selfChanging = false;
};

// Compares whole words, so "Physical Memory Free" counts but a label with "Freedom" in it does
// not.
bool SelfChanging(const std::string& label) {
  if (label == labels::kDate || label == labels::kTime || label == labels::kTimeSinceReboot)
    return true;
  std::istringstream words(label);
  for (std::string word; words >> word;)
    if (word == "Available" || word == "Free" || word == "Used") return true;
  return false;
}

std::string Shown(const std::string& value) { return value.empty() ? "(empty)" : value; }

std::vector<Keyed> KeyedLines(const ReportDocument& document) {
  std::vector<Keyed> keyed;
  std::map<std::string, int> seen;
  std::map<std::string, int> ordinals;  // lines of a group that only their place names
  for (const ReportLine& line : document.lines) {
    if (line.kind == LineKind::Blank) continue;
    Keyed k;
    k.where = line.section.empty() ? "" : "[" + line.section + "] ";
    const std::string group = line.group.empty() ? "" : line.group + " ";
    const std::string body(line.Body());
    k.shown = k.where;
    k.shown.append(group).append(body);
    switch (line.kind) {
      case LineKind::Section:
        k.where.clear();
        k.shown = line.text;
        k.key = line.text;
        break;
      case LineKind::Value:
        k.key = group + line.label;
        k.value = std::string(line.Value());
        k.selfChanging = SelfChanging(line.label);
        break;
      case LineKind::Error:
        if (line.label.empty()) {
          k.key = group + body;
        } else {
          // Same key form as a Value line, so a reading that turns into an error prints as one
          // change, not as a removal and an addition.
          k.key = group + line.label;
          k.value = line.text.substr(line.errorAt);
        }
        break;
      case LineKind::Bare:
        if (line.section == labels::kEnvironment) {
          k.key = body.substr(0, body.find('='));
          k.value = std::string(line.Data());
        } else if (line.section == labels::kPorts) {
          k.key = body.substr(0, body.find('\t'));
          // Without a tab the key is the whole body; the min keeps substr from starting past the
          // end, which would throw, and leaves the value empty.
          k.value = body.substr(std::min(body.size(), k.key.size() + 1));
        } else if (line.group == labels::kMonths || line.group == labels::kDays) {
          // Keyed by position, so the third line of the group pairs with the third one in the
          // other report and a different name there shows as a change.
          k.key = group + std::to_string(++ordinals[line.section + "\n" + line.group]);
          k.value = body;
        } else {
          k.key = group + body;
        }
        break;
      case LineKind::SubHeader:
      case LineKind::Block:
      case LineKind::Blank:
        k.key = body;
        break;
    }
    k.key = k.where + k.key;
    // The first line with a key keeps it plain and the second gets " #2", so repeated lines pair
    // up in order.
    if (const int n = ++seen[k.key]; n > 1) k.key += " #" + std::to_string(n);
    keyed.push_back(std::move(k));
  }
  return keyed;
}

}  // namespace

std::vector<std::string> CompareReports(const ReportDocument& before, const ReportDocument& after,
                                        bool all) {
  const std::vector<Keyed> old = KeyedLines(before);
  const std::vector<Keyed> now = KeyedLines(after);
  std::map<std::string, std::size_t> oldAt;
  for (std::size_t i = 0; i < old.size(); ++i) oldAt[old[i].key] = i;
  std::set<std::string> nowKeys;
  for (const Keyed& k : now) nowKeys.insert(k.key);

  std::vector<std::string> differences;
  std::size_t next = 0;  // old lines before it are matched or reported
  const auto removeUpTo = [&](std::size_t end) {
    for (; next < end; ++next)
      if (!nowKeys.contains(old[next].key)) differences.push_back("- " + old[next].shown);
  };
  // With old keys A B C and new keys A X C: A moves next to 1, X finds no match and prints "- B"
  // then "+ X", and C pairs without output.
  for (const Keyed& k : now) {
    const auto match = oldAt.find(k.key);
    if (match == oldAt.end()) {
      // What the new line stands in place of goes first.
      for (; next < old.size() && !nowKeys.contains(old[next].key); ++next)
        differences.push_back("- " + old[next].shown);
      differences.push_back("+ " + k.shown);
      continue;
    }
    const Keyed& was = old[match->second];
    // A match behind the cursor is a line that moved up. Its value is still compared, but next
    // must not go back, or removals would print twice.
    if (match->second >= next) {
      removeUpTo(match->second);
      next = match->second + 1;
    }
    // Both sides must be self-changing: a free amount replaced by an error is still reported.
    if (was.value == k.value || (!all && was.selfChanging && k.selfChanging)) continue;
    differences.push_back(k.key + ": " + Shown(was.value) + " -> " + Shown(k.value));
  }
  removeUpTo(old.size());
  return differences;
}

}  // namespace veyrant
