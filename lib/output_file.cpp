#include "output_file.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#include <windows.h>

#include <filesystem>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace qavlib {

namespace {

// errno after a call that failed; a failure the system gave no number for reads as one of input
// or output.
int LastError() { return errno != 0 ? errno : EIO; }

[[noreturn]] void FailCreate(const std::string& path, int err) {
  throw WriteError(path, err, false);
}
[[noreturn]] void FailWrite(const std::string& path, int err) { throw WriteError(path, err, true); }

#ifndef _WIN32

// The name as an absolute one, kept as written otherwise (no links resolved); as it is when the
// current folder cannot be told.
std::string Absolute(const std::string& path) {
  if (path.empty() || path[0] == '/') return path;
  char* here = getcwd(nullptr, 0);
  if (here == nullptr) return path;
  const std::string absolute = std::string(here) + "/" + path;
  std::free(here);
  return absolute;
}

// Makes a file of a name of its own beside `target` (in `name`) and opens it for writing: the
// system makes it only where nothing has that name, and gives it the mode of any new file, 0666
// less the umask (or what the folder's default ACL says). The file descriptor, or -1 and errno.
int CreateBeside(const std::string& target, std::string& name) {
  static std::atomic<unsigned> made{0};
  constexpr int kTries = 100;  // names left behind by an earlier process of the same number
  for (int i = 0; i < kTries; ++i) {
    name = target + "." + std::to_string(getpid()) + "-" + std::to_string(made++) + ".part";
    const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// Gives `temp` the name `target` unless something already has it; 0 when done, EEXIST when the
// name is taken, or the reason it cannot be done. The system checks and renames in one step; a
// file system without that step gets a hard link, which fails just as atomically.
int PlaceWithoutReplacing(const std::string& temp, const std::string& target) {
#ifdef RENAME_NOREPLACE
  if (renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return LastError();
#endif
  if (::link(temp.c_str(), target.c_str()) != 0) return LastError();
  ::unlink(temp.c_str());
  return 0;
}

std::FILE* StreamOn(int fd) { return fdopen(fd, "wb"); }
void CloseDescriptor(int fd) { close(fd); }

// 0 once the file's bytes are on the disk, or why not. A file system that cannot sync (EINVAL)
// has nothing to wait for.
int SyncError(std::FILE* f) { return fsync(fileno(f)) != 0 && errno != EINVAL ? LastError() : 0; }

int SeekError(std::FILE* f, uint64_t offset) {
  if (offset > static_cast<uint64_t>(std::numeric_limits<off_t>::max())) return EOVERFLOW;
  return fseeko(f, static_cast<off_t>(offset), SEEK_SET) != 0 ? LastError() : 0;
}

#else  // Windows: a temporary file beside the destination, put in its place by MoveFileExW.

// A name as the system's wide one, converted as std::filesystem converts it, so that the two agree.
std::wstring Wide(const std::string& name) { return std::filesystem::path(name).wstring(); }

// The errno for a system error, as the C library maps the usual ones.
int ErrnoOf(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH: return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT: return EACCES;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return ENOSPC;
    case ERROR_NOT_SAME_DEVICE: return EXDEV;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return ENOMEM;
    case ERROR_DIRECTORY: return ENOTDIR;
    default: return EIO;
  }
}
int LastSystemError() { return ErrnoOf(GetLastError()); }

std::string Absolute(const std::string& path) {
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
  return ec ? path : absolute.string();
}

// What has the name: through a link, the file it points at (its final name in `real`).
struct Found {
  bool named = false;   // anything, even a link to nowhere
  bool exists = false;  // something reached through it
  bool link = false;
  bool folder = false;
  bool regular = false;  // a file on a disk, not a device or a pipe
  DWORD attributes = 0;
  std::wstring real;
};

Found Look(const std::wstring& name) {
  Found f;
  const DWORD own = GetFileAttributesW(name.c_str());
  f.named = own != INVALID_FILE_ATTRIBUTES;
  f.link = f.named && (own & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  // Opened for nothing but its attributes, a folder too, through links.
  const HANDLE h =
      CreateFileW(name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return f;
  f.exists = true;
  BY_HANDLE_FILE_INFORMATION info{};
  const DWORD type = GetFileType(h);
  if (type == FILE_TYPE_DISK && GetFileInformationByHandle(h, &info)) {
    f.attributes = info.dwFileAttributes;
    f.folder = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    f.regular = !f.folder;
    if (f.link) {
      wchar_t real[MAX_PATH * 4];
      const DWORD n = GetFinalPathNameByHandleW(h, real, MAX_PATH * 4, FILE_NAME_NORMALIZED);
      if (n > 0 && n < MAX_PATH * 4) f.real.assign(real, n);
    }
  }
  CloseHandle(h);
  return f;
}

// As CreateBeside above: a new file of a name of its own beside `target`, made only where nothing
// has that name, not inherited by programs this one starts.
int CreateBeside(const std::wstring& target, std::wstring& name) {
  static std::atomic<unsigned> made{0};
  constexpr int kTries = 100;
  for (int i = 0; i < kTries; ++i) {
    name = target + L"." + std::to_wstring(_getpid()) + L"-" + std::to_wstring(made++) + L".part";
    const int fd = _wopen(name.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                          _S_IREAD | _S_IWRITE);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

std::FILE* StreamOn(int fd) { return _fdopen(fd, "wb"); }
void CloseDescriptor(int fd) { _close(fd); }

int SyncError(std::FILE* f) {
  return FlushFileBuffers(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(f)))) ? 0
                                                                                : LastSystemError();
}

int SeekError(std::FILE* f, uint64_t offset) {
  if (offset > static_cast<uint64_t>(INT64_MAX)) return EOVERFLOW;
  return _fseeki64(f, static_cast<int64_t>(offset), SEEK_SET) != 0 ? LastError() : 0;
}

#endif

}  // namespace

WriteError::WriteError(const std::string& path, int error, bool begun)
    : std::runtime_error("cannot write \"" + path + "\": " + std::strerror(error)),
      path_(path),
      error_(error),
      begun_(begun) {}

std::string WriteError::Reason() const { return std::strerror(error_); }

#ifndef _WIN32
OutputFile::OutputFile(const std::string& destination, WriteOptions options)
    : destination_(destination), target_(Absolute(destination)), options_(options) {
  if (destination.empty()) FailCreate(destination, ENOENT);  // as open("") would say
  struct stat st;
  struct stat lst;
  const bool named = lstat(destination.c_str(), &lst) == 0;
  // Whatever has the name, even a link to nowhere, is kept.
  if (named && options.neverReplace) FailCreate(destination, EEXIST);
  const bool exists = stat(destination.c_str(), &st) == 0;
  // Through a link, the file it points at is replaced, not the link.
  if (exists && named && S_ISLNK(lst.st_mode)) {
    if (char* real = realpath(destination.c_str(), nullptr)) {
      target_ = real;
      std::free(real);
    }
  }
  if (exists && S_ISDIR(st.st_mode)) FailCreate(destination, EISDIR);
  int fd;
  if (exists && !S_ISREG(st.st_mode)) {
    fd = open(destination.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) FailCreate(destination, LastError());
  } else {
    // A read-only file stays as it is, as if we had opened it for writing.
    if (exists && access(destination.c_str(), W_OK) != 0) FailCreate(destination, LastError());
    std::string name;
    fd = CreateBeside(target_, name);
    if (fd < 0) FailCreate(destination, LastError());
    temp_ = name;
    // A new file has the mode the system gave it; a replaced one keeps its own.
    if (exists && fchmod(fd, st.st_mode & 07777) != 0) GiveUp(fd, LastError());
  }
  Begin(fd);
}

#else

// As above, with what Windows has for links and modes: a link is followed to the file it points
// at, which is replaced; a read-only file is refused; the replaced file's attributes (hidden,
// say) stay with the new one.
OutputFile::OutputFile(const std::string& destination, WriteOptions options)
    : destination_(destination), target_(Absolute(destination)), options_(options) {
  if (destination.empty()) FailCreate(destination, ENOENT);
  const std::wstring name = Wide(destination);
  const Found found = Look(name);
  if (found.named && options.neverReplace) FailCreate(destination, EEXIST);
  std::wstring target = Wide(target_);
  if (found.exists && found.link && !found.real.empty()) target = found.real;
  if (found.folder) FailCreate(destination, EISDIR);
  int fd;
  if (found.exists && !found.regular) {
    fd = _wopen(name.c_str(), _O_WRONLY | _O_TRUNC | _O_BINARY | _O_NOINHERIT);
    if (fd < 0) FailCreate(destination, LastError());
  } else {
    if (found.exists && (found.attributes & FILE_ATTRIBUTE_READONLY))
      FailCreate(destination, EACCES);
    std::wstring temp;
    fd = CreateBeside(target, temp);
    if (fd < 0) FailCreate(destination, LastError());
    temp_ = std::filesystem::path(temp).string();
    wideTemp_ = temp;
    wideTarget_ = target;
    constexpr DWORD kKept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                            FILE_ATTRIBUTE_NOT_CONTENT_INDEXED | FILE_ATTRIBUTE_ARCHIVE;
    if (found.exists && (found.attributes & kKept) != FILE_ATTRIBUTE_ARCHIVE &&
        !SetFileAttributesW(temp.c_str(), found.attributes & kKept))
      GiveUp(fd, LastSystemError());
  }
  Begin(fd);
}

#endif

OutputFile::~OutputFile() {
  if (file_) std::fclose(file_);
  Discard();
}

void OutputFile::Write(const void* bytes, size_t count) {
  if (!file_) FailWrite(destination_, EBADF);  // committed, or failed to
  errno = 0;
  if (std::fwrite(bytes, 1, count, file_) != count) FailWrite(destination_, LastError());
}

void OutputFile::Seek(uint64_t offset) {
  if (!file_) FailWrite(destination_, EBADF);
  if (!Seekable()) FailWrite(destination_, ESPIPE);
  errno = 0;
  if (const int err = SeekError(file_, offset)) FailWrite(destination_, err);
}

void OutputFile::Commit() {
  if (!file_) FailWrite(destination_, EBADF);
  std::FILE* f = file_;
  file_ = nullptr;
  errno = 0;
  int err = std::fflush(f) != 0 ? LastError() : 0;
  if (err == 0 && options_.sync && !temp_.empty()) err = SyncError(f);
  if (std::fclose(f) != 0 && err == 0) err = LastError();
  if (err == 0 && !temp_.empty()) err = Place();
  if (err != 0) {
    Discard();  // at once: nothing unfinished stays beside the file
    FailWrite(destination_, err);
  }
}

void OutputFile::Begin(int fd) {
  file_ = StreamOn(fd);
  if (!file_) GiveUp(fd, LastError());
}

void OutputFile::GiveUp(int fd, int err) {
  CloseDescriptor(fd);
  Discard();
  FailCreate(destination_, err);
}

#ifndef _WIN32

int OutputFile::Place() {
  int err = 0;
  if (options_.neverReplace) {
    err = PlaceWithoutReplacing(temp_, target_);
  } else if (std::rename(temp_.c_str(), target_.c_str()) != 0) {
    err = LastError();
  }
  if (err == 0) temp_.clear();
  return err;
}

void OutputFile::Discard() {
  if (!temp_.empty()) unlink(temp_.c_str());
  temp_.clear();
}

#else

int OutputFile::Place() {
  // One step of the system's: the name is taken only while it is free when never replacing.
  const DWORD how =
      MOVEFILE_WRITE_THROUGH | (options_.neverReplace ? 0 : MOVEFILE_REPLACE_EXISTING);
  if (!MoveFileExW(wideTemp_.c_str(), wideTarget_.c_str(), how)) return LastSystemError();
  temp_.clear();
  wideTemp_.clear();
  return 0;
}

void OutputFile::Discard() {
  if (!wideTemp_.empty()) _wunlink(wideTemp_.c_str());
  temp_.clear();
  wideTemp_.clear();
}

#endif

void WriteFile(const std::string& destination, const void* bytes, size_t count,
               WriteOptions options) {
  OutputFile file(destination, options);
  file.Write(bytes, count);
  file.Commit();
}

void WriteFile(const std::string& destination, const std::vector<uint8_t>& bytes,
               WriteOptions options) {
  WriteFile(destination, bytes.data(), bytes.size(), options);
}

OutputFileStream::OutputFileStream(const std::string& destination, WriteOptions options)
    : std::ostream(nullptr), buffer_(destination, options) {
  rdbuf(&buffer_);
}

OutputFileStream::~OutputFileStream() { rdbuf(nullptr); }

void OutputFileStream::Commit() {
  if (buffer_.failure) throw *buffer_.failure;
  buffer_.file.Commit();
}

bool OutputFileStream::Buffer::Put(const char* s, size_t n) {
  if (failure) return false;
  try {
    file.Write(s, n);
    return true;
  } catch (const WriteError& e) {
    failure = e;
    errno = e.Error();  // as a failed write of the system's own leaves it
    return false;
  }
}

OutputFileStream::Buffer::int_type OutputFileStream::Buffer::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  const char ch = traits_type::to_char_type(c);
  return Put(&ch, 1) ? c : traits_type::eof();
}

std::streamsize OutputFileStream::Buffer::xsputn(const char* s, std::streamsize n) {
  return Put(s, static_cast<size_t>(n)) ? n : 0;
}

}  // namespace qavlib
