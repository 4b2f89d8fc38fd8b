// Whether a standard handle is a console, on Windows: a terminal there is a console, and a
// character device such as NUL, which the C library's isatty takes for one, is not.
#pragma once

#ifdef _WIN32
#include <windows.h>

namespace qavlib {

// `which`: STD_INPUT_HANDLE, STD_OUTPUT_HANDLE or STD_ERROR_HANDLE.
inline bool OnConsole(DWORD which) {
  const HANDLE h = GetStdHandle(which);
  DWORD mode = 0;
  return h != nullptr && h != INVALID_HANDLE_VALUE && GetConsoleMode(h, &mode) != 0;
}

}  // namespace qavlib
#endif
