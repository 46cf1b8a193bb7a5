// The main window: the menu, the report's text box and the shell's
// commands, on the Win32 API. The window procedure only dispatches; the
// shell decides.
#include "platform/platform.h"
// After platform.h: <windows.h> turns several names into macros.
#include <windows.h>
// Need <windows.h> before them.
#include <commctrl.h>
#include <commdlg.h>
#include <objbase.h>
#include <oleacc.h>
#include <shellapi.h>

#include <algorithm>
#include <cstddef>
#include <exception>
#include <functional>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shell/window_shell.h"
#include "win32/win32_text.h"
#include "win32_window/front_end.h"
#include "win32_window/ids.h"

namespace veyrant::win32ui {

namespace {

using win32::Narrow;
using win32::Widen;

constexpr wchar_t kMainWindowClass[] = L"VeyrantMainWindow";
// Room for the longest path Windows knows, so no default is ever cut.
constexpr std::size_t kPathBuffer = 32768;
// The record without the fields Windows 2000 added: every Windows reads it.
constexpr DWORD kOpenFileNameSize = offsetof(OPENFILENAMEW, lpTemplateName) + sizeof(LPCWSTR);
static_assert(sizeof(void*) != 4 || kOpenFileNameSize == 76);
// The text box's place before the first Resize gives it its size.
constexpr TwipsRect kReportTextDesign{kTextMargin, kTextMargin, 4995, 4335};
// A text of up to kFirstPiece bytes goes into the text box at once
// (under Wine in about a tenth of a second); a bigger one in at most
// kPieces pieces.
constexpr std::size_t kFirstPiece = std::size_t{1} << 17;
constexpr std::size_t kPieces = 128;

// The shell's commands and the ids their menu items send.
constexpr struct {
  Command command;
  int id;
} kCommandIds[] = {
    {Command::Report, VEYRANT_IDM_REPORT},
    {Command::Details, VEYRANT_IDM_DETAILS},
    {Command::Open, VEYRANT_IDM_OPEN},
    {Command::Save, VEYRANT_IDM_SAVE},
    {Command::SaveShared, VEYRANT_IDM_SAVE_SHARED},
    {Command::Exit, VEYRANT_IDM_EXIT},
    {Command::About, VEYRANT_IDM_ABOUT},
};

int CommandId(Command command) {
  for (const auto& entry : kCommandIds)
    if (entry.command == command) return entry.id;
  return 0;
}

Command CommandOfId(int id) {
  for (const auto& entry : kCommandIds)
    if (entry.id == id) return entry.command;
  return Command::None;
}

// The menu bar from the shell's menus; an empty caption is a separator,
// a shortcut stands after a tab, a check mark as the shell has it.
HMENU MakeMenuBar(const WindowShell& shell) {
  HMENU bar = CreateMenu();
  for (const Menu& menu : MainMenus()) {
    HMENU popup = CreatePopupMenu();
    for (const MenuItem& item : menu.items) {
      if (item.caption.empty()) {
        AppendMenuW(popup, MF_SEPARATOR, 0, nullptr);
      } else {
        std::string text = MenuText(item.caption, item.accessKey);
        if (const std::string keys = ShortcutText(item.shortcut); !keys.empty())
          text += "\t" + keys;
        const auto checked = item.checkable && shell.Checked(item.command) ? MF_CHECKED : 0;
        AppendMenuW(popup, static_cast<UINT>(MF_STRING | checked),
                    static_cast<UINT_PTR>(CommandId(item.command)), Widen(text).c_str());
      }
    }
    AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(popup),
                Widen(MenuText(menu.caption, menu.accessKey)).c_str());
  }
  return bar;
}

// WM_DPICHANGED, from Windows 8.1 on; the headers show it only to programs
// that need that Windows.
constexpr UINT kDpiChanged = 0x02E0;

// The shortcuts of the shell's menus, as the message loop translates them.
HACCEL MakeShortcuts() {
  std::vector<ACCEL> keys;
  for (const Menu& menu : MainMenus())
    for (const MenuItem& item : menu.items) {
      const Shortcut& key = item.shortcut;
      if (key.letter == 0 && key.function == 0) continue;
      ACCEL accel{};
      accel.fVirt = static_cast<BYTE>(FVIRTKEY | (key.ctrl ? FCONTROL : 0));
      accel.key = static_cast<WORD>(key.function != 0 ? VK_F1 + key.function - 1 : key.letter);
      accel.cmd = static_cast<WORD>(CommandId(item.command));
      keys.push_back(accel);
    }
  return CreateAcceleratorTableW(keys.data(), static_cast<int>(keys.size()));
}

// The Save / Don't Save / Cancel question is a Yes / No / Cancel message
// box with Notepad's words on its first two buttons: the task dialog that
// has its own buttons came after Windows XP.
HHOOK gQuestionHook = nullptr;
LRESULT CALLBACK RenameButtons(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_ACTIVATE) {
    auto* box = reinterpret_cast<HWND>(wParam);
    SetDlgItemTextW(box, IDYES, L"&Save");
    SetDlgItemTextW(box, IDNO, L"Do&n't Save");
    UnhookWindowsHookEx(std::exchange(gQuestionHook, nullptr));
    return 0;
  }
  return CallNextHookEx(gQuestionHook, code, wParam, lParam);
}

