// A picture file of either kind the converter reads: the choice between a Windows bitmap and a
// PNG.
#pragma once

#include <memory>
#include <string>

#include "convert.h"

namespace dromland2 {

// Loads a picture file, a Windows bitmap or a PNG as its first bytes say. Throws ConvertError
// naming the file and the reason when it cannot.
std::unique_ptr<Picture> LoadPicture(const std::string& path);

}  // namespace dromland2
