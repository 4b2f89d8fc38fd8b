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

// The `n` bytes at `p` as lowercase hex, for the backends that get the digest's bytes.
inline std::string LowerHex(const unsigned char* p, size_t n) {
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(2 * n);
  for (size_t i = 0; i < n; ++i) {
    hex += kDigits[p[i] >> 4];
    hex += kDigits[p[i] & 15];
  }
  return hex;
}

}  // namespace qav::sim
