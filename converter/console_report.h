// What a conversion says on the command line: its messages as lines on standard output, its
// warnings and its error as lines on standard error, no progress bar. The page's conversion
// module says the same lines, so that a painter reads there what dromland2 prints.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "convert.h"

namespace dromland2 {

class ConsoleReporter : public Reporter {
 public:
  void Message(const std::string& text) override;
  void Warning(const std::string& text) override;  // "dromland2: warning: TEXT"
  void ProgressMax(int32_t) override {}
  void ProgressPosition(int32_t) override {}
};

// Runs `convert` with a ConsoleReporter. An error it throws is printed as "dromland2: TEXT" on
// standard error. Returns 0, or kExitConverterFailed after an error.
int ConvertOnConsole(const std::function<void(Reporter&)>& convert);

}  // namespace dromland2
