// The SHA-256 fingerprints of the trace. The digest comes from a library of the platform the runner
// is built for; each backend is one digest_<name>.cpp, chosen by QAV_SIM_DIGEST in CMake.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace qav::sim {

// The library could not compute a digest; the message names the backend, the step and its reason.
class DigestError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Lowercase hex SHA-256 of the `n` bytes at `p` (`p` may be null when `n` is 0).
// Throws DigestError when the library fails.
std::string Sha256Hex(const uint8_t* p, size_t n);

}  // namespace qav::sim
