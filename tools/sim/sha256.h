// SHA-256 (FIPS 180-4), enough for fingerprinting frames in traces.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace qav::sim {

class Sha256 {
 public:
  Sha256() { Reset(); }
  void Reset();
  void Update(const void* data, size_t size);
  std::array<uint8_t, 32> Finish();

 private:
  void Block(const uint8_t* p);

  std::array<uint32_t, 8> h_{};
  std::array<uint8_t, 64> buf_{};
  size_t bufLen_ = 0;
  uint64_t totalBytes_ = 0;
};

// Lowercase hex digest of `size` bytes at `data`.
std::string Sha256Hex(const void* data, size_t size);

}  // namespace qav::sim
