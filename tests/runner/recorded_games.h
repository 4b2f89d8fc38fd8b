// Games recorded as the desktop records them, headless (recording_platform.h): the cases the
// tests of replays and of watching them share.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "main.h"
#include "recording.h"
#include "recording_platform.h"
#include "runner_test_util.h"
#include "scancodes.h"
#include "test_data.h"

namespace qav::sim {

// The digest of each frame shown; the last one ends the recording.
class DigestKeeper : public FrameObserver {
 public:
  void FrameStart(Game&, uint32_t) override {}
  void FrameShown(Game& g, uint32_t) override { last = StateDigest(g); }
  uint64_t last = 0;
};

inline const RecordedGame kGames[] = {
    {"FixedSeed", {"-1"}, {12, 34, 56, 78}, 1, &kPlayBytes, {}, 200, false, false},
    // No argument: the seed comes from the recorded time, not the clock of the replay.
    {"SeedFromTheClock", {}, {7, 5, 33, 21}, 2, &kPlayBytes, {}, 300, false, false},
    {"OddArguments",
     {"two words", "\"q\" \\ \xff", ""},
     {23, 59, 59, 99},
     3,
     &kPlayBytes,
     {},
     250,
     false,
     false},
    // Up held from the start over flat ground, and every building a petrol store: the aircraft
    // rams one, or the gun or a bomb gets there first. Esc comes in that beep, inside the frame, so
    // the last frame is shown with AbortFlag set.
    {"EscInABeep",
     {"-1"},
     {0, 0, 0, 0},
     4,
     &kWeaponBytes,
     {{1, kExtendedPrefix},
      {1, Make(Scan::Up)},
      {5, Make(Scan::A)},
      {6, Break(Scan::A)},
      {14, kExtendedPrefix},
      {14, Break(Scan::Up)}},
     1,
     true,
     true},
};

// `c` played and recorded by the game's own recorder, in the current version, to `recPath`,
// over the data of the current folder; over the file `landscape` when given, which the
// recording then holds.
inline Recording RecordNow(const RecordedGame& c, const std::string& recPath,
                           const std::string& landscape = "") {
  if (c.flatGround) {
    testdata::WriteLandscape("nqav2.ln2",
                             std::vector<testdata::LandColumn>(WORLDWIDTH, {150, 150}));
  }
  std::optional<std::string> land;
  if (!landscape.empty()) land = testutil::ReadAll(landscape);
  const RecordedPlay played = PlayRecorded(c, landscape, land);
  EXPECT_EQ(played.exitCode, 0) << played.errors;
  EXPECT_TRUE(played.kept) << played.why;
  std::ofstream(recPath, std::ios::binary) << played.text;
  return LoadRecording(recPath);
}

}  // namespace qav::sim
