// The Windows window: Form1 with its menu and text box, and the About box.
#pragma once

#include "platform/platform.h"
// After platform.h: <windows.h> turns several names into macros.
#include <windows.h>

namespace veyrant::win32ui {

// Opens Form1 with the report already in it and runs until it closes;
// returns the program's exit code.
int RunForm1(HINSTANCE instance, Platform& os, int show);

// Form7, modal to owner: returns when it is closed.
void ShowForm7(HINSTANCE instance, HWND owner, Platform& os, HICON icon);

// The screen's dots per inch, across and down.
struct Dpi {
  double x;
  double y;
};
Dpi ScreenDpi();

}  // namespace veyrant::win32ui
