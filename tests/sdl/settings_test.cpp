// The settings file: where it lives, reading it without ever failing, writing it back without
// losing the player's own lines, and replacing it whole.
#include "settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace qav {

// The file's own text shows a Settings best.
void PrintTo(const Settings& s, std::ostream* os) { *os << "\n" << FormatSettings(s, ""); }

namespace {

namespace fs = std::filesystem;

// --- Where the file lives.

struct PathCase {
  const char* xdg;
  const char* home;
  const char* expected;  // nullptr: no settings file
};

class SettingsPathTable : public ::testing::TestWithParam<PathCase> {};

// An xdg value that is null, empty or relative is passed over, and home with /.config takes its
// place: "conf" with "/home/u" gives /home/u/.config/qav9j/settings.ini. Home must be absolute
// too, so with neither usable there is no path at all.
TEST_P(SettingsPathTable, FollowsTheXdgRule) {
  const PathCase& c = GetParam();
  const auto path = SettingsPath(c.xdg, c.home);
  if (c.expected == nullptr) {
    // The streamed part is evaluated only after the check has failed, that is, when there is a
    // path to dereference.
    EXPECT_FALSE(path.has_value()) << *path;
  } else {
    ASSERT_TRUE(path.has_value());
    EXPECT_EQ(path->string(), c.expected);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, SettingsPathTable,
    ::testing::Values(PathCase{"/x/conf", "/home/u", "/x/conf/qav9j/settings.ini"},
                      PathCase{"/x/conf", nullptr, "/x/conf/qav9j/settings.ini"},
                      PathCase{nullptr, "/home/u", "/home/u/.config/qav9j/settings.ini"},
                      PathCase{"", "/home/u", "/home/u/.config/qav9j/settings.ini"},
                      PathCase{"conf", "/home/u", "/home/u/.config/qav9j/settings.ini"},
                      PathCase{nullptr, nullptr, nullptr}, PathCase{"", "", nullptr},
                      PathCase{"conf", nullptr, nullptr}, PathCase{nullptr, "home", nullptr}));

// --- Names of keys and gamepad controls.

// SDL gives a few keys one name ("Return" for both Return keys): such a name is the first's.
TEST(SettingsNames, EveryNamedKeyReadsBackAsItself) {
  std::map<std::string, SDL_Scancode> first;
  for (int i = SDL_SCANCODE_UNKNOWN + 1; i < SDL_NUM_SCANCODES; ++i) {
    const auto sc = static_cast<SDL_Scancode>(i);
    const std::string name = KeyName(sc);
    if (name.empty()) continue;
    // emplace leaves an existing entry alone and returns it. As the loop goes upwards, known holds
    // the lowest scancode with this name, which is the one KeyFromName has to return.
    const auto known = first.emplace(name, sc).first;
    EXPECT_EQ(KeyFromName(name), known->second) << name;
  }
  // Guards against a loop that skipped nearly every key for want of a name and so checked nothing.
  EXPECT_GT(first.size(), 200u);
  // Reading ignores case, though KeyName writes SDL's own spelling.
  EXPECT_EQ(KeyFromName("right ctrl"), SDL_SCANCODE_RCTRL);
  EXPECT_EQ(KeyFromName("Keypad 5"), SDL_SCANCODE_KP_5);
  EXPECT_EQ(KeyFromName("Nope"), std::nullopt);
  EXPECT_EQ(KeyFromName(""), std::nullopt);
  EXPECT_EQ(KeyName(SDL_SCANCODE_UNKNOWN), "");
}

TEST(SettingsNames, EveryPadControlReadsBackAsItself) {
  std::vector<PadControl> all;
  for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b)
    all.push_back(PadButton(static_cast<SDL_GameControllerButton>(b)));
  for (auto a : {SDL_CONTROLLER_AXIS_LEFTX, SDL_CONTROLLER_AXIS_LEFTY, SDL_CONTROLLER_AXIS_RIGHTX,
                 SDL_CONTROLLER_AXIS_RIGHTY}) {
    // A stick's axis rests in the middle, so each direction is a control of its own. The triggers
    // below run one way from rest and have just the positive one.
    all.push_back(PadAxis(a, -1));
    all.push_back(PadAxis(a, +1));
  }
  all.push_back(PadAxis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, +1));
  all.push_back(PadAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, +1));
  for (const PadControl& c : all) {
    const std::string name = PadControlName(c);
    // The prefix is what tells a gamepad control from a keyboard key in a bind line, so each
    // written name must carry it.
    ASSERT_EQ(name.compare(0, 4, "pad:"), 0) << name;
    EXPECT_EQ(PadControlFromName(name), c) << name;
  }
}

struct PadNameCase {
  const char* name;
  // std::nullopt means that the name must be refused.
  std::optional<PadControl> control;
};

class SettingsPadNames : public ::testing::TestWithParam<PadNameCase> {};

