/*
 * Keeps one position on the recording's clock and has the session show the frame of that moment.
 * Keys that move, timeline clicks and elapsed real time go through SetTime, so the time, the end
 * flag and the picture change together. The backend reads the results back as title, tone, marker
 * and exit code.
 */
#include "replay_viewer.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace qav::sim {

ReplayViewer::ReplayViewer(ReplaySession& session) : session_(session) { SetTime(0); }

// Times outside the recording are clamped, so 3000 - 5000 lands on 0. differenceSeen_ is set only
// on reaching the end and is not cleared by moving back, so ExitCode() keeps reporting it.
void ReplayViewer::SetTime(double ms) {
  const double total = static_cast<double>(session_.TotalMs());
  time_ = std::clamp(ms, 0.0, total);
  atEnd_ = time_ >= total;
  session_.Show(session_.FrameAt(static_cast<uint64_t>(time_)));
  if (atEnd_ && session_.Differs()) differenceSeen_ = true;
}

void ReplayViewer::Key(ViewerKey key) {
  const double t = time_;
  const uint32_t frame = session_.ShownFrame();
  switch (key) {
    case ViewerKey::kPlayPause:
      // At the end, playing again starts over.
      if (paused_ || atEnd_) {
        paused_ = false;
        // Going back to 0 also clears atEnd_, without which Advance would go on returning early.
        if (atEnd_) SetTime(0);
      } else {
        paused_ = true;
      }
      break;
    case ViewerKey::kStepForward:
      if (paused_ && frame + 1 < session_.Frames())
        SetTime(static_cast<double>(session_.ShownAt(frame + 1)));
      break;
    case ViewerKey::kStepBack:
      if (paused_ && frame > 0) SetTime(static_cast<double>(session_.ShownAt(frame - 1)));
      break;
    case ViewerKey::kBack5: SetTime(t - 5000); break;
    case ViewerKey::kForward5: SetTime(t + 5000); break;
    case ViewerKey::kBack30: SetTime(t - 30000); break;
    case ViewerKey::kForward30: SetTime(t + 30000); break;
    case ViewerKey::kStart: SetTime(0); break;
    case ViewerKey::kEnd: SetTime(static_cast<double>(session_.TotalMs())); break;
    case ViewerKey::kSlower:
      // speed_ is an unsigned index into kSpeeds: taking 1 from 0 would wrap far past the array.
      if (speed_ > 0) --speed_;
      break;
    case ViewerKey::kFaster:
      if (speed_ + 1 < std::size(kSpeeds)) ++speed_;
      break;
    case ViewerKey::kQuit: quit_ = true; break;
  }
}

void ReplayViewer::Seek(double part) {
  SetTime(std::clamp(part, 0.0, 1.0) * static_cast<double>(session_.TotalMs()));
}

void ReplayViewer::Advance(double realMs) {
  if (paused_ || atEnd_ || realMs <= 0) return;
  // Real time is scaled by the speed: 16 ms at 4x moves the recording on by 64 ms.
  SetTime(time_ + realMs * Speed());
}

double ReplayViewer::MsToNextFrame() const {
  if (paused_ || atEnd_) return 0;
  const uint32_t next = session_.ShownFrame() + 1;
  // The last frame has no successor, so what is due after it is the end of the recording.
  const double due = next < session_.Frames() ? static_cast<double>(session_.ShownAt(next))
                                              : static_cast<double>(session_.TotalMs());
  return std::max(0.0, (due - time_) / Speed());
}

double ReplayViewer::Part() const {
  const uint64_t total = session_.TotalMs();
  return total == 0 ? 0.0 : time_ / static_cast<double>(total);
}

uint16_t ReplayViewer::Tone() const {
  return paused_ || atEnd_ ? 0 : session_.ToneAt(static_cast<uint64_t>(time_));
}

std::string ViewerClock(uint64_t ms) {
  // Tenths are cut, not rounded: 12399 ms gives 123 tenths, shown as 0:12.3.
  const uint64_t tenths = ms / 100, s = tenths / 10, m = s / 60, h = m / 60;
  char text[48];
  if (h > 0) {
    std::snprintf(text, sizeof text, "%llu:%02llu:%02llu.%llu", static_cast<unsigned long long>(h),
                  static_cast<unsigned long long>(m % 60), static_cast<unsigned long long>(s % 60),
                  static_cast<unsigned long long>(tenths % 10));
  } else {
    std::snprintf(text, sizeof text, "%llu:%02llu.%llu", static_cast<unsigned long long>(m),
                  static_cast<unsigned long long>(s % 60),
                  static_cast<unsigned long long>(tenths % 10));
  }
  return text;
}

std::string ReplayViewer::Title() const {
  std::string speed;
  const double v = Speed();
  if (v >= 1) {
    speed = std::to_string(static_cast<int>(v)) + "x";
  } else {
    // Relies on kSpeeds holding just 0.5 and 0.25 below 1; another fraction there needs its own
    // text.
    speed = v == 0.5 ? "1/2x" : "1/4x";
  }
  std::string title = ViewerClock(TimeMs()) + " / " + ViewerClock(TotalMs()) + ", " + speed;
  if (paused_) title += ", paused at frame " + std::to_string(session_.ShownFrame());
  if (atEnd_) {
    title += differenceSeen_ ? ", " + session_.Verdict() : ", ended as recorded";
  }
  return title;
}

int ReplayViewer::ExitCode() const { return differenceSeen_ ? kExitReplay : 0; }

}  // namespace qav::sim
