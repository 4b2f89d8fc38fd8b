// The page's program: the game over the browser backend, or the viewer of a recording. The
// page passes the game's arguments (the seed) from its address, after the page's own options:
// --day for the day look (?day), --land FILE for another world (?land=NAME, or the world
// dropped on the page, ?dropped: the desktop's --land, the recording holding the landscape),
// --replay FILE to watch a recording the page keeps (?replay=ID). Every game is recorded as the
// desktop's --record does, and the recording handed to the page at its end.
#include "page_web.h"

#include <emscripten.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data_folder.h"
#include "hints.h"
#include "main.h"
#include "pad_defaults.h"
#include "platform_web.h"
#include "recording.h"
#include "viewer_web.h"

namespace {

// clang-format off
// Play has begun: the page names the recording by this moment.
EM_JS(void, qav_web_play_begins, (), {
  if (Module.qavPlayBegins) Module.qavPlayBegins();
});

// Play begins or has ended: the page keeps still around the game on a touch screen.
EM_JS(void, qav_web_playing, (int on), {
  if (Module.qavPlaying) Module.qavPlaying(!!on);
});

// The gamepads' default controls (pad_defaults.h) for the page's gamepad code, as JSON.
EM_JS(void, qav_web_pad_defaults, (const char* json), {
  if (Module.qavPadDefaults) Module.qavPadDefaults(JSON.parse(UTF8ToString(json)));
});

// The game has ended: its recording, for the page's Save button and the browser's storage.
EM_JS(void, qav_web_recorded, (const char* text), {
  if (Module.qavRecorded) Module.qavRecorded(UTF8ToString(text));
});
// clang-format on

// Every frame: the recording, the crash hint beside the canvas, and the page's tests' watcher
// when there is one.
class PageObserver : public qav::FrameObserver {
 public:
  PageObserver(qav::WebPlatform& platform, qav::GameRecorder& recorder, qav::FrameObserver* watch)
      : platform_(platform), recorder_(recorder), watch_(watch) {}
  void FrameStart(qav::Game& g, uint32_t frame) override {
    if (frame == 0) {
      qav_web_play_begins();
      qav_web_playing(1);
    }
    recorder_.FrameStart(g, frame);
    if (watch_) watch_->FrameStart(g, frame);
  }
  void FrameShown(qav::Game& g, uint32_t frame) override {
    recorder_.FrameShown(g, frame);
    platform_.SetHint(crash_.Update(g));
    if (watch_) watch_->FrameShown(g, frame);
  }

 private:
  qav::WebPlatform& platform_;
  qav::GameRecorder& recorder_;
  qav::FrameObserver* watch_;
  qav::CrashHint crash_;
};

// {"press": P, "release": R, "bindings": [[CONTROL, CODE], ...]}, the thresholds as parts of
// a stick's full push.
std::string PadDefaultsJson() {
  std::string json = "{\"press\":" + std::to_string(double(qav::kPadPress) / qav::kPadFull) +
                     ",\"release\":" + std::to_string(double(qav::kPadRelease) / qav::kPadFull) +
                     ",\"bindings\":[";
  for (const qav::PadDefault& d : qav::kPadDefaults) {
    if (json.back() == ']') json += ',';
    json += "[\"" + std::string(d.control) + "\",\"" + std::string(d.key) + "\"]";
  }
  return json + "]}";
}

}  // namespace

namespace qav {

int PlayPage(std::vector<std::string> args, FrameObserver* watch) {
  // The page's own options come first (index.html puts them there); the rest go to the game.
  bool day = false;
  std::string replay, land;
  while (!args.empty()) {
    if ((args[0] == "--replay" || args[0] == "--land") && args.size() >= 2) {
      (args[0] == "--replay" ? replay : land) = args[1];
      args.erase(args.begin());
    } else if (args[0] == "--day") {
      day = true;
    } else {
      break;
    }
    args.erase(args.begin());
  }
  // Asyncify keeps this frame, and so these objects, alive while the game sleeps in its waits.
  qav::WebPlatform platform;
  qav_web_pad_defaults(PadDefaultsJson().c_str());
  if (!replay.empty()) {
    return qav::WatchRecording(platform, replay);
  }
  platform.SetArgs(args);
  auto game = std::make_unique<qav::Game>(platform);
  game->daylight = day;  // the desktop's --day: the world's day look under a day sky
  // Over another world, as the desktop's --land: the game's messages name its file, and the
  // recording holds it, so that it replays anywhere.
  std::optional<std::string> landBytes;
  if (!land.empty()) {
    const qavlib::LandChoice choice = qavlib::ChooseLand(land);
    game->landscapeFile = choice.name;
    game->landscapeName = std::filesystem::path(choice.name).filename().string();
    landBytes = qav::DataFileBytes(choice.name);
    if (landBytes && landBytes->size() > qav::kMaxEmbeddedLandscape) {
      const std::string why = "The landscape " + game->landscapeName + " is " +
                              std::to_string(landBytes->size()) + " bytes, more than the " +
                              std::to_string(qav::kMaxEmbeddedLandscape) +
                              " a recording holds, so it is not played.";
      platform.WriteError(why + "\n");
      platform.Prompt(why);
      return 1;
    }
  }
  // Recorded as the desktop's --record records: the platform's observer and the game's.
  qav::GameRecorder recorder(args, day, qav::DataDigest(landBytes), landBytes);
  platform.SetObserver(&recorder);
  PageObserver observer(platform, recorder, watch);
  game->observer = &observer;
  const int code = qav::RunGame(*game);
  qav_web_playing(0);
  platform.SetObserver(nullptr);
  std::string text, why;
  if (recorder.Finish(*game, code, text, why)) qav_web_recorded(text.c_str());
  const std::string end = code == 0 ? "The game has ended. Reload the page to play again."
                                    : "The game stopped (exit code " + std::to_string(code) +
                                          "). Reload the page to try again.";
  platform.Write("\n" + end + "\n");
  if (code == 0) platform.Prompt(end);  // a failure's own message stays there
  return code;
}

}  // namespace qav
