// Values of the registry: a text or a number of one key, in the view the
// caller names (KEY_WOW64_64KEY: the machine's own, also from a 32-bit
// program under WOW64). Every reader of the registry reads through these.
#pragma once

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <cwchar>
#include <optional>
#include <string>
#include <vector>

namespace veyrant::win32 {

// The raw bytes and type of one value; nothing when the key or the value is
// missing.
struct RegistryBytes {
  DWORD type = REG_NONE;
  std::vector<BYTE> bytes;
};
inline std::optional<RegistryBytes> ReadRegistryValue(HKEY root, const wchar_t* key,
                                                      const wchar_t* name, REGSAM view = 0) {
  HKEY opened = nullptr;
  if (RegOpenKeyExW(root, key, 0, KEY_QUERY_VALUE | view, &opened) != ERROR_SUCCESS)
    return std::nullopt;
  RegistryBytes value;
  DWORD size = 0;
  LONG read = RegQueryValueExW(opened, name, nullptr, &value.type, nullptr, &size);
  // It may grow between the two calls; then ask again.
  while (read == ERROR_SUCCESS || read == ERROR_MORE_DATA) {
    value.bytes.resize(size);
    read = RegQueryValueExW(opened, name, nullptr, &value.type, value.bytes.data(), &size);
    if (read == ERROR_SUCCESS) {
      value.bytes.resize(size);
      break;
    }
  }
  RegCloseKey(opened);
  if (read != ERROR_SUCCESS) return std::nullopt;
  return value;
}

// A value's bytes as text up to its first NUL: the stored text need not end
// in one, or may end in several.
inline std::wstring StoredText(const RegistryBytes& value) {
  std::wstring text(value.bytes.size() / sizeof(wchar_t), L'\0');
  std::memcpy(text.data(), value.bytes.data(), text.size() * sizeof(wchar_t));
  text.resize(wcsnlen(text.c_str(), text.size()));
  return text;
}

// A REG_SZ or REG_EXPAND_SZ value as stored (not expanded); nothing when
// empty.
inline std::optional<std::wstring> RegistryText(HKEY root, const wchar_t* key, const wchar_t* name,
                                                REGSAM view = 0) {
  const auto value = ReadRegistryValue(root, key, name, view);
  if (!value || (value->type != REG_SZ && value->type != REG_EXPAND_SZ)) return std::nullopt;
  std::wstring text = StoredText(*value);
  if (text.empty()) return std::nullopt;
  return text;
}

// A REG_DWORD or REG_QWORD value, or a REG_BINARY of four or eight bytes
// (drivers write sizes so too), little-endian as Windows stores them.
inline std::optional<uint64_t> RegistryNumber(HKEY root, const wchar_t* key, const wchar_t* name,
                                              REGSAM view = 0) {
  const auto value = ReadRegistryValue(root, key, name, view);
  if (!value) return std::nullopt;
  const std::size_t size = value->bytes.size();
  const bool number =
      value->type == REG_DWORD || value->type == REG_QWORD || value->type == REG_BINARY;
  if (!number || (size != 4 && size != 8)) return std::nullopt;
  uint64_t result = 0;
  for (std::size_t i = size; i-- > 0;) result = (result << 8) | value->bytes[i];
  return result;
}

}  // namespace veyrant::win32
