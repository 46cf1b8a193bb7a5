// What a report file holds: the text in the system's code page plus CR LF,
// and an opened file's bytes as they are.
#pragma once

#include <string>
#include <string_view>

namespace veyrant {

class Platform;

std::string ReportFileBytes(Platform& os, std::string_view text);
// Raises RuntimeError naming the file when its bytes do not convert back to
// themselves: such a text would be shown changed, and a Save over the file
// would change the file.
std::string TextOfFileBytes(Platform& os, const std::string& path, std::string_view bytes);

}  // namespace veyrant