// Case does not matter. The sign of a stick comes at the end of the name and is required, while a
// trigger takes none: "pad:leftx-" is a control, "pad:leftx", "pad:-leftx" and "pad:lefttrigger+"
// are not.
TEST_P(SettingsPadNames, ReadAsSdlNamesThem) {
  EXPECT_EQ(PadControlFromName(GetParam().name), GetParam().control) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(
    Table, SettingsPadNames,
    ::testing::Values(PadNameCase{"pad:a", PadButton(SDL_CONTROLLER_BUTTON_A)},
                      PadNameCase{"PAD:DpLeft", PadButton(SDL_CONTROLLER_BUTTON_DPAD_LEFT)},
                      PadNameCase{"pad:leftshoulder",
                                  PadButton(SDL_CONTROLLER_BUTTON_LEFTSHOULDER)},
                      PadNameCase{"pad:leftx-", PadAxis(SDL_CONTROLLER_AXIS_LEFTX, -1)},
                      PadNameCase{"pad:lefty+", PadAxis(SDL_CONTROLLER_AXIS_LEFTY, +1)},
                      PadNameCase{"pad:righttrigger", PadAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 1)},
                      PadNameCase{"pad:leftx", std::nullopt},  // a stick needs its way
                      PadNameCase{"pad:lefttrigger+", std::nullopt},
                      PadNameCase{"pad:-leftx", std::nullopt}, PadNameCase{"pad:", std::nullopt},
                      PadNameCase{"a", std::nullopt}, PadNameCase{"pad:zz", std::nullopt}));

// The defaults, by the names a player would write.
TEST(SettingsDefaults, PadPlaysTheGameWithoutAnyBindLine) {
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"pad:dpleft", "Left"},      {"pad:leftx-", "Left"},
      {"pad:dpright", "Right"},    {"pad:leftx+", "Right"},
      {"pad:righttrigger", "Up"},  {"pad:rightshoulder", "Up"},
      {"pad:lefttrigger", "Down"}, {"pad:leftshoulder", "Down"},
      {"pad:a", "Space"},          {"pad:b", "B"},
      {"pad:x", "Keypad 5"},       {"pad:back", "D"},
      {"pad:start", "Escape"}};
  std::vector<std::pair<std::string, std::string>> got;
  // Bindings are turned into names in their stored order, and the vectors are compared element by
  // element, so a change in the order of the defaults fails here too.
  for (const PadBinding& b : Settings{}.padBindings)
    got.push_back({PadControlName(b.control), KeyName(b.target)});
  EXPECT_EQ(got, expected);

  // With no size or position set, the window is left to the program; the other values are what a
  // missing line in the file stands for.
  const Settings s;
  EXPECT_FALSE(s.windowSize.has_value());
  EXPECT_FALSE(s.windowPosition.has_value());
  EXPECT_FALSE(s.fullscreen);
  EXPECT_TRUE(s.aspect);
  EXPECT_EQ(s.scaling, Scaling::kSmooth);
  EXPECT_EQ(s.volume, 100);
  EXPECT_FALSE(s.mute);
  EXPECT_TRUE(s.keyBindings.empty());
}

// --- Reading.

struct GoodText {
  const char* name;
  std::string text;
  // A plain function pointer, which a lambda without captures converts to, so the expected
  // Settings are built when the test runs and not when the table is.
  Settings (*expected)();
};

// Shows the short name, as the text itself runs over several lines.
void PrintTo(const GoodText& c, std::ostream* os) { *os << c.name; }

class SettingsParseGood : public ::testing::TestWithParam<GoodText> {};

TEST_P(SettingsParseGood, ReadsEveryLineWithoutWarnings) {
  std::vector<std::string> warnings;
  const Settings s = ParseSettings(GetParam().text, "settings.ini", warnings);
  EXPECT_EQ(s, GetParam().expected());
  EXPECT_TRUE(warnings.empty()) << warnings.front();
}

// The overloads go by the type of the first argument, so the tables below can write Bind for a key
// and for a gamepad control alike.
KeyBinding Bind(SDL_Scancode key, SDL_Scancode target) { return {key, target}; }
PadBinding Bind(PadControl control, SDL_Scancode target) { return {control, target}; }

