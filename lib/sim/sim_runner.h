// The headless run: the game's own Init/Exec/Done on the headless platform, fed from a key
// file, with a trace per frame and a capture of the last frame.
#pragma once

#include <array>
#include <cstdint>
#include <fstream>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "exit_codes.h"
#include "key_file.h"
#include "main.h"
#include "platform_headless.h"
#include "sim_options.h"
#include "video_sink.h"

namespace qav::sim {

// Exit codes of the runner's own failures (the game's codes pass through unchanged).
using qavlib::kExitDigest;
using qavlib::kExitNoData;
using qavlib::kExitOutput;
using qavlib::kExitReplay;  // the game did not play its recording back exactly
using qavlib::kExitUsage;
constexpr int kExitKeyFile = qavlib::kExitBadInput;
// A recording that cannot be read, or not over these data files.
constexpr int kExitRecording = qavlib::kExitBadInput;

// The headless platform with console output forwarded as it happens and the real time of day.
class SimPlatform : public HeadlessPlatform {
 public:
  // The console text to `out` and `err` as it is written.
  SimPlatform(std::ostream& out, std::ostream& err);
  // The console text kept only (HeadlessPlatform's), for a replay whose start-up lines nobody
  // reads; no stream is linked for it.
  SimPlatform() = default;
  void Write(const std::string& text) override;
  void WriteError(const std::string& text) override;

 protected:
  TimeOfDay ClockTime() override;

 private:
  std::function<void(const std::string& text, bool error)> forward_;
};

// Feeds the key events and keeps the last frame (the one shown with AbortFlag set). The trace
// is an observer of its own beside it (TraceWriter, through Also).
class SimObserver : public FrameObserver {
 public:
  SimObserver(HeadlessPlatform& plat, std::vector<KeyEvent> events, std::optional<uint32_t> frames)
      : plat_(plat), events_(std::move(events)), frames_(frames) {}
  void FrameStart(Game& g, uint32_t frame) override;
  void FrameShown(Game& g, uint32_t frame) override;

  // The key bytes come through the waits, as a real machine's do, so that the platform's
  // observer (a recorder) sees them: each frame's are queued at the FrameShown of the frame
  // before, to reach the game in that frame's wait, just before its ProcessKeys as in a plain
  // run. An Esc (byte 1) would end the game before its frame: it comes in its frame's own wait
  // instead, and so does the Esc that ends the last of --frames. Bytes of frame 0 are never sent.
  void SendKeysThroughWaits() { throughWaits_ = true; }
  // Another observer that sees every frame, before this one's own work (a recorder, the trace).
  void Also(FrameObserver* other) { others_.push_back(other); }

  bool Captured() const { return captured_; }
  const std::vector<uint8_t>& World() const { return world_; }
  const std::vector<uint8_t>& Screen() const { return screen_; }
  const std::array<uint8_t, 768>& Palette() const { return palette_; }

 protected:
  // Keeps the world, the screen and the palette as they are now.
  void Capture(const Game& g);

 private:
  HeadlessPlatform& plat_;
  std::vector<KeyEvent> events_;
  size_t next_ = 0;
  std::optional<uint32_t> frames_;
  bool throughWaits_ = false;
  std::vector<FrameObserver*> others_;
  bool captured_ = false;
  std::vector<uint8_t> world_, screen_;
  std::array<uint8_t, 768> palette_{};
};

struct SimResult {
  int exitCode = 0;
  uint32_t framesRun = 0;
  bool captured = false;        // the last frame was seen
  std::vector<uint8_t> world;   // 519800 bytes when captured
  std::vector<uint8_t> screen;  // the first 64000 bytes of the screen memory
  std::array<uint8_t, 768> palette{};
};

// What the program around the runner lends it; the page's copy has none of it.
struct SimHost {
  VideoOpener openVideo;      // none: this runner makes no videos
  bool showProgress = false;  // standard error is a terminal: long work shows its progress there
};

// Hands a replay's pictures and sound to a video as the game shows them, and shows how far it
// has got on a terminal. A failure of the video stops the game (ProgramExit with kExitOutput)
// and is kept.
class VideoFeed : public FrameObserver {
 public:
  // `frames`: how many the replay will show; `progress`: where to show it, if anywhere.
  VideoFeed(HeadlessPlatform& plat, VideoSink& sink, uint32_t frames, std::ostream* progress)
      : plat_(plat), sink_(sink), frames_(frames), progress_(progress) {}
  void FrameStart(Game&, uint32_t) override {}
  void FrameShown(Game& g, uint32_t frame) override;
  // After the game: the rest of its sound, and the video written out. Throws VideoError.
  void Finish();
  // Ends the progress line, if one was shown.
  void EndProgress();
  const std::string& Failure() const { return failure_; }

 private:
  void SendSound();

  HeadlessPlatform& plat_;
  VideoSink& sink_;
  uint32_t frames_;
  std::ostream* progress_;
  size_t tonesSent_ = 0;
  int shownPercent_ = -1;
  std::string failure_;
};

// One run; messages of the runner go to `err` prefixed with the program's name. The game's
// console text goes to `out`, or to `err` when the trace goes to `out` (trace file "-").
SimResult RunSim(const SimOptions& options, std::ostream& out, std::ostream& err,
                 const SimHost& host = {});

// The program: parses `args` (after the program's name) and runs.
int SimMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
            const SimHost& host = {});

}  // namespace qav::sim
