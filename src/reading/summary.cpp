#include "reading/summary.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <unordered_map>

#include "reading/compare.h"
#include "reading/json.h"
#include "rules/labels.h"

namespace veyrant {

namespace {

constexpr uint32_t kNone = UINT32_MAX;

uint64_t Hash(std::string_view text) {
  uint64_t hash = 14695981039346656037ULL;
  for (const char c : text) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
  return hash ^ (hash >> 31);
}

// Texts kept for the builder's life in large blocks, so that a view of one
// stays valid however many follow, and each costs its bytes and no more.
class TextStore {
public:
  std::string_view Keep(std::string_view text) {
    if (text.empty()) return {};
    if (text.size() > kBlock / 4) {  // a block of its own, the current one goes on
      whole_.push_back(std::make_unique_for_overwrite<char[]>(text.size()));
      std::memcpy(whole_.back().get(), text.data(), text.size());
      return {whole_.back().get(), text.size()};
    }
    if (text.size() > room_) {
      whole_.push_back(std::make_unique_for_overwrite<char[]>(kBlock));
      at_ = whole_.back().get();
      room_ = kBlock;
    }
    std::memcpy(at_, text.data(), text.size());
    const std::string_view kept(at_, text.size());
    at_ += text.size();
    room_ -= text.size();
    return kept;
  }

private:
  static constexpr std::size_t kBlock = std::size_t{1} << 20;
  std::vector<std::unique_ptr<char[]>> whole_;
  char* at_ = nullptr;
  std::size_t room_ = 0;
};

// A growing array in blocks: adding never moves what is there, and no block
// of twice the size stands beside the old one while it is copied.
template <typename T>
class Blocks {
public:
  std::size_t size() const { return size_; }
  T& operator[](std::size_t i) { return blocks_[i >> kShift][i & kMask]; }
  const T& operator[](std::size_t i) const { return blocks_[i >> kShift][i & kMask]; }
  T& Add() {
    if ((size_ & kMask) == 0) blocks_.push_back(std::make_unique<T[]>(kMask + 1));
    return (*this)[size_++];
  }

private:
  static constexpr std::size_t kShift = 12;
  static constexpr std::size_t kMask = (std::size_t{1} << kShift) - 1;
  std::vector<std::unique_ptr<T[]>> blocks_;
  std::size_t size_ = 0;
};

// Ids found by the hash of what they name, by open addressing: a slot holds
// the upper half of the hash, which also places it, and the id + 1; 0 is
// free. same(id) tells whether an id with the same half names the text.
class IdTable {
public:
  template <typename Same>
  uint32_t Find(uint64_t hash, Same same) const {
    if (slots_.empty()) return kNone;
    const auto half = static_cast<uint32_t>(hash >> 32);
    for (std::size_t at = half & Mask(); slots_[at] != 0; at = (at + 1) & Mask()) {
      const auto id = static_cast<uint32_t>(slots_[at]) - 1;
      if (static_cast<uint32_t>(slots_[at] >> 32) == half && same(id)) return id;
    }
    return kNone;
  }

  void Insert(uint64_t hash, uint32_t id) {
    if (2 * (used_ + 1) > slots_.size()) Grow();
    Place((hash & 0xFFFFFFFF00000000ULL) | (uint64_t{id} + 1));
    ++used_;
  }

private:
  std::size_t Mask() const { return slots_.size() - 1; }

  void Place(uint64_t slot) {
    std::size_t at = static_cast<uint32_t>(slot >> 32) & Mask();
    while (slots_[at] != 0) at = (at + 1) & Mask();
    slots_[at] = slot;
  }

  void Grow() {
    std::vector<uint64_t> old(std::max<std::size_t>(16, 2 * slots_.size()), 0);
    old.swap(slots_);
    for (const uint64_t slot : old)
      if (slot != 0) Place(slot);
  }

