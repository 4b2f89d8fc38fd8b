// The replaced global operator new and delete of alloc_counter.h.
#include "alloc_counter.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace {

// Counting is on only inside the watched window; allocations outside it (GoogleTest, the
// start-up, the shut-down) are not of interest.
std::atomic<bool> gCounting{false};
// Counts calls, not bytes or live blocks: the delete forms leave it alone. Constant-initialised,
// so an allocation made during static start-up can already use it.
std::atomic<size_t> gNews{0};

// The increment comes before malloc, so a request that then fails is counted too. It allocates
// nothing itself, so it cannot re-enter operator new.
void* CountedAlloc(size_t size) {
  if (gCounting.load(std::memory_order_relaxed)) gNews.fetch_add(1, std::memory_order_relaxed);
  // malloc(0) may return null, which the next line would take for exhausted memory; a zero-byte
  // new must yield a real pointer.
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

void* CountedAlignedAlloc(size_t size, std::align_val_t align) {
  if (gCounting.load(std::memory_order_relaxed)) gNews.fetch_add(1, std::memory_order_relaxed);
  // posix_memalign takes only multiples of the pointer size: with 8-byte pointers an alignment of
  // 4 becomes 8, while 64 stays 64.
  const size_t a = std::max(static_cast<size_t>(align), sizeof(void*));
  void* p = nullptr;
  if (posix_memalign(&p, a, size == 0 ? 1 : size) != 0) throw std::bad_alloc();
  return p;
}

}  // namespace

// Every form goes through malloc and free, so no block crosses between this allocator and
// another one (the sanitizers' own operator new included).
void* operator new(size_t size) { return CountedAlloc(size); }
void* operator new[](size_t size) { return CountedAlloc(size); }
void* operator new(size_t size, std::align_val_t align) { return CountedAlignedAlloc(size, align); }
void* operator new[](size_t size, std::align_val_t align) {
  return CountedAlignedAlloc(size, align);
}
// The bad_alloc must be caught here: leaving a noexcept function, it would end the program.
void* operator new(size_t size, const std::nothrow_t&) noexcept {
  try {
    return CountedAlloc(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
  try {
    return CountedAlloc(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new(size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
  try {
    return CountedAlignedAlloc(size, align);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
  try {
    return CountedAlignedAlloc(size, align);
  } catch (...) {
    return nullptr;
  }
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
// free also takes blocks from posix_memalign, so the alignment needs no use here.
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }

namespace qav::alloccount {

void Start() {
  // Zeroed before counting goes on; the other way round, another thread's allocation in between
  // would be wiped out.
  gNews = 0;
  gCounting = true;
}

// The total stays until the next Start, so SoFar can still read it afterwards.
size_t Stop() {
  gCounting = false;
  return gNews.load();
}

size_t SoFar() { return gNews.load(); }

}  // namespace qav::alloccount
