// What a report file holds: the text in the system's code page (or UTF-8
// when the code page lacks some of it) plus CR LF, and an opened file's
// bytes as they are.
#pragma once

#include <string>
#include <string_view>

namespace veyrant {

class Platform;

inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// The text in the code page, or as UTF-8 with a byte order mark when the
// code page cannot hold all of it; then CR LF.
std::string ReportFileBytes(Platform& os, std::string_view text);
// Raises RuntimeError naming the file when its bytes do not convert back to
// themselves: such a text would be shown changed, and a Save over the file
// would change the file.
std::string TextOfFileBytes(Platform& os, const std::string& path, std::string_view bytes);

}  // namespace veyrant
