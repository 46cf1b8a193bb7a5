# Cross build for 32-bit Windows with Debian's MinGW-w64 (g++-mingw-w64-i686).
# The win32-threads variant: the posix one links winpthreads, which calls
# GetTickCount64 and so keeps the program from starting on Windows XP.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(_mingw i686-w64-mingw32)
set(CMAKE_C_COMPILER ${_mingw}-gcc-win32)
set(CMAKE_CXX_COMPILER ${_mingw}-g++-win32)
set(CMAKE_RC_COMPILER ${_mingw}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${_mingw})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Everything static, so veyrant.exe needs no DLL beyond the system's own.
# Large-address-aware: on 64-bit Windows the process then has the 4 GiB a
# 32-bit one can have there, and reports that; 32-bit Windows gives it 2 GiB
# as before.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++ -Wl,--large-address-aware")

# Test programs run under Wine, in a 32-bit and in a 64-bit prefix; the
# tests give them.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
