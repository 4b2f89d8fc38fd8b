// Files the converter writes: whole or not at all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace dromland2 {

// The destination while it is being written. A regular file is written under a unique name in
// the same folder and renamed over the destination only when complete, so a failed write never
// leaves half a file and never spoils the previous one. Something that is not a regular file (a
// device, a pipe) is written in place. Errors are ConvertErrors naming the destination.
class OutputFile {
 public:
  explicit OutputFile(const std::string& destination);
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile();

  void Write(const uint8_t* bytes, size_t count);
  // Flushes and closes the file and puts it in the destination's place.
  void Commit();

 private:
  void Discard();

  std::string destination_;  // as the user named it, for messages
  std::string target_;       // the file that is replaced
  std::string temp_;         // the unique name while the file is unfinished
  FILE* file_ = nullptr;
};

// Throws a ConvertError when `destination` is the file `source` (the same name, a link to it or
// another path to the same file): writing would destroy what is being read.
void RefuseSameFile(const std::string& source, const std::string& destination,
                    const std::string& sourceKind);

}  // namespace dromland2
