#include "screenshot.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <system_error>
#include <vector>

#include "output_file.h"
#ifdef _WIN32
#include "known_folder.h"
#endif
#include "png_writer.h"
#include "screen_rgb.h"

namespace qav {

namespace fs = std::filesystem;

namespace {

bool Absolute(const char* dir) { return dir != nullptr && fs::path(dir).is_absolute(); }

size_t SkipBlanks(const std::string& s, size_t i) {
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  return i;
}

// The folder of a line XDG_PICTURES_DIR="$HOME/..." or XDG_PICTURES_DIR="/..." of
// user-dirs.dirs, backslashes quoting the next character as the shell would; none for any other
// line.
std::optional<fs::path> PicturesLine(const std::string& line, const fs::path& home) {
  static const std::string kKey = "XDG_PICTURES_DIR";
  static const std::string kHome = "$HOME";
  size_t i = SkipBlanks(line, 0);
  if (line.compare(i, kKey.size(), kKey) != 0) return std::nullopt;
  i = SkipBlanks(line, i + kKey.size());
  if (i >= line.size() || line[i] != '=') return std::nullopt;
  i = SkipBlanks(line, i + 1);
  if (i >= line.size() || line[i] != '"') return std::nullopt;
  ++i;
  std::string dir;
  if (line.compare(i, kHome.size(), kHome) == 0 && i + kHome.size() < line.size() &&
      (line[i + kHome.size()] == '/' || line[i + kHome.size()] == '"')) {
    dir = home.string();
    i += kHome.size();
  } else if (i >= line.size() || line[i] != '/') {
    return std::nullopt;  // the file allows no other start
  }
  for (;; ++i) {
    if (i >= line.size()) return std::nullopt;  // no closing quote
    if (line[i] == '"') break;
    if (line[i] == '\\' && i + 1 < line.size()) ++i;
    dir += line[i];
  }
  return fs::path(dir);
}

}  // namespace

fs::path PicturesFolder(const char* xdgConfigHome, const char* home,
                        const char* xdgPicturesDirEnv) {
  if (!Absolute(home)) return {};
  const fs::path homeDir = home;
  if (Absolute(xdgPicturesDirEnv)) return fs::path(xdgPicturesDirEnv) / "QAV9J";
  const fs::path config = Absolute(xdgConfigHome) ? fs::path(xdgConfigHome) : homeDir / ".config";
  std::optional<fs::path> pictures;
  std::ifstream in(config / "user-dirs.dirs");
  // The last such line counts, as when the shell reads the file.
  for (std::string line; std::getline(in, line);) {
    if (auto dir = PicturesLine(line, homeDir)) pictures = std::move(dir);
  }
  return pictures.value_or(homeDir / "Pictures") / "QAV9J";
}

fs::path UserPicturesFolder() {
#ifdef _WIN32
  const fs::path pictures = PicturesKnownFolder();
  return pictures.empty() ? pictures : pictures / "QAV9J";
#else
  return PicturesFolder(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"),
                        std::getenv("XDG_PICTURES_DIR"));
#endif
}

std::string ScreenshotName(int year, int month, int day, int hour, int min, int sec, int n) {
  char name[96];
  if (n > 0) {
    std::snprintf(name, sizeof name, "qav9j-%04d%02d%02d-%02d%02d%02d-%d.png", year, month, day,
                  hour, min, sec, n);
  } else {
    std::snprintf(name, sizeof name, "qav9j-%04d%02d%02d-%02d%02d%02d.png", year, month, day, hour,
                  min, sec);
  }
  return name;
}

bool SaveScreenshot(const fs::path& folder, const uint8_t* screen,
                    const std::array<uint8_t, 768>& palette, fs::path& written,
                    std::string& error) {
  const std::time_t now = std::time(nullptr);
  std::tm when{};
#ifdef _WIN32
  if (localtime_s(&when, &now) != 0) {
#else
  if (localtime_r(&now, &when) == nullptr) {
#endif
    error = "cannot write a screenshot in " + folder.string() + ": the time of day is unknown";
    return false;
  }
  return SaveScreenshot(folder, screen, palette, when, written, error);
}

bool SaveScreenshot(const fs::path& folder, const uint8_t* screen,
                    const std::array<uint8_t, 768>& palette, const std::tm& when, fs::path& written,
                    std::string& error) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) {
    error = "cannot make the folder " + folder.string() + " for screenshots: " + ec.message();
    return false;
  }
  std::vector<uint8_t> png;
  if (!EncodePng(ScreenToRgb(screen, palette), kScreenWidth, kScreenHeight, png, error)) {
    error = "cannot write a screenshot in " + folder.string() + ": " + error;
    return false;
  }
  // Each name is taken only while it is free, the picture whole and on the disk (a crash of the
  // machine cannot leave a name with half a picture); a taken one gets the next number.
  qavlib::WriteOptions options;
  options.neverReplace = true;
  options.sync = true;
  constexpr int kNamesPerSecond = 1000;
  const int year = when.tm_year + 1900, month = when.tm_mon + 1;
  for (int n = 0; n < kNamesPerSecond; ++n) {
    const fs::path name = folder / ScreenshotName(year, month, when.tm_mday, when.tm_hour,
                                                  when.tm_min, when.tm_sec, n);
    try {
      qavlib::WriteFile(name.string(), png, options);
    } catch (const qavlib::WriteError& e) {
      if (e.Error() == EEXIST) continue;
      error = e.what();
      return false;
    }
    written = name;
    return true;
  }
  error = "cannot write a screenshot in " + folder.string() + ": " +
          ScreenshotName(year, month, when.tm_mday, when.tm_hour, when.tm_min, when.tm_sec, 0) +
          " and " + std::to_string(kNamesPerSecond - 1) + " numbered names are taken";
  return false;
}

}  // namespace qav
