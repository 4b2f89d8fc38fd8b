// The game heap: blocks of at most 64000 bytes from an arena of fixed capacity.
// Every block is released with the size it was taken with, as the game's memory layer demands.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>

namespace qav {

class Heap {
 public:
  static constexpr size_t kDefaultCapacity = 16u * 1024u * 1024u;

  explicit Heap(size_t capacity = kDefaultCapacity) : capacity_(capacity) {}
  Heap(const Heap&) = delete;
  Heap& operator=(const Heap&) = delete;

  // A block of `size` bytes (1..64000), contents undefined; run-time error 203 when there is
  // no room.
  uint8_t* Alloc(size_t size);
  // Releases a block; run-time error 204 when `p` is not a held block or `size` is not its size.
  void Free(uint8_t* p, size_t size);

  size_t FreeBytes() const { return capacity_ - held_; }
  size_t Capacity() const { return capacity_; }
  size_t BlocksHeld() const { return blocks_.size(); }
  // Blocks handed out since the heap was made: play must not add to it.
  size_t Allocations() const { return allocations_; }
  // The size of a held block, 0 when `p` is not one.
  size_t BlockSize(const uint8_t* p) const;

 private:
  size_t capacity_;
  size_t held_ = 0;
  size_t allocations_ = 0;
  std::unordered_map<const uint8_t*, std::unique_ptr<uint8_t[]>> blocks_;
  std::unordered_map<const uint8_t*, size_t> sizes_;
};

}  // namespace qav