INSTANTIATE_TEST_SUITE_P(
    Table, SettingsParseGood,
    ::testing::Values(
        GoodText{"Empty", "", [] { return Settings{}; }},
        GoodText{"CommentsAndBlanks", "# a comment\n\n   \n\t# another = 5\n",
                 [] { return Settings{}; }},
        GoodText{"EveryKey",
                 "window_size = 1280x960\n"
                 "window_position = -10,20\n"
                 "fullscreen = yes\n"
                 "aspect = no\n"
                 "scaling = whole\n"
                 "volume = 0\n"
                 "mute = yes\n",
                 [] {
                   Settings s;
                   s.windowSize = WindowSize{1280, 960};
                   // The first member says whether the window is centred; the coordinates follow,
                   // and may be negative.
                   s.windowPosition = WindowPosition{false, -10, 20};
                   s.fullscreen = true;
                   s.aspect = false;
                   s.scaling = Scaling::kWhole;
                   s.volume = 0;
                   s.mute = true;
                   return s;
                 }},
        GoodText{
            "BlanksCaseAndCrLf",
            "  volume=55  \r\nFULLSCREEN =\tYes\r\nscaling = Smooth\r\nwindow_size = 320 X 16384",
            [] {
              // Blanks and tabs around names and values, the \r of a CRLF ending and the case of
              // letters do not count, and the last line needs no newline. 320 and 16384 are the
              // smallest and largest sides accepted. Smooth is the default, so it does not show up
              // here.
              Settings s;
              s.volume = 55;
              s.fullscreen = true;
              s.windowSize = WindowSize{320, 16384};
              return s;
            }},
        GoodText{"PositionExtremes", "window_position = 16384, -16384\n",
                 [] {
                   Settings s;
                   // Both limits belong to the range; one step further is among the bad lines
                   // below.
                   s.windowPosition = WindowPosition{false, 16384, -16384};
                   return s;
                 }},
        GoodText{"Centered", "window_position = centered\n",
                 [] {
                   Settings s;
                   s.windowPosition = WindowPosition{true, 0, 0};
                   return s;
                 }},
        GoodText{"LaterLineWins", "volume = 10\nmute = yes\nvolume = 20\nmute = no\n",
                 [] {
                   // The later "mute = no" also undoes the earlier yes, which brings mute back to
                   // its default.
                   Settings s;
                   s.volume = 20;
                   return s;
                 }},
        // Keyboard bindings leave the pad's defaults alone; several keys may share a target.
        GoodText{"KeyBindings", "bind Right Ctrl = Space\nbind W = Up\nbind Keypad 8 = Up\n",
                 [] {
                   Settings s;
                   s.keyBindings = {Bind(SDL_SCANCODE_RCTRL, SDL_SCANCODE_SPACE),
                                    Bind(SDL_SCANCODE_W, SDL_SCANCODE_UP),
                                    Bind(SDL_SCANCODE_KP_8, SDL_SCANCODE_UP)};
                   return s;
                 }},
        // Names holding "=" themselves.
        GoodText{"KeysNamedEquals", "bind = = Space\nbind Keypad = = Keypad =\nbind A = =\n",
                 [] {
                   // The separating "=" cannot be found by taking the first or the last one. In
                   // "bind = = Space" the first belongs to the key's name, in "bind A = =" the
                   // last belongs to the target's, and "bind Keypad = = Keypad =" has one on
                   // either side.
                   Settings s;
                   s.keyBindings = {Bind(SDL_SCANCODE_EQUALS, SDL_SCANCODE_SPACE),
                                    Bind(SDL_SCANCODE_KP_EQUALS, SDL_SCANCODE_KP_EQUALS),
                                    Bind(SDL_SCANCODE_A, SDL_SCANCODE_EQUALS)};
                   return s;
                 }},
        // One pad line replaces all the pad's defaults.
        GoodText{"OnePadLine", "bind pad:y = Up\n",
                 [] {
                   Settings s;
                   // Assigned, not appended: the built-in list is gone, and Y is the one control
                   // left.
                   s.padBindings = {Bind(PadButton(SDL_CONTROLLER_BUTTON_Y), SDL_SCANCODE_UP)};
                   return s;
                 }},
        GoodText{"PadAxesAndKeys",
                 "bind pad:lefty- = Up\nbind W = Up\nbind pad:LeftTrigger = keypad 5\n",
                 [] {
                   // Keys and gamepad controls go into separate lists, each in the order of its
                   // lines, so the W line between the two pad lines does not split them.
                   Settings s;
                   s.keyBindings = {Bind(SDL_SCANCODE_W, SDL_SCANCODE_UP)};
                   s.padBindings = {
                       Bind(PadAxis(SDL_CONTROLLER_AXIS_LEFTY, -1), SDL_SCANCODE_UP),
                       Bind(PadAxis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 1), SDL_SCANCODE_KP_5)};
                   return s;
                 }}),
    [](const auto& info) { return std::string(info.param.name); });

struct BadLine {
  std::string line;
  std::string warning;  // without "settings.ini:3: " and "; the line is ignored"
};

void PrintTo(const BadLine& c, std::ostream* os) { *os << c.line; }

class SettingsParseBad : public ::testing::TestWithParam<BadLine> {};

const std::string kPositionNeeds =
    "window_position needs X,Y, each from -16384 to 16384, or centered, not ";

// The bad line is the third; the lines around it still count, and nothing of it does.
TEST_P(SettingsParseBad, WarnsWithTheLineAndIgnoresIt) {
  const BadLine& c = GetParam();
  std::vector<std::string> warnings;
  // The warnings list is an output parameter. The good lines on either side of the bad one show
  // that reading goes on after a fault.
  const Settings s =
      ParseSettings("volume = 50\n# note\n" + c.line + "\nmute = yes\n", "settings.ini", warnings);
  // Everything but the two good lines must still be at its default, so a half-read bad line, such
  // as a size with one valid side, would show.
  Settings expected;
  expected.volume = 50;
  expected.mute = true;
  EXPECT_EQ(s, expected);
  // Comparing whole vectors also demands that there is exactly one warning for the line.
  EXPECT_EQ(warnings,
            std::vector<std::string>{"settings.ini:3: " + c.warning + "; the line is ignored"});
}

