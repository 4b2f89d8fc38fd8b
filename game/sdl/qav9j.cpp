// QAV9J: the game on SDL2, with the player's settings around it.
#define SDL_MAIN_HANDLED
#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "data_folder.h"
#include "hints.h"
#include "main.h"
#include "options.h"
#include "output_file.h"
#include "platform_sdl.h"
#include "recording.h"
#include "settings.h"
#include "viewer.h"

namespace {

// Why a recording could not be written to `path`, found before the game starts, so that a
// mistyped name costs no game; empty when it looks writable. Nothing is written or truncated.
std::string RecordingTargetProblem(const std::filesystem::path& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (fs::is_directory(path, ec)) return "it is a folder";
  const fs::path folder = path.parent_path().empty() ? fs::path(".") : path.parent_path();
  if (!fs::is_directory(folder, ec)) return "there is no folder " + folder.string();
#ifdef _WIN32
  // Windows keeps no modes but the read-only mark, which _waccess reads.
  if (_waccess((fs::exists(path, ec) ? path : folder).c_str(), 2) != 0) return std::strerror(errno);
#else
  if (fs::exists(path, ec) ? access(path.c_str(), W_OK) != 0
                           : access(folder.c_str(), W_OK | X_OK) != 0)
    return std::strerror(errno);
#endif
  return "";
}

// Every frame: the crash hint in the title, and the recording when there is one.
class DesktopObserver : public qav::FrameObserver {
 public:
  DesktopObserver(qav::SdlPlatform& platform, qav::GameRecorder* recorder)
      : platform_(platform), recorder_(recorder) {}
  void FrameStart(qav::Game& g, uint32_t frame) override {
    if (recorder_) recorder_->FrameStart(g, frame);
  }
  void FrameShown(qav::Game& g, uint32_t frame) override {
    if (recorder_) recorder_->FrameShown(g, frame);
    platform_.SetHint(crash_.Update(g));
  }

