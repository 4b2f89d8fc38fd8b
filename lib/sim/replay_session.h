// A recording opened for watching: played through once, headless, with the very checks of
// qav9j-sim --replay, keeping a few states of the game along the way; then any frame of it
// can be shown, by playing on from the nearest kept state. The window's viewer and the page's
// are built on it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "recording.h"
#include "replay.h"
#include "snapshot.h"

namespace qav::sim {

// At most this many states are kept, spread evenly over the recording: about 0.7 MB each, so
// about 23 MB for a recording of any length. A jump plays at most 1/32 of the recording.
constexpr size_t kKeptStates = 32;

// The speaker at a moment of the recording: from `ms` on it plays `hz` (0: silent). Several
// may fall on one moment; the last of them holds.
struct ToneChange {
  uint64_t ms = 0;
  uint16_t hz = 0;
};

class ReplaySession {
 public:
  // Plays `recording` through over the data files of the current folder (or over its own
  // landscape), calling `progress` with the part done (0 to 1) now and then. Never throws for
  // what the recording or the data hold: see Problem() and Verdict().
  explicit ReplaySession(Recording recording, std::function<void(double)> progress = {},
                         size_t keptStates = kKeptStates);
  ~ReplaySession();
  ReplaySession(const ReplaySession&) = delete;
  ReplaySession& operator=(const ReplaySession&) = delete;

  // Why there is nothing to watch (the data are not the recording's, the game did not start):
  // a line for the player, and the exit code that goes with it; empty and 0 when it can be.
  const std::string& Problem() const { return problem_; }
  int ProblemCode() const { return problemCode_; }

  // How the run ended, as qav9j-sim --replay says it (without "qav9j-sim: "): empty when it
  // played the recording back exactly. A run that differs stops where the difference is found,
  // so that is the last frame it shows.
  const std::string& Verdict() const { return verdict_; }
  bool Differs() const { return !verdict_.empty(); }

  // --- the timeline, in milliseconds of recorded time from the start of play
  // Frames that can be shown: 0 to Frames() - 1.
  uint32_t Frames() const { return static_cast<uint32_t>(shownAt_.size()); }
  uint64_t TotalMs() const { return totalMs_; }
  // When `frame` appears.
  uint64_t ShownAt(uint32_t frame) const;
  // The frame on the screen at `ms` (the first before it appears, the last after the end).
  uint32_t FrameAt(uint64_t ms) const;
  // The speaker's tone at `ms`.
  uint16_t ToneAt(uint64_t ms) const;
  const std::vector<ToneChange>& Tones() const { return tones_; }

  // --- the picture
  // Makes `frame` (clamped to the frames there are) the one on the screen: played on from where
  // the game is when that is nearer, else from the nearest kept state before it. Neither drawn
  // nor heard anywhere: the caller shows Screen() and Palette().
  void Show(uint32_t frame);
  uint32_t ShownFrame() const { return shown_; }
  const uint8_t* Screen() const;
  const std::array<uint8_t, 768>& Palette() const;

  size_t KeptStates() const { return kept_.size(); }
  // The memory the kept states take.
  size_t KeptBytes() const;

 private:
  struct Kept {
    uint32_t position = 0;  // frames played, their waits included
    size_t wait = 0;        // the recording's next wait
    GameState state;
  };
  class Indexer;

  void Index(const std::function<void(double)>& progress, size_t keptStates);
  void StartViewing();
  void PlayTo(uint32_t position);

  Recording recording_;
  std::string problem_;
  int problemCode_ = 0;
  std::string verdict_;
  std::vector<uint64_t> shownAt_;
  uint64_t totalMs_ = 0;
  std::vector<ToneChange> tones_;
  uint32_t interval_ = 1;
  std::vector<Kept> kept_;
  std::unique_ptr<TempLandscape> landscape_;

  // The game that is watched.
  std::unique_ptr<ReplayPlatform> plat_;
  std::unique_ptr<Game> game_;
  uint32_t position_ = 0;
  bool stuck_ = false;  // the game cannot play on from here (it ended inside a frame)
  uint32_t shown_ = 0;
};

}  // namespace qav::sim
