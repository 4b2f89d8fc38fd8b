#include "export.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
#include <new>
#include <ostream>

#include "bitmap.h"
#include "bmp_writer.h"
#include "convert.h"
#include "destination.h"
#include "landscape_file.h"
#include "png_writer.h"

namespace dromland2 {

namespace {

namespace fs = std::filesystem;

std::string Str(int64_t n) { return std::to_string(n); }

enum class PictureKind { kPng, kBitmap };

// The picture's kind, by the ending of its name; any other ending is refused before anything is
// read or written.
PictureKind PictureKindOf(const std::string& picture) {
  std::string ending = fs::path(picture).extension().string();
  for (char& c : ending) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (ending == ".png") return PictureKind::kPng;
  if (ending == ".bmp") return PictureKind::kBitmap;
  throw ConvertError("Cannot export to \"" + picture +
                     "\": a picture's name ends in .png (a PNG) or .bmp (a Windows bitmap)");
}

// `picture` as a PNG of 8-bit RGB into `file`.
void WritePngPicture(const Picture& picture, Destination& file) {
  std::vector<uint8_t> rgb;
  rgb.reserve(static_cast<size_t>(picture.Width()) * static_cast<size_t>(picture.Height()) * 3);
  for (int32_t y = 0; y < picture.Height(); ++y) {
    for (int32_t x = 0; x < picture.Width(); ++x) {
      const uint32_t c = picture.Pixel(x, y);
      rgb.push_back(static_cast<uint8_t>(c));
      rgb.push_back(static_cast<uint8_t>(c >> 8));
      rgb.push_back(static_cast<uint8_t>(c >> 16));
    }
  }
  std::vector<uint8_t> png;
  std::string error;
  if (!qav::EncodePng(rgb, picture.Width(), picture.Height(), png, error)) {
    throw ConvertError("Cannot make a PNG of " + Str(picture.Width()) + " x " +
                       Str(picture.Height()) + " pixels: " + error);
  }
  file.Write(png.data(), png.size());
}

[[noreturn]] void Refuse(const std::string& land, const std::string& why) {
  throw ConvertError("Cannot export \"" + land + "\": " + why);
}
[[noreturn]] void FailRead(const std::string& land, int err) {
  throw ConvertError("Cannot read landscape file \"" + land + "\": " + std::strerror(err));
}

struct FileClose {
  void operator()(FILE* f) const { std::fclose(f); }
};

// What a landscape file holds, as far as its header lets a picture be made of it.
struct LandFile {
  qav::tLandFileHeader header;
  std::vector<qav::tLandFileElement> records;  // the complete ones, at most Width
  size_t partialBytes = 0;                     // of a record the file ends inside
  uint64_t extraBytes = 0;                     // after the Width records
};

// Reads `land`, refusing a file of which no picture can be made. The records are read only
// once Width is known to be a picture's width, and bytes after them are counted, not kept, so
// no file makes us hold more than 65535 records.
LandFile ReadLandFile(const std::string& land) {
  std::unique_ptr<FILE, FileClose> f(std::fopen(land.c_str(), "rb"));
  if (!f) FailRead(land, errno);
  LandFile file;
  const size_t got = std::fread(file.header.Bytes.data(), 1, file.header.Bytes.size(), f.get());
  if (std::ferror(f.get())) FailRead(land, errno);
  if (got == 0) Refuse(land, "the file is empty");
  if (got < file.header.Bytes.size()) {
    Refuse(land, "the file ends inside its " + Str(qav::tLandFileHeader::kSize) + "-byte header");
  }
  const int32_t width = file.header.Width();
  // No landscape file has a width outside 0 to 65535, the widest a conversion makes; any width
  // in there, even odd ones the game reads otherwise, is still a landscape's.
  if (width < 0 || width > kMaxPictureSide) {
    const auto& b = file.header.Bytes;
    const char* kind = b[0] == 'B' && b[1] == 'M' ? " but a Windows bitmap"
                       : b[0] == 0x89 && b[1] == 'P' && b[2] == 'N' && b[3] == 'G'
                           ? " but a PNG picture"
                           : "";
    Refuse(land, std::string("it is not a landscape file") + kind + ": as a landscape file's " +
                     "header, its first bytes say " + Str(width) +
                     " columns, and a landscape file has 0 to " + Str(kMaxPictureSide));
  }
  // A bitmap has at least one column, so a header without columns has no picture.
  if (width == 0) Refuse(land, "its header says 0 columns, and a picture has at least one");

  const size_t want = static_cast<size_t>(width) * qav::tLandFileElement::kSize;
  std::vector<uint8_t> bytes(want);
  const size_t read = std::fread(bytes.data(), 1, want, f.get());
  if (std::ferror(f.get())) FailRead(land, errno);
  const size_t complete = read / qav::tLandFileElement::kSize;
  if (complete == 0) Refuse(land, "the file ends before its first column record");
  file.records.resize(complete);
  for (size_t i = 0; i < complete; ++i) {
    std::copy_n(bytes.begin() + static_cast<ptrdiff_t>(i * qav::tLandFileElement::kSize),
                qav::tLandFileElement::kSize, file.records[i].Bytes.begin());
  }
  file.partialBytes = read % qav::tLandFileElement::kSize;
  if (read == want) {
    std::array<uint8_t, 65536> rest;
    size_t n;
    while ((n = std::fread(rest.data(), 1, rest.size(), f.get())) > 0) file.extraBytes += n;
    if (std::ferror(f.get())) FailRead(land, errno);
  }
  return file;
}

// The rows where a column's water and land begin; `height` (below the picture) for none.
struct ColumnPlan {
  int32_t waterFrom;
  int32_t landFrom;
};

// The column for a record (`land`, `water`) in a picture `height` rows high: the record itself
// whenever a picture can give it, otherwise as near as the picture allows.
ColumnPlan PlanColumn(int32_t land, int32_t water, int32_t height) {
  const int32_t last = height - 1;
  ColumnPlan plan{height, height};
  if (land == 0) {
    if (water != 0) plan.waterFrom = std::min(water, last);
  } else if (water > land && land + kRowsStored < height) {
    // Water below its land: the scan keeps rows modulo 256, so land 256 rows lower, under
    // the water, reads as the land row.
    plan.waterFrom = water;
    plan.landFrom = land + kRowsStored;
  } else {
    // A water row of 0 under land, or below it, cannot be drawn: the land is kept, and
    // whatever lies below the last row moves up to it.
    if (water != 0 && water < land) plan.waterFrom = std::min(water, last);
    plan.landFrom = std::min(land, last);
  }
  return plan;
}

// The exported picture, held whole so the converter's own scan can read it back.
class ExportPicture : public Picture {
 public:
  ExportPicture(int32_t width, int32_t height, const std::vector<ColumnPlan>& plans) {
    pixels_.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    Attach(width, height, pixels_.data(), width);
    // Row by row, the order the pixels lie in memory.
    uint32_t* p = pixels_.data();
    for (int32_t y = 0; y < height; ++y) {
      for (const ColumnPlan& c : plans) {
        *p++ = y >= c.landFrom ? kExportLand : y >= c.waterFrom ? kExportWater : kExportSky;
      }
    }
  }

