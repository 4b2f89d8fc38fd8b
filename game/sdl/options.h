// The desktop program's command line: its options, taken out before the game sees the rest.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "choices.h"
#include "data_folder.h"
#include "exit_codes.h"

namespace qav {

// A command line the program cannot act on; a data folder that cannot be entered.
using qavlib::kExitNoData;
using qavlib::kExitUsage;

// What the command line asks for; an empty optional was not given.
struct CommandLine {
  bool help = false;
  bool version = false;
  bool day = false;
  std::optional<bool> fullscreen;     // --fullscreen / --window, the last one given
  std::optional<int> scale;           // the window is scale times 320x240, 1..8
  std::optional<bool> aspect;         // --aspect / --no-aspect, the last one given
  std::optional<Scaling> scaling;     // --scaling=whole|smooth
  std::optional<int> volume;          // 0..100
  std::optional<bool> mute;           // true when --mute is given
  std::optional<std::string> record;  // --record=FILE, never empty
  std::optional<std::string> data;    // --data=DIR, never empty
  std::optional<std::string> replay;  // --replay=FILE, never empty: the viewer, not the game
  std::optional<std::string> land;    // --land=FILE or a world's name, never empty
  std::vector<std::string> gameArgs;  // the rest, in order
};

// A command line that cannot be acted on; what() is one line saying why.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Parses the arguments after the program's name. Words starting with "--" are options (both
// "--name=value" and "--name value" for those taking a value), a lone "--" ends them, and every
// other word, "-1" too, is passed on to the game. A recording to watch takes no game's
// argument, --day or --record: the recording holds what the game saw. Throws UsageError.
CommandLine ParseCommandLine(const std::vector<std::string>& args);

// The landscape file --land's value names (lib/data_folder.h).
using qavlib::ChooseLand;
using qavlib::LandChoice;

// The usage, with the data folder (`dataFolder`, where the game looks when the current folder
// holds none of its files), exit codes, environment and the settings file.
std::string HelpText(const std::string& dataFolder);

// "QAV9J " and the version.
std::string VersionText();

}  // namespace qav
