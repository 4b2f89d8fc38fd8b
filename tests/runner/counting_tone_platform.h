// The headless platform for long games: it keeps no list of tones.
#pragma once

#include <cstddef>
#include <cstdint>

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

}  // namespace qav
