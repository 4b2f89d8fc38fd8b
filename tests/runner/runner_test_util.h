// Reading the runner's outputs back in tests.
#pragma once

#include <png.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "png_read.h"

namespace qav::sim::testutil {

using qav::testdata::ReadPng;

inline std::vector<std::string> ReadLines(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

inline std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// A program run by RunIn: its exit code (-1 when it did not exit) and what it wrote.
struct ProgramRun {
  int code;
  std::string out, err;
};

// Runs the shell command line `command` in the folder `dir`, standard output into `stdoutTo`
// (a name in `dir`, or an absolute path such as /dev/full), standard error kept.
inline ProgramRun RunIn(const std::string& dir, const std::string& command,
                        const std::string& stdoutTo = "out.txt") {
  const std::string cmd = "cd '" + dir + "' && " + command + " >'" + stdoutTo + "' 2>err.txt";
  const int status = std::system(cmd.c_str());
  ProgramRun run{WIFEXITED(status) ? WEXITSTATUS(status) : -1, "", ReadAll(dir + "/err.txt")};
  if (stdoutTo.front() != '/') run.out = ReadAll(dir + "/" + stdoutTo);
  return run;
}

// How often `part` occurs in `text`, overlapping occurrences counted.
inline size_t Occurrences(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

inline bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The keys of a compact JSON line in the order they appear, nested ones included.
inline std::vector<std::string> KeysInOrder(const std::string& line) {
  std::vector<std::string> keys;
  for (size_t i = 0; (i = line.find('"', i)) != std::string::npos;) {
    size_t end = line.find('"', i + 1);
    if (end == std::string::npos) break;
    if (end + 1 < line.size() && line[end + 1] == ':')
      keys.push_back(line.substr(i + 1, end - i - 1));
    i = end + 1;
  }
  return keys;
}

// The number after "key": (the first occurrence).
inline long long Field(const std::string& line, const std::string& key) {
  size_t at = line.find("\"" + key + "\":");
  if (at == std::string::npos) return -999999999;
  return std::strtoll(line.c_str() + at + key.size() + 3, nullptr, 10);
}

inline std::string StringField(const std::string& line, const std::string& key) {
  size_t at = line.find("\"" + key + "\":\"");
  if (at == std::string::npos) return "<missing>";
  at += key.size() + 4;
  return line.substr(at, line.find('"', at) - at);
}

// Draws of the game's generator that lead from `seed` to `state`; -1 when none within `limit`.
inline int DrawsBetween(uint32_t seed, uint32_t state, int limit = 200000) {
  for (int k = 0; k <= limit; ++k) {
    if (seed == state) return k;
    seed = seed * 134775813u + 1u;
  }
  return -1;
}

// Timer ticks after `frames` frame waits of 30 ms.
inline long long TicksAfterFrames(long long frames) { return frames * 30 * 1193182 / 65536000; }

}  // namespace qav::sim::testutil
