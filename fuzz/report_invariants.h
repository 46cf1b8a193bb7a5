// What every report is, whatever the platform answered.
#pragma once

#include <string>
#include <string_view>

namespace veyrant::fuzzing {

// The first rule the text breaks, with its line; empty when it keeps them
// all: every line ends in CR LF and holds no other CR or LF; every section
// header once and in order, one empty line before each but "[Region
// Locale]"; the text ends with one empty line; an error line only as the
// line of a collector of its own section, alone or directly after a label,
// in the order the collectors run, the last collector's as the section's
// last line. The details' sections are there when `details` says so.
std::string CheckReport(std::string_view text, bool details);

}  // namespace veyrant::fuzzing
