// veyrant.exe's window under Wine on an Xvfb screen, driven the way the
// user would: through its menu commands, its dialogs and its keys.
#include <gtest/gtest.h>

#include "platform/platform.h"
// After platform.h: <windows.h> turns several names into macros.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "rules/application.h"
#include "shell/about_box.h"
#include "shell/window_shell.h"
#include "win32/win32_text.h"
#include "win32_window/ids.h"
#include "window_driver.h"
#include "wine_host.h"

namespace veyrant {
namespace {

using win32::Narrow;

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

using wine::ClassOf;
using wine::MainWindowTest;
using wine::TextOf;
using wine::WaitUntil;
using wine::WaitUntilGone;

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
  EXPECT_GE(static_cast<DWORD>(SendMessageW(reportText_, EM_GETLIMITTEXT, 0, 0)), kWholeFileLimit)
      << "room for the biggest file Open takes, one character a byte";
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
  WaitUntil([&] { return !wine::FileBytes(saved).empty(); });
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
  WaitUntil([&] { return TextOf(reportText_) != L"something else"; });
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
  WaitUntil([&] { return TextOf(reportText_).starts_with(L"[General]"); });
  EXPECT_TRUE(TextOf(reportText_).starts_with(L"[General]\r\n"));
}

// The keyboard works from the start: the report has the focus, Alt and a
// menu's access key open it, an item's key chooses it.
TEST_F(MainWindowTest, KeysGoToTheReportAndTheMenusHaveAccessKeys) {
  const DWORD thread = GetWindowThreadProcessId(mainWindow_, nullptr);
  // Where the keys go: at start, and again after every dialog.
  auto focused = [&] {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    WaitUntil(
        [&] { return GetGUIThreadInfo(thread, &info) != 0 && info.hwndFocus == reportText_; });
    return info.hwndFocus;
  };
  EXPECT_EQ(focused(), reportText_) << "the report text has the keys at start";

  struct Case {
    wchar_t menu, item;
    std::function<bool(HWND)> opened;
    const char* why;
  };
  const Case cases[] = {
      {L'f', L'o', [](HWND) { return true; }, "Alt+F, O: the Open dialog"},
      {L'F', L's', [](HWND w) { return !wine::OfferedName(w).empty(); }, "Alt+F, S: Save"},
      {L'h', L'a', [](HWND w) { return TextOf(w) == L"About \"Veyrant\""; }, "Alt+H, A: About"},
  };
  for (const Case& c : cases) {
    // As a keyboard sends them to the focused window: the letter with Alt
    // down, then, once the menu is open, the item's letter.
    // Asked again while the window is still coming back from the last
    // dialog; without an access key no menu ever opens.
    // Each try waits long enough for a busy machine: a second Alt+F sent
    // while the first menu is still opening would close it again.
    HWND popup = nullptr;
    for (int attempt = 0; attempt < 5 && popup == nullptr; ++attempt) {
      PostMessageW(reportText_, WM_SYSCHAR, c.menu, 1 << 29);
      WaitUntil(
          [&] {
            popup = wine::FindWindowOf(process_.dwProcessId, [](HWND w) {
              return ClassOf(w) == L"#32768" && IsWindowVisible(w) != 0;
            });
            return popup != nullptr;
          },
          5000);
    }
    ASSERT_NE(popup, nullptr) << c.why << ": no menu opened";
    PostMessageW(reportText_, WM_CHAR, c.item, 0);
    HWND dialog = WaitForDialog(c.opened);
    ASSERT_NE(dialog, nullptr) << c.why;
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    EXPECT_TRUE(WaitUntilGone(dialog)) << c.why;
    WaitUntil([&] { return IsWindowEnabled(mainWindow_) != 0; });
    EXPECT_EQ(focused(), reportText_) << c.why << ": the keys back on the report";
  }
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
    EXPECT_TRUE(WaitUntil([&] { return IsWindowEnabled(mainWindow_) != 0; }));
  }
}

