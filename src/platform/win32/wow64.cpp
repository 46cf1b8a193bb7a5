// What a 32-bit program under WOW64 sees differently from the machine: the
// report describes the machine, whichever of the two builds runs. On 32-bit
// Windows and in the 64-bit build every answer here is the plain one.
#include "platform/platform.h"
// After platform.h: <windows.h> turns several names into macros.
#include <windows.h>
// Needs <windows.h> before it.
#include <shlobj.h>

#include <cwchar>
#include <optional>
#include <string>
#include <vector>

#include "win32/registry_values.h"
#include "win32/win32_internal.h"

namespace veyrant::win32 {

namespace {

// XP SP2 and later; older Windows has no WOW64. Asked once: a process
// keeps its bitness.
bool UnderWow64() {
  static const bool wow64 = [] {
    using IsWow64 = BOOL WINAPI(HANDLE, BOOL*);
    IsWow64* const isWow64 = FindEntry<IsWow64>(L"kernel32.dll", "IsWow64Process");
    BOOL answer = FALSE;
    return isWow64 != nullptr && isWow64(GetCurrentProcess(), &answer) != 0 && answer != FALSE;
  }();
  return wow64;
}

// A value of the 64-bit registry view, where the machine's own program
// folders are written (the 32-bit view names the "(x86)" ones).
std::optional<std::wstring> NativeCurrentVersionText(const wchar_t* name) {
  const auto value = ReadRegistryValue(
      HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion", name, KEY_WOW64_64KEY);
  if (!value || (value->type != REG_SZ && value->type != REG_EXPAND_SZ)) return std::nullopt;
  std::wstring text = StoredText(*value);
  if (value->type == REG_EXPAND_SZ) {
    std::vector<wchar_t> expanded(MAX_PATH + 1);
    const DWORD n = ExpandEnvironmentStringsW(text.c_str(), expanded.data(),
                                              static_cast<DWORD>(expanded.size()));
    if (n == 0 || n > expanded.size()) return std::nullopt;
    text = expanded.data();
  }
  if (text.empty()) return std::nullopt;
  return text;
}

// The environment names WOW64 gives other values, with the variable that
// keeps the machine's own value.
struct Bent {
  const wchar_t* name;
  const wchar_t* machine;
};
constexpr Bent kBentVariables[] = {
    {L"PROCESSOR_ARCHITECTURE", L"PROCESSOR_ARCHITEW6432"},
    {L"ProgramFiles", L"ProgramW6432"},
    {L"CommonProgramFiles", L"CommonProgramW6432"},
};

// The name of a "NAME=value" string, or the empty view.
std::wstring_view NameOf(std::wstring_view s) {
  const auto eq = s.find(L'=');
  return eq == std::wstring_view::npos ? std::wstring_view{} : s.substr(0, eq);
}

// Windows' environment names are case-blind; these are all ASCII.
bool SameName(std::wstring_view a, const wchar_t* b) {
  const std::size_t n = std::wcslen(b);
  return a.size() == n && _wcsnicmp(a.data(), b, n) == 0;
}

}  // namespace

void MachineSystemInfo(SYSTEM_INFO& record) {
  // XP and later: the machine's processor and all its processors, where a
  // 32-bit process is told of an x86 one and at most 32.
  using NativeSystemInfo = void WINAPI(SYSTEM_INFO*);
  static NativeSystemInfo* const nativeSystemInfo =
      FindEntry<NativeSystemInfo>(L"kernel32.dll", "GetNativeSystemInfo");
  if (nativeSystemInfo != nullptr) {
    nativeSystemInfo(&record);
  } else {
    ::GetSystemInfo(&record);
  }
}

std::optional<std::wstring> MachineProgramFolder(int csidl) {
  if (csidl != CSIDL_PROGRAM_FILES && csidl != CSIDL_PROGRAM_FILES_COMMON) return std::nullopt;
  if (!UnderWow64()) return std::nullopt;
  return NativeCurrentVersionText(csidl == CSIDL_PROGRAM_FILES ? L"ProgramFilesDir"
                                                               : L"CommonFilesDir");
}

bool HiddenFromMachineEnvironment(std::wstring_view s) {
  // Only WOW64 sets it: a 64-bit program's environment has no such name.
  return UnderWow64() && SameName(NameOf(s), L"PROCESSOR_ARCHITEW6432");
}

std::wstring MachineEnvironmentString(std::wstring_view s) {
  const std::wstring_view name = NameOf(s);
  if (name.empty() || !UnderWow64()) return std::wstring(s);
  for (const Bent& bent : kBentVariables) {
    if (!SameName(name, bent.name)) continue;
    std::vector<wchar_t> value(MAX_PATH + 1);
    for (;;) {
      const DWORD n =
          GetEnvironmentVariableW(bent.machine, value.data(), static_cast<DWORD>(value.size()));
      if (n == 0) return std::wstring(s);  // older Windows: no machine value to give
      if (n < value.size()) return std::wstring(name) + L"=" + std::wstring(value.data(), n);
      value.resize(n);
    }
  }
  return std::wstring(s);
}

}  // namespace veyrant::win32
