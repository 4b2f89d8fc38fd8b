// Command line of the headless runner.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "video_sink.h"

namespace qav::sim {

struct SimOptions {
  std::string dataDir;                                        // empty: stay in the current folder
  std::optional<std::string> seed;                            // the game's single argument
  std::optional<uint32_t> frames;                             // stop after this many frames
  std::string keysFile, traceFile, dumpFile, screenshotFile;  // empty: not wanted
  std::string replayFile;             // a recording to play back instead of the seed and the keys
  std::string recordFile;             // the run kept as a recording; empty: not wanted
  std::string land;                   // --land: a landscape file or a world's name; empty: none
  std::optional<VideoRequest> video;  // the replay as a video
  bool help = false;
  bool day = false;  // the day look
};

// A command line the runner cannot act on; the message says why.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Parses the arguments after the program's name.
SimOptions ParseOptions(const std::vector<std::string>& args);

std::string UsageText();

}  // namespace qav::sim
