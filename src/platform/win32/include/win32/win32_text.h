// Program text (UTF-8) to and from the wide and ANSI texts of Windows, and
// the system's own words for an error code.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace veyrant::win32 {

std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view wide);

// The active ANSI code page (CP_ACP) to and from UTF-8. Characters the code
// page lacks become its default character.
std::string AnsiToUtf8(std::string_view ansi);
std::string Utf8ToAnsi(std::string_view utf8);
// Any code page the system has; nothing when it has not that one.
std::optional<std::string> CodePageToUtf8(uint32_t codePage, std::string_view bytes);

// FormatMessage's text for a GetLastError code, without the closing line
// break; the number itself when the system has no text for it.
std::string SystemMessage(uint32_t error);

}  // namespace veyrant::win32
