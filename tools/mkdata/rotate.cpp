/*
 * Turns and mirrors small palette-index pictures without blending, so an output pixel is an index
 * from the source or 0. RotationSet uses a touch-up where there is one and otherwise calls Rotate.
 * Rotate copies quarter turns of square pictures pixel for pixel; for other angles it samples an
 * eightfold enlargement and lets the samples vote. Lookups outside a picture give 0, which both
 * the sampling and Scale2x rely on.
 */
#include "rotate.h"

#include <cmath>

namespace mkdata {

Image Scale2x(const Image& s) {
  Image d(s.w * 2, s.h * 2);
  for (int y = 0; y < s.h; ++y) {
    for (int x = 0; x < s.w; ++x) {
      uint8_t p = s.at(x, y);
      uint8_t a = s.at(x, y - 1), b = s.at(x + 1, y), c = s.at(x - 1, y), e = s.at(x, y + 1);
      uint8_t e0 = p, e1 = p, e2 = p, e3 = p;
      // A corner takes a neighbour's colour only where its two adjacent neighbours agree and
      // neither equals the one opposite it. With a and c both 5 and the rest 0, e0 becomes 5 and
      // the other three stay 0.
      if (c == a && c != e && a != b) e0 = a;
      if (a == b && a != c && b != e) e1 = b;
      if (e == c && e != b && c != a) e2 = c;
      if (b == e && b != a && e != c) e3 = e;
      d.set(2 * x, 2 * y, e0);
      d.set(2 * x + 1, 2 * y, e1);
      d.set(2 * x, 2 * y + 1, e2);
      d.set(2 * x + 1, 2 * y + 1, e3);
    }
  }
  return d;
}

namespace {

Image QuarterTurns(const Image& s, int quarters) {
  // Square pictures only; the centre stays put.
  Image d(s.w, s.h);
  for (int y = 0; y < s.h; ++y) {
    for (int x = 0; x < s.w; ++x) {
      int sx = x, sy = y;
      switch (quarters & 3) {
        case 0: break;
        case 1:
          // Each output pixel looks up its source: at width 3, output (2, 0) reads source (0, 0),
          // so the top left lands top right.
          sx = y;
          sy = s.w - 1 - x;
          break;  // clockwise on the screen
        case 2:
          sx = s.w - 1 - x;
          sy = s.h - 1 - y;
          break;
        case 3:
          sx = s.h - 1 - y;
          sy = x;
          break;
      }
      d.set(x, y, s.at(sx, sy));
    }
  }
  return d;
}

}  // namespace

Image Rotate(const Image& src, double degrees, const std::array<int, 256>& weight, bool smooth,
             double clearShare) {
  double q = degrees / 90.0;
  if (std::fabs(q - std::nearbyint(q)) < 1e-9 && src.w == src.h) {
    return QuarterTurns(src, static_cast<int>(std::lrint(q)) & 3);
  }
  constexpr int F = 8;  // enlargement and samples per side of an output pixel
  Image big = src;
  if (smooth) {
    // Three doublings make the factor 8 that F states; changing one means changing the other.
    for (int k = 0; k < 3; ++k) big = Scale2x(big);
  } else {
    big = Image(src.w * F, src.h * F);
    for (int y = 0; y < big.h; ++y)
      for (int x = 0; x < big.w; ++x) big.set(x, y, src.at(x / F, y / F));
  }
  const double rad = degrees * M_PI / 180.0, c = std::cos(rad), s = std::sin(rad);
  const double cx = src.w / 2.0, cy = src.h / 2.0;
  Image out(src.w, src.h);
  std::array<int, 256> votes{};
  for (int y = 0; y < src.h; ++y) {
    for (int x = 0; x < src.w; ++x) {
      votes.fill(0);
      for (int j = 0; j < F; ++j) {
        for (int i = 0; i < F; ++i) {
          // Sample point in output coordinates, turned back into the source.
          double px = x + (i + 0.5) / F - cx, py = y + (j + 0.5) / F - cy;
          double sx = c * px + s * py + cx, sy = -s * px + c * py + cy;
          // floor sends -0.3 to -1, outside the picture, where a bare cast would pull it into
          // column 0.
          int bx = static_cast<int>(std::floor(sx * F)), by = static_cast<int>(std::floor(sy * F));
          ++votes[big.at(bx, by)];
        }
      }
      uint8_t best = 0;
      // With a share of 0.62 the limit is 39.68: 40 clear samples of 64 leave the pixel clear, 39
      // let the colours vote.
      if (votes[0] < clearShare * F * F) {
        int bestScore = 0;
        for (int k = 1; k < 256; ++k) {
          int score = votes[k] * weight[k];
          // The strict comparison gives a tie to the lower index.
          if (score > bestScore) {
            bestScore = score;
            best = static_cast<uint8_t>(k);
          }
        }
      }
      out.set(x, y, best);
    }
  }
  return out;
}

Image MirrorX(const Image& src) {
  Image d(src.w, src.h);
  for (int y = 0; y < src.h; ++y)
    for (int x = 0; x < src.w; ++x) d.set(x, y, src.at(src.w - 1 - x, y));
  return d;
}

std::vector<Image> RotationSet(const Sprite& sprite, int count) {
  std::vector<Image> set;
  for (int i = 1; i <= count; ++i) {
    auto t = sprite.touchups.find(i);
    if (t != sprite.touchups.end()) {
      set.push_back(t->second);
    } else {
      set.push_back(Rotate(sprite.image, (i - 1) * 360.0 / count, sprite.weight, sprite.smooth,
                           sprite.clearShare));
    }
  }
  return set;
}

}  // namespace mkdata
