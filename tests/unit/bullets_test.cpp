// Bullets and shrapnel: a frame's move (motion, the world's edges, the ground, age, the window,
// the hit tests and the explosion a destroyed building sets off) and the pixel each one draws.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "main.h"
#include "projectile_test_support.h"
#include "projectiles.h"
#include "vga.h"
#include "world_pieces.h"
#include "world_test_support.h"

namespace qav {
namespace {

using projtest::kFlatGround;
using projtest::ProjectileWorld;
using testdata::BlankPage;
using worldtest::ExpectedPieces;
using worldtest::Piece;
using worldtest::RefRandom;

using K = tBulletKind;

class BulletWorld : public ProjectileWorld {
 protected:
  // Makes slot `slot` live as its creator does: Age, Width and Height stay as the slot holds them.
  tBullet& Fire(int slot, K kind, int32_t mapX, int32_t mapY, int32_t xs, int32_t ys) {
    tBullet& b = g.Bullet[slot];
    b.Used = true;
    b.Kind = kind;
    b.Owner = kind == K::BuildingBull ? tProjOwner::CompBuilding : tProjOwner::Player;
    b.Color = kind == K::BuildingBull ? 13 : 120;
    b.MapX = mapX;
    b.Mapy = mapY;
    b.XSpeed = xs;
    b.YSpeed = ys;
    return b;
  }
  // One frame of the bullets, every slot in order as the frame loop moves them.
  void MoveAllBullets() {
    for (int i = 1; i <= MAXBULLET; ++i) g.Bullet[i].Move(g);
  }
};

// ---------------------------------------------------------------- one move

// One move from (x, y) at (xs, ys) with the slot at `age`; the window at world column `left`.
struct MoveCase {
  const char* name;
  K kind;
  int16_t left;
  int32_t x, y, xs, ys;
  int16_t age;
  int32_t endX, endY, endYs;
  bool lives;
  int16_t endAge;
};

class BulletMoveTable : public BulletWorld {
 protected:
  void Check(const MoveCase& c) {
    g.Screen.Left = c.left;
    g.RandSeed = 4242;
    tBullet& b = g.Bullet[1];
    b.Init();
    b.Age = c.age;
    Fire(1, c.kind, c.x, c.y, c.xs, c.ys);

    EXPECT_NO_THROW(b.Move(g));

    EXPECT_EQ(b.MapX, c.endX);
    EXPECT_EQ(b.Mapy, c.endY);
    EXPECT_EQ(b.XSpeed, c.xs);
    EXPECT_EQ(b.YSpeed, c.endYs);
    EXPECT_EQ(b.Used, c.lives);
    EXPECT_EQ(b.Age, c.endAge);
    EXPECT_EQ(b.Kind, c.kind);
    EXPECT_EQ(g.RandSeed, 4242u);
    EXPECT_EQ(UsedBullets(), c.lives ? 1 : 0);
    EXPECT_EQ(d.ControlState, tControlState::Control);
  }
  static constexpr K P = K::PlaneBull, B = K::BuildingBull, S = K::Shrapnel;
};

// Over flat ground at row 150.
TEST_F(BulletMoveTable, EdgesAgeWindowAndMotion) {
  const MoveCase cases[] = {
      // The top of the world: Mapy 0 and above is out.
      {"up from Mapy 50 by 100 to -50", P, 0, 10000, 50, 0, -100, 0, 10000, -50, -100, false, 0},
      {"up to exactly Mapy 0", P, 0, 10000, 100, 0, -100, 0, 10000, 0, -100, false, 0},
      {"up to Mapy 100, row 1", P, 0, 10000, 200, 0, -100, 0, 10000, 100, -100, true, 1},
      {"up to Mapy 50: inside the world, row 0 of the window", P, 0, 10000, 150, 0, -100, 0, 10000,
       50, -100, false, 0},
      // The sides of the world, with the window placed so that only the world's edge can kill.
      {"right to MapX 259899, column 2598", P, 2400, 259799, 5000, 100, 0, 0, 259899, 5000, 0, true,
       1},
      {"right to MapX 259900, column 2599, still inside the window", P, 2400, 259899, 5000, 1, 0, 0,
       259900, 5000, 0, false, 1},
      {"left to MapX 0, inside the window", P, -10, 100, 5000, -100, 0, 0, 0, 5000, 0, false, 1},
      {"left to MapX 1", P, -10, 101, 5000, -100, 0, 0, 1, 5000, 0, true, 1},
      {"left to MapX -150: no ground column is read", P, -10, 50, 5000, -200, 0, 0, -150, 5000, 0,
       false, 1},
      // The ground: a death inside the window goes on to age the freed slot.
      {"column 40, row 150 over ground 150", P, 0, 4050, 14950, 0, 100, 0, 4050, 15050, 100, true,
       1},
      {"column 40, row 151 under ground 150", P, 0, 4050, 15050, 0, 100, 0, 4050, 15150, 100, false,
       1},
      {"under the ground outside the window", P, 1000, 4050, 15050, 0, 100, 0, 4050, 15150, 100,
       false, 0},
      // The window: column 0 and row 0 count as outside.
      {"window column 0", P, 1000, 100100, 5000, -100, 0, 0, 100000, 5000, 0, false, 0},
      {"window column 1", P, 1000, 100200, 5000, -100, 0, 0, 100100, 5000, 0, true, 1},
      {"window column 319", P, 1000, 131800, 5000, 100, 0, 0, 131900, 5000, 0, true, 1},
      {"window column 320", P, 1000, 131900, 5000, 100, 0, 0, 132000, 5000, 0, false, 0},
      {"window column 320 with MapX 132099", P, 1000, 131999, 5000, 100, 0, 0, 132099, 5000, 0,
       false, 0},
      // Age.
      {"age 70 becomes 71", P, 0, 10000, 5000, 10, 0, 70, 10010, 5000, 0, true, 71},
      {"age 71 ends the life", P, 0, 10000, 5000, 10, 0, 71, 10010, 5000, 0, false, 0},
      {"age 71 under the ground: the ground's death leaves age 1", P, 0, 4050, 15050, 0, 100, 71,
       4050, 15150, 100, false, 1},
      {"age 71 leaving the window", P, 1000, 131900, 5000, 100, 0, 71, 132000, 5000, 0, false, 0},
      // Motion: only shrapnel falls, and it moves by the speed it had before the move.
      {"shrapnel thrown up by 100", S, 0, 10000, 10000, 0, -100, 0, 10000, 9900, -82, true, 1},
      {"shrapnel thrown down", S, 0, 10000, 10000, 30, 50, 0, 10030, 10050, 68, true, 1},
      {"shrapnel under the ground gains speed all the same", S, 0, 4050, 15050, 0, 100, 0, 4050,
       15150, 118, false, 1},
      {"player's bullet flies straight", P, 0, 10000, 10000, 30, -100, 0, 10030, 9900, -100, true,
       1},
      {"building's bullet flies straight", B, 0, 10000, 10000, -450, 7, 5, 9550, 10007, 7, true, 6},
  };
  for (const MoveCase& c : cases) {
    SCOPED_TRACE(c.name);
    Check(c);
  }
}

// Over the land and water of one column; every other column holds flat ground at row 150.
TEST_F(BulletMoveTable, TheLandOfItsOwnColumnAndNotTheWater) {
  struct Case {
    MoveCase move;
    int column, groundRow, waterRow;
  };
  const Case cases[] = {
      {{"MapX 4099 is column 40, over its ground", P, 0, 4000, 12000, 99, 0, 0, 4099, 12000, 0,
        true, 1},
       41,
       100,
       199},
      {{"MapX 4100 is column 41, under its ground", P, 0, 4000, 12000, 100, 0, 0, 4100, 12000, 0,
        false, 1},
       41,
       100,
       199},
      {{"over water, above the land", P, 0, 4050, 11950, 0, 100, 0, 4050, 12050, 100, true, 1},
       40,
       150,
       100},
      {{"building's bullet under water, above the land", B, 0, 4050, 14850, 0, 100, 0, 4050, 14950,
        100, true, 1},
       40,
       150,
       10},
      {{"row 199 over ground 199", P, 0, 4050, 19850, 0, 100, 0, 4050, 19950, 100, true, 1},
       40,
       199,
       199},
      {{"row 200 under ground 199: the ground, then the window", P, 0, 4050, 19950, 0, 100, 0, 4050,
        20050, 100, false, 0},
       40,
       199,
       199},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.move.name);
    SetGround(0, WORLDWIDTH - 1, kFlatGround);
    std::memset(g.WaterTable, 199, WORLDWIDTH);
    HeightAt(g, c.column) = static_cast<uint8_t>(c.groundRow);
    g.WaterTable[c.column] = static_cast<uint8_t>(c.waterRow);
    Check(c.move);
  }
}

using BulletMove = BulletWorld;

TEST_F(BulletMove, AFreeSlotStaysAsItIs) {
  for (K kind : {K::PlaneBull, K::BuildingBull, K::Shrapnel}) {
    SCOPED_TRACE(static_cast<int>(kind));
    tBullet& b = Fire(7, kind, 4050, 15050, 30, 100);  // would strike the ground
    b.Age = 9;
    b.Used = false;
    b.Move(g);
    EXPECT_FALSE(b.Used);
    EXPECT_EQ(b.MapX, 4050);
    EXPECT_EQ(b.Mapy, 15050);
    EXPECT_EQ(b.YSpeed, 100);
    EXPECT_EQ(b.Age, 9);
  }
}

TEST_F(BulletMove, ShrapnelThrownUpFallsBack) {
  // Thrown up at 100: it rises by each move's old speed, and the speed grows by 18 a move.
  struct Step {
    int32_t mapY, ySpeed;
  };
  const Step steps[] = {{9900, -82}, {9818, -64}, {9754, -46}, {9708, -28},
                        {9680, -10}, {9670, 8},   {9678, 26}};
  tBullet& b = Fire(3, K::Shrapnel, 10000, 10000, 0, -100);
  int n = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(::testing::Message() << "after move " << ++n);
    b.Move(g);
    EXPECT_EQ(b.Mapy, s.mapY);
    EXPECT_EQ(b.YSpeed, s.ySpeed);
    EXPECT_EQ(b.Age, n);
    EXPECT_TRUE(b.Used);
  }
}

