// veyrant.exe's window driven from another process the way the user would
// drive it: its windows found, its menu commands posted, its file dialogs
// answered.
#pragma once

#include <gtest/gtest.h>

#include "platform/platform.h"
// After platform.h: <windows.h> turns several names into macros.
#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

#include "win32_window/ids.h"
#include "wine_host.h"

namespace veyrant::wine {

struct Search {
  DWORD process;
  const std::function<bool(HWND)>* wanted;
  HWND found;
};

// 32-bit Windows calls it with stdcall, which a lambda cannot take.
inline BOOL CALLBACK VisitWindow(HWND window, LPARAM data) {
  auto* s = reinterpret_cast<Search*>(data);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner != s->process || !IsWindowVisible(window) || !(*s->wanted)(window)) return TRUE;
  s->found = window;
  return FALSE;
}

// A visible window of the process that is wanted, now; null if none.
inline HWND FindWindowOf(DWORD process, const std::function<bool(HWND)>& wanted) {
  Search search{process, &wanted, nullptr};
  EnumWindows(VisitWindow, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// Waits until `condition` holds, asking again every 50 ms; false when it
// still does not after `ms`, which leaves room for a machine busy with a
// parallel build.
inline bool WaitUntil(const std::function<bool()>& condition, DWORD ms = 30000) {
  const DWORD start = GetTickCount();
  while (!condition()) {
    if (GetTickCount() - start >= ms) return false;
    Sleep(50);
  }
  return true;
}

// A window of the process, once it is there; null after the time is up.
inline HWND WaitForWindow(DWORD process, const std::function<bool(HWND)>& wanted) {
  HWND found = nullptr;
  WaitUntil([&] { return (found = FindWindowOf(process, wanted)) != nullptr; });
  return found;
}

// Closed: hidden at once, destroyed soon after.
inline bool WaitUntilGone(HWND window) {
  return WaitUntil([&] { return !IsWindow(window) || !IsWindowVisible(window); });
}

inline std::wstring TextOf(HWND window) {
  wchar_t text[65536];
  DWORD_PTR length = 0;
  SendMessageTimeoutW(window, WM_GETTEXT, 65536, reinterpret_cast<LPARAM>(text), SMTO_BLOCK, 20000,
                      &length);
  return std::wstring(text, length);
}

inline std::wstring ClassOf(HWND window) {
  wchar_t name[64];
  return std::wstring(name, static_cast<std::size_t>(GetClassNameW(window, name, 64)));
}

// Keys typed into a text box as a keyboard types them: the box marks
// itself modified, as it does for the user's edits.
inline void Type(HWND box, std::wstring_view text) {
  for (const wchar_t c : text) PostMessageW(box, WM_CHAR, c, 1);
}

// A button of a dialog or message box, pressed.
inline void Press(HWND dialog, int button) {
  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(dialog, button)));
}

// The text of a message box (its static text, 0xFFFF).
inline std::wstring MessageText(HWND box) { return TextOf(GetDlgItem(box, 0xFFFF)); }

// The name a file dialog shows in its name field.
inline std::wstring OfferedName(HWND dialog) {
  HWND field = GetDlgItem(dialog, 0x47C);  // cmb13 of the Explorer-style dialog
  return TextOf(field != nullptr ? field : GetDlgItem(dialog, 0x480));  // edt1 of the older one
}

// A big file of report-like lines, each as long as the next, so line i
// tells what it must hold; returns the number of lines.
inline std::string NumberedLine(std::size_t i) {
  char line[64];
  std::snprintf(line, sizeof line, "Line %08lu = Physical Memory Total 24 102 Mb\r\n",
                static_cast<unsigned long>(i));
  return line;
}
inline std::size_t WriteNumberedLines(const std::wstring& path, std::size_t bytes) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 0;
  const std::size_t lines = bytes / NumberedLine(0).size();
  std::string block;
  for (std::size_t i = 0; i < lines; ++i) {
    block += NumberedLine(i);
    if (block.size() >= (1u << 20) || i + 1 == lines) {
      DWORD written = 0;
      WriteFile(file, block.data(), static_cast<DWORD>(block.size()), &written, nullptr);
      block.clear();
    }
  }
  CloseHandle(file);
  return lines;
}

// How long the window takes to answer, asked again and again from a thread
// of its own while the window works: a message the window handles only
// when its thread takes messages.
class AnswerWatch {
public:
  explicit AnswerWatch(HWND window) : window_(window) {
    stop_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    thread_ = CreateThread(nullptr, 0, Watch, this, 0, nullptr);
  }
  AnswerWatch(const AnswerWatch&) = delete;
  AnswerWatch& operator=(const AnswerWatch&) = delete;
  ~AnswerWatch() { Stop(); }
  void Stop() {
    if (thread_ == nullptr) return;
    SetEvent(stop_);
    WaitForSingleObject(thread_, INFINITE);
    CloseHandle(thread_);
    CloseHandle(stop_);
    thread_ = nullptr;
  }
  // The longest wait for an answer, in milliseconds; an unanswered one
  // counts as long as it was waited for.
  double LongestMs() const { return longestMs_; }
  int Unanswered() const { return unanswered_; }

private:
  static DWORD WINAPI Watch(void* self) {
    auto* watch = static_cast<AnswerWatch*>(self);
    LARGE_INTEGER frequency, before, after;
    QueryPerformanceFrequency(&frequency);
    while (WaitForSingleObject(watch->stop_, 20) == WAIT_TIMEOUT) {
      DWORD_PTR result = 0;
      QueryPerformanceCounter(&before);
      const LRESULT answered =
          SendMessageTimeoutW(watch->window_, WM_NULL, 0, 0, SMTO_NORMAL, 120000, &result);
      QueryPerformanceCounter(&after);
      if (answered == 0) {
        if (!IsWindow(watch->window_)) break;
        ++watch->unanswered_;
      }
      const double ms = 1000.0 * static_cast<double>(after.QuadPart - before.QuadPart) /
                        static_cast<double>(frequency.QuadPart);
      watch->longestMs_ = std::max(watch->longestMs_, ms);
    }
    return 0;
  }

