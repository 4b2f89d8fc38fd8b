// The page has no libpng (Emscripten's port would be fetched from the internet), so the runner's
// screenshots are refused there with a clear reason; the trace needs no pictures.
#include "png_writer.h"

namespace qav {

namespace {

bool NoPng(const std::string& path, std::string& error) {
  error = "cannot write \"" + path + "\": the web page has no PNG writer";
  return false;
}

}  // namespace

bool WritePng(const std::string& path, const std::vector<uint8_t>&, int, int, std::string& error) {
  return NoPng(path, error);
}

bool WritePngRgba(const std::string& path, const std::vector<uint8_t>&, int, int,
                  std::string& error) {
  return NoPng(path, error);
}

}  // namespace qav
