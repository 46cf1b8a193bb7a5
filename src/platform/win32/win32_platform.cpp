// The backend's entry and its text conversion.
#include "platform/platform.h"
// After platform.h: <windows.h> turns several names into macros.
#include <windows.h>

#include "win32/win32_internal.h"
#include "win32/win32_platform.h"
#include "win32/win32_text.h"

namespace veyrant {

std::unique_ptr<Platform> MakeHostPlatform() { return std::make_unique<Win32Platform>(); }

// The window's report is built in its own process only where a fork is cheap.
std::unique_ptr<ChildWork> StartChildWork(const std::function<std::vector<std::string>()>& /*work*/,
                                          std::chrono::steady_clock::duration /*deadline*/) {
  return nullptr;
}

std::string Win32Platform::FromAnsi(std::string_view bytes) { return win32::AnsiToUtf8(bytes); }
std::string Win32Platform::ToAnsi(std::string_view text) { return win32::Utf8ToAnsi(text); }
std::optional<std::string> Win32Platform::FromCodePage(uint32_t codePage, std::string_view bytes) {
  return win32::CodePageToUtf8(codePage, bytes);
}

// The buffers already hold the program's text.
std::string Win32Platform::FromBufferText(std::string_view bytes) { return std::string(bytes); }
std::string Win32Platform::ToBufferText(std::string_view text) { return std::string(text); }

namespace win32 {

std::string Utf8Of(const wchar_t* wide, std::size_t n) {
  if (wide == nullptr) return {};
  return Narrow(n == std::wstring_view::npos ? std::wstring_view(wide)
                                             : std::wstring_view(wide, n));
}

}  // namespace win32

}  // namespace veyrant
