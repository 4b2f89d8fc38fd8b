// dromland2's conversion for the page (emcmake only): a module of its own, convert.js and
// convert.wasm, which the page loads when a picture is dropped on it. The page writes the
// dropped file into this module's files and calls one of these; what they say comes out as
// dromland2 prints it, messages through the module's print and the warnings and the error
// through its printErr, and the landscape file is left at `land`. A PNG is decoded by the
// browser, which hands over its pixels; a bitmap is read by the converter's own reader.
#include <emscripten.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bitmap.h"
#include "console_report.h"
#include "picture_buffer.h"

using dromland2::Reporter;

// The Windows bitmap `picture` converted into `land`: 0, or 1 after an error.
extern "C" EMSCRIPTEN_KEEPALIVE int qav_convert_bitmap(const char* picture, const char* land) {
  return dromland2::ConvertOnConsole(
      [&](Reporter& r) { dromland2::Convert(*dromland2::LoadBitmap(picture), land, r); });
}

// The picture named `picture`, which the browser decoded into width x height pixels of RGBA
// bytes in the file `rgba`, converted into `land`.
extern "C" EMSCRIPTEN_KEEPALIVE int qav_convert_rgba(const char* picture, int width, int height,
                                                     const char* rgba, const char* land) {
  return dromland2::ConvertOnConsole([&](Reporter& r) {
    std::ifstream in(rgba, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                     std::istreambuf_iterator<char>()};
    dromland2::Convert(
        *dromland2::PictureFromRgba(picture, width, height, bytes.data(), bytes.size()), land, r);
  });
}

// A picture that the browser could not decode, refused as the converter refuses one, for `why`.
extern "C" EMSCRIPTEN_KEEPALIVE int qav_convert_refused(const char* picture, const char* why) {
  return dromland2::ConvertOnConsole([&](Reporter&) { dromland2::FailLoad(picture, why); });
}