  std::vector<uint64_t> slots_;
  std::size_t used_ = 0;
};

// The lines whose values the facts take, by key; the months by their place.
struct FactKey {
  std::string_view key;
  std::string ReportFacts::*field;
};
constexpr FactKey kFactKeys[] = {
    {"[General] Computer Name", &ReportFacts::computer},
    {"[General] Application", &ReportFacts::application},
    {"[General] Date", &ReportFacts::date},
    {"[General] Time", &ReportFacts::time},
    {"[System] Operating System", &ReportFacts::system},
    {"[System] Version", &ReportFacts::version},
    {"[Memory] Physical Memory Total", &ReportFacts::memory},
    {"[Region Locale] Date Format", &ReportFacts::dateFormat},
    {"[Region Locale] Time Format", &ReportFacts::timeFormat},
};
constexpr uint8_t kFirstMonth = std::size(kFactKeys) + 1;
constexpr std::string_view kMonthKey = "[Region Locale] Months ";

// 1 + the fact a key gives, 0 for none.
uint8_t FactOf(std::string_view key) {
  for (std::size_t i = 0; i < std::size(kFactKeys); ++i)
    if (kFactKeys[i].key == key) return static_cast<uint8_t>(i + 1);
  if (!key.starts_with(kMonthKey)) return 0;
  const std::string_view n = key.substr(kMonthKey.size());
  for (uint8_t m = 1; m <= 12; ++m)
    if (n == std::to_string(m)) return static_cast<uint8_t>(kFirstMonth + m - 1);
  return 0;
}

void SetFact(ReportFacts& facts, uint8_t fact, std::string_view value) {
  if (fact >= kFirstMonth)
    facts.months[fact - kFirstMonth] = std::string(value);
  else if (fact > 0)
    facts.*kFactKeys[fact - 1].field = std::string(value);
}

}  // namespace

// Every key and every value once, however many reports hold it; a value's
// machines as a run of report numbers while they follow each other (as they
// do where all reports agree), as a list once they do not.
struct SummaryBuilder::Lines {
  struct Key {
    std::string_view key;  // as --compare names the line
    uint32_t next = 0;     // the next key in report order; 0 ends the list
    uint32_t values = 0;   // the value first seen last, in values; 0: none
    uint32_t lastReport = kNone;
    uint32_t turns = 0;          // its lines in lastReport, for the keys of repeats
    uint32_t sectionLength = 0;  // the section is the key's text after its "["
    uint16_t valueCount = 0;     // up to kListed, then beyond it
    uint8_t fact = 0;            // 1 + the fact its value gives, 0: none
    bool selfChanging : 1 = true;
    bool valued : 1 = false;
  };
  struct Value {
    std::string_view text;
    uint32_t next = 0;   // the key's value first seen before it
    uint32_t first = 0;  // its machines: [first, end) while they follow each other
    uint32_t end = 0;
    uint32_t list = 0;  // else 1 + their list in lists
  };
  // A key's values are looked up one by one up to this many, then by hash.
  static constexpr uint16_t kListed = 8;

  Blocks<Key> keys;      // keys[0] heads the report order
  Blocks<Value> values;  // values[0] is none
  IdTable byKey;
  std::unordered_map<uint32_t, IdTable> manyValues;  // keys with more than kListed values
  std::vector<std::vector<uint32_t>> lists;
  TextStore texts;

  Lines() {
    keys.Add();
    values.Add();
  }

  std::string_view SectionOf(const Key& k) const {
    return k.sectionLength == 0 ? std::string_view() : k.key.substr(1, k.sectionLength);
  }

  uint32_t KeyId(std::string_view section, std::string_view key, uint32_t previous) {
    const uint64_t hash = Hash(key);
    const uint32_t found = byKey.Find(hash, [&](uint32_t id) { return keys[id].key == key; });
    if (found != kNone) return found;
    const auto id = static_cast<uint32_t>(keys.size());
    Key& k = keys.Add();
    k.key = texts.Keep(key);
    k.sectionLength =
        section.empty() || !key.starts_with("[") ? 0 : static_cast<uint32_t>(section.size());
    k.fact = FactOf(key);
    // A key first seen here goes after the line before it.
    k.next = keys[previous].next;
    keys[previous].next = id;
    byKey.Insert(hash, id);
    return id;
  }

  uint32_t ValueId(uint32_t keyId, std::string_view text) {
    Key& k = keys[keyId];
    if (k.valueCount <= kListed) {
      for (uint32_t v = k.values; v != 0; v = values[v].next)
        if (values[v].text == text) return v;
    } else {
      const uint32_t found =
          manyValues[keyId].Find(Hash(text), [&](uint32_t id) { return values[id].text == text; });
      if (found != kNone) return found;
    }
    const auto id = static_cast<uint32_t>(values.size());
    Value& v = values.Add();
    v.text = texts.Keep(text);
    v.next = k.values;
    k.values = id;
    if (k.valueCount < UINT16_MAX) ++k.valueCount;
    if (k.valueCount == kListed + 1) {
      IdTable& table = manyValues[keyId];
      for (uint32_t w = k.values; w != 0; w = values[w].next) table.Insert(Hash(values[w].text), w);
    } else if (k.valueCount > kListed + 1) {
      manyValues[keyId].Insert(Hash(text), id);
    }
    return id;
  }

