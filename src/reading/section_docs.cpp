// Writes the section table into the documents that list the sections, at
// build time: section_docs TEMPLATE OUTPUT copies the template with these
// replaced:
//   @REPORT_SECTION_ITEMS@  the JSON schema's list of sections, one a line
//   @REPORT_SECTION_COUNT@  how many sections there are
//   @REPORT_INNER_HEADERS@  the headers inside sections, quoted in a JSON string
//   @REPORT_SECTIONS@       the manual page's list: "[General], ..., [Printers]."
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "rules/labels.h"
#include "run/sections.h"

namespace {

using veyrant::ReportSections;
using veyrant::Section;

std::string JsonText(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

// roff takes a backslash as an escape and "-" as a hyphen.
std::string RoffText(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c == '\\') {
      out += "\\e";
    } else {
      if (c == '-') out += '\\';
      out += c;
    }
  }
  return out;
}

std::string SchemaItems() {
  std::string out;
  for (const Section& section : ReportSections()) {
    if (!InPlainReport(section)) continue;
    if (!out.empty()) out += ",\n";
    out += R"(        {"$ref": "#/$defs/section", "properties": {"name": {"const": ")" +
           JsonText(section.name) + "\"}}}";
  }
  return out;
}

// "\"Processor\", \"Graphics\"": the names of the details' sections.
std::string DetailNames() {
  std::string out;
  for (const Section& section : ReportSections()) {
    if (InPlainReport(section)) continue;
    if (!out.empty()) out += ", ";
    out += "\"" + JsonText(section.name) + "\"";
  }
  return out;
}

std::size_t SectionCount(bool details) {
  std::size_t count = 0;
  for (const Section& section : ReportSections())
    if (details || InPlainReport(section)) ++count;
  return count;
}

std::string InnerHeaders() {
  std::string out;
  for (const Section& section : ReportSections()) {
    for (const std::string_view inner : section.innerHeaders) {
      if (!out.empty()) out += ", ";
      out += "\\\"" + JsonText(inner) + "\\\"";
    }
  }
  return out;
}

// "[Drives] (with [Hard Disk])", "[Region Locale] (with [Months] and [Days])":
// the plain report's sections, or the details'.
std::string ManualSections(bool details) {
  std::string out;
  for (const Section& section : ReportSections()) {
    if (InPlainReport(section) == details) continue;
    if (!out.empty()) out += ", ";
    out += RoffText(veyrant::labels::Header(section.name));
    const auto& inner = section.innerHeaders;
    for (std::size_t i = 0; i < inner.size(); ++i) {
      out += i == 0 ? " (with " : i + 1 == inner.size() ? " and " : ", ";
      out += RoffText(veyrant::labels::Header(inner[i]));
    }
    if (!inner.empty()) out += ")";
  }
  return out + ".";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: section_docs TEMPLATE OUTPUT\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::stringstream read;
  read << in.rdbuf();
  if (!in) {
    std::cerr << "section_docs: cannot read " << argv[1] << "\n";
    return 1;
  }
  std::string text = read.str();
  const std::pair<std::string_view, std::string> fields[] = {
      {"@REPORT_SECTION_ITEMS@", SchemaItems()},
      {"@REPORT_SECTION_COUNT@", std::to_string(SectionCount(false))},
      {"@REPORT_ALL_SECTION_COUNT@", std::to_string(SectionCount(true))},
      {"@REPORT_DETAIL_NAMES@", DetailNames()},
      {"@REPORT_INNER_HEADERS@", InnerHeaders()},
      {"@REPORT_SECTIONS@", ManualSections(false)},
      {"@REPORT_DETAIL_SECTIONS@", ManualSections(true)},
  };
  bool replaced = false;
  for (const auto& [field, value] : fields) {
    for (std::size_t at = text.find(field); at != std::string::npos;
         at = text.find(field, at + value.size())) {
      text.replace(at, field.size(), value);
      replaced = true;
    }
  }
  // A template without any is the wrong file.
  if (!replaced) {
    std::cerr << "section_docs: nothing of the table to write into " << argv[1] << "\n";
    return 1;
  }
  std::ofstream out(argv[2], std::ios::binary);
  out << text;
  out.close();
  if (!out) {
    std::cerr << "section_docs: cannot write " << argv[2] << "\n";
    return 1;
  }
  return 0;
}