// A file near the size limit takes long to go into the text box under Wine.
// Meanwhile the window answers, its caption says what it does, and a
// command that would write or replace the text is refused: no Save of half
// a file. The text box then holds the whole file, and Save offers it.
TEST_F(MainWindowTest, ABigOpenKeepsTheWindowAnsweringAndBringsTheWholeFile) {
  wine::ScratchFolder folder;
  const std::wstring big = folder / L"big.txt";
  const std::size_t lines = wine::WriteNumberedLines(big, std::size_t{48} << 20);
  ASSERT_GT(lines, 0u);
  const auto length = static_cast<LRESULT>(lines * wine::NumberedLine(0).size());

  wine::AnswerWatch watch(mainWindow_);
  OpenThroughDialog(big);
  const DWORD start = GetTickCount();
  Choose(VEYRANT_IDM_SAVE);
  Choose(VEYRANT_IDM_REPORT);
  std::wstring caption;
  LRESULT now = -1;
  while (GetTickCount() - start < 900000) {
    wchar_t text[256] = {};
    GetWindowTextW(mainWindow_, text, 256);
    if (std::wstring_view(text) != L"Veyrant") caption = text;
    if ((now = ReportLength(900000)) == length) break;
    Sleep(50);
  }
  const DWORD took = GetTickCount() - start;
  watch.Stop();
  ASSERT_EQ(now, length) << "the whole file in the text box";
  std::printf("Open of %lu MiB: whole after %lu ms; the window answered within %.0f ms at most\n",
              static_cast<unsigned long>(length >> 20), took, watch.LongestMs());
  // How long it loads is the bench's business; that the window answers
  // meanwhile is this test's: the old window did not for the whole load.
  EXPECT_EQ(watch.Unanswered(), 0);
  EXPECT_LT(watch.LongestMs(), 5000.0) << "the window answered while the file went in";
  EXPECT_TRUE(caption.starts_with(win32::Widen(kLoadingCaption))) << Narrow(caption);
  EXPECT_EQ(TextOf(mainWindow_), L"Veyrant") << "the caption back once the file is in";

  DWORD_PTR count = 0;
  SendMessageTimeoutW(ReportText(), EM_GETLINECOUNT, 0, 0, SMTO_NORMAL, 60000, &count);
  EXPECT_EQ(count, lines + 1) << "every line, and the empty one after the last CR LF";
  for (const std::size_t i : {std::size_t{0}, lines / 2, lines - 1}) {
    std::string expected = wine::NumberedLine(i);
    expected.resize(expected.size() - 2);
    EXPECT_EQ(Narrow(ReportLine(static_cast<LRESULT>(i))), expected) << "line " << i;
  }
  EXPECT_FALSE(SendMessageW(ReportText(), EM_GETMODIFY, 0, 0)) << "nothing changed after Open";
  EXPECT_EQ(GetWindowLongW(ReportText(), GWL_STYLE) & ES_READONLY, 0) << "editable again";

  // The Save and the report asked for during the load were refused, not
  // kept for later: a command asked for now is the first to come (a Save
  // kept would have its dialog up before it), nothing is written, the file
  // stays.
  Choose(VEYRANT_IDM_ABOUT);
  HWND about = WaitForDialog([](HWND w) { return TextOf(w) == L"About \"Veyrant\""; });
  ASSERT_NE(about, nullptr) << "the About box";
  EXPECT_EQ(wine::FindWindowOf(
                process_.dwProcessId,
                [&](HWND w) { return w != mainWindow_ && w != about && ClassOf(w) == L"#32770"; }),
            nullptr);
  EXPECT_EQ(folder.Names(), std::vector<std::wstring>{L"big.txt"});
  EXPECT_EQ(ReportLength(60000), length);
  PostMessageW(GetDlgItem(about, IDOK), WM_KEYDOWN, VK_ESCAPE, 0);
  ASSERT_TRUE(WaitUntilGone(about));
  WaitUntil([&] { return IsWindowEnabled(mainWindow_) != 0; });
  Choose(VEYRANT_IDM_SAVE);
  HWND save = WaitForDialog([](HWND) { return true; });
  ASSERT_NE(save, nullptr);
  EXPECT_EQ(OfferedName(save), L"big.txt") << "the opened file is the current one";
  PostMessageW(save, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  ASSERT_TRUE(WaitUntilGone(save));
}

// Closing while a big file goes in ends the program at once and cleanly,
// the file untouched, as any close does: nothing is asked, nothing saved.
TEST_F(MainWindowTest, ExitOrCloseDuringABigOpenEndsTheProgramCleanly) {
  wine::ScratchFolder folder;
  const std::wstring big = folder / L"big.txt";
  ASSERT_GT(wine::WriteNumberedLines(big, std::size_t{48} << 20), 0u);
  const std::string bytes = wine::FileBytes(big);
  struct Case {
    UINT message;
    WPARAM wParam;
    const char* why;
  };
  const Case cases[] = {
      {WM_COMMAND, MAKEWPARAM(VEYRANT_IDM_EXIT, 0), "File, Exit"},
      {WM_CLOSE, 0, "the close button"},
  };
  for (const Case& c : cases) {
    if (&c != cases) {  // a fresh window for each way of closing
      TearDown();
      SetUp();
    }
    OpenThroughDialog(big);
    const bool loading = WaitUntil([&] {
      wchar_t text[256] = {};
      GetWindowTextW(mainWindow_, text, 256);
      return std::wstring_view(text).starts_with(win32::Widen(kLoadingCaption));
    });
    EXPECT_TRUE(loading) << c.why << ": the caption says the file is loading";
    PostMessageW(mainWindow_, c.message, c.wParam, 0);
    ASSERT_EQ(WaitForSingleObject(process_.hProcess, 20000), WAIT_OBJECT_0)
        << c.why << ": the program ended while the file was going in";
    DWORD code = 1;
    GetExitCodeProcess(process_.hProcess, &code);
    EXPECT_EQ(code, 0u) << c.why;
  }
  EXPECT_EQ(wine::FileBytes(big), bytes);
}

}  // namespace
}  // namespace veyrant
