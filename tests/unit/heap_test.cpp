// The game heap: its accounting, its limits and the checks on every release.
#include "heap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

#include "runerror.h"

namespace qav {
namespace {

// Drives a Heap through allocations and releases and checks the free-byte count as they change it.
// Requests that cannot be met must throw kHeapOverflow, and releases whose pointer or size does
// not match a held block must throw kInvalidPointer. After a refused request, or a mismatched
// release, the count must be what it was before. Each test builds its own Heap, so no state passes
// between them.
TEST(Heap, CountsFreeBytes) {
  Heap h(200000);
  EXPECT_EQ(h.FreeBytes(), 200000u);
  uint8_t* a = h.Alloc(64000);
  uint8_t* b = h.Alloc(1);
  uint8_t* c = h.Alloc(2599);
  EXPECT_EQ(h.FreeBytes(), 200000u - 64000 - 1 - 2599);
  EXPECT_EQ(h.BlocksHeld(), 3u);
  EXPECT_EQ(h.BlockSize(c), 2599u);
  a[63999] = 1;  // the whole block is usable
  h.Free(b, 1);
  EXPECT_EQ(h.FreeBytes(), 200000u - 64000 - 2599);
  EXPECT_EQ(h.BlockSize(b), 0u);
  h.Free(a, 64000);
  h.Free(c, 2599);
  EXPECT_EQ(h.FreeBytes(), 200000u);
  EXPECT_EQ(h.BlocksHeld(), 0u);
}

TEST(Heap, FillsToCapacityExactly) {
  Heap h(100000);
  uint8_t* a = h.Alloc(64000);
  try {
    // With 64000 of 100000 bytes taken, 36000 remain, so this asks for one byte too many while
    // staying under the 64000 limit of a single block.
    h.Alloc(36001);
    FAIL();
  } catch (const RunError& e) {
    EXPECT_EQ(e.code(), kHeapOverflow);
  }
  EXPECT_EQ(h.FreeBytes(), 36000u);  // a failed request takes nothing
  uint8_t* b = h.Alloc(36000);
  EXPECT_EQ(h.FreeBytes(), 0u);
  EXPECT_THROW(h.Alloc(1), RunError);
  h.Free(a, 64000);
  h.Free(b, 36000);
}

TEST(Heap, BadRequests) {
  struct Case {
    const char* name;
    size_t size;
  };
  for (Case c : {Case{"zero", 0}, Case{"over a block", 64001}, Case{"huge", size_t{1} << 40}}) {
    Heap h;
    try {
      h.Alloc(c.size);
      ADD_FAILURE() << c.name;
    } catch (const RunError& e) {
      EXPECT_EQ(e.code(), kHeapOverflow) << c.name;
    }
    EXPECT_EQ(h.FreeBytes(), h.Capacity());
  }
}

TEST(Heap, BadReleasesAre204AndKeepTheBlock) {
  Heap h(100000);
  uint8_t* a = h.Alloc(100);
  uint8_t local = 0;
  // A release needs the block's exact start and exact size. Since each of these five is refused, a
  // is still held after the loop and can be freed properly.
  const std::pair<uint8_t*, size_t> bad[] = {
      {a, 99}, {a, 101}, {a + 1, 100}, {&local, 1}, {nullptr, 100}};
  for (auto [ptr, size] : bad) {
    try {
      h.Free(ptr, size);
      ADD_FAILURE() << "released " << static_cast<void*>(ptr) << " as " << size;
    } catch (const RunError& e) {
      EXPECT_EQ(e.code(), kInvalidPointer);
    }
    EXPECT_EQ(h.FreeBytes(), 100000u - 100);
  }
  h.Free(a, 100);
  try {
    h.Free(a, 100);  // twice
    ADD_FAILURE() << "double release";
  } catch (const RunError& e) {
    EXPECT_EQ(e.code(), kInvalidPointer);
  }
}

}  // namespace
}  // namespace qav
