// Whole-file reads and crash-safe writes for Save, Open and --report FILE.
//
// The rule for a write, by what the name stands for:
// - a device ("NUL", "\\.\COM1"): written to as it is;
// - nothing yet: a new file, made whole under a temporary name and renamed;
// - a file, also named through "\\.\C:\..." or a symbolic link (which
//   stays): a complete new file with the old one's hidden and system
//   attributes renamed over it; a file with further hard links, or whose
//   attributes a new file cannot take, is written in place and its old bytes
//   put back if that fails; a read-only file is refused.
#include "platform/platform.h"
// After platform.h: <windows.h> turns several names into macros.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cwctype>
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

// After "\\.\" (the device namespace, as GetFullPathName gives "NUL" and
// as a user may write a path) comes a device ("NUL", "COM1", "pipe\x") or
// a path on a file system: a drive's ("C:\dir\f.txt"), a share's
// ("UNC\srv\share\f.txt") or a volume's ("Volume{...}\f.txt").
bool OnAFileSystem(std::wstring_view rest) {
  auto letter = [](wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); };
  if (rest.size() >= 3 && letter(rest[0]) && rest[1] == L':' && rest[2] == L'\\') return true;
  // Case-blind, as Windows reads these names.
  auto startsWith = [&](std::wstring_view prefix) {
    if (rest.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
      if (std::towupper(rest[i]) != std::towupper(prefix[i])) return false;
    return true;
  };
  if (startsWith(L"UNC\\")) return true;
  return startsWith(L"Volume{") && rest.find(L"}\\") != std::wstring_view::npos;
}

// A device, written to as it is, with no file beside it: "\\.\" and no
// file system after it.
bool IsDevice(const std::wstring& fullPath) {
  return fullPath.starts_with(L"\\\\.\\") && !OnAFileSystem(std::wstring_view(fullPath).substr(4));
}

// The form of an absolute path that MAX_PATH does not limit, so a folder of
// any length takes the temporary file and the rename, and Open reads there.
std::wstring Unlimited(const std::wstring& fullPath) {
  if (fullPath.starts_with(L"\\\\?\\") || IsDevice(fullPath)) return fullPath;
  if (fullPath.starts_with(L"\\\\.\\")) return L"\\\\?\\" + fullPath.substr(4);
  if (fullPath.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + fullPath.substr(2);
  if (fullPath.size() >= 3 && fullPath[1] == L':') return L"\\\\?\\" + fullPath;
  return fullPath;
}

// The name Open and FileExists ask for: a file's in its unlimited form, a
// device's as it was given.
std::wstring NameToAsk(const std::string& path) {
  const std::wstring given = win32::Widen(path);
  const std::wstring full = FullPath(given);
  return IsDevice(full) ? given : Unlimited(full);
}

// The file an open handle reads, once links are followed ("\\?\C:\..."),
// where Windows can tell it (from Vista on); else the name it was opened by.
std::wstring FinalPath(HANDLE file, const std::wstring& openedAs) {
  using FinalPathOf = DWORD WINAPI(HANDLE, LPWSTR, DWORD, DWORD);
  static FinalPathOf* const finalPath =
      win32::FindEntry<FinalPathOf>(L"kernel32.dll", "GetFinalPathNameByHandleW");
  if (finalPath == nullptr) return openedAs;
  std::vector<wchar_t> name(MAX_PATH);
  for (;;) {
    const DWORD n = finalPath(file, name.data(), static_cast<DWORD>(name.size()), 0);
    if (n == 0) return openedAs;
    if (n < name.size()) return std::wstring(name.data(), n);
    name.resize(n);
  }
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

// The careful editors' way for a file that cannot be replaced: the old bytes
// are read whole first, the new ones written over them, and on a failure the
// old ones go back.
void WriteInPlace(const std::wstring& name, const std::string& shown, std::string_view bytes) {
  File file(CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                        OPEN_EXISTING, 0, nullptr));
  if (!file.Open()) win32::FailOnFile("Cannot write", shown, GetLastError());
  LARGE_INTEGER size{};
  if (GetFileSizeEx(file.Get(), &size) == 0)
    win32::FailOnFile("Cannot write", shown, GetLastError());
  if (static_cast<uint64_t>(size.QuadPart) > kWholeFileLimit)
    throw RuntimeError("Cannot write \"" + shown + "\": " + std::string(kTooLargeReason));
  std::string before(static_cast<std::size_t>(size.QuadPart), '\0');
  std::size_t have = 0;
  while (have < before.size()) {
    DWORD n = 0;
    const auto room = static_cast<DWORD>(std::min<std::size_t>(before.size() - have, 1u << 24));
    if (ReadFile(file.Get(), before.data() + have, room, &n, nullptr) == 0)
      win32::FailOnFile("Cannot write", shown, GetLastError());
    if (n == 0) break;
    have += n;
  }
  before.resize(have);
  // 0 when the file holds exactly `text`, else the error.
  auto put = [&](std::string_view text) -> DWORD {
    const LARGE_INTEGER start{};
    if (SetFilePointerEx(file.Get(), start, nullptr, FILE_BEGIN) == 0 ||
        !WriteAll(file.Get(), text) || SetEndOfFile(file.Get()) == 0 ||
        FlushFileBuffers(file.Get()) == 0)
      return GetLastError();
    return 0;
  };
  if (const DWORD error = put(bytes); error != 0) {
    // The old clusters are still the file's, so the old bytes fit again.
    static_cast<void>(put(before));
    win32::FailOnFile("Cannot write", shown, error);
  }
}

class Win32Files final : public FilesTopic {
public:
  std::string ReadWholeFile(const std::string& path) override;
  void WriteWholeFile(const std::string& path, std::string_view bytes) override;
  bool FileExists(const std::string& path) override;
  std::string ReadWholeStream(const std::string& path) override;
  std::string ReadStandardInput() override;
  bool WindowsFileNames() override { return true; }
};

}  // namespace

