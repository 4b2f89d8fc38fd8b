// A video file read back through FFmpeg's decoders, as a player would: its pictures with their
// times and its sound, for tests to hold against the game.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qav::video::testutil {

struct DecodedPicture {
  double start = 0, duration = 0;  // seconds, as the decoder gives them
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;  // only when asked for: 8-bit RGB triples, row by row
};

struct Decoded {
  std::string videoCodec, audioCodec;  // FFmpeg's names; empty without the stream
  int width = 0, height = 0;
  std::vector<DecodedPicture> pictures;
  std::vector<float> samples;  // mono
  int sampleRate = 0;
  double audioStart = 0;           // when the first sample sounds, seconds
  double containerSeconds = 0;     // what the container says the whole lasts
  double audioStreamSeconds = -1;  // what it says the sound lasts; -1 when it does not say
};

// Reads the whole of `path`; `rgb`: keep each picture's pixels (PAL8 and RGB32 only, as GIFs
// decode). A file FFmpeg cannot read fails the test that calls it.
Decoded Decode(const std::string& path, bool rgb);

}  // namespace qav::video::testutil
