// A limit on the size of the files this process writes while it lives, for the tests of a write
// that fails part-way: past it a write fails with EFBIG (the signal it would raise is ignored).
#pragma once

#include <sys/resource.h>

#include <csignal>
#include <stdexcept>

namespace qav::testdata {

class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    if (getrlimit(RLIMIT_FSIZE, &old_) != 0) throw std::runtime_error("no file size limit");
    struct rlimit small = old_;
    small.rlim_cur = bytes;
    handler_ = std::signal(SIGXFSZ, SIG_IGN);
    if (setrlimit(RLIMIT_FSIZE, &small) != 0) {
      std::signal(SIGXFSZ, handler_);
      throw std::runtime_error("cannot limit the file size");
    }
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, handler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  struct rlimit old_ {};
  void (*handler_)(int) = SIG_DFL;
};

}  // namespace qav::testdata
