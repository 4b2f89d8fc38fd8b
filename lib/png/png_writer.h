// PNG files of 8-bit RGB and RGBA pictures, for the game's and the runner's screenshots, the
// contact sheets and the desktop icons. Files are written by the programs' one writer
// (lib/output_file): whole or not at all.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qav {

// Writes `rgb` (width x height triples, row by row from the top) as a PNG at `path`.
// Returns false with `error` naming the file and the reason when it cannot; an earlier file of
// that name is then left as it was.
bool WritePng(const std::string& path, const std::vector<uint8_t>& rgb, int width, int height,
              std::string& error);

// The same for `rgba`: width x height quadruples, the alpha not premultiplied (0 transparent).
bool WritePngRgba(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height,
                  std::string& error);

// The PNG file of `rgb` (as for WritePng) in `png`, for a program that writes it itself; false
// with `error` saying why when it cannot be made.
bool EncodePng(const std::vector<uint8_t>& rgb, int width, int height, std::vector<uint8_t>& png,
               std::string& error);

}  // namespace qav
