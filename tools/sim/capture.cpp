/*
 * Copies the game's world into one flat buffer and writes byte buffers to files, reporting a
 * failed write by return value and message.
 */
#include "capture.h"

#include <cerrno>
#include <cstring>
#include <fstream>

#include "main.h"

namespace qav::sim {

std::vector<uint8_t> CaptureWorld(const Game& g) {
  std::vector<uint8_t> world(kWorldDumpSize, 0);
  for (int r = 0; r < WORLDHEIGHT; ++r) {
    // A missing row stays zero, so row r starts at r * WORLDWIDTH whichever rows exist.
    if (g.Strip[r])
      std::memcpy(world.data() + static_cast<size_t>(r) * WORLDWIDTH, g.Strip[r], WORLDWIDTH);
  }
  return world;
}

std::string SystemReason(int e) { return e != 0 ? std::strerror(e) : "input/output error"; }

bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error) {
  errno = 0;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (out)
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffer, so a full disk may show only here; it has to happen before the
  // final check.
  if (out) out.close();
  if (!out) {
    error = "cannot write \"" + path + "\": " + SystemReason(errno);
    return false;
  }
  return true;
}

}  // namespace qav::sim
