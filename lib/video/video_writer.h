// The runner's videos, through FFmpeg's libraries: the game's pictures, each for exactly the
// time it was shown, and the speaker's tone as the desktop plays it, written whole through the
// one file writer or not at all.
//
// - .webm: VP9 (libvpx, realtime settings) and Opus; .mp4: H.264 (libx264) and AAC. Both 4:2:0
//   in BT.709 colours, timestamps in milliseconds (a variable frame rate), mono sound at
//   kAudioRate.
// - .gif: the picture's own 256 colours, lossless, each frame's delay in hundredths of a second
//   from the cumulative time, so that rounding never adds up; no sound.
// The picture is the 320x200 page enlarged by whole steps: scale x 320x240 with the rows spread
// as the desktop's whole scaling spreads them, or scale x 320x200 with square pixels.
#pragma once

#include <memory>

#include "video_sink.h"

namespace qav::video {

constexpr int kAudioRate = 48000;

// The size of the picture a request makes.
int VideoWidth(const sim::VideoRequest& request);
int VideoHeight(const sim::VideoRequest& request);

// Begins the file and its encoders; throws sim::VideoError naming the file and the reason.
std::unique_ptr<sim::VideoSink> OpenVideo(const sim::VideoRequest& request);

}  // namespace qav::video