// What a thread of RunAside runs, and what it threw.
struct AsideWork {
  const std::function<void()>* work;
  std::exception_ptr failure;
};
DWORD WINAPI RunAsideWork(void* data) {
  auto* aside = static_cast<AsideWork*>(data);
  try {
    (*aside->work)();
  } catch (...) {
    aside->failure = std::current_exception();
  }
  return 0;
}

class MainWindow final : public UiHost {
public:
  MainWindow(HINSTANCE instance, Platform& os, bool details)
      : instance_(instance), os_(os), shell_(os, *this, details) {}
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;
  ~MainWindow() override {
    if (shortcuts_ != nullptr) DestroyAcceleratorTable(shortcuts_);
    if (ownFont_ != nullptr) DeleteObject(ownFont_);
  }

  int Run(int show, const std::string& openFile) {
    icon_ = static_cast<HICON>(
        LoadImageW(instance_, MAKEINTRESOURCEW(1), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED));
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance_;
    windowClass.hIcon = icon_;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    windowClass.lpszClassName = kMainWindowClass;
    RegisterClassExW(&windowClass);

    // The inner area is given; the frame and the menu bar come around it.
    // On a small screen at a high DPI it would not fit: the work area is
    // the most it gets, so the menu and the text's edge stay on screen.
    const DWORD style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
    const Dpi dpi = ScreenDpi();
    RECT frame{0, 0, TwipsToPixels(kWindowClientWidth, dpi.x),
               TwipsToPixels(kWindowClientHeight, dpi.y)};
    AdjustWindowRectEx(&frame, style, TRUE, 0);
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    const int width = std::min<int>(frame.right - frame.left, work.right - work.left);
    const int height = std::min<int>(frame.bottom - frame.top, work.bottom - work.top);
    const int left = work.left + (work.right - work.left - width) / 2;
    const int top = work.top + (work.bottom - work.top - height) / 2;
    // WM_CREATE builds the report, so the window opens with it.
    if (CreateWindowExW(0, kMainWindowClass, Widen(kMainCaption).c_str(), style, left, top, width,
                        height, nullptr, MakeMenuBar(shell_), instance_, this) == nullptr)
      return 1;
    shortcuts_ = MakeShortcuts();
    ShowWindow(window_, show);
    UpdateWindow(window_);
    SetFocus(reportText_);  // keys go to the report at once
    if (!openFile.empty()) shell_.ReadReport(openFile);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) Dispatch(message);
    return static_cast<int>(message.wParam);
  }

  // ---- UiHost ----
  std::string Text() override {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(reportText_)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextW(reportText_, text.data(), static_cast<int>(text.size()))));
    return Narrow(text);
  }

  void SetText(const std::string& text) override {
    settingText_ = true;
    SetWindowTextW(reportText_, Widen(text).c_str());
    SendMessageW(reportText_, EM_SETMODIFY, FALSE, 0);
    settingText_ = false;
  }

  // The file is read and checked on a thread of its own while the window
  // handles its messages; the loading signs come if it takes a while.
  void RunAside(const std::function<void()>& work) override {
    AsideWork aside{&work, nullptr};
    HANDLE thread = CreateThread(nullptr, 0, RunAsideWork, &aside, 0, nullptr);
    if (thread == nullptr) {
      work();  // no thread to spare: here, as before
      return;
    }
    std::unique_ptr<LoadingSigns> signs;
    const DWORD started = GetTickCount();
    for (;;) {
      const DWORD woke = MsgWaitForMultipleObjects(1, &thread, FALSE, 100, QS_ALLINPUT);
      if (woke == WAIT_OBJECT_0) break;
      if (woke == WAIT_OBJECT_0 + 1) HandleWaitingMessages();
      if (signs == nullptr && GetTickCount() - started >= 200)
        signs = std::make_unique<LoadingSigns>(*this);
    }
    CloseHandle(thread);
    signs.reset();
    if (aside.failure) std::rethrow_exception(aside.failure);
  }

  void SetCaption(const std::string& caption) override {
    if (!loading_) SetWindowTextW(window_, Widen(caption).c_str());
  }

  SaveChoice AskSaveChanges(const std::string& question) override {
    gQuestionHook = SetWindowsHookExW(WH_CBT, RenameButtons, nullptr, GetCurrentThreadId());
    const int answer = MessageBoxW(window_, Widen(question).c_str(), Widen(kMainCaption).c_str(),
                                   MB_YESNOCANCEL | MB_ICONEXCLAMATION | MB_DEFBUTTON1);
    if (gQuestionHook != nullptr) UnhookWindowsHookEx(std::exchange(gQuestionHook, nullptr));
    if (answer == IDYES) return SaveChoice::Save;
    if (answer == IDNO) return SaveChoice::DontSave;
    return SaveChoice::Cancel;
  }

  // Wine's text box takes long over every line it is given, and takes a
  // text whole before the window's next message: a big file goes into a
  // text box of its own, a piece at a time, the window's messages handled
  // between pieces. The old box stays on show, read-only, until the new one
  // holds the whole text; a close asked for meanwhile drops the new one.
  bool LoadText(const std::string& text) override {
    if (text.size() <= kFirstPiece) {
      SetText(text);
      return true;
    }
    HWND incoming = MakeReportText(0, false);
    if (incoming == nullptr) throw std::bad_alloc();
    LoadingSigns signs(*this);
    const std::size_t fewest = std::max(text.size() / kPieces, kFirstPiece);
    std::size_t piece = kFirstPiece;  // a small one first: the window answers soon
    std::size_t length = 0;           // what the box holds, in characters
    for (std::size_t at = 0; at < text.size();) {
      const std::size_t end = PieceEnd(text, at, piece);
      const DWORD started = GetTickCount();
      // Each piece made wide on its own: the whole text is not held twice.
      const std::wstring wide = Widen(std::string_view(text).substr(at, end - at));
      SendMessageW(incoming, EM_SETSEL, length, static_cast<LPARAM>(length));
      SendMessageW(incoming, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(wide.c_str()));
      length += wide.size();
      piece = NextPiece(end - at, GetTickCount() - started, fewest);
      at = end;
      signs.Show(
          static_cast<int>(100 * static_cast<double>(at) / static_cast<double>(text.size())));
      HandleWaitingMessages();
      if (shell_.CloseAsked() || IsWindow(incoming) == 0) {
        DestroyWindow(incoming);
        return false;
      }
    }
    // A box that could not grow has said so (EN_ERRSPACE) and kept less.
    if (static_cast<std::size_t>(GetWindowTextLengthW(incoming)) != length) {
      DestroyWindow(incoming);
      throw std::bad_alloc();
    }
    // As one piece would leave it: the caret and the view at the start.
    SendMessageW(incoming, EM_SETSEL, 0, 0);
    SendMessageW(incoming, EM_SCROLLCARET, 0, 0);
    SendMessageW(incoming, EM_SETMODIFY, FALSE, 0);
    RECT place;
    GetWindowRect(reportText_, &place);
    MapWindowPoints(nullptr, window_, reinterpret_cast<POINT*>(&place), 2);
    SetWindowLongPtrW(reportText_, GWLP_ID, 0);
    SetWindowLongPtrW(incoming, GWLP_ID, VEYRANT_IDC_REPORT_TEXT);
    SetWindowPos(incoming, HWND_TOP, place.left, place.top, place.right - place.left,
                 place.bottom - place.top, SWP_SHOWWINDOW);
    const bool focused = GetFocus() == reportText_;
    DestroyWindow(std::exchange(reportText_, incoming));
    if (focused) SetFocus(reportText_);
    return true;
  }

  void SetBusy(bool busy) override {
    busy_ = busy;
    SetCursor(LoadCursorW(nullptr, BusyPointer()));
  }

  std::optional<std::string> AskSavePath(const std::string& defaultName) override {
    return AskPath(true, defaultName);
  }
  std::optional<std::string> AskOpenPath() override { return AskPath(false, {}); }

  void ShowError(const std::string& message) override {
    MessageBoxW(window_, Widen(message).c_str(), Widen(kMainCaption).c_str(),
                MB_OK | MB_ICONEXCLAMATION);
  }

  bool AskYesNo(const std::string& question) override {
    return MessageBoxW(window_, Widen(question).c_str(), Widen(kMainCaption).c_str(),
                       MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2) == IDYES;
  }

  void SetChecked(Command command, bool checked) override {
    CheckMenuItem(GetMenu(window_), static_cast<UINT>(CommandId(command)),
                  static_cast<UINT>(MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED)));
  }

  // No question asked; WM_DESTROY ends the message loop.
  void Close() override { DestroyWindow(window_); }

  void ShowAbout() override { ShowAboutBox(instance_, window_, os_, icon_); }

