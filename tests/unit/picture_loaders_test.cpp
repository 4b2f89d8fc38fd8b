// The sprite sets: which file and record goes to which handle, in which order, and their release.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "aircraft.h"
#include "buildings.h"
#include "main.h"
#include "pictures.h"
#include "platform_headless.h"
#include "projectiles.h"
#include "runerror.h"
#include "test_data.h"
#include "vga.h"
#include "world_test_support.h"

namespace qav {
namespace {

// Loads whole sprite sets from generated picture files and recognises each record by the colour it
// draws. SetUp writes the files and then starts video; a test may remove or rewrite a file before
// it calls a loader. A loaded handle is checked by drawing it to screen memory, and the heap's
// block count shows whether the matching free call released the set. The missing-file tests read
// the load order from which handles are already filled when loading stops.
class Loaders : public ::testing::Test {
 protected:
  void SetUp() override {
    testdata::WriteDataSet(dir.path(), worldtest::SquarePixel);
    InitVideo(g);
  }

  // The colour a picture shows at (1, 0) when drawn with `width` at the screen's corner.
  uint8_t ColourOf(PicHandle pic, int16_t width) {
    // Clearing first matters: a null handle draws nothing, so without it the colour of the last
    // picture would be read again.
    std::memset(p.ScreenMemory(), 0, PAGESIZE);
    ShowImageRLE(g, pic, width, width, 0, 0);
    return p.ScreenMemory()[1];
  }
  PicHandle& Building(tBuildingKind k) {
    return g.BuildingPics[static_cast<int>(tTeam::Red)][static_cast<int>(k)];
  }

