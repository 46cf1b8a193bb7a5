// veyrant.exe's window under Wine on an Xvfb screen, driven the way the
// user would: through its menu commands, its dialogs and its keys.
#include <gtest/gtest.h>

#include "platform/platform.h"
// After platform.h: <windows.h> turns several names into macros.
#include <windows.h>
// Need <windows.h> before them.
#include <oleacc.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "rules/application.h"
#include "run/sections.h"
#include "shell/about_box.h"
#include "shell/window_shell.h"
#include "win32/win32_text.h"
#include "win32_window/front_end.h"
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
    // (Wine's fonts run wider than the ones the table was drawn for), with a
    // margin after it.
    LONG rightmost = 0;
    for (int id : {VEYRANT_IDC_MAIL_LINK, VEYRANT_IDC_MEMORY}) {
      RECT place;
      GetWindowRect(GetDlgItem(about, id), &place);
      MapWindowPoints(nullptr, about, reinterpret_cast<POINT*>(&place), 2);
      rightmost = std::max(rightmost, place.right);
    }
    EXPECT_EQ(
        inner.right,
        std::max<LONG>(layout.width, rightmost + TwipsToPixels(about_layout::kLineMargin, dpiX)));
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

namespace veyrant {
namespace {

using wine::MainWindowTest;
using wine::MessageText;
using wine::Press;
using wine::TextOf;
using wine::Type;
using wine::WaitUntilGone;

// A call that the window answers only once a question of its own is
// answered, made from a thread of its own: SendMessage, waiting.
class SentAside {
public:
  SentAside(HWND window, UINT message) : window_(window), message_(message) {
    thread_ = CreateThread(nullptr, 0, Send, this, 0, nullptr);
  }
  SentAside(const SentAside&) = delete;
  SentAside& operator=(const SentAside&) = delete;
  ~SentAside() { Result(); }
  LRESULT Result() {
    if (thread_ != nullptr) {
      WaitForSingleObject(thread_, 60000);
      CloseHandle(std::exchange(thread_, nullptr));
    }
    return result_;
  }

private:
  static DWORD WINAPI Send(void* self) {
    auto* sent = static_cast<SentAside*>(self);
    DWORD_PTR answer = 0;
    SendMessageTimeoutW(sent->window_, sent->message_, 0, 0, SMTO_NORMAL, 60000, &answer);
    sent->result_ = static_cast<LRESULT>(answer);
    return 0;
  }
  HWND window_;
  UINT message_;
  HANDLE thread_ = nullptr;
  LRESULT result_ = -1;
};

// Edits are never lost unasked: typing marks the caption; the report, Open,
// the close button, the end of the session and Exit ask once, Notepad's
// way, and do what the answer says.
TEST_F(MainWindowTest, EditsAreNeverLostUnasked) {
  wine::ScratchFolder folder;
  const std::wstring report = TextOf(reportText_);
  SendMessageW(reportText_, EM_SETSEL, 0, -1);
  Type(reportText_, L"note");
  for (int i = 0; i < 100 && Caption() != L"*Veyrant"; ++i) Sleep(50);
  EXPECT_EQ(Caption(), L"*Veyrant") << "the caption marks the edits";

  const std::wstring question = L"Do you want to save changes to the report?";
  struct Step {
    std::function<void()> ask;
    int answer;
    const char* why;
  };
  std::unique_ptr<SentAside> sessionEnd;
  const Step steps[] = {
      {[&] { Choose(VEYRANT_IDM_REPORT); }, IDCANCEL, "the report, Cancel"},
      {[&] { PostMessageW(mainWindow_, WM_CLOSE, 0, 0); }, IDCANCEL, "the close button, Cancel"},
      {[&] { sessionEnd = std::make_unique<SentAside>(mainWindow_, WM_QUERYENDSESSION); }, IDCANCEL,
       "the session's end, Cancel"},
      {[&] { Choose(VEYRANT_IDM_OPEN); }, IDNO, "Open, Don't Save: the Open dialog"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.why);
    step.ask();
    HWND box = WaitForMessage(question);
    ASSERT_NE(box, nullptr) << "the question";
    EXPECT_EQ(TextOf(GetDlgItem(box, IDYES)), L"&Save");
    EXPECT_EQ(TextOf(GetDlgItem(box, IDNO)), L"Do&n't Save");
    EXPECT_EQ(TextOf(GetDlgItem(box, IDCANCEL)), L"Cancel");
    Press(box, step.answer);
    ASSERT_TRUE(WaitUntilGone(box));
  }
  EXPECT_EQ(sessionEnd->Result(), FALSE) << "Cancel keeps the session from ending";
  HWND open = WaitForDialog([](HWND w) { return wine::MessageText(w).empty(); });
  ASSERT_NE(open, nullptr) << "the Open dialog after Don't Save";
  Press(open, IDCANCEL);
  ASSERT_TRUE(WaitUntilGone(open));
  EXPECT_EQ(TextOf(reportText_), L"note") << "nothing opened: the edits stay";
  EXPECT_EQ(Caption(), L"*Veyrant");

  // Exit, Save: the Save dialog, the file, and then the end.
  Choose(VEYRANT_IDM_EXIT);
  HWND box = WaitForMessage(question);
  ASSERT_NE(box, nullptr);
  Press(box, IDYES);
  HWND save = WaitForDialog([](HWND w) { return !wine::OfferedName(w).empty(); });
  ASSERT_NE(save, nullptr) << "the Save dialog";
  AnswerFileDialog(save, folder / L"note");
  ASSERT_EQ(WaitForSingleObject(process_.hProcess, 20000), WAIT_OBJECT_0) << "saved, then ended";
  EXPECT_EQ(wine::FileBytes(folder / L"note.txt"), "note\r\n");
  mainWindow_ = nullptr;
}

// The keys people press reach their commands; the text box keeps its own.
TEST_F(MainWindowTest, TheUsualKeysReachTheirCommands) {
  const auto press = [&](WORD key, bool ctrl) {
    SetForegroundWindow(mainWindow_);
    for (int i = 0; i < 100 && GetForegroundWindow() != mainWindow_; ++i) Sleep(50);
    std::vector<INPUT> inputs;
    const auto add = [&](WORD vk, bool up) {
      INPUT input{};
      input.type = INPUT_KEYBOARD;
      input.ki.wVk = vk;
      input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
      inputs.push_back(input);
    };
    if (ctrl) add(VK_CONTROL, false);
    add(key, false);
    add(key, true);
    if (ctrl) add(VK_CONTROL, true);
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
  };
  struct Case {
    WORD key;
    bool ctrl;
    std::function<bool(HWND)> opened;
    const char* why;
  };
  const Case cases[] = {
      {'S', true, [](HWND w) { return !wine::OfferedName(w).empty(); }, "Ctrl+S: Save"},
      {'O', true, [](HWND w) { return wine::MessageText(w).empty(); }, "Ctrl+O: Open"},
      {VK_F1, false, [](HWND w) { return TextOf(w) == L"About \"Veyrant\""; }, "F1: About"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    press(c.key, c.ctrl);
    HWND dialog = WaitForDialog(c.opened);
    ASSERT_NE(dialog, nullptr);
    Press(dialog, IDCANCEL);
    ASSERT_TRUE(WaitUntilGone(dialog));
    for (int i = 0; i < 100 && !IsWindowEnabled(mainWindow_); ++i) Sleep(50);
  }
  // The text box's own Ctrl+A, then F5 with nothing edited: no question.
  SendMessageW(reportText_, EM_SETSEL, 0, 0);
  press('A', true);
  DWORD end = 0;
  for (int i = 0; i < 100 && end == 0; ++i, Sleep(50))
    SendMessageW(reportText_, EM_GETSEL, 0, reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(end, static_cast<DWORD>(SendMessageW(reportText_, WM_GETTEXTLENGTH, 0, 0)))
      << "Ctrl+A: all of it";
  press(VK_F5, false);
  press('Q', true);
  ASSERT_EQ(WaitForSingleObject(process_.hProcess, 20000), WAIT_OBJECT_0) << "Ctrl+Q: Exit";
  mainWindow_ = nullptr;
}

// Whether the report in the text box has every one of the details'
// sections, or none of them; false for a mix.
bool HasDetails(const std::wstring& report, bool all) {
  for (const Section& section : ReportSections())
    if (!InPlainReport(section) && (report.find(L"\r\n[" + win32::Widen(section.name) + L"]\r\n") !=
                                    std::wstring::npos) != all)
      return false;
  return true;
}

// File > Details from the keyboard, Alt+F then D: the report anew with the
// details' sections; chosen again, without them. (Wine keeps a menu from
// other processes: its mark is read in Win32Window.TheDetailsMarkIsTheShells.)
TEST_F(MainWindowTest, DetailsFromTheKeyboardBuildsTheReportWithThem) {
  EXPECT_TRUE(HasDetails(TextOf(reportText_), false)) << "none at start";
  HWND popup = nullptr;
  for (int attempt = 0; attempt < 5 && popup == nullptr; ++attempt) {
    PostMessageW(reportText_, WM_SYSCHAR, L'f', 1 << 29);
    WaitUntil(
        [&] {
          popup = wine::FindWindowOf(process_.dwProcessId, [](HWND w) {
            return ClassOf(w) == L"#32768" && IsWindowVisible(w) != 0;
          });
          return popup != nullptr;
        },
        5000);
  }
  ASSERT_NE(popup, nullptr) << "Alt+F: no menu opened";
  PostMessageW(reportText_, WM_CHAR, L'd', 0);
  EXPECT_TRUE(WaitUntil([&] { return HasDetails(TextOf(reportText_), true); }))
      << Narrow(TextOf(reportText_));
  EXPECT_TRUE(TextOf(reportText_).starts_with(L"[General]\r\n"));

  Choose(VEYRANT_IDM_DETAILS);
  EXPECT_TRUE(WaitUntil([&] { return HasDetails(TextOf(reportText_), false); }));
  EXPECT_TRUE(TextOf(reportText_).starts_with(L"[General]\r\n"));
}

// veyrant --details: the window opens with the details in its report, and
// Details turns them off.
TEST_F(MainWindowTest, StartedWithDetailsItOpensWithThem) {
  TearDown();
  arguments_ = L" --details";
  SetUp();
  EXPECT_TRUE(HasDetails(TextOf(reportText_), true)) << Narrow(TextOf(reportText_));
  Choose(VEYRANT_IDM_DETAILS);
  EXPECT_TRUE(WaitUntil([&] { return HasDetails(TextOf(reportText_), false); }));
}

// Open offers every file; answering No to replacing the ".txt" name the
// window made goes back to the Save dialog with that name.
TEST_F(MainWindowTest, OpenOffersAllFilesAndNoGoesBackToTheSaveDialog) {
  Choose(VEYRANT_IDM_OPEN);
  HWND open = WaitForDialog([](HWND) { return true; });
  ASSERT_NE(open, nullptr);
  HWND filters = GetDlgItem(open, 0x470);  // cmb1, the file types
  ASSERT_NE(filters, nullptr);
  std::vector<std::wstring> types;
  for (LRESULT i = 0; i < SendMessageW(filters, CB_GETCOUNT, 0, 0); ++i) {
    wchar_t text[128] = {};
    SendMessageW(filters, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
    types.emplace_back(text);
  }
  EXPECT_EQ(types, (std::vector<std::wstring>{L"Text files (*.txt)", L"All files (*.*)"}));
  Press(open, IDCANCEL);
  ASSERT_TRUE(WaitUntilGone(open));

  wine::ScratchFolder folder;
  HANDLE old = CreateFileW((folder / L"report.txt").c_str(), GENERIC_WRITE, 0, nullptr,
                           CREATE_ALWAYS, 0, nullptr);
  CloseHandle(old);
  Choose(VEYRANT_IDM_SAVE);
  HWND save = WaitForDialog([](HWND w) { return !wine::OfferedName(w).empty(); });
  ASSERT_NE(save, nullptr);
  AnswerFileDialog(save, folder / L"report");
  HWND replace = WaitForMessage(folder / L"report.txt already exists.");
  ASSERT_NE(replace, nullptr) << "the window asks about report.txt";
  Press(replace, IDNO);
  HWND again = WaitForDialog([](HWND w) { return !wine::OfferedName(w).empty(); });
  ASSERT_NE(again, nullptr) << "No: the Save dialog again";
  EXPECT_EQ(OfferedName(again), L"report.txt");
  Press(again, IDCANCEL);
  ASSERT_TRUE(WaitUntilGone(again));
  EXPECT_EQ(wine::FileBytes(folder / L"report.txt"), "") << "the old file as it was";
}

// Windows takes "OLD.TXT", "rep.txt." and "rep2.txt " for the files the
// dialog asked about: Save writes those, after the dialog's own question,
// and no "OLD.TXT.txt" beside them.
TEST_F(MainWindowTest, SaveWritesTheFileAsWindowsNamesIt) {
  wine::ScratchFolder folder;
  struct Case {
    const wchar_t* typed;
    const wchar_t* written;
  };
  const Case cases[] = {
      {L"OLD.TXT", L"OLD.TXT"}, {L"rep.txt.", L"rep.txt"}, {L"rep2.txt ", L"rep2.txt"}};
  for (const Case& c : cases) {
    HANDLE old = CreateFileW((folder / c.written).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                             0, nullptr);
    DWORD written = 0;
    WriteFile(old, "old", 3, &written, nullptr);
    CloseHandle(old);
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.typed));
    SendMessageW(reportText_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"new"));
    Choose(VEYRANT_IDM_SAVE);
    HWND save = WaitForDialog([](HWND w) { return !wine::OfferedName(w).empty(); });
    ASSERT_NE(save, nullptr);
    AnswerFileDialog(save, folder / c.typed);
    // The dialog may ask whether to replace the file; Yes.
    EXPECT_TRUE(WaitUntil([&] {
      if (HWND ask = wine::FindWindowOf(process_.dwProcessId, [&](HWND w) {
            return w != save && GetDlgItem(w, IDYES) != nullptr;
          }))
        Press(ask, IDYES);
      return wine::FileBytes(folder / c.written) == "new\r\n";
    }));
    ASSERT_TRUE(WaitUntilGone(save));
  }
  std::vector<std::wstring> names = folder.Names();
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::wstring>{L"OLD.TXT", L"rep.txt", L"rep2.txt"}));
}

