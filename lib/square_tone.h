// The PC speaker's sound: a square tone without aliasing or clicks, the same for the desktop's
// audio device and the runner's videos.
#pragma once

#include <cstdint>

namespace qavlib {

// A band-limited square wave (PolyBLEP) with a short fade on start and stop, so the
// speaker neither aliases nor clicks.
// The speaker's level at full volume: loud enough to hear, never harsh.
constexpr float kToneLevel = 0.15f;

class SquareTone {
 public:
  explicit SquareTone(int sampleRate, float volume = kToneLevel);
  void SetFrequency(uint16_t hz) { hz_ = hz; }  // 0 = silence
  void SetVolume(float volume) { volume_ = volume; }
  uint16_t Frequency() const { return hz_; }
  void Fill(float* out, int samples);

 private:
  int rate_;
  float volume_;
  uint16_t hz_ = 0;
  uint16_t playingHz_ = 0;  // the pitch kept while fading out
  double phase_ = 0.0;
  float gain_ = 0.0f;
};

}  // namespace qavlib
