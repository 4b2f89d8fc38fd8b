/*
 * Wraps the qavlib file writer so that its WriteError reaches callers as a ConvertError,
 * translated in Fail. RefuseSameFile is separate and has to run before the destination replaces
 * anything.
 */
#include "destination.h"

#include <sys/stat.h>

#include "convert.h"

namespace dromland2 {

namespace {

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

[[noreturn]] void Fail(const qavlib::WriteError& e) {
  throw ConvertError((e.Begun() ? "Cannot write " : "Cannot create ") + Quoted(e.Path()) + ": " +
                     e.Reason());
}

}  // namespace

// The try block encloses the initializer list, because a try inside the body could not catch what
// constructing file_ throws.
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

void RefuseSameFile(const std::string& source, const std::string& destination,
                    const std::string& sourceKind) {
  struct stat s, d;
  // A destination that does not exist yet ends here, with nothing to compare.
  if (stat(source.c_str(), &s) != 0 || stat(destination.c_str(), &d) != 0) return;
  // Device and inode together identify a file, so links and differently spelled paths match too.
  if (s.st_dev == d.st_dev && s.st_ino == d.st_ino) {
    throw ConvertError("Cannot write " + Quoted(destination) + ": it is the " + sourceKind + " " +
                       Quoted(source) + " itself, which would be lost");
  }
}

}  // namespace dromland2
