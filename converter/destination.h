// The files the converter writes: through the programs' one writer (lib/output_file), whole or
// not at all, its failures told as the converter's own errors.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "output_file.h"

namespace dromland2 {

// A destination while it is being written, as qavlib::OutputFile writes it. Errors are
// ConvertErrors naming the destination: "Cannot create" when it could not be begun, "Cannot
// write" after.
class Destination {
 public:
  explicit Destination(const std::string& destination);

  void Write(const uint8_t* bytes, size_t count);
  // Flushes and closes the file and puts it in the destination's place.
  void Commit();

 private:
  qavlib::OutputFile file_;
};

// Throws a ConvertError when `destination` is the file `source` (the same name, a link to it or
// another path to the same file): writing would destroy what is being read.
void RefuseSameFile(const std::string& source, const std::string& destination,
                    const std::string& sourceKind);

}  // namespace dromland2
