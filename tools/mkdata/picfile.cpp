#include "picfile.h"

#include <cstdio>
#include <stdexcept>

namespace mkdata {

std::vector<uint8_t> PictureRecord(const Image& image, int16_t headerHeight, int rows) {
  std::vector<uint8_t> rec;
  auto put16 = [&rec](int16_t v) {
    rec.push_back(static_cast<uint8_t>(v & 0xFF));
    rec.push_back(static_cast<uint8_t>((static_cast<uint16_t>(v) >> 8) & 0xFF));
  };
  put16(static_cast<int16_t>(image.w - 1));
  put16(headerHeight);
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < image.w; ++x) rec.push_back(image.at(x, y));
  rec.push_back(0);
  rec.push_back(0);
  return rec;
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  // Written under a temporary name and renamed, so a failed run leaves no half file.
  std::string tmp = path + ".tmp";
  std::FILE* f = std::fopen(tmp.c_str(), "wb");
  if (!f) throw std::runtime_error(path + ": cannot create");
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  ok = (std::fclose(f) == 0) && ok;
  if (!ok || std::rename(tmp.c_str(), path.c_str()) != 0) {
    std::remove(tmp.c_str());
    throw std::runtime_error(path + ": cannot write");
  }
}

}  // namespace mkdata
