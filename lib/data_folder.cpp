/*
 * File system errors come back as an empty path or a failed folder test, not as exceptions, so the
 * build's folder remains the last resort.
 */
#include "data_folder.h"

#include <system_error>

namespace qavlib {

namespace fs = std::filesystem;

fs::path ProgramFile() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path() : exe;
}

fs::path DataFolderFor(const fs::path& program, const fs::path& buildData) {
  if (!program.empty()) {
    std::error_code ec;
    // A program /usr/bin/game looks in /usr/share/qav9j.
    const fs::path installed = program.parent_path().parent_path() / "share" / "qav9j";
    if (fs::is_directory(installed, ec)) return installed;
  }
  return buildData;
}

}  // namespace qavlib
