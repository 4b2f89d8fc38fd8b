# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 (g++-mingw-w64-x86-64-posix: the
# POSIX threads variant, which std::thread needs). QAV_WIN_DEPS names the prefix of the libraries
# tools/windows.sh builds for it; only there are libraries and pkg-config files looked for.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(QAV_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${QAV_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QAV_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${QAV_MINGW}-windres)

if(NOT QAV_WIN_DEPS AND DEFINED ENV{QAV_WIN_DEPS})
  set(QAV_WIN_DEPS $ENV{QAV_WIN_DEPS})
endif()
# Passed on to the compiler checks' own projects too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES QAV_WIN_DEPS)
set(CMAKE_FIND_ROOT_PATH /usr/${QAV_MINGW} ${QAV_WIN_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
if(QAV_WIN_DEPS)
  set(ENV{PKG_CONFIG_LIBDIR} ${QAV_WIN_DEPS}/lib/pkgconfig)
  set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
endif()
