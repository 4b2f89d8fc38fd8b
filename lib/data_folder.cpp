/*
 * Locates the running program, picks a data folder from a program path, and sorts landscape names
 * into the data folder's and the player's own. A failed lookup gives an empty path, for which
 * DataFolderFor returns `buildData`.
 */
#include "data_folder.h"

#ifdef _WIN32
#include <windows.h>
#endif

#include <cctype>
#include <system_error>

namespace qavlib {

namespace fs = std::filesystem;

#ifdef _WIN32
fs::path ProgramFile() {
  std::wstring name(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
    if (n == 0) return fs::path();
    // A name that fits gives a length below the buffer's size; a cut one fills it, so equality
    // means trying again.
    if (n < name.size()) return fs::path(name.substr(0, n));
    name.resize(name.size() * 2);  // cut short: a longer name
  }
}
#else
fs::path ProgramFile() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path() : exe;
}
#endif

fs::path DataFolderFor(const fs::path& program, const fs::path& buildData) {
#ifdef _WIN32
  // The zip lays the data files beside the programs.
  if (!program.empty()) return program.parent_path();
#endif
  if (!program.empty()) {
    std::error_code ec;
    // Two levels up: /usr/bin/prog gives /usr/share/qav9j.
    const fs::path installed = program.parent_path().parent_path() / "share" / "qav9j";
    // With `ec` a failed check reads as no folder instead of throwing.
    if (fs::is_directory(installed, ec)) return installed;
  }
  return buildData;
}

LandChoice ChooseLand(const std::string& value) {
  const std::string ending = ".ln2";
  // Keeps the index below from wrapping on values shorter than the ending.
  bool endsInLn2 = value.size() >= ending.size();
  for (size_t i = 0; endsInLn2 && i < ending.size(); ++i) {
    const char c = value[value.size() - ending.size() + i];
    endsInLn2 = std::tolower(static_cast<unsigned char>(c)) == ending[i];
  }
#ifdef _WIN32
  const char* const kPathSigns = "/\\:";  // a folder or a drive names a file there
#else
  const char* const kPathSigns = "/";
#endif
  // "alps" becomes "alps.ln2" in the data folder; "alps.LN2" and "maps/alps" stay as given.
  if (value.find_first_of(kPathSigns) == std::string::npos && !endsInLn2)
    return {value + ending, true};
  return {value, false};
}

}  // namespace qavlib
