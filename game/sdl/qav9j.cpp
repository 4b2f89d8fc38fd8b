// QAV9J: the game on SDL2.
#define SDL_MAIN_HANDLED
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "main.h"
#include "platform_sdl.h"

int main(int argc, char** argv) {
  SDL_SetMainReady();
  qav::SdlPlatform platform;
  platform.SetArgs(std::vector<std::string>(argv + 1, argv + argc));
  auto game = std::make_unique<qav::Game>(platform);
  try {
    return qav::RunGame(*game);
  } catch (const std::exception& e) {
    // No window, or the system failed us: the handlers must not outlive the game.
    platform.RemoveKeyboard();
    platform.RemoveTimer();
    platform.SetTextMode();
    const std::string line = std::string("QAV9J: ") + e.what();
    std::cerr << line << std::endl;
    return 1;
  }
}