INSTANTIATE_TEST_SUITE_P(
    Table, SettingsParseBad,
    ::testing::Values(
        BadLine{"volum = 3", "unknown key \"volum\""}, BadLine{"= 3", "unknown key \"\""},
        BadLine{"just words", "expected \"key = value\", not \"just words\""},
        BadLine{"volume = 101", "volume needs a whole number from 0 to 100, not \"101\""},
        BadLine{"volume = -0", "volume needs a whole number from 0 to 100, not \"-0\""},
        BadLine{"volume =", "volume needs a whole number from 0 to 100, not \"\""},
        BadLine{"volume = 5 0", "volume needs a whole number from 0 to 100, not \"5 0\""},
        BadLine{"window_size = 319x240",
                "window_size needs WIDTHxHEIGHT, each from 320 to 16384, not \"319x240\""},
        BadLine{"window_size = 640x16385",
                "window_size needs WIDTHxHEIGHT, each from 320 to 16384, not \"640x16385\""},
        BadLine{"window_size = 640",
                "window_size needs WIDTHxHEIGHT, each from 320 to 16384, not \"640\""},
        BadLine{"window_position = 1;2", kPositionNeeds + "\"1;2\""},
        BadLine{"window_position = 1,2,3", kPositionNeeds + "\"1,2,3\""},
        BadLine{"window_position = 2147483648,0", kPositionNeeds + "\"2147483648,0\""},
        // Beyond every display, never cut to 16 bits (-50000 would come back as 15536).
        BadLine{"window_position = -50000,100", kPositionNeeds + "\"-50000,100\""},
        BadLine{"window_position = 16385,0", kPositionNeeds + "\"16385,0\""},
        BadLine{"window_position = 0,-16385", kPositionNeeds + "\"0,-16385\""},
        BadLine{"window_position = 2147483647,0", kPositionNeeds + "\"2147483647,0\""},
        BadLine{"window_position = 10,99999999999", kPositionNeeds + "\"10,99999999999\""},
        BadLine{"fullscreen = maybe", "fullscreen needs yes or no, not \"maybe\""},
        BadLine{"aspect = 1", "aspect needs yes or no, not \"1\""},
        BadLine{"mute = on", "mute needs yes or no, not \"on\""},
        BadLine{"scaling = crisp", "scaling needs whole or smooth, not \"crisp\""},
        BadLine{"bind Foo = Space", "unknown key name \"Foo\""},
        BadLine{"bind Space = Foo", "unknown key name \"Foo\""},
        BadLine{"bind pad:zz = Space", "unknown gamepad control \"pad:zz\""},
        BadLine{"bind pad:leftx = Left", "unknown gamepad control \"pad:leftx\""},
        BadLine{"bind Space = pad:a", "the target must be a keyboard key, not \"pad:a\""},
        BadLine{"bind Space =", "a bind line needs a target key after \"=\""},
        BadLine{"bind Space", "a bind line needs \"bind KEY = TARGET\""},
        BadLine{"bind = Space", "a bind line needs \"bind KEY = TARGET\""}));

TEST(SettingsParse, EachWarningNamesItsFileAndLine) {
  // Parsing appends to the list and does not clear it, so a warning that was there before stays in
  // front.
  std::vector<std::string> warnings = {"earlier"};
  ParseSettings("volume = 7\nbogus\n\n\nmute = 2\r\nfullscreen = yes", "/h/.config/s.ini",
                warnings);
  EXPECT_EQ(warnings, (std::vector<std::string>{
                          "earlier",
                          "/h/.config/s.ini:2: expected \"key = value\", not \"bogus\"; the line "
                          "is ignored",
                          "/h/.config/s.ini:5: mute needs yes or no, not \"2\"; the line is "
                          "ignored"}));
}

// A bad pad line counts for nothing, so the pad keeps its defaults.
TEST(SettingsParse, OnlyAGoodPadLineReplacesThePadDefaults) {
  std::vector<std::string> warnings;
  // One line fails at its control and the other at its target. A valid pad name alone must
  // therefore not be enough to drop the defaults.
  const Settings s = ParseSettings("bind pad:zz = Up\nbind pad:a = Foo\n", "s.ini", warnings);
  EXPECT_EQ(s.padBindings, DefaultPadBindings());
  EXPECT_EQ(warnings.size(), 2u);
}

// --- Writing the text.

Settings Parsed(const std::string& text, std::vector<std::string>* warnings = nullptr) {
  // Parses into a list of its own and then overwrites the caller's, so a test can use one vector
  // for several calls without old warnings piling up.
  std::vector<std::string> w;
  Settings s = ParseSettings(text, "settings.ini", w);
  if (warnings != nullptr) *warnings = w;
  return s;
}

// Each value here differs from its default, so one that is lost in writing or reading cannot pass
// unnoticed. Two of the keys have "=" in their names, which tests the splitting of bind lines on
// the way back.
Settings EverythingChanged() {
  Settings s;
  s.windowSize = WindowSize{1600, 1200};
  s.windowPosition = WindowPosition{false, -1920, 35};
  s.fullscreen = true;
  s.aspect = false;
  s.scaling = Scaling::kWhole;
  s.volume = 0;
  s.mute = true;
  s.keyBindings = {Bind(SDL_SCANCODE_RCTRL, SDL_SCANCODE_SPACE),
                   Bind(SDL_SCANCODE_EQUALS, SDL_SCANCODE_KP_EQUALS),
                   Bind(SDL_SCANCODE_KP_EQUALS, SDL_SCANCODE_UP)};
  s.padBindings = {Bind(PadAxis(SDL_CONTROLLER_AXIS_RIGHTY, +1), SDL_SCANCODE_DOWN),
                   Bind(PadButton(SDL_CONTROLLER_BUTTON_GUIDE), SDL_SCANCODE_ESCAPE)};
  return s;
}

