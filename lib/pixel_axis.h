// How the 320x200 picture's pixels spread over a larger one, one axis at a time: the window's
// scaling and the runner's videos share it, so a video's pixels are the window's.
#pragma once

#include <cstdint>
#include <vector>

namespace qavlib {

// One pixel of a scaled axis: a blend of source pixels `a` and `b`, `w` 256ths of `b` (0: `a`
// alone, and then b == a).
struct AxisTap {
  uint16_t a = 0, b = 0;
  uint16_t w = 0;
};

// How `src` pixels spread over `out`: enlarged by the whole factor that first reaches `out`
// (at most 8) without blending, then sampled linearly at the centre of each output pixel. The
// pixels stay crisp: only where an output pixel straddles two source pixels are they blended.
std::vector<AxisTap> ScaleAxis(int src, int out);
// The same spread without blending: each output pixel shows the source pixel under its centre.
std::vector<AxisTap> NearestAxis(int src, int out);

}  // namespace qavlib