TEST_F(BulletMove, LifetimeIs72MovesAnd71AfterAGroundDeathInTheWindow) {
  auto flyUntilFreed = [&](tBullet& b) {
    int moves = 0;
    while (b.Used && moves < 1000) {
      b.Move(g);
      ++moves;
    }
    return moves;
  };
  tBullet& b = g.Bullet[1];
  ASSERT_EQ(b.Age, 0);
  Fire(1, K::PlaneBull, 10000, 5000, 10, 0);
  for (int move = 1; move <= 71; ++move) {
    b.Move(g);
    ASSERT_TRUE(b.Used) << "move " << move;
    ASSERT_EQ(b.Age, move);
  }
  b.Move(g);
  EXPECT_FALSE(b.Used) << "move 72 finds age 71";
  EXPECT_EQ(b.Age, 0);

  // A bullet that strikes the ground inside the window leaves its slot at age 1...
  Fire(1, K::PlaneBull, 4050, 15050, 0, 100);
  b.Move(g);
  ASSERT_FALSE(b.Used);
  ASSERT_EQ(b.Age, 1);
  // ...and the next bullet made there, which keeps the slot's age, lives one move less.
  Fire(1, K::PlaneBull, 10000, 5000, 10, 0);
  EXPECT_EQ(flyUntilFreed(b), 71);
  EXPECT_EQ(b.Age, 0);
  // A fresh slot again gives 72.
  Fire(1, K::BuildingBull, 10000, 5000, -10, 0);
  EXPECT_EQ(flyUntilFreed(b), 72);
}

