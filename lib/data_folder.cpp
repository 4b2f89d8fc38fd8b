#include "data_folder.h"

#include <cctype>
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
    const fs::path installed = program.parent_path().parent_path() / "share" / "qav9j";
    if (fs::is_directory(installed, ec)) return installed;
  }
  return buildData;
}

LandChoice ChooseLand(const std::string& value) {
  const std::string ending = ".ln2";
  bool endsInLn2 = value.size() >= ending.size();
  for (size_t i = 0; endsInLn2 && i < ending.size(); ++i) {
    const char c = value[value.size() - ending.size() + i];
    endsInLn2 = std::tolower(static_cast<unsigned char>(c)) == ending[i];
  }
  if (value.find('/') == std::string::npos && !endsInLn2) return {value + ending, true};
  return {value, false};
}

}  // namespace qavlib
