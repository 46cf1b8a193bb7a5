// [General]: the computer's and the user's names, the user's date and time.
#include "platform/platform.h"
// After platform.h: <windows.h> turns several names into macros.
#include <windows.h>

#include <algorithm>
#include <array>

#include "win32/win32_internal.h"
#include "win32/win32_platform.h"

namespace veyrant {

namespace {

// The name in the caller's buffer, with size as the "A" call sets it: the
// bytes written (counted with the NUL when withNul), or those needed when
// the name does not fit, with ERROR_BUFFER_OVERFLOW.
int32_t NameAnswer(std::span<char> buffer, uint32_t& size, const std::string& name, bool withNul) {
  const std::size_t room = std::min<std::size_t>(size, buffer.size());
  if (!win32::PutText(buffer.first(room), name)) {
    size = win32::BytesFor(name);
    SetLastError(ERROR_BUFFER_OVERFLOW);
    return 0;
  }
  size = static_cast<uint32_t>(name.size() + (withNul ? 1 : 0));
  return 1;
}

// Date and time formats: the bytes written with the NUL, 0 when they do not
// fit.
int32_t FormatAnswer(std::span<char> buffer, const wchar_t* wide, int written) {
  if (written <= 0) return 0;
  const std::string text = win32::Utf8Of(wide);
  if (!win32::PutText(buffer, text)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  return static_cast<int32_t>(text.size() + 1);
}

class Win32General final : public GeneralTopic {
public:
  int32_t GetComputerNameA(std::span<char> buffer, uint32_t& size) override;
  int32_t GetUserNameA(std::span<char> buffer, uint32_t& size) override;
  int32_t GetDateFormatA(std::span<char> buffer) override;
  int32_t GetTimeFormatA(std::span<char> buffer) override;
};

}  // namespace

std::unique_ptr<GeneralTopic> win32::MakeGeneral(Win32Platform& /*os*/) {
  return std::make_unique<Win32General>();
}

int32_t Win32General::GetComputerNameA(std::span<char> buffer, uint32_t& size) {
  std::array<wchar_t, 256> name{};
  DWORD n = static_cast<DWORD>(name.size());
  if (::GetComputerNameW(name.data(), &n) == 0) return 0;
  return NameAnswer(buffer, size, win32::Utf8Of(name.data(), n), false);
}

int32_t Win32General::GetUserNameA(std::span<char> buffer, uint32_t& size) {
  std::array<wchar_t, 257> name{};  // UNLEN and its NUL
  DWORD n = static_cast<DWORD>(name.size());
  if (::GetUserNameW(name.data(), &n) == 0) return 0;
  return NameAnswer(buffer, size, win32::Utf8Of(name.data()), true);
}

int32_t Win32General::GetDateFormatA(std::span<char> buffer) {
  std::array<wchar_t, 256> text{};
  return FormatAnswer(buffer, text.data(),
                      ::GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, nullptr, nullptr,
                                       text.data(), static_cast<int>(text.size())));
}

int32_t Win32General::GetTimeFormatA(std::span<char> buffer) {
  std::array<wchar_t, 256> text{};
  return FormatAnswer(buffer, text.data(),
                      ::GetTimeFormatW(LOCALE_USER_DEFAULT, 0, nullptr, nullptr, text.data(),
                                       static_cast<int>(text.size())));
}

}  // namespace veyrant
