// QAV9J in a web browser: the game over the browser backend. The page passes the game's
// arguments (the seed) from its address: index.html?seed=N, and ?day for the day look. Every
// game is recorded as the desktop's --record does, and the recording handed to the page at its
// end. With ?trace=KEYS the page instead passes "--sim" and the headless runner's own options,
// and the program runs qav9j-sim's runner on the virtual clock, then hands the trace file to the
// page. With ?watch the game is played as usual and each frame's trace line is kept for the
// page's tests (Module.qavWatch). With ?replay=ID the page writes a recording it keeps into the
// program's files and passes "--replay FILE": the program is then the recording's viewer. With
// ?land=NAME, or a world dropped on the page (?dropped), the page passes "--land FILE" (NAME,
// or the dropped landscape it wrote into the program's files), as the desktop's --land: the game
// is played over that world, and its recording holds the landscape.
#include <emscripten.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "data_folder.h"
#include "hints.h"
#include "main.h"
#include "platform_web.h"
#include "recording.h"
#include "sim_runner.h"
#include "trace.h"
#include "viewer_web.h"

namespace {

// clang-format off
// The trace as the text of <pre id="trace">, and the title the tests wait for.
EM_JS(void, qav_web_trace_done, (const char* text, int code), {
  const pre = document.getElementById('trace');
  if (pre) {
    pre.textContent = UTF8ToString(text);
    pre.hidden = false;
  }
  document.getElementById('status').textContent = 'Trace done (exit code ' + code + ').';
  document.title = code == 0 ? 'trace done' : 'trace failed';
});

// The frame just shown and its trace line; when a test has asked for it (qavWatch.want), the
// canvas as it stands after this frame too, so that picture and state belong to one frame.
EM_JS(void, qav_web_watch, (uint32_t frame, const char* line), {
  const w = Module.qavWatch || (Module.qavWatch = {frames: 0});
  w.frame = frame;
  w.line = UTF8ToString(line);
  w.frames++;
  if (w.want && Module.qavScreen) {
    w.want = false;
    w.snap = {frame: frame, line: w.line, rgba: Array.from(Module.qavScreen.image.data)};
  }
});
// Play has begun: the page names the recording by this moment.
EM_JS(void, qav_web_play_begins, (), {
  if (Module.qavPlayBegins) Module.qavPlayBegins();
});

// The game has ended: its recording, for the page's Save button and the browser's storage.
EM_JS(void, qav_web_recorded, (const char* text), {
  if (Module.qavRecorded) Module.qavRecorded(UTF8ToString(text));
});
// clang-format on

// Every frame: the recording, the crash hint beside the canvas, and with ?watch the frame's
// trace line.
class PageObserver : public qav::FrameObserver {
 public:
  PageObserver(qav::WebPlatform& platform, qav::GameRecorder& recorder, bool watched)
      : platform_(platform), recorder_(recorder), watched_(watched) {}
  void FrameStart(qav::Game& g, uint32_t frame) override {
    if (frame == 0) qav_web_play_begins();
    recorder_.FrameStart(g, frame);
  }
  void FrameShown(qav::Game& g, uint32_t frame) override {
    recorder_.FrameShown(g, frame);
    platform_.SetHint(crash_.Update(g));
    if (watched_) qav_web_watch(frame, qav::sim::TraceLine(g, frame).c_str());
  }

 private:
  qav::WebPlatform& platform_;
  qav::GameRecorder& recorder_;
  bool watched_;
  qav::CrashHint crash_;
};

// Runs the headless runner with `args` and publishes the file named by its --trace.
int RunTraced(const std::vector<std::string>& args) {
  std::string tracePath;
  for (size_t i = 0; i + 1 < args.size(); ++i) {
    if (args[i] == "--trace") tracePath = args[i + 1];
  }
  const int code = qav::sim::SimMain(args, std::cout, std::cerr);
  std::string text;
  if (!tracePath.empty() && tracePath != "-") {
    std::ifstream in(tracePath, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    text = all.str();
  }
  qav_web_trace_done(text.c_str(), code);
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (!args.empty() && args[0] == "--sim") {
    return RunTraced(std::vector<std::string>(args.begin() + 1, args.end()));
  }
  // The page's own options come first (index.html puts them there); the rest go to the game.
  bool watched = false, day = false;
  std::string replay, land;
  while (!args.empty()) {
    if ((args[0] == "--replay" || args[0] == "--land") && args.size() >= 2) {
      (args[0] == "--replay" ? replay : land) = args[1];
      args.erase(args.begin());
    } else if (args[0] == "--watch" || args[0] == "--day") {
      (args[0] == "--watch" ? watched : day) = true;
    } else {
      break;
    }
    args.erase(args.begin());
  }
  // Asyncify keeps this frame, and so these objects, alive while the game sleeps in its waits.
  qav::WebPlatform platform;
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
  PageObserver observer(platform, recorder, watched);
  game->observer = &observer;
  const int code = qav::RunGame(*game);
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
