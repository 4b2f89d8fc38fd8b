// The runner's key-file reader on any bytes as a key file: it takes exactly the files a plain
// reading of the format takes, with the same events, and refuses the others at the same line;
// the events written as "FRAME BYTE" lines read back the same.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "key_file.h"

using namespace qav::sim;

namespace {

// A whole field as a number of at most `max`: decimal digits, or for a byte also 0x or 0X and
// hex digits.
bool Number(const std::string& t, uint64_t max, bool hex, uint64_t& out) {
  const bool prefixed = hex && t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X');
  const std::string digits = prefixed ? t.substr(2) : t;
  const std::string allowed = prefixed ? "0123456789abcdefABCDEF" : "0123456789";
  if (digits.empty() || digits.find_first_not_of(allowed) != std::string::npos) return false;
  uint64_t v = 0;
  for (char c : digits) {
    v = v * (prefixed ? 16 : 10) +
        static_cast<uint64_t>(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
    if (v > max) return false;
  }
  out = v;
  return true;
}

bool Blank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The format read plainly: each line up to a '#', in fields between blanks; none, or a frame
// and a byte whose frame is not below the one before. Returns the line at fault, or 0.
int Reference(const std::string& text, std::vector<KeyEvent>& events) {
  int number = 0;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    line = line.substr(0, line.find('#'));
    start = end + 1;
    ++number;
    std::vector<std::string> fields;
    for (size_t i = 0; i < line.size();) {
      if (Blank(line[i])) {
        ++i;
        continue;
      }
      size_t j = i;
      while (j < line.size() && !Blank(line[j])) ++j;
      fields.push_back(line.substr(i, j - i));
      i = j;
    }
    if (fields.empty()) continue;
    uint64_t frame = 0, byte = 0;
    if (fields.size() != 2 || !Number(fields[0], 0xFFFFFFFFu, false, frame) ||
        !Number(fields[1], 0xFF, true, byte) || (!events.empty() && frame < events.back().frame))
      return number;
    events.push_back({static_cast<uint32_t>(frame), static_cast<uint8_t>(byte)});
  }
  return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string file = qav::fuzz::WriteInput("keys.txt", data, size);
  const int freeFd = qav::fuzz::LowestFreeDescriptor();
  const std::string text(reinterpret_cast<const char*>(data), size);

  std::vector<KeyEvent> expected;
  const int faultLine = Reference(text, expected);
  std::vector<KeyEvent> events;
  int refusedLine = 0;
  try {
    events = LoadKeyFile(file);
  } catch (const KeyFileError& e) {
    refusedLine = e.line();
    const std::string start = file + ":" + std::to_string(e.line()) + ": ";
    if (std::string(e.what()).compare(0, start.size(), start) != 0)
      qav::fuzz::Finding("a refusal of line " + std::to_string(e.line()) + " says \"" + e.what() +
                         "\"");
  }
  if (qav::fuzz::LowestFreeDescriptor() != freeFd) qav::fuzz::Finding("the key file was left open");
  if (refusedLine != faultLine) {
    qav::fuzz::Finding("the key file is " +
                       (refusedLine ? "refused at line " + std::to_string(refusedLine) : "taken") +
                       ", read plainly it is " +
                       (faultLine ? "wrong at line " + std::to_string(faultLine) : "good"));
  }
  if (refusedLine != 0) return 0;
  if (!(events == expected)) qav::fuzz::Finding("the events differ from a plain reading");

  // Written back: the frame in decimal, the byte in decimal or in hex, by turns.
  std::string written;
  for (size_t i = 0; i < events.size(); ++i) {
    static const char kHex[] = "0123456789ABCDEF";
    const uint8_t b = events[i].byte;
    written += std::to_string(events[i].frame) + " " +
               (i % 2 ? std::string("0x") + kHex[b >> 4] + kHex[b & 15] : std::to_string(b)) + "\n";
  }
  std::istringstream in(written);
  try {
    if (!(ParseKeys(in, "written") == events))
      qav::fuzz::Finding("written back, the events change");
  } catch (const KeyFileError& e) {
    qav::fuzz::Finding(std::string("written back, the key file is refused: ") + e.what());
  }
  return 0;
}
