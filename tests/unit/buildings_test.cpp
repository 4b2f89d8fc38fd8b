// Buildings: placing one and the whole level, the target area, destruction, and drawing.
#include "buildings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "landscape.h"
#include "main.h"
#include "pictures.h"
#include "platform_headless.h"
#include "test_data.h"
#include "vga.h"
#include "world_pieces.h"
#include "world_test_support.h"

namespace qav {
namespace {

using K = tBuildingKind;
using testdata::BlankPage;
using testdata::PageWithSquare;

// A building slot filled with values no operation here would write.
void Scribble(tBuilding& b, int seed) {
  // The seed shifts the four position fields, so slots filled with different seeds differ and a
  // copy from one slot to another would show.
  b.MapX = -123456 - seed;
  b.Mapy = -654321 - seed;
  b.ScreenX = static_cast<int16_t>(-7 - seed);
  b.Screeny = static_cast<int16_t>(-8 - seed);
  b.Width = 3;
  b.Height = 4;
  b.Health = -9;
  // A kind and an owner that InitBuildings does not place, so a slot where either was left unset
  // stands out.
  b.Kind = K::TRubble;
  b.Owner = tTeam::Blue;
  b.LastShot = 999999;
  b.ShootRate = 55;
  b.ShootSpeed = 66;
}

// Compares field by field, so a failure names the field. A field added to tBuilding has to be
// added here as well, or its changes go unseen.
void ExpectSame(const tBuilding& a, const tBuilding& b) {
  EXPECT_EQ(a.MapX, b.MapX);
  EXPECT_EQ(a.Mapy, b.Mapy);
  EXPECT_EQ(a.ScreenX, b.ScreenX);
  EXPECT_EQ(a.Screeny, b.Screeny);
  EXPECT_EQ(a.Width, b.Width);
  EXPECT_EQ(a.Height, b.Height);
  EXPECT_EQ(a.Health, b.Health);
  EXPECT_EQ(a.Kind, b.Kind);
  EXPECT_EQ(a.Owner, b.Owner);
  EXPECT_EQ(a.LastShot, b.LastShot);
  EXPECT_EQ(a.ShootRate, b.ShootRate);
  EXPECT_EQ(a.ShootSpeed, b.ShootSpeed);
}

class BuildingGround : public ::testing::Test {
 protected:
  void SetUp() override {
    InitVideo(g);
    g.Screen.Width = 320;
    g.Screen.Height = 200;
    // A fresh table holds row 199 in every column, which TheSecondPlacingReplacesTheFirst relies
    // on for its first placing.
    AllocHeightTable(g);
  }
  void TearDown() override {
    // The table has to go before the check below, which demands that no heap block is left. A test
    // that allocates more has to free it itself.
    FreeHeightTable(g);
    EXPECT_EQ(p.heap().BlocksHeld(), 0u);
  }