// ---------------------------------------------------------------- hits

class BulletHit : public BulletWorld {
 protected:
  // The explosion a bullet sets off from (mapX, mapY): the carrier slot 5 pixels higher, the
  // pieces 10 pixels below that.
  void ExpectBlastFrom(int carrier, int32_t mapX, int32_t mapY) {
    EXPECT_EQ(g.Bomb[carrier].MapX, mapX);
    EXPECT_EQ(g.Bomb[carrier].Mapy, mapY - 500);
    EXPECT_FALSE(g.Bomb[carrier].Used) << "the carrier slot stays free";
  }
};

TEST_F(BulletHit, ThePlayersBulletInTheGroundUnderABuildingSetsOffItsExplosion) {
  struct Case {
    const char* name;
    tBuildingKind kind, rubble;
    int pieces, force;
  };
  using B = tBuildingKind;
  const Case cases[] = {{"hangar", B::Hangar, B::Rubble, 70, 1000},
                        {"factory", B::Factory, B::Rubble, 70, 1000},
                        {"tank", B::Tank, B::TRubble, 70, 1000},
                        {"petrol store", B::Petrol, B::Rubble, 420, 4000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int i = 1; i <= MAXBULLET; ++i) g.Bullet[i].Init();
    for (int i = 1; i <= MAXBOMB; ++i) g.Bomb[i].Init();
    g.Bomb[1].Used = true;  // the lowest free slot carries the blast
    g.BopCount = 0;
    g.Screen.Left = 200;
    g.UsedBuildings = 2;
    Stand(1, 30000, 13400, c.kind);  // columns 300..315, roof at row 134 on ground 150
    Stand(2, 40000, 13400, B::Hangar);
    // Column 305: from row 150 down into row 151, inside the building's columns.
    tBullet& b = Fire(500, K::PlaneBull, 30550, 15080, 0, 100);
    g.RandSeed = 777;
    RefRandom r{777};
    const std::vector<Piece> expected = ExpectedPieces(r, c.pieces, c.force);

    b.Move(g);

    EXPECT_EQ(g.Building[1].Kind, c.rubble);
    EXPECT_EQ(g.Building[2].Kind, B::Hangar);
    EXPECT_EQ(g.BopCount, 1u);
    EXPECT_FALSE(b.Used);
    EXPECT_EQ(b.Age, 0) << "the last Die sets the age back";
    EXPECT_EQ(b.MapX, 30550);
    EXPECT_EQ(b.Mapy, 15180);
    ExpectBlastFrom(2, 30550, 15180);
    EXPECT_EQ(g.RandSeed, r.seed) << "the band and every piece's draws, nothing more";
    EXPECT_EQ(UsedBullets(), c.pieces);
    ExpectPieces(Slots(1, c.pieces), expected, 30550, 15180 + 500);
    EXPECT_TRUE(g.Bomb[1].Used);
    EXPECT_EQ(g.Bomb[1].MapX, 0);
  }
}

