// A user's file written whole or not at all: under a temporary name beside it, put in its place
// only when complete, through links, keeping the file's mode. Every program writes its files so.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <vector>

namespace qavlib {

// A file that could not be written. The text, "cannot write "PATH": REASON", names the file as
// the program was given it and the system's reason in words.
class WriteError : public std::runtime_error {
 public:
  // `error`: the system's error number; `begun`: whether the file had been begun.
  WriteError(const std::string& path, int error, bool begun);

  const std::string& Path() const { return path_; }
  int Error() const { return error_; }
  // The system's words for Error() ("No such file or directory").
  std::string Reason() const;
  // False when the file could not even be begun: nothing of it was ever written.
  bool Begun() const { return begun_; }

 private:
  std::string path_;
  int error_;
  bool begun_;
};

struct WriteOptions {
  // Never replace anything that has the name, not even a link to nowhere: the file is put in
  // place only while the name is free (EEXIST otherwise), checked by the system at that moment.
  bool neverReplace = false;
  // On the disk before it takes the name, so that a crash of the machine leaves the old file or
  // the new one. Costs a wait; for files a player keeps.
  bool sync = false;
};

// The destination while it is being written. A regular file (or none yet) is written under a
// unique name in the same folder and takes the destination's name only on Commit, so a failure
// never leaves half a file nor spoils the previous one. Through a link, the file it points at is
// replaced and the link stays. A replaced file keeps its mode; a new one gets 0666 less the
// umask, as any file the user makes. Something that is neither (a device, a pipe) is written in
// place. A folder, or a file the user may not write, is refused as a plain open would refuse it.
// The destination is fixed when the file is begun: changing the current folder later does not
// move it. Every failure is a WriteError naming `destination`.
class OutputFile {
 public:
  explicit OutputFile(const std::string& destination, WriteOptions options = {});
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  // Without a Commit the unfinished file is removed.
  ~OutputFile();

  void Write(const void* bytes, size_t count);
  // Whether Seek works: a file written under a name of its own is; a device or pipe written in
  // place is not.
  bool Seekable() const { return !temp_.empty(); }
  // The next Write goes `offset` bytes from the file's start, for a format that fills in a
  // size once it is known (a video's); past the end, the gap reads as zeros. ESPIPE when not
  // Seekable().
  void Seek(uint64_t offset);
  // Flushes and closes the file and puts it in the destination's place.
  void Commit();

 private:
  // The file being written on `fd`; when that cannot be, GiveUp.
  void Begin(int fd);
  // Closes `fd`, removes what was begun and throws WriteError for `err`.
  [[noreturn]] void GiveUp(int fd, int err);
  // The finished file under the destination's name: 0, or the reason it is not.
  int Place();
  // Removes the unfinished file, if any.
  void Discard();

  std::string destination_;  // as the user named it, for messages
  std::string target_;       // the absolute name that is replaced
  std::string temp_;         // the unique name while the file is unfinished
#ifdef _WIN32
  std::wstring wideTemp_, wideTarget_;  // the same names as the system's
#endif
  WriteOptions options_;
  std::FILE* file_ = nullptr;
};

// `count` bytes as the whole file `destination`; throws WriteError.
void WriteFile(const std::string& destination, const void* bytes, size_t count,
               WriteOptions options = {});
void WriteFile(const std::string& destination, const std::vector<uint8_t>& bytes,
               WriteOptions options = {});

// An OutputFile as a std::ostream, for text made as a program goes (the runner's trace). A
// failed write sets the stream's badbit and errno, and is kept; later writes are dropped. Throws
// WriteError when the file cannot be begun.
class OutputFileStream : public std::ostream {
 public:
  explicit OutputFileStream(const std::string& destination, WriteOptions options = {});
  ~OutputFileStream() override;

  // The first write that failed, if any.
  const std::optional<WriteError>& Failure() const { return buffer_.failure; }
  // Puts the file in place; throws the first failure instead, or the commit's own.
  void Commit();

 private:
  struct Buffer : public std::streambuf {
    Buffer(const std::string& destination, WriteOptions options) : file(destination, options) {}
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;
    bool Put(const char* s, size_t n);

    OutputFile file;
    std::optional<WriteError> failure;
  };
  Buffer buffer_;
};

}  // namespace qavlib
