#include "viewer_web.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "recording.h"
#include "replay_session.h"
#include "replay_viewer.h"
#include "sim_runner.h"

namespace qav {

namespace {

// clang-format off
// The page (index.html) shows the viewer's panel beside the canvas and its timeline below it.
EM_JS(void, qav_web_viewer_begin, (), {
  document.body.classList.add('viewing');
  for (const id of ['viewer', 'timeline']) {
    const e = document.getElementById(id);
    if (e) e.hidden = false;
  }
});

// Where the viewer is: beside the canvas, on the timeline, in the tab's title, and for the
// page's tests in Module.qavViewer, all of one moment.
EM_JS(void, qav_web_viewer_state, (uint32_t frame, uint32_t frames, double timeMs, double totalMs,
                                   double part, const char* title, int paused, int atEnd), {
  const text = UTF8ToString(title);
  const shown = document.getElementById('viewer-title');
  if (shown) shown.textContent = text;
  const done = document.getElementById('timeline-done');
  if (done) done.style.width = (part * 100).toFixed(3) + '%';
  const line = document.getElementById('timeline');
  if (line) line.setAttribute('aria-valuenow', Math.round(part * 100));
  document.title = 'QAV9J replay: ' + text;
  Module.qavViewer = {frame: frame, frames: frames, timeMs: timeMs, totalMs: totalMs, part: part,
                      title: text, paused: !!paused, atEnd: !!atEnd};
});
// clang-format on

using sim::ViewerKey;

struct KeyOfViewer {
  const char* code;  // KeyboardEvent.code
  ViewerKey key;
  bool repeats;  // held down, it acts again with the browser's key repeat
};
constexpr KeyOfViewer kViewerKeys[] = {
    {"Space", ViewerKey::kPlayPause, false},
    {"Period", ViewerKey::kStepForward, true},
    {"Comma", ViewerKey::kStepBack, true},
    {"ArrowLeft", ViewerKey::kBack5, true},
    {"ArrowRight", ViewerKey::kForward5, true},
    {"PageUp", ViewerKey::kBack30, true},
    {"PageDown", ViewerKey::kForward30, true},
    {"Home", ViewerKey::kStart, false},
    {"End", ViewerKey::kEnd, false},
    {"Minus", ViewerKey::kSlower, false},
    {"NumpadSubtract", ViewerKey::kSlower, false},
    {"Equal", ViewerKey::kFaster, false},
    {"NumpadAdd", ViewerKey::kFaster, false},
    {"Escape", ViewerKey::kQuit, false},
};

// What the page asked of the viewer since the loop last looked: keys, and seeks (a part of the
// timeline). Taken in by the page's event handlers while the loop sleeps, carried out by it.
struct Asked {
  bool seek = false;
  ViewerKey key = ViewerKey::kPlayPause;
  double part = 0;
};

// A click on the timeline, or a drag along it with the button held.
EM_BOOL OnTimeline(int eventType, const EmscriptenMouseEvent* e, void* asked) {
  if (eventType == EMSCRIPTEN_EVENT_MOUSEMOVE && !(e->buttons & 1)) return EM_FALSE;
  double width = 0, height = 0;
  emscripten_get_element_css_size("#timeline", &width, &height);
  if (width <= 0) return EM_FALSE;
  auto& all = *static_cast<std::vector<Asked>*>(asked);
  const Asked seek{true, ViewerKey::kPlayPause, static_cast<double>(e->targetX) / width};
  // A drag asks for many places before the loop looks: only the last one is played to.
  if (!all.empty() && all.back().seek) {
    all.back() = seek;
  } else {
    all.push_back(seek);
  }
  return EM_TRUE;
}

std::string FileName(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The reason said on the page (the console, in red, and the line above the canvas).
int Refused(WebPlatform& platform, const std::string& why, int code) {
  platform.WriteError("The recording cannot be watched: " + why + "\n");
  platform.Prompt("The recording cannot be watched: " + why);
  return code;
}

}  // namespace

int WatchRecording(WebPlatform& platform, const std::string& path) {
  const std::string name = FileName(path);
  Recording recording;
  try {
    const std::optional<std::string> text = DataFileBytes(path);
    if (!text) throw RecordingError(name + ": cannot be opened", 0);
    recording = ParseRecordingText(*text, name);
  } catch (const RecordingError& e) {
    return Refused(platform, e.what(), sim::kExitKeyFile);
  }
  platform.Write("Watching " + name + ".\n");
  qav_web_viewer_begin();
  // The pass through the recording takes a moment for a long game: the page shows how far it
  // is, and takes its events meanwhile.
  platform.Prompt("Reading the recording...");
  sim::ReplaySession session(std::move(recording), [&platform](double part) {
    platform.Prompt("Reading the recording: " + std::to_string(static_cast<int>(part * 100)) + "%");
    emscripten_sleep(0);
  });
  platform.Prompt("");
  if (!session.Problem().empty())
    return Refused(platform, session.Problem(), session.ProblemCode());

  std::vector<Asked> asked;
  platform.SetKeyListener([&asked](const std::string& code, bool down, bool repeat) {
    for (const KeyOfViewer& k : kViewerKeys) {
      if (code != k.code) continue;
      if (down && (!repeat || k.repeats)) asked.push_back({false, k.key, 0});
      return true;
    }
    return false;  // the browser keeps the rest (Tab, F5, ...)
  });
  emscripten_set_click_callback("#timeline", &asked, EM_TRUE, &OnTimeline);
  emscripten_set_mousemove_callback("#timeline", &asked, EM_TRUE, &OnTimeline);

  platform.SetGraphicsMode();
  sim::ReplayViewer viewer(session);
  uint32_t drawn = 0;
  bool anyDrawn = false;
  std::string title;
  double part = -1;
  uint16_t tone = 0;
  double last = emscripten_get_now();
  while (!viewer.QuitAsked()) {
    const bool hidden = WebPlatform::PageHidden();
    if (!asked.empty()) {
      const std::vector<Asked> now = std::move(asked);
      asked.clear();
      for (const Asked& a : now) {
        if (a.seek) {
          viewer.Seek(a.part);
        } else {
          viewer.Key(a.key);
        }
      }
      // The time a jump took to play is not the recording's.
      last = emscripten_get_now();
    }
    const double at = emscripten_get_now();
    // A hidden page stands still, as the game does: the time away is not played in a burst.
    if (!hidden) viewer.Advance(at - last);
    last = at;
    if (!anyDrawn || session.ShownFrame() != drawn) {
      platform.ShowPicture(session.Screen(), session.Palette());
      drawn = session.ShownFrame();
      anyDrawn = true;
      title.clear();  // the state below belongs to this frame
    }
    const uint16_t hz = hidden ? 0 : viewer.Tone();
    if (hz != tone) {
      tone = hz;
      platform.Sound(hz);
    }
    const std::string t = viewer.Title();
    if (t != title || viewer.Part() != part) {
      title = t;
      part = viewer.Part();
      qav_web_viewer_state(drawn, session.Frames(), static_cast<double>(viewer.TimeMs()),
                           static_cast<double>(viewer.TotalMs()), part, title.c_str(),
                           viewer.Paused() ? 1 : 0, viewer.AtEnd() ? 1 : 0);
    }
    // Woken for the next frame, and often enough that keys and clicks act at once.
    const double next = viewer.MsToNextFrame();
    emscripten_sleep(static_cast<unsigned>(std::clamp(next > 0 ? next : 30.0, 1.0, 30.0)));
  }
  platform.Sound(0);
  platform.SetKeyListener({});
  emscripten_set_click_callback("#timeline", nullptr, EM_TRUE, nullptr);
  emscripten_set_mousemove_callback("#timeline", nullptr, EM_TRUE, nullptr);
  const std::string end =
      viewer.DifferenceSeen()
          ? "The viewer has ended: " + session.Verdict()
          : std::string("The viewer has ended. Reload the page to watch again.");
  platform.Write("\n" + end + "\n");
  platform.Prompt(end);
  return viewer.ExitCode();
}

}  // namespace qav
