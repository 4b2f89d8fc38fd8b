// The way back: a landscape file as an editable picture.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace dromland2 {

// The exported picture's colours, as colour values (red in the low byte): black sky, blue
// water, and a land colour that is neither.
constexpr uint32_t kExportSky = 0x000000;
constexpr uint32_t kExportWater = 0xFF0000;  // blue
constexpr uint32_t kExportLand = 0x2E8B57;   // sea green: R 0x57, G 0x8B, B 0x2E

// What an export wrote, and where converting the picture again would not give the file.
struct ExportResult {
  int32_t width = 0;               // columns of the picture
  int32_t height = 0;              // rows of the picture
  std::vector<int32_t> differing;  // columns whose record the picture cannot give, ascending
  // Why those columns differ, each kind once, e.g. "water below its land".
  std::vector<std::string> reasons;
  // What else differs, one sentence each: the header's Height or reserved bytes, a file cut
  // short, bytes after the records.
  std::vector<std::string> notes;
};

// Writes `picture` (a PNG when its name ends in .png, a 24-bit Windows bitmap for .bmp, in any
// case; whole or not at all) from the landscape file `land`: one column per record, as many rows as
// the header's Height; in each column sky down to the water row, water down to the land row, land
// down to the bottom. Every file dromland2 writes from a picture converts back from this one byte
// for byte. Whatever no picture gives is drawn as near as it can be, and the columns and notes of
// the result say what differs:
//  - water below its land: land from the land row, no water; but in a picture more than 256
//    rows high, land from 256 rows lower under the water, which is stored as the same row;
//  - water row 0 under land: land from the land row;
//  - a row below the picture's last row: from the last row instead;
//  - non-zero reserved bytes: the column as if they were zero.
// A header Height outside 1..65535, which no picture has, gives a picture just high enough for
// the deepest row a record names, at least 1 row. A file cut short gives one column per complete
// record; bytes after the records are left out.
// Throws ConvertError naming the file and the reason, writing nothing, when the picture's name
// has another ending, when the file cannot be read, is not a landscape file (a header Width
// below 0 or above kMaxPictureSide, which nothing writes: a bitmap or a PNG given in its place)
// or holds no column record (an empty file, a header cut short, Width 0, no complete record: a
// bitmap has at least one column), when the picture would be larger than a
// conversion takes (more than kMaxPicturePixels in all; nothing is allocated for it), when the
// destination is the landscape file itself, or when the picture cannot be written.
ExportResult ExportLandscape(const std::string& land, const std::string& picture);

// The command `dromland2 --export LAND PICTURE`: exports, writes one line on `out`
// ("Wrote PICTURE: W x H pixels") and, when converting the picture again would not give LAND,
// one warning line on `err` naming the differing columns (as ranges) with the reasons and the
// notes. Returns the exit code: 0 when the picture was written, 1 with one line
// "dromland2: <reason>" on `err` when it was not.
int RunExport(const std::string& land, const std::string& picture, std::ostream& out,
              std::ostream& err);

}  // namespace dromland2
