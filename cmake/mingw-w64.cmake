# Cross build for Windows (x86_64) with Debian's MinGW-w64 compilers.
#   cmake -S . -B build-win -G Ninja --toolchain cmake/mingw-w64.cmake
# The POSIX thread model of the compilers is used: GCC 12's win32 model has no
# std::thread, std::mutex or std::condition_variable.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(KORVEL_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${KORVEL_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KORVEL_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${KORVEL_MINGW_TRIPLE}-windres)
set(CMAKE_AR ${KORVEL_MINGW_TRIPLE}-gcc-ar-posix)
set(CMAKE_RANLIB ${KORVEL_MINGW_TRIPLE}-gcc-ranlib-posix)
set(CMAKE_FIND_ROOT_PATH /usr/${KORVEL_MINGW_TRIPLE})
# The libraries built from Debian's source packages (scripts/windows-deps.sh).
if(DEFINED ENV{KORVEL_WIN_DEPS})
  list(APPEND CMAKE_FIND_ROOT_PATH $ENV{KORVEL_WIN_DEPS})
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Tests and tools run under Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
