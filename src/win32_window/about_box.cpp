// The About box: a dialog frame whose controls are laid out from the
// twips table for the screen's DPI.
#include "platform/platform.h"
// After platform.h: <windows.h> turns several names into macros.
#include <windows.h>
// Need <windows.h> before them.
#include <commctrl.h>
#include <oleacc.h>
#include <shellapi.h>

#include <cmath>
#include <string>

#include "rules/application.h"
#include "shell/about_box.h"
#include "win32/win32_text.h"
#include "win32_window/front_end.h"
#include "win32_window/ids.h"

namespace veyrant::win32ui {

namespace {

using win32::Narrow;
using win32::Widen;
namespace layout = about_layout;

struct AboutBox {
  Platform& os;
  HICON icon;
  Dpi dpi;
  AboutTexts texts;
  std::wstring toolTip;
  HFONT plainFont = nullptr;
  HFONT titleFont = nullptr;
  HFONT mailFont = nullptr;
  HCURSOR hand = nullptr;
  HWND mailTo = nullptr;
  WNDPROC labelProc = nullptr;
  // What a screen reader says: the address as a link, the picture by
  // name, the button "OK" rather than its Cyrillic letters.
  AccessibleText linkText{};
  AccessibleText iconText{};
  AccessibleText buttonText{};
};

// "MS Sans Serif" in the Cyrillic character set, so the caption and the
// button's Cyrillic letters draw in it.
HFONT MakeFont(double points, double dpiY, int weight, bool underline) {
  return CreateFontW(-static_cast<int>(std::lround(points * dpiY / 72.0)), 0, 0, 0, weight, FALSE,
                     underline ? TRUE : FALSE, FALSE, RUSSIAN_CHARSET, OUT_DEFAULT_PRECIS,
                     CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS,
                     L"MS Sans Serif");
}

HWND AddControl(HWND dialog, const wchar_t* kind, const std::string& text, DWORD style, int id,
                TwipsRect place, const Dpi& dpi, HFONT font) {
  const PixelRect at = ToPixels(place, dpi.x, dpi.y);
  HWND control = CreateWindowExW(
      0, kind, Widen(text).c_str(), WS_CHILD | WS_VISIBLE | style, at.left, at.top, at.width,
      at.height, dialog, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
      reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(dialog, GWLP_HINSTANCE)), nullptr);
  SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  return control;
}

// A label that sizes itself to its text: on one line, or, with word wrap,
// within its width.
void FitToText(HWND label, HFONT font, bool wordWrap) {
  RECT place{};
  GetWindowRect(label, &place);
  MapWindowPoints(nullptr, GetParent(label), reinterpret_cast<POINT*>(&place), 2);
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(label)) + 1, L'\0');
  text.resize(
      static_cast<std::size_t>(GetWindowTextW(label, text.data(), static_cast<int>(text.size()))));
  HDC dc = GetDC(label);
  HGDIOBJ old = SelectObject(dc, font);
  RECT needed{0, 0, place.right - place.left, 0};
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &needed,
            DT_CALCRECT | DT_NOPREFIX | (wordWrap ? DT_WORDBREAK : DT_SINGLELINE));
  SelectObject(dc, old);
  ReleaseDC(label, dc);
  SetWindowPos(label, nullptr, 0, 0, needed.right, needed.bottom, SWP_NOMOVE | SWP_NOZORDER);
}

// The first column right of a control, in its dialog's inner area.
int RightEdge(HWND control) {
  RECT place{};
  GetWindowRect(control, &place);
  MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&place), 2);
  return static_cast<int>(place.right);
}

// The text on the clipboard, for the user to paste.
void CopyToClipboard(HWND owner, const std::wstring& text) {
  if (OpenClipboard(owner) == 0) return;
  EmptyClipboard();
  const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  if (HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE, bytes)) {
    if (void* at = GlobalLock(copy)) {
      CopyMemory(at, text.c_str(), bytes);
      GlobalUnlock(copy);
      if (SetClipboardData(CF_UNICODETEXT, copy) == nullptr) GlobalFree(copy);
    } else {
      GlobalFree(copy);
    }
  }
  CloseClipboard();
}

// The mail link pressed, by the left button or by Enter or Space once Tab
// has brought the keys to it. When no mail program takes it, the box says
// so and the address goes on the clipboard.
void OpenMailLink(HWND dialog, const AboutBox& box) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(box.mailTo)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(
      GetWindowTextW(box.mailTo, text.data(), static_cast<int>(text.size()))));
  const std::string url = box.os.ToAnsi(MailToUrl(Narrow(text)));
  const auto done = reinterpret_cast<INT_PTR>(
      ShellExecuteA(dialog, nullptr, url.c_str(), nullptr, "c:\\", SW_SHOWNORMAL));
  if (done > 32) return;  // above 32: started
  CopyToClipboard(dialog, text);
  MessageBoxW(dialog, Widen(NoMailProgramMessage(Narrow(text))).c_str(),
              Widen(kApplication.title).c_str(), MB_OK | MB_ICONINFORMATION);
}

