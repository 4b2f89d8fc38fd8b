// One conversion of a landscape picture into a landscape file, shared by the window
// and the command line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace dromland2 {

// A decoded picture: Width() x Height() pixels, row by row. A pixel's colour has red in
// bits 0-7, green in bits 8-15 and blue in bits 16-23; the top byte is not part of it.
// Whoever decodes a picture derives from this class to keep the pixels alive.
class Picture {
 public:
  virtual ~Picture() = default;
  Picture(const Picture&) = delete;
  Picture& operator=(const Picture&) = delete;

  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  // Row y, Width() pixels; y is within the picture.
  const uint32_t* Row(int32_t y) const { return pixels_ + static_cast<ptrdiff_t>(y) * stride_; }
  uint32_t Pixel(int32_t x, int32_t y) const { return Row(y)[x] & 0x00FFFFFF; }

 protected:
  Picture() = default;
  // `stride`: pixels from the start of one row to the next.
  void Attach(int32_t width, int32_t height, const uint32_t* pixels, ptrdiff_t stride) {
    width_ = width;
    height_ = height;
    pixels_ = pixels;
    stride_ = stride;
  }

 private:
  int32_t width_ = 0;
  int32_t height_ = 0;
  const uint32_t* pixels_ = nullptr;
  ptrdiff_t stride_ = 0;
};

// Where a conversion reports to. Message may block until the user has read it.
class Reporter {
 public:
  virtual ~Reporter() = default;
  virtual void Message(const std::string& text) = 0;
  virtual void ProgressMax(int32_t max) = 0;
  virtual void ProgressPosition(int32_t position) = 0;
};

// A conversion that could not be done; the text names the file and the reason.
class ConvertError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Largest picture side we take; larger ones are refused before any pixel is read.
constexpr int32_t kMaxPictureSide = 65535;

// The rows found in one column, each modulo 256; 0 means nothing was found.
struct ColumnRows {
  uint8_t LandRow;
  uint8_t WaterRow;
};

// Scans every column from the top: the first water row, the first land row, the scan of a
// column ending at its first recorded land row; a column without water gets its land row
// as water row. One entry per column, left to right.
std::vector<ColumnRows> ScanPicture(const Picture& picture);

// Writes the landscape file of `picture` to `destination`. The file appears, replacing any
// earlier one, only once it is complete; on an error the old file is left as it was.
void Convert(const Picture& picture, const std::string& destination, Reporter& reporter);

// The Convert button: loads the bitmap file `source`, then converts it. A picture that
// cannot be loaded leaves the destination untouched.
void Button1Click(const std::string& source, const std::string& destination, Reporter& reporter);

}  // namespace dromland2
