// Bombs in flight: drag, gravity, the picture that points along the flight, leaving the world,
// striking the ground, a building or the aircraft; and the picture each one draws.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "main.h"
#include "pictures.h"
#include "projectile_test_support.h"
#include "projectiles.h"
#include "test_data.h"
#include "vga.h"
#include "world_pieces.h"
#include "world_test_support.h"

namespace qav {
namespace {

using projtest::kFlatGround;
using projtest::ProjectileWorld;
using testdata::BlankPage;
using testdata::PageWithSquare;
using worldtest::ExpectedPieces;
using worldtest::Piece;
using worldtest::RefRandom;

// Crater depth by distance -5..5 from its centre column.
constexpr int kDepth[] = {0, 3, 4, 5, 5, 5, 5, 5, 4, 3, 0};

// A test fills a slot with Release, lets the bomb move or draw, and compares the game with values
// worked out beside it. Several cases often share one fixture, so each case first puts back what
// the one before may have changed: ground, bullet slots, BopCount, buildings or the aircraft.
class BombWorld : public ProjectileWorld {
 protected:
  // A bomb as the aircraft releases it: Width and Height stay 16 from Init.
  tBomb& Release(int slot, int32_t mapX, int32_t mapY, int32_t xs, int32_t ys) {
    tBomb& b = g.Bomb[slot];
    b.Used = true;
    b.Owner = tProjOwner::Player;
    // Angle 1 selects the first picture. The screen place is not written here, so a test that
    // checks it has to preset it.
    b.Angle = 1;
    b.MapX = mapX;
    b.Mapy = mapY;
    b.XSpeed = xs;
    b.YSpeed = ys;
    return b;
  }
  // The height table after a crater centred on column `sx`, cut at the world's edges.
  std::vector<uint8_t> HeightsWithCrater(int sx) const {
    // Copies the heights as they are now, so call it before the bomb moves; afterwards the crater
    // would be counted twice.
    std::vector<uint8_t> h = Heights();
    for (int dx = -5; dx <= 5; ++dx) {
      const int col = sx + dx;
      // Rows count downward, so adding the depth lowers the ground: 150 becomes 155 at the centre.
      // The check keeps the index inside the table when the crater lies near an edge.
      if (col >= 0 && col < WORLDWIDTH) h[col] = static_cast<uint8_t>(h[col] + kDepth[dx + 5]);
    }
    return h;
  }
};

// ---------------------------------------------------------------- flight

using BombFlight = BombWorld;

TEST_F(BombFlight, DragSlowsTheHorizontalSpeedTowardTwentyFour) {
  struct Case {
    int32_t xs;
    std::vector<int32_t> after;  // XSpeed after each move
  };
  const Case cases[] = {
      {25, {24, 24, 24}},
      {-25, {-24, -24}},
      {100, {98, 96}},
      {700, {686, 672, 659}},
      {-700, {-686, -672, -659}},
      {125, {122}},  // 122.5: to the even one
      {24, {24}},
      {-24, {-24}},
      {1, {1}},
      {0, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "XSpeed " << c.xs);
    tBomb& b = Release(4, 100000, 5000, c.xs, 0);
    // These follow the flight beside the bomb and are not read back from it, so an early error
    // cannot hide in a later move. From 700 the x goes 100700, 101386, 102058, while y goes 5000,
    // 5006, 5018.
    int32_t x = 100000, y = 5000, xs = c.xs, ys = 0;
    for (int32_t expected : c.after) {
      // The bomb moves by the speeds it had before the move.
      x += xs;
      y += ys;
      b.Move(g);
      xs = expected;
      // Added after y has moved, so a bomb released level does not fall in its first move. The
      // next test has the 6 written into its numbers and fails if GRAVITY changes, while this one
      // follows it.
      ys += GRAVITY;
      ASSERT_TRUE(b.Used);
      EXPECT_EQ(b.XSpeed, expected);
      EXPECT_EQ(b.YSpeed, ys);
      EXPECT_EQ(b.MapX, x);
      EXPECT_EQ(b.Mapy, y);
    }
  }
}

// The fall uses the speed from before the move. At 994 the bomb ends at 8994 with its lowest row
// at 89 + 15 = 104, so even the fastest case stays clear of the ground at 150.
TEST_F(BombFlight, GravityAddsSixToTheFallAndDragLeavesIt) {
  struct Case {
    int32_t xs, ys, ysAfter;
  };
  const Case cases[] = {{0, -10, -4},  {0, 0, 6},        {0, -6, 0},
                        {0, 100, 106}, {300, 994, 1000}, {-300, -500, -494}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "speeds " << c.xs << ", " << c.ys);
    tBomb& b = Release(1, 100000, 8000, c.xs, c.ys);
    b.Move(g);
    EXPECT_EQ(b.YSpeed, c.ysAfter);
    EXPECT_EQ(b.Mapy, 8000 + c.ys);
  }
}

// With some horizontal speed the number is 1 plus the nearest step of 11.25 degrees, clockwise
// from right: (-100, 100) is 135 degrees, 12 steps, picture 13. Without any, the numbers are
// fixed: 10 when falling, 26 otherwise. The start speeds are picked to come out round: -102
// becomes -100 and 94 becomes 100.
TEST_F(BombFlight, ThePicturePointsAlongTheSpeedsAfterDragAndGravity) {
  struct Case {
    int32_t xs, ys;            // before the move
    int32_t xsAfter, ysAfter;  // after drag and gravity
    int16_t angle;
  };
  const Case cases[] = {
      {0, 4, 0, 10, 10},           // falling straight: picture 10
      {0, -6, 0, 0, 26},           // hanging still: 26
      {0, -16, 0, -10, 26},        // rising straight
      {-102, 94, -100, 100, 13},   // left and down
      {102, -106, 100, -100, 29},  // right and up
      {-102, -6, -100, 0, 17},     // left
      {102, -6, 100, 0, 1},        // right
      {700, 0, 686, 6, 1},         // as released in level flight
      {102, -26, 100, -20, 32},    // one step up from right: 0 becomes 32
      {-102, -26, -100, -20, 18},  // one step up from left
      {102, 94, 100, 100, 5},      // right and down
      {10, 994, 10, 1000, 9},      // nearly straight down with some horizontal speed
      {-10, 994, -10, 1000, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "after the move " << c.xsAfter << ", " << c.ysAfter);
    tBomb& b = Release(2, 100000, 5000, c.xs, c.ys);
    // 0 is no picture number, so a Move that left Angle unwritten would show.
    b.Angle = 0;
    b.Move(g);
    ASSERT_TRUE(b.Used);
    EXPECT_EQ(b.XSpeed, c.xsAfter);
    EXPECT_EQ(b.YSpeed, c.ysAfter);
    EXPECT_EQ(b.Angle, c.angle);
  }
}

TEST_F(BombFlight, AFreeSlotStaysAsItIs) {
  tBomb& b = Release(3, 50000, 13500, 700, 0);  // would strike the ground
  b.Angle = 7;
  b.Used = false;
  // An explosion draws random numbers, so an unchanged seed shows that none was worked out for the
  // free slot.
  const uint32_t seed = g.RandSeed = 8;
  b.Move(g);
  EXPECT_EQ(b.MapX, 50000);
  EXPECT_EQ(b.Mapy, 13500);
  EXPECT_EQ(b.XSpeed, 700);
  EXPECT_EQ(b.YSpeed, 0);
  EXPECT_EQ(b.Angle, 7);
  EXPECT_EQ(g.RandSeed, seed);
  EXPECT_EQ(UsedBullets(), 0);
}

// ---------------------------------------------------------------- leaving the world

using BombLeavesWorld = BombWorld;

// The limits apply to the corner in hundredths, not in whole pixels: -99 / 100 is 0 in C++, so a
// check of the row or column would let that bomb fly on. On the right, 259900 is column 2599 and
// out, while 259899 is column 2598 and still in.
TEST_F(BombLeavesWorld, AboveTheTopOrPastTheSidesItVanishes) {
  struct Case {
    const char* name;
    int32_t x, y, xs, ys;
    int32_t endX, endY;
    bool vanishes;
  };
  const Case cases[] = {
      {"to Mapy -1", 100000, 99, 0, -100, 100000, -1, true},
      {"to Mapy -99, still row 0", 100000, 1, 0, -100, 100000, -99, true},
      {"to Mapy 0", 100000, 100, 0, -100, 100000, 0, false},
      {"far above", 100000, -3000, 50, -200, 100050, -3200, true},
      {"to MapX -1, low enough to strike the ground", 99, 14000, -100, 0, -1, 14000, true},
      {"to MapX -99, still column 0", 1, 5000, -100, 0, -99, 5000, true},
      {"to MapX 0", 100, 5000, -100, 0, 0, 5000, false},
      {"to column 2599, low enough to strike the ground", 259800, 14000, 100, 0, 259900, 14000,
       true},
      {"to column 2598", 259799, 5000, 100, 0, 259899, 5000, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetGround(0, WORLDWIDTH - 1, kFlatGround);
    g.BopCount = 0;
    d.ControlState = tControlState::Control;
    g.UsedBuildings = 0;
    d.MapX = 200000;
    d.Mapy = 2000;
    if (c.vanishes) {
      // A standing building and the aircraft at its centre: a hit test would find both.
      const int32_t cx = c.endX + 800, cy = c.endY + 800;
      g.UsedBuildings = 1;
      // The centre of a 16 x 16 picture is 800 from its corner, so the building stands exactly
      // where the bomb ends.
      Stand(1, cx - 800, cy - 800, tBuildingKind::Hangar);
      AircraftAround(cx, cy);
    }
    const std::vector<uint8_t> heights = Heights();
    tBomb& b = Release(6, c.x, c.y, c.xs, c.ys);
    g.RandSeed = 1001;
    // A second generator with the same seed: the two seeds agree at the end only if Move took the
    // expected draws.
    RefRandom r{1001};
    if (c.vanishes) r(28);  // the colour band, drawn also when nothing flies

    EXPECT_NO_THROW(b.Move(g));

    EXPECT_EQ(b.Used, !c.vanishes);
    EXPECT_EQ(b.MapX, c.endX);
    EXPECT_EQ(b.Mapy, c.endY);
    EXPECT_EQ(g.RandSeed, r.seed) << "one draw when it vanishes, none when it flies on";
    EXPECT_EQ(UsedBullets(), 0) << "no pieces";
    EXPECT_TRUE(Heights() == heights) << "no crater";
    if (c.vanishes) {
      EXPECT_EQ(g.Building[1].Kind, tBuildingKind::Hangar) << "no hit test";
    }
    EXPECT_EQ(d.ControlState, tControlState::Control);
    EXPECT_EQ(g.BopCount, 0u);
  }
}

// ---------------------------------------------------------------- the ground

using BombGround = BombWorld;

// The lowest row is Mapy / 100 + 15 and the centre column MapX / 100 + 8, with fractions dropped:
// 13599 still gives row 150, 13499 gives 149. Touching the ground row is enough for a strike.
TEST_F(BombGround, StrikesWhenItsLowestRowReachesTheGroundUnderItsCentre) {
  struct Case {
    const char* name;
    int32_t x, y;
    std::vector<std::pair<int, int>> ground;  // column, row; every other column holds row 190
    std::vector<std::pair<int, int>> water;
    bool strikes;
  };
  // MapX 50000..50099: columns 500..515, centre column 508.
  const Case cases[] = {
      {"lowest row 150 on ground 150", 50000, 13500, {{508, 150}}, {}, true},
      {"lowest row 150 from Mapy 13599", 50000, 13599, {{508, 150}}, {}, true},
      {"lowest row 149 from Mapy 13499", 50000, 13499, {{508, 150}}, {}, false},
      {"lowest row 151", 50000, 13600, {{508, 150}}, {}, true},
      {"MapX 50099 has centre column 508", 50099, 13500, {{508, 150}}, {}, true},
      {"MapX 50100 has centre column 509", 50100, 13500, {{508, 150}}, {}, false},
      {"the ground under the left column plays no part", 50000, 13500, {{500, 100}}, {}, false},
      {"nor under the right column", 50000, 13500, {{515, 100}, {509, 100}}, {}, false},
      {"nor the water above the land", 50000, 12000, {{508, 150}}, {{508, 100}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Row 190 is below every bomb of these cases, so only the columns a case sets itself can cause
    // a strike.
    SetGround(0, WORLDWIDTH - 1, 190);
    std::memset(g.WaterTable, 199, WORLDWIDTH);
    for (const auto& [col, row] : c.ground) HeightAt(g, col) = static_cast<uint8_t>(row);
    for (const auto& [col, row] : c.water) g.WaterTable[col] = static_cast<uint8_t>(row);
    for (int i = 1; i <= MAXBULLET; ++i) g.Bullet[i].Init();
    const std::vector<uint8_t> heights = Heights();
    const std::vector<uint8_t> withCrater = HeightsWithCrater(c.x / 100 + 8);
    tBomb& b = Release(1, c.x, c.y, 0, 0);  // stays where it is for this move
    g.RandSeed = 65;
    RefRandom r{65};
    // ExpectedPieces advances r by the draws of the whole explosion. Without a strike r stays at
    // 65, so the seed check below then demands no draw at all.
    const std::vector<Piece> expected =
        c.strikes ? ExpectedPieces(r, 23, 333) : std::vector<Piece>{};

    b.Move(g);

    EXPECT_EQ(b.Used, !c.strikes);
    EXPECT_EQ(g.RandSeed, r.seed);
    EXPECT_TRUE(Heights() == (c.strikes ? withCrater : heights));
    EXPECT_EQ(UsedBullets(), static_cast<int>(expected.size()));
    // The pieces start at the bomb's left edge, 10 pixels below its top: (50000, 13500) gives
    // (50000, 14500).
    if (c.strikes) ExpectPieces(Slots(1, 23), expected, c.x, c.y + 1000);
  }
}

TEST_F(BombGround, AStrikeInsideABuildingOrTheAircraftExplodesTwice) {
  struct Case {
    const char* name;
    bool building;
    tBuildingKind kind;
    bool aircraft;
    int pieces, force;  // of the second explosion
  };
  const Case cases[] = {
      {"hangar", true, tBuildingKind::Hangar, false, 70, 1000},
      {"petrol store", true, tBuildingKind::Petrol, false, 420, 4000},
      {"the aircraft", false, tBuildingKind::Hangar, true, 70, 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetGround(0, WORLDWIDTH - 1, kFlatGround);
    for (int i = 1; i <= MAXBULLET; ++i) g.Bullet[i].Init();
    g.BopCount = 0;
    d.ControlState = tControlState::Control;
    d.MapX = 200000;
    d.Mapy = 2000;
    g.UsedBuildings = 0;
    // The centre goes from (50700, 14300) to (50800, 14300); the lowest row is 150, the ground.
    if (c.building) {
      g.UsedBuildings = 1;
      // The building begins at 50750, so the centre misses it at 50700 and meets it at 50800: the
      // hit test has to use the place after the move.
      Stand(1, 50750, 13400, c.kind);  // middle column 515, outside the crater: it stays put
    }
    if (c.aircraft) AircraftAround(50800, 14300);
    const std::vector<uint8_t> withCrater = HeightsWithCrater(508);
    tBomb& b = Release(1, 49900, 13500, 100, 0);
    g.RandSeed = 4321;
    RefRandom r{4321};
    // Both lists draw from r, so their order matters: the ground's 23 pieces come first, then
    // those of whatever was hit. The slots are filled in the same order.
    const std::vector<Piece> first = ExpectedPieces(r, 23, 333);
    const std::vector<Piece> second = ExpectedPieces(r, c.pieces, c.force);

    b.Move(g);

    EXPECT_FALSE(b.Used);
    EXPECT_EQ(g.RandSeed, r.seed) << "two bands and every piece's draws";
    EXPECT_TRUE(Heights() == withCrater) << "one crater";
    EXPECT_EQ(UsedBullets(), 23 + c.pieces);
    ExpectPieces(Slots(1, 23), first, 50000, 14500);
    ExpectPieces(Slots(24, 23 + c.pieces), second, 50000, 14500);
    if (c.building) {
      EXPECT_EQ(g.Building[1].Kind, tBuildingKind::Rubble);
      EXPECT_EQ(g.Building[1].Mapy, 13400);
    }
    EXPECT_EQ(g.BopCount, c.building ? 1u : 0u);
    EXPECT_EQ(d.ControlState, c.aircraft ? tControlState::Dying : tControlState::Control);
  }
}

// A bomb whose corner is still in the world can have its centre past the last column: 259100 / 100
// + 8 is 2599. No height belongs to that column, so the bomb flies on, even with its lowest row at
// 195.
TEST_F(BombGround, PastTheLastColumnThereIsNoGroundToStrike) {
  struct Case {
    const char* name;
    int32_t x, y;
    bool strikes;
  };
  const Case cases[] = {
      {"centre column 2598: the crater is cut at the last column", 259099, 13500, true},
      {"centre column 2599", 259100, 13500, false},
      {"centre column 2606, left edge at column 2598", 259899, 13500, false},
      {"centre column 2606, deep under the ground", 259899, 18000, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetGround(0, WORLDWIDTH - 1, kFlatGround);
    for (int i = 1; i <= MAXBULLET; ++i) g.Bullet[i].Init();
    const std::vector<uint8_t> heights = Heights();
    std::vector<uint8_t> withCrater = heights;
    const int craterDepths[] = {0, 3, 4, 5, 5, 5};  // columns 2593..2598
    // Written out by hand, so that the cut at the edge is checked without HeightsWithCrater. The
    // centre column 2598 goes from 150 to 155.
    for (int i = 0; i < 6; ++i) withCrater[2593 + i] = kFlatGround + craterDepths[i];
    tBomb& b = Release(1, c.x, c.y, 0, 0);
    g.RandSeed = 17;
    RefRandom r{17};
    // Called just for its draws, which bring r.seed to the value that Move must leave.
    if (c.strikes) ExpectedPieces(r, 23, 333);

    EXPECT_NO_THROW(b.Move(g));

    EXPECT_EQ(b.Used, !c.strikes);
    EXPECT_EQ(g.RandSeed, r.seed);
    EXPECT_EQ(UsedBullets(), c.strikes ? 23 : 0);
    EXPECT_TRUE(Heights() == (c.strikes ? withCrater : heights));
  }
}

// ---------------------------------------------------------------- hits in the air

using BombHit = BombWorld;

// One bomb in the air sets off at most one explosion. Where it meets both the aircraft and a
// petrol store, the store still turns to rubble and counts in BopCount, but the pieces are the
// aircraft's 70 with force 200, not 420 with 4000. Rubble is no target, so the bomb flies on
// without a draw.
TEST_F(BombHit, WhatItsCentreMeetsDecidesTheExplosion) {
  struct Case {
    const char* name;
    bool building;
    tBuildingKind kind, after;
    bool aircraft;
    int pieces, force;  // 0 pieces: no explosion
  };
  using B = tBuildingKind;
  const Case cases[] = {
      {"hangar", true, B::Hangar, B::Rubble, false, 70, 1000},
      {"factory", true, B::Factory, B::Rubble, false, 70, 1000},
      {"tank", true, B::Tank, B::TRubble, false, 70, 1000},
      {"petrol store", true, B::Petrol, B::Rubble, false, 420, 4000},
      {"the aircraft that dropped it", false, B::Hangar, B::Hangar, true, 70, 200},
      {"the aircraft over a petrol store", true, B::Petrol, B::Rubble, true, 70, 200},
      {"rubble", true, B::Rubble, B::Rubble, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int i = 1; i <= MAXBULLET; ++i) g.Bullet[i].Init();
    g.BopCount = 0;
    d.ControlState = tControlState::Control;
    d.MapX = 200000;
    d.Mapy = 2000;
    g.UsedBuildings = 0;
    // The centre stays at (80800, 5800), high above the ground.
    if (c.building) {
      g.UsedBuildings = 1;
      Stand(1, 80000, 5000, c.kind);
    }
    if (c.aircraft) AircraftAround(80800, 5800);
    const std::vector<uint8_t> heights = Heights();
    tBomb& b = Release(2, 80000, 5000, 0, 0);
    g.RandSeed = 555;
    RefRandom r{555};
    const std::vector<Piece> expected =
        c.pieces ? ExpectedPieces(r, c.pieces, c.force) : std::vector<Piece>{};

    b.Move(g);

    EXPECT_EQ(b.Used, c.pieces == 0);
    EXPECT_EQ(g.RandSeed, r.seed);
    EXPECT_EQ(UsedBullets(), c.pieces);
    if (c.pieces) ExpectPieces(Slots(1, c.pieces), expected, 80000, 6000);
    if (c.building) {
      EXPECT_EQ(g.Building[1].Kind, c.after);
    }
    // A changed kind means a building was destroyed. The row with the aircraft alone has Hangar in
    // both fields and so expects 0.
    EXPECT_EQ(g.BopCount, c.kind != c.after ? 1u : 0u);
    EXPECT_EQ(d.ControlState, c.aircraft ? tControlState::Dying : tControlState::Control);
    EXPECT_TRUE(Heights() == heights) << "no crater in the air";
  }
}

// ---------------------------------------------------------------- drawing

// The 32 bomb pictures, record r a square of colour 60 + r with a transparent first column; the
// frame page as the drawing target and the window at world column 1000.
class BombDraw : public BombWorld {
 protected:
  static constexpr uint8_t kPage = testdata::kPageBackground;

  // The picture file has to be written before LoadBombPics reads it. As a member, dir is already
  // the current folder when SetUp starts.
  void SetUp() override {
    BombWorld::SetUp();
    const auto& pic = testdata::GamePictureNamed("bomb32.pic");
    testdata::WriteGamePicture(dir.path(), pic, pic.records, worldtest::SquarePixel);
    LoadBombPics(g);
    g.Screen.Left = 1000;
    AllocPage(g, g.VPage);
    std::memset(g.VPage, kPage, PAGESIZE);
    TargetPage(g);
  }
  void TearDown() override {
    // The page and the pictures were added on top of the base fixture's world, so they are given
    // back before that world is taken down.
    FreePage(g, g.VPage);
    FreeBombPics(g);
    BombWorld::TearDown();
  }
  std::vector<uint8_t> Page() const { return std::vector<uint8_t>(g.VPage, g.VPage + PAGESIZE); }

  testdata::ScratchFolder dir;
};

TEST_F(BombDraw, WholeOrNotAtAll) {
  // Screen.Left is 1000.
  for (const worldtest::WholePictureCase& c : worldtest::kWholePictureCases) {
    SCOPED_TRACE(::testing::Message() << "MapX " << c.mapX << " Mapy " << c.mapY);
    std::memset(g.VPage, kPage, PAGESIZE);
    tBomb& b = Release(5, c.mapX, c.mapY, 0, 0);
    b.ScreenX = b.Screeny = 7;
    b.Draw(g);
    EXPECT_EQ(b.ScreenX, c.screenX) << "written whether drawn or not";
    EXPECT_EQ(b.Screeny, c.screenY);
    // Release leaves Angle at 1, so the first record is drawn, in colour 60. A picture that is not
    // drawn must leave every byte at the background.
    EXPECT_TRUE(Page() == (c.drawn ? PageWithSquare(c.screenX, c.screenY, 60) : BlankPage()));
  }
}

// Angles count from 1 and records from 0, so Angle 32 draws record 31 in colour 91. World column
// 1100 less Screen.Left gives the 100 expected on the screen.
TEST_F(BombDraw, ThePictureOfItsDirection) {
  for (int16_t angle = 1; angle <= BOMBANGLES; ++angle) {
    SCOPED_TRACE(::testing::Message() << "Angle " << angle);
    std::memset(g.VPage, kPage, PAGESIZE);
    tBomb& b = Release(5, 110000, 9000, 0, 0);
    b.Angle = angle;
    b.Draw(g);
    EXPECT_TRUE(Page() == PageWithSquare(100, 90, static_cast<uint8_t>(60 + angle - 1)));
    EXPECT_EQ(b.Angle, angle);
  }
}

// The test before draws a bomb at this very place, so the blank page here can only come from Used
// being false.
TEST_F(BombDraw, AFreeSlotDrawsNothingAndKeepsItsScreenPlace) {
  tBomb& b = Release(5, 110000, 9000, 0, 0);
  b.Used = false;
  b.ScreenX = 11;
  b.Screeny = 22;
  b.Draw(g);
  EXPECT_EQ(b.ScreenX, 11);
  EXPECT_EQ(b.Screeny, 22);
  EXPECT_TRUE(Page() == BlankPage());
}

}  // namespace
}  // namespace qav
