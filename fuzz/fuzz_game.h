// A fresh game for each input of the game's fuzz targets.
#pragma once

#include <memory>

#include "main.h"
#include "platform_headless.h"
#include "vga.h"

namespace qav::fuzz {

// A game with no window, as start-up has it once the graphics mode is on. Made anew for every
// input, so that no input leaves anything behind for the next.
struct FreshGame {
  FreshGame() : plat(std::make_unique<HeadlessPlatform>()), game(std::make_unique<Game>(*plat)) {
    InitVideo(*game);
  }
  std::unique_ptr<HeadlessPlatform> plat;
  std::unique_ptr<Game> game;
};

}  // namespace qav::fuzz
