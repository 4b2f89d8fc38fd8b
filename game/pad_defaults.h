// The gamepad's default controls, stated once for every backend: the desktop's bindings
// (game/sdl/gamepad.cpp) are made from it, and the page's program hands it to the page's
// gamepad code (game/web/controls.js).
#pragma once

#include <array>
#include <string_view>

namespace qav {

// A control of a standard gamepad, by the name the settings file gives it after "pad:" (SDL's:
// "dpleft", "leftx-" for the left stick pushed left, "righttrigger"), and the key it stands in
// for, by its KeyboardEvent.code (keyboard.h).
struct PadDefault {
  std::string_view control;
  std::string_view key;
};

inline constexpr std::array<PadDefault, 13> kPadDefaults = {{
    {"dpleft", "ArrowLeft"},
    {"leftx-", "ArrowLeft"},
    {"dpright", "ArrowRight"},
    {"leftx+", "ArrowRight"},
    {"righttrigger", "ArrowUp"},
    {"rightshoulder", "ArrowUp"},
    {"lefttrigger", "ArrowDown"},
    {"leftshoulder", "ArrowDown"},
    {"a", "Space"},
    {"b", "KeyB"},
    {"x", "Numpad5"},
    {"back", "KeyD"},
    {"start", "Escape"},
}};

// A stick or trigger counts as pushed past kPadPress and as let go below kPadRelease, of
// kPadFull, so a stick resting near the line does not chatter.
constexpr int kPadPress = 16000;
constexpr int kPadRelease = 8000;
constexpr int kPadFull = 32767;

}  // namespace qav
