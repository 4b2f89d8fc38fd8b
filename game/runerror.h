// Fatal exits of the game. They unwind to the program's entry, which reports them
// and ends the process with the exit code they carry.
#pragma once

#include <stdexcept>
#include <string>

namespace qav {

// Run-time error codes of the file and memory layer; each is also the program's exit code.
enum RunErrorCode : int {
  kFileNotFound = 2,
  kPathNotFound = 3,
  kFileAccessDenied = 5,
  kReadPastEnd = 100,
  kInvalidData = 106,  // a data file whose contents cannot be used as they are
  kRangeCheck = 201,
  kHeapOverflow = 203,
  kInvalidPointer = 204,
};

struct RunErrorEntry {
  int code;
  const char* reason;
};
// Every run-time error the game can stop with, in the order of their codes; the help, the
// manual page and the README list the same.
extern const RunErrorEntry kRunErrors[8];

// A numbered run-time error: the program stops without the game's clean-up.
class RunError : public std::runtime_error {
 public:
  RunError(int code, const std::string& detail);
  int code() const { return code_; }
  const std::string& detail() const { return detail_; }

 private:
  int code_;
  std::string detail_;
};

// What a run-time error code means, in a few words.
const char* RunErrorReason(int code);
// Whether an exit code is one of kRunErrors'.
bool IsRunErrorCode(int code);

// The line shown to the player for a run-time error.
std::string RunErrorLine(const RunError& e);

// The program ends with this exit code: CrashBomb (its message already printed), or a stop
// asked for by the player before play began.
class ProgramExit : public std::exception {
 public:
  explicit ProgramExit(int code) : code_(code) {}
  int code() const { return code_; }
  const char* what() const noexcept override { return "program exit"; }

 private:
  int code_;
};

}  // namespace qav