// The reverse mix: the centred position instead of coordinates, no window size, and the gamepad
// left at its defaults.
Settings Centered() {
  Settings s;
  s.windowPosition = WindowPosition{true, 0, 0};
  s.volume = 37;
  s.keyBindings = {Bind(SDL_SCANCODE_W, SDL_SCANCODE_UP)};
  return s;
}

// The player's file: comments, blanks, lines the game cannot read, bind lines of both kinds.
const std::string kPlayersFile =
    "# my settings\n"
    "volume = 30\n"
    "\n"
    "colour = blue\n"
    "window_size = 800x600\n"
    "bind W = Up\n"
    "mute = perhaps\n"
    "  # indented comment\n"
    "bind pad:a = Space\n"
    "bind Nope = Up\n";

class SettingsRoundTrip : public ::testing::TestWithParam<Settings (*)()> {};

TEST_P(SettingsRoundTrip, ReadsBackWhatWasWritten) {
  // The parameter is a function, called here to build the settings.
  const Settings s = GetParam()();
  std::vector<std::string> warnings;
  EXPECT_EQ(Parsed(FormatSettings(s, ""), &warnings), s);
  EXPECT_TRUE(warnings.empty());
  // Over the player's file as well, twice, with only the player's three bad lines warned about.
  const std::string once = FormatSettings(s, kPlayersFile);
  EXPECT_EQ(Parsed(once, &warnings), s) << once;
  // The three are "colour = blue", "mute = perhaps" and "bind Nope = Up". They stay in the text as
  // written, so they are warned about again on each reading.
  EXPECT_EQ(warnings.size(), 3u) << once;
  // Writing the same settings over their own output must change nothing; otherwise the file would
  // grow or shift with each save.
  EXPECT_EQ(FormatSettings(s, once), once);
}

INSTANTIATE_TEST_SUITE_P(Table, SettingsRoundTrip,
                         ::testing::Values([] { return Settings{}; }, EverythingChanged, Centered));

// Splits at \n alone, so a \r stays at the end of its line where a test can see it. A final
// newline does not produce an empty last line.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(SettingsFormat, KeepsThePlayersLinesAndRewritesValuesInPlace) {
  Settings s = Parsed(kPlayersFile);
  s.volume = 80;
  s.windowSize = WindowSize{1024, 768};
  // Keys without a usable line are added at the end. "mute = perhaps" sets nothing, so it is kept
  // and a proper mute line is added. No window_position appears, because none is set.
  EXPECT_EQ(FormatSettings(s, kPlayersFile),
            "# my settings\n"
            "volume = 80\n"
            "\n"
            "colour = blue\n"
            "window_size = 1024x768\n"
            "bind W = Up\n"
            "mute = perhaps\n"
            "  # indented comment\n"
            "bind pad:a = Space\n"
            "bind Nope = Up\n"
            "fullscreen = no\n"
            "aspect = yes\n"
            "scaling = smooth\n"
            "mute = no\n");
}

TEST(SettingsFormat, LeavesALineAlreadySayingTheValueAsWritten) {
  Settings s;
  s.fullscreen = true;
  s.volume = 5;
  const std::string text = "FullScreen=YES\r\nvolume  =  005\nfullscreen = no\n";
  const std::vector<std::string> lines = Lines(FormatSettings(s, text));
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "FullScreen=YES\r");
  EXPECT_EQ(lines[1], "volume  =  005");
  EXPECT_EQ(lines[2], "fullscreen = yes");
}

TEST(SettingsFormat, DropsWindowKeysTheProgramNoLongerSets) {
  Settings s;
  const std::string out =
      FormatSettings(s, "window_size = 800x600\nwindow_position = 3,4\n# kept\n");
  EXPECT_EQ(out.find("window_"), std::string::npos) << out;
  EXPECT_NE(out.find("# kept\n"), std::string::npos) << out;
}

TEST(SettingsFormat, AFreshFileHasAHeaderAndEveryKeyOnce) {
  for (const bool windowSet : {false, true}) {
    Settings s;
    if (windowSet) {
      s.windowSize = WindowSize{960, 720};
      s.windowPosition = WindowPosition{false, 10, 20};
    }
    const std::vector<std::string> lines = Lines(FormatSettings(s, ""));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0][0], '#');
    EXPECT_NE(lines[0].find("QAV9J --help"), std::string::npos) << lines[0];
    std::vector<std::string> keys;
    // The key is the text up to the first blank. Default settings have no bind lines, so the list
    // holds just the plain keys, each once and in the order they are written.
    for (const std::string& line : lines)
      if (line[0] != '#') keys.push_back(line.substr(0, line.find(' ')));
    std::vector<std::string> expected = {"fullscreen", "aspect", "scaling", "volume", "mute"};
    // The window's keys come first in a fresh file.
    if (windowSet) expected.insert(expected.begin(), {"window_size", "window_position"});
    EXPECT_EQ(keys, expected);
  }
}

