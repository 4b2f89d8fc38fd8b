// PNG files as pictures for the conversion, decoded by libpng.
#pragma once

#include <memory>
#include <string>

#include "convert.h"

namespace dromland2 {

// Loads a PNG file. Throws ConvertError naming the file and the reason when it cannot be read,
// is damaged or is too large.
std::unique_ptr<Picture> LoadPng(const std::string& path);

}  // namespace dromland2
