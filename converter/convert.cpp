#include "convert.h"

#include <algorithm>

#include "destination.h"
#include "landscape_file.h"
#include "picture_file.h"

namespace dromland2 {

namespace {

// Where the processor has wider vectors, the row step is built for them as well and the
// fitting one is chosen when the program starts.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && defined(__ELF__)
#define DROMLAND2_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define DROMLAND2_VECTOR_CLONES
#endif

// One row of the scan for every column at once; returns how many columns are still
// without a recorded land row. 32-bit lanes throughout and no branches, so it vectorises.
DROMLAND2_VECTOR_CLONES
int32_t ScanRow(const uint32_t* row, int32_t* land, int32_t* water, size_t width, int32_t rowMod) {
  for (size_t x = 0; x < width; ++x) {
    const int32_t colour = static_cast<int32_t>(row[x] & 0x00FFFFFF);
    const int32_t r = colour & 0xFF, g = (colour >> 8) & 0xFF, b = colour >> 16;
    // Water first: blue above both red and green by more than 20. Otherwise any colour
    // but black is land; black is sky and changes nothing.
    const int32_t isWater = (b > r + 20) & (b > g + 20);
    const int32_t isLand = (isWater ^ 1) & (colour != 0);
    const int32_t l = land[x], w = water[x];
    water[x] = ((l == 0) & isWater & (w == 0)) ? rowMod : w;
    land[x] = ((l == 0) & isLand) ? rowMod : l;
  }
  int32_t open = 0;
  for (size_t x = 0; x < width; ++x) open += land[x] == 0;
  return open;
}

}  // namespace

namespace {

// Scans columns [x0, x1) into found[x0..x1). All columns of the range advance together, row by
// row, so the picture is read in memory order; a column whose land row is recorded no longer
// changes.
void ScanColumns(const Picture& picture, int32_t x0, int32_t x1, std::vector<ColumnRows>& found) {
  const size_t width = static_cast<size_t>(x1 - x0);
  const int32_t height = picture.Height();
  std::vector<int32_t> land(width, 0), water(width, 0);
  int32_t open = 1;
  for (int32_t y = 0; y < height && open > 0; ++y) {
    // Rows are kept modulo 256, so a find in row 0 (or 256...) reads as nothing found.
    open = ScanRow(picture.Row(y) + x0, land.data(), water.data(), width, y & 0xFF);
  }
  for (size_t x = 0; x < width; ++x) {
    ColumnRows& rows = found[static_cast<size_t>(x0) + x];
    rows.LandRow = static_cast<uint8_t>(land[x]);
    rows.WaterRow = static_cast<uint8_t>(water[x] == 0 ? land[x] : water[x]);
  }
}

// Columns scanned between two moves of the progress bar: small enough that a wide picture
// shows its progress, large enough that a row is still read in long runs.
constexpr int32_t kColumnsPerStep = 512;

std::string Str(int64_t n) { return std::to_string(n); }

// The game's rule for the columns it reads (landscape_file.h), for a picture of `width` columns.
size_t ColumnsTheGameReads(int64_t width) {
  return static_cast<size_t>(qav::ColumnsRead(static_cast<int32_t>(width)));
}

}  // namespace

std::vector<ColumnRows> ScanPicture(const Picture& picture) {
  std::vector<ColumnRows> found(static_cast<size_t>(picture.Width()));
  ScanColumns(picture, 0, picture.Width(), found);
  return found;
}

std::vector<std::string> SizeWarnings(int32_t width, int32_t height) {
  std::vector<std::string> warnings;
  const std::string wide =
      "The picture is " + Str(width) + " columns wide, the world " + Str(kWorldWidth) + ": ";
  if (width < kWorldWidth) {
    warnings.push_back(wide + "the game makes columns " + Str(width) + " to " +
                       Str(kWorldWidth - 1) + " flat ground on the bottom row.");
  } else if (ColumnsTheGameReads(width) == 0) {
    warnings.push_back(wide + "the game reads that many columns as a negative count and loads " +
                       "none of them: the whole world is flat ground on the bottom row.");
  } else if (width > kWorldWidth) {
    warnings.push_back(wide + "the game reads columns 0 to " + Str(kWorldWidth - 1) +
                       " and ignores columns " + Str(kWorldWidth) + " to " + Str(width - 1) + ".");
  }
  const std::string high =
      "The picture is " + Str(height) + " rows high, the world " + Str(kWorldHeight) + ": ";
  if (height < kWorldHeight) {
    warnings.push_back(high + "the game's ground goes on below row " + Str(height - 1) +
                       " down to row " + Str(kWorldHeight - 1) + ".");
  } else if (height > kWorldHeight) {
    // The columns whose land lies there are the column warnings' to name.
    warnings.push_back(high + "rows " + Str(kWorldHeight) + " to " + Str(height - 1) +
                       " lie below the world.");
  }
  if (height > kRowsStored) {
    warnings.push_back("The picture is " + Str(height) + " rows high: rows are stored modulo " +
                       Str(kRowsStored) + ", so land or water found in row " + Str(kRowsStored) +
                       " or below is stored " + Str(kRowsStored) + " rows higher (row " +
                       Str(kRowsStored + 44) + " as row 44, row " + Str(kRowsStored) +
                       " as nothing found).");
  }
  return warnings;
}

namespace {

// The game's beep for a column whose land lies below the world lasts this long.
constexpr int32_t kBeepMs = 100;

// "columns 3, 10-12 and 40 more", "column 7".
std::string NamedColumns(const std::vector<int32_t>& columns) {
  size_t left = 0;
  std::string text = (columns.size() == 1 ? "column " : "columns ") + ColumnRuns(columns, 8, left);
  if (left > 0) text += " and " + Str(static_cast<int64_t>(left)) + " more";
  return text;
}

// How long `ms` milliseconds are, in words a painter reads at a glance.
std::string Duration(int64_t ms) {
  if (ms < 1000) return Str(ms) + " ms";
  const int64_t seconds = (ms + 500) / 1000;
  if (seconds < 90) return "about " + Str(seconds) + (seconds == 1 ? " second" : " seconds");
  const int64_t minutes = (seconds + 30) / 60;
  return "about " + Str(minutes) + " minutes";
}

}  // namespace

std::vector<std::string> ColumnWarnings(const std::vector<WorldColumn>& world) {
  std::vector<int32_t> fromTop, belowWorld;
  for (size_t x = 0; x < world.size(); ++x) {
    if (GroundFromTheTop(world[x])) fromTop.push_back(static_cast<int32_t>(x));
    if (GroundBelowTheWorld(world[x])) belowWorld.push_back(static_cast<int32_t>(x));
  }
  std::vector<std::string> warnings;
  if (!fromTop.empty()) {
    warnings.push_back("No land found below the top row in " + NamedColumns(fromTop) +
                       ": the game makes " + (fromTop.size() == 1 ? "it" : "each") +
                       " ground from the top, a wall up to the sky; water needs land under it.");
  }
  if (!belowWorld.empty()) {
    const int64_t n = static_cast<int64_t>(belowWorld.size());
    warnings.push_back("Land below the world (row " + Str(kWorldHeight) + " or lower) in " +
                       NamedColumns(belowWorld) + ": the game shows no ground there and beeps " +
                       "once for each such column while it loads, a tenth of a second each: " +
                       Duration(n * kBeepMs) + " of beeps before play.");
  }
  std::vector<int32_t> drowned;
  for (const int16_t x : qav::kBuildingColumns) {
    if (static_cast<size_t>(x) < world.size() && HasWater(world[static_cast<size_t>(x)])) {
      drowned.push_back(x);
    }
  }
  if (!drowned.empty()) {
    warnings.push_back(std::string(drowned.size() == 1 ? "The building at " : "The buildings at ") +
                       NamedColumns(drowned) + (drowned.size() == 1 ? " stands" : " stand") +
                       " at the bottom of water.");
  }
  return warnings;
}

std::string PreviewSummary(const Conversion& done, const std::string& destination) {
  std::string text = destination + ": " + Str(done.width) + " x " + Str(done.height) +
                     " picture, as the game will see it. Marked below the profile: in red the " +
                     "columns to look at, in amber the twenty buildings' columns, in white the " +
                     "start column " + Str(qav::kStartColumn) + ".";
  const std::vector<WorldColumn> world = WorldAsLoaded(done.columns);
  const bool allInside = std::none_of(world.begin(), world.end(), [](const WorldColumn& c) {
    return GroundFromTheTop(c) || GroundBelowTheWorld(c);
  });
  if (allInside) text += "\nNo black columns: every column has its land inside the world.";
  for (const std::string& warning : done.warnings) text += "\nWarning: " + warning;
  return text;
}

std::vector<WorldColumn> WorldAsLoaded(const std::vector<ColumnRows>& columns) {
  std::vector<WorldColumn> world(kWorldWidth, WorldColumn{kWorldHeight - 1, kWorldHeight - 1});
  const size_t read = ColumnsTheGameReads(static_cast<int64_t>(columns.size()));
  for (size_t x = 0; x < read; ++x) world[x] = {columns[x].LandRow, columns[x].WaterRow};
  return world;
}

std::string ColumnRuns(const std::vector<int32_t>& columns, size_t most, size_t& left) {
  std::string text;
  size_t runs = 0;
  left = 0;
  for (size_t i = 0; i < columns.size();) {
    if (runs == most) {
      left = columns.size() - i;
      break;
    }
    size_t j = i;
    while (j + 1 < columns.size() && columns[j + 1] == columns[j] + 1) ++j;
    if (runs++ > 0) text += ", ";
    text += Str(columns[i]);
    if (j > i) text += "-" + Str(columns[j]);
    i = j + 1;
  }
  return text;
}

Conversion Convert(const Picture& picture, const std::string& destination, Reporter& reporter) {
  const int32_t width = picture.Width();
  const int32_t height = picture.Height();
  if (width < 0 || height < 0 || width > kMaxPictureSide || height > kMaxPictureSide) {
    throw ConvertError("Cannot convert a picture of " + Str(width) + " x " + Str(height) +
                       " pixels");
  }

  qav::tLandFileElement element;  // the reserved bytes stay 0

  Destination file(destination);
  reporter.Message("Height: " + Str(height) + " Width: " + Str(width));

  const qav::tLandFileHeader header = qav::MakeLandFileHeader(width, height);
  file.Write(header.Bytes.data(), header.Bytes.size());

  Conversion done;
  done.width = width;
  done.height = height;
  done.columns.resize(static_cast<size_t>(width));
  reporter.ProgressMax(width);
  for (int32_t x0 = 0; x0 < width; x0 += kColumnsPerStep) {
    const int32_t x1 = std::min(width, x0 + kColumnsPerStep);
    ScanColumns(picture, x0, x1, done.columns);
    for (int32_t x = x0; x < x1; ++x) {
      const ColumnRows& rows = done.columns[static_cast<size_t>(x)];
      element.SetLandHeight(rows.LandRow);
      element.SetWaterHeight(rows.WaterRow);
      file.Write(element.Bytes.data(), element.Bytes.size());
      reporter.ProgressPosition(x);
    }
  }

  file.Commit();
  // Only a landscape that was written has something to warn about.
  done.warnings = picture.Warnings();
  const std::vector<std::string> size = SizeWarnings(width, height);
  done.warnings.insert(done.warnings.end(), size.begin(), size.end());
  const std::vector<std::string> columns = ColumnWarnings(WorldAsLoaded(done.columns));
  done.warnings.insert(done.warnings.end(), columns.begin(), columns.end());
  for (const std::string& warning : done.warnings) reporter.Warning(warning);
  reporter.Message("All done!");
  return done;
}

Conversion Button1Click(const std::string& source, const std::string& destination,
                        Reporter& reporter) {
  RefuseSameFile(source, destination, "picture");
  const std::unique_ptr<Picture> picture = LoadPicture(source);
  return Convert(*picture, destination, reporter);
}

}  // namespace dromland2
