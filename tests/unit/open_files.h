// How many files the process holds open: a test's way to see that nothing was left open.
#pragma once

#include <cstddef>
#include <filesystem>

namespace qav::testfiles {

inline size_t OpenDescriptors() {
  size_t n = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    static_cast<void>(entry);
    ++n;
  }
  return n;
}

}  // namespace qav::testfiles
