// The page's program, for both pages: the player's (index.html) and the traced one the tests
// load (trace.html), which watches each frame besides.
#pragma once

#include <string>
#include <vector>

#include "main.h"

namespace qav {

// Plays the game, or watches a recording (--replay FILE), with the page's arguments `args`
// (after the program's name). `watch`, when given, sees every frame of the game as the page's
// own observer does. Returns the program's exit code.
int PlayPage(std::vector<std::string> args, FrameObserver* watch);

}  // namespace qav