// The mail link keeps its pointing hand.
LRESULT CALLBACK MailToProc(HWND link, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* box = reinterpret_cast<AboutBox*>(GetWindowLongPtrW(GetParent(link), DWLP_USER));
  if (message == WM_SETCURSOR) {
    SetCursor(box->hand);
    return TRUE;
  }
  return CallWindowProcW(box->labelProc, link, message, wParam, lParam);
}

// The link as it looks: the address in blue, underlined, and the focus
// around it when Tab brought the keys there.
void DrawMailLink(const DRAWITEMSTRUCT& item, const AboutBox& box) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(item.hwndItem)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(
      GetWindowTextW(item.hwndItem, text.data(), static_cast<int>(text.size()))));
  RECT place = item.rcItem;
  FillRect(item.hDC, &place, GetSysColorBrush(COLOR_BTNFACE));
  HGDIOBJ old = SelectObject(item.hDC, box.mailFont);
  SetBkMode(item.hDC, TRANSPARENT);
  SetTextColor(item.hDC, RGB(0, 0, 255));
  DrawTextW(item.hDC, text.c_str(), static_cast<int>(text.size()), &place,
            DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
  SelectObject(item.hDC, old);
  if ((item.itemState & ODS_FOCUS) != 0) DrawFocusRect(item.hDC, &item.rcItem);
}

void AddToolTip(HWND dialog, HWND tool, std::wstring& text) {
  HWND tip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP,
                             CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, dialog,
                             nullptr, nullptr, nullptr);
  TOOLINFOW info{};
  info.cbSize = sizeof info;
  info.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  info.hwnd = dialog;
  info.uId = reinterpret_cast<UINT_PTR>(tool);
  info.lpszText = text.data();
  SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info));
}

// The box opens: every text anew, then the controls of the table.
void OnInitDialog(HWND dialog, AboutBox& box) {
  SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(&box));
  const Dpi& dpi = box.dpi;
  box.plainFont = MakeFont(layout::kTextPoints, dpi.y, FW_NORMAL, false);
  box.titleFont = MakeFont(layout::kTitlePoints, dpi.y, FW_BOLD, false);
  box.mailFont = MakeFont(layout::kMailPoints, dpi.y, FW_NORMAL, true);
  box.hand = LoadCursorW(reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(dialog, GWLP_HINSTANCE)),
                         MAKEINTRESOURCEW(VEYRANT_IDC_HAND));
  SetWindowTextW(dialog, Widen(box.texts.caption).c_str());

  // The table's size is the inner area, as for the main window: as the
  // outer size it would leave the OK button's lower half below the frame.
  // Centred on the owner.
  const PixelRect inner = ToPixels(layout::kBox, dpi.x, dpi.y);
  RECT outer{0, 0, inner.width, inner.height};
  AdjustWindowRectEx(&outer, static_cast<DWORD>(GetWindowLongPtrW(dialog, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongPtrW(dialog, GWL_EXSTYLE)));
  const int width = outer.right - outer.left;
  const int height = outer.bottom - outer.top;
  RECT owner{};
  GetWindowRect(GetWindow(dialog, GW_OWNER), &owner);
  SetWindowPos(dialog, nullptr, owner.left + (owner.right - owner.left - width) / 2,
               owner.top + (owner.bottom - owner.top - height) / 2, width, height, SWP_NOZORDER);

  HWND picture = AddControl(dialog, L"STATIC", "", SS_ICON, VEYRANT_IDC_ICON, layout::kIcon, dpi,
                            box.plainFont);
  SendMessageW(picture, STM_SETICON, reinterpret_cast<WPARAM>(box.icon), 0);
  box.iconText = {Widen(box.texts.iconName), ROLE_SYSTEM_GRAPHIC, {}};
  NameForReaders(picture, &box.iconText);
  HWND title = AddControl(dialog, L"STATIC", box.texts.title, SS_LEFT | SS_NOPREFIX,
                          VEYRANT_IDC_TITLE, layout::kTitle, dpi, box.titleFont);
  FitToText(title, box.titleFont, true);
  AddControl(dialog, L"STATIC", box.texts.version, SS_LEFTNOWORDWRAP | SS_NOPREFIX,
             VEYRANT_IDC_VERSION, layout::kVersion, dpi, box.plainFont);
  AddControl(dialog, L"STATIC", box.texts.notice, SS_LEFTNOWORDWRAP | SS_NOPREFIX,
             VEYRANT_IDC_NOTICE, layout::kNotice, dpi, box.plainFont);
  AddControl(dialog, L"STATIC", box.texts.mailLabel, SS_LEFTNOWORDWRAP | SS_NOPREFIX,
             VEYRANT_IDC_MAIL_LABEL, layout::kMailLabel, dpi, box.plainFont);
  // A button drawn as a link: Tab reaches it, the keys press it, and only
  // the left mouse button does.
  box.mailTo = AddControl(dialog, L"BUTTON", box.texts.address, BS_OWNERDRAW | WS_TABSTOP,
                          VEYRANT_IDC_MAIL_LINK, layout::kMailLink, dpi, box.mailFont);
  FitToText(box.mailTo, box.mailFont, false);
  box.linkText = {Widen(box.texts.address), ROLE_SYSTEM_LINK, L"Press"};
  NameForReaders(box.mailTo, &box.linkText);
  box.labelProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(box.mailTo, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(MailToProc)));
  box.toolTip = Widen(box.texts.mailToolTip);
  AddToolTip(dialog, box.mailTo, box.toolTip);
  HWND memory = AddControl(dialog, L"STATIC", box.texts.memory, SS_LEFTNOWORDWRAP | SS_NOPREFIX,
                           VEYRANT_IDC_MEMORY, layout::kMemory, dpi, box.plainFont);
  FitToText(memory, box.plainFont, false);
  const int grown = AboutBoxWidth(inner.width, {RightEdge(box.mailTo), RightEdge(memory)},
                                  TwipsToPixels(about_layout::kLineMargin, dpi.x));
  if (grown > inner.width)
    SetWindowPos(dialog, nullptr, 0, 0, width + grown - inner.width, height,
                 SWP_NOMOVE | SWP_NOZORDER);
  HWND ok = AddControl(dialog, L"BUTTON", box.texts.button, BS_DEFPUSHBUTTON | WS_TABSTOP, IDOK,
                       layout::kOkButton, dpi, box.plainFont);
  box.buttonText = {Widen(box.texts.buttonName), ROLE_SYSTEM_PUSHBUTTON, L"Press"};
  NameForReaders(ok, &box.buttonText);
  // The keys start on the button, as Enter closes the box; Tab goes on to
  // the link.
  SetWindowPos(box.mailTo, ok, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  SendMessageW(dialog, DM_SETDEFID, IDOK, 0);
  SetFocus(ok);
}

