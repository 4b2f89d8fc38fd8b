// The page's viewer of a recording: the replay engine and viewer that every backend shares
// (lib/sim's ReplaySession and ReplayViewer) on the page's canvas, with the viewer's keys from
// the page's key events, a click on the timeline beside the canvas to seek, and its time, speed
// and end shown beside the canvas and in the tab's title.
#pragma once

#include <string>

#include "platform_web.h"

namespace qav {

// Watches the recording in the file `path` until Esc; messages name it by its file name.
// Returns what qav9j-sim --replay would: 0 when it played as recorded, else the code of the
// reason (a recording that cannot be read or watched, a game that did not play as recorded).
int WatchRecording(WebPlatform& platform, const std::string& path);

}  // namespace qav
