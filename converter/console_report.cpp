/*
 * Sends a conversion's lines to the console, flushing each one as it ends, and turns its
 * exceptions into an exit code.
 */
#include "console_report.h"

#include <exception>
#include <iostream>

#include "exit_codes.h"

namespace dromland2 {

void ConsoleReporter::Message(const std::string& text) { std::cout << text << std::endl; }

void ConsoleReporter::Warning(const std::string& text) {
  std::cerr << "dromland2: warning: " << text << std::endl;
}

int ConvertOnConsole(const std::function<void(Reporter&)>& convert) {
  try {
    ConsoleReporter reporter;
    convert(reporter);
  } catch (const std::exception& e) {
    // Only exceptions derived from std::exception, ConvertError among them, end here; others pass
    // to the caller.
    std::cerr << "dromland2: " << e.what() << std::endl;
    return qavlib::kExitConverterFailed;
  }
  return 0;
}

}  // namespace dromland2
