#include "reading/summary.h"

#include <algorithm>
#include <numeric>
#include <set>

#include "reading/compare.h"
#include "reading/json.h"
#include "rules/labels.h"

namespace veyrant {

void SummaryBuilder::Add(const ReportDocument& document, std::string fileName) {
  const auto machine = static_cast<uint32_t>(fileNames_.size());
  fileNames_.push_back(std::move(fileName));
  computerNames_.emplace_back();
  std::string computerKey = "[" + std::string(labels::kGeneral) + "] ";
  computerKey.append(labels::kComputerName);
  uint32_t previous = 0;  // a key first seen here goes after the line before it
  for (ComparedLine& line : ComparedLines(document)) {
    auto [found, added] = byKey_.try_emplace(line.key, static_cast<uint32_t>(keys_.size()));
    const uint32_t id = found->second;
    if (added) {
      Key k;
      k.section = std::string(line.section);
      k.key = std::move(line.key);
      k.next = keys_[previous].next;
      keys_.push_back(std::move(k));
      keys_[previous].next = id;
    }
    Key& k = keys_[id];
    k.selfChanging = k.selfChanging && line.selfChanging;
    k.valued = k.valued || line.valued;
    if (k.key == computerKey) computerNames_.back() = line.value;
    auto [at, fresh] = k.valueAt.try_emplace(line.value, static_cast<uint32_t>(k.values.size()));
    if (fresh) k.values.emplace_back(std::move(line.value), std::vector<uint32_t>());
    k.values[at->second].second.push_back(machine);
    previous = id;
  }
}

Summary SummaryBuilder::Finish(bool all) const {
  Summary summary;
  const auto count = static_cast<uint32_t>(fileNames_.size());
  std::unordered_map<std::string, int> named;
  for (const std::string& name : computerNames_) ++named[name];
  for (uint32_t m = 0; m < count; ++m) {
    const std::string& name = computerNames_[m];
    const bool usable = !name.empty() && name.front() != '<' && named[name] == 1;
    summary.machines.push_back(usable ? name : fileNames_[m]);
  }

  std::vector<bool> present(count);
  for (uint32_t id = keys_[0].next; id != 0; id = keys_[id].next) {
    const Key& k = keys_[id];
    if (k.selfChanging && !all) continue;
    SummaryLine line;
    std::size_t seen = 0;
    for (const auto& [value, machines] : k.values) {
      line.values.push_back({value, machines, false});
      seen += machines.size();
    }
    if (seen < count) {
      std::fill(present.begin(), present.end(), false);
      for (const auto& [value, machines] : k.values)
        for (const uint32_t m : machines) present[m] = true;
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
    line.section = k.section;
    line.key = k.key;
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
