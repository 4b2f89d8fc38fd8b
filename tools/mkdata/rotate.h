// Pixel-art rotation: the small picture is enlarged (Scale2x three times, or plain
// nearest), each output pixel takes F x F samples of the enlarged picture turned about
// the picture's centre, and the samples vote. Transparency wins a vote only with a clear
// majority, so thin lines survive the turn.
#pragma once

#include <array>
#include <vector>

#include "sprite.h"

namespace mkdata {

// Doubles the picture with Scale2x (corners follow diagonal edges); outside is transparent.
Image Scale2x(const Image& src);

// The picture turned clockwise on the screen by `degrees` about its centre (w/2, h/2).
// Multiples of 90 degrees turn exactly, pixel for pixel.
// `smooth` enlarges with Scale2x instead of nearest; `clearShare` is the share of
// transparent samples that a transparent pixel needs.
Image Rotate(const Image& src, double degrees, const std::array<int, 256>& weight, bool smooth,
             double clearShare);

// Mirror image left to right (about the vertical line through the centre).
Image MirrorX(const Image& src);

// The `count` pictures of the sprite turned by 360/count degrees each, picture 1 unturned;
// touch-ups replace the generated pictures they name.
std::vector<Image> RotationSet(const Sprite& sprite, int count);

}  // namespace mkdata