// Open then Save gives a file back as it was: the text box shows each line
// end as a line break, in the CR LF it wants; Save puts the file's own line
// ends back and adds nothing.
TEST_F(MainWindowTest, OpenThenSaveGivesTheFileBackAsItWas) {
  wine::ScratchFolder folder;
  struct Case {
    std::string bytes;
    std::wstring shown;
    const char* why;
  };
  const Case cases[] = {
      {"abc\r\ndef\r\n", L"abc\r\ndef\r\n", "CR LF: no CR LF added"},
      {"abc\ndef\n", L"abc\r\ndef\r\n", "LF"},
      {"abc\rdef", L"abc\r\ndef", "CR"},
      {"a\r\nb\nc", L"a\r\nb\r\nc", "mixed"},
      {std::string("\xFF\xFE"
                   "a\0\n\0b\0",
                   8),
       L"a\r\nb", "UTF-16 with LF"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const std::wstring opened = folder / (L"in" + std::to_wstring(++n) + L".txt");
    const std::wstring saved = folder / (L"out" + std::to_wstring(n) + L".txt");
    HANDLE file = CreateFileW(opened.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(file, c.bytes.data(), static_cast<DWORD>(c.bytes.size()), &written, nullptr);
    CloseHandle(file);
    OpenThroughDialog(opened);
    EXPECT_TRUE(WaitUntil([&] { return TextOf(ReportText()) == c.shown; }));
    Choose(VEYRANT_IDM_SAVE);
    HWND save = WaitForDialog([](HWND w) { return !wine::OfferedName(w).empty(); });
    ASSERT_NE(save, nullptr);
    AnswerFileDialog(save, saved);
    ASSERT_TRUE(WaitUntilGone(save));
    EXPECT_TRUE(WaitUntil([&] { return !wine::FileBytes(saved).empty(); }));
    EXPECT_EQ(wine::FileBytes(saved), c.bytes);
  }
}

// Save for Sharing: the text box with the report's names hidden, under
// the name Save proposes with "-shared".
TEST_F(MainWindowTest, SaveForSharingHidesTheNames) {
  wine::ScratchFolder folder;
  const std::string computer = wine::Environment(L"COMPUTERNAME");
  Choose(VEYRANT_IDM_SAVE_SHARED);
  HWND save = WaitForDialog([](HWND w) { return !wine::OfferedName(w).empty(); });
  ASSERT_NE(save, nullptr);
  EXPECT_EQ(OfferedName(save), win32::Widen(computer) + L"-shared.txt");
  AnswerFileDialog(save, folder / L"shared");
  ASSERT_TRUE(WaitUntilGone(save));
  std::string shared;
  for (int i = 0; i < 100 && (shared = wine::FileBytes(folder / L"shared.txt")).empty(); ++i)
    Sleep(50);
  EXPECT_NE(shared.find("Computer Name = <computer>\r\n"), std::string::npos) << shared;
  EXPECT_EQ(shared.find(computer), std::string::npos);
  EXPECT_EQ(Caption(), L"Veyrant");
}

// Without a mail program the address is on the clipboard and the box says
// so; the link is a control that Tab reaches.
TEST_F(MainWindowTest, AFailedMailLinkSaysSoAndCopiesTheAddress) {
  // No handler for mailto: in this prefix any more.
  ASSERT_EQ(SHDeleteKeyW(HKEY_CLASSES_ROOT, L"mailto"), ERROR_SUCCESS);
  SHDeleteKeyW(HKEY_CURRENT_USER, L"Software\\Classes\\mailto");
  Choose(VEYRANT_IDM_ABOUT);
  HWND about = WaitForDialog([](HWND w) { return TextOf(w) == L"About \"Veyrant\""; });
  ASSERT_NE(about, nullptr);
  HWND link = GetDlgItem(about, VEYRANT_IDC_MAIL_LINK);
  EXPECT_NE(GetWindowLongW(link, GWL_STYLE) & WS_TABSTOP, 0) << "Tab reaches it";
  PostMessageW(link, BM_CLICK, 0, 0);
  const std::wstring address = win32::Widen(kApplication.contactAddress);
  HWND said = WaitForDialog([&](HWND w) {
    return w != about && wine::MessageText(w).find(address) != std::wstring::npos;
  });
  ASSERT_NE(said, nullptr) << "a message with the address";
  std::wstring copied;
  if (OpenClipboard(nullptr) != 0) {
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
      copied = static_cast<const wchar_t*>(GlobalLock(data));
      GlobalUnlock(data);
    }
    CloseClipboard();
  }
  EXPECT_EQ(copied, address) << "and the address on the clipboard";
  Press(said, IDOK);
  ASSERT_TRUE(WaitUntilGone(said));
  Press(about, IDOK);
  ASSERT_TRUE(WaitUntilGone(about));
}

// veyrant FILE: the window opens with the file, or with the report and a
// message naming the file and the reason.
TEST_F(MainWindowTest, AFileNamedOnTheCommandLineOpensInTheWindow) {
  wine::ScratchFolder folder;
  const std::wstring notes = folder / L"notes.log";
  HANDLE file = CreateFileW(notes.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written = 0;
  WriteFile(file, "opened by name\r\n", 16, &written, nullptr);
  CloseHandle(file);
  TearDown();
  arguments_ = L" \"" + notes + L"\"";
  SetUp();
  for (int i = 0; i < 200 && TextOf(ReportText()) != L"opened by name\r\n"; ++i) Sleep(50);
  EXPECT_EQ(TextOf(ReportText()), L"opened by name\r\n");

  TearDown();
  arguments_ = L" \"" + (folder / L"missing.txt") + L"\"";
  SetUp();
  HWND said = WaitForMessage(L"Cannot open \"" + (folder / L"missing.txt") + L"\"");
  ASSERT_NE(said, nullptr) << "a message naming the file";
  Press(said, IDOK);
  ASSERT_TRUE(WaitUntilGone(said));
  EXPECT_TRUE(TextOf(ReportText()).starts_with(L"[General]\r\n")) << "and the report";
}

// Started with no console and no standard handles, as Explorer starts it,
// veyrant.exe shows what it cannot use instead of ending without a word.
TEST(Win32Program, ANoConsoleStartShowsTheUsageErrorInAMessageBox) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;  // all three null
  PROCESS_INFORMATION process{};
  std::wstring line = L"\"" + wine::VeyrantExe() + L"\" --bogus";
  ASSERT_NE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, DETACHED_PROCESS, nullptr,
                           nullptr, &startup, &process),
            0);
  HWND said = wine::WaitForWindow(process.dwProcessId, [](HWND w) {
    return wine::MessageText(w).find(L"unknown option: \"--bogus\"") != std::wstring::npos;
  });
  if (said == nullptr) TerminateProcess(process.hProcess, 1);  // else it holds the run's output
  ASSERT_NE(said, nullptr) << "a message box with the error";
  Press(said, IDOK);
  ASSERT_EQ(WaitForSingleObject(process.hProcess, 20000), WAIT_OBJECT_0);
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  EXPECT_EQ(code, 2u) << "a usage error still";
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
}

