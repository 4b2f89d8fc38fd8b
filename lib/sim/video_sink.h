// Where a replay's pictures and sound go to become a video. The runner only hands them over:
// the writer is a library of its own (lib/video), linked into qav9j-sim and never into the
// page, whose runner makes no videos.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

namespace qav::sim {

enum class VideoKind { kWebm, kMp4, kGif };

struct VideoRequest {
  std::string path;  // as the user gave it
  VideoKind kind = VideoKind::kWebm;
  int scale = 3;        // 1 to 8
  bool square = false;  // N x 320x200 with square pixels, not N x 320x240
};

// A video that cannot be written; the text names the file and the reason.
class VideoError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Takes the game as it is shown and heard, in the virtual milliseconds of play. Every call may
// throw VideoError; without Finish nothing is left behind.
class VideoSink {
 public:
  virtual ~VideoSink() = default;
  // From `ms` on the speaker sounds `hz` (0: silence); changes come in the order made.
  virtual void Sound(uint64_t ms, uint16_t hz) = 0;
  // The page shown at `ms` (at or after every Sound so far), 64000 palette indices with the
  // 6-bit palette: it stays until the next picture, or the end.
  virtual void Picture(const uint8_t* screen, const std::array<uint8_t, 768>& palette,
                       uint64_t ms) = 0;
  // The last picture lasts until `ms`: the file is written out whole and takes its name.
  virtual void Finish(uint64_t ms) = 0;
};

// Begins the video's file, so that a name it cannot have is refused before the game starts.
using VideoOpener = std::function<std::unique_ptr<VideoSink>(const VideoRequest&)>;

}  // namespace qav::sim
