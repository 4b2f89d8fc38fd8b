// The runner's platform and observer, apart from the runner itself: the replay (and the page's
// viewer of recordings) needs these, never the runner's options, files or trace.
#include <cstdint>
#include <ostream>

#include "capture.h"
#include "runerror.h"
#include "scancodes.h"
#include "sim_runner.h"

namespace qav::sim {

namespace {
constexpr uint8_t kEscByte = Make(Scan::Esc);
}  // namespace

SimPlatform::SimPlatform(std::ostream& out, std::ostream& err)
    : forward_([&out, &err](const std::string& text, bool error) {
        (error ? err : out) << text << std::flush;
      }) {}

void SimPlatform::Write(const std::string& text) {
  HeadlessPlatform::Write(text);
  if (forward_) forward_(text, false);
}

void SimPlatform::WriteError(const std::string& text) {
  HeadlessPlatform::WriteError(text);
  if (forward_) forward_(text, true);
}

TimeOfDay SimPlatform::ClockTime() { return LocalTimeOfDay(); }

void SimObserver::FrameStart(Game& g, uint32_t frame) {
  for (FrameObserver* other : others_) other->FrameStart(g, frame);
  if (throughWaits_) return;  // queued in the frame before
  // Events of frames already past (none from a key file: its frames never go back) are dropped.
  while (next_ < events_.size() && events_[next_].frame < frame) ++next_;
  while (next_ < events_.size() && events_[next_].frame == frame)
    plat_.SendKey(events_[next_++].byte);
}

void SimObserver::FrameShown(Game& g, uint32_t frame) {
  for (FrameObserver* other : others_) other->FrameShown(g, frame);
  const bool last = frames_ && frame + 1 >= *frames_;
  if (throughWaits_) {
    // This frame's own bytes went into the wait before; an Esc among them was held back.
    bool ending = last;
    while (next_ < events_.size() && events_[next_].frame <= frame)
      ending |= events_[next_++].byte == kEscByte;
    if (ending) {
      plat_.QueueKeyForWait(kEscByte);
      Capture(g);
      return;
    }
    for (size_t k = next_; k < events_.size() && events_[k].frame == frame + 1; ++k) {
      if (events_[k].byte != kEscByte) plat_.QueueKeyForWait(events_[k].byte);
    }
    return;
  }
  if (last) g.AbortFlag = true;
  // The loop ends after this frame's wait, which changes neither the world nor the screen.
  if (g.AbortFlag) Capture(g);
}

void SimObserver::Capture(const Game& g) {
  world_ = CaptureWorld(g);
  const uint8_t* screen = g.plat.ScreenMemory();
  screen_.assign(screen, screen + PAGESIZE);
  palette_ = g.plat.Palette();
  captured_ = true;
}

}  // namespace qav::sim
