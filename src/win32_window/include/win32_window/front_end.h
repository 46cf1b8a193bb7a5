// The Windows window: the main window with its menu and text box, and the
// About box.
#pragma once

#include "platform/platform.h"
// After platform.h: <windows.h> turns several names into macros.
#include <windows.h>

namespace veyrant::win32ui {

// Opens the main window with the report already in it and runs until it
// closes; returns the program's exit code.
int RunMainWindow(HINSTANCE instance, Platform& os, int show);

// The About box, modal to owner: returns when it is closed.
void ShowAboutBox(HINSTANCE instance, HWND owner, Platform& os, HICON icon);

// The screen's dots per inch, across and down.
struct Dpi {
  double x;
  double y;
};
Dpi ScreenDpi();

}  // namespace veyrant::win32ui