TEST_F(BulletHit, ABulletFreedByTheGroundLendsItsSlotToTheFirstPieceAndFreesItAgain) {
  // The ground frees slot 1 before the hit test; the first piece takes it, and the bullet's
  // own last Die then frees that piece.
  g.UsedBuildings = 1;
  g.Screen.Left = 200;
  Stand(1, 30000, 13400, tBuildingKind::Factory);
  tBullet& b = Fire(1, K::PlaneBull, 30550, 15080, 0, 100);
  g.RandSeed = 99;
  RefRandom r{99};
  const std::vector<Piece> expected = ExpectedPieces(r, 70, 1000);

  b.Move(g);

  EXPECT_EQ(g.RandSeed, r.seed);
  EXPECT_EQ(UsedBullets(), 69);
  EXPECT_FALSE(b.Used);
  EXPECT_EQ(b.Age, 0);
  EXPECT_EQ(b.Kind, K::Shrapnel);
  EXPECT_EQ(b.XSpeed, expected[0].xSpeed);
  EXPECT_EQ(b.YSpeed, expected[0].ySpeed);
  EXPECT_EQ(b.Mapy, 15180 + 500);
  ExpectPieces(Slots(2, 70), std::vector<Piece>(expected.begin() + 1, expected.end()), 30550,
               15680);
}

