// veyrant.exe's window under Wine on an Xvfb screen, driven the way the
// user would: through its menu commands, its dialogs and its keys.
#include <gtest/gtest.h>

#include "platform/platform.h"
// After platform.h: <windows.h> turns several names into macros.
#include <windows.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>

#include "platform/win32/win32_text.h"
#include "report/rules/application.h"
#include "ui/about_box.h"
#include "ui/win32/ids.h"
#include "ui/window_shell.h"
#include "wine_host.h"

namespace veyrant {
namespace {

using win32::Narrow;

struct Search {
  DWORD process;
  const std::function<bool(HWND)>* wanted;
  HWND found;
};

// 32-bit Windows calls it with stdcall, which a lambda cannot take.
BOOL CALLBACK VisitWindow(HWND window, LPARAM data) {
  auto* s = reinterpret_cast<Search*>(data);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner != s->process || !IsWindowVisible(window) || !(*s->wanted)(window)) return TRUE;
  s->found = window;
  return FALSE;
}

// A window of the process, once it is there; null after the time is up.
HWND WaitForWindow(DWORD process, const std::function<bool(HWND)>& wanted) {
  for (int i = 0; i < 400; ++i) {
    Search search{process, &wanted, nullptr};
    EnumWindows(VisitWindow, reinterpret_cast<LPARAM>(&search));
    if (search.found != nullptr) return search.found;
    Sleep(50);
  }
  return nullptr;
}

// Closed: hidden at once, destroyed soon after.
bool WaitUntilGone(HWND window) {
  for (int i = 0; i < 400 && IsWindow(window) && IsWindowVisible(window); ++i) Sleep(50);
  return !IsWindow(window) || !IsWindowVisible(window);
}

std::wstring TextOf(HWND window) {
  wchar_t text[65536];
  DWORD_PTR length = 0;
  SendMessageTimeoutW(window, WM_GETTEXT, 65536, reinterpret_cast<LPARAM>(text), SMTO_BLOCK, 20000,
                      &length);
  return std::wstring(text, length);
}

std::wstring ClassOf(HWND window) {
  wchar_t name[64];
  return std::wstring(name, static_cast<std::size_t>(GetClassNameW(window, name, 64)));
}

// The screen's dots per inch, across and down.
std::pair<double, double> ScreenDpi() {
  HDC screen = GetDC(nullptr);
  const std::pair<double, double> dpi{GetDeviceCaps(screen, LOGPIXELSX),
                                      GetDeviceCaps(screen, LOGPIXELSY)};
  ReleaseDC(nullptr, screen);
  return dpi;
}

RECT ClientOnScreen(HWND window) {
  RECT r;
  GetClientRect(window, &r);
  MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

class MainWindowTest : public ::testing::Test {
protected:
  void SetUp() override {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    std::wstring line = L"\"" + wine::VeyrantExe() + L"\"";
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

  static std::wstring OfferedName(HWND dialog) {
    HWND field = GetDlgItem(dialog, 0x47C);
    return TextOf(field != nullptr ? field : GetDlgItem(dialog, 0x480));
  }

  PROCESS_INFORMATION process_{};
  HWND mainWindow_ = nullptr;
  HWND reportText_ = nullptr;
};

TEST_F(MainWindowTest, OpensCentredWithTheReportInItsTextBox) {
  const std::wstring report = TextOf(reportText_);
  EXPECT_EQ(report.rfind(win32::Widen("[General]\r\n" + ApplicationLine()), 0), 0u);
  EXPECT_TRUE(report.ends_with(L"\r\n\r\n")) << "the report ends with its empty line";

  // The inner area and the text box from the twips of the layout, at this DPI.
  const auto [dpiX, dpiY] = ScreenDpi();
  RECT inner;
  GetClientRect(mainWindow_, &inner);
  EXPECT_EQ(inner.right, TwipsToPixels(kWindowClientWidth, dpiX));
  EXPECT_EQ(inner.bottom, TwipsToPixels(kWindowClientHeight, dpiY));
  const auto expected = TextBoxPixels(inner.right, inner.bottom, dpiX, dpiY);
  ASSERT_TRUE(expected.has_value());
  RECT box;
  GetWindowRect(reportText_, &box);
  MapWindowPoints(nullptr, mainWindow_, reinterpret_cast<POINT*>(&box), 2);
  EXPECT_EQ(box.left, expected->left);
  EXPECT_EQ(box.top, expected->top);
  EXPECT_EQ(box.right - box.left, expected->width);
  EXPECT_EQ(box.bottom - box.top, expected->height);

  RECT frame, work;
  GetWindowRect(mainWindow_, &frame);
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  EXPECT_LE(std::abs((frame.left + frame.right) - (work.left + work.right)), 1) << "centred";
  EXPECT_LE(std::abs((frame.top + frame.bottom) - (work.top + work.bottom)), 1) << "centred";

  const LONG style = GetWindowLongW(reportText_, GWL_STYLE);
  for (LONG bit : {WS_HSCROLL, WS_VSCROLL, ES_MULTILINE, ES_AUTOHSCROLL})
    EXPECT_NE(style & bit, 0) << "both scroll bars, many lines, no wrapping: " << bit;
  EXPECT_GT(static_cast<DWORD>(SendMessageW(reportText_, EM_GETLIMITTEXT, 0, 0)), 0xFFFFu)
      << "no 32K or 64K limit";
}

TEST_F(MainWindowTest, SaveWritesTheTextBoxAndOpenBringsItBack) {
  wine::ScratchFolder folder;
  // A text box with edits: Save writes what it shows, in the code page, and CR LF.
  SendMessageW(reportText_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"Gr\u00FC\u00DFe\r\nabc"));
  Choose(VEYRANT_IDM_SAVE);
  HWND save = WaitForDialog([](HWND) { return true; });
  ASSERT_NE(save, nullptr) << "the Save dialog";
  EXPECT_EQ(OfferedName(save), win32::Widen(wine::Environment(L"COMPUTERNAME")) + L".txt")
      << "the computer's name from the report";
  EXPECT_FALSE(IsWindowEnabled(mainWindow_)) << "modal to the main window";
  AnswerFileDialog(save, folder / L"ws01");
  ASSERT_TRUE(WaitUntilGone(save));
  const std::wstring saved = folder / L"ws01.txt";
  for (int i = 0; i < 100 && wine::FileBytes(saved).empty(); ++i) Sleep(50);
  EXPECT_EQ(wine::FileBytes(saved),
            "Gr\xFC\xDF"
            "e\r\nabc\r\n")
      << "\".txt\" added, CR LF after";

  SendMessageW(reportText_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"something else"));
  Choose(VEYRANT_IDM_OPEN);
  HWND open = WaitForDialog([](HWND) { return true; });
  ASSERT_NE(open, nullptr) << "the Open dialog";
  AnswerFileDialog(open, saved);
  ASSERT_TRUE(WaitUntilGone(open));
  for (int i = 0; i < 100 && TextOf(reportText_) == L"something else"; ++i) Sleep(50);
  EXPECT_EQ(TextOf(reportText_), L"Gr\u00FC\u00DFe\r\nabc\r\n") << "the file's bytes as they are";

  // Save now offers the opened file (the dialog opens in its folder and
  // shows its name); Cancel writes nothing.
  Choose(VEYRANT_IDM_SAVE);
  HWND again = WaitForDialog([](HWND) { return true; });
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(OfferedName(again), L"ws01.txt");
  PostMessageW(again, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  ASSERT_TRUE(WaitUntilGone(again));
  EXPECT_EQ(folder.Names(), std::vector<std::wstring>{L"ws01.txt"});

  // The report command replaces the text with a new report.
  Choose(VEYRANT_IDM_REPORT);
  for (int i = 0; i < 100 && !TextOf(reportText_).starts_with(L"[General]"); ++i) Sleep(50);
  EXPECT_TRUE(TextOf(reportText_).starts_with(L"[General]\r\n"));
}

TEST_F(MainWindowTest, AboutShowsItsTextsAndClosesWithEscAndEnter) {
  const std::wstring caption = L"About \"Veyrant\"";
  for (const WPARAM key : {WPARAM{VK_ESCAPE}, WPARAM{VK_RETURN}}) {
    Choose(VEYRANT_IDM_ABOUT);
    HWND about = WaitForDialog([&](HWND w) { return TextOf(w) == caption; });
    ASSERT_NE(about, nullptr) << "the About box";
    EXPECT_FALSE(IsWindowEnabled(mainWindow_)) << "modal";
    HWND ok = GetDlgItem(about, IDOK);
    EXPECT_EQ(TextOf(ok), L"\u041E\u041A") << "Cyrillic O and K";
    EXPECT_EQ(Narrow(TextOf(GetDlgItem(about, VEYRANT_IDC_VERSION))),
              "Veyrant.exe  Version " + VersionNumber());
    EXPECT_EQ(TextOf(GetDlgItem(about, VEYRANT_IDC_MAIL_LABEL)), L"E-mail:");
    EXPECT_TRUE(
        TextOf(GetDlgItem(about, VEYRANT_IDC_MEMORY)).starts_with(L"Total physical memory: "));

    // The controls stand where the twips table puts them at this DPI.
    const auto [dpiX, dpiY] = ScreenDpi();
    RECT inner;
    GetClientRect(about, &inner);
    const PixelRect layout = ToPixels(about_layout::kBox, dpiX, dpiY);
    // As wide as the table says, or wider where a self-sizing label needs it
    // (Wine's fonts run wider than the ones the table was drawn for).
    LONG rightmost = 0;
    for (int id : {VEYRANT_IDC_MAIL_LINK, VEYRANT_IDC_MEMORY}) {
      RECT place;
      GetWindowRect(GetDlgItem(about, id), &place);
      MapWindowPoints(nullptr, about, reinterpret_cast<POINT*>(&place), 2);
      rightmost = std::max(rightmost, place.right);
    }
    EXPECT_EQ(inner.right, std::max<LONG>(layout.width, rightmost));
    EXPECT_EQ(inner.bottom, layout.height);
    RECT button;
    GetWindowRect(ok, &button);
    const RECT origin = ClientOnScreen(about);
    const PixelRect expected = ToPixels(about_layout::kOkButton, dpiX, dpiY);
    EXPECT_EQ(button.left - origin.left, expected.left);
    EXPECT_EQ(button.top - origin.top, expected.top);
    EXPECT_EQ(button.right - button.left, expected.width);

    // The key goes to the focused button, as a keyboard's would.
    PostMessageW(ok, WM_KEYDOWN, key, 0);
    EXPECT_TRUE(WaitUntilGone(about)) << (key == VK_ESCAPE ? "Esc" : "Enter");
    for (int i = 0; i < 100 && !IsWindowEnabled(mainWindow_); ++i) Sleep(50);
    EXPECT_TRUE(IsWindowEnabled(mainWindow_));
  }
}

}  // namespace
}  // namespace veyrant
