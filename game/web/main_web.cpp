// QAV9J in a web browser: the player's page (index.html), the game alone.
#include <string>
#include <vector>

#include "page_web.h"

int main(int argc, char** argv) {
  return qav::PlayPage(std::vector<std::string>(argv + 1, argv + argc), nullptr);
}
