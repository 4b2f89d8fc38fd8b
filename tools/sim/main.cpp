// qav9j-sim: the game without a window, for tests and reproducible runs, and the videos of
// recorded games.
#include <unistd.h>

#include <iostream>

#include "sim_runner.h"
#ifdef QAV_SIM_VIDEO
#include "video_writer.h"
#endif

int main(int argc, char** argv) {
  qav::sim::SimHost host;
#ifdef QAV_SIM_VIDEO
  host.openVideo = qav::video::OpenVideo;
  host.showProgress = isatty(STDERR_FILENO) == 1;
#endif
  return qav::sim::SimMain(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr,
                           host);
}