TEST(SettingsFormat, RewritesKeyBindsWhereTheyStoodAndLeavesPadLines) {
  const std::string text = "# keys\nbind W = Up\nbind Nope = Up\nbind S = Down\nbind pad:a = B\n";
  Settings s = Parsed(text);
  s.keyBindings = {Bind(SDL_SCANCODE_I, SDL_SCANCODE_UP)};
  // The one binding left takes the place of the first readable key line, W. The line for S has no
  // binding to carry any more and is dropped. The Nope line cannot be read and stays, and so does
  // the pad line, since the gamepad's bindings have not changed.
  EXPECT_EQ(FormatSettings(s, text),
            "# keys\nbind I = Up\nbind Nope = Up\nbind pad:a = B\n"
            "fullscreen = no\naspect = yes\nscaling = smooth\nvolume = 100\nmute = no\n");
}

TEST(SettingsFormat, PadDefaultsAgainMeansNoPadLines) {
  const std::string text = "bind pad:a = B\n# pad\nbind pad:b = Space\n";
  Settings s = Parsed(text);
  // Bindings equal to the defaults are expressed by having no pad lines at all. Since a single
  // good pad line replaces all the defaults, one left behind would change the result.
  s.padBindings = DefaultPadBindings();
  const std::string out = FormatSettings(s, text);
  EXPECT_EQ(out.find("pad:"), std::string::npos) << out;
  EXPECT_EQ(Parsed(out), s);
}

// --- Writing the file.

class SettingsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process number and the test's name keep parallel runs apart. A parameterised test has a
    // slash in its name, so the folder may be two levels deep, which create_directories allows
    // for.
    dir_ = fs::temp_directory_path() /
           ("qav9j-settings-" + std::to_string(getpid()) + "-" + info->name());
    // Clears what an earlier run with the same number may have left, so that each test starts with
    // an empty folder.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ec;
    // Gives the owner all rights back, because the test with the read-only folder takes them away
    // and the files inside could not be removed. The error code keeps both calls from throwing out
    // of the cleanup.
    fs::permissions(dir_, fs::perms::owner_all, ec);
    fs::remove_all(dir_, ec);
  }

  // Binary, so that line ends are compared as they are. A file that cannot be opened reads as an
  // empty string.
  static std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  static void Put(const fs::path& p, const std::string& text) {
    // The stream is a temporary, so it is flushed and closed at the end of the statement and the
    // file is complete when the test goes on.
    std::ofstream(p, std::ios::binary) << text;
  }
  static std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
    // The order of a directory_iterator is unspecified, so the names are sorted before they are
    // compared.
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path dir_;
};

TEST_F(SettingsFile, MakesTheFolderAndLeavesNoTemporaryFile) {
  // Neither of the two inner folders exists yet, so WriteSettingsFile has to create both.
  const fs::path path = dir_ / "config" / "qav9j" / "settings.ini";
  std::string error;
  ASSERT_TRUE(WriteSettingsFile(path, "volume = 5\n", error)) << error;
  EXPECT_EQ(Read(path), "volume = 5\n");
  EXPECT_EQ(Names(path.parent_path()), std::vector<std::string>{"settings.ini"});
}

TEST_F(SettingsFile, ReplacesTheWholeFile) {
  const fs::path path = dir_ / "settings.ini";
  // The old text is much longer than the new one, so writing over it without cutting it off would
  // leave a tail behind.
  Put(path, std::string(5000, '#') + "\nvolume = 1\n");
  std::string error;
  ASSERT_TRUE(WriteSettingsFile(path, "mute = yes\n", error)) << error;
  EXPECT_EQ(Read(path), "mute = yes\n");
  EXPECT_EQ(Names(dir_), std::vector<std::string>{"settings.ini"});
}

TEST_F(SettingsFile, FolderUnderAFileFailsNamingThePath) {
  // A plain file stands where a folder is needed, so the folders cannot be created, whoever runs
  // the test.
  Put(dir_ / "plain", "x");
  const fs::path path = dir_ / "plain" / "qav9j" / "settings.ini";
  std::string error;
  EXPECT_FALSE(WriteSettingsFile(path, "volume = 5\n", error));
  EXPECT_NE(error.find(path.string()), std::string::npos) << error;
  EXPECT_EQ(Read(dir_ / "plain"), "x");
}

// The rename fails at the last step: what stands there stays, and the temporary file goes.
TEST_F(SettingsFile, AFolderInTheWayStaysAndNoTemporaryFileIsLeft) {
  const fs::path path = dir_ / "settings.ini";
  // A folder with something in it cannot be replaced by renaming a file over it.
  fs::create_directories(path);
  Put(path / "inside", "kept");
  std::string error;
  EXPECT_FALSE(WriteSettingsFile(path, "volume = 5\n", error));
  EXPECT_NE(error.find(path.string()), std::string::npos) << error;
  EXPECT_EQ(Read(path / "inside"), "kept");
  EXPECT_EQ(Names(dir_), std::vector<std::string>{"settings.ini"});
}

TEST_F(SettingsFile, ReadOnlyFolderFailsAndTheOldFileStays) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
  const fs::path path = dir_ / "settings.ini";
  Put(path, "volume = 1\n");
  // Without the write permission no new file can be made in the folder and none renamed there. The
  // old file's own mode is untouched, so this also checks that a failure does not fall back to
  // writing into the old file directly.
  fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
  std::string error;
  EXPECT_FALSE(WriteSettingsFile(path, "volume = 5\n", error));
  EXPECT_NE(error.find(path.string()), std::string::npos) << error;
  EXPECT_EQ(Read(path), "volume = 1\n");
}

