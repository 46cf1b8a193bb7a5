// The floor of the comparison under Wine: a window program, as veyrant.exe
// is, that loads each DLL its arguments name (those veyrant.exe loads beyond
// what this program loads itself, as bench/compare.sh finds them), writes
// one line to its standard output and ends. Whatever veyrant.exe takes
// beyond this is its own work.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

int WINAPI WinMain(HINSTANCE /*hInstance*/, HINSTANCE /*hPrevInstance*/, LPSTR /*lpCmdLine*/,
                   int /*nShowCmd*/) {
  // The C runtime's own split of the command line: CommandLineToArgvW
  // would load shell32 for the floor alone.
  for (int i = 1; i < __argc; ++i) {
    if (LoadLibraryA(__argv[i]) == nullptr) {
      std::fprintf(stderr, "floor: %s: error %lu\n", __argv[i], GetLastError());
      return 1;
    }
  }
  constexpr char kLine[] = "[General]\r\n";
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), kLine, sizeof kLine - 1, &written, nullptr);
  return 0;
}
