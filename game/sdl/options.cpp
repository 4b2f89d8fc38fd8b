/*
 * Turns the command line into a CommandLine and builds the help and version texts.
 * ParseCommandLine looks each option word up in the kOptions table and hands its value to that
 * row's apply function, which checks it and stores it. Words that are not options collect in
 * gameArgs in their order. Whatever cannot be accepted ends in a UsageError naming the option, and
 * conflicts with --replay are checked once all words are read.
 */
#include "options.h"

#include <cctype>
#include <cstddef>

#include "main.h"
#include "runerror.h"

// QAV9J_VERSION is the project's version, defined by the build.

namespace qav {

namespace {

// A whole number from lo to hi in plain digits (no sign, no blanks), or nothing.
std::optional<int> WholeNumber(const std::string& text, int lo, int hi) {
  // Nine digits cannot overflow an int; more are out of every range taken here.
  if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  // The checks above leave one to nine digits, so stoi can neither throw nor stop early. Leading
  // zeros pass: "008" is 8.
  const int n = std::stoi(text);
  if (n < lo || n > hi) return std::nullopt;
  return n;
}

// One row of the option table. A row whose needs is nullptr must have an apply that returns true,
// because the parser's message for a refused value appends needs as text.
struct Option {
  const char* name;   // without the dashes
  const char* needs;  // what its value must be; nullptr: it takes none
  // Stores the value (empty for an option without one); false when the value is bad.
  bool (*apply)(CommandLine& c, const std::string& value);
};

// An option naming a file or folder into `field`; an empty name is refused.
template <std::optional<std::string> CommandLine::*field>
bool Name(CommandLine& c, const std::string& v) {
  // The member to fill is a template argument, so each instance is a plain function that fits
  // Option::apply. With "--record=" the value is empty, the field stays unset and the parser
  // reports the error.
  if (!v.empty()) c.*field = v;
  return !v.empty();
}

// The parser knows the options only through this table, so a new one needs a row here, a field in
// CommandLine and its lines in HelpText. The names are distinct, so the order of the rows does not
// matter.
const Option kOptions[] = {
    {"help", nullptr, [](CommandLine& c, const std::string&) { return c.help = true; }},
    {"version", nullptr, [](CommandLine& c, const std::string&) { return c.version = true; }},
    {"window", nullptr,
     [](CommandLine& c, const std::string&) {
       // Shares its field with --fullscreen, so the later word simply overwrites the earlier one,
       // and the field stays empty when neither is given.
       c.fullscreen = false;
       return true;
     }},
    {"fullscreen", nullptr,
     [](CommandLine& c, const std::string&) {
       c.fullscreen = true;
       return true;
     }},
    {"scale", "a whole number from 1 to 8",
     [](CommandLine& c, const std::string& v) {
       // A refused number leaves the field empty, and has_value() then tells the parser to throw:
       // "9" and "2x" both end this way.
       c.scale = WholeNumber(v, 1, 8);
       return c.scale.has_value();
     }},
    {"aspect", nullptr,
     [](CommandLine& c, const std::string&) {
       c.aspect = true;
       return true;
     }},
    {"no-aspect", nullptr,
     [](CommandLine& c, const std::string&) {
       c.aspect = false;
       return true;
     }},
    {"scaling", "whole or smooth",
     [](CommandLine& c, const std::string& v) {
       // Any other word leaves the field as it was and returns false. The match is exact, so
       // "Smooth" is refused.
       if (v == "whole") c.scaling = Scaling::kWhole;
       if (v == "smooth") c.scaling = Scaling::kSmooth;
       return v == "whole" || v == "smooth";
     }},
    {"volume", "a whole number from 0 to 100",
     [](CommandLine& c, const std::string& v) {
       // Both ends count: 0 and 100 are accepted, 101 is not, and "-1" fails on its sign.
       c.volume = WholeNumber(v, 0, 100);
       return c.volume.has_value();
     }},
    {"mute", nullptr,
     [](CommandLine& c, const std::string&) {
       c.mute = true;
       return true;
     }},
    {"day", nullptr, [](CommandLine& c, const std::string&) { return c.day = true; }},
    {"record", "a file name", Name<&CommandLine::record>},
    {"data", "a folder", Name<&CommandLine::data>},
    {"replay", "a recording file", Name<&CommandLine::replay>},
    {"land", "a landscape file or a world's name", Name<&CommandLine::land>},
};

// Only the full name matches, so "vol" does not find "volume". The result points into the static
// table and stays valid for the whole run.
const Option* FindOption(const std::string& name) {
  for (const Option& o : kOptions)
    if (name == o.name) return &o;
  return nullptr;
}

// The length test keeps a lone "--" out, which the parser treats on its own. "-1" and "-" are not
// option words either and go to the game.
bool IsOptionWord(const std::string& word) {
  return word.size() > 2 && word.compare(0, 2, "--") == 0;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine c;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& word = args[i];
    if (word == "--") {
      // The + 1 skips the "--" itself. After "--day -- --mute" the game gets "--mute" as an
      // argument, and the sound setting is untouched.
      c.gameArgs.insert(c.gameArgs.end(), args.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                        args.end());
      break;
    }
    if (!IsOptionWord(word)) {
      c.gameArgs.push_back(word);
      continue;
    }
    // Only the first "=" splits the word, so a value may hold more of them: "--data=a=b" names the
    // folder "a=b". For "--scale=3" the sign is at 7, and the 5 characters from 2 on are "scale".
    const std::size_t eq = word.find('=');
    const std::string name = word.substr(2, eq == std::string::npos ? std::string::npos : eq - 2);
    const Option* o = FindOption(name);
    if (o == nullptr) throw UsageError("unknown option --" + name);
    std::string value;
    // The presence of "=" decides here, not the text after it: "--day=" is refused although its
    // value is empty, and "--scale=" goes on to apply, which refuses the empty number.
    if (eq != std::string::npos) {
      value = word.substr(eq + 1);
      if (o->needs == nullptr)
        throw UsageError("--" + name + " takes no value, not \"" + value + "\"");
    } else if (o->needs != nullptr) {
      // The next word is the value, unless it is another option: "--record --day" is a slip
      // rather than a recording named "--day".
      if (i + 1 >= args.size() || IsOptionWord(args[i + 1]) || args[i + 1] == "--")
        throw UsageError("--" + name + " needs " + o->needs);
      // Moving i on keeps the value from being read again as an argument for the game. A value
      // such as "-1" is taken here, since it is no option word; for --volume it is then refused by
      // its range check.
      value = args[++i];
    }
    // A false return means a bad value, and the row's needs text completes the message, as in:
    // --scale needs a whole number from 1 to 8, not "9".
    if (!o->apply(c, value))
      throw UsageError("--" + name + " needs " + o->needs + ", not \"" + value + "\"");
  }
  // These checks wait until the loop is done so that the order of the words makes no difference.
  // The options about the window, the sound and the data folder remain allowed with a recording.
  if (c.replay) {
    // The recording holds the game's arguments, its look and what it saw.
    if (!c.gameArgs.empty())
      throw UsageError("--replay takes no argument for the game: the recording holds them");
    if (c.day)
      throw UsageError("--replay cannot be combined with --day: the recording says the look");
    if (c.record) throw UsageError("--replay cannot be combined with --record");
    if (c.land)
      throw UsageError("--replay cannot be combined with --land: the recording holds its world");
  }
  return c;
}

// The worlds and the run-time errors come from their tables, so new entries show up by themselves.
// The rest is fixed text: ranges, defaults and exit codes in it must be changed by hand along with
// the code they describe.
std::string HelpText(const std::string& dataFolder) {
  std::string worlds;
  // The separator goes before every name but the first, so none is left over at the end.
  for (const char* w : kWorlds) worlds += (worlds.empty() ? "" : ", ") + std::string(w);
  std::string runErrors;
  // The padding lines the reasons up for codes of one and of three digits: 2 is followed by four
  // spaces and 100 by two, five columns either way. Each entry ends its own line.
  for (const RunErrorEntry& e : kRunErrors)
    runErrors +=
        "  " + std::to_string(e.code) + std::string(e.code < 10 ? "    " : "  ") + e.reason + "\n";
  // Adjacent literals join at compile time, and only the pieces around worlds, dataFolder and
  // runErrors are added at run time. The text ends with a line break.
  return "Usage: QAV9J [OPTIONS] [ARGUMENTS]\n"
         "Plays the game in a window or on the whole screen; Esc ends it.\n"
         "\n"
         "Options (a value goes after \"=\" or as the next word):\n"
         "  --help            show this text and end\n"
         "  --version         show the version and end\n"
         "  --data=DIR        read the game's data files from the folder DIR\n"
         "  --land=FILE       play over the landscape file FILE instead of the data\n"
         "                    folder's nqav2.ln2; a NAME with no \"/\" that does not end\n"
         "                    in \".ln2\" is the world NAME.ln2 of the data folder\n"
         "  --window          play in a window\n"
         "  --fullscreen      play on the whole screen (the last of the two given wins)\n"
         "  --scale=N         window of N times 320x240 pixels, N from 1 to 8\n"
         "  --aspect          show the picture at 4:3, as on the old monitor (the default)\n"
         "  --no-aspect       show the 320x200 pixels square\n"
         "  --scaling=whole   the largest whole multiple of 320x240 (320x200 with\n"
         "                    --no-aspect) that fits, pixels never blended\n"
         "  --scaling=smooth  enlarge to fill the window (the default)\n"
         "  --volume=N        loudness of the tone, N from 0 to 100\n"
         "  --mute            silence the tone\n"
         "  --day             play by day: the world's day look under a day sky\n"
         "  --record=FILE     write what the game saw (the keys and timer ticks of every\n"
         "                    wait) to FILE, whole, when the game ends; qav9j-sim\n"
         "                    --replay FILE plays it back\n"
         "  --replay=FILE     watch the recording FILE instead of playing (see below)\n"
         "  --                end the options: every word after it is an argument\n"
         "Options given here win over the settings file for this run.\n"
         "\n"
         "Arguments go to the game: a single number is the seed of the world (-1 always\n"
         "the same one); without it the seed comes from the time of day.\n"
         "\n"
         "Worlds of our own, for --land=NAME: " +
         worlds +
         ".\n"
         "Any landscape file plays with --land=FILE (dromland2 makes them of pictures);\n"
         "a recording made with --land holds the file, so that it replays anywhere.\n"
         "\n"
         "To take off, open the engine with Up and lift the nose for a moment with comma\n"
         "(or Left while flying right). A crashed aircraft stands still until D puts it\n"
         "back on the runway. The game's keys are listed in the manual, QAV9J(6).\n"
         "\n"
         "Keys around the game, which the game never sees: F11 full screen (Alt+Enter too,\n"
         "whose two keys the game does see), F12 a screenshot of the 320x200 picture into\n"
         "the pictures folder's QAV9J folder (its name shows in the title), Pause to pause\n"
         "and go on (losing the focus pauses too), F9 sound off and on, F7 and F8 the\n"
         "volume down and up (the keyboard's own mute and volume keys too).\n"
         "\n"
         "Watching a recording (--replay=FILE, over the data files it was recorded over):\n"
         "Space pauses and goes on; while paused, full stop steps a frame forward and\n"
         "comma a frame back; Left and Right jump 5 seconds, Page Up and Page Down 30,\n"
         "Home and End to the start and the end; - and + set the speed, from a quarter\n"
         "to 16 times; a click on the timeline below the picture goes there; Esc ends.\n"
         "The title shows the time, the speed and, at the end, whether the game ended\n"
         "as recorded. The game's keys do nothing; F11, F12 and the sound keys work.\n"
         "\n"
         "Data files: the game reads them from the current folder, or from --data's; when\n"
         "the current folder holds none of them, from the installed data folder,\n"
         "  " +
         dataFolder +
         "\n"
         "and says so on standard error. Without qav.pal the game plays in its fixed\n"
         "colours, and says so too.\n"
         "\n"
         "Exit codes:\n"
         "  0     the game ended normally\n"
         "  1     the game could not start or go on: a missing picture file (\"Program\n"
         "        aborted: ...\" on standard output), no display, or a recording that\n"
         "        cannot be written\n"
         "  64    a bad command line\n"
         "  65    a recording that cannot be read, or was made over other data files\n"
         "  66    the --data folder cannot be entered\n"
         "  70    the recording watched no longer played as recorded (said in the title)\n"
         "A run-time error (\"Runtime error N: ...\" on standard error) ends the game with\n"
         "its own number N as the exit code; 2 is a missing nqav2.ln2 (or --land's file),\n"
         "100 a data file cut short:\n" +
         runErrors +
         "\n"
         "Environment: without a terminal a fatal error is also shown in a message box;\n"
         "QAV9J_NO_MESSAGE_BOX=1 turns the box off. Its line always goes to the console:\n"
         "the abort line (\"Program aborted: ...\") to standard output, every other error\n"
         "to standard error.\n"
         "\n"
         "Settings file: $XDG_CONFIG_HOME/qav9j/settings.ini, or\n"
         "~/.config/qav9j/settings.ini when XDG_CONFIG_HOME is not set. Lines\n"
         "\"key = value\"; \"#\" starts a comment line.\n"
         "  window_size = WxH          e.g. 1280x960, each 320 to 16384\n"
         "  window_position = X,Y      each -16384 to 16384, or centered\n"
         "  fullscreen = yes|no        aspect = yes|no        scaling = whole|smooth\n"
         "  volume = 0..100            mute = yes|no\n"
         "  bind KEY = TARGET          KEY, pressed, acts as the keyboard key TARGET\n"
         "Keys go by SDL's names (Left, Right Ctrl, Space, Keypad 5, W); gamepad controls\n"
         "by pad:NAME, NAME one of a b x y back guide start leftstick rightstick\n"
         "leftshoulder rightshoulder dpup dpdown dpleft dpright, leftx- leftx+ lefty-\n"
         "lefty+ rightx- rightx+ righty- righty+ lefttrigger righttrigger. Several keys\n"
         "may act as one target, e.g. \"bind W = Up\" and \"bind pad:a = Space\". Without\n"
         "any pad: line the gamepad plays as: the d-pad and left stick Left and Right,\n"
         "right trigger and shoulder Up, left ones Down, a Space, b B, x Keypad 5,\n"
         "back D, start Escape; any pad: line replaces all of these.\n";
}

// The first part is made a std::string because two plain C strings cannot be added with +. No line
// break is added.
std::string VersionText() { return std::string("QAV9J ") + QAV9J_VERSION; }

}  // namespace qav
