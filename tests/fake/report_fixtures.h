// Saved reports from tests/fixtures, and edits of them.
#pragma once

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>

namespace veyrant::testing {

// A French Windows XP workstation in a domain, saved in code page 1252.
inline constexpr const char* kWindowsReport = "windows_xp_french_domain_workstation.txt";
// A German Debian laptop with two CUPS queues, saved in UTF-8.
inline constexpr const char* kLinuxReport = "linux_german_laptop_with_cups_queues.txt";
// The Windows report as the JSON of schema 1, which an earlier version wrote.
inline constexpr const char* kWindowsReportSchema1 =
    "windows_xp_french_domain_workstation_schema1.json";

inline std::string Fixture(const std::string& name) {
  std::ifstream in(std::string(VEYRANT_REPORT_FIXTURES) + "/" + name, std::ios::binary);
  if (!in) throw std::runtime_error("no fixture " + name);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// A laptop's details' sections (two disks, a battery, UEFI), as
// --details writes them after a report.
inline constexpr const char* kLaptopDetails = "linux_laptop_details.txt";
inline std::string WithDetails(const std::string& report) {
  return report + Fixture(kLaptopDetails);
}

// The text with the first `from` replaced; throws when there is none, so
// an edit never silently misses.
inline std::string Edited(std::string text, std::string_view from, std::string_view to) {
  const std::size_t at = text.find(from);
  if (at == std::string::npos) throw std::runtime_error("not in the report: " + std::string(from));
  return text.replace(at, from.size(), to);
}

// The Linux fixture as machine `name`, with one more edit where one is given.
inline std::string Machine(const std::string& name, const std::string& from = "",
                           const std::string& to = "") {
  std::string text =
      Edited(Fixture(kLinuxReport), "Computer Name = kestrel", "Computer Name = " + name);
  return from.empty() ? text : Edited(text, from, to);
}

}  // namespace veyrant::testing
