/*
 * Turns the output file's WriteErrors into ConvertErrors and tells whether two paths lead to one
 * file. Constructor, Write and Commit share Fail, which words the message by the error's own
 * state, not by the call that failed. ExportLandscape calls RefuseSameFile first, before it reads
 * the source or makes a Destination.
 */
#include "destination.h"

#include <sys/stat.h>
#ifdef _WIN32
#include <windows.h>

#include <filesystem>
#endif

#include "convert.h"

namespace dromland2 {

namespace {

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

[[noreturn]] void Fail(const qavlib::WriteError& e) {
  throw ConvertError((e.Begun() ? "Cannot write " : "Cannot create ") + Quoted(e.Path()) + ": " +
                     e.Reason());
}

}  // namespace

// The try covers the initialiser list, since file_ may throw before the body is entered; Fail then
// throws the ConvertError in place of the WriteError.
Destination::Destination(const std::string& destination) try : file_(destination) {
} catch (const qavlib::WriteError& e) {
  Fail(e);
}

void Destination::Write(const uint8_t* bytes, size_t count) {
  try {
    file_.Write(bytes, count);
  } catch (const qavlib::WriteError& e) {
    Fail(e);
  }
}

void Destination::Commit() {
  try {
    file_.Commit();
  } catch (const qavlib::WriteError& e) {
    Fail(e);
  }
}

namespace {

#ifdef _WIN32
// Windows' C library numbers no file (st_ino is 0): its volume and file index tell the file.
bool SameFile(const std::string& a, const std::string& b) {
  const auto identity = [](const std::string& name, BY_HANDLE_FILE_INFORMATION& info) {
    // Access 0 asks only for the file's attributes, and backup semantics let a folder be opened
    // too.
    const HANDLE h = CreateFileW(std::filesystem::path(name).c_str(), 0,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    const bool ok = GetFileInformationByHandle(h, &info) != 0;
    CloseHandle(h);
    return ok;
  };
  BY_HANDLE_FILE_INFORMATION s{}, d{};
  return identity(a, s) && identity(b, d) && s.dwVolumeSerialNumber == d.dwVolumeSerialNumber &&
         s.nFileIndexHigh == d.nFileIndexHigh && s.nFileIndexLow == d.nFileIndexLow;
}
#else
bool SameFile(const std::string& a, const std::string& b) {
  struct stat s, d;
  // A path that cannot be looked up, such as a destination not yet made, counts as a different
  // file.
  if (stat(a.c_str(), &s) != 0 || stat(b.c_str(), &d) != 0) return false;
  // Inode numbers are unique only within one device, so both must match.
  return s.st_dev == d.st_dev && s.st_ino == d.st_ino;
}
#endif

}  // namespace

void RefuseSameFile(const std::string& source, const std::string& destination,
                    const std::string& sourceKind) {
  if (SameFile(source, destination)) {
    throw ConvertError("Cannot write " + Quoted(destination) + ": it is the " + sourceKind + " " +
                       Quoted(source) + " itself, which would be lost");
  }
}

}  // namespace dromland2
