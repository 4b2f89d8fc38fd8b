// The window's events: keys to the game as PC key bytes, the keys around the game, the
// gamepad, and the pause.
#include <algorithm>

#include "platform_sdl.h"

namespace qav {

// SDL's scancodes are the USB HID keyboard usages.
static_assert(SDL_SCANCODE_A == 0x04 && SDL_SCANCODE_RETURN == 0x28 && SDL_SCANCODE_UP == 0x52 &&
              SDL_SCANCODE_LCTRL == 0xE0 && SDL_SCANCODE_RGUI == 0xE7);
PcKey PcKeyFor(SDL_Scancode sc) { return PcKeyForUsage(static_cast<uint32_t>(sc)); }

// The keys around the game: full screen and the speaker's level. True when the key is taken
// here and the game never sees it.
bool SdlPlatform::AroundKey(SDL_Scancode sc, Uint16 mod, bool down, bool repeat) {
  const bool press = down && !repeat;
  switch (sc) {
    case SDL_SCANCODE_F11:
      if (press) ToggleFullscreen();
      return true;
    case SDL_SCANCODE_F12:
      if (press) Screenshot();
      return true;
    case SDL_SCANCODE_F9:
    case SDL_SCANCODE_MUTE:
    case SDL_SCANCODE_AUDIOMUTE:
      if (press) SetMuted(!muted_);
      if (press) ShowInTitle(muted_ ? "sound off" : "sound on");
      return true;
    case SDL_SCANCODE_F7:
    case SDL_SCANCODE_VOLUMEDOWN:
      if (down) SetVolume(volume_ - 10);
      if (down) ShowInTitle("volume " + std::to_string(volume_) + "%");
      return true;
    case SDL_SCANCODE_F8:
    case SDL_SCANCODE_VOLUMEUP:
      if (down) SetVolume(volume_ + 10);
      if (down) ShowInTitle("volume " + std::to_string(volume_) + "%");
      return true;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
      // Alt+Enter: full screen, and the game still sees both keys, as it always did.
      if (press && (mod & KMOD_ALT)) ToggleFullscreen();
      return false;
    default: return false;
  }
}

void SdlPlatform::PumpEvents() {
  if (videoInit_) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) HandleEvent(e);
  }
  if (!titleMessage_.empty() && Clock::now() >= titleUntil_) {
    titleMessage_.clear();
    UpdateTitle();
  }
  TakeStopRequest();
  if (needsRedraw_ && window_) Draw();  // uncovered or resized
}

void SdlPlatform::HandleEvent(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT: stopPending_ = true; break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) stopPending_ = true;
      if (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
          e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        needsRedraw_ = true;
      }
      if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
          e.window.event == SDL_WINDOWEVENT_MOVED) {
        NoteWindow();
      }
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) SetPauseFocus(true);
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) SetPauseFocus(false);
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      const SDL_Scancode sc = e.key.keysym.scancode;
      // A key the player has bound stands in for its target, whatever else it would do.
      const auto bound = std::find_if(keyBindings_.begin(), keyBindings_.end(),
                                      [sc](const KeyBinding& b) { return b.key == sc; });
      PlayerKey(bound != keyBindings_.end() ? bound->target : sc, e.key.keysym.mod,
                e.type == SDL_KEYDOWN, e.key.repeat != 0, bound == keyBindings_.end());
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.button == SDL_BUTTON_LEFT) TimelineMouse(e.button.x, e.button.y, true);
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.button == SDL_BUTTON_LEFT) dragging_ = false;
      break;
    case SDL_MOUSEMOTION:
      if (dragging_ && (e.motion.state & SDL_BUTTON_LMASK))
        TimelineMouse(e.motion.x, e.motion.y, false);
      break;
    case SDL_CONTROLLERDEVICEADDED:
      if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) pads_.push_back(pad);
      break;
    case SDL_CONTROLLERDEVICEREMOVED: {
      padKeys_.clear();
      padMapper_.Reset(e.cdevice.which, padKeys_);
      PadKeys();
      for (auto it = pads_.begin(); it != pads_.end(); ++it) {
        if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(*it)) == e.cdevice.which) {
          SDL_GameControllerClose(*it);
          pads_.erase(it);
          break;
        }
      }
      break;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      padKeys_.clear();
      padMapper_.Button(e.cbutton.which, static_cast<SDL_GameControllerButton>(e.cbutton.button),
                        e.type == SDL_CONTROLLERBUTTONDOWN, padKeys_);
      PadKeys();
      break;
    case SDL_CONTROLLERAXISMOTION:
      padKeys_.clear();
      padMapper_.Axis(e.caxis.which, static_cast<SDL_GameControllerAxis>(e.caxis.axis),
                      e.caxis.value, padKeys_);
      PadKeys();
      break;
    default: break;
  }
}

// A key of the player's, from the keyboard or the gamepad: a key around the game (unless it
// stands in for another), the pause, or the bytes of a PC key for the game.
void SdlPlatform::PlayerKey(SDL_Scancode sc, Uint16 mod, bool down, bool repeat, bool around) {
  if (around && AroundKey(sc, mod, down, repeat)) return;
  if (keyTaker_ && keyTaker_(sc, down, repeat)) return;
  if (sc == SDL_SCANCODE_PAUSE) {
    if (down && !repeat) SetPauseKey(!pauseKey_);
    return;
  }
  if (sc == SDL_SCANCODE_ESCAPE && down) SetPauseKey(false);  // Esc ends a pause too
  uint8_t bytes[2];
  const int n = PcKeyBytes(PcKeyFor(sc), down, bytes);  // a repeat sends the make code again
  for (int i = 0; i < n; ++i) QueueKey(bytes[i]);
}

void SdlPlatform::PadKeys() {
  for (const PadKeyEvent& k : padKeys_) PlayerKey(k.target, KMOD_NONE, k.down, false, true);
}

void SdlPlatform::SetPadBindings(const std::vector<PadBinding>& bindings) {
  // Keys the old mapping holds down are let go, so that none stays held in the game.
  padKeys_.clear();
  padMapper_.ResetAll(padKeys_);
  PadKeys();
  padMapper_ = PadMapper(bindings);
}

void SdlPlatform::SetPauseKey(bool on) {
  pauseKey_ = on && InPlay();  // the Pause key pauses play only
  UpdateTitle();
}

void SdlPlatform::SetPauseFocus(bool on) {
  pauseFocus_ = on;
  UpdateTitle();
}

}  // namespace qav
