// The section table: the one list of the report's sections, in their order,
// each with the collectors that fill it and what its lines are to readers.
// The run, the reading tools, the fuzzer's rules, the benchmark and the
// documents made at build time (the JSON schema, the manual page) all read
// it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "collectors/collector.h"

namespace veyrant {

// What a line's value is to a script beyond its text: the JSON gives these
// a typed field of their own.
enum class ValueKind : uint8_t {
  Text,
  Megabytes,  // "24 100 Mb": a size, in bytes in the JSON
  Number,     // "15"
  Percent,    // "45%"
  YesNo,      // "Yes" or "No"
  Date,       // in the Date Format of [Region Locale]
  Time,       // in its Time Format
  Duration,   // "52:14:07", hours past 24 too
  Size,       // "32 KiB", "465.8 GiB (500107862016 bytes)": in bytes in the JSON
  Quantity,   // "2596 MHz", "59.94 Hz": a number and its unit
  Cache,      // "32 KiB, 8 instances": one instance's bytes, and their count
};

struct TypedLabel {
  std::string_view label;
  ValueKind kind = ValueKind::Text;
};

// Every field but the name has a default, so a row names only what it has.
struct Section {
  std::string_view name;  // the header without its brackets
  // Not for the first section, nor for [Region Locale], which gets its empty
  // line from the environment list.
  bool blankLineBefore = true;
  // Lines the run writes itself after the header, without a trap.
  std::string (*leadingLines)() = nullptr;
  // Called by the run, in this order.
  std::vector<NamedCollector> collectors{};
  // Called by a collector of the section (Collector::Run) inside its own
  // lines, each behind its own trap: their error lines come before the
  // caller's last lines.
  std::vector<NamedCollector> nested{};
  // Written only when the details are asked for (--details, the window's
  // Details), after the fourteen sections a plain report has.
  bool details = false;
  // Headers a collector writes inside the section.
  std::vector<std::string_view> innerHeaders{};
  // The words that open an item's block ("Drive C:"); the block's lines are
  // indented by a TAB.
  std::vector<std::string_view> blockWords{};
  // The labels of its lines whose values change by themselves (the clock,
  // free and used amounts; in [Environment], the variables' names):
  // --compare and --summary leave them out unless --all is given.
  std::vector<std::string_view> changesByItself{};
  // The labels whose values are more than text.
  std::vector<TypedLabel> typed{};
};

const std::vector<Section>& ReportSections();

// Whether a section is in the report of a run that did not ask for the
// details.
inline bool InPlainReport(const Section& section) { return !section.details; }

// Whether "[name]" is a header inside a section rather than one of its own.
bool IsInnerHeader(std::string_view name);

// Whether the table marks the line of this label in this section as one
// that changes by itself.
bool ChangesByItself(std::string_view section, std::string_view label);

// What the table says the value of this label in this section is.
ValueKind KindOfValue(std::string_view section, std::string_view label);

// The row of the section of that name, in any letter case; nothing when no
// section has it.
const Section* FindSection(std::string_view name);

}  // namespace veyrant