// A settings file kept elsewhere (a folder of the player's own, under version control) through a
// link: the link stays, the file it points at is written, and its mode is kept.
TEST_F(SettingsFile, ALinkedFileStaysALinkWithItsModeKept) {
  fs::create_directories(dir_ / "dotfiles");
  const fs::path target = dir_ / "dotfiles" / "qav9j.ini";
  Put(target, "volume = 1\n");
  // 0640 differs from the 0644 that a new file gets under the common umask of 022, so a mode that
  // was not carried over shows.
  ASSERT_EQ(chmod(target.c_str(), 0640), 0);
  const fs::path path = dir_ / "config" / "qav9j" / "settings.ini";
  fs::create_directories(path.parent_path());
  // A relative link is resolved from the folder it lies in, here config/qav9j, so two steps up
  // lead to dir_.
  fs::create_symlink("../../dotfiles/qav9j.ini", path);
  std::string error;
  ASSERT_TRUE(WriteSettingsFile(path, "volume = 5\n", error)) << error;
  // Renaming a new file onto the path itself would have replaced the link by a plain file.
  EXPECT_TRUE(fs::is_symlink(path));
  EXPECT_EQ(fs::read_symlink(path), "../../dotfiles/qav9j.ini");
  EXPECT_EQ(Read(target), "volume = 5\n");
  struct stat st {};
  ASSERT_EQ(stat(target.c_str(), &st), 0);
  // The mask removes the bits for the file's type and leaves the permissions.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  // The linked file's folder must be free of temporary files as well.
  EXPECT_EQ(Names(dir_ / "dotfiles"), std::vector<std::string>{"qav9j.ini"});
}

// A new file gets the mode any file the player makes gets: 0666 less the umask.
TEST_F(SettingsFile, ANewFileGetsTheModeTheUmaskLeaves) {
  const fs::path path = dir_ / "settings.ini";
  // The umask belongs to the whole process, so it is put back before the ASSERT below can leave
  // the test. 0666 without 022 is 0644.
  const mode_t mask = umask(022);
  std::string error;
  const bool written = WriteSettingsFile(path, "volume = 5\n", error);
  umask(mask);
  ASSERT_TRUE(written) << error;
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0644u);
}

// --- Reading and keeping the file, as the program does at its start and end.

TEST_F(SettingsFile, NoFileMeansTheDefaultsAndOneIsWrittenAtTheEnd) {
  const fs::path path = dir_ / "qav9j" / "settings.ini";
  std::ostringstream err;
  // A missing file is no fault: nothing is printed, and existed tells it apart from a file that
  // sets nothing.
  const LoadedSettings loaded = LoadSettings(path, err);
  EXPECT_FALSE(loaded.existed);
  EXPECT_EQ(loaded.settings, Settings{});
  PlayedSettings played;
  played.volume = 40;
  // SaveSettings gets what was loaded, what the command line asked for and what the game ended
  // with. The folder qav9j does not exist before this call.
  SaveSettings(loaded, CommandLine{}, played, err);
  EXPECT_EQ(err.str(), "");
  EXPECT_EQ(Parsed(Read(path)).volume, 40);
}

TEST_F(SettingsFile, NoPlaceForAFileMeansNothingIsWritten) {
  std::ostringstream err;
  // Without a path both calls do nothing and stay quiet, so a player with no place for settings
  // sees no complaint at each start.
  const LoadedSettings loaded = LoadSettings(std::nullopt, err);
  SaveSettings(loaded, CommandLine{}, PlayedSettings{}, err);
  EXPECT_EQ(err.str(), "");
  EXPECT_TRUE(Names(dir_).empty());
}

// What the player changed while playing is kept; what the command line asked for holds for that
// run only; an unchanged file is not written at all.
struct KeepCase {
  const char* name;
  // Changes the two structures after the test has set them to match the file, so each case lists
  // just what differs.
  std::function<void(CommandLine&, PlayedSettings&)> run;
  // Empty means that the file must be exactly as it was before.
  std::string expected;  // the file afterwards
};
void PrintTo(const KeepCase& c, std::ostream* os) { *os << c.name; }

// The fixture already derives from Test, so the parameter comes in through WithParamInterface;
// TestWithParam would bring in a second Test base.
class SettingsKept : public SettingsFile, public ::testing::WithParamInterface<KeepCase> {};

