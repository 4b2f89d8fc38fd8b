// The SDL2 backend as a whole: what it owns, and its side of the core's wait (the steady clock,
// sleeping until an event, the pause).
#include "platform_sdl.h"

#include <algorithm>
#include <cstdlib>
#include <thread>

namespace qav {

size_t HeapCapacityFromEnv() {
  const char* s = std::getenv("QAV9J_HEAP_BYTES");
  if (!s || !*s) return Heap::kDefaultCapacity;
  char* end = nullptr;
  unsigned long long v = std::strtoull(s, &end, 10);
  if (*end != '\0' || v == 0 || s[0] == '-') return Heap::kDefaultCapacity;
  return static_cast<size_t>(v);
}

SdlPlatform::SdlPlatform(size_t heapCapacity) : Platform(heapCapacity) {
  // Ctrl+C and kill are ours for the whole run: Esc during play, a clean end before it.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  TakeStopSignals();
}

SdlPlatform::~SdlPlatform() {
  RemoveTimer();
  RemoveKeyboard();
  CloseAudio();
  CloseWindow();
  ReleaseStopSignals();
}

Platform::Nanos SdlPlatform::Elapsed() {
  return std::chrono::duration_cast<Nanos>(Clock::now().time_since_epoch());
}

// Sleeps until an event comes, or at most `most`.
void SdlPlatform::Sleep(Nanos most) {
  if (!videoInit_) {
    std::this_thread::sleep_for(most);
    return;
  }
  const int ms = static_cast<int>(
      std::max<int64_t>(1, std::chrono::duration_cast<std::chrono::milliseconds>(most).count()));
  SDL_Event e;
  if (SDL_WaitEventTimeout(&e, ms)) HandleEvent(e);
}

bool SdlPlatform::PauseWanted() const { return pauseKey_ || pauseFocus_; }

void SdlPlatform::PauseShown(bool) { UpdateTitle(); }

TimeOfDay SdlPlatform::ClockTime() { return LocalTimeOfDay(); }

}  // namespace qav