// The names and roles a screen reader gets through Active Accessibility.
TEST_F(MainWindowTest, ControlsHaveNamesAndRolesForScreenReaders) {
  ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
  struct Read {
    std::wstring name, value, action;
    long role = 0;
  };
  const auto read = [](HWND control) {
    Read got;
    IAccessible* object = nullptr;
    if (FAILED(AccessibleObjectFromWindow(control, static_cast<DWORD>(OBJID_CLIENT),
                                          __uuidof(IAccessible),
                                          reinterpret_cast<void**>(&object))))
      return got;
    VARIANT self;
    VariantInit(&self);
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    for (auto [get, into] : {std::pair{&IAccessible::get_accName, &got.name},
                             std::pair{&IAccessible::get_accValue, &got.value},
                             std::pair{&IAccessible::get_accDefaultAction, &got.action}}) {
      BSTR text = nullptr;
      if ((object->*get)(self, &text) == S_OK && text != nullptr) *into = text;
      SysFreeString(text);
    }
    VARIANT role;
    VariantInit(&role);
    if (SUCCEEDED(object->get_accRole(self, &role)) && role.vt == VT_I4) got.role = role.lVal;
    object->Release();
    return got;
  };
  const Read text = read(reportText_);
  EXPECT_EQ(text.role, ROLE_SYSTEM_TEXT);
  EXPECT_EQ(text.name, L"Report");
  EXPECT_TRUE(text.value.starts_with(L"[General]")) << "the report is read";

  Choose(VEYRANT_IDM_ABOUT);
  HWND about = WaitForDialog([](HWND w) { return TextOf(w) == L"About \"Veyrant\""; });
  ASSERT_NE(about, nullptr);
  const Read ok = read(GetDlgItem(about, IDOK));
  EXPECT_EQ(ok.role, ROLE_SYSTEM_PUSHBUTTON);
  EXPECT_EQ(ok.name, L"OK") << "not the two Cyrillic letters";
  const Read link = read(GetDlgItem(about, VEYRANT_IDC_MAIL_LINK));
  EXPECT_EQ(link.role, ROLE_SYSTEM_LINK);
  EXPECT_EQ(link.name, win32::Widen(kApplication.contactAddress));
  EXPECT_EQ(link.action, L"Press") << "it can be pressed";
  const Read icon = read(GetDlgItem(about, VEYRANT_IDC_ICON));
  EXPECT_EQ(icon.role, ROLE_SYSTEM_GRAPHIC);
  EXPECT_EQ(icon.name, L"Veyrant icon");
  EXPECT_TRUE(read(GetDlgItem(about, VEYRANT_IDC_MEMORY)).name.starts_with(L"Total physical"));
  Press(about, IDOK);
  ASSERT_TRUE(WaitUntilGone(about));
  CoUninitialize();
}

