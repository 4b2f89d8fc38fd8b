// The speaker's square tone: its pitch, its level, its fade and no aliases.
#include "square_tone.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

namespace qavlib {
namespace {

// Magnitude of one frequency over a whole number of seconds.
double Magnitude(const std::vector<float>& x, int rate, double hz) {
  std::complex<double> sum = 0;
  for (size_t n = 0; n < x.size(); ++n)
    sum += double(x[n]) * std::polar(1.0, -2 * M_PI * hz * double(n) / rate);
  return std::abs(sum) * 2 / double(x.size());
}

TEST(SquareTone, SilentWithoutFrequency) {
  SquareTone tone(48000);
  std::vector<float> buf(4800, 1.0f);
  tone.Fill(buf.data(), int(buf.size()));
  for (float v : buf) ASSERT_EQ(v, 0.0f);
}

TEST(SquareTone, EightyHertzBeepHasItsPitchAndModestLevel) {
  const int rate = 48000;
  SquareTone tone(rate, 0.15f);
  tone.SetFrequency(80);
  std::vector<float> buf(rate);
  tone.Fill(buf.data(), rate);
  int crossings = 0;
  float peak = 0;
  for (int i = 1; i < rate; ++i) {
    if ((buf[i - 1] < 0) != (buf[i] < 0)) ++crossings;
    peak = std::max(peak, std::fabs(buf[i]));
  }
  EXPECT_NEAR(crossings, 160, 2);
  EXPECT_GT(peak, 0.14f);
  EXPECT_LE(peak, 0.16f);
}

TEST(SquareTone, StopsWithinAFewMillisecondsWithoutAJump) {
  SquareTone tone(48000, 0.15f);
  tone.SetFrequency(80);
  std::vector<float> buf(2400);
  tone.Fill(buf.data(), int(buf.size()));  // 50 ms: at full level
  tone.SetFrequency(0);
  tone.Fill(buf.data(), int(buf.size()));
  for (int i = 240; i < int(buf.size()); ++i) ASSERT_EQ(buf[i], 0.0f) << i;  // silent after 5 ms
  // A fade, not a cut: the tone is still heard in the first millisecond after the stop.
  float early = 0;
  for (int i = 0; i < 48; ++i) early = std::max(early, std::fabs(buf[i]));
  EXPECT_GT(early, 0.1f);
}

TEST(SquareTone, HighPitchAliasesAreSuppressed) {
  // 2950 Hz at 48 kHz: its 11th and 13th harmonics fold back to 15550 Hz and 9650 Hz, where a
  // naive square wave has 9 % and 8 % of the fundamental.
  const int rate = 48000;
  SquareTone tone(rate, 0.15f);
  tone.SetFrequency(2950);
  std::vector<float> warmup(4800), buf(rate);
  tone.Fill(warmup.data(), int(warmup.size()));
  tone.Fill(buf.data(), rate);
  const double fundamental = Magnitude(buf, rate, 2950);
  EXPECT_NEAR(fundamental, 0.15 * 4 / M_PI, 0.01);
  EXPECT_LT(Magnitude(buf, rate, 15550) / fundamental, 0.025);
  EXPECT_LT(Magnitude(buf, rate, 9650) / fundamental, 0.02);
}

}  // namespace
}  // namespace qavlib
