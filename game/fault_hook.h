// Faults that no real input can cause, for the tests' build only (QAV_FAULT_HOOKS): the world's
// ends turn the aircraft back, and a real display error ends the process inside Xlib. With
// QAV9J_FAULT=KIND:N in the environment, a fault of KIND (runtime, display) happens in frame N
// (from 0). Without the build option nothing here exists, and the game is as it always was.
#pragma once

#ifdef QAV_FAULT_HOOKS
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

namespace qav {

inline std::optional<uint32_t> FaultFrame(const char* kind) {
  const char* asked = std::getenv("QAV9J_FAULT");
  const size_t n = std::strlen(kind);
  if (!asked || std::strncmp(asked, kind, n) != 0 || asked[n] != ':') return std::nullopt;
  char* end = nullptr;
  const unsigned long frame = std::strtoul(asked + n + 1, &end, 10);
  if (end == asked + n + 1 || *end != '\0') return std::nullopt;
  return static_cast<uint32_t>(frame);
}

}  // namespace qav
#endif
