// Line-oriented reading of the data sources: '#' starts a comment, blank lines are skipped,
// and every error names the file and line.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace mkdata {

class SourceError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct SourceLine {
  int number = 0;    // 1-based line number in the file
  std::string text;  // without comment and surrounding blanks
  std::vector<std::string> words;
};

class SourceFile {
 public:
  // Reads the whole file; a missing file is a SourceError.
  explicit SourceFile(const std::string& path);
  const std::string& path() const { return path_; }
  const std::vector<SourceLine>& lines() const { return lines_; }
  [[noreturn]] void Fail(const SourceLine& line, const std::string& message) const;
  [[noreturn]] void Fail(const std::string& message) const;

 private:
  std::string path_;
  std::vector<SourceLine> lines_;
};

// Whole-word number parsing with a range check; throws SourceError through `file`.
long ParseInt(const SourceFile& file, const SourceLine& line, const std::string& word, long lo,
              long hi);
double ParseReal(const SourceFile& file, const SourceLine& line, const std::string& word);

}  // namespace mkdata
