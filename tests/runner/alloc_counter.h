// Counts the C++ heap allocations of a program while counting is on: the program replaces the
// global operator new and delete by linking alloc_counter.cpp, so only test programs of their
// own link it.
#pragma once

#include <cstddef>

namespace qav::alloccount {

// Starts counting from zero; allocations outside a counted stretch are not of interest.
void Start();
// Stops counting and returns the allocations since Start.
size_t Stop();
// The allocations since Start, counting on.
size_t SoFar();

}  // namespace qav::alloccount
