// Games recorded as the desktop records them, headless: ticks and keys only inside the waits,
// a seeded script of keys, Esc at a chosen wait. For the tests of replays and of watching them.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "main.h"
#include "platform_headless.h"
#include "recording.h"
#include "runner_test_util.h"
#include "scancodes.h"
#include "test_data.h"

namespace qav::sim {

// Keys of the game, made and broken, and the grey keys' prefix; never Esc, A or Q.
inline const std::vector<uint8_t> kPlayBytes = {
    Make(Scan::Up),    Break(Scan::Up),    Make(Scan::Left),    Break(Scan::Left),
    Make(Scan::Right), Break(Scan::Right), Make(Scan::Down),    Break(Scan::Down),
    Make(Scan::Space), Break(Scan::Space), Make(Scan::C),       Break(Scan::C),
    Make(Scan::B),     Break(Scan::B),     Make(Scan::Comma),   Break(Scan::Comma),
    Make(Scan::Slash), Break(Scan::Slash), Make(Scan::Keypad5), Break(Scan::Keypad5),
    Make(Scan::X),     Break(Scan::X),     Make(Scan::D),       Break(Scan::D),
    kExtendedPrefix};
// The gun and the bomb alone, which leave the course as it is.
inline const std::vector<uint8_t> kWeaponBytes = {Make(Scan::C),     Break(Scan::C),
                                                  Make(Scan::Space), Break(Scan::Space),
                                                  Make(Scan::B),     Break(Scan::B)};

// Key bytes laid out by wait (from 1), delivered before the script's own.
struct LaidOut {
  size_t wait;
  uint8_t byte;
};

struct RecordedGame {
  const char* name;
  std::vector<std::string> args;
  TimeOfDay time;
  uint32_t seed;  // of the script
  const std::vector<uint8_t>* script;
  std::vector<LaidOut> opening;
  size_t escWait;   // Esc comes in this wait (from 1),
  bool escInBeep;   // or in the first beep's wait from there on
  bool flatGround;  // ground at row 150 everywhere rather than the rolling test landscape
};
inline void PrintTo(const RecordedGame& c, std::ostream* os) { *os << c.name; }

// The desktop's side, headless: while the game's handlers are installed every wait delivers
// key bytes (the opening's, then a seeded script's) and a number of ticks that varies as real
// time does, and is written to the recording when it ends.
class RecordingPlatform : public HeadlessPlatform {
 public:
  // Without a writer the waits go only to the platform's observer.
  RecordingPlatform(RecordingWriter* writer, const RecordedGame& game)
      : writer_(writer), game_(game), rng_(game.seed) {}

  const Game* game = nullptr;
  std::vector<uint32_t> frameOfWait;  // the frame each wait came in

 protected:
  void WaitBegins(uint32_t ms) override {
    HeadlessPlatform::WaitBegins(ms);
    if (!InPlay()) return;
    // std::mt19937's numbers are the same everywhere; they are reduced here rather than through
    // a distribution, whose results the standard leaves open.
    RecordedWait w{ms, static_cast<uint32_t>(rng_() % (ms / 15 + 1)), {}};
    const uint32_t roll = rng_() % 100;
    const size_t count = roll < 20 ? 1 : roll < 25 ? 2 + rng_() % 3 : 0;
    ++waits_;
    for (const LaidOut& k : game_.opening) {
      if (k.wait == waits_) w.keys.push_back(k.byte);
    }
    const std::vector<uint8_t>& script = *game_.script;
    for (size_t k = 0; k < count; ++k) w.keys.push_back(script[rng_() % script.size()]);
    // A game without a beep still ends.
    const bool now = !game_.escInBeep || ms == 100 || waits_ >= game_.escWait + 3000;
    if (!escSent_ && waits_ >= game_.escWait && now) {
      w.keys.push_back(Make(Scan::Esc));
      escSent_ = true;
    }
    for (uint8_t byte : w.keys) QueueKey(byte);
    GiveTicks(w.ticks);
    if (writer_) writer_->Wait(w);
    frameOfWait.push_back(game ? game->FrameCount : 0);
  }
  TimeOfDay ClockTime() override { return game_.time; }

 private:
  RecordingWriter* writer_;
  const RecordedGame& game_;
  std::mt19937 rng_;
  size_t waits_ = 0;
  bool escSent_ = false;
};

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
  RecordingPlatform plat(nullptr, c);
  plat.SetArgs(c.args);
  plat.QueueInput("");
  auto g = std::make_unique<Game>(plat);
  plat.game = g.get();
  std::optional<std::string> land;
  if (!landscape.empty()) {
    land = testutil::ReadAll(landscape);
    g->landscapeFile = landscape;
  }
  GameRecorder recorder(c.args, false, DataDigest(land), land);
  plat.SetObserver(&recorder);
  g->observer = &recorder;
  EXPECT_EQ(RunGame(*g), 0) << plat.ErrorOutput();
  std::string text, why;
  EXPECT_TRUE(recorder.Finish(*g, 0, text, why)) << why;
  std::ofstream(recPath, std::ios::binary) << text;
  return LoadRecording(recPath);
}

}  // namespace qav::sim
