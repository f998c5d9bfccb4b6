# Cross-compiles for 64-bit Windows with Debian's MinGW-w64 and runs what it builds under wine.
# The posix flavour of the compiler: the default (win32 threads) has no std::thread in GCC 12.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# What Debian has no Windows build of: GoogleTest, built from the source its package installs
# along with the tests; utfcpp, whose headers serve any target, found through the host's package.
set(KORVEX_GTEST_SOURCE /usr/src/googletest)
set(utf8cpp_DIR /usr/lib/x86_64-linux-gnu/cmake/utf8cpp)

# The C++ runtime stays a DLL (libstdc++-6.dll, libwinpthread-1.dll), the one the Qt DLLs use:
# one runtime for korvex and Qt, deployed beside korvex.exe, found through WINEPATH by the tests.
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/lib/wine/wine64)