 private:
  std::vector<uint32_t> pixels_;
};

// Why a column's record differs from the one its picture gives, in the order they are named.
enum Reason { kWaterBelowLand, kNoWaterRow, kBelowBottom, kReserved, kOther, kReasonCount };

const char* ReasonText(int reason) {
  switch (reason) {
    case kWaterBelowLand: return "water below its land";
    case kNoWaterRow: return "land with water row 0";
    case kBelowBottom: return "land or water below the picture's last row";
    case kReserved: return "reserved bytes not zero";
    default: return "a record the picture reads otherwise";
  }
}

// Tells which of the reasons explain the difference between `record` and `scanned`.
void Explain(const qav::tLandFileElement& record, const ColumnRows& scanned, int32_t height,
             std::array<bool, kReasonCount>& seen) {
  const int32_t land = record.LandHeight(), water = record.WaterHeight();
  const bool reservedDiffer =
      std::any_of(record.Bytes.begin() + 2, record.Bytes.end(), [](uint8_t b) { return b != 0; });
  const bool rowsDiffer = land != scanned.LandRow || water != scanned.WaterRow;
  if (reservedDiffer) seen[kReserved] = true;
  if (!rowsDiffer) return;
  bool known = false;
  if (land != 0 && water == 0) seen[kNoWaterRow] = known = true;
  if (land != 0 && water > land) seen[kWaterBelowLand] = known = true;
  if (std::max(land, water) >= height) seen[kBelowBottom] = known = true;
  if (!known) seen[kOther] = true;
}

// "column 7", "columns 3, 17-20, 2598": runs of neighbours as ranges. A file that differs in
// very many scattered columns names the first runs and how many columns are left.
std::string ColumnList(const std::vector<int32_t>& columns) {
  size_t left = 0;
  std::string text = (columns.size() == 1 ? "column " : "columns ") + ColumnRuns(columns, 20, left);
  if (left > 0) text += " and " + Str(static_cast<int64_t>(left)) + " more";
  return text;
}

}  // namespace

ExportResult ExportLandscape(const std::string& land, const std::string& picture) {
  RefuseSameFile(land, picture, "landscape file");
  const PictureKind kind = PictureKindOf(picture);
  const LandFile file = ReadLandFile(land);
  const int32_t headerWidth = file.header.Width();
  const int32_t headerHeight = file.header.Height();

  ExportResult result;
  result.width = static_cast<int32_t>(file.records.size());
  const bool heightFits = headerHeight >= 1 && headerHeight <= kMaxPictureSide;
  if (heightFits) {
    result.height = headerHeight;
  } else {
    // No picture has this height: the least that draws every row the records name.
    result.height = 1;
    for (const qav::tLandFileElement& r : file.records) {
      result.height =
          std::max(result.height, std::max<int32_t>(r.LandHeight(), r.WaterHeight()) + 1);
    }
  }
  const std::string size = Str(result.width) + " x " + Str(result.height) + " pixels";
  if (static_cast<int64_t>(result.width) * result.height > kMaxPicturePixels) {
    Refuse(land, "the picture would be " + size + ", more than the " + Str(kMaxPicturePixels) +
                     " a conversion takes");
  }

  std::vector<ColumnPlan> plans;
  plans.reserve(file.records.size());
  for (const qav::tLandFileElement& r : file.records) {
    plans.push_back(PlanColumn(r.LandHeight(), r.WaterHeight(), result.height));
  }
  std::unique_ptr<ExportPicture> pixels;
  try {
    pixels = std::make_unique<ExportPicture>(result.width, result.height, plans);
  } catch (const std::bad_alloc&) {
    Refuse(land, "not enough memory for a picture of " + size);
  }

  // The picture is judged by what the converter makes of it, not by what it was meant to be.
  const std::vector<ColumnRows> scanned = ScanPicture(*pixels);
  std::array<bool, kReasonCount> seen{};
  for (size_t x = 0; x < file.records.size(); ++x) {
    qav::tLandFileElement again;
    again.SetLandHeight(scanned[x].LandRow);
    again.SetWaterHeight(scanned[x].WaterRow);
    if (again.Bytes != file.records[x].Bytes) {
      result.differing.push_back(static_cast<int32_t>(x));
      Explain(file.records[x], scanned[x], result.height, seen);
    }
  }
  for (int reason = 0; reason < kReasonCount; ++reason) {
    if (seen[reason]) result.reasons.push_back(ReasonText(reason));
  }

  if (!heightFits) {
    result.notes.push_back("the header's Height " + Str(headerHeight) +
                           " is no picture's height; the picture is " + Str(result.height) +
                           (result.height == 1 ? " row" : " rows") + " high, as its records need");
  }
  if (result.width != headerWidth) {
    std::string note = "the file ends after " + Str(result.width) + " of the " + Str(headerWidth) +
                       " column records its header says";
    if (file.partialBytes > 0) {
      note += " and " + Str(static_cast<int64_t>(file.partialBytes)) + " bytes of the next";
    }
    result.notes.push_back(note + "; the picture has those " + Str(result.width) + " columns");
  }
  if (file.extraBytes > 0) {
    result.notes.push_back(Str(static_cast<int64_t>(file.extraBytes)) +
                           (file.extraBytes == 1 ? " byte follows" : " bytes follow") +
                           " the last column record");
  }
  const qav::tLandFileHeader clean = qav::MakeLandFileHeader(headerWidth, headerHeight);
  if (!std::equal(clean.Bytes.begin() + 8, clean.Bytes.end(), file.header.Bytes.begin() + 8)) {
    result.notes.push_back("the header's reserved bytes are not zero");
  }

  Destination out(picture);
  if (kind == PictureKind::kPng) {
    WritePngPicture(*pixels, out);
  } else {
    WriteBitmap(*pixels, out);
  }
  out.Commit();
  return result;
}

int RunExport(const std::string& land, const std::string& picture, std::ostream& out,
              std::ostream& err) {
  try {
    const ExportResult r = ExportLandscape(land, picture);
    out << "Wrote " << picture << ": " << r.width << " x " << r.height << " pixels" << std::endl;
    std::vector<std::string> parts;
    if (!r.differing.empty()) {
      std::string reasons;
      for (const std::string& reason : r.reasons) {
        reasons += (reasons.empty() ? "" : ", ") + reason;
      }
      parts.push_back(ColumnList(r.differing) + (r.differing.size() == 1 ? " differs" : " differ") +
                      " (" + reasons + ")");
    }
    parts.insert(parts.end(), r.notes.begin(), r.notes.end());
    if (!parts.empty()) {
      err << "dromland2: warning: converting " << picture << " again would not give " << land
          << ": ";
      for (size_t i = 0; i < parts.size(); ++i) err << (i > 0 ? "; " : "") << parts[i];
      err << std::endl;
    }
  } catch (const std::exception& e) {  // ConvertError, or a failure of the library's own
    err << "dromland2: " << e.what() << std::endl;
    return 1;
  }
  return 0;
}

}  // namespace dromland2
