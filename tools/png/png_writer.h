// PNG files of 8-bit RGB and RGBA pictures, for the runner's screenshots, the contact sheets and
// the desktop icons.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qav {

// Writes `rgb` (width x height triples, row by row from the top) as a PNG at `path`.
// Returns false with `error` naming the file and the reason when it cannot; a regular file it
// began is removed.
bool WritePng(const std::string& path, const std::vector<uint8_t>& rgb, int width, int height,
              std::string& error);

// The same for `rgba`: width x height quadruples, the alpha not premultiplied (0 transparent).
bool WritePngRgba(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height,
                  std::string& error);

}  // namespace qav
