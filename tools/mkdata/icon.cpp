#include "icon.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "platform.h"

namespace mkdata {

Image FitIcon(const Image& picture, int size) {
  if (size <= 0) throw std::invalid_argument("icon size " + std::to_string(size));
  int left = picture.w, top = picture.h, right = -1, bottom = -1;
  for (int y = 0; y < picture.h; ++y) {
    for (int x = 0; x < picture.w; ++x) {
      if (picture.at(x, y) == 0) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  if (right < 0) throw std::invalid_argument("the picture has no drawn pixel");
  const int w = right - left + 1, h = bottom - top + 1;
  const int longest = std::max(w, h);
  // Whole multiples keep every source pixel square; a drawing larger than the icon loses
  // rows and columns instead of being smeared.
  int outW = 0, outH = 0;
  if (longest <= size) {
    outW = w * (size / longest);
    outH = h * (size / longest);
  } else {
    outW = std::max(1, w * size / longest);
    outH = std::max(1, h * size / longest);
  }
  Image icon(size, size);
  const int x0 = (size - outW) / 2, y0 = (size - outH) / 2;
  for (int y = 0; y < outH; ++y) {
    // The source pixel under the centre of this one; for a whole multiple k it is y / k.
    const int sy = top + (2 * y + 1) * h / (2 * outH);
    for (int x = 0; x < outW; ++x) {
      const int sx = left + (2 * x + 1) * w / (2 * outW);
      icon.set(x0 + x, y0 + y, picture.at(sx, sy));
    }
  }
  return icon;
}

std::vector<uint8_t> IconRgba(const Image& icon, const Palette& pal) {
  std::vector<uint8_t> rgba(icon.px.size() * 4, 0);
  for (size_t i = 0; i < icon.px.size(); ++i) {
    const uint8_t index = icon.px[i];
    if (index == 0) continue;
    const Rgb6& c = pal.colour[index];
    rgba[4 * i + 0] = qav::ScaleComponent(c.r);
    rgba[4 * i + 1] = qav::ScaleComponent(c.g);
    rgba[4 * i + 2] = qav::ScaleComponent(c.b);
    rgba[4 * i + 3] = 255;
  }
  return rgba;
}

}  // namespace mkdata