TEST_F(BulletHit, LeavingTheWindowWhileEnteringABuildingStillDestroysIt) {
  g.Screen.Left = 1000;
  g.UsedBuildings = 1;
  // Columns 1321..1336; the bullet's centre goes from 132000 (outside) to 132100 (inside) while
  // its pixel reaches window column 320.
  Stand(1, 132100, 9000, tBuildingKind::Factory);
  tBullet& b = Fire(1000, K::PlaneBull, 131950, 10000, 100, 0);
  g.RandSeed = 31;
  RefRandom r{31};
  const std::vector<Piece> expected = ExpectedPieces(r, 70, 1000);

  b.Move(g);

  EXPECT_EQ(g.Building[1].Kind, tBuildingKind::Rubble);
  EXPECT_FALSE(b.Used);
  EXPECT_EQ(b.Age, 0);
  ExpectBlastFrom(1, 132050, 10000);
  EXPECT_EQ(g.RandSeed, r.seed);
  EXPECT_EQ(UsedBullets(), 70);
  ExpectPieces(Slots(1, 70), expected, 132050, 10500);
}

TEST_F(BulletHit, EachKindTestsItsOwnTargets) {
  struct Case {
    K kind;
    bool buildingFalls, aircraftHit;
  };
  const Case cases[] = {
      {K::PlaneBull, true, false}, {K::BuildingBull, false, true}, {K::Shrapnel, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "kind " << static_cast<int>(c.kind));
    for (int i = 1; i <= MAXBULLET; ++i) g.Bullet[i].Init();
    g.BopCount = 0;
    g.UsedBuildings = 1;
    Stand(1, 20000, 9000, tBuildingKind::Petrol);
    // After the move the bullet's centre (20550, 9550) lies in the store and in the aircraft's box.
    AircraftAround(20550, 9550);
    d.ControlState = tControlState::Control;
    d.SmokeColor = 4;
    tBullet& b = Fire(1300, c.kind, 20400, 9500, 100, 0);
    b.Move(g);
    EXPECT_EQ(g.Building[1].Kind, c.buildingFalls ? tBuildingKind::Rubble : tBuildingKind::Petrol);
    EXPECT_EQ(g.BopCount, c.buildingFalls ? 1u : 0u);
    EXPECT_EQ(d.ControlState, c.aircraftHit ? tControlState::Dying : tControlState::Control);
    EXPECT_EQ(UsedBullets(), c.buildingFalls ? 420 : 1);
    EXPECT_EQ(b.Used, !c.buildingFalls);
  }
}

TEST_F(BulletHit, ABuildingsBulletPassesThroughBuildingsAndHitsTheAircraftAgainAndAgain) {
  g.UsedBuildings = 2;
  Stand(1, 10000, 9000, tBuildingKind::Hangar);  // columns 100..115
  Stand(2, 10600, 9000, tBuildingKind::Petrol);  // columns 106..121
  d.MapX = 12000;  // hit box columns 123..136 (map 12300..13699), rows 83..96
  d.Mapy = 8000;
  tBullet& b = Fire(1, K::BuildingBull, 9950, 9000, 500, 0);
  const uint32_t seed = g.RandSeed = 5;
  // The centre after each move: 10500, 11000, 11500, 12000, 12500, 13000, 13500, 14000.
  const bool inBox[] = {false, false, false, false, true, true, true, false};
  for (int move = 0; move < 8; ++move) {
    SCOPED_TRACE(::testing::Message() << "move " << move + 1);
    d.ControlState = tControlState::Control;
    d.SmokeColor = 4;
    b.Move(g);
    EXPECT_TRUE(b.Used) << "it flies on";
    EXPECT_EQ(b.MapX, 9950 + 500 * (move + 1));
    EXPECT_EQ(b.Age, move + 1);
    EXPECT_EQ(d.ControlState, inBox[move] ? tControlState::Dying : tControlState::Control);
    EXPECT_EQ(d.SmokeColor, inBox[move] ? 48 : 4);
    EXPECT_EQ(g.Building[1].Kind, tBuildingKind::Hangar);
    EXPECT_EQ(g.Building[2].Kind, tBuildingKind::Petrol);
  }
  EXPECT_EQ(g.BopCount, 0u);
  EXPECT_EQ(g.RandSeed, seed);
  EXPECT_EQ(UsedBullets(), 1);
}

