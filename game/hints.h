// What a newcomer is told around the game, in the window's title or beside the page's canvas,
// never in its picture. The game's state is only read for it.
#pragma once

#include <cstdint>
#include <string>

#include "main.h"

namespace qav {

// A crashed aircraft stands still, with no explosion, until D puts it back: to a newcomer that
// looks like a hang. After a second of it, say what happened and what to do.
class CrashHint {
 public:
  static constexpr const char* kText = "crashed: press D to go back on the runway";
  // Timer ticks of a crash before the hint shows: just over a second.
  static constexpr int32_t kTicks = static_cast<int32_t>(TicksAfterMs(1000) + 1);

  // After each frame shown: the hint to show now, or empty.
  const std::string& Update(const Game& g);

 private:
  bool crashed_ = false;
  int32_t since_ = 0;  // Counter at the first crashed frame
  std::string shown_;
};

}  // namespace qav
