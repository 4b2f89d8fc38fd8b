// What the fuzz targets share: a private folder for the input file (the loaders read files by
// name), and the checks whose failure is a finding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace qav::fuzz {

// Writes the input as the file `name` in this process's own folder and returns its full path.
// The folder is made at the first call (in memory, under /dev/shm, where there is one) and
// removed when the process ends; a crash leaves it behind (qav9j-fuzz-*). The path is absolute:
// libFuzzer reads its corpus and writes its crash files relative to the current folder, so the
// fuzzers never leave it.
std::string WriteInput(const std::string& name, const uint8_t* data, size_t size);

// Reports a finding that no sanitizer would see (a wrong result, a block or file left held)
// and aborts, so libFuzzer saves the input.
[[noreturn]] void Finding(const std::string& what);

// The lowest free file descriptor: a file that a loader leaves open moves it.
int LowestFreeDescriptor();

// Little-endian 16 bits at `at`, 0 for bytes past the end.
int16_t Le16At(const uint8_t* data, size_t size, size_t at);

}  // namespace qav::fuzz