  HeadlessPlatform p;
  Game g{p};
};

// ---------------------------------------------------------------- one building

TEST_F(BuildingGround, InitSeatsTheBottomOnTheGroundUnderTheLeftColumn) {
  // Init takes the ground row of column MapX / 100 and puts the roof Height rows above it: row 150
  // gives (150 - 16) * 100 = 13400. The part of MapX below 100 is dropped for the column but kept
  // in the field.
  struct Case {
    int32_t mapX;
    K kind;
    tTeam owner;
    int32_t mapY;
  };
  // Left column 100 at row 150, its middle column 108 at row 140; column 0 at 60.
  g.HeightTable[100] = 150;
  // Higher ground under the middle of the building: seating by that column would give 12400
  // instead of 13400.
  g.HeightTable[108] = 140;
  g.HeightTable[101] = 145;
  g.HeightTable[0] = 60;
  const Case cases[] = {
      {10000, K::Tank, tTeam::Red, (150 - 16) * 100},
      {10099, K::Hangar, tTeam::Red, (150 - 16) * 100},  // still column 100
      {10100, K::Factory, tTeam::Red, (145 - 16) * 100},
      {0, K::Petrol, tTeam::Blue, (60 - 16) * 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "MapX " << c.mapX);
    tBuilding b;
    // Starts from wrong values in every field, so each check below proves that Init wrote the
    // field and did not just find it right.
    Scribble(b, 1);
    b.Init(g, c.mapX, c.kind, c.owner);
    EXPECT_EQ(b.MapX, c.mapX);
    EXPECT_EQ(b.Mapy, c.mapY);
    EXPECT_EQ(b.Width, 16);
    EXPECT_EQ(b.Height, 16);
    EXPECT_EQ(b.Health, 1);
    EXPECT_EQ(b.Kind, c.kind);
    EXPECT_EQ(b.Owner, c.owner);
    EXPECT_EQ(b.LastShot, 0);
    EXPECT_EQ(b.ShootRate, 8);
    EXPECT_EQ(b.ShootSpeed, 300);
  }
}

// ---------------------------------------------------------------- the level

struct Placed {
  // The expected position and kind of one building; the height is worked out from the ground in
  // the test.
  int32_t mapX;
  K kind;
};

// In slot order, but counted from 0 while the slots count from 1: slot 8, the first petrol store,
// is kLevel[7].
const Placed kLevel[20] = {
    {700, K::Factory},   {10000, K::Tank},     {22500, K::Factory},  {35400, K::Factory},
    {50000, K::Tank},    {62200, K::Hangar},   {74900, K::Factory},  {102500, K::Petrol},
    {105500, K::Hangar}, {125600, K::Tank},    {136500, K::Tank},    {156500, K::Hangar},
    {159500, K::Petrol}, {183900, K::Factory}, {197500, K::Factory}, {209400, K::Tank},
    {220600, K::Tank},   {236400, K::Hangar},  {249300, K::Hangar},  {257800, K::Factory},
};

// Ground rows that differ from column to column, so the left column shows.
uint8_t RollingGround(int column) { return static_cast<uint8_t>(100 + column % 53); }

TEST_F(BuildingGround, InitBuildingsPlacesTheTwentyOfTheLevel) {
  // The rows run from 100 to 152 and repeat every 53 columns. Slot 2 at MapX 10000 is in column
  // 100, where 100 % 53 = 47 gives row 147 and so Mapy (147 - 16) * 100 = 13100.
  for (int c = 0; c < WORLDWIDTH; ++c) g.HeightTable[c] = RollingGround(c);
  for (int i = 0; i <= MAXBUILDING; ++i) Scribble(g.Building[i], i);
  // Copied after the scribbling and before the call, to compare the slots that the level does not
  // use.
  std::vector<tBuilding> before(g.Building.begin(), g.Building.end());

  InitBuildings(g);

  EXPECT_EQ(g.UsedBuildings, 20);
  for (int slot = 1; slot <= 20; ++slot) {
    SCOPED_TRACE(::testing::Message() << "slot " << slot);
    const tBuilding& b = g.Building[slot];
    const Placed& want = kLevel[slot - 1];
    EXPECT_EQ(b.MapX, want.mapX);
    EXPECT_EQ(b.Kind, want.kind);
    EXPECT_EQ(b.Mapy, (RollingGround(want.mapX / 100) - 16) * 100);
    EXPECT_EQ(b.Owner, tTeam::Red);
    EXPECT_EQ(b.Health, 1);
    EXPECT_EQ(b.Width, 16);
    EXPECT_EQ(b.Height, 16);
    EXPECT_EQ(b.LastShot, 0);
    EXPECT_EQ(b.ShootRate, 8);
    EXPECT_EQ(b.ShootSpeed, 300);
  }
  // Slot 0 lies below the first building and the others above the last; InitBuildings has to leave
  // the scribbled values in all of them.
  for (int slot : {0, 21, 22, 23, 24, 25}) {
    SCOPED_TRACE(::testing::Message() << "untouched slot " << slot);
    ExpectSame(g.Building[slot], before[slot]);
  }
}

TEST_F(BuildingGround, TheSecondPlacingReplacesTheFirst) {
  // Start-up places the buildings on the flat table first, then on the loaded ground.
  InitBuildings(g);
  EXPECT_EQ(g.Building[8].Mapy, (199 - 16) * 100);
  // Leaves traces of a game in progress, to show that the second call rewrites the slots and the
  // count.
  g.Building[8].Kind = K::Rubble;
  g.Building[8].LastShot = 500;
  g.UsedBuildings = 3;
  for (int c = 0; c < WORLDWIDTH; ++c) g.HeightTable[c] = RollingGround(c);

  InitBuildings(g);

  // Set to 20 outright, not added to the 3 that was there.
  EXPECT_EQ(g.UsedBuildings, 20);
  EXPECT_EQ(g.Building[8].Kind, K::Petrol);
  EXPECT_EQ(g.Building[8].LastShot, 0);
  for (int slot = 1; slot <= 20; ++slot)
    EXPECT_EQ(g.Building[slot].Mapy, (RollingGround(kLevel[slot - 1].mapX / 100) - 16) * 100)
        << "slot " << slot;
}

// ---------------------------------------------------------------- the target area

TEST(BuildingHitArea, HasNoBottomEdge) {
  // The area covers MapX to MapX + 1599 and everything from Mapy down: x 11599 hits and 11600
  // misses, while y 11999 is just above the roof. With no lower limit, a projectile already under
  // the ground below the building still counts.
  struct Case {
    int32_t x, y;
    bool hit;
  };
  const Case cases[] = {
      {10000, 12000, true}, {11599, 12000, true},  {11600, 12000, false},     {9999, 15000, false},
      {10500, 30000, true}, {10500, 11999, false}, {10500, 2000000000, true}, {11599, 13599, true},
      {10000, 13600, true}, {9999, 11999, false},  {-10500, 12000, false},
  };
  for (K kind : {K::Hangar, K::Rubble}) {  // rubble keeps its area; the hit test asks IsDead
    tBuilding b;
    testdata::StandBuilding(b, 10000, 12000, kind);
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message()
                   << "(" << c.x << ", " << c.y << ") kind " << static_cast<int>(kind));
      EXPECT_EQ(b.IsAHit(c.x, c.y), c.hit);
    }
  }
}