TEST_F(BulletHit, PiecesAboveTheBulletsSlotMoveInTheSameFrame) {
  g.UsedBuildings = 1;
  Stand(1, 20000, 7000, tBuildingKind::Hangar);
  // Slot 5 of an empty pool: the pieces take slots 1..4, then 6..71.
  Fire(5, K::PlaneBull, 20450, 7950, 0, 100);
  g.RandSeed = 2718;
  RefRandom r{2718};
  const std::vector<Piece> expected = ExpectedPieces(r, 70, 1000);
  std::vector<int> slots = {1, 2, 3, 4};
  for (int s = 6; s <= 71; ++s) slots.push_back(s);
  const int32_t x0 = 20450, y0 = 8050 + 500;  // 5 pixels below the bullet, far from every edge

  MoveAllBullets();

  EXPECT_EQ(g.Building[1].Kind, tBuildingKind::Rubble);
  EXPECT_FALSE(g.Bullet[5].Used);
  EXPECT_EQ(UsedBullets(), 70);
  for (size_t n = 0; n < slots.size(); ++n) {
    const tBullet& b = g.Bullet[slots[n]];
    SCOPED_TRACE(::testing::Message() << "frame 1, piece " << n << " in slot " << slots[n]);
    const bool moved = slots[n] > 5;
    ASSERT_TRUE(b.Used);
    EXPECT_EQ(b.MapX, x0 + (moved ? expected[n].xSpeed : 0));
    EXPECT_EQ(b.Mapy, y0 + (moved ? expected[n].ySpeed : 0));
    EXPECT_EQ(b.YSpeed, expected[n].ySpeed + (moved ? 18 : 0));
    EXPECT_EQ(b.Age, moved ? 1 : 0);
  }

  MoveAllBullets();

  EXPECT_EQ(UsedBullets(), 70);
  for (size_t n = 0; n < slots.size(); ++n) {
    const tBullet& b = g.Bullet[slots[n]];
    SCOPED_TRACE(::testing::Message() << "frame 2, piece " << n << " in slot " << slots[n]);
    const int moves = slots[n] > 5 ? 2 : 1;
    const int32_t ys = expected[n].ySpeed;
    ASSERT_TRUE(b.Used);
    EXPECT_EQ(b.MapX, x0 + moves * expected[n].xSpeed);
    EXPECT_EQ(b.Mapy, y0 + (moves == 2 ? 2 * ys + 18 : ys));
    EXPECT_EQ(b.YSpeed, ys + 18 * moves);
    EXPECT_EQ(b.Age, moves);
  }
}

TEST_F(BulletHit, WithEveryBombSlotInUseTheExplosionIsSkipped) {
  for (int i = 1; i <= MAXBOMB; ++i) {
    g.Bomb[i].Used = true;
    g.Bomb[i].MapX = 100 * i;
    g.Bomb[i].Mapy = 70 * i;
  }
  g.UsedBuildings = 1;
  Stand(1, 30000, 13400, tBuildingKind::Petrol);
  const std::vector<uint8_t> heights = Heights();
  for (int32_t startY : {13900, 15080}) {  // in the air under the roof, and into the ground
    SCOPED_TRACE(::testing::Message() << "from Mapy " << startY);
    Stand(1, 30000, 13400, tBuildingKind::Petrol);
    g.BopCount = 0;
    tBullet& b = Fire(1, K::PlaneBull, 30550, startY, 0, 100);
    const uint32_t seed = g.RandSeed = 1234;

    EXPECT_NO_THROW(b.Move(g));

    EXPECT_EQ(g.Building[1].Kind, tBuildingKind::Rubble) << "destroyed all the same";
    EXPECT_EQ(g.BopCount, 1u);
    EXPECT_FALSE(b.Used) << "freed all the same";
    EXPECT_EQ(b.Age, 0);
    EXPECT_EQ(g.RandSeed, seed) << "no band, no pieces";
    EXPECT_EQ(UsedBullets(), 0);
    for (int i = 1; i <= MAXBOMB; ++i) {
      ASSERT_TRUE(g.Bomb[i].Used) << i;
      ASSERT_EQ(g.Bomb[i].MapX, 100 * i) << i;
      ASSERT_EQ(g.Bomb[i].Mapy, 70 * i) << i;
    }
    EXPECT_TRUE(Heights() == heights);
  }
}

