// The desktop program's settings file: window, picture, sound and key bindings, kept in the
// user's configuration folder as lines "key = value".
#pragma once

#include <SDL.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "options.h"

namespace qav {

struct WindowSize {
  int w = 0, h = 0;
};

struct WindowPosition {
  bool centered = false;  // true: x and y mean nothing
  int x = 0, y = 0;
};

// A gamepad control: a button, or an axis pushed one way (the triggers only +1).
struct PadControl {
  SDL_GameControllerButton button = SDL_CONTROLLER_BUTTON_INVALID;
  SDL_GameControllerAxis axis = SDL_CONTROLLER_AXIS_INVALID;
  int8_t direction = 0;  // -1 or +1 for an axis, 0 for a button
};
PadControl PadButton(SDL_GameControllerButton b);
PadControl PadAxis(SDL_GameControllerAxis a, int8_t direction);

// A physical key that acts as the keyboard key `target`.
struct KeyBinding {
  SDL_Scancode key = SDL_SCANCODE_UNKNOWN;
  SDL_Scancode target = SDL_SCANCODE_UNKNOWN;
};

// A gamepad control that acts as the keyboard key `target`.
struct PadBinding {
  PadControl control;
  SDL_Scancode target = SDL_SCANCODE_UNKNOWN;
};

// The gamepad's bindings when the file has no pad line at all.
std::vector<PadBinding> DefaultPadBindings();

struct Settings {
  std::optional<WindowSize> windowSize;          // none: the program decides
  std::optional<WindowPosition> windowPosition;  // none: the program decides
  bool fullscreen = false;
  bool aspect = true;  // 4:3 picture
  Scaling scaling = Scaling::kSmooth;
  int volume = 100;  // 0..100
  bool mute = false;
  std::vector<KeyBinding> keyBindings;  // none: every key is itself
  std::vector<PadBinding> padBindings = DefaultPadBindings();
};

bool operator==(const WindowSize& a, const WindowSize& b);
bool operator==(const WindowPosition& a, const WindowPosition& b);
bool operator==(const PadControl& a, const PadControl& b);
bool operator==(const KeyBinding& a, const KeyBinding& b);
bool operator==(const PadBinding& a, const PadBinding& b);
bool operator==(const Settings& a, const Settings& b);

// Where the settings file lives by the XDG rule, from the environment's XDG_CONFIG_HOME and HOME
// (either may be null); none when neither names an absolute folder.
std::optional<std::filesystem::path> SettingsPath(const char* xdgConfigHome, const char* home);

// The settings in `text`. Never fails: a line it cannot use is skipped with a warning
// "fileName:line: reason; the line is ignored" added to `warnings`.
Settings ParseSettings(const std::string& text, const std::string& fileName,
                       std::vector<std::string>& warnings);

// The text to write for `s`, made from the file's `previousText` (empty for a new file): its
// comments, blank lines, bind lines and lines it cannot read stay as they were; the known keys
// get the values of `s` where they stand, and missing ones are added at the end. Bind lines
// are rewritten only when `s` binds differently from them.
std::string FormatSettings(const Settings& s, const std::string& previousText);

// Writes `text` to `path` whole or not at all, making the folder if need be: a temporary file
// beside it is renamed into place. On failure the old file is untouched, `error` says why
// (naming the path) and the result is false.
bool WriteSettingsFile(const std::filesystem::path& path, const std::string& text,
                       std::string& error);

// A keyboard key's name as SDL gives it ("Right Ctrl"); empty for a key without a name.
std::string KeyName(SDL_Scancode sc);
// The key of an SDL scancode name (any letter case); none for an unknown name.
std::optional<SDL_Scancode> KeyFromName(const std::string& name);

// A gamepad control's name in the file: "pad:" then SDL's button name ("pad:a", "pad:dpleft")
// or an axis with its way ("pad:leftx-", "pad:righttrigger"); empty for no control.
std::string PadControlName(const PadControl& c);
// The control of such a name (any letter case); none for an unknown name.
std::optional<PadControl> PadControlFromName(const std::string& name);

}  // namespace qav