  void AddMachine(uint32_t valueId, uint32_t machine) {
    Value& v = values[valueId];
    if (v.list != 0) {
      lists[v.list - 1].push_back(machine);
    } else if (v.first == v.end) {
      v.first = machine;
      v.end = machine + 1;
    } else if (machine == v.end) {
      ++v.end;
    } else {
      std::vector<uint32_t> machines(v.end - v.first);
      std::iota(machines.begin(), machines.end(), v.first);
      machines.push_back(machine);
      lists.push_back(std::move(machines));
      v.list = static_cast<uint32_t>(lists.size());
    }
  }

  std::vector<uint32_t> Machines(const Value& v) const {
    if (v.list != 0) return lists[v.list - 1];
    std::vector<uint32_t> machines(v.end - v.first);
    std::iota(machines.begin(), machines.end(), v.first);
    return machines;
  }

  uint32_t First(const Value& v) const { return v.list != 0 ? lists[v.list - 1].front() : v.first; }

  std::size_t Count(const Value& v) const {
    return v.list != 0 ? lists[v.list - 1].size() : v.end - v.first;
  }
};

SummaryBuilder::SummaryBuilder(bool keepTexts)
    : lines_(std::make_unique<Lines>()), keepTexts_(keepTexts) {}

SummaryBuilder::~SummaryBuilder() = default;

void SummaryBuilder::Add(const ReportDocument& document, std::string fileName, std::string path) {
  const auto machine = static_cast<uint32_t>(facts_.size());
  ReportFacts& facts = facts_.emplace_back();
  facts.path = path.empty() ? fileName : std::move(path);
  facts.file = std::move(fileName);
  if (keepTexts_) facts.text = std::make_shared<const std::string>(document.Text());
  Lines& lines = *lines_;
  uint32_t previous = 0;
  std::string turned;
  ForEachKeyedLine(document, [&](const KeyedLine& line) {
    uint32_t id = lines.KeyId(line.section, line.key, previous);
    Lines::Key* k = &lines.keys[id];
    if (k->lastReport == machine) {
      // Lines of the same key are told apart by their turn: "... #2".
      turned.assign(line.key).append(" #").append(std::to_string(++k->turns));
      id = lines.KeyId(line.section, turned, previous);
      k = &lines.keys[id];
    } else {
      k->lastReport = machine;
      k->turns = 1;
      SetFact(facts, k->fact, line.value);
    }
    k->selfChanging = k->selfChanging && line.selfChanging;
    k->valued = k->valued || line.valued;
    lines.AddMachine(lines.ValueId(id, line.value), machine);
    previous = id;
  });
}

Summary SummaryBuilder::Finish(bool all) const {
  Summary summary;
  summary.reports = facts_;
  const auto count = static_cast<uint32_t>(facts_.size());
  std::unordered_map<std::string, int> named;
  for (const ReportFacts& facts : facts_) ++named[facts.computer];
  for (const ReportFacts& facts : facts_) {
    const std::string& name = facts.computer;
    const bool usable = !name.empty() && name.front() != '<' && named[name] == 1;
    summary.machines.push_back(usable ? name : facts.file);
  }

  const Lines& lines = *lines_;
  std::vector<bool> present(count);
  std::vector<uint32_t> order;
  for (uint32_t id = lines.keys[0].next; id != 0; id = lines.keys[id].next) {
    const Lines::Key& k = lines.keys[id];
    if (k.selfChanging && !all) continue;
    std::size_t seen = 0;
    order.clear();
    for (uint32_t v = k.values; v != 0; v = lines.values[v].next) {
      seen += lines.Count(lines.values[v]);
      order.push_back(v);
    }
    if (order.size() < 2 && seen == count) continue;
    // In order of first sight: a report holds one value a key, so the
    // first machines tell.
    std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
      return lines.First(lines.values[a]) < lines.First(lines.values[b]);
    });
    SummaryLine line;
    for (const uint32_t v : order)
      line.values.push_back(
          {std::string(lines.values[v].text), lines.Machines(lines.values[v]), false});
    if (seen < count) {
      std::fill(present.begin(), present.end(), false);
      for (const SummaryValue& value : line.values)
        for (const uint32_t m : value.machines) present[m] = true;
      SummaryValue missing;
      for (uint32_t m = 0; m < count; ++m)
        if (!present[m]) missing.machines.push_back(m);
      line.values.push_back(std::move(missing));
    }
    if (line.values.size() < 2) continue;
    // Most common first; among equals, the one seen first.
    std::stable_sort(line.values.begin(), line.values.end(),
                     [](const SummaryValue& a, const SummaryValue& b) {
                       return a.machines.size() > b.machines.size();
                     });
    // The machines of the most common value go unnamed only when it is
    // more common than every other.
    const bool majority = line.values[0].machines.size() > line.values[1].machines.size();
    for (std::size_t i = majority ? 1 : 0; i < line.values.size(); ++i) line.values[i].named = true;
    line.section = std::string(lines.SectionOf(k));
    line.key = std::string(k.key);
    line.valued = k.valued;
    summary.differences.push_back(std::move(line));
  }
  return summary;
}