// ---------------------------------------------------------------- destruction

TEST(BuildingState, IsDeadForRubbleAndForNoHealth) {
  // Either condition is enough: rubble is dead even with health 1, and a standing kind is dead at
  // health 0 or below.
  struct Case {
    K kind;
    int16_t health;
    bool dead;
  };
  const Case cases[] = {
      {K::Hangar, 1, false},     {K::Petrol, 1, false},     {K::Tank, 1, false},
      {K::Factory, 1, false},    {K::Rubble, 1, true},      {K::TRubble, 1, true},
      {K::Hangar, 0, true},      {K::Factory, -5, true},    {K::Tank, 2, false},
      {K::Petrol, 32767, false}, {K::Hangar, -32768, true}, {K::Rubble, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "kind " << static_cast<int>(c.kind) << " health " << c.health);
    tBuilding b;
    b.Kind = c.kind;
    b.Health = c.health;
    EXPECT_EQ(b.IsDead(), c.dead);
  }
}

TEST(BuildingState, BlowupLeavesTankRubbleOrRubbleAndNothingElseChanges) {
  // Blowup changes the kind alone. Health stays at 1, so afterwards IsDead answers true because of
  // the rubble kind.
  struct Case {
    K before, after;
  };
  const Case cases[] = {{K::Tank, K::TRubble},
                        {K::Hangar, K::Rubble},
                        {K::Petrol, K::Rubble},
                        {K::Factory, K::Rubble}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "kind " << static_cast<int>(c.before));
    tBuilding b;
    Scribble(b, 4);
    // Scribble leaves a negative health and the kind TRubble, both of which count as dead, so
    // health and kind are set here to start from a standing building.
    b.Health = 1;
    b.Owner = tTeam::Red;
    b.Kind = c.before;
    // Copied before the call, with just the kind replaced, so ExpectSame catches a change to any
    // other field.
    tBuilding expected = b;
    expected.Kind = c.after;
    ASSERT_FALSE(b.IsDead());
    b.Blowup();
    ExpectSame(b, expected);
    EXPECT_TRUE(b.IsDead());
  }
}

// ---------------------------------------------------------------- drawing

// The six building pictures, each a filled square in its own colour with a transparent first
// column; the frame page as the drawing target.
class BuildingDraw : public ::testing::Test {
 protected:
  static constexpr uint8_t kPage = testdata::kPageBackground;

  void SetUp() override {
    // The files have to be written before LoadBuildPics reads them. Each kind gets a colour of its
    // own, so a wrong picture shows as a wrong colour.
    for (const char* name :
         {"dead1.pic", "tdead1.pic", "fact4.pic", "petrol3.pic", "tank5.pic", "hangar2.pic"}) {
      const auto& pic = testdata::GamePictureNamed(name);
      testdata::WriteGamePicture(dir.path(), pic, pic.records, worldtest::SquarePixel);
    }
    InitVideo(g);
    g.Screen.Width = 320;
    g.Screen.Height = 200;
    g.Screen.Left = 1000;
    LoadBuildPics(g);
    // The page has to be allocated before it is filled and made the drawing target; the tests then
    // read the result straight from it.
    AllocPage(g, g.VPage);
    std::memset(g.VPage, kPage, PAGESIZE);
    TargetPage(g);
  }
  void TearDown() override {
    // Has to come before FreeBuildPics, or a handle shared by both rows could be freed twice.
    g.BuildingPics[static_cast<int>(tTeam::Blue)] = {};  // borrowed handles, freed with the Red row
    FreePage(g, g.VPage);
    FreeBuildPics(g);
    EXPECT_EQ(p.heap().BlocksHeld(), 0u);
  }

