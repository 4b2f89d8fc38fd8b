// qav9j-sim: the game without a window, for tests and reproducible runs.
#include <iostream>

#include "sim_runner.h"

int main(int argc, char** argv) {
  return qav::sim::SimMain(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
