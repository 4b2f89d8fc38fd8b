// What the runner keeps of the last frame: the world rows, the screen and the palette,
// and how they are written out.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "landscape_file.h"
#include "screen_rgb.h"

namespace qav {
struct Game;
}

namespace qav::sim {

constexpr int kShotWidth = kScreenWidth;
constexpr int kShotHeight = kScreenHeight;
constexpr size_t kWorldDumpSize = static_cast<size_t>(WORLDHEIGHT) * WORLDWIDTH;

// The 200 world rows, top row first; a row that is not allocated reads as zeros.
std::vector<uint8_t> CaptureWorld(const Game& g);

// Screenshots look the same from the runner and from the game program.
using qav::ScreenToRgb;

// The system's words for error number `e` (from errno), for messages that give the reason.
std::string SystemReason(int e);

// Writes `bytes` as the whole file `path` (lib/output_file); false with `error` naming the file
// and the reason when it cannot.
bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error);

}  // namespace qav::sim
