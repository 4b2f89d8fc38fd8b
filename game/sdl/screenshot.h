// Screenshots of the game as PNG files in the player's pictures folder.
#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>

namespace qav {

// The folder for screenshots, from the environment's XDG_CONFIG_HOME, HOME and
// XDG_PICTURES_DIR (any may be null): the pictures folder by the XDG user-dirs rule (the
// environment's absolute XDG_PICTURES_DIR; else that line of user-dirs.dirs in the
// configuration folder; else $HOME/Pictures), then QAV9J in it. Empty without an absolute HOME.
std::filesystem::path PicturesFolder(const char* xdgConfigHome, const char* home,
                                     const char* xdgPicturesDirEnv);

// This user's folder for screenshots: PicturesFolder from the environment, on Windows QAV9J in
// the known folder Pictures. Empty when there is none.
std::filesystem::path UserPicturesFolder();

// "qav9j-YYYYMMDD-HHMMSS.png"; with "-n" before ".png" when n > 0.
std::string ScreenshotName(int year, int month, int day, int hour, int min, int sec, int n);

// Writes the 320x200 `screen` (palette indices) through `palette` (6-bit components) as a PNG
// in `folder`, made if need be, named by the local time of now, or `when` (a local time). An
// existing file is never replaced: the name gets a number instead. The file appears whole or
// not at all. On success `written` is its path; else `error` says why, naming the file.
bool SaveScreenshot(const std::filesystem::path& folder, const uint8_t* screen,
                    const std::array<uint8_t, 768>& palette, std::filesystem::path& written,
                    std::string& error);
bool SaveScreenshot(const std::filesystem::path& folder, const uint8_t* screen,
                    const std::array<uint8_t, 768>& palette, const std::tm& when,
                    std::filesystem::path& written, std::string& error);

}  // namespace qav
