// The distribution's name from os-release.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace veyrant::posix {

// The value of `key` in an os-release text with its quoting undone.
std::optional<std::string> OsReleaseValue(std::string_view text, std::string_view key);
// The distribution's PRETTY_NAME (etc/os-release, then usr/lib/os-release);
// "Linux" when neither names one.
std::string OsPrettyName(const std::string& root);

}  // namespace veyrant::posix
