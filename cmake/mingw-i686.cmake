# Cross build for 32-bit Windows with Debian's MinGW-w64
# (g++-mingw-w64-i686-win32). The win32-threads variant: the posix one links
# winpthreads, which calls GetTickCount64 and so keeps the program from
# starting on Windows XP. Its tests run in a 32-bit and in a 64-bit prefix.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(_mingw i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)

# Everything static, so veyrant.exe needs no DLL beyond the system's own.
# Large-address-aware: on 64-bit Windows the process then has the 4 GiB a
# 32-bit one can have there, and reports that; 32-bit Windows gives it 2 GiB
# as before.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++ -Wl,--large-address-aware")
