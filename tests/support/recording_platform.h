// A game recorded as the desktop records it, headless: while the game's handlers are installed
// every wait delivers key bytes (a laid-out opening, then a seeded script's) and a number of
// ticks that varies as real time does, Esc at a chosen wait. For the tests of replays and of
// watching them, natively and in the page.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "main.h"
#include "platform_headless.h"
#include "recording.h"
#include "scancodes.h"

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
  uint64_t msInPlay = 0;              // the recorded time: the waits of play so far

 protected:
  void WaitBegins(uint32_t ms) override {
    HeadlessPlatform::WaitBegins(ms);
    if (!InPlay()) return;
    msInPlay += ms;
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

// What PlayRecorded gives.
struct RecordedPlay {
  int exitCode = 0;       // RunGame's
  bool kept = false;      // GameRecorder::Finish had a recording to give
  std::string text, why;  // the recording, or why there is none
  std::string errors;     // the game's error output
};

// `c` played over the data of the current folder and recorded by the game's own recorder, wired
// as the desktop wires it: the platform's observer and the game's frame observer. Over the
// landscape file `landscapePath` with the bytes `landscape` when given, which the recording then
// holds. `watcher`, when given, sees each frame after the recorder.
inline RecordedPlay PlayRecorded(const RecordedGame& c, const std::string& landscapePath = "",
                                 const std::optional<std::string>& landscape = std::nullopt,
                                 FrameObserver* watcher = nullptr) {
  class Both : public FrameObserver {
   public:
    Both(FrameObserver& first, FrameObserver* second) : first_(first), second_(second) {}
    void FrameStart(Game& g, uint32_t frame) override {
      first_.FrameStart(g, frame);
      if (second_) second_->FrameStart(g, frame);
    }
    void FrameShown(Game& g, uint32_t frame) override {
      first_.FrameShown(g, frame);
      if (second_) second_->FrameShown(g, frame);
    }

   private:
    FrameObserver& first_;
    FrameObserver* second_;
  };
  RecordingPlatform plat(nullptr, c);
  plat.SetArgs(c.args);
  plat.QueueInput("");
  auto g = std::make_unique<Game>(plat);
  plat.game = g.get();
  if (landscape) g->landscapeFile = landscapePath;
  GameRecorder recorder(c.args, false, DataDigest(landscape), landscape);
  Both observers(recorder, watcher);
  plat.SetObserver(&recorder);
  g->observer = &observers;
  RecordedPlay played;
  played.exitCode = RunGame(*g);
  plat.SetObserver(nullptr);
  played.kept = recorder.Finish(*g, played.exitCode, played.text, played.why);
  played.errors = plat.ErrorOutput();
  return played;
}

}  // namespace qav::sim
