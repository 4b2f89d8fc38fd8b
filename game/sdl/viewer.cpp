#include "viewer.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <iostream>

#include "exit_codes.h"
#include "recording.h"
#include "runerror.h"

namespace qav {

using sim::ViewerKey;

std::optional<ViewerKey> ViewerKeyFor(SDL_Scancode sc) {
  switch (sc) {
    case SDL_SCANCODE_SPACE: return ViewerKey::kPlayPause;
    case SDL_SCANCODE_PERIOD: return ViewerKey::kStepForward;
    case SDL_SCANCODE_COMMA: return ViewerKey::kStepBack;
    case SDL_SCANCODE_LEFT: return ViewerKey::kBack5;
    case SDL_SCANCODE_RIGHT: return ViewerKey::kForward5;
    case SDL_SCANCODE_PAGEUP: return ViewerKey::kBack30;
    case SDL_SCANCODE_PAGEDOWN: return ViewerKey::kForward30;
    case SDL_SCANCODE_HOME: return ViewerKey::kStart;
    case SDL_SCANCODE_END: return ViewerKey::kEnd;
    case SDL_SCANCODE_MINUS:
    case SDL_SCANCODE_KP_MINUS: return ViewerKey::kSlower;
    case SDL_SCANCODE_EQUALS:  // the key of "+" beside "-"
    case SDL_SCANCODE_KP_PLUS: return ViewerKey::kFaster;
    case SDL_SCANCODE_ESCAPE: return ViewerKey::kQuit;
    default: return std::nullopt;
  }
}

namespace {

using Clock = std::chrono::steady_clock;

// Held down, the jumps and steps go on; the other keys act once a press.
bool Repeats(ViewerKey k) {
  return k == ViewerKey::kStepForward || k == ViewerKey::kStepBack || k == ViewerKey::kBack5 ||
         k == ViewerKey::kForward5 || k == ViewerKey::kBack30 || k == ViewerKey::kForward30;
}

// The session's picture into the window's screen memory.
void ShowFrame(SdlPlatform& p, const sim::ReplaySession& s) {
  std::memcpy(p.ScreenMemory(), s.Screen(), PAGESIZE);
  const auto& pal = s.Palette();
  if (pal != p.Palette()) {
    for (int i = 0; i < 256; ++i)
      p.SetPaletteEntry(static_cast<uint8_t>(i), pal[i * 3], pal[i * 3 + 1], pal[i * 3 + 2]);
  }
  p.Present();
}

}  // namespace

int RunViewer(SdlPlatform& p, const std::string& path, const std::string& shown) {
  Recording recording;
  try {
    recording = LoadRecording(path);
  } catch (const RecordingError& e) {
    const std::string line = std::string("QAV9J: ") + e.what();
    std::cerr << line << std::endl;
    p.FatalBox(line);  // opened from a file manager, there is no terminal to read it on
    return qavlib::kExitBadInput;
  }
  // A long recording takes a moment to go through: said on a terminal.
  const bool terminal = isatty(STDERR_FILENO) != 0;
  const Clock::time_point began = Clock::now();
  bool progressShown = false;
  auto progress = [&](double part) {
    if (!terminal || (!progressShown && Clock::now() - began < std::chrono::milliseconds(300)))
      return;
    progressShown = true;
    std::cerr << "\rQAV9J: going through the recording, " << static_cast<int>(part * 100) << "%"
              << std::flush;
  };
  sim::ReplaySession session(std::move(recording), progress);
  if (progressShown) std::cerr << std::endl;
  if (!session.Problem().empty()) {
    const std::string line = "QAV9J: " + shown + ": " + session.Problem();
    std::cerr << line << std::endl;
    p.FatalBox(line);
    return session.ProblemCode();
  }

  sim::ReplayViewer viewer(session);
  p.SetKeyTaker([&viewer](SDL_Scancode sc, bool down, bool repeat) {
    const std::optional<ViewerKey> k = ViewerKeyFor(sc);
    if (!k) return false;
    if (down && (!repeat || Repeats(*k))) viewer.Key(*k);
    return true;
  });
  p.SetTimeline([&viewer](double part) { viewer.Seek(part); });
  p.SetTitleName("QAV9J replay");
  uint16_t tone = 0;
  try {
    p.SetGraphicsMode();
    uint32_t drawn = session.Frames();  // none yet
    Clock::time_point last = Clock::now();
    while (!viewer.QuitAsked()) {
      if (session.ShownFrame() != drawn) {
        ShowFrame(p, session);
        drawn = session.ShownFrame();
      }
      p.SetTimelinePart(viewer.Part());
      p.SetHint(viewer.Title());
      if (viewer.Tone() != tone) {
        tone = viewer.Tone();
        if (tone) {
          p.Sound(tone);
        } else {
          p.NoSound();
        }
      }
      // Until the next frame is due, but never so long that a key waits for its answer.
      const double due = viewer.MsToNextFrame();
      p.Delay(due > 0 ? static_cast<uint32_t>(std::clamp(std::ceil(due), 1.0, 15.0)) : 15);
      const Clock::time_point now = Clock::now();
      viewer.Advance(std::chrono::duration<double, std::milli>(now - last).count());
      last = now;
    }
  } catch (const ProgramExit&) {
    // The close button or a stop signal: the viewer ends as Esc ends it.
  } catch (const std::exception& e) {
    p.NoSound();
    p.SetTextMode();
    std::cerr << "QAV9J: " << e.what() << std::endl;
    p.FatalBox(std::string("QAV9J: ") + e.what());
    return 1;
  }
  p.NoSound();
  p.SetTextMode();
  return viewer.ExitCode();
}

}  // namespace qav
