// The desktop program's settings file: window, picture, sound and key bindings, kept in the
// user's configuration folder as lines "key = value".
#pragma once

#include <SDL.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "choices.h"
#include "gamepad.h"
#include "options.h"

namespace qav {

struct Settings {
  std::optional<WindowSize> windowSize;          // none: the program decides
  std::optional<WindowPosition> windowPosition;  // none: the program decides
  bool fullscreen = false;
  bool aspect = true;  // 4:3 picture
  Scaling scaling = Scaling::kSmooth;
  int volume = 100;  // 0..100
  bool mute = false;
  std::vector<KeyBinding> keyBindings;  // none: every key is itself
  std::vector<PadBinding> padBindings = DefaultPadBindings();
};

bool operator==(const Settings& a, const Settings& b);

// Where the settings file lives by the XDG rule, from the environment's XDG_CONFIG_HOME and HOME
// (either may be null); none when neither names an absolute folder.
std::optional<std::filesystem::path> SettingsPath(const char* xdgConfigHome, const char* home);

// This user's settings file: by the XDG rule from the environment, on Windows
// %APPDATA%\qav9j\settings.ini (the known folder of roaming application data); none when there
// is no place.
std::optional<std::filesystem::path> UserSettingsPath();

// The settings in `text`. Never fails: a line it cannot use is skipped with a warning
// "fileName:line: reason; the line is ignored" added to `warnings`.
Settings ParseSettings(const std::string& text, const std::string& fileName,
                       std::vector<std::string>& warnings);

// The text to write for `s`, made from the file's `previousText` (empty for a new file): its
// comments, blank lines, bind lines and lines it cannot read stay as they were; the known keys
// get the values of `s` where they stand, and missing ones are added at the end. Bind lines
// are rewritten only when `s` binds differently from them.
std::string FormatSettings(const Settings& s, const std::string& previousText);

// Writes `text` to `path` whole or not at all (lib/output_file), making the folder if need be,
// on the disk before it takes the name. A linked file stays a link and the file it points at is
// replaced; a replaced file keeps its mode, a new one gets 0666 less the umask. On failure the
// old file is untouched, `error` says why (naming the path) and the result is false.
bool WriteSettingsFile(const std::filesystem::path& path, const std::string& text,
                       std::string& error);

// The settings file as the game found it at the start, and what it says.
struct LoadedSettings {
  std::optional<std::filesystem::path> path;  // none: no file is kept this time
  bool existed = false;
  std::string text;
  Settings settings;
};

// Reads the settings file at `path` (none: there is no place for one). Never fails: each warning
// goes to `err` as a line "QAV9J: warning: ...", its bytes shown by ShownText; a file that cannot
// be read is said so, the defaults are used and it is never replaced.
LoadedSettings LoadSettings(const std::optional<std::filesystem::path>& path, std::ostream& err);

// What the player changed while playing.
struct PlayedSettings {
  bool windowKnown = false;  // false: the window's size, place and full screen are not known
  WindowSize windowSize;
  WindowPosition windowPosition;
  bool fullscreen = false;
  int volume = 100;
  bool mute = false;
};

// Keeps for the next game what the file said, with what the player changed while playing; what
// the command line `cl` asked for holds for this run only. The file is written only when that
// differs from what it says (or there was none); a failure is a warning on `err`.
void SaveSettings(const LoadedSettings& loaded, const CommandLine& cl, const PlayedSettings& played,
                  std::ostream& err);

// `text` as it may be shown on a terminal: printable ASCII as it is, every other byte as \xHH.
std::string ShownText(const std::string& text);

// A keyboard key's name as SDL gives it ("Right Ctrl"); empty for a key without a name.
std::string KeyName(SDL_Scancode sc);
// The key of an SDL scancode name (any letter case); none for an unknown name.
std::optional<SDL_Scancode> KeyFromName(const std::string& name);

// A gamepad control's name in the file: "pad:" then SDL's button name ("pad:a", "pad:dpleft")
// or an axis with its way ("pad:leftx-", "pad:righttrigger"); empty for no control.
std::string PadControlName(const PadControl& c);
// The control of such a name (any letter case); none for an unknown name.
std::optional<PadControl> PadControlFromName(const std::string& name);

}  // namespace qav
