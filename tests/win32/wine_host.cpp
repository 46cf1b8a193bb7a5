/*
 * Starts programs under Wine and gathers what they print, then reads back the registry,
 * environment and files they may have touched. Both runners hand over a command line, wait without
 * a time limit and fill in an exit code with text: one reads a pipe and a scratch file, the other
 * the cells of a console screen. Host files are reached by turning a Linux path into a Z: path and
 * reading it like a Windows file. Failed lookups come back as an empty result or nullopt rather
 * than an exception, so a caller sees an unreadable file as an empty one.
 */
#include "wine_host.h"

#include <algorithm>
#include <cstring>
#include <sstream>

#include "win32/win32_text.h"

namespace veyrant::wine {

namespace {

// Owns one kernel handle. Null and INVALID_HANDLE_VALUE both count as nothing to close, because
// CreateFileW reports failure with the latter while an unused handle here is null.
class Handle {
public:
  explicit Handle(HANDLE h = nullptr) : h_(h) {}
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() { Reset(); }
  HANDLE Get() const { return h_; }
  // For calls that fill in a handle. It must be empty at that point, since the old value is
  // overwritten without being closed.
  HANDLE* Out() { return &h_; }
  void Reset() {
    if (h_ != nullptr && h_ != INVALID_HANDLE_VALUE) CloseHandle(h_);
    h_ = nullptr;
  }

private:
  HANDLE h_;
};

// Reads until a read fails or gives no bytes: a pipe fails once its last write end is closed, a
// file gives zero at its end. No size is asked for beforehand, which matters for /proc files,
// whose reported size is zero.
std::string ReadAll(HANDLE h) {
  std::string bytes;
  char chunk[4096];
  DWORD n = 0;
  while (ReadFile(h, chunk, sizeof chunk, &n, nullptr) != 0 && n > 0) bytes.append(chunk, n);
  return bytes;
}

}  // namespace

Run RunProgram(const std::wstring& commandLine, const std::wstring& input) {
  // A handle reaches the child only if it is inheritable and CreateProcessW is told to inherit, so
  // the pipe and both files are opened with this.
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  Handle readOut, writeOut;
  CreatePipe(readOut.Out(), writeOut.Out(), &inherit, 0);
  // CreatePipe made both ends inheritable; the read end stays with this process.
  SetHandleInformation(readOut.Get(), HANDLE_FLAG_INHERIT, 0);
  // Declared before errFile so that it is destroyed after it: on an early return the file is
  // closed before its folder is removed.
  ScratchFolder scratch;
  const std::wstring errPath = scratch / L"stderr.txt";
  Handle errFile(CreateFileW(errPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                             CREATE_ALWAYS, 0, nullptr));
  Handle inFile(input.empty() ? nullptr
                              : CreateFileW(input.c_str(), GENERIC_READ, FILE_SHARE_READ, &inherit,
                                            OPEN_EXISTING, 0, nullptr));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = inFile.Get();
  startup.hStdOutput = writeOut.Get();
  startup.hStdError = errFile.Get();
  PROCESS_INFORMATION process{};
  std::wstring line = commandLine;  // CreateProcessW may write into it
  Run run;
  if (CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                     &process) == 0) {
    run.exitCode = static_cast<DWORD>(-1);
    run.err = "cannot start: " + win32::SystemMessage(GetLastError());
    return run;
  }
  writeOut.Reset();  // the child holds the only write end now
  errFile.Reset();
  // Reading comes before waiting: a child that prints more than the pipe holds would otherwise
  // block on its write while this process waits for it to end. Standard error goes to a file, so
  // it cannot fill up unread meanwhile.
  run.out = ReadAll(readOut.Get());
  WaitForSingleObject(process.hProcess, INFINITE);
  // Asked only after the wait; a running process would report STILL_ACTIVE (259).
  GetExitCodeProcess(process.hProcess, &run.exitCode);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  run.err = FileBytes(errPath);
  return run;
}

