// QAV9J --replay=FILE: a recording watched in the window, over the data of the current folder,
// with the viewer's keys and a timeline below the picture.
#pragma once

#include <SDL.h>

#include <optional>
#include <string>

#include "platform_sdl.h"
#include "replay_viewer.h"

namespace qav {

// The viewer's key at the physical place of `sc`, if it is one of them.
std::optional<sim::ViewerKey> ViewerKeyFor(SDL_Scancode sc);

// Watches the recording at `path` (named `shown` in messages) until Esc, the close button or a
// stop signal. Returns the exit code: 0, or 70 once the game was seen not to play as recorded;
// 65 for a recording that cannot be read or was made over other data, or the game's own code
// when it cannot start; 1 without a display.
int RunViewer(SdlPlatform& platform, const std::string& path, const std::string& shown);

}  // namespace qav
