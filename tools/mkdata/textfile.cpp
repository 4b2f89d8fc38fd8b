/*
 * Turns a text file into trimmed, numbered lines split into words, and gives parsers one way to
 * report errors. The constructor reads everything at once, so later parsing works on memory only.
 * Both Fail forms throw SourceError, which lets the number parsers return plain values.
 */
#include "textfile.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace mkdata {

SourceFile::SourceFile(const std::string& path) : path_(path) {
  std::ifstream in(path);
  if (!in) throw SourceError(path + ": cannot open");
  std::string raw;
  int number = 0;
  while (std::getline(in, raw)) {
    // Counted before blank and comment lines are dropped, so messages give the line's place in the
    // file.
    ++number;
    // getline leaves the '\r' of a CRLF ending in place, and the blank trimming below would not
    // remove it.
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    auto hash = raw.find('#');
    if (hash != std::string::npos) raw.erase(hash);
    auto first = raw.find_first_not_of(" \t");
    if (first == std::string::npos) continue;
    auto last = raw.find_last_not_of(" \t");
    SourceLine line;
    line.number = number;
    line.text = raw.substr(first, last - first + 1);
    std::istringstream words(line.text);
    for (std::string w; words >> w;) line.words.push_back(w);
    lines_.push_back(std::move(line));
  }
}

void SourceFile::Fail(const SourceLine& line, const std::string& message) const {
  throw SourceError(path_ + ":" + std::to_string(line.number) + ": " + message);
}

void SourceFile::Fail(const std::string& message) const {
  throw SourceError(path_ + ": " + message);
}

long ParseInt(const SourceFile& file, const SourceLine& line, const std::string& word, long lo,
              long hi) {
  errno = 0;
  char* end = nullptr;
  long v = std::strtol(word.c_str(), &end, 10);
  // The end check refuses "12x", and errno catches values too large for a long, which strtol would
  // otherwise clamp.
  if (word.empty() || *end != '\0' || errno != 0)
    file.Fail(line, "'" + word + "' is not a whole number");
  if (v < lo || v > hi) {
    file.Fail(line, word + " is outside " + std::to_string(lo) + ".." + std::to_string(hi));
  }
  return v;
}

double ParseReal(const SourceFile& file, const SourceLine& line, const std::string& word) {
  errno = 0;
  char* end = nullptr;
  double v = std::strtod(word.c_str(), &end);
  if (word.empty() || *end != '\0' || errno != 0) file.Fail(line, "'" + word + "' is not a number");
  return v;
}

}  // namespace mkdata
