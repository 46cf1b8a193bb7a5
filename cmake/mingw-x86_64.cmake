# Cross build for 64-bit Windows with Debian's MinGW-w64
# (g++-mingw-w64-x86-64-win32): the same win32-threads flavour as the
# 32-bit build, so both run the same code. Its tests run in a 64-bit prefix.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(_mingw x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)

# Everything static, so veyrant.exe needs no DLL beyond the system's own.
# A 64-bit image is large-address-aware by itself.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
