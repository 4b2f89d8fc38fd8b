// QAV9J: the game on SDL2, with the player's settings around it.
#define SDL_MAIN_HANDLED
#include <cstdlib>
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
#include "platform_sdl.h"
#include "recording.h"
#include "settings.h"

namespace {

// The settings file as it was, and what it says; warnings go to standard error, before play.
struct LoadedSettings {
  std::optional<std::filesystem::path> path;
  bool existed = false;
  std::string text;
  qav::Settings settings;
};

LoadedSettings LoadSettings() {
  LoadedSettings l;
  l.path = qav::SettingsPath(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
  if (!l.path) return l;
  std::error_code ec;
  if (!std::filesystem::exists(*l.path, ec)) return l;
  std::ifstream in(*l.path, std::ios::binary);
  std::ostringstream text;
  if (!in || !(text << in.rdbuf()) || !std::filesystem::is_regular_file(*l.path, ec)) {
    std::cerr << "QAV9J: warning: cannot read " << l.path->string()
              << "; the defaults are used and it is left as it is" << std::endl;
    l.path.reset();  // never replace what could not be read
    return l;
  }
  l.existed = true;
  l.text = text.str();
  std::vector<std::string> warnings;
  l.settings = qav::ParseSettings(l.text, l.path->string(), warnings);
  for (const std::string& w : warnings) std::cerr << "QAV9J: warning: " << w << std::endl;
  return l;
}

// The settings kept for the next game: what the file said, with what the player changed while
// playing. What the command line asked for holds for this run only.
qav::Settings ToKeep(const LoadedSettings& loaded, const qav::CommandLine& cl,
                     const qav::SdlPlatform& platform) {
  qav::Settings keep = loaded.settings;
  qav::WindowSize size{};
  qav::WindowPosition position{};
  bool fullscreen = false;
  if (platform.LastWindow(size, position, fullscreen)) {
    if (!cl.scale && size.w >= 320 && size.h >= 200) {
      keep.windowSize = size;
      keep.windowPosition = position;
    }
    if (!cl.fullscreen) keep.fullscreen = fullscreen;
  }
  if (!cl.volume) keep.volume = platform.Volume();
  if (!cl.mute) keep.mute = platform.Muted();
  return keep;
}

void SaveSettings(const LoadedSettings& loaded, const qav::Settings& keep) {
  if (!loaded.path || (loaded.existed && keep == loaded.settings)) return;
  std::string error;
  if (!qav::WriteSettingsFile(*loaded.path, qav::FormatSettings(keep, loaded.text), error))
    std::cerr << "QAV9J: warning: the settings were not kept: " << error << std::endl;
}

// Writes what the game saw, wait by wait, and the state at its end (--record).
class Recorder : public qav::FrameObserver {
 public:
  Recorder(const std::string& path, std::vector<std::string> args, bool daylight,
           qav::SdlPlatform& platform)
      : daylight_(daylight),
        path_(path),
        out_(path, std::ios::binary | std::ios::trunc),
        writer_(out_),
        args_(std::move(args)),
        platform_(platform) {
    platform_.SetWaitObserver(
        [this](uint32_t ms, uint32_t ticks, const std::vector<uint8_t>& k) { Wait(ms, ticks, k); });
  }
  bool Opened() const { return static_cast<bool>(out_); }

  void FrameStart(qav::Game&, uint32_t) override {}
  void FrameShown(qav::Game& g, uint32_t frame) override {
    // The last frame shown is the end; its digest is taken before its wait, which may bring Esc.
    frames_ = frame + 1;
    digest_ = qav::StateDigest(g);
  }

  // After the game: the end line, or why there is none.
  void Finish(int code) {
    platform_.SetWaitObserver(nullptr);
    if (failed_.empty() && code == 0 && frames_ > 0) {
      writer_.End(frames_, digest_);
      if (out_) return;
      failed_ = "cannot write it";
    }
    if (failed_.empty()) failed_ = "the game did not end normally";
    std::cerr << "QAV9J: warning: the recording " << path_ << " is incomplete: " << failed_
              << std::endl;
  }

 private:
  void Wait(uint32_t ms, uint32_t ticks, const std::vector<uint8_t>& keys) {
    if (!failed_.empty()) return;
    if (keys.size() > qav::kMaxKeysPerWait) {
      failed_ = "more than " + std::to_string(qav::kMaxKeysPerWait) + " key bytes in one wait";
      return;
    }
    if (!started_) {
      writer_.Start(args_, platform_.LastNow(), daylight_);
      started_ = true;
    }
    writer_.Wait(qav::RecordedWait{ms, ticks, keys});
    if (!out_) failed_ = "cannot write it";
  }

  bool daylight_;
  std::string path_;
  std::ofstream out_;
  qav::RecordingWriter writer_;
  std::vector<std::string> args_;
  qav::SdlPlatform& platform_;
  bool started_ = false;
  std::string failed_;
  uint32_t frames_ = 0;
  uint64_t digest_ = 0;
};

// Every frame: the crash hint in the title, and the recording when there is one.
class DesktopObserver : public qav::FrameObserver {
 public:
  DesktopObserver(qav::SdlPlatform& platform, Recorder* recorder)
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
  Recorder* recorder_;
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

  const LoadedSettings loaded = LoadSettings();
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

  auto game = std::make_unique<qav::Game>(platform);
  game->daylight = cl.day;
  std::unique_ptr<Recorder> recorder;
  if (cl.record) {
    // Opened before the data folder is entered: its name is the player's, from here.
    recorder = std::make_unique<Recorder>(*cl.record, cl.gameArgs, cl.day, platform);
    if (!recorder->Opened()) {
      std::cerr << "QAV9J: cannot write the recording " << *cl.record << std::endl;
      return 1;
    }
  }
  if (!EnterDataFolder(cl.data, installedData)) return qav::kExitNoData;
  DesktopObserver observer(platform, recorder.get());
  game->observer = &observer;
  int code = 0;
  try {
    code = qav::RunGame(*game);
    if (recorder) recorder->Finish(code);
  } catch (const std::exception& e) {
    // No window, or the system failed us: the handlers must not outlive the game.
    platform.RemoveKeyboard();
    platform.RemoveTimer();
    platform.SetTextMode();
    std::cerr << "QAV9J: " << e.what() << std::endl;
    return 1;
  }
  SaveSettings(loaded, ToKeep(loaded, cl, platform));
  return code;
}