namespace {

std::string Shown(const SummaryLine& line, const SummaryValue& v) {
  if (!v.value) return "(no line)";
  if (!line.valued) return "(present)";
  return v.value->empty() ? "(empty)" : *v.value;
}

}  // namespace

std::string SummaryText(const Summary& summary, std::span<const DecodedFile> decoded) {
  std::string out = std::to_string(summary.machines.size()) + " reports, ";
  out += summary.differences.empty()
             ? "all agree"
             : std::to_string(summary.differences.size()) +
                   (summary.differences.size() == 1 ? " line differs" : " lines differ");
  out += '\n';
  for (const DecodedFile& file : decoded) out.append(Printable(DecodedNote(file))).append("\n");
  const std::size_t width = std::to_string(summary.machines.size()).size();
  for (const SummaryLine& line : summary.differences) {
    out += Printable(line.key);
    out += '\n';
    for (const SummaryValue& v : line.values) {
      const std::string n = std::to_string(v.machines.size());
      out.append(2 + width - n.size(), ' ')
          .append(n)
          .append("  ")
          .append(Printable(Shown(line, v)));
      if (v.named) {
        out += "  [";
        for (std::size_t i = 0; i < v.machines.size(); ++i) {
          if (i > 0) out += ", ";
          out += Printable(summary.machines[v.machines[i]]);
        }
        out += ']';
      }
      out += '\n';
    }
  }
  return out;
}

std::string SummaryJson(const Summary& summary, std::span<const DecodedFile> decoded) {
  std::string out = "{\n  \"reports\": " + std::to_string(summary.machines.size());
  AppendDecodedJson(out, decoded);
  out += ",\n  \"machines\": [";
  for (std::size_t i = 0; i < summary.machines.size(); ++i) {
    out += i > 0 ? ", " : "";
    AppendJsonString(out, summary.machines[i]);
  }
  out += "],\n  \"differences\": [";
  for (std::size_t d = 0; d < summary.differences.size(); ++d) {
    const SummaryLine& line = summary.differences[d];
    out += d > 0 ? ",\n    {\"section\": " : "\n    {\"section\": ";
    AppendJsonString(out, line.section);
    out += ", \"key\": ";
    AppendJsonString(out, line.key);
    out += ", \"values\": [";
    for (std::size_t i = 0; i < line.values.size(); ++i) {
      const SummaryValue& v = line.values[i];
      out += i > 0 ? ",\n      {\"value\": " : "\n      {\"value\": ";
      if (v.value)
        AppendJsonString(out, *v.value);
      else
        out += "null";
      out += ", \"count\": " + std::to_string(v.machines.size());
      if (v.named) {
        out += ", \"machines\": [";
        for (std::size_t m = 0; m < v.machines.size(); ++m) {
          out += m > 0 ? ", " : "";
          AppendJsonString(out, summary.machines[v.machines[m]]);
        }
        out += ']';
      }
      out += '}';
    }
    out += "]}";
  }
  out += summary.differences.empty() ? "]\n}\n" : "\n  ]\n}\n";
  return out;
}

}  // namespace veyrant
