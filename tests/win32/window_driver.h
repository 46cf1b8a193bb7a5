// veyrant.exe's window driven from another process the way the user would
// drive it: its windows found, its menu commands posted, its file dialogs
// answered.
#pragma once

#include <gtest/gtest.h>

#include "platform/platform.h"
// After platform.h: <windows.h> turns several names into macros.
#include <windows.h>

#include <functional>
#include <string>

#include "ui/win32/ids.h"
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

// A window of the process, once it is there; null after the time is up.
inline HWND WaitForWindow(DWORD process, const std::function<bool(HWND)>& wanted) {
  for (int i = 0; i < 400; ++i) {
    Search search{process, &wanted, nullptr};
    EnumWindows(VisitWindow, reinterpret_cast<LPARAM>(&search));
    if (search.found != nullptr) return search.found;
    Sleep(50);
  }
  return nullptr;
}

// Closed: hidden at once, destroyed soon after.
inline bool WaitUntilGone(HWND window) {
  for (int i = 0; i < 400 && IsWindow(window) && IsWindowVisible(window); ++i) Sleep(50);
  return !IsWindow(window) || !IsWindowVisible(window);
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

// The name a file dialog shows in its name field.
inline std::wstring OfferedName(HWND dialog) {
  HWND field = GetDlgItem(dialog, 0x47C);  // cmb13 of the Explorer-style dialog
  return TextOf(field != nullptr ? field : GetDlgItem(dialog, 0x480));  // edt1 of the older one
}

// veyrant.exe started with its window open; closing it at the end must end
// the program with exit code 0.
class MainWindowTest : public ::testing::Test {
protected:
  void SetUp() override {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    std::wstring line = L"\"" + VeyrantExe() + L"\"";
    ASSERT_NE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                             &startup, &process_),
              0);
    mainWindow_ =
        WaitForWindow(process_.dwProcessId, [](HWND w) { return TextOf(w) == L"Veyrant"; });
    ASSERT_NE(mainWindow_, nullptr) << "the main window did not open";
    reportText_ = GetDlgItem(mainWindow_, VEYRANT_IDC_REPORT_TEXT);
    ASSERT_NE(reportText_, nullptr);
  }

  void TearDown() override {
    if (mainWindow_ != nullptr) PostMessageW(mainWindow_, WM_CLOSE, 0, 0);
    if (process_.hProcess == nullptr) return;
    EXPECT_EQ(WaitForSingleObject(process_.hProcess, 20000), WAIT_OBJECT_0) << "closing ends it";
    DWORD code = 1;
    GetExitCodeProcess(process_.hProcess, &code);
    EXPECT_EQ(code, 0u);
    CloseHandle(process_.hThread);
    CloseHandle(process_.hProcess);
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

  PROCESS_INFORMATION process_{};
  HWND mainWindow_ = nullptr;
  HWND reportText_ = nullptr;
};

}  // namespace veyrant::wine
