// What the backend's own files share.
#pragma once

#include <windows.h>

#include <bit>
#include <climits>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace veyrant::win32 {

// An entry point that an older Windows may lack, looked up at run time so
// the program still starts there; null when the DLL or the entry is absent.
template <typename Function>
Function* FindEntry(const wchar_t* module, const char* name) {
  HMODULE handle = GetModuleHandleW(module);
  if (handle == nullptr) return nullptr;
  // GetProcAddress hands every entry back as one generic function pointer.
  return std::bit_cast<Function*>(GetProcAddress(handle, name));
}

// A buffer's size as the calls take it; our buffers are far below the limit.
inline int IntSize(std::span<char> buffer) {
  return buffer.size() > static_cast<std::size_t>(INT_MAX) ? INT_MAX
                                                           : static_cast<int>(buffer.size());
}

// Windows' unsigned fields, read as the signed 32-bit numbers the seam holds.
inline int32_t Signed(DWORD value) { return static_cast<int32_t>(value); }

// The calls' buffers hold UTF-8 and count characters, as the wide calls do:
// a caller's buffer of N characters has kBytesPerCharacter bytes for each
// (Platform::BufferBytesPerCharacter), the most a character takes.
inline constexpr std::size_t kBytesPerCharacter = 4;
// The text and its NUL at the start of such a buffer when they fit in its
// characters (true); nothing is written when they do not.
bool PutText(std::span<char> buffer, std::string_view utf8);
// The bytes such a buffer needs to take the text and its NUL.
uint32_t BytesFor(std::string_view utf8);

// A wide answer of n characters (or up to its NUL when n is npos) as UTF-8.
std::string Utf8Of(const wchar_t* wide, std::size_t n = std::wstring_view::npos);

// "<what> "<path>": <the system's message for error>" as RuntimeError.
[[noreturn]] void FailOnFile(const char* what, const std::string& path, DWORD error);

// The machine as a 64-bit program sees it, also from a 32-bit one under
// WOW64 (wow64.cpp).
// GetNativeSystemInfo where present, else GetSystemInfo.
void MachineSystemInfo(SYSTEM_INFO& record);
// Under WOW64 the machine's own folder for CSIDL_PROGRAM_FILES and
// CSIDL_PROGRAM_FILES_COMMON (the 64-bit programs'); nothing otherwise,
// and the shell's answer stands.
std::optional<std::wstring> MachineProgramFolder(int csidl);
// An environment string as a 64-bit program is given it: WOW64's values of
// PROCESSOR_ARCHITECTURE, ProgramFiles and CommonProgramFiles give way to
// the machine's, and PROCESSOR_ARCHITEW6432, which only WOW64 sets, is
// hidden.
std::wstring MachineEnvironmentString(std::wstring_view s);
bool HiddenFromMachineEnvironment(std::wstring_view s);

}  // namespace veyrant::win32
