// The backend's entry.
#include "platform/platform.h"
// After platform.h: <windows.h> turns several names into macros.
#include <windows.h>

#include "win32/win32_internal.h"
#include "win32/win32_platform.h"
#include "win32/win32_text.h"

namespace veyrant {

std::unique_ptr<Platform> MakeHostPlatform() { return std::make_unique<Win32Platform>(); }

Win32Platform::Win32Platform() {
#define VEYRANT_TOPIC(T) Offer(win32::Make##T(*this));
#include "platform/operations.inc"
}

// The window's report is built in its own process only where a fork is cheap.
std::unique_ptr<ChildWork> StartChildWork(const std::function<std::vector<std::string>()>& /*work*/,
                                          std::chrono::steady_clock::duration /*deadline*/) {
  return nullptr;
}

namespace win32 {

std::string Utf8Of(const wchar_t* wide, std::size_t n) {
  if (wide == nullptr) return {};
  return Narrow(n == std::wstring_view::npos ? std::wstring_view(wide)
                                             : std::wstring_view(wide, n));
}

}  // namespace win32

}  // namespace veyrant
