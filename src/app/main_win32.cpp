// veyrant.exe: a window program, so starting it from Explorer opens no
// console; without options it opens the main window. --report writes to the
// output it was started with: a redirected file or pipe as it is, or else
// the console of the program that started it, which it attaches to.
#include "platform/platform.h"
// After platform.h: <windows.h> turns several names into macros.
#include <windows.h>
// Needs <windows.h> before it.
#include <shellapi.h>

#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

#include "app/headless.h"
#include "rules/encoding.h"
#include "win32/win32_text.h"
#include "win32_window/front_end.h"

namespace {

// Collects what is written and hands it on at flush: to a console as wide
// text (its own code page is not the ANSI one, and a name may be in
// neither), to anything else as the bytes they are, with no line-end
// translation. With boxWhenNowhere, a program started with no output and
// no console to attach to (from Explorer, a shortcut, "Open with") shows
// the text in a message box instead of ending without a word.
class HandleBuffer : public std::streambuf {
public:
  explicit HandleBuffer(DWORD which, bool boxWhenNowhere = false)
      : which_(which), boxWhenNowhere_(boxWhenNowhere) {}
  HandleBuffer(const HandleBuffer&) = delete;
  HandleBuffer& operator=(const HandleBuffer&) = delete;
  ~HandleBuffer() override { Flush(); }

  // A console takes the program's UTF-8, which it is given whole.
  bool IsConsole() {
    HANDLE handle = Handle();
    DWORD mode = 0;
    return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
           GetConsoleMode(handle, &mode) != 0;
  }

protected:
  int_type overflow(int_type c) override {
    if (!traits_type::eq_int_type(c, traits_type::eof()))
      pending_.push_back(traits_type::to_char_type(c));
    return traits_type::not_eof(c);
  }

  std::streamsize xsputn(const char* s, std::streamsize n) override {
    pending_.append(s, static_cast<std::size_t>(n));
    return n;
  }

  int sync() override { return Flush() ? 0 : -1; }

private:
  bool Flush() {
    if (pending_.empty()) return true;
    const bool ok = Write(pending_);
    pending_.clear();
    return ok;
  }

  bool Write(const std::string& bytes) {
    HANDLE handle = Handle();
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) {
      if (!boxWhenNowhere_) return false;
      // The bytes as a text file holds them: UTF-8 behind its mark, or ANSI.
      const std::wstring text =
          bytes.starts_with(veyrant::kUtf8Bom)
              ? veyrant::win32::Widen(std::string_view(bytes).substr(veyrant::kUtf8Bom.size()))
              : veyrant::win32::Widen(veyrant::win32::AnsiToUtf8(bytes));
      MessageBoxW(nullptr, text.c_str(), L"Veyrant", MB_OK | MB_ICONERROR);
      return true;
    }
    DWORD mode = 0;
    if (GetConsoleMode(handle, &mode) != 0) {
      const std::wstring wide = veyrant::win32::Widen(bytes);
      DWORD written = 0;
      return WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written,
                           nullptr) != 0;
    }
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
      DWORD written = 0;
      if (WriteFile(handle, data, static_cast<DWORD>(left), &written, nullptr) == 0) return false;
      data += written;
      left -= written;
    }
    return true;
  }

  // The handle the program was started with; without one, the parent's
  // console, once.
  HANDLE Handle() {
    HANDLE handle = GetStdHandle(which_);
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE) return handle;
    if (console_ == INVALID_HANDLE_VALUE && AttachConsole(ATTACH_PARENT_PROCESS) != 0) {
      console_ = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_WRITE, nullptr,
                             OPEN_EXISTING, 0, nullptr);
    }
    return console_;
  }

  DWORD which_;
  bool boxWhenNowhere_;
  std::string pending_;
  HANDLE console_ = INVALID_HANDLE_VALUE;
};

// The arguments as the user typed them, in the program's UTF-8.
std::vector<std::string> Arguments() {
  int count = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> args;
  for (int i = 1; argv != nullptr && i < count; ++i)
    args.push_back(veyrant::win32::Narrow(argv[i]));
  LocalFree(argv);
  return args;
}

}  // namespace

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE /*hPrevInstance*/, LPSTR /*lpCmdLine*/,
                   int nShowCmd) {
  const veyrant::CommandLine command = veyrant::ParseCommandLine(Arguments());
  auto os = veyrant::MakeHostPlatform();
  if (command.mode == veyrant::CommandLine::Mode::Window)
    return veyrant::win32ui::RunMainWindow(hInstance, *os, nShowCmd, command.openFile,
                                           command.details);
  HandleBuffer outBuffer(STD_OUTPUT_HANDLE);
  HandleBuffer errBuffer(STD_ERROR_HANDLE, true);
  std::ostream out(&outBuffer);
  std::ostream err(&errBuffer);
  const veyrant::Streams streams{out, err, outBuffer.IsConsole(), errBuffer.IsConsole(), true};
  const int status = veyrant::RunHeadless(command, *os, streams);
  out.flush();
  err.flush();
  return status;
}