DWORD WINAPI RunWindowHere(void* os) {
  return static_cast<DWORD>(
      win32ui::RunMainWindow(GetModuleHandleW(nullptr), *static_cast<Platform*>(os), SW_SHOW));
}

// A drop of one file, as the shell hands it to the window it lands on.
void Drop(HWND window, const std::wstring& path) {
  HGLOBAL drop = GlobalAlloc(GHND, sizeof(DROPFILES) + (path.size() + 2) * sizeof(wchar_t));
  auto* files = static_cast<DROPFILES*>(GlobalLock(drop));
  files->pFiles = sizeof(DROPFILES);
  files->fWide = TRUE;
  std::copy(path.begin(), path.end(), reinterpret_cast<wchar_t*>(files + 1));
  GlobalUnlock(drop);
  PostMessageW(window, WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0);
}

// A file dropped on the window opens as Open opens it, after the edit
// question. The window runs in this process: what a drop hands over is
// memory of the process it lands in.
TEST(Win32Window, ADroppedFileOpensAfterTheEditQuestion) {
  wine::ScratchFolder folder;
  const std::wstring dropped = folder / L"dropped.log";
  HANDLE file = CreateFileW(dropped.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written = 0;
  WriteFile(file, "dropped\r\n", 9, &written, nullptr);
  CloseHandle(file);
  const std::unique_ptr<Platform> os = MakeHostPlatform();
  HANDLE thread = CreateThread(nullptr, 0, RunWindowHere, os.get(), 0, nullptr);
  const DWORD self = GetCurrentProcessId();
  HWND window = wine::WaitForWindow(self, [](HWND w) { return TextOf(w) == L"Veyrant"; });
  ASSERT_NE(window, nullptr);
  HWND box = GetDlgItem(window, VEYRANT_IDC_REPORT_TEXT);
  Type(box, L"note");
  for (int i = 0; i < 100 && TextOf(window) != L"*Veyrant"; ++i) Sleep(50);
  for (const int answer : {IDCANCEL, IDNO}) {
    Drop(window, dropped);
    HWND question = wine::WaitForWindow(
        self, [](HWND w) { return MessageText(w).starts_with(L"Do you want to save changes"); });
    ASSERT_NE(question, nullptr) << "the edit question first";
    Press(question, answer);
    ASSERT_TRUE(WaitUntilGone(question));
  }
  for (int i = 0; i < 100 && TextOf(box) != L"dropped\r\n"; ++i) Sleep(50);
  EXPECT_EQ(TextOf(box), L"dropped\r\n") << "Don't Save: the file is in";
  EXPECT_EQ(TextOf(window), L"Veyrant");
  PostMessageW(window, WM_CLOSE, 0, 0);
  ASSERT_EQ(WaitForSingleObject(thread, 20000), WAIT_OBJECT_0);
  CloseHandle(thread);
}

DWORD WINAPI RunDetailedWindowHere(void* os) {
  return static_cast<DWORD>(win32ui::RunMainWindow(GetModuleHandleW(nullptr),
                                                   *static_cast<Platform*>(os), SW_SHOW, {}, true));
}

bool DetailsChecked(HWND window) {
  const UINT state = GetMenuState(GetMenu(window), VEYRANT_IDM_DETAILS, MF_BYCOMMAND);
  return state != static_cast<UINT>(-1) && (state & MF_CHECKED) != 0;
}

// The check mark of File > Details is the shell's: on from the start as
// --details asks, kept by Cancel at the edit question, off once the report
// comes without the details. In this process: Wine reads a menu only in
// the process that made it.
TEST(Win32Window, TheDetailsMarkIsTheShells) {
  const std::unique_ptr<Platform> os = MakeHostPlatform();
  HANDLE thread = CreateThread(nullptr, 0, RunDetailedWindowHere, os.get(), 0, nullptr);
  const DWORD self = GetCurrentProcessId();
  HWND window = wine::WaitForWindow(self, [](HWND w) { return TextOf(w) == L"Veyrant"; });
  ASSERT_NE(window, nullptr);
  HWND box = GetDlgItem(window, VEYRANT_IDC_REPORT_TEXT);
  EXPECT_TRUE(DetailsChecked(window)) << "checked from the start";
  EXPECT_TRUE(HasDetails(TextOf(box), true));
  Type(box, L"note");
  // The caption changes at the first letter: the edit is whole once all four are in.
  EXPECT_TRUE(WaitUntil([&] { return TextOf(box).starts_with(L"note"); }));
  EXPECT_TRUE(WaitUntil([&] { return TextOf(window) == L"*Veyrant"; }));
  const std::wstring edited = TextOf(box);
  for (const int answer : {IDCANCEL, IDNO}) {
    PostMessageW(window, WM_COMMAND, MAKEWPARAM(VEYRANT_IDM_DETAILS, 0), 0);
    HWND question = wine::WaitForWindow(self, [](HWND w) {
      return MessageText(w) == L"Do you want to save changes to the report?";
    });
    ASSERT_NE(question, nullptr) << "the question the report command asks";
    Press(question, answer);
    ASSERT_TRUE(WaitUntilGone(question));
    if (answer == IDCANCEL) {
      EXPECT_EQ(TextOf(box), edited) << "Cancel: the edits stay";
      EXPECT_TRUE(DetailsChecked(window)) << "and so does the mark";
    }
  }
  EXPECT_TRUE(WaitUntil([&] { return HasDetails(TextOf(box), false); }));
  EXPECT_FALSE(DetailsChecked(window)) << "Don't Save: the report without them, unchecked";
  EXPECT_EQ(TextOf(window), L"Veyrant");
  PostMessageW(window, WM_COMMAND, MAKEWPARAM(VEYRANT_IDM_DETAILS, 0), 0);
  EXPECT_TRUE(WaitUntil([&] { return DetailsChecked(window); }));
  PostMessageW(window, WM_CLOSE, 0, 0);
  ASSERT_EQ(WaitForSingleObject(thread, 20000), WAIT_OBJECT_0);
  CloseHandle(thread);
}

// Drawn for the DPI it is given: per monitor where the system offers it.
// Asked of this program, which runs with veyrant.exe's manifest: Wine
// answers the question for this process only.
TEST(Win32Program, TheManifestAsksForEachMonitorsDpi) {
  using GetAwareness = HRESULT(WINAPI*)(HANDLE, int*);
  const auto get = reinterpret_cast<GetAwareness>(reinterpret_cast<void*>(
      GetProcAddress(LoadLibraryW(L"shcore.dll"), "GetProcessDpiAwareness")));
  ASSERT_NE(get, nullptr);
  int awareness = -1;
  ASSERT_EQ(get(GetCurrentProcess(), &awareness), S_OK);
  EXPECT_EQ(awareness, 2) << "PROCESS_PER_MONITOR_DPI_AWARE";
}

}  // namespace
}  // namespace veyrant
