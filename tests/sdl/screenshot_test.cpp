// Screenshots: the pictures folder by the XDG rule, the file names, and the PNG written whole,
// in the game's colours, and never over another file.
#include "screenshot.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform.h"
#include "png_read.h"
#include "screen_rgb.h"
#include "test_data.h"

namespace qav {
namespace {

namespace fs = std::filesystem;
using testdata::ReadPng;

std::string ReadText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Makes the missing folders above the file and replaces what it held. The stream is a temporary,
// closed at the end of its statement, so the text is in the file before the code under test looks
// for it.
void WriteText(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

// Sorted because directory_iterator promises no order. Links count as entries even when they lead
// nowhere, and folders below are not entered.
std::vector<std::string> Listing(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// --- The pictures folder.

enum class Home { kSet, kUnset, kEmpty, kRelative };
enum class Config { kUnset, kAbsolute, kRelative };  // XDG_CONFIG_HOME
enum class FileIn { kNowhere, kHomeConfig, kXdgConfig };

struct FolderCase {
  const char* name;
  Home home;
  Config config;
  FileIn fileIn;
  const char* fileText;
  // nullptr stands for a variable that is not set and "" for one set to nothing; the table tries
  // both.
  const char* env;       // XDG_PICTURES_DIR
  const char* expected;  // "~" stands for the home folder; "" for no folder
};

void PrintTo(const FolderCase& c, std::ostream* os) { *os << c.name; }

class PicturesFolderTable : public ::testing::TestWithParam<FolderCase> {};

// Builds a fresh home folder for the case, writes user-dirs.dirs where the case wants it, and
// hands the values of the variables over as arguments, so the test need not change its own
// environment.
TEST_P(PicturesFolderTable, FollowsTheUserDirsRule) {
  const FolderCase& c = GetParam();
  testdata::TempFolder tmp;
  const fs::path home = tmp.path() / "home";
  const fs::path xdg = tmp.path() / "xdg";
  fs::create_directories(home);
  if (c.fileIn == FileIn::kHomeConfig) WriteText(home / ".config" / "user-dirs.dirs", c.fileText);
  if (c.fileIn == FileIn::kXdgConfig) WriteText(xdg / "user-dirs.dirs", c.fileText);
  // A file where the other configuration folder would be, to show it is not the one read.
  if (c.fileIn == FileIn::kXdgConfig) {
    WriteText(home / ".config" / "user-dirs.dirs", "XDG_PICTURES_DIR=\"/wrong\"\n");
  }
  // Named strings, because homeEnv and configEnv point into them and must stay valid until
  // PicturesFolder returns.
  const std::string homeText = home.string(), xdgText = xdg.string();
  const char* homeEnv = c.home == Home::kSet        ? homeText.c_str()
                        : c.home == Home::kEmpty    ? ""
                        : c.home == Home::kRelative ? "home"
                                                    : nullptr;
  const char* configEnv = c.config == Config::kAbsolute   ? xdgText.c_str()
                          : c.config == Config::kRelative ? "xdg"
                                                          : nullptr;
  std::string expected = c.expected;
  // Only a leading ~ is replaced: "~/P/QAV9J" with a home of /tmp/t/home becomes
  // /tmp/t/home/P/QAV9J. An empty text stays empty and means that no folder is wanted.
  if (!expected.empty() && expected[0] == '~') expected = homeText + expected.substr(1);
  EXPECT_EQ(PicturesFolder(configEnv, homeEnv, c.env).string(), expected);
}

// The pictures line stands between two others, and its folder is not called Pictures, so the
// result cannot be mistaken for the fallback ~/Pictures/QAV9J.
constexpr const char* kTypicalFile =
    "# This file is written by xdg-user-dirs-update\n"
    "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
    "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n"
    "XDG_VIDEOS_DIR=\"$HOME/Videos\"\n";

INSTANTIATE_TEST_SUITE_P(
    Table, PicturesFolderTable,
    ::testing::Values(
        FolderCase{"FileInHomeConfig", Home::kSet, Config::kUnset, FileIn::kHomeConfig,
                   kTypicalFile, nullptr, "~/Bilder/QAV9J"},
        FolderCase{"FileInXdgConfigHome", Home::kSet, Config::kAbsolute, FileIn::kXdgConfig,
                   kTypicalFile, nullptr, "~/Bilder/QAV9J"},
        FolderCase{"RelativeXdgConfigHomeIsIgnored", Home::kSet, Config::kRelative,
                   FileIn::kHomeConfig, kTypicalFile, nullptr, "~/Bilder/QAV9J"},
        FolderCase{"NoFile", Home::kSet, Config::kUnset, FileIn::kNowhere, "", nullptr,
                   "~/Pictures/QAV9J"},
        FolderCase{"FileWithoutPictures", Home::kSet, Config::kUnset, FileIn::kHomeConfig,
                   "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                   "# XDG_PICTURES_DIR=\"$HOME/Commented\"\n"
                   "XDG_PICTURES_DIRS=\"$HOME/Other\"\n",
                   nullptr, "~/Pictures/QAV9J"},
        FolderCase{"EnvironmentFirst", Home::kSet, Config::kUnset, FileIn::kHomeConfig,
                   kTypicalFile, "/media/shots", "/media/shots/QAV9J"},
        FolderCase{"RelativeEnvironmentIsIgnored", Home::kSet, Config::kUnset, FileIn::kHomeConfig,
                   kTypicalFile, "shots", "~/Bilder/QAV9J"},
        FolderCase{"EmptyEnvironmentIsIgnored", Home::kSet, Config::kUnset, FileIn::kNowhere, "",
                   "", "~/Pictures/QAV9J"},
        FolderCase{"AbsoluteInFile", Home::kSet, Config::kUnset, FileIn::kHomeConfig,
                   "XDG_PICTURES_DIR=\"/srv/pics\"\n", nullptr, "/srv/pics/QAV9J"},
        FolderCase{"QuotedCharacters", Home::kSet, Config::kUnset, FileIn::kHomeConfig,
                   "XDG_PICTURES_DIR=\"$HOME/My \\\"Pics\\\" \\$x \\\\ y\"\n", nullptr,
                   "~/My \"Pics\" $x \\ y/QAV9J"},
        FolderCase{"HomeItself", Home::kSet, Config::kUnset, FileIn::kHomeConfig,
                   "XDG_PICTURES_DIR=\"$HOME\"\n", nullptr, "~/QAV9J"},
        FolderCase{"BlanksAroundTheEqualsSign", Home::kSet, Config::kUnset, FileIn::kHomeConfig,
                   "  XDG_PICTURES_DIR =\t\"$HOME/P\"\n", nullptr, "~/P/QAV9J"},
        FolderCase{"LastLineCounts", Home::kSet, Config::kUnset, FileIn::kHomeConfig,
                   "XDG_PICTURES_DIR=\"$HOME/First\"\nXDG_PICTURES_DIR=\"$HOME/Second\"\n", nullptr,
                   "~/Second/QAV9J"},
        FolderCase{"UnusableLinesAreSkipped", Home::kSet, Config::kUnset, FileIn::kHomeConfig,
                   "XDG_PICTURES_DIR=\"$HOME/Good\"\n"
                   "XDG_PICTURES_DIR=\"Relative\"\n"
                   "XDG_PICTURES_DIR=\"$HOMEWARD/x\"\n"
                   "XDG_PICTURES_DIR=\"/unclosed\n"
                   "XDG_PICTURES_DIR=/unquoted\n"
                   "XDG_PICTURES_DIR=\"\"\n"
                   "XDG_PICTURES_DIR=\"$USER/x\"\n",
                   nullptr, "~/Good/QAV9J"},
        FolderCase{"NoHome", Home::kUnset, Config::kAbsolute, FileIn::kXdgConfig, kTypicalFile,
                   "/media/shots", ""},
        FolderCase{"EmptyHome", Home::kEmpty, Config::kUnset, FileIn::kNowhere, "", nullptr, ""},
        FolderCase{"RelativeHome", Home::kRelative, Config::kUnset, FileIn::kNowhere, "", nullptr,
                   ""}),
    [](const ::testing::TestParamInfo<FolderCase>& info) { return std::string(info.param.name); });

// --- Names.

struct NameCase {
  int year, month, day, hour, min, sec, n;
  const char* expected;
};

class ScreenshotNameTable : public ::testing::TestWithParam<NameCase> {};

TEST_P(ScreenshotNameTable, DateTimeAndNumber) {
  const NameCase& c = GetParam();
  EXPECT_EQ(ScreenshotName(c.year, c.month, c.day, c.hour, c.min, c.sec, c.n), c.expected);
}

// Each part of the date and time is filled with zeros to a fixed width: 3, 4 and 5 give 030405.
// Number 0 adds nothing, 1 adds -1 and 12 adds -12, without zeros in front.
INSTANTIATE_TEST_SUITE_P(
    Table, ScreenshotNameTable,
    ::testing::Values(NameCase{2024, 1, 2, 3, 4, 5, 0, "qav9j-20240102-030405.png"},
                      NameCase{1999, 12, 31, 23, 59, 59, 0, "qav9j-19991231-235959.png"},
                      NameCase{2024, 1, 2, 3, 4, 5, 1, "qav9j-20240102-030405-1.png"},
                      NameCase{2024, 1, 2, 3, 4, 5, 12, "qav9j-20240102-030405-12.png"}));

// --- Writing.

class SaveScreenshotTest : public ::testing::Test {
 protected:
  SaveScreenshotTest() : screen_(PAGESIZE), palette_(testdata::TestPalette()) {
    // Every colour, in a pattern that tells rows and columns apart.
    for (size_t i = 0; i < screen_.size(); ++i) {
      // The sum wraps at 256. A step right adds 7, which is odd, so a row of 320 pixels runs
      // through all 256 colours. A step down adds 320 * 7 + 3 = 2243, or 195 after wrapping, so
      // swapped rows and columns would not match.
      screen_[i] = static_cast<uint8_t>(i * 7 + i / 320 * 3);
    }
    // std::tm counts years from 1900 and months from 0, so these fields give the name
    // qav9j-20240102-030405.png.
    when_.tm_year = 2024 - 1900;
    when_.tm_mon = 0;
    when_.tm_mday = 2;
    when_.tm_hour = 3;
    when_.tm_min = 4;
    when_.tm_sec = 5;
  }

  // Calls the form that is given its time, so that saving twice falls in the same second. The
  // tests read the path from written_ and the reason of a failure from error_.
  bool Save(const fs::path& folder) {
    return SaveScreenshot(folder, screen_.data(), palette_, when_, written_, error_);
  }

  // The file holds this screen in the game's colours.
  void ExpectPicture(const fs::path& file) {
    int w = 0, h = 0;
    std::vector<uint8_t> rgb;
    // An ASSERT in a helper leaves the helper alone; the test that called it goes on with its next
    // line, already marked as failed.
    ASSERT_TRUE(ReadPng(file, w, h, rgb)) << file;
    ASSERT_EQ(w, 320);
    ASSERT_EQ(h, 200);
    for (size_t i = 0; i < screen_.size(); ++i) {
      for (int c = 0; c < 3; ++c) {
        // Both tables hold three bytes a colour: pixel 1 has colour 7, so rgb[3] to rgb[5] must
        // match palette_[21] to palette_[23] after scaling.
        ASSERT_EQ(rgb[3 * i + c], ScaleComponent(palette_[screen_[i] * 3 + c]))
            << "pixel " << i << " component " << c;
      }
    }
    // Byte for byte what the headless runner's screenshots hold.
    EXPECT_EQ(rgb, ScreenToRgb(screen_.data(), palette_));
  }

  testdata::TempFolder tmp_;
  std::vector<uint8_t> screen_;
  std::array<uint8_t, 768> palette_;
  // The braces zero the fields that the constructor does not set.
  std::tm when_{};
  fs::path written_;
  std::string error_;
};

TEST_F(SaveScreenshotTest, WritesThePictureInTheGamesColoursMakingTheFolder) {
  // Two folders are missing here, Pictures and QAV9J, so making a single level is not enough.
  const fs::path folder = tmp_.path() / "Pictures" / "QAV9J";
  ASSERT_TRUE(Save(folder)) << error_;
  EXPECT_EQ(written_, folder / "qav9j-20240102-030405.png");
  ExpectPicture(written_);
  // The temporary file is gone.
  EXPECT_EQ(Listing(folder), std::vector<std::string>{"qav9j-20240102-030405.png"});
}

TEST_F(SaveScreenshotTest, NeverReplacesAFile) {
  const fs::path folder = tmp_.path();
  WriteText(folder / "qav9j-20240102-030405.png", "mine");
  WriteText(folder / "qav9j-20240102-030405-1.png", "mine too");
  // A link to nowhere is a taken name as well: nothing is written through it.
  fs::create_symlink(folder / "target.png", folder / "qav9j-20240102-030405-2.png");
  // The plain name, -1 and -2 are taken, so the first free number is 3.
  ASSERT_TRUE(Save(folder)) << error_;
  EXPECT_EQ(written_, folder / "qav9j-20240102-030405-3.png");
  ExpectPicture(written_);
  EXPECT_EQ(ReadText(folder / "qav9j-20240102-030405.png"), "mine");
  EXPECT_EQ(ReadText(folder / "qav9j-20240102-030405-1.png"), "mine too");
  // exists() follows the link, so false means that nothing was created at the place it points to.
  EXPECT_FALSE(fs::exists(folder / "target.png"));

  // The same second again: the next number.
  ASSERT_TRUE(Save(folder)) << error_;
  EXPECT_EQ(written_, folder / "qav9j-20240102-030405-4.png");
  ExpectPicture(written_);
  // Two files written beforehand, the link and two pictures make five; a temporary file left
  // behind would make more.
  EXPECT_EQ(Listing(folder).size(), 5u);
}

TEST_F(SaveScreenshotTest, FolderThatCannotBeMadeIsNamed) {
  // A plain file where a folder is needed makes the failure certain whatever rights the user has,
  // which a write-protected folder would not do for root.
  WriteText(tmp_.path() / "file", "in the way");
  const fs::path folder = tmp_.path() / "file" / "QAV9J";
  EXPECT_FALSE(Save(folder));
  EXPECT_NE(error_.find(folder.string()), std::string::npos) << error_;
  EXPECT_EQ(error_.find('\n'), std::string::npos) << error_;
  EXPECT_EQ(Listing(tmp_.path()), std::vector<std::string>{"file"});
}

TEST_F(SaveScreenshotTest, NowNamesTheFileByTheLocalTime) {
  // The clock may move to the next second during the call, so it is read on both sides and the
  // names of all the seconds between are accepted.
  const std::time_t before = std::time(nullptr);
  ASSERT_TRUE(SaveScreenshot(tmp_.path(), screen_.data(), palette_, written_, error_)) << error_;
  const std::time_t after = std::time(nullptr);
  ExpectPicture(written_);
  // One of the seconds the call took.
  std::vector<std::string> names;
  for (std::time_t t = before; t <= after; ++t) {
    std::tm tm{};
    ASSERT_NE(localtime_r(&t, &tm), nullptr);
    // Turns the counting of std::tm back into the full year and a month from 1, as the name needs.
    // The number is 0 because the folder was empty.
    names.push_back(ScreenshotName(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour,
                                   tm.tm_min, tm.tm_sec, 0));
  }
  EXPECT_NE(std::find(names.begin(), names.end(), written_.filename().string()), names.end())
      << written_;
}

}  // namespace
}  // namespace qav
