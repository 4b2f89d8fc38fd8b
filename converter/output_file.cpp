/*
 * Writes a destination so that a failed write leaves an existing regular file as it was: the bytes
 * go to a temporary file, which a rename then puts in place. The order is construct, Write as
 * often as needed, then Commit once; destruction without a Commit removes the temporary file.
 * Errors name the path the caller gave, even when a link led elsewhere.
 */
#include "output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "convert.h"

namespace dromland2 {

namespace {

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

[[noreturn]] void FailCreate(const std::string& path, int err) {
  throw ConvertError("Cannot create " + Quoted(path) + ": " + std::strerror(err));
}
[[noreturn]] void FailWrite(const std::string& path, int err) {
  throw ConvertError("Cannot write " + Quoted(path) + ": " + std::strerror(err));
}

}  // namespace

OutputFile::OutputFile(const std::string& destination)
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
  // A device or pipe must be written directly, as a rename would put a plain file in its place.
  // temp_ stays empty, which tells Commit and Discard to leave the path alone.
  if (exists && !S_ISREG(st.st_mode)) {
    fd = open(destination.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) FailCreate(destination, errno);
  } else {
    // A read-only file stays as it is, as if we had opened it for writing.
    if (exists && access(destination.c_str(), W_OK) != 0) FailCreate(destination, errno);
    // Beside the target, because rename cannot cross file systems. mkostemp fills in the X's
    // within `name` itself.
    std::string name = target_ + ".XXXXXX";
    fd = mkostemp(&name[0], O_CLOEXEC);
    if (fd < 0) FailCreate(destination, errno);
    temp_ = name;
    // mkstemp makes the file private; give it the mode a plain create (or the old file) has.
    mode_t mode;
    if (exists) {
      mode = st.st_mode & 07777;
    } else {
      // The mask can only be read by setting it, so it is put back at once. A mask of 022 gives
      // mode 0644.
      const mode_t mask = umask(0);
      umask(mask);
      mode = 0666 & ~mask;
    }
    if (fchmod(fd, mode) != 0) {
      // Saved first, since close and unlink may change errno. The cleanup is explicit because a
      // constructor that throws gets no destructor call.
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

OutputFile::~OutputFile() {
  if (file_) std::fclose(file_);
  Discard();
}

void OutputFile::Write(const uint8_t* bytes, size_t count) {
  if (std::fwrite(bytes, 1, count, file_) != count) FailWrite(destination_, errno);
}

void OutputFile::Commit() {
  // Cleared before anything can throw, so the destructor does not close the stream twice; temp_
  // stays set until the rename succeeds, so it still removes the temporary file.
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

void OutputFile::Discard() {
  if (!temp_.empty()) unlink(temp_.c_str());
  temp_.clear();
}

void RefuseSameFile(const std::string& source, const std::string& destination,
                    const std::string& sourceKind) {
  struct stat s, d;
  // If either file cannot be examined there is no match to refuse; a destination that does not
  // exist yet is the usual case.
  if (stat(source.c_str(), &s) != 0 || stat(destination.c_str(), &d) != 0) return;
  if (s.st_dev == d.st_dev && s.st_ino == d.st_ino) {
    throw ConvertError("Cannot write " + Quoted(destination) + ": it is the " + sourceKind + " " +
                       Quoted(source) + " itself, which would be lost");
  }
}

}  // namespace dromland2