// The separator, later lines over earlier ones.
void OnPaint(HWND dialog, const AboutBox& box) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(dialog, &paint);
  for (const SeparatorLine& line : SeparatorLines(box.dpi.x, box.dpi.y)) {
    const RECT place{line.place.left, line.place.top, line.place.left + line.place.width,
                     line.place.top + line.place.height};
    FillRect(dc, &place,
             GetSysColorBrush(line.colour == SeparatorColour::ButtonShadow ? COLOR_BTNSHADOW
                                                                           : COLOR_3DHIGHLIGHT));
  }
  EndPaint(dialog, &paint);
}

// Labels are transparent.
LRESULT OnColorStatic(HDC dc) {
  SetBkMode(dc, TRANSPARENT);
  return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
}

INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* box = reinterpret_cast<AboutBox*>(GetWindowLongPtrW(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG:
      OnInitDialog(dialog, *reinterpret_cast<AboutBox*>(lParam));
      return FALSE;  // the focus is set
    case WM_PAINT:
      OnPaint(dialog, *box);
      return TRUE;
    case WM_CTLCOLORSTATIC:
      return OnColorStatic(reinterpret_cast<HDC>(wParam));
    case WM_DRAWITEM:
      DrawMailLink(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam), *box);
      return TRUE;
    case WM_COMMAND:
      // The OK button is IDOK (Enter); Esc sends IDCANCEL.
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) EndDialog(dialog, LOWORD(wParam));
      if (LOWORD(wParam) == VEYRANT_IDC_MAIL_LINK && HIWORD(wParam) == BN_CLICKED)
        OpenMailLink(dialog, *box);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

void ShowAboutBox(HINSTANCE instance, HWND owner, Platform& os, HICON icon) {
  AboutBox box{os, icon, WindowDpi(owner), MakeAboutTexts(os, kApplication.exeName, ".exe"), {}};
  DialogBoxParamW(instance, MAKEINTRESOURCEW(VEYRANT_IDD_ABOUT), owner, DialogProc,
                  reinterpret_cast<LPARAM>(&box));
  for (HFONT font : {box.plainFont, box.titleFont, box.mailFont}) DeleteObject(font);
}

}  // namespace veyrant::win32ui
