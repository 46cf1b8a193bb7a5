/*
 * Converts text between UTF-8, other code pages and the wide form Windows calls take, and turns
 * system error codes into UTF-8 messages. Wide text is the pivot: bytes in one code page reach
 * another through ToWide and then FromWide. Both helpers call Windows twice, first to measure and
 * then to fill a string of that size.
 */
#include "win32/win32_text.h"

#include <windows.h>

#include <climits>
#include <stdexcept>

namespace veyrant::win32 {

namespace {

// The conversion calls count in int; a text past that is no report.
int Length(std::size_t size) {
  if (size > static_cast<std::size_t>(INT_MAX)) throw std::length_error("text too long");
  return static_cast<int>(size);
}

std::wstring ToWide(UINT codePage, std::string_view bytes) {
  // The conversion call fails on a length of 0, so empty text is answered first.
  if (bytes.empty()) return {};
  // The explicit length means the view needs no terminator and n counts none: the UTF-8 bytes C3
  // A9 give n = 1.
  const int n = MultiByteToWideChar(codePage, 0, bytes.data(), Length(bytes.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(codePage, 0, bytes.data(), Length(bytes.size()), wide.data(), n);
  return wide;
}

std::string FromWide(UINT codePage, std::wstring_view wide) {
  if (wide.empty()) return {};
  const int n = WideCharToMultiByte(codePage, 0, wide.data(), Length(wide.size()), nullptr, 0,
                                    nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(codePage, 0, wide.data(), Length(wide.size()), bytes.data(), n, nullptr,
                      nullptr);
  return bytes;
}

}  // namespace

std::wstring Widen(std::string_view utf8) { return ToWide(CP_UTF8, utf8); }
std::string Narrow(std::wstring_view wide) { return FromWide(CP_UTF8, wide); }

std::string AnsiToUtf8(std::string_view ansi) { return Narrow(ToWide(CP_ACP, ansi)); }
// Can lose text: a character the ANSI code page lacks becomes a substitute.
std::string Utf8ToAnsi(std::string_view utf8) { return FromWide(CP_ACP, Widen(utf8)); }

std::optional<std::string> CodePageToUtf8(uint32_t codePage, std::string_view bytes) {
  if (IsValidCodePage(codePage) == 0) return std::nullopt;
  return Narrow(ToWide(codePage, bytes));
}

std::string SystemMessage(uint32_t error) {
  wchar_t* text = nullptr;
  // With ALLOCATE_BUFFER the buffer argument receives the address of the text.
  const DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  if (n == 0 || text == nullptr) return "error " + std::to_string(error);
  std::wstring_view message(text, n);
  // "Access is denied.\r\n" becomes "Access is denied."
  while (!message.empty() &&
         (message.back() == L'\r' || message.back() == L'\n' || message.back() == L' '))
    message.remove_suffix(1);
  // Copied out before LocalFree, as message only views that buffer.
  std::string result = Narrow(message);
  LocalFree(text);
  return result;
}

}  // namespace veyrant::win32
