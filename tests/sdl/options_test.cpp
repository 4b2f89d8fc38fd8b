// The desktop program's command line: options taken out, the game's arguments kept in order.
#include "options.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "main.h"

namespace qav {
namespace {

// Runs the command-line parser, the choice of landscape, and the help and version texts against
// fixed expectations. Parsing is checked through two tables: rows that must parse are compared as
// text made by Describe, and rows that must fail are compared by the exact message of the
// UsageError. The help is checked in both directions against the parser, so an option's name has
// to agree in the parser, the help and the list kept here. The exit code is pinned at build time,
// and the help test looks for the same 64 in the text.
static_assert(kExitUsage == 64, "a bad command line exits with 64, as the help says");

// Every field, so that a failing case shows the whole result.
std::string Describe(const CommandLine& c) {
  // The good cases compare only this text, so a field of CommandLine that is not printed here is
  // not compared at all. A new field needs its own entry.
  std::ostringstream os;
  // Tests presence first and value second, so a setting given as zero or false stays apart from
  // one not given: volume 0 prints "volume=0", no volume prints "volume=-".
  auto opt = [&](const char* name, const auto& v) {
    os << name << "=";
    if (v) {
      os << *v;
    } else {
      os << "-";
    }
    os << " ";
  };
  os << "help=" << c.help << " version=" << c.version << " day=" << c.day << " ";
  opt("fullscreen", c.fullscreen);
  opt("scale", c.scale);
  opt("aspect", c.aspect);
  os << "scaling=";
  // Printed by word instead of through opt. Whatever is not kWhole comes out as smooth, so a
  // further mode needs a branch here to be told apart.
  if (c.scaling) {
    os << (*c.scaling == Scaling::kWhole ? "whole" : "smooth");
  } else {
    os << "-";
  }
  os << " ";
  opt("volume", c.volume);
  opt("mute", c.mute);
  opt("record", c.record);
  opt("data", c.data);
  opt("replay", c.replay);
  opt("land", c.land);
  os << "args=[";
  // The quotes keep the borders between arguments visible: "a" and "b" print as "a""b", while a
  // single "ab" prints as "ab".
  for (const std::string& a : c.gameArgs) os << "\"" << a << "\"";
  os << "]";
  return os.str();
}

// The expected result is a plain function pointer, so the lambdas in the table must capture
// nothing. Each one builds its result when the test runs.
struct GoodCase {
  std::vector<std::string> args;
  CommandLine (*expected)();
};

// GoogleTest finds this overload through the namespace of the type and shows the command line
// itself when it names a failing row.
void PrintTo(const GoodCase& c, std::ostream* os) {
  for (const std::string& a : c.args) *os << a << " ";
}

class OptionsParse : public ::testing::TestWithParam<GoodCase> {};

TEST_P(OptionsParse, GivesTheSettingsAndKeepsTheArguments) {
  const GoodCase& c = GetParam();
  // A UsageError is not caught here: GoogleTest reports it as a failure of that row.
  EXPECT_EQ(Describe(ParseCommandLine(c.args)), Describe(c.expected()));
}

// Starts from a default CommandLine and fills only the game's arguments; a row then sets the
// options it expects on top.
CommandLine Args(std::vector<std::string> args) {
  CommandLine c;
  c.gameArgs = std::move(args);
  return c;
}

// Each row states the whole result: what it does not set must keep its default. For "--scale" "1"
// that also means the "1" must not turn up among the game's arguments.
INSTANTIATE_TEST_SUITE_P(
    Table, OptionsParse,
    ::testing::Values(
        GoodCase{{}, [] { return CommandLine{}; }},
        // Single-dash words and numbers are the game's, in their order.
        GoodCase{{"-1"}, [] { return Args({"-1"}); }}, GoodCase{{"5"}, [] { return Args({"5"}); }},
        GoodCase{{"-7", "x", "-"},
                 [] {
                   // A dash on its own is an argument as well, neither an option nor the end of
                   // the options.
                   return Args({"-7", "x", "-"});
                 }},
        GoodCase{{"-1", "--day", "--scale=2", "7"},
                 [] {
                   // The options are lifted out from between the arguments, and what remains
                   // closes up: "-1" and "7" become neighbours.
                   CommandLine c = Args({"-1", "7"});
                   c.day = true;
                   c.scale = 2;
                   return c;
                 }},
        // A lone "--" ends the options, even before words that look like them.
        GoodCase{{"--day", "--", "--help", "-1", "--"},
                 [] {
                   // Only the first "--" is dropped. The second comes after the end of the options
                   // and is kept as a plain word, and "--help" leaves the help flag unset.
                   CommandLine c = Args({"--help", "-1", "--"});
                   c.day = true;
                   return c;
                 }},
        GoodCase{{"--"}, [] { return CommandLine{}; }},
        GoodCase{{"--help"},
                 [] {
                   CommandLine c;
                   c.help = true;
                   return c;
                 }},
        GoodCase{{"--version"},
                 [] {
                   CommandLine c;
                   c.version = true;
                   return c;
                 }},
        GoodCase{{"--day"},
                 [] {
                   CommandLine c;
                   c.day = true;
                   return c;
                 }},
        GoodCase{{"--window"},
                 [] {
                   CommandLine c;
                   // Set to false, which is not the same as unset: Describe prints 0 for this and
                   // "-" for a command line that names neither mode.
                   c.fullscreen = false;
                   return c;
                 }},
        GoodCase{{"--fullscreen"},
                 [] {
                   CommandLine c;
                   c.fullscreen = true;
                   return c;
                 }},
        // The last of a pair wins.
        GoodCase{{"--window", "--fullscreen"},
                 [] {
                   CommandLine c;
                   c.fullscreen = true;
                   return c;
                 }},
        GoodCase{{"--fullscreen", "--window"},
                 [] {
                   CommandLine c;
                   // Together with the row before, this covers both orders, so a parser that
                   // always preferred full screen would fail here.
                   c.fullscreen = false;
                   return c;
                 }},
        GoodCase{{"--no-aspect", "--aspect"},
                 [] {
                   CommandLine c;
                   c.aspect = true;
                   return c;
                 }},
        GoodCase{{"--aspect", "--no-aspect"},
                 [] {
                   CommandLine c;
                   c.aspect = false;
                   return c;
                 }},
        GoodCase{{"--scale=3", "--scale", "8"},
                 [] {
                   CommandLine c;
                   // The two spellings, "=" and a separate word, set the same field, so the later
                   // 8 replaces the 3. It is also the upper end of the allowed range.
                   c.scale = 8;
                   return c;
                 }},
        GoodCase{{"--scale", "1"},
                 [] {
                   CommandLine c;
                   c.scale = 1;
                   return c;
                 }},
        GoodCase{{"--scaling=whole"},
                 [] {
                   CommandLine c;
                   c.scaling = Scaling::kWhole;
                   return c;
                 }},
        GoodCase{{"--scaling", "smooth"},
                 [] {
                   CommandLine c;
                   c.scaling = Scaling::kSmooth;
                   return c;
                 }},
        GoodCase{{"--volume=0"},
                 [] {
                   CommandLine c;
                   c.volume = 0;
                   return c;
                 }},
        GoodCase{{"--volume", "100", "--mute"},
                 [] {
                   CommandLine c;
                   // Muting leaves the volume as given; the two are separate fields, and both must
                   // survive.
                   c.volume = 100;
                   c.mute = true;
                   return c;
                 }},
        GoodCase{{"--data", "/opt/qav", "-1"},
                 [] {
                   CommandLine c = Args({"-1"});
                   c.data = "/opt/qav";
                   return c;
                 }},
        GoodCase{{"--record=run.keys", "-1"},
                 [] {
                   // The value is attached by "=", so the next word still belongs to the game.
                   // With "--record" "-1" the same word becomes the file name and no argument is
                   // left.
                   CommandLine c = Args({"-1"});
                   c.record = "run.keys";
                   return c;
                 }},
        // The value after "=" is taken whole; the next word is taken even with one dash.
        GoodCase{{"--record=a=b"},
                 [] {
                   CommandLine c;
                   c.record = "a=b";
                   return c;
                 }},
        GoodCase{{"--record", "-1"},
                 [] {
                   CommandLine c;
                   c.record = "-1";
                   return c;
                 }},
        // The world, by a file or a name, with the game's seed.
        GoodCase{{"--land=islands", "-1"},
                 [] {
                   CommandLine c = Args({"-1"});
                   c.land = "islands";
                   return c;
                 }},
        GoodCase{{"--land", "../my world.ln2", "--data=d"},
                 [] {
                   CommandLine c;
                   // The space stays inside the value: the words arrive already separated and must
                   // not be split again.
                   c.land = "../my world.ln2";
                   c.data = "d";
                   return c;
                 }},
        // A recording to watch, with the window's options and the data folder.
        GoodCase{{"--replay=game.qrec", "--scale=2", "--data", "d", "--mute"}, [] {
                   CommandLine c;
                   // Size, data folder and sound may accompany a replay. The combinations that are
                   // refused stand in the table of bad cases.
                   c.replay = "game.qrec";
                   c.scale = 2;
                   c.data = "d";
                   c.mute = true;
                   return c;
                 }}));

// The message is the complete expected text. A value that was rejected is quoted at its end after
// "not"; when no value was found, that part is missing.
struct BadCase {
  std::vector<std::string> args;
  std::string message;
};

void PrintTo(const BadCase& c, std::ostream* os) {
  for (const std::string& a : c.args) *os << a << " ";
}

class OptionsUsageError : public ::testing::TestWithParam<BadCase> {};

TEST_P(OptionsUsageError, SaysWhatIsWrongInOneLine) {
  const BadCase& c = GetParam();
  // The exception is caught by hand because its text has to be compared. An exception of another
  // type passes through and fails the test.
  try {
    ParseCommandLine(c.args);
    // Reached only when the parser returned normally. It records a failure without throwing, so
    // the catch below does not run.
    ADD_FAILURE() << "no error";
  } catch (const UsageError& e) {
    EXPECT_EQ(std::string(e.what()), c.message);
  }
}

// The numbers sit just outside the ranges: 0 and 9 for 1 to 8, 101 for 0 to 100. 99999999999 does
// not fit in 32 bits and must give the ordinary range message instead of wrapping to some valid
// number. "--scale" "-1" takes "-1" as its value and quotes it, whereas "--scale" "--day" finds no
// value. Option names are case-sensitive, and an unknown one is reported without its "=3".
INSTANTIATE_TEST_SUITE_P(
    Table, OptionsUsageError,
    ::testing::Values(
        BadCase{{"--x"}, "unknown option --x"}, BadCase{{"--x=3"}, "unknown option --x"},
        BadCase{{"-1", "--Help"}, "unknown option --Help"},
        BadCase{{"--scale=9"}, "--scale needs a whole number from 1 to 8, not \"9\""},
        BadCase{{"--scale", "0"}, "--scale needs a whole number from 1 to 8, not \"0\""},
        BadCase{{"--scale", "-1"}, "--scale needs a whole number from 1 to 8, not \"-1\""},
        BadCase{{"--scale=2.5"}, "--scale needs a whole number from 1 to 8, not \"2.5\""},
        BadCase{{"--scale=+2"}, "--scale needs a whole number from 1 to 8, not \"+2\""},
        BadCase{{"--scale="}, "--scale needs a whole number from 1 to 8, not \"\""},
        BadCase{{"--scale"}, "--scale needs a whole number from 1 to 8"},
        // The next option is not taken as the value.
        BadCase{{"--scale", "--day"}, "--scale needs a whole number from 1 to 8"},
        BadCase{{"--scale", "--", "2"}, "--scale needs a whole number from 1 to 8"},
        BadCase{{"--volume=101"}, "--volume needs a whole number from 0 to 100, not \"101\""},
        BadCase{{"--volume=99999999999"},
                "--volume needs a whole number from 0 to 100, not \"99999999999\""},
        BadCase{{"--volume", "loud"}, "--volume needs a whole number from 0 to 100, not \"loud\""},
        BadCase{{"--scaling=crisp"}, "--scaling needs whole or smooth, not \"crisp\""},
        BadCase{{"--scaling"}, "--scaling needs whole or smooth"},
        BadCase{{"--record="}, "--record needs a file name, not \"\""},
        BadCase{{"--record"}, "--record needs a file name"},
        BadCase{{"--data="}, "--data needs a folder, not \"\""},
        BadCase{{"--data"}, "--data needs a folder"},
        BadCase{{"--day=yes"}, "--day takes no value, not \"yes\""},
        BadCase{{"--help="}, "--help takes no value, not \"\""},
        BadCase{{"--mute=0"}, "--mute takes no value, not \"0\""},
        BadCase{{"--replay"}, "--replay needs a recording file"},
        // What the game saw is the recording's own.
        BadCase{{"--replay=r.qrec", "-1"},
                "--replay takes no argument for the game: the recording holds them"},
        BadCase{{"--replay=r.qrec", "--", "7"},
                "--replay takes no argument for the game: the recording holds them"},
        BadCase{{"--day", "--replay=r.qrec"},
                "--replay cannot be combined with --day: the recording says the look"},
        BadCase{{"--replay=r.qrec", "--record=s.qrec"},
                "--replay cannot be combined with --record"},
        BadCase{{"--land="}, "--land needs a landscape file or a world's name, not \"\""},
        BadCase{{"--land", "--day"}, "--land needs a landscape file or a world's name"},
        BadCase{{"--land=canyon", "--replay=r.qrec"},
                "--replay cannot be combined with --land: the recording holds its world"}));

// The name expected from ChooseLand, and whether it is to be looked up in the data folder or used
// as a path of its own.
struct LandCase {
  std::string value;
  std::string name;
  bool inDataFolder;
};

void PrintTo(const LandCase& c, std::ostream* os) { *os << c.value; }

class OptionsLand : public ::testing::TestWithParam<LandCase> {};

// A bare name is a world of the data folder; anything with a folder or the file's ending is a
// file from where the player is.
TEST_P(OptionsLand, NamesAWorldOrAFile) {
  const LandCase& c = GetParam();
  const LandChoice got = ChooseLand(c.value);
  EXPECT_EQ(got.name, c.name);
  EXPECT_EQ(got.inDataFolder, c.inDataFolder);
}

// Only the ending ".ln2" makes a bare name a file, so "my.world" still gets the ending added.
// Upper case counts as the ending too, and the spelling is kept. A name with a slash stays
// untouched even without an ending, as "./islands" shows.
INSTANTIATE_TEST_SUITE_P(Table, OptionsLand,
                         ::testing::Values(LandCase{"islands", "islands.ln2", true},
                                           LandCase{"nqav2", "nqav2.ln2", true},
                                           LandCase{"my.world", "my.world.ln2", true},
                                           LandCase{"painted.ln2", "painted.ln2", false},
                                           LandCase{"PAINTED.LN2", "PAINTED.LN2", false},
                                           LandCase{"./islands", "./islands", false},
                                           LandCase{"/tmp/x", "/tmp/x", false},
                                           LandCase{"worlds/canyon", "worlds/canyon", false},
                                           LandCase{".ln2", ".ln2", false}));

// Splits at newlines and drops them. A final newline adds no empty last line, so "a\nb\n" gives
// two lines, while blank lines in between are kept as empty strings.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Each option the help lists is one the parser knows, and each one it knows is listed.
TEST(OptionsHelp, ListsExactlyTheOptionsTheParserTakes) {
  std::vector<std::string> listed;
  for (const std::string& line : Lines(HelpText("/usr/share/qav9j"))) {
    // An option's line is indented by two spaces and begins with "--". The length is tested before
    // the fifth character is read, and a space there marks the lone "--", which is not an option
    // name.
    if (line.compare(0, 4, "  --") != 0 || line.size() < 5 || line[4] == ' ') continue;
    // Searching from position 2 skips the indentation. In "  --scale=N" the "=" is at 9, so 7
    // characters are taken: "--scale". With no space or "=" after the name, the count is huge and
    // substr stops at the end of the line. One name is taken per line, so each option needs a line
    // of its own in the help.
    listed.push_back(line.substr(2, line.find_first_of(" =", 2) - 2));
  }
  // Kept by hand: a new option has to be added here for its absence from the help to be noticed.
  const std::vector<std::string> all = {"--help",       "--version", "--data",   "--window",
                                        "--fullscreen", "--scale",   "--aspect", "--no-aspect",
                                        "--scaling",    "--volume",  "--mute",   "--day",
                                        "--record",     "--replay",  "--land"};
  for (const std::string& name : all)
    EXPECT_NE(std::find(listed.begin(), listed.end(), name), listed.end()) << name;
  for (const std::string& name : listed) {
    try {
      // The "x" serves as a value for options that need one. "--scale" still rejects it, but with
      // a different message, and only "unknown option" counts as a failure.
      ParseCommandLine({name, "x"});
    } catch (const UsageError& e) {
      EXPECT_EQ(std::string(e.what()).find("unknown option"), std::string::npos) << e.what();
    }
  }
}

TEST(OptionsHelp, TellsDataFolderExitCodesEnvironmentAndSettings) {
  const std::string help = HelpText("/opt/games/share/qav9j");
  // Fragments that start with a newline must stand at the beginning of a line, so a number such as
  // 64 in the middle of a sentence does not satisfy them. The folder handed to HelpText must fill
  // a line by itself.
  for (const char* needed :
       {"Usage: QAV9J [OPTIONS] [ARGUMENTS]", "current folder", "\n  /opt/games/share/qav9j\n",
        "To take off, open the engine with Up and lift the nose", "Exit codes:\n  0 ",
        "\n  1     the game could not start", "\n  64    a bad command line",
        "\n  66    the --data folder", "\n  65    a recording", "\n  70    the recording watched",
        "QAV9J_NO_MESSAGE_BOX=1", "$XDG_CONFIG_HOME/qav9j/settings.ini",
        "~/.config/qav9j/settings.ini", "bind KEY = TARGET", "pad:"}) {
    EXPECT_NE(help.find(needed), std::string::npos) << needed;
  }
  // The worlds a player may name, on their one line.
  const size_t at = help.find("\nWorlds of our own, for --land=NAME: ");
  // Has to stop the test here, since substr with npos as its start would throw.
  ASSERT_NE(at, std::string::npos);
  // The match begins with the newline before the line, so the search for its end starts one
  // character later. A world's name elsewhere in the help therefore does not count.
  const std::string worlds = help.substr(at, help.find('\n', at + 1) - at);
  for (const char* world : kWorlds) EXPECT_NE(worlds.find(world), std::string::npos) << world;
  // Counts bytes, so a character outside ASCII takes more than one of the 80.
  for (const std::string& line : Lines(help)) EXPECT_LE(line.size(), 80u) << line;
  EXPECT_EQ(help.back(), '\n');
}

TEST(OptionsVersion, IsTheProgramNameAndAVersion) {
  const std::string v = VersionText();
  // The prefix "QAV9J " is six characters long, so at least one more must follow: the name without
  // a version fails.
  ASSERT_GT(v.size(), 6u);
  EXPECT_EQ(v.compare(0, 6, "QAV9J "), 0) << v;
  // A single line without a newline, unlike the help, which must end with one.
  EXPECT_EQ(v.find('\n'), std::string::npos) << v;
}

}  // namespace
}  // namespace qav
