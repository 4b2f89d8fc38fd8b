// QAV9J in a web browser: the game over the browser backend. The page passes the game's
// arguments (the seed) from its address: index.html?seed=N.
#include <memory>
#include <string>
#include <vector>

#include "main.h"
#include "platform_web.h"

int main(int argc, char** argv) {
  // Asyncify keeps this frame, and so these objects, alive while the game sleeps in its waits.
  qav::WebPlatform platform;
  platform.SetArgs(std::vector<std::string>(argv + 1, argv + argc));
  auto game = std::make_unique<qav::Game>(platform);
  const int code = qav::RunGame(*game);
  platform.Write(code == 0 ? "\nThe game has ended. Reload the page to play again.\n"
                           : "\nThe game stopped (exit code " + std::to_string(code) +
                                 "). Reload the page to try again.\n");
  return code;
}
