// The traced page (trace.html), which the tests load: the player's page with the headless
// runner compiled in. With "--sim" first (trace.html?trace=KEYS) the page passes the runner's
// own options, and the program runs qav9j-sim's runner on the virtual clock, then hands the trace
// file to the page. With "--watch" first (trace.html?watch) the game is played as on the
// player's page, and each frame's trace line, with the keys the game held in it, is kept for the
// page's tests (Module.qavWatch).
#include <emscripten.h>

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "main.h"
#include "page_web.h"
#include "sim_runner.h"
#include "trace.h"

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

// The frame just shown, its trace line and the scan codes the game held down as it began; when
// a test has asked for it (qavWatch.want), the canvas as it stands after this frame too, so that
// picture and state belong to one frame. A test that sets qavWatch.log to an array gets every
// frame's {frame, keys, line} in it.
EM_JS(void, qav_web_watch, (uint32_t frame, const char* line, const char* keys), {
  const w = Module.qavWatch || (Module.qavWatch = {frames: 0});
  w.frame = frame;
  w.line = UTF8ToString(line);
  w.keys = JSON.parse(UTF8ToString(keys));
  w.frames++;
  if (w.log) w.log.push({frame: frame, keys: w.keys, line: w.line});
  if (w.want && Module.qavScreen) {
    w.want = false;
    w.snap = {frame: frame, line: w.line, rgba: Array.from(Module.qavScreen.image.data)};
  }
});
// clang-format on

// Each frame's trace line and the keys the game read in it, as the frame is shown.
class Watch : public qav::FrameObserver {
 public:
  // Just before the frame's ProcessKeys: the keys it reads.
  void FrameStart(qav::Game& g, uint32_t) override {
    keys_ = "[";
    for (size_t code = 1; code < g.KeyState.size(); ++code) {
      if (!g.KeyState[code]) continue;
      if (keys_.size() > 1) keys_ += ',';
      keys_ += std::to_string(code);
    }
    keys_ += ']';
  }
  void FrameShown(qav::Game& g, uint32_t frame) override {
    qav_web_watch(frame, qav::sim::TraceLine(g, frame).c_str(), keys_.c_str());
  }

 private:
  std::string keys_ = "[]";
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
  const std::string first = args.empty() ? "" : args[0];
  if (first == "--sim" || first == "--watch") args.erase(args.begin());
  if (first == "--sim") return RunTraced(args);
  // Asyncify keeps this frame, and so the watch, alive while the game sleeps in its waits.
  Watch watch;
  return qav::PlayPage(args, first == "--watch" ? &watch : nullptr);
}
