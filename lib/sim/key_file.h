// Key files: lines "FRAME BYTE" naming the scan-code bytes that reach the keyboard
// handler just before the frame's keys are processed.
#pragma once

#include <cstdint>
#include <istream>
#include <stdexcept>
#include <string>
#include <vector>

namespace qav::sim {

struct KeyEvent {
  uint32_t frame;
  uint8_t byte;
  bool operator==(const KeyEvent& o) const { return frame == o.frame && byte == o.byte; }
};

// A key file that cannot be used; the message names the file and line.
class KeyFileError : public std::runtime_error {
 public:
  KeyFileError(const std::string& message, int line) : std::runtime_error(message), line_(line) {}
  int line() const { return line_; }  // 0 when the file as a whole is at fault

 private:
  int line_;
};

// The events in the file's order. Frames never go backwards: a line whose frame is smaller
// than the line before is a KeyFileError; lines of one frame are sent in the file's order.
std::vector<KeyEvent> ParseKeys(std::istream& in, const std::string& name);
std::vector<KeyEvent> LoadKeyFile(const std::string& path);

}  // namespace qav::sim
