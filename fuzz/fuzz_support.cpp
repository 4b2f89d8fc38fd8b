/*
 * Keeps one input file per name on disk for the loaders: WriteInput takes the folder from
 * MakeFolder, which creates it once and remembers it in Folder, and overwrites the file there.
 * Setup failures abort through perror, findings through Finding.
 */
#include "fuzz_support.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

namespace qav::fuzz {

namespace fs = std::filesystem;

namespace {

fs::path& Folder() {
  static fs::path folder;
  return folder;
}

void RemoveFolder() {
  // With an error code remove_all reports failure without throwing, which matters in an exit
  // handler.
  std::error_code ec;
  if (!Folder().empty()) fs::remove_all(Folder(), ec);
}

const fs::path& MakeFolder() {
  if (Folder().empty()) {
    std::error_code ec;
    const fs::path base = fs::is_directory("/dev/shm", ec) && access("/dev/shm", W_OK) == 0
                              ? fs::path("/dev/shm")
                              : fs::temp_directory_path();
    std::string pattern = (base / "qav9j-fuzz-XXXXXX").string();
    // mkdtemp replaces the X's in place, so pattern holds the real path only after this call.
    if (!mkdtemp(pattern.data())) {
      std::perror("qav9j fuzz: cannot make a folder for the input");
      std::abort();
    }
    Folder() = pattern;
    std::atexit(RemoveFolder);
  }
  return Folder();
}

}  // namespace

std::string WriteInput(const std::string& name, const uint8_t* data, size_t size) {
  const std::string path = (MakeFolder() / name).string();
  std::FILE* f = std::fopen(path.c_str(), "wb");
  // fclose is checked too, since buffered bytes may reach the file only then.
  if (!f || (size > 0 && std::fwrite(data, 1, size, f) != size) || std::fclose(f) != 0) {
    std::perror(("qav9j fuzz: cannot write " + path).c_str());
    std::abort();
  }
  return path;
}

void Finding(const std::string& what) {
  std::fprintf(stderr, "==qav9j fuzz== FINDING: %s\n", what.c_str());
  std::fflush(stderr);
  RemoveFolder();  // the input is in libFuzzer's hands; abort skips the removal at exit
  std::abort();
}

int LowestFreeDescriptor() {
  // open returns the lowest unused number: with 0 to 2 taken it gives 3, or 4 while a loader still
  // holds 3.
  const int fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (fd >= 0) close(fd);
  return fd;
}

int16_t Le16At(const uint8_t* data, size_t size, size_t at) {
  const uint8_t lo = at < size ? data[at] : 0;
  const uint8_t hi = at + 1 < size ? data[at + 1] : 0;
  // Bytes 00 80 give 0x8000, which is -32768.
  return static_cast<int16_t>(static_cast<uint16_t>(lo | (hi << 8)));
}

}  // namespace qav::fuzz