TEST_P(SettingsKept, AsThePlayerLeftThem) {
  const fs::path path = dir_ / "settings.ini";
  // Has no aspect or scaling line on purpose of the check: any rewriting adds both at the end, so
  // a file that comes back identical was left alone.
  const std::string before =
      "# mine\nvolume = 30\nmute = no\nfullscreen = no\nwindow_size = 640x480\n"
      "window_position = 10,20\n";
  Put(path, before);
  std::ostringstream err;
  const LoadedSettings loaded = LoadSettings(path, err);
  CommandLine cl;
  PlayedSettings played;
  // The played values start equal to the file's, so without a change by the case there is nothing
  // to save.
  played.volume = 30;
  played.windowKnown = true;
  played.windowSize = {640, 480};
  played.windowPosition = {false, 10, 20};
  GetParam().run(cl, played);
  SaveSettings(loaded, cl, played, err);
  EXPECT_EQ(err.str(), "");
  EXPECT_EQ(Read(path), GetParam().expected == "" ? before : GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SettingsKept,
    ::testing::Values(
        KeepCase{"NothingChangedWritesNothing", [](CommandLine&, PlayedSettings&) {}, ""},
        KeepCase{"VolumeChangedInPlay", [](CommandLine&, PlayedSettings& p) { p.volume = 70; },
                 "# mine\nvolume = 70\nmute = no\nfullscreen = no\nwindow_size = 640x480\n"
                 "window_position = 10,20\naspect = yes\nscaling = smooth\n"},
        KeepCase{"VolumeFromTheCommandLineIsNotKept",
                 [](CommandLine& cl, PlayedSettings& p) {
                   // The game ends with the volume the command line gave, so the player has not
                   // changed it and the file keeps its 30.
                   cl.volume = 70;
                   p.volume = 70;
                 },
                 ""},
        KeepCase{"WindowMovedAndResized",
                 [](CommandLine&, PlayedSettings& p) {
                   p.windowSize = {960, 720};
                   p.windowPosition = {false, -5, 7};
                 },
                 "# mine\nvolume = 30\nmute = no\nfullscreen = no\nwindow_size = 960x720\n"
                 "window_position = -5,7\naspect = yes\nscaling = smooth\n"},
        KeepCase{"WindowOfAScaleFromTheCommandLineIsNotKept",
                 [](CommandLine& cl, PlayedSettings& p) {
                   // 960x720 is three times 320x240, the window that the scale asked for, not one
                   // the player made.
                   cl.scale = 3;
                   p.windowSize = {960, 720};
                 },
                 ""},
        KeepCase{"NoWindowKeepsTheFilesWindow",
                 [](CommandLine&, PlayedSettings& p) {
                   // With no window known, its empty size must not replace 640x480, and the
                   // fullscreen value is not taken over either.
                   p.windowKnown = false;
                   p.windowSize = {};
                   p.fullscreen = true;
                 },
                 ""}),
    [](const auto& info) { return std::string(info.param.name); });

// A file of garbage: every warning is one line on the terminal, its odd bytes shown as \xHH, and
// the file is never replaced by the game unasked.
TEST_F(SettingsFile, GarbageIsShownEscapedInTheWarnings) {
  const fs::path path = dir_ / "settings.ini";
  std::string garbage = "volume = \x1b[2J\xff\n";
  for (int b = 0; b < 256; ++b) {
    if (b != '\n') garbage += static_cast<char>(b);
  }
  garbage += "\nmute\x07 = yes\n\x80\x81 = \x01\n";
  Put(path, garbage);
  std::ostringstream err;
  const LoadedSettings loaded = LoadSettings(path, err);
  const std::string shown = err.str();
  for (char c : shown) {
    const auto u = static_cast<unsigned char>(c);
    // Printable ASCII runs from 0x20 to 0x7e. The char is converted to unsigned first, because
    // bytes from 0x80 up may be negative as a plain char.
    ASSERT_TRUE(c == '\n' || (u >= 0x20 && u < 0x7f)) << "byte " << int(u) << " in\n" << shown;
  }
  EXPECT_NE(shown.find(path.string() + ":1: volume needs a whole number from 0 to 100, not "
                                       "\"\\x1b[2J\\xff\"; the line is ignored\n"),
            std::string::npos)
      << shown;
  EXPECT_NE(shown.find(":3: unknown key \"mute\\x07\""), std::string::npos) << shown;
  EXPECT_NE(shown.find(":4: unknown key \"\\x80\\x81\""), std::string::npos) << shown;
  // One newline for each of the four warnings; a raw line break let through from the garbage would
  // raise the count.
  EXPECT_EQ(std::count(shown.begin(), shown.end(), '\n'), 4) << shown;
  // "mute" with a bell character behind it is not the key mute, so its yes must not take effect.
  EXPECT_EQ(loaded.settings, Settings{});
}

struct ShownCase {
  std::string text, shown;
};

TEST(SettingsShown, PrintableAsciiAsItIsEveryOtherByteInHex) {
  // The zero byte needs an explicit length, as a string literal would end there. Each byte of a
  // UTF-8 character is shown by itself. A backslash is printable and stays single, so a typed \x41
  // looks just like an escaped byte: the result is for reading, not for turning back.
  const ShownCase cases[] = {
      {"volume = 5 # ok ~", "volume = 5 # ok ~"},
      {std::string("a\0b", 3), "a\\x00b"},
      {"\t\r\n", "\\x09\\x0d\\x0a"},
      {"\x7f\x80\xff", "\\x7f\\x80\\xff"},
      {"\xc3\xa9t\xc3\xa9", "\\xc3\\xa9t\\xc3\\xa9"},  // UTF-8 too: the terminal's may differ
      {"\\x41", "\\x41"},
  };
  for (const ShownCase& c : cases) EXPECT_EQ(ShownText(c.text), c.shown) << c.text;
}

}  // namespace
}  // namespace qav
