/*
 * Finds a key's value in os-release text and takes the distribution's display name from it.
 * OsPrettyName reads the files in turn, OsReleaseValue searches the text line by line, and Unquote
 * turns the raw value into plain text; no state is kept between calls.
 */
#include "posix/os_release.h"

#include <cctype>

#include "posix/machine_files.h"

namespace veyrant::posix {

namespace {

// Undoes the shell-like quoting os-release allows.
std::string Unquote(std::string_view value) {
  // A single quote character is front and back at once; the size check keeps it from passing as a
  // pair.
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    const char quote = value.front();
    value = value.substr(1, value.size() - 2);
    if (quote == '\'') return std::string(value);
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
      // The backslash goes and the character after it stays, so a\"b becomes a"b. A backslash at
      // the very end has nothing to escape and is kept.
      if (value[i] == '\\' && i + 1 < value.size()) ++i;
      out += value[i];
    }
    return out;
  }
  return std::string(value);
}

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

}  // namespace

std::optional<std::string> OsReleaseValue(std::string_view text, std::string_view key) {
  for (std::string_view line : Lines(text)) {
    line = Trimmed(line);
    if (line.empty() || line.front() == '#') continue;
    const auto eq = line.find('=');
    if (eq == std::string_view::npos || Trimmed(line.substr(0, eq)) != key) continue;
    return Unquote(Trimmed(line.substr(eq + 1)));
  }
  return std::nullopt;
}

std::string OsPrettyName(const std::string& root) {
  for (const char* file : {"/etc/os-release", "/usr/lib/os-release"}) {
    const auto text = ReadSmallFile(root + file);
    if (!text) continue;
    if (auto name = OsReleaseValue(*text, "PRETTY_NAME"); name && !name->empty()) return *name;
    break;  // the first file that exists is the one that counts
  }
  return "Linux";
}

}  // namespace veyrant::posix
