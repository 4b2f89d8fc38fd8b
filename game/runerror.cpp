/*
 * Looks codes up in one table, for their reason or mere membership, and builds the player's
 * message from it.
 */
#include "runerror.h"

namespace qav {

RunError::RunError(int code, const std::string& detail)
    : std::runtime_error(detail), code_(code), detail_(detail) {}

// The header fixes the size too: a row too few would leave code 0 with a null reason, and
// IsRunErrorCode(0) true.
const RunErrorEntry kRunErrors[8] = {
    {kFileNotFound, "file not found"},
    {kPathNotFound, "path not found"},
    {kFileAccessDenied, "file access denied"},
    {kReadPastEnd, "read past the end of the file"},
    {kInvalidData, "invalid data in file"},
    {kRangeCheck, "index out of range"},
    {kHeapOverflow, "out of memory (heap overflow)"},
    {kInvalidPointer, "invalid pointer released"},
};

const char* RunErrorReason(int code) {
  for (const RunErrorEntry& e : kRunErrors)
    if (e.code == code) return e.reason;
  // Not null for an unlisted code, since RunErrorLine appends the result to a string.
  return "run-time error";
}

bool IsRunErrorCode(int code) {
  for (const RunErrorEntry& e : kRunErrors)
    if (e.code == code) return true;
  return false;
}

std::string RunErrorLine(const RunError& e) {
  std::string line = "Runtime error " + std::to_string(e.code()) + ": " + RunErrorReason(e.code());
  // Code 2 with detail "a.dat" gives "Runtime error 2: file not found: a.dat".
  if (!e.detail().empty()) line += ": " + e.detail();
  return line;
}

}  // namespace qav
