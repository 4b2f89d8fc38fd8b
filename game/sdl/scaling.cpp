// The picture into the window: where it goes at 4:3 or square, and its pixels spread over the
// window's, crisp, blended only where an output pixel straddles two of the picture's.
#include "scaling.h"

#include <algorithm>
#include <cstring>

namespace qav {

ViewRect LetterboxRect(int outW, int outH) {
  ViewRect r;
  if (outW <= 0 || outH <= 0) return r;
  if (static_cast<int64_t>(outW) * 3 > static_cast<int64_t>(outH) * 4) {
    // Wider than 4:3: full height, bars left and right.
    r.h = outH;
    r.w = static_cast<int>((static_cast<int64_t>(outH) * 8 + 3) / 6);  // outH * 4 / 3, rounded
  } else {
    r.w = outW;
    r.h = static_cast<int>((static_cast<int64_t>(outW) * 6 + 4) / 8);  // outW * 3 / 4, rounded
  }
  r.x = (outW - r.w) / 2;
  r.y = (outH - r.h) / 2;
  return r;
}

ViewRect ViewRectFor(int outW, int outH, bool aspect, Scaling scaling) {
  if (outW <= 0 || outH <= 0) return ViewRect{};
  ViewRect r;
  if (scaling == Scaling::kWhole) {
    const int unitH = aspect ? 240 : 200;
    const int k = std::min(outW / 320, outH / unitH);
    if (k >= 1) {
      r.w = 320 * k;
      r.h = unitH * k;
      r.x = (outW - r.w) / 2;
      r.y = (outH - r.h) / 2;
      return r;
    }
  }
  if (aspect) return LetterboxRect(outW, outH);
  r.w = outW;
  r.h = outH;
  return r;
}

int TimelineHeight(int outH) { return outH <= 0 ? 0 : std::max(std::min(outH, 8), outH / 16); }

TimelineRects TimelineLayout(int outW, int outH, double part) {
  TimelineRects t;
  const int h = TimelineHeight(outH);
  if (outW <= 0 || h <= 0) return t;
  t.track = {0, outH - h, outW, h};
  const int markerW = std::max(2, outW / 160);
  const double along = std::clamp(part, 0.0, 1.0) * (outW - markerW);
  const int x = static_cast<int>(along);
  t.played = {0, outH - h, x, h};
  t.marker = {x, outH - h, std::min(markerW, outW), h};
  return t;
}

std::array<uint32_t, 256> PaletteToArgb(const std::array<uint8_t, 768>& palette) {
  std::array<uint32_t, 256> argb{};
  for (int i = 0; i < 256; ++i) {
    uint32_t r = ScaleComponent(palette[i * 3 + 0]);
    uint32_t g = ScaleComponent(palette[i * 3 + 1]);
    uint32_t b = ScaleComponent(palette[i * 3 + 2]);
    argb[i] = 0xFF000000u | (r << 16) | (g << 8) | b;
  }
  return argb;
}

namespace {

// p and q mixed channel by channel, w 256ths of q; each of the four bytes on its own.
inline uint32_t Blend(uint32_t p, uint32_t q, uint32_t w) {
  const uint32_t v = 256 - w;
  const uint32_t rb =
      (((p & 0x00FF00FFu) * v + (q & 0x00FF00FFu) * w + 0x00800080u) >> 8) & 0x00FF00FFu;
  const uint32_t ag =
      (((p >> 8) & 0x00FF00FFu) * v + ((q >> 8) & 0x00FF00FFu) * w + 0x00800080u) & 0xFF00FF00u;
  return rb | ag;
}

}  // namespace

void ScalePicture(const uint8_t* screen, const std::array<uint32_t, 256>& lut,
                  const std::vector<AxisTap>& cols, const std::vector<AxisTap>& rows,
                  uint32_t* rowCache, uint8_t* out, int pitch) {
  const size_t w = cols.size();
  // Each row of the picture across first: the rows shown are copies or blends of two of these.
  for (int y = 0; y < 200; ++y) {
    const uint8_t* src = screen + y * 320;
    uint32_t* across = rowCache + static_cast<size_t>(y) * w;
    for (size_t x = 0; x < w; ++x) {
      const AxisTap t = cols[x];
      const uint32_t p = lut[src[t.a]];
      across[x] = t.w == 0 ? p : Blend(p, lut[src[t.b]], t.w);
    }
  }
  for (size_t y = 0; y < rows.size(); ++y) {
    const AxisTap t = rows[y];
    uint32_t* dst = reinterpret_cast<uint32_t*>(out + static_cast<ptrdiff_t>(y) * pitch);
    const uint32_t* a = rowCache + static_cast<size_t>(t.a) * w;
    if (t.w == 0) {
      std::memcpy(dst, a, w * sizeof(uint32_t));
      continue;
    }
    const uint32_t* b = rowCache + static_cast<size_t>(t.b) * w;
    for (size_t x = 0; x < w; ++x) dst[x] = Blend(a[x], b[x], t.w);
  }
}

}  // namespace qav