std::unique_ptr<FilesTopic> win32::MakeFiles(Win32Platform& /*os*/) {
  return std::make_unique<Win32Files>();
}

namespace {

[[noreturn]] void Refuse(const std::string& path, std::string_view reason) {
  throw RuntimeError("Cannot open \"" + path + "\": " + std::string(reason));
}

// The bytes from the handle to its end, `size` of them expected; refused
// past the limit, also when a file grows while it is read or a pipe goes on.
std::string ReadToEnd(HANDLE handle, const std::string& path, std::size_t size) {
  std::string bytes;
  try {
    bytes.resize(size);
    std::size_t have = 0;
    for (;;) {
      // One byte past the limit tells a file that grew while it was read.
      if (have == bytes.size()) bytes.resize(std::min(kWholeFileLimit + 1, have + 65536));
      DWORD n = 0;
      const auto room = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - have, 1u << 24));
      if (ReadFile(handle, bytes.data() + have, room, &n, nullptr) == 0) {
        // A pipe ends when its writer closes it.
        if (GetLastError() == ERROR_BROKEN_PIPE) break;
        win32::FailOnFile("Cannot read", path, GetLastError());
      }
      if (n == 0) break;
      have += n;
      if (have > kWholeFileLimit) Refuse(path, kTooLargeReason);
    }
    bytes.resize(have);
  } catch (const std::bad_alloc&) {
    Refuse(path, kNoMemoryReason);
  }
  return bytes;
}

// What a whole read takes: a file on disk, or with `streams` a pipe or a
// character device too; its size, as far as it is known.
std::size_t ReadableSize(HANDLE handle, const std::string& path, bool streams) {
  const DWORD type = GetFileType(handle);
  if (type == FILE_TYPE_DISK) {
    LARGE_INTEGER size{};
    if (GetFileSizeEx(handle, &size) == 0) win32::FailOnFile("Cannot read", path, GetLastError());
    if (static_cast<uint64_t>(size.QuadPart) > kWholeFileLimit) Refuse(path, kTooLargeReason);
    return static_cast<std::size_t>(size.QuadPart);
  }
  // A pipe, a console or a device would not end, or not soon.
  if (!streams) Refuse(path, "it is not a regular file");
  if (type != FILE_TYPE_PIPE && type != FILE_TYPE_CHAR) Refuse(path, "it is not a file or a pipe");
  return 0;
}

File OpenToRead(const std::string& path) {
  File file(CreateFileW(NameToAsk(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.Open()) win32::FailOnFile("Cannot open", path, GetLastError());
  return file;
}

}  // namespace

std::string Win32Files::ReadWholeFile(const std::string& path) {
  const File file = OpenToRead(path);
  return ReadToEnd(file.Get(), path, ReadableSize(file.Get(), path, false));
}

std::string Win32Files::ReadWholeStream(const std::string& path) {
  const File file = OpenToRead(path);
  return ReadToEnd(file.Get(), path, ReadableSize(file.Get(), path, true));
}

std::string Win32Files::ReadStandardInput() {
  const std::string shown = "-";
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  // A window program started without a redirection has none.
  if (input == nullptr || input == INVALID_HANDLE_VALUE)
    Refuse(shown, "standard input is not open");
  return ReadToEnd(input, shown, ReadableSize(input, shown, true));
}

bool Win32Files::FileExists(const std::string& path) {
  return GetFileAttributesW(NameToAsk(path).c_str()) != INVALID_FILE_ATTRIBUTES;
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
  std::wstring target = Unlimited(full);
  // What the name stands for: the file a symbolic link leads to (the link
  // stays), its attributes and its other names.
  DWORD attributes = INVALID_FILE_ATTRIBUTES;
  DWORD links = 1;
  {
    File existing(CreateFileW(target.c_str(), FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, 0, nullptr));
    BY_HANDLE_FILE_INFORMATION info{};
    if (existing.Open() && GetFileInformationByHandle(existing.Get(), &info) != 0) {
      attributes = info.dwFileAttributes;
      links = info.nNumberOfLinks;
      target = FinalPath(existing.Get(), target);
    } else {
      attributes = GetFileAttributesW(target.c_str());  // a folder, say: refused below
    }
  }
  // Windows refuses to replace a read-only file, Wine does not: asked
  // first, a read-only target stays as it is on both.
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0)
    win32::FailOnFile("Cannot write", path, ERROR_ACCESS_DENIED);
  // Every name of a file with hard links sees the new text only when the
  // file itself is written.
  if (links > 1) return WriteInPlace(target, path, bytes);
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
  // The old file's hidden and system attributes go to the new one; the
  // archive attribute comes with any write.
  constexpr DWORD kKept =
      FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & kKept) != 0 &&
      SetFileAttributesW(temp.c_str(), (attributes & kKept) | FILE_ATTRIBUTE_ARCHIVE) == 0) {
    // A new file that cannot have them: the old one written in place.
    DeleteFileW(temp.c_str());
    return WriteInPlace(target, path, bytes);
  }
  // Replaces the old file only now that the new one is whole.
  if (MoveFileExW(temp.c_str(), target.c_str(),
                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == 0)
    failAndRemove(GetLastError());
}

}  // namespace veyrant
