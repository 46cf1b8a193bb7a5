// What a report file holds: the text in the system's code page plus CR LF,
// and an opened file's bytes as they are.
#pragma once

#include <string>
#include <string_view>

namespace veyrant {

class Platform;

std::string ReportFileBytes(Platform& os, std::string_view text);
std::string TextOfFileBytes(Platform& os, std::string_view bytes);

}  // namespace veyrant