 private:
  qav::SdlPlatform& platform_;
  qav::GameRecorder* recorder_;
  qav::CrashHint crash_;
};

namespace fs = std::filesystem;

bool HoldsAnyDataFile(const fs::path& folder) {
  std::error_code ec;
  for (const char* name : qav::kDataFiles)
    if (fs::exists(folder / name, ec)) return true;
  return false;
}

// The folder the game reads its files from, made the current one: --data's, else the current
// folder, unless it holds none of the game's files and the installed data folder does. Says on
// standard error what a player would otherwise wonder about. False when --data's folder cannot
// be entered.
bool EnterDataFolder(const std::optional<std::string>& asked, const fs::path& installed) {
  std::error_code ec;
  if (asked) {
    fs::current_path(*asked, ec);
    if (ec) {
      std::cerr << "QAV9J: cannot enter the data folder " << *asked << ": " << ec.message()
                << std::endl;
      return false;
    }
  } else if (!HoldsAnyDataFile(".") && HoldsAnyDataFile(installed)) {
    fs::current_path(installed, ec);
    if (!ec) {
      std::cerr << "QAV9J: this folder holds none of the game's data files; playing from "
                << installed.string() << std::endl;
    }
  }
  if (!fs::exists("qav.pal", ec)) {
    const fs::path here = fs::current_path(ec);
    std::cerr << "QAV9J: qav.pal was not found in " << (ec ? std::string(".") : here.string())
              << "; the game plays in its fixed colours" << std::endl;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  SDL_SetMainReady();
  qav::CommandLine cl;
  try {
    cl = qav::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const qav::UsageError& e) {
    std::cerr << "QAV9J: " << e.what() << " (QAV9J --help lists the options)" << std::endl;
    return qav::kExitUsage;
  }
  const fs::path installedData = qavlib::DataFolderFor(qavlib::ProgramFile(), QAV_DATA_DIR);
  if (cl.help) {
    std::cout << qav::HelpText(installedData.string());
    return 0;
  }
  if (cl.version) {
    std::cout << qav::VersionText() << std::endl;
    return 0;
  }

  // Its warnings go to standard error, before play.
  const qav::LoadedSettings loaded = qav::LoadSettings(qav::UserSettingsPath(), std::cerr);
  const qav::Settings& s = loaded.settings;
  qav::SdlPlatform platform;
  platform.SetArgs(cl.gameArgs);
  platform.SetEnterHint(true);
  platform.SetScalingMode(cl.aspect.value_or(s.aspect), cl.scaling.value_or(s.scaling));
  platform.SetVolume(cl.volume.value_or(s.volume));
  platform.SetMuted(cl.mute.value_or(s.mute));
  platform.SetKeyBindings(s.keyBindings);
  platform.SetPadBindings(s.padBindings);
  std::optional<qav::WindowSize> size = s.windowSize;
  if (cl.scale) size = qav::WindowSize{320 * *cl.scale, 240 * *cl.scale};
  platform.SetWindowPlan(size, cl.scale ? std::nullopt : s.windowPosition,
                         cl.fullscreen.value_or(s.fullscreen));

  if (cl.replay) {
    // Watching changes no setting: the window has the viewer's strip, the keys are its own.
    const fs::path recording = fs::absolute(*cl.replay);
    if (!EnterDataFolder(cl.data, installedData)) return qav::kExitNoData;
    return qav::RunViewer(platform, recording.string(), *cl.replay);
  }

  auto game = std::make_unique<qav::Game>(platform);
  game->daylight = cl.day;
  // The recording's name is the player's, from here: fixed before the data folder is entered.
  std::optional<fs::path> recordPath;
  if (cl.record) {
    recordPath = fs::absolute(*cl.record);
    const std::string problem = RecordingTargetProblem(*recordPath);
    if (!problem.empty()) {
      std::cerr << "QAV9J: cannot write the recording " << *cl.record << ": " << problem
                << std::endl;
      return 1;
    }
  }
  // So is --land's file; a world's name is a file of the data folder.
  std::optional<qav::LandChoice> land;
  std::string landPath;
  if (cl.land) {
    land = qav::ChooseLand(*cl.land);
    std::error_code ec;
    landPath = land->inDataFolder ? land->name : fs::absolute(land->name, ec).string();
    if (landPath.empty()) landPath = land->name;
  }
  if (!EnterDataFolder(cl.data, installedData)) return qav::kExitNoData;
  if (land) {
    game->landscapeFile = landPath;
    game->landscapeName = land->name;
  }
  std::unique_ptr<qav::GameRecorder> recorder;
  if (recordPath) {
    // A recording over --land's file holds that file, so that it replays without it. One that
    // cannot be read stops the game before play, in the game's own words, with nothing recorded.
    std::optional<std::string> landBytes;
    if (land) landBytes = qav::DataFileBytes(landPath);
    if (landBytes && landBytes->size() > qav::kMaxEmbeddedLandscape) {
      std::cerr << "QAV9J: cannot record over the landscape " << land->name << ": it is "
                << landBytes->size() << " bytes, more than the " << qav::kMaxEmbeddedLandscape
                << " a recording holds" << std::endl;
      return 1;
    }
    recorder = std::make_unique<qav::GameRecorder>(cl.gameArgs, cl.day, qav::DataDigest(landBytes),
                                                   landBytes);
    platform.SetObserver(recorder.get());
  }
  DesktopObserver observer(platform, recorder.get());
  game->observer = &observer;
  const int code = qav::RunGame(*game);
  platform.SetObserver(nullptr);
  if (recorder) {
    // Written whole at the end, so that an old file of the name stays until then.
    std::string text, why;
    if (recorder->Finish(*game, code, text, why)) {
      try {
        qavlib::WriteFile(recordPath->string(), text.data(), text.size());
      } catch (const qavlib::WriteError& e) {
        why = e.what();
      }
    }
    if (!why.empty()) {
      std::cerr << "QAV9J: warning: the recording " << *cl.record << " was not written: " << why
                << std::endl;
    }
  }
  qav::PlayedSettings played;
  played.windowKnown =
      platform.LastWindow(played.windowSize, played.windowPosition, played.fullscreen);
  played.volume = platform.Volume();
  played.mute = platform.Muted();
  qav::SaveSettings(loaded, cl, played, std::cerr);
  return code;
}
