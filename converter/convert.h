// One conversion of a landscape picture into a landscape file, shared by the window
// and the command line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "landscape_file.h"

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
  // What its reader left out of the file, which the painter should know; the conversion
  // reports these with its own warnings.
  const std::vector<std::string>& Warnings() const { return warnings_; }

 protected:
  Picture() = default;
  void AddWarning(std::string text) { warnings_.push_back(std::move(text)); }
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
  std::vector<std::string> warnings_;
};

// Where a conversion reports to. Message may block until the user has read it.
class Reporter {
 public:
  virtual ~Reporter() = default;
  virtual void Message(const std::string& text) = 0;
  // What the game will make of a picture that is not as the world is, or what of the picture
  // file was left out; the conversion goes on.
  virtual void Warning(const std::string& text) = 0;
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

// The world the game has (as the landscape file's module states it), and the rows a landscape
// file can tell apart.
constexpr int32_t kWorldWidth = qav::WORLDWIDTH;
constexpr int32_t kWorldHeight = qav::WORLDHEIGHT;
constexpr int32_t kRowsStored = 256;

// The warnings for a picture of this size: what the game will make of a picture that is not
// 2599 x 200. Empty for a picture of the world's size.
std::vector<std::string> SizeWarnings(int32_t width, int32_t height);

// What one conversion wrote: the picture's size and the column records.
struct Conversion {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<ColumnRows> columns;
  std::vector<std::string> warnings;
};

// Writes the landscape file of `picture` to `destination`. The file appears, replacing any
// earlier one, only once it is complete; on an error the old file is left as it was. Its
// warnings are the picture's own, then those of its size, then those of its columns.
Conversion Convert(const Picture& picture, const std::string& destination, Reporter& reporter);

// A world column as the game will hold it after loading a landscape file: rows from `ground`
// down are ground (200 or more: no ground in the world); rows from `water` down to the ground
// are water when `water` is not 0 and lies above the ground.
struct WorldColumn {
  int32_t ground;
  int32_t water;
};

// The game's 2599 world columns after loading these records: the first 2599 as written, and
// the columns a narrower file does not describe flat ground on the bottom row, as the game
// makes them.
std::vector<WorldColumn> WorldAsLoaded(const std::vector<ColumnRows>& columns);

// Whether the game has water in this column.
inline bool HasWater(const WorldColumn& c) { return c.water != 0 && c.water < c.ground; }
// Whether the game makes the column ground from its very top (no land found: a wall up to the
// sky), or has none of its ground inside the world: the columns a painter is warned of.
inline bool GroundFromTheTop(const WorldColumn& c) { return c.ground == 0; }
inline bool GroundBelowTheWorld(const WorldColumn& c) { return c.ground >= kWorldHeight; }

// What a painter should know of the world the game makes of these columns, one line each: the
// columns the game makes ground from the very top (no land found: a wall up to the sky), those
// whose land lies below the world (the game shows no ground there and beeps once for each while
// it loads, a tenth of a second a column, and the line says for how long in all), and the
// buildings that will stand at the bottom of water. Empty when there is none of them. Every
// conversion reports these after its size warnings: the command line, the batch and the preview
// all show these lines.
std::vector<std::string> ColumnWarnings(const std::vector<WorldColumn>& world);

// The preview's summary of `done`, written to `destination`: a line naming the file and what the
// marks under the profile mean, then a line when no column needs looking at, then "Warning: "
// and each of the conversion's warnings, as the command line prints them.
std::string PreviewSummary(const Conversion& done, const std::string& destination);

// Ascending columns as runs of neighbours, "3, 10-12, 500", at most `most` runs; `left` is set
// to the number of columns after them that are not named.
std::string ColumnRuns(const std::vector<int32_t>& columns, size_t most, size_t& left);

// The Convert button: loads the picture file `source` (a Windows bitmap or a PNG), then converts
// it. A destination that is the source itself is refused, and a picture that cannot be loaded
// leaves the destination untouched.
Conversion Button1Click(const std::string& source, const std::string& destination,
                        Reporter& reporter);

}  // namespace dromland2
