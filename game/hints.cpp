/*
 * Turns a crash that lasts kTicks timer ticks into the hint text, and clears it once ControlState
 * leaves Crashed.
 */
#include "hints.h"

namespace qav {

const std::string& CrashHint::Update(const Game& g) {
  const int32_t now = g.Counter.load();
  if (g.Drom.ControlState != tControlState::Crashed) {
    crashed_ = false;
    shown_.clear();
    return shown_;
  }
  if (!crashed_) {
    crashed_ = true;
    since_ = now;
  }
  if (now - since_ >= kTicks) shown_ = kText;
  return shown_;
}

}  // namespace qav
