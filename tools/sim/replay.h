// Playing a recording back: a headless platform that delivers the recorded waits, an observer
// that keeps the digest of each frame shown, and the verdict on the run.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include "recording.h"
#include "sim_runner.h"

namespace qav::sim {

// While the game's keyboard and timer handlers are installed, each Delay takes the next
// recorded wait: its length must be the call's, its key bytes and exactly its ticks are
// delivered, and the virtual clock moves on by its length. Before the handlers (and after) it
// waits as the headless platform does. A wait of another length, or none left, stops the game
// (ProgramExit with kExitReplay) and is kept as the failure.
class ReplayPlatform : public SimPlatform {
 public:
  struct Failure {
    enum class Kind { None, Length, RanOut } kind = Kind::None;
    size_t wait = 0;  // from 1
    uint32_t msHere = 0, msRecorded = 0;
  };

  ReplayPlatform(const Recording& recording, std::ostream& out, std::ostream& err);
  void Delay(uint32_t ms) override;
  TimeOfDay Now() override { return recording_.time; }

  const Failure& failure() const { return failure_; }
  size_t WaitsUsed() const { return next_; }

 private:
  const Recording& recording_;
  size_t next_ = 0;
  Failure failure_;
};

// The runner's observer (trace, capture) that also keeps the digest of the last frame shown,
// and captures the recording's last frame even when its Esc comes only in the frame's wait.
class ReplayObserver : public SimObserver {
 public:
  ReplayObserver(HeadlessPlatform& plat, uint32_t recordedFrames, std::ostream* trace,
                 bool flushEachLine)
      : SimObserver(plat, {}, std::nullopt, trace, flushEachLine),
        recordedFrames_(recordedFrames) {}
  void FrameShown(Game& g, uint32_t frame) override;

  // The last frame shown and its StateDigest; none before the first.
  std::optional<uint32_t> LastFrame() const { return lastFrame_; }
  uint64_t LastDigest() const { return lastDigest_; }

 private:
  uint32_t recordedFrames_;
  std::optional<uint32_t> lastFrame_;
  uint64_t lastDigest_ = 0;
};

// One line (without "qav9j-sim: ") saying how the run differs from its recording; empty when
// it played the recording back exactly. `framesRun` is the game's FrameCount, `gameExit` what
// RunGame returned.
std::string ReplayVerdict(const Recording& recording, const ReplayPlatform& plat,
                          const ReplayObserver& observer, uint32_t framesRun, int gameExit);

}  // namespace qav::sim
