// The picture into the window: where it goes and how its pixels spread over the window's. Pure
// functions, kept apart from the window so that they can be tested without a display.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "choices.h"
#include "pixel_axis.h"
#include "platform.h"

namespace qav {

struct ViewRect {
  int x = 0, y = 0, w = 0, h = 0;
};

// The 4:3 rectangle (a 320x200 monitor with pixels 1.2 times taller than wide) that fits
// centred into an output of `outW` x `outH` pixels.
ViewRect LetterboxRect(int outW, int outH);

// Where the picture goes in an output of `outW` x `outH`: with `aspect` 4:3 (pixels 1.2 times
// taller than wide), else square pixels; smooth fills the output in that shape (centred, with
// bars), whole takes the largest whole multiple of 320x240 (4:3) or 320x200 (square) that fits,
// centred; a window smaller than one multiple gets the smooth rectangle.
ViewRect ViewRectFor(int outW, int outH, bool aspect, Scaling scaling);

// The strip of a replay's timeline along the bottom of an output `outW` x `outH`, below the
// picture: the track across the whole width, the part of it played, and the marker at `part`
// (0 to 1) of the way along.
struct TimelineRects {
  ViewRect track, played, marker;
};
int TimelineHeight(int outH);
TimelineRects TimelineLayout(int outW, int outH, double part);

// The axes' spread, shared with the runner's videos (lib/).
using qavlib::AxisTap;
using qavlib::NearestAxis;
using qavlib::ScaleAxis;

// The 256 palette entries as 0xAARRGGBB pixels.
std::array<uint32_t, 256> PaletteToArgb(const std::array<uint8_t, 768>& palette);

// Draws the 320x200 picture `screen`, its colours through `lut` (32-bit pixels of any layout
// with 8-bit channels), over cols.size() x rows.size() pixels of `out`, `pitch` bytes a row.
// `rowCache` is scratch room for 200 * cols.size() pixels.
void ScalePicture(const uint8_t* screen, const std::array<uint32_t, 256>& lut,
                  const std::vector<AxisTap>& cols, const std::vector<AxisTap>& rows,
                  uint32_t* rowCache, uint8_t* out, int pitch);

}  // namespace qav