  testdata::ScratchFolder dir;
  HeadlessPlatform p;
  Game g{p};
};

// The square pictures show record r of each file in colour SquareBase + r.
TEST_F(Loaders, BuildingPicturesGoToTheirKinds) {
  LoadBuildPics(g);
  EXPECT_EQ(ColourOf(Building(tBuildingKind::Rubble), 16), 103);
  EXPECT_EQ(ColourOf(Building(tBuildingKind::TRubble), 16), 106);
  EXPECT_EQ(ColourOf(Building(tBuildingKind::Factory), 16), 109);
  EXPECT_EQ(ColourOf(Building(tBuildingKind::Petrol), 16), 112);
  EXPECT_EQ(ColourOf(Building(tBuildingKind::Tank), 16), 115);
  EXPECT_EQ(ColourOf(Building(tBuildingKind::Hangar), 16), 118);
  // Loading fills the Red row only, so six blocks are held, one for each kind.
  for (auto pic : g.BuildingPics[static_cast<int>(tTeam::Blue)]) EXPECT_EQ(pic, nullptr);
  EXPECT_EQ(p.heap().BlocksHeld(), 6u);
  FreeBuildPics(g);
  EXPECT_EQ(p.heap().BlocksHeld(), 0u);
}

TEST_F(Loaders, BombPicturesAreRecordsZeroToThirtyOne) {
  LoadBombPics(g);
  // Handles count from 1 and records from 0: handle i holds record i - 1, so handle 32 shows 60 +
  // 31 = 91.
  EXPECT_EQ(g.BombPics[0], nullptr);
  for (int i = 1; i <= BOMBANGLES; ++i) EXPECT_EQ(ColourOf(g.BombPics[i], 16), 60 + i - 1) << i;
  // 16 x 16 with the 2 tail bytes: the second tail byte shows at row 16.
  std::memset(p.ScreenMemory(), 0, PAGESIZE);
  // A record has 256 pixels and 2 tail bytes. At width 16, byte 257 falls on row 16, column 1,
  // below the picture.
  ShowImageRLE(g, g.BombPics[1], 16, 16, 0, 0);
  EXPECT_EQ(p.ScreenMemory()[16 * 320 + 1], 60);
  EXPECT_EQ(p.ScreenMemory()[17 * 320 + 1], 0);
  FreeBombPics(g);
  EXPECT_EQ(p.heap().BlocksHeld(), 0u);
}

TEST_F(Loaders, AircraftPicturesAreTwentyWideAndTwentyFourRows) {
  g.Drom.LoadPics(g);
  for (int i = 1; i <= DROMANGLES; ++i) {
    EXPECT_EQ(ColourOf(g.Drom.RPic[i], 20), 150 + i - 1) << i;
    EXPECT_EQ(ColourOf(g.Drom.LPic[i], 20), 200 + i - 1) << i;
  }
  std::memset(p.ScreenMemory(), 0, PAGESIZE);
  ShowImageRLE(g, g.Drom.LPic[32], 20, 20, 0, 0);
  // Height 20 is passed, yet row 23 is drawn: the codes decide where drawing ends, not the height.
  EXPECT_EQ(p.ScreenMemory()[23 * 320 + 19], 231);  // the last of 24 full rows
  EXPECT_EQ(p.ScreenMemory()[24 * 320 + 1], 231);   // the second tail byte
  g.Drom.FreePics(g);
  EXPECT_EQ(p.heap().BlocksHeld(), 0u);
}

// With the first left file gone, only RPic[1] is filled. Had all right pictures been loaded before
// the left ones, RPic[2] would be set too.
TEST_F(Loaders, AircraftSetsAlternateRightThenLeft) {
  std::remove("Lqav32.pic");
  EXPECT_THROW(g.Drom.LoadPics(g), ProgramExit);
  EXPECT_NE(g.Drom.RPic[1], nullptr);
  EXPECT_EQ(g.Drom.RPic[2], nullptr);
  EXPECT_EQ(p.Output(), "Program aborted: Can't find picture file: Lqav32.pic\n");
}

struct MissingCase {
  std::vector<const char*> removed;
  const char* reported;
  int loadedBefore;  // building pictures loaded before the stop
};

// GoogleTest finds this by argument lookup, so it must stay in the namespace of MissingCase.
void PrintTo(const MissingCase& c, std::ostream* os) { *os << "reports " << c.reported; }

class MissingBuildingFile : public Loaders, public ::testing::WithParamInterface<MissingCase> {};

TEST_P(MissingBuildingFile, FirstMissingInLoadOrderIsReported) {
  for (const char* f : GetParam().removed) std::remove(f);
  try {
    LoadBuildPics(g);
    FAIL() << "loading went through";
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.code(), 1);
  }
  EXPECT_EQ(p.Output(),
            std::string("Program aborted: Can't find picture file: ") + GetParam().reported + "\n");
  int loaded = 0;
  for (auto pic : g.BuildingPics[static_cast<int>(tTeam::Red)]) loaded += pic != nullptr;
  EXPECT_EQ(loaded, GetParam().loadedBefore);
}

// The load order is dead1, tdead1, fact4, petrol3, tank5, hangar2. Three pairs list the later file
// first, so the order of removal cannot explain the report.
INSTANTIATE_TEST_SUITE_P(
    Pictures, MissingBuildingFile,
    ::testing::Values(MissingCase{{"dead1.pic", "hangar2.pic"}, "dead1.pic", 0},
                      MissingCase{{"tdead1.pic", "fact4.pic"}, "tdead1.pic", 1},
                      MissingCase{{"petrol3.pic", "fact4.pic"}, "fact4.pic", 2},
                      MissingCase{{"tank5.pic", "petrol3.pic"}, "petrol3.pic", 3},
                      MissingCase{{"hangar2.pic", "tank5.pic"}, "tank5.pic", 4},
                      MissingCase{{"hangar2.pic"}, "hangar2.pic", 5}));

TEST_F(Loaders, MissingBombFile) {
  std::remove("bomb32.pic");
  EXPECT_THROW(LoadBombPics(g), ProgramExit);
  EXPECT_EQ(p.Output(), "Program aborted: Can't find picture file: bomb32.pic\n");
}

// Records 0 to 30 fill handles 1 to 31; the read of record 31 fails before handle 32 is set.
TEST_F(Loaders, BombFileWithoutItsLastRecordIsReadPastEnd) {
  testdata::WriteGamePicture(dir.path(), testdata::GamePictureNamed("bomb32.pic"), 31,
                             worldtest::SquarePixel);
  try {
    LoadBombPics(g);
    FAIL() << "31 records were taken for 32";
  } catch (const RunError& e) {
    EXPECT_EQ(e.code(), kReadPastEnd);
    EXPECT_NE(RunErrorLine(e).find("bomb32.pic"), std::string::npos);
  }
  EXPECT_EQ(g.BombPics[32], nullptr);
  EXPECT_NE(g.BombPics[31], nullptr);
}

}  // namespace
}  // namespace qav
