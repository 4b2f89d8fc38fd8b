// Long games watched for allocations: a headless platform that keeps no list of tones, and an
// observer that feeds laid-out key bytes and counts what play allocates. The program must link
// alloc_counter.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "alloc_counter.h"
#include "main.h"
#include "platform_headless.h"

namespace qav {

// The headless platform keeps a growing list of every tone for tests to read. That list is
// the test machine's, not the game's: here a tone is only counted, in place.
class CountingTonePlatform : public HeadlessPlatform {
 public:
  void Sound(uint16_t) override { ++tones_; }
  void NoSound() override { ++tones_; }
  size_t Tones() const { return tones_; }

 private:
  size_t tones_ = 0;
};

// One key byte and the frame at whose start it arrives.
struct TimedKey {
  uint32_t frame;
  uint8_t byte;
  bool operator==(const TimedKey& o) const { return frame == o.frame && byte == o.byte; }
};

// Feeds the keys (in frame order) and counts allocations over the frames of play. The window
// opens at the start of the first frame, before its keys are delivered: delivering a key is a
// call of the game's own keyboard handler, and the keys were laid out before the run, so nothing
// of the test's own allocates in between. It closes when the frame of Esc has been shown.
class CountedPlay : public FrameObserver {
 public:
  CountedPlay(HeadlessPlatform& plat, std::vector<TimedKey> keys)
      : plat_(plat), keys_(std::move(keys)) {}

  void FrameStart(Game& g, uint32_t frame) override {
    if (frame == 0) {
      blocks_ = g.plat.heap().Allocations();
      opened_ = true;
      alloccount::Start();
    }
    while (next_ < keys_.size() && keys_[next_].frame <= frame) plat_.SendKey(keys_[next_++].byte);
  }

  void FrameShown(Game& g, uint32_t) override {
    if (!g.AbortFlag || closed_) return;
    news_ = alloccount::Stop();
    blocks_ = g.plat.heap().Allocations() - blocks_;
    closed_ = true;
  }

  bool Opened() const { return opened_; }
  bool Closed() const { return closed_; }
  // C++ heap allocations, and blocks of the game's own heap, inside the window.
  size_t News() const { return news_; }
  size_t Blocks() const { return blocks_; }

 private:
  HeadlessPlatform& plat_;
  std::vector<TimedKey> keys_;
  size_t next_ = 0;
  bool opened_ = false, closed_ = false;
  size_t news_ = 0, blocks_ = 0;
};

}  // namespace qav
