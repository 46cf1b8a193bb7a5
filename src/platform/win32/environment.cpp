// [Environment], [Region Locale] and the environment lookups of [Network].
#include "platform/platform.h"
// After platform.h: <windows.h> turns several names into macros.
#include <windows.h>

#include <cwchar>
#include <vector>

#include "win32/win32_internal.h"
#include "win32/win32_platform.h"
#include "win32/win32_text.h"

namespace veyrant {

namespace {

// Read in UTF-16, so no string is bent by the ANSI code page. The hidden
// "=C:=C:\..." strings, cmd's per-drive folders, are no variables and are
// left out.
std::vector<std::string> EnvironmentStrings() {
  std::vector<std::string> strings;
  wchar_t* block = GetEnvironmentStringsW();
  if (block == nullptr) return strings;
  for (const wchar_t* s = block; *s != L'\0'; s += std::wcslen(s) + 1) {
    if (*s == L'=' || win32::HiddenFromMachineEnvironment(s)) continue;
    strings.push_back(win32::Narrow(win32::MachineEnvironmentString(s)));
  }
  FreeEnvironmentStringsW(block);
  return strings;
}

class Win32Environment final : public EnvironmentTopic {
public:
  explicit Win32Environment(Win32Platform& os) : os_(os) {}
  std::string GetEnvironmentString(int32_t index) override;
  std::string GetEnvironmentValue(std::string_view name) override;
  uint16_t GetSystemDefaultLangID() override { return ::GetSystemDefaultLangID(); }
  int32_t GetLocaleInfoA(uint32_t locale, int32_t lctype, std::span<char> buffer) override;

private:
  Win32Platform& os_;
};

}  // namespace

std::unique_ptr<EnvironmentTopic> win32::MakeEnvironment(Win32Platform& os) {
  return std::make_unique<Win32Environment>(os);
}

// One copy of the block per run: asking by index stays linear in its size.
void Win32Platform::ReportRunStarts() { environment_ = EnvironmentStrings(); }

void Win32Platform::ReportRunEnds() { environment_.reset(); }

const std::vector<std::string>* Win32Platform::RunEnvironment() const {
  return environment_ ? &*environment_ : nullptr;
}

std::string Win32Environment::GetEnvironmentString(int32_t index) {
  const std::vector<std::string>* run = os_.RunEnvironment();
  const std::vector<std::string> once =
      run != nullptr ? std::vector<std::string>() : EnvironmentStrings();
  const std::vector<std::string>& strings = run != nullptr ? *run : once;
  if (index < 1 || static_cast<std::size_t>(index) > strings.size()) return {};
  return strings[static_cast<std::size_t>(index) - 1];
}

std::string Win32Environment::GetEnvironmentValue(std::string_view name) {
  const std::wstring wideName = win32::Widen(name);
  std::vector<wchar_t> value(256);
  for (;;) {
    const DWORD n =
        GetEnvironmentVariableW(wideName.c_str(), value.data(), static_cast<DWORD>(value.size()));
    if (n == 0) return {};  // not set, or set to the empty text
    if (n < value.size()) return win32::Narrow(std::wstring_view(value.data(), n));
    value.resize(n);  // n is the size needed, NUL included
  }
}

// The bytes written with the NUL, as the "A" call counts them; 0 when the
// item is unknown or does not fit.
int32_t Win32Environment::GetLocaleInfoA(uint32_t locale, int32_t lctype, std::span<char> buffer) {
  std::vector<wchar_t> item(256);
  const int n = ::GetLocaleInfoW(locale, static_cast<LCTYPE>(lctype), item.data(),
                                 static_cast<int>(item.size()));
  if (n <= 0) return 0;
  const std::string text = win32::Utf8Of(item.data());
  if (!win32::PutText(buffer, text)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  return static_cast<int32_t>(text.size() + 1);
}

}  // namespace veyrant
