// The Windows window: the main window with its menu and text box, and the
// About box.
#pragma once

#include "platform/platform.h"
// After platform.h: <windows.h> turns several names into macros.
#include <windows.h>

#include <string>

namespace veyrant::win32ui {

// Opens the main window with the report already in it, and then openFile
// unless it is empty, and runs until it closes; returns the program's exit
// code. details: File > Details checked from the start (--details).
int RunMainWindow(HINSTANCE instance, Platform& os, int show, const std::string& openFile = {},
                  bool details = false);

// The About box, modal to owner: returns when it is closed.
void ShowAboutBox(HINSTANCE instance, HWND owner, Platform& os, HICON icon);

// Dots per inch, across and down.
struct Dpi {
  double x;
  double y;
};
// The screen's, for the whole system.
Dpi ScreenDpi();
// The window's: on a system with a DPI for each monitor, that of the
// monitor it is on; elsewhere the screen's.
Dpi WindowDpi(HWND window);

// What a screen reader says for a control: its name, its role, and for a
// button the action that presses it; 0 and empty keep the system's own.
// The text must live as long as the control.
struct AccessibleText {
  std::wstring name;
  long role = 0;
  std::wstring press;
};
void NameForReaders(HWND control, const AccessibleText* text);

}  // namespace veyrant::win32ui