// ---------------------------------------------------------------- drawing

// The frame page as the drawing target, with the window at world column 1000.
class BulletDraw : public BulletWorld {
 protected:
  static constexpr uint8_t kPage = testdata::kPageBackground;
  static constexpr uint8_t kScreen = 0x5C;

  void SetUp() override {
    BulletWorld::SetUp();
    g.Screen.Left = 1000;
    AllocPage(g, g.VPage);
    std::memset(g.VPage, kPage, PAGESIZE);
    std::memset(p.ScreenMemory(), kScreen, PAGESIZE);
    TargetPage(g);
  }
  void TearDown() override {
    FreePage(g, g.VPage);
    BulletWorld::TearDown();
  }
  std::vector<uint8_t> Page() const { return std::vector<uint8_t>(g.VPage, g.VPage + PAGESIZE); }
  static std::vector<uint8_t> PageWithDot(int x, int y, uint8_t colour) {
    std::vector<uint8_t> page = BlankPage();
    page[static_cast<size_t>(y) * 320 + static_cast<size_t>(x)] = colour;
    return page;
  }
};

TEST_F(BulletDraw, OnePixelWhereTheWindowHoldsIt) {
  struct Case {
    int32_t mapX, mapY;
    int16_t screenX, screenY;
    bool drawn;
  };
  const Case cases[] = {
      {100000, 5000, 0, 50, false},   {100100, 5000, 1, 50, true},
      {100199, 5099, 1, 50, true},    {131900, 19900, 319, 199, true},
      {132000, 5000, 320, 50, false}, {120000, 20000, 200, 200, false},
      {120000, 99, 200, 0, false},    {120000, 100, 200, 1, true},
      {99900, 5000, -1, 50, false},   {150000, 3000, 500, 30, false},
      {120050, -150, 200, -1, false}, {120099, 4599, 200, 45, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "MapX " << c.mapX << " Mapy " << c.mapY);
    std::memset(g.VPage, kPage, PAGESIZE);
    tBullet& b = Fire(2, K::PlaneBull, c.mapX, c.mapY, 0, 0);
    b.Color = 121;
    b.ScreenX = b.Screeny = 7;
    b.Draw(g);
    EXPECT_EQ(b.ScreenX, c.screenX) << "written whether drawn or not";
    EXPECT_EQ(b.Screeny, c.screenY);
    EXPECT_EQ(b.MapX, c.mapX);
    EXPECT_EQ(b.Mapy, c.mapY);
    const std::vector<uint8_t> expected =
        c.drawn ? PageWithDot(c.screenX, c.screenY, 121) : BlankPage();
    EXPECT_TRUE(Page() == expected);
  }
  EXPECT_EQ(p.ScreenMemory()[50 * 320 + 1], kScreen) << "only the drawing target is written";
}

TEST_F(BulletDraw, TheLowByteOfTheColour) {
  struct Case {
    int16_t color;
    uint8_t pixel;
  };
  const Case cases[] = {{13, 13}, {0x017A, 0x7A}, {0x0100, 0}, {-2, 0xFE}, {255, 255}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "Color " << c.color);
    std::memset(g.VPage, kPage, PAGESIZE);
    tBullet& b = Fire(2, K::Shrapnel, 116000, 7000, 0, 0);
    b.Color = c.color;
    b.Draw(g);
    EXPECT_TRUE(Page() == PageWithDot(160, 70, c.pixel));
  }
}

TEST_F(BulletDraw, AFreeSlotDrawsNothingAndKeepsItsScreenPlace) {
  tBullet& b = Fire(2, K::PlaneBull, 116000, 7000, 0, 0);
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
