#include "runerror.h"

namespace qav {

RunError::RunError(int code, const std::string& detail)
    : std::runtime_error(detail), code_(code), detail_(detail) {}

const char* RunErrorReason(int code) {
  switch (code) {
    case kFileNotFound: return "file not found";
    case kPathNotFound: return "path not found";
    case kFileAccessDenied: return "file access denied";
    case kReadPastEnd: return "read past the end of the file";
    case kDiskWrite: return "disk write error";
    case kInvalidData: return "invalid data in file";
    case kRangeCheck: return "index out of range";
    case kHeapOverflow: return "out of memory (heap overflow)";
    case kInvalidPointer: return "invalid pointer released";
    default: return "run-time error";
  }
}

std::string RunErrorLine(const RunError& e) {
  std::string line = "Runtime error " + std::to_string(e.code()) + ": " + RunErrorReason(e.code());
  if (!e.detail().empty()) line += ": " + e.detail();
  return line;
}

}  // namespace qav
