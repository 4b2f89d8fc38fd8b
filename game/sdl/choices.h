// What the player chose for the window and the keys, as the backend acts on it: the command
// line and the settings file say it; the backend knows nothing of either.
#pragma once

#include <SDL.h>

namespace qav {

// How the picture is enlarged: by whole factors only (every pixel the same size, with a border
// if need be), or smoothly to fill the window.
enum class Scaling { kWhole, kSmooth };

struct WindowSize {
  int w = 0, h = 0;
};

struct WindowPosition {
  bool centered = false;  // true: x and y mean nothing
  int x = 0, y = 0;
};

// A physical key that acts as the keyboard key `target`.
struct KeyBinding {
  SDL_Scancode key = SDL_SCANCODE_UNKNOWN;
  SDL_Scancode target = SDL_SCANCODE_UNKNOWN;
};

bool operator==(const WindowSize& a, const WindowSize& b);
bool operator==(const WindowPosition& a, const WindowPosition& b);
bool operator==(const KeyBinding& a, const KeyBinding& b);

}  // namespace qav
