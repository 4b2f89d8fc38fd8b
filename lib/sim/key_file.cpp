/*
 * Reads key files into a list of events. Each line loses its comment, is split at white space, and
 * has its fields checked as numbers and its frame held against the event before. The first bad
 * line throws, so a caller gets the whole list or nothing.
 */
#include "key_file.h"

#include <fstream>
#include <sstream>

namespace qav::sim {

namespace {

// A whole token as an unsigned number: decimal, or 0x/0X then hex digits; false when it is not one
// or exceeds `max`.
bool ParseNumber(const std::string& t, uint64_t max, bool hexAllowed, uint64_t& out) {
  size_t i = 0;
  int base = 10;
  // "0x" alone fails the length test, stays decimal and is refused at the x.
  if (hexAllowed && t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
    base = 16;
    i = 2;
  }
  if (i >= t.size()) return false;
  uint64_t v = 0;
  for (; i < t.size(); ++i) {
    char c = t[i];
    int d;
    if (c >= '0' && c <= '9')
      d = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f')
      d = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F')
      d = c - 'A' + 10;
    else
      return false;
    v = v * base + static_cast<uint64_t>(d);
    // Checked after each digit, so `v` never exceeds `max` before the next multiplication and
    // cannot wrap in 64 bits. With a `max` of 255, "256" passes at 2 and 25 and fails at 256.
    if (v > max) return false;
  }
  out = v;
  return true;
}

}  // namespace

std::vector<KeyEvent> ParseKeys(std::istream& in, const std::string& name) {
  std::vector<KeyEvent> events;
  std::string line;
  // `number` counts blank and comment lines too, so it matches an editor's; `lastLine` is where
  // the latest event stood.
  int number = 0, lastLine = 0;
  while (std::getline(in, line)) {
    ++number;
    auto hash = line.find('#');
    if (hash != std::string::npos) line.erase(hash);
    // Extraction skips a carriage return as white space, so files with CRLF line ends read the
    // same.
    std::istringstream fields(line);
    std::vector<std::string> tokens;
    for (std::string t; fields >> t;) tokens.push_back(t);
    if (tokens.empty()) continue;
    auto fail = [&](const std::string& why) {
      return KeyFileError(name + ":" + std::to_string(number) + ": " + why, number);
    };
    if (tokens.size() != 2)
      throw fail("expected \"FRAME BYTE\", found " + std::to_string(tokens.size()) + " fields");
    uint64_t frame = 0, byte = 0;
    if (!ParseNumber(tokens[0], 0xFFFFFFFFull, false, frame)) {
      throw fail("frame \"" + tokens[0] + "\" is not a frame number (0 to 4294967295)");
    }
    if (!ParseNumber(tokens[1], 0xFF, true, byte)) {
      throw fail("byte \"" + tokens[1] + "\" is not a byte (0 to 255, or 0x00 to 0xFF)");
    }
    // A frame out of order is more likely a slip than a wish; sorting would hide it.
    if (!events.empty() && frame < events.back().frame) {
      throw fail("frame " + std::to_string(frame) + " comes after frame " +
                 std::to_string(events.back().frame) + " on line " + std::to_string(lastLine) +
                 "; frames must not go backwards");
    }
    events.push_back({static_cast<uint32_t>(frame), static_cast<uint8_t>(byte)});
    lastLine = number;
  }
  // getline stops the loop at the end of the file and on a read error alike; only bad() tells them
  // apart.
  if (in.bad()) throw KeyFileError(name + ": read error", 0);
  return events;
}

std::vector<KeyEvent> LoadKeyFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw KeyFileError(path + ": cannot open the key file", 0);
  return ParseKeys(in, path);
}

}  // namespace qav::sim
