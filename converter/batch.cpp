#include "batch.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <filesystem>
#include <map>
#include <ostream>
#include <system_error>
#include <vector>

#include "convert.h"

namespace dromland2 {

namespace {

namespace fs = std::filesystem;

// A batch shows no boxes and no bar; the warnings go on the picture's line.
class BatchReporter : public Reporter {
 public:
  void Message(const std::string&) override {}
  void Warning(const std::string& text) override { warnings.push_back(text); }
  void ProgressMax(int32_t) override {}
  void ProgressPosition(int32_t) override {}
  std::vector<std::string> warnings;
};

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool IsPictureName(const fs::path& name) {
  const std::string ext = Lower(name.extension().string());
  return ext == ".bmp" || ext == ".png";
}

}  // namespace

int RunBatch(const std::string& folder, std::ostream& out, std::ostream& err) {
  std::vector<fs::path> pictures;
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    // Links to pictures count; folders that happen to be named *.bmp do not.
    std::error_code typeError;
    if (IsPictureName(it->path().filename()) && it->is_regular_file(typeError)) {
      pictures.push_back(it->path());
    }
  }
  if (ec) {
    err << "dromland2: Cannot read folder \"" << folder << "\": " << ec.message() << std::endl;
    return 1;
  }
  std::sort(pictures.begin(), pictures.end());

  // Two pictures of one name (hills.bmp and hills.png) would write the same landscape; the
  // first in name order is converted, the second refused rather than silently overwriting it.
  std::map<fs::path, fs::path> madeFrom;
  bool failed = false;
  for (const fs::path& picture : pictures) {
    const std::string name = picture.filename().string();
    fs::path land = picture;
    land.replace_extension(".ln2");
    const std::string landName = land.filename().string();
    const auto [earlier, fresh] = madeFrom.emplace(land, picture);
    if (!fresh) {
      err << name << ": failed: " << landName << " is made from "
          << earlier->second.filename().string() << " already" << std::endl;
      failed = true;
      continue;
    }
    BatchReporter reporter;
    try {
      const Conversion done = Button1Click(picture.string(), land.string(), reporter);
      out << name << " -> " << landName << ": " << done.width << " x " << done.height;
      for (const std::string& warning : reporter.warnings) out << "; warning: " << warning;
      out << std::endl;
    } catch (const std::exception& e) {
      err << name << ": failed: " << e.what() << std::endl;
      failed = true;
    }
  }
  return failed ? 1 : 0;
}

}  // namespace dromland2