ConsoleRun RunInConsole(const std::wstring& commandLine) {
  // The console replaces this process's standard handles: they come back
  // after it, for the test's own output.
  const HANDLE saved[] = {GetStdHandle(STD_INPUT_HANDLE), GetStdHandle(STD_OUTPUT_HANDLE),
                          GetStdHandle(STD_ERROR_HANDLE)};
  // A process can have only one console, so AllocConsole would fail while the old one is attached.
  FreeConsole();
  ConsoleRun run;
  if (AllocConsole() == 0) {
    run.exitCode = static_cast<DWORD>(-1);
    run.screen = "no console: " + win32::SystemMessage(GetLastError());
    return run;
  }
  // CONOUT$ names the console's active screen buffer, wherever the standard output handle points.
  Handle screen(CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                            nullptr));
  // Wide enough that no line of a test wraps.
  SetConsoleScreenBufferSize(screen.Get(), COORD{400, 300});
  // STARTF_USESTDHANDLES is left out, unlike in RunProgram, so that the child uses the console.
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  std::wstring line = commandLine;
  if (CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                     &process) != 0) {
    WaitForSingleObject(process.hProcess, INFINITE);
    GetExitCodeProcess(process.hProcess, &run.exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    CONSOLE_SCREEN_BUFFER_INFO info{};
    GetConsoleScreenBufferInfo(screen.Get(), &info);
    std::vector<wchar_t> row(static_cast<std::size_t>(std::max<SHORT>(info.dwSize.X, 1)));
    // The cursor's row is included, as it may hold text without a line end. A program that prints
    // "a" and "b" with a newline after each, from the top, leaves the cursor on row 2 and gives
    // "a\nb\n\n".
    for (SHORT y = 0; y <= info.dwCursorPosition.Y; ++y) {
      DWORD read = 0;
      ReadConsoleOutputCharacterW(screen.Get(), row.data(), static_cast<DWORD>(row.size()),
                                  COORD{0, y}, &read);
      std::wstring_view text(row.data(), read);
      while (!text.empty() && text.back() == L' ') text.remove_suffix(1);
      run.screen += win32::Narrow(text) + "\n";
    }
  } else {
    run.exitCode = static_cast<DWORD>(-1);
    run.screen = "cannot start: " + win32::SystemMessage(GetLastError());
  }
  screen.Reset();
  FreeConsole();
  SetStdHandle(STD_INPUT_HANDLE, saved[0]);
  SetStdHandle(STD_OUTPUT_HANDLE, saved[1]);
  SetStdHandle(STD_ERROR_HANDLE, saved[2]);
  return run;
}

// For example, "/proc/cpuinfo" becomes "Z:\proc\cpuinfo".
std::wstring HostPath(std::string_view linuxPath) {
  std::wstring path = L"Z:" + win32::Widen(linuxPath);
  std::replace(path.begin(), path.end(), L'/', L'\\');
  return path;
}

std::wstring VeyrantExe() { return HostPath(VEYRANT_EXE); }

std::string FileBytes(const std::wstring& path) {
  // Sharing for writing lets this open a file that another handle still has open for writing.
  Handle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                          OPEN_EXISTING, 0, nullptr));
  if (file.Get() == INVALID_HANDLE_VALUE) return {};
  return ReadAll(file.Get());
}

namespace {

// One value of a key, with its type; nothing when either is missing.
std::optional<std::vector<BYTE>> RegistryValue(HKEY root, const wchar_t* key, const wchar_t* name,
                                               DWORD type) {
  HKEY opened = nullptr;
  if (RegOpenKeyExW(root, key, 0, KEY_READ, &opened) != ERROR_SUCCESS) return std::nullopt;
  // A value over 4096 bytes makes the query fail and counts as missing.
  std::vector<BYTE> data(4096);
  DWORD size = static_cast<DWORD>(data.size());
  DWORD found = 0;
  const LONG result = RegQueryValueExW(opened, name, nullptr, &found, data.data(), &size);
  RegCloseKey(opened);
  // The type must match exactly: a REG_EXPAND_SZ value is not found when REG_SZ is asked for.
  if (result != ERROR_SUCCESS || found != type) return std::nullopt;
  data.resize(size);
  return data;
}

}  // namespace

std::optional<std::wstring> RegistryText(HKEY root, const wchar_t* key, const wchar_t* name) {
  const auto data = RegistryValue(root, key, name, REG_SZ);
  if (!data) return std::nullopt;
  // The registry counts bytes and may store the terminator too: "ab" with its null is 6 bytes, so
  // 3 characters, cut to 2 below.
  std::wstring text(data->size() / sizeof(wchar_t), L'\0');
  std::memcpy(text.data(), data->data(), text.size() * sizeof(wchar_t));
  while (!text.empty() && text.back() == L'\0') text.pop_back();
  return text;
}

