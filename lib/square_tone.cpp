/*
 * Makes the tone sample by sample; phase, gain and last pitch outlive each Fill, so consecutive
 * blocks join without a break.
 */
#include "square_tone.h"

#include <algorithm>

namespace qavlib {

// A rate of zero or less becomes 48000, as Fill divides by it.
SquareTone::SquareTone(int sampleRate, float volume)
    : rate_(sampleRate > 0 ? sampleRate : 48000), volume_(volume) {}

namespace {

// The correction that removes the aliasing of a jump of -2 at phase 0 (PolyBLEP).
double PolyBlep(double t, double dt) {
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

}  // namespace

void SquareTone::Fill(float* out, int samples) {
  // About 2 ms to full or to silence.
  const float fade = 1.0f / (0.002f * static_cast<float>(rate_));
  for (int i = 0; i < samples; ++i) {
    if (hz_ != 0) playingHz_ = hz_;
    float target = hz_ != 0 ? 1.0f : 0.0f;
    // At 48000 Hz the step is 1/96, so a full fade takes about 96 samples.
    if (gain_ < target) gain_ = std::min(target, gain_ + fade);
    if (gain_ > target) gain_ = std::max(target, gain_ - fade);
    if (gain_ <= 0.0f || playingHz_ == 0) {
      out[i] = 0.0f;
      continue;
    }
    // The cap of 0.5 lets a single subtraction wrap the phase.
    const double dt = std::min(0.5, static_cast<double>(playingHz_) / rate_);
    double v = phase_ < 0.5 ? 1.0 : -1.0;
    v += PolyBlep(phase_, dt);
    // The falling edge lies half a period on, hence the shifted phase and opposite sign.
    double half = phase_ + 0.5;
    if (half >= 1.0) half -= 1.0;
    v -= PolyBlep(half, dt);
    out[i] = static_cast<float>(v) * volume_ * gain_;
    phase_ += dt;
    if (phase_ >= 1.0) phase_ -= 1.0;
  }
}

}  // namespace qavlib
