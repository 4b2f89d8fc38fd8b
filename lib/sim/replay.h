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

// While the game's keyboard and timer handlers are installed, each wait takes the next
// recorded one: its length must be the call's, its key bytes and exactly its ticks are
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

  // The game's console text to `out` and `err`, or (without them) kept only.
  ReplayPlatform(const Recording& recording, std::ostream& out, std::ostream& err);
  explicit ReplayPlatform(const Recording& recording);

  const Failure& failure() const { return failure_; }
  size_t WaitsUsed() const { return next_; }
  // The next wait is the recording's wait `next` (from 0): for a game put back to a state kept
  // at that wait.
  void MoveTo(size_t next) {
    next_ = next;
    failure_ = {};
  }

 protected:
  void WaitBegins(uint32_t ms) override;
  TimeOfDay ClockTime() override { return recording_.time; }

 private:
  const Recording& recording_;
  size_t next_ = 0;
  Failure failure_;
};

// The runner's observer (trace, capture) that also keeps the digest of the last frame shown,
// meets the recording's checkpoints, and captures the recording's last frame even when its Esc
// comes only in the frame's wait. The first checkpoint whose state differs stops the game
// (ProgramExit with kExitReplay): nothing after it can play back the same.
//
// It also sees each wait the game's wait delivered (the platform's play observer, as the
// desktop's recorder does) and holds it against the recording: what the replay fed in must be
// what reached the game.
class ReplayObserver : public SimObserver, public PlayObserver {
 public:
  struct Miss {
    uint32_t frame = 0;
    uint64_t here = 0, recorded = 0;
  };

  ReplayObserver(ReplayPlatform& plat, const Recording& recording)
      : SimObserver(plat, {}, std::nullopt), replay_(plat), recording_(recording) {}
  void FrameShown(Game& g, uint32_t frame) override;
  void Waited(uint32_t ms, uint32_t ticks, const std::vector<uint8_t>& keys) override;

  // The wait (from 1) that did not deliver what the recording holds; 0 while all did.
  size_t WaitNotDelivered() const { return waitNotDelivered_; }
  // The last frame shown and its StateDigest; none before the first. The digest is taken only
  // where a verdict may need it (a checkpoint, the recorded end, a frame after which the run
  // may end: Esc in its own wait, or the recording's waits about to run out), so a replay costs
  // a digest now and then rather than one every frame.
  std::optional<uint32_t> LastFrame() const { return lastFrame_; }
  uint64_t LastDigest() const { return lastDigest_; }
  // The state when the recording's last frame was shown here; none before it.
  const std::optional<uint64_t>& DigestAtRecordedEnd() const { return digestAtEnd_; }
  // The checkpoint that differed, if one did.
  const std::optional<Miss>& Missed() const { return missed_; }
  size_t CheckpointsMet() const { return nextCheckpoint_; }

 private:
  // Whether the run may end before the frame after this one is shown.
  bool MayEndAfter(uint32_t frame) const;

  const ReplayPlatform& replay_;
  const Recording& recording_;
  std::optional<uint32_t> lastFrame_;
  uint64_t lastDigest_ = 0;
  std::optional<uint64_t> digestAtEnd_;
  size_t nextCheckpoint_ = 0;
  std::optional<Miss> missed_;
  size_t waitsSeen_ = 0;
  size_t waitNotDelivered_ = 0;
};

// One line (without "qav9j-sim: ") saying how the run differs from its recording; empty when
// it played the recording back exactly. `framesRun` is the game's FrameCount, `gameExit` what
// RunGame returned, `g` the game as it ended (a recording that ends in a run-time error holds
// the state the error left).
std::string ReplayVerdict(const Recording& recording, const ReplayPlatform& plat,
                          const ReplayObserver& observer, const Game& g, uint32_t framesRun,
                          int gameExit);

// A recording's own landscape as a file the game can load, for as long as it lives: a unique
// name in the folder for temporary files, removed at the end. std::runtime_error naming the
// file and the reason when it cannot be written.
class TempLandscape {
 public:
  explicit TempLandscape(const std::string& bytes);
  ~TempLandscape();
  TempLandscape(const TempLandscape&) = delete;
  TempLandscape& operator=(const TempLandscape&) = delete;
  const std::string& Path() const { return path_; }

 private:
  [[noreturn]] void Fail(int error);
  std::string path_;
};

// Why `recording` cannot be played back over the data files in the current folder: one line
// (without "qav9j-sim: ") naming the folder, both data digests and what to do; empty when it
// can. Other data play another game, so a replay must not start over them: every program that
// replays asks this first. Version 1 kept no digest: always empty.
std::string DataVerdict(const Recording& recording);

// The line (without "qav9j-sim: ") that says a replay ended as `recording` did.
std::string ReplayMatch(const Recording& recording);

}  // namespace qav::sim
