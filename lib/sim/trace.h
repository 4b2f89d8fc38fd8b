// One line of the run's trace: the frame's state as compact JSON.
#pragma once

#include <cstdint>
#include <string>

namespace qav {
struct Game;
}

namespace qav::sim {

// The JSON object for `frame`, without the line end; the keys always in the same order.
std::string TraceLine(const Game& g, uint32_t frame);

}  // namespace qav::sim