  HWND window_;
  HANDLE stop_ = nullptr;
  HANDLE thread_ = nullptr;
  double longestMs_ = 0;
  int unanswered_ = 0;
};

// veyrant.exe started with its window open; closing it at the end must end
// the program with exit code 0.
class MainWindowTest : public ::testing::Test {
protected:
  void SetUp() override {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    std::wstring line = L"\"" + VeyrantExe() + L"\"" + arguments_;
    ASSERT_NE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                             &startup, &process_),
              0);
    // A message box of the program's at start has the same caption: the main
    // window is the one with the report's text box.
    mainWindow_ = WaitForWindow(process_.dwProcessId, [](HWND w) {
      return TextOf(w) == L"Veyrant" && GetDlgItem(w, VEYRANT_IDC_REPORT_TEXT) != nullptr;
    });
    ASSERT_NE(mainWindow_, nullptr) << "the main window did not open";
    reportText_ = GetDlgItem(mainWindow_, VEYRANT_IDC_REPORT_TEXT);
    ASSERT_NE(reportText_, nullptr);
  }

  void TearDown() override {
    if (mainWindow_ != nullptr) PostMessageW(mainWindow_, WM_CLOSE, 0, 0);
    if (process_.hProcess == nullptr) return;
    const bool ended = WaitForSingleObject(process_.hProcess, 20000) == WAIT_OBJECT_0;
    EXPECT_TRUE(ended) << "closing ends it";
    // A program left open by a failed test would hold the test run's output
    // and keep the run waiting for it.
    if (!ended) {
      TerminateProcess(process_.hProcess, 1);
      WaitForSingleObject(process_.hProcess, 20000);
    }
    DWORD code = 1;
    GetExitCodeProcess(process_.hProcess, &code);
    EXPECT_EQ(code, 0u);
    CloseHandle(process_.hThread);
    CloseHandle(process_.hProcess);
  }

  // The main window's caption now.
  std::wstring Caption() const { return TextOf(mainWindow_); }

  // A message box or question of the program whose text starts with `text`.
  HWND WaitForMessage(std::wstring_view text) {
    return WaitForDialog([&](HWND w) { return MessageText(w).starts_with(text); });
  }

  // A menu command as the menu sends it; the dialogs it opens hold it, so
  // it is posted.
  void Choose(int command) { PostMessageW(mainWindow_, WM_COMMAND, MAKEWPARAM(command, 0), 0); }

  HWND WaitForDialog(const std::function<bool(HWND)>& wanted) {
    return WaitForWindow(process_.dwProcessId, [&](HWND w) {
      return w != mainWindow_ && ClassOf(w) == L"#32770" && wanted(w);
    });
  }

  // Types a name into the file dialog and presses its OK button.
  static void AnswerFileDialog(HWND dialog, const std::wstring& name) {
    constexpr int kNameCombo = 0x47C;  // cmb13 of the Explorer-style dialog
    constexpr int kNameEdit = 0x480;   // edt1 of the older one
    HWND field = GetDlgItem(dialog, kNameCombo);
    if (field == nullptr) field = GetDlgItem(dialog, kNameEdit);
    ASSERT_NE(field, nullptr);
    SendMessageW(field, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(name.c_str()));
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
  }

  static std::wstring OfferedName(HWND dialog) { return wine::OfferedName(dialog); }

  // Open... with the file chosen in its dialog.
  void OpenThroughDialog(const std::wstring& path) {
    Choose(VEYRANT_IDM_OPEN);
    HWND open = WaitForDialog([](HWND) { return true; });
    ASSERT_NE(open, nullptr) << "the Open dialog";
    AnswerFileDialog(open, path);
    ASSERT_TRUE(WaitUntilGone(open));
  }

  // The report's text box now: a big file may come in a box of its own.
  HWND ReportText() const { return GetDlgItem(mainWindow_, VEYRANT_IDC_REPORT_TEXT); }

  // The text box's length in characters once the window answers; -1 when
  // it did not within the time.
  LRESULT ReportLength(UINT waitMs) const {
    DWORD_PTR length = 0;
    if (SendMessageTimeoutW(ReportText(), WM_GETTEXTLENGTH, 0, 0, SMTO_NORMAL, waitMs, &length) ==
        0)
      return -1;
    return static_cast<LRESULT>(length);
  }

  // Waits until the text box holds `length` characters; the milliseconds it
  // took, or a negative number when it never did within a quarter hour.
  double WaitForLength(LRESULT length) const {
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < 900000) {
      if (ReportLength(900000) == length) return static_cast<double>(GetTickCount() - start);
      Sleep(20);
    }
    return -1;
  }

  // Line i of the text box, as EM_GETLINE gives it.
  std::wstring ReportLine(LRESULT i) const {
    wchar_t line[256] = {};
    *reinterpret_cast<WORD*>(line) = 255;
    DWORD_PTR length = 0;
    SendMessageTimeoutW(ReportText(), EM_GETLINE, static_cast<WPARAM>(i),
                        reinterpret_cast<LPARAM>(line), SMTO_NORMAL, 60000, &length);
    return std::wstring(line, length);
  }

  std::wstring arguments_;  // after the program's name, with a blank before each
  PROCESS_INFORMATION process_{};
  HWND mainWindow_ = nullptr;
  HWND reportText_ = nullptr;
};

}  // namespace veyrant::wine