private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
      auto* self =
          static_cast<MainWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
      SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
      self->window_ = window;
    }
    auto* self = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self != nullptr) {
      switch (message) {
        case WM_CREATE:
          return self->OnCreate() ? 0 : -1;
        case WM_SIZE:
          self->OnSize(wParam, LOWORD(lParam), HIWORD(lParam));
          return 0;
        case WM_SETFOCUS:
          // Back from a dialog or another program: the keys go to the report.
          if (self->reportText_ != nullptr) SetFocus(self->reportText_);
          return 0;
        case WM_COMMAND:
          self->OnCommand(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
          return 0;
        case WM_CLOSE:
          // After the edit question; while a file goes in, the window
          // closes once the load has stopped.
          if (!self->shell_.MayClose()) return 0;
          break;
        case WM_QUERYENDSESSION:
          return self->shell_.MayEndSession() ? TRUE : FALSE;
        case WM_DROPFILES:
          self->OnDropFiles(reinterpret_cast<HDROP>(wParam));
          return 0;
        case kDpiChanged:
          self->OnDpiChanged(*reinterpret_cast<const RECT*>(lParam));
          return 0;
        case WM_SETCURSOR:
          if (self->OnSetCursor()) return TRUE;
          break;
        case WM_DESTROY:
          PostQuitMessage(0);
          return 0;
        default:
          break;
      }
    }
    return DefWindowProcW(window, message, wParam, lParam);
  }

  bool OnCreate() {
    reportText_ = MakeReportText(VEYRANT_IDC_REPORT_TEXT, true);
    if (reportText_ == nullptr) return false;
    DragAcceptFiles(window_, TRUE);
    shell_.BuildReport();
    return true;
  }

  // The first file dropped, once the drop is over.
  void OnDropFiles(HDROP drop) {
    std::wstring path(static_cast<std::size_t>(DragQueryFileW(drop, 0, nullptr, 0)) + 1, L'\0');
    path.resize(DragQueryFileW(drop, 0, path.data(), static_cast<UINT>(path.size())));
    DragFinish(drop);
    if (!path.empty()) shell_.OpenFile(Narrow(path));
  }

  // Moved to a monitor of another DPI: the size Windows proposes, and the
  // text box's margin and font for the new DPI.
  void OnDpiChanged(const RECT& proposed) {
    SetWindowPos(window_, nullptr, proposed.left, proposed.top, proposed.right - proposed.left,
                 proposed.bottom - proposed.top, SWP_NOZORDER | SWP_NOACTIVATE);
    HFONT scaled = nullptr;
    const Dpi system = ScreenDpi();
    const Dpi own = WindowDpi(window_);
    if (own.y != system.y) {
      LOGFONTW face{};
      GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof face, &face);
      face.lfHeight = MulDiv(face.lfHeight, static_cast<int>(own.y), static_cast<int>(system.y));
      scaled = CreateFontIndirectW(&face);
    }
    HFONT old = std::exchange(ownFont_, scaled);
    SendMessageW(reportText_, WM_SETFONT, reinterpret_cast<WPARAM>(ReportFont()), TRUE);
    if (old != nullptr) DeleteObject(old);
    RECT inner{};
    GetClientRect(window_, &inner);
    OnSize(SIZE_RESTORED, inner.right, inner.bottom);
  }

  // The system's GUI font, made anew for a monitor of another DPI.
  HFONT ReportFont() const {
    return ownFont_ != nullptr ? ownFont_ : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  }

  // The report's text box, at its design place until the next Resize.
  HWND MakeReportText(int id, bool visible) {
    const Dpi dpi = WindowDpi(window_);
    const PixelRect place = ToPixels(kReportTextDesign, dpi.x, dpi.y);
    HWND box =
        CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"",
                        WS_CHILD | (visible ? WS_VISIBLE : 0) | WS_HSCROLL | WS_VSCROLL |
                            ES_MULTILINE | ES_AUTOHSCROLL | ES_AUTOVSCROLL | ES_NOHIDESEL,
                        place.left, place.top, place.width, place.height, window_,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance_, nullptr);
    if (box == nullptr) return nullptr;
    SendMessageW(box, WM_SETFONT, reinterpret_cast<WPARAM>(ReportFont()), 0);
    SendMessageW(box, EM_SETLIMITTEXT, 0, 0);  // 0: as much as the system allows
    NameForReaders(box, &reportTextName_);
    return box;
  }

  // What the user sees while a file goes in: the caption says how much is
  // in, the old text cannot be edited, the commands that would replace or
  // save the text are greyed, the pointer says the window still answers.
  class LoadingSigns {
  public:
    explicit LoadingSigns(MainWindow& window) : window_(window) {
      window_.loading_ = true;
      SendMessageW(window_.reportText_, EM_SETREADONLY, TRUE, 0);
      Grey(true);
      Show(0);
      SetCursor(LoadCursorW(nullptr, window_.BusyPointer()));
    }
    LoadingSigns(const LoadingSigns&) = delete;
    LoadingSigns& operator=(const LoadingSigns&) = delete;
    ~LoadingSigns() {
      window_.loading_ = false;
      SendMessageW(window_.reportText_, EM_SETREADONLY, FALSE, 0);
      Grey(false);
      SetWindowTextW(window_.window_, Widen(window_.shell_.Caption()).c_str());
    }
    void Show(int percent) {
      if (percent == shown_) return;
      shown_ = percent;
      SetWindowTextW(window_.window_, Widen(LoadingCaption(percent)).c_str());
    }

  private:
    void Grey(bool grey) {
      HMENU bar = GetMenu(window_.window_);
      for (const auto& entry : kCommandIds)
        if (entry.command != Command::Exit)
          EnableMenuItem(bar, static_cast<UINT>(entry.id),
                         static_cast<UINT>(MF_BYCOMMAND | (grey ? MF_GRAYED : MF_ENABLED)));
    }
    MainWindow& window_;
    int shown_ = -1;
  };

  // Wine's text box walks all it holds at each piece, the more slowly the
  // more it holds, so the pieces must be few: each as big as the box takes
  // in about a second, and never smaller than a 128th of the text.
  static std::size_t NextPiece(std::size_t last, DWORD tookMs, std::size_t fewest) {
    constexpr double kAimMs = 1000;
    const double scaled = static_cast<double>(last) * kAimMs / std::max<double>(tookMs, 1);
    return std::max(fewest,
                    static_cast<std::size_t>(std::min(scaled, 2.0 * static_cast<double>(last))));
  }

  // A message as the message loop handles it: the shortcuts first.
  void Dispatch(MSG& message) {
    if (shortcuts_ != nullptr && TranslateAcceleratorW(window_, shortcuts_, &message) != 0) return;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }

  // The messages that came in meanwhile, handled as the message loop would.
  void HandleWaitingMessages() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) != 0) {
      if (message.message == WM_QUIT) {
        PostQuitMessage(static_cast<int>(message.wParam));  // for the message loop
        return;
      }
      Dispatch(message);
    }
  }

  // The hourglass while a command works; while a file goes in, the pointer
  // that says the window still takes the mouse.
  LPCWSTR BusyPointer() const {
    if (loading_) return IDC_APPSTARTING;
    return busy_ ? IDC_WAIT : IDC_ARROW;
  }

  void OnSize(WPARAM kind, int width, int height) {
    if (kind == SIZE_MINIMIZED) return;
    const Dpi dpi = WindowDpi(window_);
    if (const auto place = TextBoxPixels(width, height, dpi.x, dpi.y))
      MoveWindow(reportText_, place->left, place->top, place->width, place->height, TRUE);
  }

  // A menu item or a shortcut; from the text box, what the user typed.
  void OnCommand(int id, int code, HWND from) {
    if (from == nullptr) {
      shell_.Run(CommandOfId(id));
      return;
    }
    // The modified flag tells the user's edits from the window's own text.
    if (from == reportText_ && code == EN_CHANGE && !settingText_ &&
        SendMessageW(reportText_, EM_GETMODIFY, 0, 0) != 0)
      shell_.TextEdited();
  }

  // The hourglass stays while a command works, wherever the pointer goes.
  bool OnSetCursor() {
    if (!busy_ && !loading_) return false;
    SetCursor(LoadCursorW(nullptr, BusyPointer()));
    return true;
  }

  // The wide dialogs: a name outside the code page is the name chosen, never
  // its nearest ANSI cousin or "?".
  std::optional<std::string> AskPath(bool save, const std::string& defaultName) {
    std::wstring filter = Widen(kFileFilterName) + L'\0' + Widen(kFileFilterPattern) + L'\0';
    if (!save) filter += Widen(kAllFilesFilterName) + L'\0' + Widen(kAllFilesFilterPattern) + L'\0';
    filter += L'\0';
    std::vector<wchar_t> file(kPathBuffer, L'\0');
    const std::wstring name = Widen(defaultName).substr(0, kPathBuffer - 1);
    std::copy(name.begin(), name.end(), file.begin());
    std::vector<wchar_t> fileTitle(255, L'\0');
    OPENFILENAMEW record{};
    record.lStructSize = kOpenFileNameSize;
    record.hwndOwner = window_;
    record.hInstance = instance_;
    record.lpstrFilter = filter.c_str();
    record.lpstrFile = file.data();
    record.nMaxFile = static_cast<DWORD>(file.size());
    record.lpstrFileTitle = fileTitle.data();
    record.nMaxFileTitle = static_cast<DWORD>(fileTitle.size());
    record.Flags = save ? OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST
                        : OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
    const BOOL chosen = save ? GetSaveFileNameW(&record) : GetOpenFileNameW(&record);
    if (chosen == 0) return std::nullopt;
    return Narrow(file.data());
  }

  HINSTANCE instance_;
  Platform& os_;
  WindowShell shell_;
  HWND window_ = nullptr;
  HWND reportText_ = nullptr;
  HICON icon_ = nullptr;
  HACCEL shortcuts_ = nullptr;
  HFONT ownFont_ = nullptr;  // the text box's font at a DPI of its own monitor
  const AccessibleText reportTextName_{Widen(kReportTextName), 0, {}};
  bool busy_ = false;
  bool loading_ = false;
  bool settingText_ = false;  // the window's own text going in: no edit
};

}  // namespace

