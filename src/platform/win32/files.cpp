// Whole-file reads and crash-safe writes for Save, Open and --report FILE.
#include "platform/platform.h"
// After platform.h: <windows.h> turns several names into macros.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <new>
#include <string_view>
#include <utility>
#include <vector>

#include "win32/win32_internal.h"
#include "win32/win32_platform.h"
#include "win32/win32_text.h"

namespace veyrant {

namespace win32 {

void FailOnFile(const char* what, const std::string& path, DWORD error) {
  throw RuntimeError(std::string(what) + " \"" + path + "\": " + SystemMessage(error));
}

}  // namespace win32

namespace {

class File {
public:
  explicit File(HANDLE handle) : handle_(handle) {}
  File(File&& other) noexcept : handle_(std::exchange(other.handle_, INVALID_HANDLE_VALUE)) {}
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  File& operator=(File&&) = delete;
  ~File() { Close(); }
  bool Open() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE Get() const { return handle_; }
  BOOL Close() {
    if (!Open()) return TRUE;
    const BOOL ok = CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
    return ok;
  }

private:
  HANDLE handle_;
};

// The absolute form of a path: the temporary file goes beside the target.
std::wstring FullPath(const std::wstring& path) {
  std::vector<wchar_t> full(MAX_PATH);
  for (;;) {
    const DWORD n =
        GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (n == 0) return path;
    if (n < full.size()) return std::wstring(full.data(), n);
    full.resize(n);
  }
}

std::wstring FolderOf(const std::wstring& fullPath) {
  const auto slash = fullPath.find_last_of(L"\\/");
  return slash == std::wstring::npos ? std::wstring(L".") : fullPath.substr(0, slash + 1);
}

// GetFullPathName gives a reserved name (NUL, CON, COM1) as "\\.\NAME":
// a device, written to as it is, with no file beside it.
bool IsDevice(const std::wstring& fullPath) { return fullPath.starts_with(L"\\\\.\\"); }

// The form of an absolute path that MAX_PATH does not limit, so a folder of
// any length takes the temporary file and the rename.
std::wstring Unlimited(const std::wstring& fullPath) {
  if (fullPath.starts_with(L"\\\\?\\") || IsDevice(fullPath)) return fullPath;
  if (fullPath.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + fullPath.substr(2);
  if (fullPath.size() >= 3 && fullPath[1] == L':') return L"\\\\?\\" + fullPath;
  return fullPath;
}

// A new empty file "veyXXXX.tmp" in folder that no other file has; its
// name in name. GetTempFileName would take only folders below MAX_PATH.
File NewTemporaryFile(const std::wstring& folder, std::wstring& name) {
  static unsigned counter = 0;
  const unsigned start = GetTickCount() ^ (GetCurrentProcessId() << 16);
  for (unsigned attempt = 0; attempt < 0x10000; ++attempt) {
    const unsigned number = (start + ++counter) & 0xFFFF;
    name = folder + L"vey";
    for (int shift = 12; shift >= 0; shift -= 4)
      name += L"0123456789ABCDEF"[(number >> shift) & 0xF];
    name += L".tmp";
    File file(CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                          FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.Open() || GetLastError() != ERROR_FILE_EXISTS) return file;
  }
  SetLastError(ERROR_FILE_EXISTS);
  return File(INVALID_HANDLE_VALUE);
}

// Writes every byte; false with the error left in GetLastError.
bool WriteAll(HANDLE file, std::string_view bytes) {
  const char* data = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(left, 1u << 20));
    DWORD written = 0;
    if (WriteFile(file, data, chunk, &written, nullptr) == 0) return false;
    data += written;
    left -= written;
  }
  return true;
}

class Win32Files final : public FilesTopic {
public:
  std::string ReadWholeFile(const std::string& path) override;
  void WriteWholeFile(const std::string& path, std::string_view bytes) override;
  bool FileExists(const std::string& path) override;
};

}  // namespace

std::unique_ptr<FilesTopic> win32::MakeFiles(Win32Platform& /*os*/) {
  return std::make_unique<Win32Files>();
}

std::string Win32Files::ReadWholeFile(const std::string& path) {
  File file(CreateFileW(win32::Widen(path).c_str(), GENERIC_READ,
                        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                        FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.Open()) win32::FailOnFile("Cannot open", path, GetLastError());
  auto refuse = [&](std::string_view reason) {
    throw RuntimeError("Cannot open \"" + path + "\": " + std::string(reason));
  };
  // A pipe, a console or a device would not end, or not soon.
  if (GetFileType(file.Get()) != FILE_TYPE_DISK) refuse("it is not a regular file");
  LARGE_INTEGER size{};
  if (GetFileSizeEx(file.Get(), &size) == 0) win32::FailOnFile("Cannot read", path, GetLastError());
  if (static_cast<uint64_t>(size.QuadPart) > kWholeFileLimit) refuse(kTooLargeReason);
  std::string bytes;
  try {
    bytes.resize(static_cast<std::size_t>(size.QuadPart));
    std::size_t have = 0;
    for (;;) {
      // One byte past the limit tells a file that grew while it was read.
      if (have == bytes.size()) bytes.resize(std::min(kWholeFileLimit + 1, have + 65536));
      DWORD n = 0;
      const auto room = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - have, 1u << 24));
      if (ReadFile(file.Get(), bytes.data() + have, room, &n, nullptr) == 0)
        win32::FailOnFile("Cannot read", path, GetLastError());
      if (n == 0) break;
      have += n;
      if (have > kWholeFileLimit) refuse(kTooLargeReason);
    }
    bytes.resize(have);
  } catch (const std::bad_alloc&) {
    refuse(kNoMemoryReason);
  }
  return bytes;
}

bool Win32Files::FileExists(const std::string& path) {
  return GetFileAttributesW(win32::Widen(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

void Win32Files::WriteWholeFile(const std::string& path, std::string_view bytes) {
  const std::wstring full = FullPath(win32::Widen(path));
  if (IsDevice(full)) {
    // As "> NUL" from cmd: the device takes the bytes; nothing to replace.
    File device(CreateFileW(full.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_EXISTING, 0, nullptr));
    if (!device.Open() || !WriteAll(device.Get(), bytes))
      win32::FailOnFile("Cannot write", path, GetLastError());
    if (device.Close() == 0) win32::FailOnFile("Cannot write", path, GetLastError());
    return;
  }
  const std::wstring target = Unlimited(full);
  // Windows refuses to replace a read-only file, Wine does not: asked
  // first, a read-only target stays as it is on both.
  const DWORD attributes = GetFileAttributesW(target.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0)
    win32::FailOnFile("Cannot write", path, ERROR_ACCESS_DENIED);
  std::wstring temp;
  File file = NewTemporaryFile(FolderOf(target), temp);
  if (!file.Open()) win32::FailOnFile("Cannot write", path, GetLastError());
  // Closed before it is deleted: an open file without delete sharing stays.
  auto failAndRemove = [&](DWORD error) {
    file.Close();
    DeleteFileW(temp.c_str());
    win32::FailOnFile("Cannot write", path, error);
  };
  if (!WriteAll(file.Get(), bytes)) failAndRemove(GetLastError());
  if (FlushFileBuffers(file.Get()) == 0) failAndRemove(GetLastError());
  if (file.Close() == 0) failAndRemove(GetLastError());
  // Replaces the old file only now that the new one is whole.
  if (MoveFileExW(temp.c_str(), target.c_str(),
                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == 0)
    failAndRemove(GetLastError());
}

}  // namespace veyrant
