// What the tests under Wine ask of the machine around them: programs run
// with their output caught, the prefix's registry, files of the Linux host
// (Wine's Z: drive is its root).
#pragma once

#include "platform/platform.h"
// After platform.h: <windows.h> turns several names into macros.
#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veyrant::wine {

struct Run {
  DWORD exitCode = 0;
  std::string out;  // standard output, through a pipe
  std::string err;  // standard error, through a file
};

// Runs a command line and waits for it; with `input`, that file is its
// standard input, else it has none.
Run RunProgram(const std::wstring& commandLine, const std::wstring& input = {});

// Runs a command line in a console of its own, as from cmd, and gives what
// the console shows, line by line in UTF-8 with the blanks after each line
// cut, and the exit code. Needs a display: Wine's console is a window.
struct ConsoleRun {
  DWORD exitCode = 0;
  std::string screen;
};
ConsoleRun RunInConsole(const std::wstring& commandLine);

// A Linux path as Wine's Z: drive shows it.
std::wstring HostPath(std::string_view linuxPath);

// The built veyrant.exe.
std::wstring VeyrantExe();

// A file's bytes, empty when it cannot be read.
std::string FileBytes(const std::wstring& path);

std::optional<std::wstring> RegistryText(HKEY root, const wchar_t* key, const wchar_t* name);
std::optional<DWORD> RegistryNumber(HKEY root, const wchar_t* key, const wchar_t* name);
std::vector<std::wstring> RegistryValueNames(HKEY root, const wchar_t* key);

// A variable of this process's environment, in UTF-8.
std::string Environment(const wchar_t* name);

// Whether the prefix is a 64-bit Windows, as Wine tells this process: a
// 32-bit program there runs under WOW64 and is given
// PROCESSOR_ARCHITEW6432, a 64-bit one PROCESSOR_ARCHITECTURE AMD64.
bool PrefixIs64Bit();
// The machine's own program folders: those of 64-bit programs in a 64-bit
// prefix (ProgramW6432, CommonProgramW6432), else the only ones there are.
std::string MachineProgramFiles();
std::string MachineCommonFiles();
// The Linux host's machine, as uname -m names it.
std::string HostMachine();

// The queues of the fixture's CUPS server, as lpstat lists them.
std::vector<std::string> CupsQueues();

// A fresh empty folder under %TEMP% for one test; removed with its files.
class ScratchFolder {
public:
  ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  ~ScratchFolder();
  const std::wstring& Path() const { return path_; }
  std::wstring operator/(std::wstring_view name) const {
    return path_ + L"\\" + std::wstring(name);
  }
  std::vector<std::wstring> Names() const;  // the files in it

private:
  std::wstring path_;
};

}  // namespace veyrant::wine
