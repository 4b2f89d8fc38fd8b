#include "convert.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bitmap.h"
#include "landscape_file.h"

namespace dromland2 {

namespace {

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

[[noreturn]] void FailCreate(const std::string& path, int err) {
  throw ConvertError("Cannot create " + Quoted(path) + ": " + std::strerror(err));
}
[[noreturn]] void FailWrite(const std::string& path, int err) {
  throw ConvertError("Cannot write " + Quoted(path) + ": " + std::strerror(err));
}

// The destination while it is being written. A regular file is written under a unique
// name in the same folder and renamed over the destination only when complete, so a
// failed conversion never leaves half a landscape and never spoils the previous one.
// Something that is not a regular file (a device, a pipe) is written in place.
class LandFile {
 public:
  explicit LandFile(const std::string& destination)
      : destination_(destination), target_(destination) {
    struct stat st;
    const bool exists = stat(destination.c_str(), &st) == 0;
    // Through a link, the file it points at is replaced, not the link.
    struct stat lst;
    if (exists && lstat(destination.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode)) {
      if (char* real = realpath(destination.c_str(), nullptr)) {
        target_ = real;
        std::free(real);
      }
    }
    if (exists && S_ISDIR(st.st_mode)) FailCreate(destination, EISDIR);
    int fd;
    if (exists && !S_ISREG(st.st_mode)) {
      fd = open(destination.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
      if (fd < 0) FailCreate(destination, errno);
    } else {
      // A read-only landscape stays as it is, as if we had opened it for writing.
      if (exists && access(destination.c_str(), W_OK) != 0) FailCreate(destination, errno);
      std::string name = target_ + ".XXXXXX";
      fd = mkostemp(&name[0], O_CLOEXEC);
      if (fd < 0) FailCreate(destination, errno);
      temp_ = name;
      // mkstemp makes the file private; give it the mode a plain create (or the old file) has.
      mode_t mode;
      if (exists) {
        mode = st.st_mode & 07777;
      } else {
        const mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
      }
      if (fchmod(fd, mode) != 0) {
        const int err = errno;
        close(fd);
        Discard();
        FailCreate(destination, err);
      }
    }
    file_ = fdopen(fd, "wb");
    if (!file_) {
      const int err = errno;
      close(fd);
      Discard();
      FailCreate(destination, err);
    }
  }

  LandFile(const LandFile&) = delete;
  LandFile& operator=(const LandFile&) = delete;

  ~LandFile() {
    if (file_) std::fclose(file_);
    Discard();
  }

  void Write(const uint8_t* bytes, size_t count) {
    if (std::fwrite(bytes, 1, count, file_) != count) FailWrite(destination_, errno);
  }

  // Flushes and closes the file and puts it in the destination's place.
  void Commit() {
    FILE* f = file_;
    file_ = nullptr;
    if (std::fflush(f) != 0) {
      const int err = errno;
      std::fclose(f);
      FailWrite(destination_, err);
    }
    if (std::fclose(f) != 0) FailWrite(destination_, errno);
    if (!temp_.empty()) {
      if (std::rename(temp_.c_str(), target_.c_str()) != 0) FailWrite(destination_, errno);
      temp_.clear();
    }
  }

 private:
  void Discard() {
    if (!temp_.empty()) unlink(temp_.c_str());
    temp_.clear();
  }

  std::string destination_;  // as the user named it, for messages
  std::string target_;       // the file that is replaced
  std::string temp_;         // the unique name while the file is unfinished
  FILE* file_ = nullptr;
};

// Where the processor has wider vectors, the row step is built for them as well and the
// fitting one is chosen when the program starts.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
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

std::vector<ColumnRows> ScanPicture(const Picture& picture) {
  const size_t width = static_cast<size_t>(picture.Width());
  const int32_t height = picture.Height();
  // All columns advance together, row by row, so the picture is read in memory order; a
  // column whose land row is recorded no longer changes.
  std::vector<int32_t> land(width, 0), water(width, 0);
  int32_t open = 1;
  for (int32_t y = 0; y < height && open > 0; ++y) {
    // Rows are kept modulo 256, so a find in row 0 (or 256...) reads as nothing found.
    open = ScanRow(picture.Row(y), land.data(), water.data(), width, y & 0xFF);
  }
  std::vector<ColumnRows> found(width);
  for (size_t x = 0; x < width; ++x) {
    found[x].LandRow = static_cast<uint8_t>(land[x]);
    found[x].WaterRow = static_cast<uint8_t>(water[x] == 0 ? land[x] : water[x]);
  }
  return found;
}

void Convert(const Picture& picture, const std::string& destination, Reporter& reporter) {
  const int32_t width = picture.Width();
  const int32_t height = picture.Height();
  if (width < 0 || height < 0 || width > kMaxPictureSide || height > kMaxPictureSide) {
    throw ConvertError("Cannot convert a picture of " + std::to_string(width) + " x " +
                       std::to_string(height) + " pixels");
  }

  qav::tLandFileElement element;  // the reserved bytes stay 0

  LandFile file(destination);
  reporter.Message("Height: " + std::to_string(height) + " Width: " + std::to_string(width));

  const qav::tLandFileHeader header = qav::MakeLandFileHeader(width, height);
  file.Write(header.Bytes.data(), header.Bytes.size());

  const std::vector<ColumnRows> columns = ScanPicture(picture);
  reporter.ProgressMax(width);
  for (int32_t x = 0; x < width; ++x) {
    const ColumnRows& rows = columns[static_cast<size_t>(x)];
    element.SetLandHeight(rows.LandRow);
    element.SetWaterHeight(rows.WaterRow);
    file.Write(element.Bytes.data(), element.Bytes.size());
    reporter.ProgressPosition(x);
  }

  file.Commit();
  reporter.Message("All done!");
}

void Button1Click(const std::string& source, const std::string& destination, Reporter& reporter) {
  const std::unique_ptr<Picture> picture = LoadBitmap(source);
  Convert(*picture, destination, reporter);
}

}  // namespace dromland2
