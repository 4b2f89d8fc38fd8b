#include "pixel_axis.h"

#include <algorithm>

namespace qavlib {

std::vector<AxisTap> ScaleAxis(int src, int out) {
  std::vector<AxisTap> taps;
  if (src <= 0 || out <= 0 || src > 65535) return taps;
  taps.resize(static_cast<size_t>(out));
  const int64_t k = std::clamp((out + src - 1) / src, 1, 8);
  const int64_t big = src * k;  // the axis enlarged by the whole factor
  for (int o = 0; o < out; ++o) {
    // The centre of output pixel o on the enlarged axis, in 256ths: (o + 1/2) * big / out - 1/2.
    const int64_t u = std::max<int64_t>(0, (2 * o + 1) * big * 128 / out - 128);
    const int64_t i0 = u >> 8;
    const int64_t i1 = std::min(i0 + 1, big - 1);
    AxisTap& t = taps[static_cast<size_t>(o)];
    t.a = static_cast<uint16_t>(i0 / k);
    t.b = static_cast<uint16_t>(i1 / k);
    t.w = static_cast<uint16_t>(u & 255);
    if (t.a == t.b || t.w == 0) {
      t.b = t.a;
      t.w = 0;
    }
  }
  return taps;
}

std::vector<AxisTap> NearestAxis(int src, int out) {
  std::vector<AxisTap> taps;
  if (src <= 0 || out <= 0 || src > 65535) return taps;
  taps.resize(static_cast<size_t>(out));
  for (int o = 0; o < out; ++o) {
    const auto a = static_cast<uint16_t>((2 * int64_t(o) + 1) * src / (2 * int64_t(out)));
    taps[static_cast<size_t>(o)] = AxisTap{a, a, 0};
  }
  return taps;
}

}  // namespace qavlib
