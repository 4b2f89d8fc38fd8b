/*
 * Turns the settings text into a Settings value and back, keeping the player's own lines, and
 * finds, reads and writes the file that holds it. LoadSettings reads the file once before play and
 * hands back the parsed settings, the raw text and the path; SaveSettings takes that same
 * LoadedSettings after play, merges in what was changed, and rewrites the text line by line.
 * Reading and rewriting both go through ReadLine, so they agree on what a line means. The table
 * kValueKeys ties a plain key's name to its reader and writer, while bind lines have a parser of
 * their own.
 */
#include "settings.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>

#include "output_file.h"
#ifdef _WIN32
#include "known_folder.h"
#endif

namespace qav {

namespace fs = std::filesystem;

// SaveSettings uses this to decide whether an existing file needs writing. A field added to
// Settings must be compared here too, or a change in that field alone would never reach the file.
bool operator==(const Settings& a, const Settings& b) {
  return a.windowSize == b.windowSize && a.windowPosition == b.windowPosition &&
         a.fullscreen == b.fullscreen && a.aspect == b.aspect && a.scaling == b.scaling &&
         a.volume == b.volume && a.mute == b.mute && a.keyBindings == b.keyBindings &&
         a.padBindings == b.padBindings;
}

// Takes the two values as arguments instead of reading the environment itself; either may be null.
// With no usable XDG_CONFIG_HOME and a home of /home/p, the result is
// /home/p/.config/qav9j/settings.ini.
std::optional<fs::path> SettingsPath(const char* xdgConfigHome, const char* home) {
  // The XDG rule ignores a relative XDG_CONFIG_HOME; a relative HOME would put the file
  // wherever the game happens to start, so it counts as none too.
  if (xdgConfigHome != nullptr && xdgConfigHome[0] == '/')
    return fs::path(xdgConfigHome) / "qav9j" / "settings.ini";
  if (home != nullptr && home[0] == '/')
    return fs::path(home) / ".config" / "qav9j" / "settings.ini";
  return std::nullopt;
}

// With no path, LoadSettings gives the defaults and SaveSettings writes nothing, so the game still
// runs but keeps no settings.
std::optional<fs::path> UserSettingsPath() {
#ifdef _WIN32
  const fs::path folder = AppDataFolder();
  if (folder.empty()) return std::nullopt;
  return folder / "qav9j" / "settings.ini";
#else
  return SettingsPath(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
#endif
}

// The range check comes first so that a number outside SDL's table is not looked up. A scancode
// without a name gives an empty text as well, which KeyFromName would refuse when read back.
std::string KeyName(SDL_Scancode sc) {
  if (sc <= SDL_SCANCODE_UNKNOWN || sc >= SDL_NUM_SCANCODES) return "";
  return SDL_GetScancodeName(sc);
}

// The inverse of KeyName. SDL compares names without regard to case, so "return" and "Return" are
// the same key.
std::optional<SDL_Scancode> KeyFromName(const std::string& name) {
  if (name.empty()) return std::nullopt;
  const SDL_Scancode sc = SDL_GetScancodeFromName(name.c_str());
  if (sc == SDL_SCANCODE_UNKNOWN) return std::nullopt;
  return sc;
}

namespace {

constexpr char kPadPrefix[] = "pad:";
// sizeof counts the closing zero byte of the array: 5 - 1 = 4, the length of "pad:".
constexpr std::size_t kPadPrefixSize = sizeof kPadPrefix - 1;

// std::tolower is undefined for negative values, and a plain char may be negative for bytes above
// 0x7f, hence the cast to unsigned char.
std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Only `s` is lowered, so `prefix` must be given in lower case or it can never match.
bool StartsWithNoCase(const std::string& s, const char* prefix) {
  const std::size_t n = std::strlen(prefix);
  return s.size() >= n && Lower(s.substr(0, n)) == prefix;
}

// The carriage return counts as blank because the file is read in binary and split at the line
// feed, which leaves one at the end of each line of a CRLF file.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// A text of blanks alone gives an empty one: `b` runs up to `e` and the second loop does not
// start.
std::string Trim(const std::string& s) {
  std::size_t b = 0, e = s.size();
  while (b < e && IsBlank(s[b])) ++b;
  while (e > b && IsBlank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

}  // namespace

// Writes the form PadControlFromName reads: "pad:a" for a button, "pad:lefttrigger" for a trigger,
// "pad:leftx-" for a stick pushed left. A valid button wins over whatever the axis fields hold.
// The result is empty for a control that has no such form, such as a stick's axis with direction
// 0.
std::string PadControlName(const PadControl& c) {
  if (c.button != SDL_CONTROLLER_BUTTON_INVALID) {
    const char* name = SDL_GameControllerGetStringForButton(c.button);
    return name == nullptr ? "" : kPadPrefix + std::string(name);
  }
  const char* name = SDL_GameControllerGetStringForAxis(c.axis);
  if (name == nullptr) return "";
  const bool trigger =
      c.axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT || c.axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
  // A trigger rests at one end of its travel, so it has no sign in the file and a direction that
  // is not positive has no name.
  if (trigger) return c.direction > 0 ? kPadPrefix + std::string(name) : "";
  if (c.direction == 0) return "";
  return kPadPrefix + std::string(name) + (c.direction < 0 ? "-" : "+");
}

std::optional<PadControl> PadControlFromName(const std::string& text) {
  if (!StartsWithNoCase(text, kPadPrefix)) return std::nullopt;
  const std::string name = text.substr(kPadPrefixSize);
  // SDL takes a sign before an axis name; here the way goes after it.
  if (name.empty() || name[0] == '+' || name[0] == '-') return std::nullopt;
  // Buttons are tried first, then triggers, then a stick's axis with its sign. For "leftx-" the
  // lookups of the whole name find nothing; the last character gives the way, -1, and "leftx"
  // gives the axis.
  const SDL_GameControllerButton b = SDL_GameControllerGetButtonFromString(name.c_str());
  if (b != SDL_CONTROLLER_BUTTON_INVALID) return PadButton(b);
  // A trigger goes one way only; a stick's axis needs its way after the name.
  SDL_GameControllerAxis a = SDL_GameControllerGetAxisFromString(name.c_str());
  if (a == SDL_CONTROLLER_AXIS_TRIGGERLEFT || a == SDL_CONTROLLER_AXIS_TRIGGERRIGHT)
    return PadAxis(a, +1);
  const char way = name.back();
  if (way != '-' && way != '+') return std::nullopt;
  a = SDL_GameControllerGetAxisFromString(name.substr(0, name.size() - 1).c_str());
  // A trigger that arrives here carried a sign, as in "lefttrigger+", and is refused, so that a
  // trigger has one spelling.
  if (a == SDL_CONTROLLER_AXIS_INVALID || a == SDL_CONTROLLER_AXIS_TRIGGERLEFT ||
      a == SDL_CONTROLLER_AXIS_TRIGGERRIGHT)
    return std::nullopt;
  return PadAxis(a, way == '-' ? -1 : +1);
}

namespace {

// A whole number in [lo, hi], an optional minus sign and digits, or nothing.
std::optional<int> Integer(const std::string& text, int lo, int hi) {
  // Counts the characters after an optional minus, so a lone "-" has 0 digits and is refused. The
  // search for a foreign character starts just past the sign, which also rejects "--5" and "+5";
  // strtoll on its own would accept the latter.
  const std::size_t digits = text.size() - (!text.empty() && text[0] == '-' ? 1 : 0);
  // Ten digits fit into 64 bits with room; more are out of every range taken here.
  if (digits == 0 || digits > 10 ||
      text.find_first_not_of("0123456789", text.size() - digits) != std::string::npos)
    return std::nullopt;
  const int64_t n = std::strtoll(text.c_str(), nullptr, 10);
  if (n < lo || n > hi) return std::nullopt;
  return static_cast<int>(n);
}

// Nothing, rather than false, for any other word, so that a mistyped value is reported and does
// not switch the setting off.
std::optional<bool> YesNo(const std::string& text) {
  const std::string v = Lower(text);
  if (v == "yes") return true;
  if (v == "no") return false;
  return std::nullopt;
}

std::string YesNoText(bool b) { return b ? "yes" : "no"; }

constexpr int kMinWindowSide = 320;
constexpr int kMaxWindowSide = 16384;
// No arrangement of displays puts a window's corner further out; X11 keeps the place in 16 bits,
// so a larger number would be cut to some other place, not refused.
constexpr int kMaxWindowPlace = 16384;

// A key of one value: its name, what the value must be, and how it is read and written.
struct ValueKey {
  const char* name;
  const char* needs;
  bool (*read)(const std::string& value, Settings& s);  // false: a bad value
  bool (*isSet)(const Settings& s);                     // false: the key is not written
  std::string (*write)(const Settings& s);
};

bool Always(const Settings&) { return true; }

// The order here is the order in which keys missing from the file are appended. Line::valueKey and
// FormatSettings' `written` are indexes into this table.
const ValueKey kValueKeys[] = {
    {"window_size", "WIDTHxHEIGHT, each from 320 to 16384",
     [](const std::string& v, Settings& s) {
       // Lowering keeps the length, so the place found also fits `v`. "640 X 480" splits into "640
       // " and " 480", which are trimmed before they are read as numbers.
       const std::size_t x = Lower(v).find('x');
       if (x == std::string::npos) return false;
       const auto w = Integer(Trim(v.substr(0, x)), kMinWindowSide, kMaxWindowSide);
       const auto h = Integer(Trim(v.substr(x + 1)), kMinWindowSide, kMaxWindowSide);
       if (!w || !h) return false;
       s.windowSize = WindowSize{*w, *h};
       return true;
     },
     [](const Settings& s) { return s.windowSize.has_value(); },
     [](const Settings& s) {
       return std::to_string(s.windowSize->w) + "x" + std::to_string(s.windowSize->h);
     }},
    {"window_position", "X,Y, each from -16384 to 16384, or centered",
     [](const std::string& v, Settings& s) {
       if (Lower(v) == "centered") {
         s.windowPosition = WindowPosition{true, 0, 0};
         return true;
       }
       const std::size_t comma = v.find(',');
       if (comma == std::string::npos) return false;
       const auto x = Integer(Trim(v.substr(0, comma)), -kMaxWindowPlace, kMaxWindowPlace);
       const auto y = Integer(Trim(v.substr(comma + 1)), -kMaxWindowPlace, kMaxWindowPlace);
       if (!x || !y) return false;
       s.windowPosition = WindowPosition{false, *x, *y};
       return true;
     },
     [](const Settings& s) { return s.windowPosition.has_value(); },
     [](const Settings& s) -> std::string {
       if (s.windowPosition->centered) return "centered";
       return std::to_string(s.windowPosition->x) + "," + std::to_string(s.windowPosition->y);
     }},
    {"fullscreen", "yes or no",
     [](const std::string& v, Settings& s) {
       const auto b = YesNo(v);
       if (b) s.fullscreen = *b;
       return b.has_value();
     },
     Always, [](const Settings& s) { return YesNoText(s.fullscreen); }},
    {"aspect", "yes or no",
     [](const std::string& v, Settings& s) {
       const auto b = YesNo(v);
       if (b) s.aspect = *b;
       return b.has_value();
     },
     Always, [](const Settings& s) { return YesNoText(s.aspect); }},
    {"scaling", "whole or smooth",
     [](const std::string& v, Settings& s) {
       const std::string w = Lower(v);
       if (w == "whole") s.scaling = Scaling::kWhole;
       if (w == "smooth") s.scaling = Scaling::kSmooth;
       return w == "whole" || w == "smooth";
     },
     Always,
     [](const Settings& s) {
       return std::string(s.scaling == Scaling::kWhole ? "whole" : "smooth");
     }},
    {"volume", "a whole number from 0 to 100",
     [](const std::string& v, Settings& s) {
       // The minus is refused here because Integer would read "-0" as 0, which lies within the
       // range.
       const auto n = v.empty() || v[0] == '-' ? std::nullopt : Integer(v, 0, 100);
       if (n) s.volume = *n;
       return n.has_value();
     },
     Always, [](const Settings& s) { return std::to_string(s.volume); }},
    {"mute", "yes or no",
     [](const std::string& v, Settings& s) {
       const auto b = YesNo(v);
       if (b) s.mute = *b;
       return b.has_value();
     },
     Always, [](const Settings& s) { return YesNoText(s.mute); }},
};
constexpr int kValueKeyCount = sizeof kValueKeys / sizeof kValueKeys[0];

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

// One line of the file as read.
struct Line {
  enum Kind { kBlank, kComment, kValue, kKeyBind, kPadBind, kBad } kind = kBlank;
  int valueKey = -1;    // kValue: index into kValueKeys
  std::string problem;  // kBad: why
  KeyBinding keyBinding;
  PadBinding padBinding;
};

// The character after "bind" must end the word. "bind=..." and a bare "bind" are bind lines, the
// latter to get the warning about their form, while "binding = 3" goes on as an ordinary key and
// is reported as unknown.
bool IsBindLine(const std::string& t) {
  return StartsWithNoCase(t, "bind") && (t.size() == 4 || IsBlank(t[4]) || t[4] == '=');
}

// "KEY = TARGET", the text after "bind". Names may hold "=" themselves ("=", "Keypad ="), so
// every "=" is tried as the one between them.
Line ReadBind(const std::string& rest) {
  Line line;
  line.kind = Line::kBad;
  std::optional<std::size_t> firstSplit;
  // The first split with a known name on both sides wins. For "Keypad = = Return" the first "="
  // leaves "= Return" as the target, which is no key; the second gives "Keypad =" and "Return".
  // For "= = A" the first has nothing on its left and is passed over.
  for (std::size_t eq = rest.find('='); eq != std::string::npos; eq = rest.find('=', eq + 1)) {
    const std::string left = Trim(rest.substr(0, eq));
    if (left.empty()) continue;
    if (!firstSplit) firstSplit = eq;
    const auto target = KeyFromName(Trim(rest.substr(eq + 1)));
    if (!target) continue;
    if (const auto key = KeyFromName(left)) {
      line.kind = Line::kKeyBind;
      line.keyBinding = {*key, *target};
      return line;
    }
    if (const auto control = PadControlFromName(left)) {
      line.kind = Line::kPadBind;
      line.padBinding = {*control, *target};
      return line;
    }
  }
  // No split worked, so the rest only chooses the message. It judges the first split that had
  // something on its left, and looks at the left side before the right, so one line gives one
  // complaint.
  if (!firstSplit) {
    line.problem = "a bind line needs \"bind KEY = TARGET\"";
    return line;
  }
  const std::string left = Trim(rest.substr(0, *firstSplit));
  const std::string right = Trim(rest.substr(*firstSplit + 1));
  if (StartsWithNoCase(left, kPadPrefix) && !PadControlFromName(left)) {
    line.problem = "unknown gamepad control " + Quoted(left);
  } else if (!StartsWithNoCase(left, kPadPrefix) && !KeyFromName(left)) {
    line.problem = "unknown key name " + Quoted(left);
  } else if (right.empty()) {
    line.problem = "a bind line needs a target key after \"=\"";
  } else if (StartsWithNoCase(right, kPadPrefix)) {
    line.problem = "the target must be a keyboard key, not " + Quoted(right);
  } else {
    // The left side is known and the right side is not empty here, so the target must be what
    // failed; had both been known, the loop would have returned.
    line.problem = "unknown key name " + Quoted(right);
  }
  return line;
}

// Reads one line; a value goes into `s`, a binding into the result.
Line ReadLine(const std::string& raw, Settings& s) {
  Line line;
  const std::string t = Trim(raw);
  if (t.empty()) return line;
  // A comment must begin its line. In "volume = 50 # loud" the value is "50 # loud", which is not
  // a number, so the line is bad.
  if (t[0] == '#') {
    line.kind = Line::kComment;
    return line;
  }
  if (IsBindLine(t)) return ReadBind(t.substr(4));
  // Bad until a reader accepts the value; each early return below relies on this and only fills in
  // the problem.
  line.kind = Line::kBad;
  const std::size_t eq = t.find('=');
  if (eq == std::string::npos) {
    line.problem = "expected \"key = value\", not " + Quoted(t);
    return line;
  }
  const std::string key = Lower(Trim(t.substr(0, eq)));
  const std::string value = Trim(t.substr(eq + 1));
  for (int k = 0; k < kValueKeyCount; ++k) {
    if (key != kValueKeys[k].name) continue;
    if (!kValueKeys[k].read(value, s)) {
      line.problem = std::string(kValueKeys[k].name) + " needs " + kValueKeys[k].needs + ", not " +
                     Quoted(value);
      return line;
    }
    line.kind = Line::kValue;
    line.valueKey = k;
    return line;
  }
  line.problem = "unknown key " + Quoted(Trim(t.substr(0, eq)));
  return line;
}

// A line feed at the end adds no empty line: "a\n" gives one line, "a\n\nb" three. FormatSettings
// puts a line feed after each line, so the file does not grow by a blank line at each rewrite.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

std::string ValueLine(int k, const Settings& s) {
  return std::string(kValueKeys[k].name) + " = " + kValueKeys[k].write(s) + "\n";
}

std::string BindLine(const KeyBinding& b) {
  return "bind " + KeyName(b.key) + " = " + KeyName(b.target) + "\n";
}

std::string BindLine(const PadBinding& b) {
  return "bind " + PadControlName(b.control) + " = " + KeyName(b.target) + "\n";
}

template <typename Binding>
std::string BindLines(const std::vector<Binding>& bindings) {
  std::string text;
  for (const Binding& b : bindings) text += BindLine(b);
  return text;
}

}  // namespace

// Never fails: a bad line adds a warning and the others still count. When a key is given twice,
// the later line wins, as each is read into the same Settings.
Settings ParseSettings(const std::string& text, const std::string& fileName,
                       std::vector<std::string>& warnings) {
  Settings s;
  std::vector<PadBinding> pad;
  const std::vector<std::string> lines = SplitLines(text);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const Line line = ReadLine(lines[i], s);
    switch (line.kind) {
      case Line::kKeyBind: s.keyBindings.push_back(line.keyBinding); break;
      case Line::kPadBind: pad.push_back(line.padBinding); break;
      case Line::kBad:
        // Lines are counted from 1 in the warning, as editors show them.
        warnings.push_back(fileName + ":" + std::to_string(i + 1) + ": " + line.problem +
                           "; the line is ignored");
        break;
      default: break;
    }
  }
  // Gamepad bindings are collected apart because those in the file replace the initial set as a
  // whole; with no such line the initial set stays. Keyboard bindings are appended in the order of
  // the file.
  if (!pad.empty()) s.padBindings = pad;
  return s;
}

// Rewrites `previousText` so that it says `s`, changing as few lines as it can. Blank lines,
// comments and lines that could not be understood pass through as they are, and keys not yet in
// the text go at the end.
std::string FormatSettings(const Settings& s, const std::string& previousText) {
  const std::vector<std::string> lines = SplitLines(previousText);
  // The bindings the old lines give: kept as written when they are still the ones wanted.
  std::vector<std::string> ignored;
  const Settings before = ParseSettings(previousText, "", ignored);
  const bool keepKeyBinds = before.keyBindings == s.keyBindings;
  const bool keepPadBinds = before.padBindings == s.padBindings;
  const bool padDefaults = s.padBindings == DefaultPadBindings();

  std::string out;
  if (lines.empty()) {
    out +=
        "# QAV9J settings: lines \"key = value\" and \"bind KEY = TARGET\"; QAV9J --help tells\n"
        "# them all. The game keeps your comments and lines when it writes this file.\n";
  }
  bool written[kValueKeyCount] = {};
  bool keyBindsSeen = false, padBindsSeen = false;
  for (const std::string& raw : lines) {
    // A fresh Settings for each line, so that it holds what this line alone says and can be
    // compared with the value wanted.
    Settings scratch;
    const Line line = ReadLine(raw, scratch);
    switch (line.kind) {
      case Line::kValue: {
        const ValueKey& k = kValueKeys[line.valueKey];
        if (!k.isSet(s)) break;  // the program has dropped it
        // A key given twice is handled at both places. With "volume = 30" and "volume = 50" and 50
        // wanted, the first line is rewritten to 50 and the second stays, so the lines agree.
        written[line.valueKey] = true;
        // A line already saying the value stays as the player wrote it.
        out += k.write(scratch) == k.write(s) ? raw + "\n" : ValueLine(line.valueKey, s);
        break;
      }
      case Line::kKeyBind:
        // Bindings are kept or replaced as a group. When they have changed, the whole new list
        // goes where the first old line stood, and the later old lines are dropped.
        if (keepKeyBinds) {
          out += raw + "\n";
        } else if (!keyBindsSeen) {
          out += BindLines(s.keyBindings);
        }
        keyBindsSeen = true;
        break;
      case Line::kPadBind:
        if (keepPadBinds) {
          // When the default bindings are wanted, the old lines are dropped and none are written
          // in their place.
          out += raw + "\n";
        } else if (!padBindsSeen && !padDefaults) {
          out += BindLines(s.padBindings);
        }
        padBindsSeen = true;
        break;
      default: out += raw + "\n"; break;
    }
  }
  for (int k = 0; k < kValueKeyCount; ++k)
    if (!written[k] && kValueKeys[k].isSet(s)) out += ValueLine(k, s);
  // Reached with no old bind line to take the place of, so the new list goes after the values.
  if (!keepKeyBinds && !keyBindsSeen) out += BindLines(s.keyBindings);
  if (!keepPadBinds && !padBindsSeen && !padDefaults) out += BindLines(s.padBindings);
  return out;
}

// Makes the folder on the way, since on a first run it may not exist. On failure it returns false
// with the reason in `error`; nothing is printed here.
bool WriteSettingsFile(const fs::path& path, const std::string& text, std::string& error) {
  std::error_code ec;
  const fs::path folder = path.parent_path();
  // A bare file name has no parent path, and then there is no folder to make.
  if (!folder.empty()) {
    fs::create_directories(folder, ec);
    if (ec) {
      error = "cannot make the folder " + folder.string() + " for " + path.string() + ": " +
              ec.message();
      return false;
    }
  }
  // Two games ending at once each write a file of their own; the last one's stays.
  qavlib::WriteOptions options;
  options.sync = true;  // a crash of the machine leaves the old settings or the new ones
  try {
    qavlib::WriteFile(path.string(), text.data(), text.size(), options);
    return true;
  } catch (const qavlib::WriteError& e) {
    error = e.what();
    return false;
  }
}

// Makes text from a file or a path fit for the terminal: bytes outside printable ASCII are shown
// as hex, so a stray control byte cannot act on it. Byte 0x1b becomes \x1b, from 0x1b >> 4 = 1 and
// 0x1b & 15 = 11, the "b". A backslash is not escaped itself, so the result is for reading and
// cannot be turned back with certainty.
std::string ShownText(const std::string& text) {
  static const char kHex[] = "0123456789abcdef";
  std::string shown;
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 0x20 && u < 0x7f) {
      shown += c;
    } else {
      shown += {'\\', 'x', kHex[u >> 4], kHex[u & 15]};
    }
  }
  return shown;
}

LoadedSettings LoadSettings(const std::optional<fs::path>& path, std::ostream& err) {
  LoadedSettings l;
  l.path = path;
  if (!l.path) return l;
  std::error_code ec;
  if (!fs::exists(*l.path, ec)) return l;
  std::ifstream in(*l.path, std::ios::binary);
  std::ostringstream text;
  // The check for a regular file is needed because on some systems a folder can be opened as a
  // stream.
  if (!in || !(text << in.rdbuf()) || !fs::is_regular_file(*l.path, ec)) {
    err << "QAV9J: warning: cannot read " << ShownText(l.path->string())
        << "; the defaults are used and it is left as it is" << std::endl;
    l.path.reset();  // never replace what could not be read
    return l;
  }
  l.existed = true;
  // The raw text is kept beside the parsed settings, as FormatSettings needs the player's own
  // lines when the file is rewritten.
  l.text = text.str();
  std::vector<std::string> warnings;
  l.settings = ParseSettings(l.text, l.path->string(), warnings);
  for (const std::string& w : warnings) err << "QAV9J: warning: " << ShownText(w) << std::endl;
  return l;
}

namespace {

// Starts from what the file said and takes over what play changed. An option on the command line
// holds for its run only: with --volume given, the file's volume stays, even if the player turned
// it during play. With --scale, both size and position stay as loaded. Aspect, scaling and the
// bindings are not part of what play reports, so they are kept as loaded.
Settings ToKeep(const LoadedSettings& loaded, const CommandLine& cl, const PlayedSettings& played) {
  Settings keep = loaded.settings;
  if (played.windowKnown) {
    const WindowSize& size = played.windowSize;
    if (!cl.scale && size.w >= 320 && size.h >= 200) {
      keep.windowSize = size;
      keep.windowPosition = played.windowPosition;
    }
    if (!cl.fullscreen) keep.fullscreen = played.fullscreen;
  }
  if (!cl.volume) keep.volume = played.volume;
  if (!cl.mute) keep.mute = played.mute;
  return keep;
}

}  // namespace

void SaveSettings(const LoadedSettings& loaded, const CommandLine& cl, const PlayedSettings& played,
                  std::ostream& err) {
  const Settings keep = ToKeep(loaded, cl, played);
  // An existing file is left alone when nothing changed, while a missing one is written even with
  // the defaults, which gives the player a file to edit. The path is also empty after a failed
  // read, so a file that could not be read is not overwritten.
  if (!loaded.path || (loaded.existed && keep == loaded.settings)) return;
  std::string error;
  if (!WriteSettingsFile(*loaded.path, FormatSettings(keep, loaded.text), error))
    err << "QAV9J: warning: the settings were not kept: " << ShownText(error) << std::endl;
}

}  // namespace qav
