/*
 * Flattens the world's rows into one block and writes blocks of bytes out, turning a WriteError
 * into a message.
 */
#include "capture.h"

#include <cstring>

#include "main.h"
#include "output_file.h"

namespace qav::sim {

std::vector<uint8_t> CaptureWorld(const Game& g) {
  std::vector<uint8_t> world(kWorldDumpSize, 0);
  // Row r starts at byte r * WORLDWIDTH, so a skipped row still keeps its place.
  for (int r = 0; r < WORLDHEIGHT; ++r) {
    if (g.Strip[r])
      std::memcpy(world.data() + static_cast<size_t>(r) * WORLDWIDTH, g.Strip[r], WORLDWIDTH);
  }
  return world;
}

// strerror(0) would describe success, so 0 gets a general phrase.
std::string SystemReason(int e) { return e != 0 ? std::strerror(e) : "input/output error"; }

bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error) {
  try {
    qavlib::WriteFile(path, bytes);
    return true;
  } catch (const qavlib::WriteError& e) {
    error = e.what();
    return false;
  }
}

}  // namespace qav::sim
