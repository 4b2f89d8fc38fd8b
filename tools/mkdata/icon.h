// Desktop icons from the pixel-art sources: the drawing enlarged without blending, on a
// transparent square.
#pragma once

#include <cstdint>
#include <vector>

#include "palette.h"
#include "sprite.h"

namespace mkdata {

// The drawn pixels of `picture` (all but index 0, cut to their bounding box) in a size x size
// square, centred, the rest 0. Each pixel is a copy of one pixel of the drawing: whole multiples
// when the drawing fits, else the drawing's pixel under each pixel's centre. Throws
// std::invalid_argument when nothing is drawn or size is not positive.
Image FitIcon(const Image& picture, int size);

// `icon` as RGBA bytes through `pal` (the game's 6-to-8-bit rule), index 0 fully transparent
// and every other index opaque.
std::vector<uint8_t> IconRgba(const Image& icon, const Palette& pal);

}  // namespace mkdata