std::optional<DWORD> RegistryNumber(HKEY root, const wchar_t* key, const wchar_t* name) {
  const auto data = RegistryValue(root, key, name, REG_DWORD);
  if (!data || data->size() != sizeof(DWORD)) return std::nullopt;
  DWORD value = 0;
  std::memcpy(&value, data->data(), sizeof value);
  return value;
}

std::vector<std::wstring> RegistryValueNames(HKEY root, const wchar_t* key) {
  std::vector<std::wstring> names;
  HKEY opened = nullptr;
  if (RegOpenKeyExW(root, key, 0, KEY_READ, &opened) != ERROR_SUCCESS) return names;
  for (DWORD i = 0;; ++i) {
    wchar_t name[256];
    // Goes in as the buffer's capacity and comes back as the name's length without its null, so it
    // is set afresh for each value.
    DWORD length = 256;
    if (RegEnumValueW(opened, i, name, &length, nullptr, nullptr, nullptr, nullptr) !=
        ERROR_SUCCESS)
      break;
    names.emplace_back(name, length);
  }
  RegCloseKey(opened);
  return names;
}

std::string Environment(const wchar_t* name) {
  wchar_t value[32768];
  const DWORD n = GetEnvironmentVariableW(name, value, 32768);
  // Zero means unset or empty; a count that does not fit is the size needed, with no usable text
  // in the buffer.
  return n == 0 || n >= 32768 ? std::string() : win32::Narrow(std::wstring_view(value, n));
}

bool PrefixIs64Bit() {
  return Environment(L"PROCESSOR_ARCHITEW6432") == "AMD64" ||
         Environment(L"PROCESSOR_ARCHITECTURE") == "AMD64";
}

// In a 64-bit prefix, ProgramFiles names the x86 folder for a 32-bit process, hence the other
// variable.
std::string MachineProgramFiles() {
  return PrefixIs64Bit() ? Environment(L"ProgramW6432") : Environment(L"ProgramFiles");
}

std::string MachineCommonFiles() {
  return PrefixIs64Bit() ? Environment(L"CommonProgramW6432") : Environment(L"CommonProgramFiles");
}

std::string HostMachine() {
  std::string arch = FileBytes(HostPath("/proc/sys/kernel/arch"));
  if (!arch.empty() && arch.back() == '\n') arch.pop_back();
  if (!arch.empty()) return arch;
  // Older kernels: a processor with long mode runs an x86_64 kernel here.
  const std::string cpu = FileBytes(HostPath("/proc/cpuinfo"));
  // The spaces keep longer flags such as "lahf_lm" from matching. An unreadable cpuinfo gives
  // "i686".
  return cpu.find(" lm ") != std::string::npos ? "x86_64" : "i686";
}

std::vector<std::string> CupsQueues() {
  const std::string socket = Environment(L"CUPS_SERVER");
  // The list lies beside the server's socket: "/tmp/t/cups.sock" leads to "/tmp/t/queues". Queues
  // keep the file's order.
  std::istringstream lines(FileBytes(HostPath(socket.substr(0, socket.rfind('/')) + "/queues")));
  std::vector<std::string> queues;
  for (std::string queue; std::getline(lines, queue);)
    if (!queue.empty()) queues.push_back(queue);
  return queues;
}

ScratchFolder::ScratchFolder() {
  static unsigned count = 0;
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  // The process id separates test programs running at once, the counter the folders within one.
  // GetTempPathW ends its path with a backslash, so none is added.
  path_ = std::wstring(temp) + L"veyrant-test-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
          std::to_wstring(++count);
  CreateDirectoryW(path_.c_str(), nullptr);
}

ScratchFolder::~ScratchFolder() {
  for (const auto& name : Names()) {
    const std::wstring file = *this / name;
    // DeleteFileW refuses a read-only file, and RemoveDirectoryW a folder that is not empty, so
    // one leftover file or a subfolder would keep the whole folder.
    SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(file.c_str());
  }
  RemoveDirectoryW(path_.c_str());
}

std::vector<std::wstring> ScratchFolder::Names() const {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW found;
  // A search handle is closed with FindClose, not CloseHandle, so Handle cannot own it.
  HANDLE search = FindFirstFileW((path_ + L"\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    const std::wstring name = found.cFileName;
    if (name != L"." && name != L"..") names.push_back(name);
  } while (FindNextFileW(search, &found) != 0);
  FindClose(search);
  // Sorted so that callers do not depend on the order the file system lists entries in.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace veyrant::wine
