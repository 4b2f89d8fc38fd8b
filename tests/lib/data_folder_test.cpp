// Where a program finds the game's data when it is not told: its installation's share/qav9j,
// else the build's data folder.
#include "data_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "test_data.h"

namespace qavlib {
namespace {

namespace fs = std::filesystem;

TEST(DataFolder, InstalledBesideTheProgramsFolderElseTheBuilds) {
  qav::testdata::TempFolder prefix;
  const fs::path program = prefix.path() / "bin" / "QAV9J";
  const fs::path build = "/the/build/data";
  // Not installed (no share/qav9j beside bin/): the build's.
  EXPECT_EQ(DataFolderFor(program, build), build);
  fs::create_directories(prefix.path() / "share" / "qav9j");
  EXPECT_EQ(DataFolderFor(program, build), prefix.path() / "share" / "qav9j");
  // Nothing known of the program: the build's.
  EXPECT_EQ(DataFolderFor(fs::path(), build), build);
}

TEST(DataFolder, AFileNamedLikeTheFolderIsNotIt) {
  qav::testdata::TempFolder prefix;
  fs::create_directories(prefix.path() / "share");
  std::ofstream(prefix.path() / "share" / "qav9j") << "not a folder";
  EXPECT_EQ(DataFolderFor(prefix.path() / "bin" / "QAV9J", "/b"), fs::path("/b"));
}

TEST(DataFolder, ThisProgramIsKnown) {
  const fs::path self = ProgramFile();
  ASSERT_FALSE(self.empty());
  EXPECT_EQ(self.filename(), "lib_tests");
}

}  // namespace
}  // namespace qavlib
