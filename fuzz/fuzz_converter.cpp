// The converter's picture path on any bytes as the painted picture: the picture, a Windows bitmap
// or a PNG as its first bytes say, is decoded and scanned into the landscape file's records,
// which are put together in memory (never in a file). A picture that cannot be loaded is refused
// with the converter's own error.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "convert.h"
#include "fuzz_support.h"
#include "landscape_file.h"
#include "picture_buffer.h"
#include "picture_file.h"

using namespace dromland2;

namespace {

// Most pixels scanned of one picture. The converter takes pictures of up to 2^26 pixels, which
// a few hundred bytes of run-length codes can describe; under the fuzzer's instrumentation the
// scan of such a picture takes half a minute (a tenth of a second in a plain build). A larger
// picture is scanned in its top rows only, over its whole width: the scan treats every row
// alike, and more rows would only slow the search.
constexpr int64_t kScannedPixels = int64_t{1} << 16;

// The top rows of a picture, as a picture.
class TopRows : public Picture {
 public:
  TopRows(const Picture& whole, int32_t rows) {
    const ptrdiff_t stride = whole.Height() > 1 ? whole.Row(1) - whole.Row(0) : whole.Width();
    Attach(whole.Width(), rows, whole.Row(0), stride);
  }
};

// One column from the top, as the painter's tool reads it: water (blue above both red and
// green by more than 20) first, else any colour but black is land; 0 means nothing found, so a
// find in a row that is 0 modulo 256 does not count; the scan ends at the first recorded land.
ColumnRows ScanColumn(const Picture& picture, int32_t x) {
  uint8_t land = 0, water = 0;
  for (int32_t y = 0; y < picture.Height() && land == 0; ++y) {
    const uint32_t c = picture.Pixel(x, y);
    const int32_t r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
    if (b > r + 20 && b > g + 20) {
      if (water == 0) water = static_cast<uint8_t>(y);
    } else if (c > 0 && land == 0) {
      land = static_cast<uint8_t>(y);
    }
  }
  return {land, water == 0 ? land : water};
}

// The size the file's own header gives, which a picture loaded from it must have: the PNG's
// header chunk, or the bitmap's info header (16-bit sizes in the core header, a negative height
// for rows stored top-down). False when the bytes are too short to tell.
bool HeaderSize(const uint8_t* data, size_t size, int64_t& width, int64_t& height) {
  auto at = [&](size_t i) -> uint32_t { return i < size ? data[i] : 0; };
  if (size >= 24 && at(0) == 0x89 && at(1) == 'P') {
    width = at(16) << 24 | at(17) << 16 | at(18) << 8 | at(19);
    height = at(20) << 24 | at(21) << 16 | at(22) << 8 | at(23);
    return true;
  }
  if (size < 26) return false;
  if ((at(14) | at(15) << 8 | at(16) << 16 | at(17) << 24) == 12) {
    width = at(18) | at(19) << 8;
    height = at(20) | at(21) << 8;
    return true;
  }
  width = static_cast<int32_t>(at(18) | at(19) << 8 | at(20) << 16 | at(21) << 24);
  height = static_cast<int32_t>(at(22) | at(23) << 8 | at(24) << 16 | at(25) << 24);
  if (height < 0) height = -height;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string file = qav::fuzz::WriteInput("nland2.bmp", data, size);
  const int freeFd = qav::fuzz::LowestFreeDescriptor();

  std::unique_ptr<Picture> picture;
  try {
    picture = LoadPicture(file);
  } catch (const ConvertError&) {
  }
  if (picture) {
    const int32_t width = picture->Width(), height = picture->Height();
    if (width < 0 || height < 0 || width > kMaxPictureSide || height > kMaxPictureSide ||
        int64_t{width} * height > kMaxPicturePixels) {
      qav::fuzz::Finding("a picture of " + std::to_string(width) + " x " + std::to_string(height) +
                         " pixels was loaded");
    }

    int64_t headerWidth = 0, headerHeight = 0;
    if (!HeaderSize(data, size, headerWidth, headerHeight) || headerWidth != width ||
        headerHeight != height) {
      qav::fuzz::Finding("a picture of " + std::to_string(width) + " x " + std::to_string(height) +
                         " pixels was loaded from a header of " + std::to_string(headerWidth) +
                         " x " + std::to_string(headerHeight));
    }

    std::unique_ptr<Picture> top;
    if (width > 0 && int64_t{width} * height > kScannedPixels) {
      top = std::make_unique<TopRows>(*picture, std::max<int32_t>(1, kScannedPixels / width));
    }
    const Picture& scanned = top ? *top : *picture;
    const std::vector<ColumnRows> columns = ScanPicture(scanned);
    if (columns.size() != static_cast<size_t>(width)) {
      qav::fuzz::Finding(std::to_string(columns.size()) + " columns scanned of " +
                         std::to_string(width));
    }
    for (int32_t x = 0; x < width; ++x) {
      const ColumnRows want = ScanColumn(scanned, x);
      const ColumnRows got = columns[static_cast<size_t>(x)];
      if (got.LandRow != want.LandRow || got.WaterRow != want.WaterRow) {
        qav::fuzz::Finding("column " + std::to_string(x) + " scanned as land " +
                           std::to_string(got.LandRow) + ", water " + std::to_string(got.WaterRow) +
                           "; it reads land " + std::to_string(want.LandRow) + ", water " +
                           std::to_string(want.WaterRow));
      }
    }

    // The landscape file, in memory: the header, then one record per column.
    const qav::tLandFileHeader header = qav::MakeLandFileHeader(width, height);
    std::vector<uint8_t> out(header.Bytes.begin(), header.Bytes.end());
    for (const ColumnRows& rows : columns) {
      qav::tLandFileElement element;
      element.SetLandHeight(rows.LandRow);
      element.SetWaterHeight(rows.WaterRow);
      out.insert(out.end(), element.Bytes.begin(), element.Bytes.end());
    }
    const uint8_t* h = out.data();
    const uint32_t fileWidth = h[0] | h[1] << 8 | h[2] << 16 | uint32_t{h[3]} << 24;
    const uint32_t fileHeight = h[4] | h[5] << 8 | h[6] << 16 | uint32_t{h[7]} << 24;
    if (out.size() != 16 + 8 * static_cast<size_t>(width) ||
        fileWidth != static_cast<uint32_t>(width) || fileHeight != static_cast<uint32_t>(height)) {
      qav::fuzz::Finding("the landscape file's header does not give the picture's size");
    }
  }
  if (qav::fuzz::LowestFreeDescriptor() != freeFd) qav::fuzz::Finding("the picture was left open");
  return 0;
}