Dpi ScreenDpi() {
  HDC screen = GetDC(nullptr);
  const Dpi dpi{static_cast<double>(GetDeviceCaps(screen, LOGPIXELSX)),
                static_cast<double>(GetDeviceCaps(screen, LOGPIXELSY))};
  ReleaseDC(nullptr, screen);
  return dpi;
}

Dpi WindowDpi(HWND window) {
  // Windows 10 1607 and later; found at run time, as Windows XP lacks it.
  using GetDpiForWindowCall = UINT(WINAPI*)(HWND);
  static const auto getDpiForWindow = reinterpret_cast<GetDpiForWindowCall>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
  if (window != nullptr && getDpiForWindow != nullptr)
    if (const UINT dpi = getDpiForWindow(window); dpi != 0)
      return {static_cast<double>(dpi), static_cast<double>(dpi)};
  return ScreenDpi();
}

int RunMainWindow(HINSTANCE instance, Platform& os, int show, const std::string& openFile,
                  bool details) {
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES};
  InitCommonControlsEx(&controls);
  // The names for screen readers cross to them as COM objects.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  int code = 0;
  {
    MainWindow window(instance, os, details);
    code = window.Run(show, openFile);
  }
  if (SUCCEEDED(com)) CoUninitialize();
  return code;
}

}  // namespace veyrant::win32ui
