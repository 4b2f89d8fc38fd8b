/*
 * Hands out byte blocks from a fixed budget and checks each release against its records. Alloc
 * files a block under its address in two maps, one owning the memory and one holding its size;
 * Free and BlockSize look it up there. Refusals are thrown as RunError, so callers never get a
 * null pointer.
 */
#include "heap.h"

#include <new>
#include <string>

#include "runerror.h"
#include "types.h"

namespace qav {

uint8_t* Heap::Alloc(size_t size) {
  // held_ never exceeds capacity_, so this subtraction cannot wrap, while held_ + size could.
  if (size == 0 || size > static_cast<size_t>(MAXHEAPBLOCK) || size > capacity_ - held_) {
    throw RunError(kHeapOverflow, "cannot allocate a block of " + std::to_string(size) +
                                      " bytes (" + std::to_string(capacity_ - held_) +
                                      " bytes free)");
  }
  // The machine itself may refuse too; to the game that is the same heap overflow.
  std::unique_ptr<uint8_t[]> block(new (std::nothrow) uint8_t[size]);
  if (!block) {
    throw RunError(kHeapOverflow,
                   "cannot allocate a block of " + std::to_string(size) + " bytes (no memory)");
  }
  uint8_t* p = block.get();
  blocks_.emplace(p, std::move(block));
  sizes_.emplace(p, size);
  held_ += size;
  ++allocations_;
  return p;
}

void Heap::Free(uint8_t* p, size_t size) {
  // Both checks come before any change, so a refused release leaves the heap as it was.
  auto it = sizes_.find(p);
  if (it == sizes_.end())
    throw RunError(kInvalidPointer, "release of a block that was never allocated");
  if (it->second != size) {
    throw RunError(kInvalidPointer, "release of a " + std::to_string(it->second) +
                                        "-byte block as " + std::to_string(size) + " bytes");
  }
  held_ -= size;
  sizes_.erase(it);
  blocks_.erase(p);
}

size_t Heap::BlockSize(const uint8_t* p) const {
  auto it = sizes_.find(p);
  return it == sizes_.end() ? 0 : it->second;
}

}  // namespace qav