  // Sets the position directly and does not go through Init, which would read a height table that
  // this fixture does not allocate.
  static tBuilding At(int32_t mapX, int32_t mapY, K kind, tTeam owner = tTeam::Red) {
    tBuilding b;
    return testdata::StandBuilding(b, mapX, mapY, kind, 1, owner);
  }
  // Returns a copy of the whole page, so a comparison also finds stray pixels far from the
  // building.
  std::vector<uint8_t> Page() const { return std::vector<uint8_t>(g.VPage, g.VPage + PAGESIZE); }

  // Declared first and so destroyed last: the folder outlives the game that loaded its pictures.
  testdata::ScratchFolder dir;
  HeadlessPlatform p;
  Game g{p};
};

TEST_F(BuildingDraw, WholeOrNotAtAll) {
  // Screen.Left is 1000.
  for (const worldtest::WholePictureCase& c : worldtest::kWholePictureCases) {
    SCOPED_TRACE(::testing::Message() << "MapX " << c.mapX << " Mapy " << c.mapY);
    // Wiped for each case, or the square from an earlier one would still be on the page.
    std::memset(g.VPage, kPage, PAGESIZE);
    tBuilding b = At(c.mapX, c.mapY, K::Hangar);
    b.Draw(g);
    // The screen position is written even when the building is not drawn, so it is checked in
    // every case.
    EXPECT_EQ(b.ScreenX, c.screenX);
    EXPECT_EQ(b.Screeny, c.screenY);
    const std::vector<uint8_t> expected =
        c.drawn ? PageWithSquare(c.screenX, c.screenY, 118) : BlankPage();
    EXPECT_TRUE(Page() == expected);
  }
}

TEST_F(BuildingDraw, ThePictureOfItsOwnerAndKind) {
  // The colours are three apart, from 103 for Rubble to 118 for Hangar, and the later tests use
  // them to tell which picture was drawn.
  struct Case {
    K kind;
    uint8_t colour;  // of record 0 of the kind's picture file
  };
  const Case cases[] = {{K::Rubble, 103}, {K::TRubble, 106}, {K::Factory, 109},
                        {K::Petrol, 112}, {K::Tank, 115},    {K::Hangar, 118}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "kind " << static_cast<int>(c.kind));
    std::memset(g.VPage, kPage, PAGESIZE);
    // World column 1100 with Left 1000 gives window column 100, and Mapy 9000 gives row 90, where
    // the square is expected.
    tBuilding b = At(110000, 9000, c.kind);
    b.Draw(g);
    EXPECT_TRUE(Page() == PageWithSquare(100, 90, c.colour));
  }
}

TEST_F(BuildingDraw, DestroyedBuildingsShowTheirRubble) {
  // A tank has to show the TRubble colour 106, the other three kinds the Rubble colour 103.
  struct Case {
    K kind;
    uint8_t rubbleColour;
  };
  const Case cases[] = {{K::Tank, 106}, {K::Hangar, 103}, {K::Factory, 103}, {K::Petrol, 103}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "kind " << static_cast<int>(c.kind));
    std::memset(g.VPage, kPage, PAGESIZE);
    // Column 1050 - 1000 = 50 and row 12000 / 100 = 120.
    tBuilding b = At(105000, 12000, c.kind);
    b.Blowup();
    b.Draw(g);
    EXPECT_TRUE(Page() == PageWithSquare(50, 120, c.rubbleColour));
  }
}

TEST_F(BuildingDraw, TheOwnersRowOfPictures) {
  // The Blue row is empty in the game: a Blue building draws nothing.
  tBuilding blue = At(110000, 9000, K::Hangar, tTeam::Blue);
  blue.Draw(g);
  EXPECT_TRUE(Page() == BlankPage());
  // Given a Blue picture, the Blue building shows it and the Red one keeps its own.
  auto& red = g.BuildingPics[static_cast<int>(tTeam::Red)];
  // The Blue hangar borrows the Red factory's picture. Its colour 109 differs from the Red
  // hangar's 118, so the two rows cannot be mistaken for each other.
  g.BuildingPics[static_cast<int>(tTeam::Blue)][static_cast<int>(K::Hangar)] =
      red[static_cast<int>(K::Factory)];
  blue.Draw(g);
  EXPECT_TRUE(Page() == PageWithSquare(100, 90, 109));
  // The Red hangar is drawn at the same place, so the page is cleared first to judge its square
  // alone.
  std::memset(g.VPage, kPage, PAGESIZE);
  tBuilding redHangar = At(110000, 9000, K::Hangar);
  redHangar.Draw(g);
  EXPECT_TRUE(Page() == PageWithSquare(100, 90, 118));
}

}  // namespace
}  // namespace qav
