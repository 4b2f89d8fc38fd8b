// Game controllers as keyboard keys: each control bound to a key presses that key while it is
// held, the way the game reads its only input.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "pad_defaults.h"

namespace qav {

// A gamepad control: a button, or an axis pushed one way (the triggers only +1).
struct PadControl {
  SDL_GameControllerButton button = SDL_CONTROLLER_BUTTON_INVALID;
  SDL_GameControllerAxis axis = SDL_CONTROLLER_AXIS_INVALID;
  int8_t direction = 0;  // -1 or +1 for an axis, 0 for a button
};
PadControl PadButton(SDL_GameControllerButton b);
PadControl PadAxis(SDL_GameControllerAxis a, int8_t direction);

// A gamepad control that acts as the keyboard key `target`.
struct PadBinding {
  PadControl control;
  SDL_Scancode target = SDL_SCANCODE_UNKNOWN;
};
bool operator==(const PadControl& a, const PadControl& b);
bool operator==(const PadBinding& a, const PadBinding& b);

// The gamepad's bindings when the settings file has no pad line at all: kPadDefaults.
std::vector<PadBinding> DefaultPadBindings();

// A keyboard key going down or up on behalf of the gamepads.
struct PadKeyEvent {
  SDL_Scancode target = SDL_SCANCODE_UNKNOWN;
  bool down = false;
};
bool operator==(const PadKeyEvent& a, const PadKeyEvent& b);

// Turns the input of any number of controllers, each known by its instance id, into key
// events. A key stays down while any control of any controller bound to it is held. Every
// call appends what changed to `out` and leaves the rest of `out` alone.
class PadMapper {
 public:
  explicit PadMapper(const std::vector<PadBinding>& bindings);

  void Button(SDL_JoystickID pad, SDL_GameControllerButton b, bool down,
              std::vector<PadKeyEvent>& out);
  void Axis(SDL_JoystickID pad, SDL_GameControllerAxis a, int16_t value,
            std::vector<PadKeyEvent>& out);
  // The controller is gone: whatever it held is let go.
  void Reset(SDL_JoystickID pad, std::vector<PadKeyEvent>& out);
  // Every controller lets go of everything (the window lost the input, say).
  void ResetAll(std::vector<PadKeyEvent>& out);

  // Whether the gamepads hold `target` down.
  bool Held(SDL_Scancode target) const;

 private:
  struct PadState {
    std::array<bool, SDL_CONTROLLER_BUTTON_MAX> buttons{};
    std::array<int8_t, SDL_CONTROLLER_AXIS_MAX> axes{};  // -1, 0 or +1: the way it is pushed
  };

  const std::vector<SDL_Scancode>& Targets(const PadControl& c) const;
  void Press(const PadControl& c, std::vector<PadKeyEvent>& out);
  void Release(const PadControl& c, std::vector<PadKeyEvent>& out);
  void Let(PadState& s, std::vector<PadKeyEvent>& out);

  std::array<std::vector<SDL_Scancode>, SDL_CONTROLLER_BUTTON_MAX> buttonTargets_;
  // By axis, then the way: [0] for -1, [1] for +1.
  std::array<std::array<std::vector<SDL_Scancode>, 2>, SDL_CONTROLLER_AXIS_MAX> axisTargets_;
  std::array<uint32_t, SDL_NUM_SCANCODES> holders_{};  // held controls bound to each key
  std::map<SDL_JoystickID, PadState> pads_;
};

}  // namespace qav
