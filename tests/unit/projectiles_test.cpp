// Sprites and projectiles: the screen window, the pools' free slots, the shared base fields, the
// hit test, explosions and craters.
#include "projectiles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "aircraft.h"
#include "buildings.h"
#include "landscape.h"
#include "main.h"
#include "platform_headless.h"
#include "vga.h"
#include "world_pieces.h"
#include "world_test_support.h"

namespace qav {
namespace {

using worldtest::ExpectedPieces;
using worldtest::Piece;
using worldtest::RefRandom;

// Heights are row numbers counted from the top, so a larger value means lower ground: a crater 5
// deep in this ground leaves 155.
constexpr uint8_t kGround = 150;  // the fixture's flat ground row
// Craters paint in colour 0, so a strip pixel that still holds this value has not been touched.
constexpr uint8_t kUnpainted = 0xEE;

// A world with flat ground, unpainted strips, the pools as start-up leaves them, and the
// aircraft parked far from everything the tests aim at.
class ProjectileWorld : public ::testing::Test {
 protected:
  // Both tables and the strips have to be allocated before they are filled. Pool slots count from
  // 1, so the Init loops start there and slot 0 is never set up. Positions are in hundredths of a
  // pixel: the aircraft at (200000, 2000) has its corner at column 2000, row 20.
  void SetUp() override {
    InitVideo(g);
    g.Screen.Width = 320;
    g.Screen.Height = 200;
    AllocHeightTable(g);
    AllocStrips(g);
    std::memset(g.HeightTable, kGround, WORLDWIDTH);
    std::memset(g.WaterTable, 0, WORLDWIDTH);
    for (int y = 0; y < WORLDHEIGHT; ++y) std::memset(g.Strip[y], kUnpainted, WORLDWIDTH);
    for (int i = 1; i <= MAXBULLET; ++i) g.Bullet[i].Init();
    for (int i = 1; i <= MAXBOMB; ++i) g.Bomb[i].Init();
    g.Drom.MapX = 200000;
    g.Drom.Mapy = 2000;
    g.Drom.Width = 20;
    g.Drom.Height = 20;
    g.Drom.ControlState = tControlState::Control;
  }
  // The heap is counted only after both frees, so a block that the fixture or the code under test
  // still holds fails the test that left it behind.
  void TearDown() override {
    FreeStrips(g);
    FreeHeightTable(g);
    EXPECT_EQ(p.heap().BlocksHeld(), 0u);
  }

  // The building goes straight into its slot, but UsedBuildings is left alone: a test must set
  // that itself or the hit test will not reach the slot. Health defaults to 1 because a building
  // at 0 or below is no target.
  tBuilding& Stand(int slot, int32_t mapX, int32_t mapY, tBuildingKind kind, int16_t health = 1) {
    return testdata::StandBuilding(g.Building[slot], mapX, mapY, kind, health);
  }
  // A 1 x 1 bullet whose centre is (centX, centY).
  static tBullet BulletAt(int32_t centX, int32_t centY, tProjOwner owner) {
    // The bullet is a local copy outside the pool, so firing it takes no slot. Half of one pixel
    // is 50 units: a centre of 30500 gives a corner at 30450.
    tBullet b;
    b.Init();
    b.Used = true;
    b.MapX = centX - 50;
    b.Mapy = centY - 50;
    b.Owner = owner;
    return b;
  }
  // A 16 x 16 bomb whose centre is (centX, centY).
  static tBomb BombAt(int32_t centX, int32_t centY) {
    // Init gives the bomb its 16 x 16 size, so the centre lies 8 pixels, or 800 units, from the
    // corner on both axes.
    tBomb b;
    b.Init();
    b.Used = true;
    b.MapX = centX - 800;
    b.Mapy = centY - 800;
    b.Owner = tProjOwner::Player;
    return b;
  }
  // Puts the middle of the aircraft's hit box at (x, y).
  void AircraftAround(int32_t x, int32_t y) {
    // The aircraft is 20 pixels wide and high, so its middle is 1000 units from the corner. That
    // is also the middle of the hit box, which runs from 300 up to but not including 1700.
    g.Drom.MapX = x - 1000;
    g.Drom.Mapy = y - 1000;
  }
  std::vector<uint8_t> Strips() const {
    // Copies the rows one after another into a single vector, so that two snapshots can be
    // compared as a whole. StripIndex finds a pixel in such a copy.
    std::vector<uint8_t> all;
    for (int y = 0; y < WORLDHEIGHT; ++y)
      all.insert(all.end(), g.Strip[y], g.Strip[y] + WORLDWIDTH);
    return all;
  }
  static size_t StripIndex(int row, int column) {
    // Has to match the row order in which Strips() joins its copy: row 1, column 0 comes directly
    // after the last column of row 0.
    return static_cast<size_t>(row) * WORLDWIDTH + static_cast<size_t>(column);
  }
  std::vector<uint8_t> Heights() const {
    return std::vector<uint8_t>(g.HeightTable, g.HeightTable + WORLDWIDTH);
  }
  int UsedBullets() const {
    // Used is a bool and adds 0 or 1 to the sum. Slot 0 is left out because it does not belong to
    // the pool.
    int n = 0;
    for (int i = 1; i <= MAXBULLET; ++i) n += g.Bullet[i].Used;
    return n;
  }

  // The platform must be declared before the game: members are built in this order and destroyed
  // in reverse, so p exists when g is made from it and outlives it.
  HeadlessPlatform p;
  Game g{p};
};

// ---------------------------------------------------------------- the screen window

TEST(ScreenWindow, OnScreenCountsColumnAndRowZeroAsOutside) {
  // The inside runs from 1 to 319 across and from 1 to 199 down. Both limits are exclusive, unlike
  // the usual half-open range that would take in 0.
  struct Case {
    int16_t x, y;
    bool inside;
  };
  // The extremes of int16_t are here to show that the comparison does not wrap: -32768 and 32767
  // must both come out as outside.
  const Case cases[] = {
      {0, 100, false},     {1, 1, true},      {319, 199, true},        {320, 100, false},
      {100, 200, false},   {1, 0, false},     {0, 0, false},           {319, 1, true},
      {1, 199, true},      {160, 100, true},  {-1, 100, false},        {100, -1, false},
      {-1, -1, false},     {-319, 50, false}, {-32768, -32768, false}, {32767, 100, false},
      {100, 32767, false},
  };
  tScreen screen;
  screen.Width = 320;
  screen.Height = 200;
  // The last value is the window's rightmost place: 2279 + 320 = 2599, one past the world's last
  // column, 2598.
  for (int16_t left : {0, 1000, 2279}) {
    screen.Left = left;  // screen coordinates: the window's place in the world plays no part
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message() << "(" << c.x << ", " << c.y << ") Left " << left);
      EXPECT_EQ(screen.OnScreen(c.x, c.y), c.inside);
    }
  }
}

// ---------------------------------------------------------------- free slots

class PoolFindFree : public ProjectileWorld {
 protected:
  // One table serves two pools of different length, so the last slot is written as -1 here and
  // turned into the real number inside Check. An empty list means a full pool, for which the
  // answer is 0.
  struct Case {
    const char* name;
    std::vector<int> freeSlots;  // every other slot is live; "last" stands for the pool's end
    int expected;                // -1 for the pool's last slot
  };

  // Runs the same cases on either pool. The search comes in as a callable because each class has
  // its own static FindFree. Every case rewrites all Used flags, so no case depends on the one
  // before.
  template <typename Pool, typename FindFree>
  void Check(Pool& pool, int last, FindFree findFree) {
    const int kLast = -1;
    const Case cases[] = {
        {"only slot 1 free", {1}, 1},
        {"the lowest of several", {10, 20, 30}, 10},
        {"slot 2 and the last", {2, kLast}, 2},
        {"only the last free", {kLast}, kLast},
        {"the last two", {last - 1, kLast}, last - 1},
        {"every slot live", {}, 0},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      std::set<int> free;
      for (int s : c.freeSlots) free.insert(s == kLast ? last : s);
      pool[0].Used = false;  // there is no slot 0: a search from 0 would always answer it
      for (int i = 1; i <= last; ++i) pool[i].Used = free.count(i) == 0;
      // FindFree must draw no random number. If it did, the later draws of an explosion, its
      // speeds and colours, would all shift.
      const uint32_t seed = g.RandSeed = 4711;
      const int expected = c.expected == kLast ? last : c.expected;
      EXPECT_EQ(findFree(), expected);
      // The search only reports a slot and does not claim it. Whoever takes the slot must set Used
      // before the next search, or both get the same one.
      EXPECT_EQ(findFree(), expected) << "asking again gives the same slot";
      for (int i = 1; i <= last; ++i) ASSERT_EQ(pool[i].Used, free.count(i) == 0) << "slot " << i;
      EXPECT_FALSE(pool[0].Used);
      EXPECT_EQ(g.RandSeed, seed);
    }
    // All free, as start-up leaves the pool.
    for (int i = 1; i <= last; ++i) pool[i].Used = false;
    EXPECT_EQ(findFree(), 1);
  }
};

TEST_F(PoolFindFree, Bullets) {
  // The length is written out as a number here and in the bomb test, while a static_assert further
  // down ties it to MAXBULLET and MAXBOMB.
  Check(g.Bullet, 1305, [&] { return tBullet::FindFree(g); });
}

TEST_F(PoolFindFree, Bombs) {
  Check(g.Bomb, 300, [&] { return tBomb::FindFree(g); });
}

// ---------------------------------------------------------------- shared base fields

template <typename T, typename M>
ptrdiff_t OffsetIn(const T& object, const M& member) {
  // Measures the distance between two addresses in a live object. The offsetof macro is only
  // conditionally supported for classes like these, which spread their data members over several
  // base classes.
  return reinterpret_cast<const char*>(&member) - reinterpret_cast<const char*>(&object);
}

// The chain is tSprite, tMoveSprite, tProjectile, then bullet or bomb. The aircraft branches off
// at tMoveSprite and so has speeds but no Used or Owner; a building is a plain tSprite and has no
// speeds either.
static_assert(std::is_base_of_v<tSprite, tMoveSprite>);
static_assert(std::is_base_of_v<tMoveSprite, tProjectile>);
static_assert(std::is_base_of_v<tProjectile, tBullet>);
static_assert(std::is_base_of_v<tProjectile, tBomb>);
static_assert(std::is_base_of_v<tMoveSprite, tDrom>);
static_assert(std::is_base_of_v<tSprite, tBuilding>);
// World positions need 32 bits: the last column, 2598, is 259800 in hundredths of a pixel, far
// beyond what int16_t holds. Screen positions and sizes are whole pixels and fit in 16 bits.
static_assert(std::is_same_v<decltype(tSprite::MapX), int32_t>);
static_assert(std::is_same_v<decltype(tSprite::Mapy), int32_t>);
static_assert(std::is_same_v<decltype(tSprite::ScreenX), int16_t>);
static_assert(std::is_same_v<decltype(tSprite::Screeny), int16_t>);
static_assert(std::is_same_v<decltype(tSprite::Width), int16_t>);
static_assert(std::is_same_v<decltype(tSprite::Height), int16_t>);
static_assert(std::is_same_v<decltype(tMoveSprite::XSpeed), int32_t>);
static_assert(std::is_same_v<decltype(tMoveSprite::YSpeed), int32_t>);
static_assert(sizeof(tProjectile::Used) == 1 && sizeof(tProjectile::Owner) == 1);
// Fixes the numbers as well as the names, so inserting or reordering a value stops the build here.
static_assert(sizeof(tHitType) == 1 && static_cast<int>(tHitType::HitNone) == 0 &&
              static_cast<int>(tHitType::HitGround) == 1 &&
              static_cast<int>(tHitType::HitBuilding) == 2 &&
              static_cast<int>(tHitType::HitPlane) == 3 &&
              static_cast<int>(tHitType::HitPetrol) == 4 &&
              static_cast<int>(tHitType::HitSky) == 5);
static_assert(static_cast<int>(tProjOwner::Player) == 0 &&
              static_cast<int>(tProjOwner::CompEnemy) == 1 &&
              static_cast<int>(tProjOwner::CompBuilding) == 2);
// The two selectors are separate bits, so their sum, 3, asks for both targets in one call and 0
// asks for none.
static_assert(CHECKBUILDINGS == 1 && CHECKPLANE == 2);
static_assert(MAXBULLET == 1305 && MAXBOMB == 300 && MAXBUILDING == 25);

// Takes the offsets of the ten shared fields in the base class, requires them to rise strictly,
// then requires the same list from a bullet and a bomb. A field that is moved, or repeated in a
// derived class under the same name, shows up as a different offset.
TEST(ProjectileLayout, BulletsAndBombsBeginWithTheProjectileFieldsInOrder) {
  const tProjectile base;
  const tBullet bullet;
  const tBomb bomb;
  const std::vector<ptrdiff_t> baseOffsets = {
      OffsetIn(base, base.MapX),    OffsetIn(base, base.Mapy),   OffsetIn(base, base.ScreenX),
      OffsetIn(base, base.Screeny), OffsetIn(base, base.Width),  OffsetIn(base, base.Height),
      OffsetIn(base, base.XSpeed),  OffsetIn(base, base.YSpeed), OffsetIn(base, base.Used),
      OffsetIn(base, base.Owner)};
  // With MapX at offset 0 nothing precedes the fields. A virtual function added to one of these
  // classes would typically put a hidden pointer there and fail this check.
  EXPECT_EQ(baseOffsets.front(), 0);
  for (size_t i = 1; i < baseOffsets.size(); ++i)
    EXPECT_LT(baseOffsets[i - 1], baseOffsets[i]) << "field " << i << " out of order";

  const std::vector<ptrdiff_t> inBullet = {
      OffsetIn(bullet, bullet.MapX),    OffsetIn(bullet, bullet.Mapy),
      OffsetIn(bullet, bullet.ScreenX), OffsetIn(bullet, bullet.Screeny),
      OffsetIn(bullet, bullet.Width),   OffsetIn(bullet, bullet.Height),
      OffsetIn(bullet, bullet.XSpeed),  OffsetIn(bullet, bullet.YSpeed),
      OffsetIn(bullet, bullet.Used),    OffsetIn(bullet, bullet.Owner)};
  const std::vector<ptrdiff_t> inBomb = {OffsetIn(bomb, bomb.MapX),    OffsetIn(bomb, bomb.Mapy),
                                         OffsetIn(bomb, bomb.ScreenX), OffsetIn(bomb, bomb.Screeny),
                                         OffsetIn(bomb, bomb.Width),   OffsetIn(bomb, bomb.Height),
                                         OffsetIn(bomb, bomb.XSpeed),  OffsetIn(bomb, bomb.YSpeed),
                                         OffsetIn(bomb, bomb.Used),    OffsetIn(bomb, bomb.Owner)};
  EXPECT_EQ(inBullet, baseOffsets);
  EXPECT_EQ(inBomb, baseOffsets);

  // The base part sits at the start of the object, and the own fields follow it in order.
  EXPECT_EQ(static_cast<const void*>(static_cast<const tProjectile*>(&bullet)),
            static_cast<const void*>(&bullet));
  EXPECT_EQ(static_cast<const void*>(static_cast<const tProjectile*>(&bomb)),
            static_cast<const void*>(&bomb));
  // Only the order of the own fields is fixed, not their distance, so padding between them may
  // vary.
  EXPECT_LT(OffsetIn(bullet, bullet.Owner), OffsetIn(bullet, bullet.Color));
  EXPECT_LT(OffsetIn(bullet, bullet.Color), OffsetIn(bullet, bullet.Age));
  EXPECT_LT(OffsetIn(bullet, bullet.Age), OffsetIn(bullet, bullet.Kind));
  EXPECT_LT(OffsetIn(bomb, bomb.Owner), OffsetIn(bomb, bomb.Angle));
}

// ---------------------------------------------------------------- the centre

class ProjectileCentre : public ProjectileWorld {};

// A bullet (1 x 1) at (1000, 5000) is tested at (1050, 5050), a bomb (16 x 16) at (1800, 5800);
// the building's area starts at its corner and ends before MapX + 1600.
TEST_F(ProjectileCentre, IsTheCornerPlusHalfTheSizeAgainstABuildingsEdges) {
  // For the bullet's x of 1050, a building at 1050 - 1599 = -549 ends before 1051 and still holds
  // the centre. One unit further left it ends before 1050 and misses. The near edge is thus
  // inclusive and the far edge exclusive.
  struct Case {
    const char* name;
    bool bomb;
    int32_t buildingX, buildingY;
    bool hit;
  };
  const Case cases[] = {
      {"bullet, left and top edge at the centre", false, 1050, 5050, true},
      {"bullet, left edge one past the centre", false, 1051, 5050, false},
      {"bullet, top edge one below the centre", false, 1050, 5051, false},
      {"bullet, right edge one past the centre", false, 1050 - 1599, 5050, true},
      {"bullet, right edge at the centre", false, 1050 - 1600, 5050, false},
      {"bomb, left and top edge at the centre", true, 1800, 5800, true},
      {"bomb, left edge one past the centre", true, 1801, 5800, false},
      {"bomb, top edge one below the centre", true, 1800, 5801, false},
      {"bomb, right edge one past the centre", true, 1800 - 1599, 5800, true},
      {"bomb, right edge at the centre", true, 1800 - 1600, 5800, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g.UsedBuildings = 1;
    // The building is put up again for each case, because a hit leaves rubble and rubble is no
    // longer a target.
    tBuilding& target = Stand(1, c.buildingX, c.buildingY, tBuildingKind::Hangar);
    tHitType hit;
    if (c.bomb) {
      tBomb b;
      b.Init();  // 16 x 16
      b.MapX = 1000;
      b.Mapy = 5000;
      // The owner matters here: a computer's bullet passes through buildings, which would turn the
      // expected hits into misses.
      b.Owner = tProjOwner::Player;
      hit = b.CheckForHit(g, CHECKBUILDINGS);
    } else {
      tBullet b;
      b.Init();  // 1 x 1
      b.MapX = 1000;
      b.Mapy = 5000;
      b.Owner = tProjOwner::Player;
      hit = b.CheckForHit(g, CHECKBUILDINGS);
    }
    EXPECT_EQ(hit, c.hit ? tHitType::HitBuilding : tHitType::HitNone);
    EXPECT_EQ(target.Kind, c.hit ? tBuildingKind::Rubble : tBuildingKind::Hangar);
  }
}

TEST_F(ProjectileCentre, ABombsCentreAgainstTheAircraftsBox) {
  // The box starts 300 inside the aircraft's corner: a bomb at (1000, 5000), centre (1800, 5800).
  struct Case {
    int32_t dromX, dromY;
    bool hit;
  };
  // The box covers the corner plus 300 up to, but not including, plus 1700. At x = 101 it ends
  // before 1801 and holds the centre 1800; at x = 100 it ends before 1800 and misses. The third
  // case does the same for the top edge: 5501 + 300 = 5801, one below the centre.
  const Case cases[] = {{1500, 5500, true},
                        {1501, 5500, false},
                        {1500, 5501, false},
                        {1800 - 1699, 5500, true},
                        {1800 - 1700, 5500, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "aircraft at (" << c.dromX << ", " << c.dromY << ")");
    // A hit leaves the aircraft Dying, so the state is reset for each case. Otherwise a miss after
    // a hit would seem to have changed it.
    g.Drom.ControlState = tControlState::Control;
    g.Drom.MapX = c.dromX;
    g.Drom.Mapy = c.dromY;
    tBomb b;
    b.Init();
    b.MapX = 1000;
    b.Mapy = 5000;
    EXPECT_EQ(b.CheckForHit(g, CHECKPLANE), c.hit ? tHitType::HitPlane : tHitType::HitNone);
    EXPECT_EQ(g.Drom.ControlState, c.hit ? tControlState::Dying : tControlState::Control);
  }
}

// ---------------------------------------------------------------- the hit test

class ProjectileHit : public ProjectileWorld {};

TEST_F(ProjectileHit, ComputerBulletsPassThroughStandingBuildings) {
  for (tProjOwner owner : {tProjOwner::CompBuilding, tProjOwner::CompEnemy}) {
    SCOPED_TRACE(static_cast<int>(owner));
    // Both buildings stand on the same spot and their areas hold the shot, so only the owner can
    // explain the miss. The unchanged beep count shows that nothing was brought down on the way.
    g.UsedBuildings = 2;
    Stand(1, 30000, 12000, tBuildingKind::Hangar);
    Stand(2, 30000, 12000, tBuildingKind::Petrol);
    tBullet b = BulletAt(30500, 12500, owner);
    EXPECT_EQ(b.CheckForHit(g, CHECKBUILDINGS), tHitType::HitNone);
    EXPECT_EQ(g.Building[1].Kind, tBuildingKind::Hangar);
    EXPECT_EQ(g.Building[2].Kind, tBuildingKind::Petrol);
    EXPECT_EQ(g.BopCount, 0u);
  }
}

TEST_F(ProjectileHit, OnePlayerShotBringsDownEveryStandingBuildingAtItsCentre) {
  // The test does not stop at the first building. Each one hit falls, and the later slot
  // overwrites the result: petrol in slot 3 with a hangar in slot 5 reports HitBuilding, the
  // reverse reports HitPetrol. A tank becomes TRubble but counts as HitBuilding.
  struct Case {
    tBuildingKind slot3, slot5;
    tBuildingKind rubble3, rubble5;
    tHitType result;  // named by the highest slot hit
  };
  using K = tBuildingKind;
  const Case cases[] = {
      {K::Petrol, K::Hangar, K::Rubble, K::Rubble, tHitType::HitBuilding},
      {K::Hangar, K::Petrol, K::Rubble, K::Rubble, tHitType::HitPetrol},
      {K::Tank, K::Factory, K::TRubble, K::Rubble, tHitType::HitBuilding},
      {K::Factory, K::Tank, K::Rubble, K::TRubble, tHitType::HitBuilding},
      {K::Petrol, K::Petrol, K::Rubble, K::Rubble, tHitType::HitPetrol},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "slot 3 kind " << static_cast<int>(c.slot3)
                                      << ", slot 5 kind " << static_cast<int>(c.slot5));
    g.UsedBuildings = 6;
    // The count runs on between cases, so it has to start from 0 for the check of exactly two
    // beeps to hold.
    g.BopCount = 0;
    Stand(1, 10000, 12000, K::Hangar);  // elsewhere
    Stand(2, 40000, 12000, K::Factory);
    // Slot 3 spans x 40000 to 41599 and y 11000 to 12599; slot 5 spans x 39500 to 41099 and y
    // 12000 to 13599. The shot lies where they overlap.
    Stand(3, 40000, 11000, c.slot3);  // both areas hold (40800, 12500)
    Stand(4, 80000, 12000, K::Petrol);
    Stand(5, 39500, 12000, c.slot5);
    Stand(6, 40801, 12000, K::Tank);  // starts one past the centre
    // Slot 2 covers the centre too but is rubble already.
    g.Building[2].Kind = K::Rubble;
    tBullet b = BulletAt(40800, 12500, tProjOwner::Player);
    EXPECT_EQ(b.CheckForHit(g, CHECKBUILDINGS), c.result);
    EXPECT_EQ(g.Building[3].Kind, c.rubble3);
    EXPECT_EQ(g.Building[5].Kind, c.rubble5);
    EXPECT_EQ(g.BopCount, 2u) << "one beep per building brought down";
    EXPECT_EQ(g.Building[1].Kind, K::Hangar);
    EXPECT_EQ(g.Building[2].Kind, K::Rubble);
    EXPECT_EQ(g.Building[4].Kind, K::Petrol);
    EXPECT_EQ(g.Building[6].Kind, K::Tank);
    // Bringing a building down changes its kind only. Health stays at 1 and the place stays too,
    // so code that asks whether a building still stands cannot go by health alone.
    for (int i : {3, 5}) {
      EXPECT_EQ(g.Building[i].Health, 1) << "slot " << i;
      EXPECT_EQ(g.Building[i].Mapy, i == 3 ? 11000 : 12000) << "slot " << i;
    }
  }
}

TEST_F(ProjectileHit, DestroyedBuildingsAreNoTarget) {
  // A building is a target only if its kind is not one of the two rubbles and its health is above
  // 0. Each case breaks just one of these conditions, and the kind must remain what it was.
  struct Case {
    const char* name;
    tBuildingKind kind;
    int16_t health;
  };
  const Case cases[] = {{"rubble", tBuildingKind::Rubble, 1},
                        {"tank rubble", tBuildingKind::TRubble, 1},
                        {"hangar without health", tBuildingKind::Hangar, 0},
                        {"petrol store with negative health", tBuildingKind::Petrol, -3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g.UsedBuildings = 1;
    Stand(1, 30000, 12000, c.kind, c.health);
    tBullet b = BulletAt(30500, 12500, tProjOwner::Player);
    EXPECT_EQ(b.CheckForHit(g, CHECKBUILDINGS), tHitType::HitNone);
    EXPECT_EQ(g.Building[1].Kind, c.kind);
    EXPECT_EQ(g.BopCount, 0u);
  }
}

TEST_F(ProjectileHit, OnlyBuildingsInPlayAreTested) {
  // Slots 6 and 0 lie just outside the range 1 to 5 and both stand under the shot, so a loop that
  // runs one too far at either end brings one of them down.
  g.UsedBuildings = 5;
  Stand(6, 30000, 12000, tBuildingKind::Hangar);
  Stand(0, 30000, 12000, tBuildingKind::Hangar);  // there is no slot 0
  tBullet b = BulletAt(30500, 12500, tProjOwner::Player);
  EXPECT_EQ(b.CheckForHit(g, CHECKBUILDINGS), tHitType::HitNone);
  EXPECT_EQ(g.Building[6].Kind, tBuildingKind::Hangar);
  EXPECT_EQ(g.Building[0].Kind, tBuildingKind::Hangar);
}

TEST_F(ProjectileHit, BombInABuildingAndTheAircraftDecidesForTheAircraft) {
  g.UsedBuildings = 1;
  Stand(1, 30000, 12000, tBuildingKind::Petrol);
  AircraftAround(30500, 12500);
  tBomb b = BombAt(30500, 12500);
  // The aircraft's result replaces the building's, yet both take damage: the store is rubble and
  // has beeped. The difference shows when the result is given to Die, where HitPlane makes 70
  // pieces and HitPetrol 420.
  EXPECT_EQ(b.CheckForHit(g, CHECKBUILDINGS + CHECKPLANE), tHitType::HitPlane);
  EXPECT_EQ(g.Building[1].Kind, tBuildingKind::Rubble);
  EXPECT_EQ(g.Drom.ControlState, tControlState::Dying);
  EXPECT_EQ(g.BopCount, 1u);
}

TEST_F(ProjectileHit, TheAircraftIsHitWhoeverFired) {
  // Ownership protects buildings only. Even the player's own bullet brings the aircraft down when
  // it meets the box.
  for (tProjOwner owner : {tProjOwner::Player, tProjOwner::CompEnemy, tProjOwner::CompBuilding}) {
    SCOPED_TRACE(static_cast<int>(owner));
    g.Drom.ControlState = tControlState::Control;
    AircraftAround(60000, 8000);
    tBullet b = BulletAt(60000, 8000, owner);
    EXPECT_EQ(b.CheckForHit(g, CHECKPLANE), tHitType::HitPlane);
    EXPECT_EQ(g.Drom.ControlState, tControlState::Dying);
  }
}

TEST_F(ProjectileHit, EachSelectorTestsOnlyItsTargets) {
  g.UsedBuildings = 1;
  Stand(1, 30000, 12000, tBuildingKind::Hangar);
  AircraftAround(30500, 12500);
  {
    SCOPED_TRACE("buildings only: the aircraft stays as it is");
    tBullet b = BulletAt(30500, 12500, tProjOwner::Player);
    EXPECT_EQ(b.CheckForHit(g, CHECKBUILDINGS), tHitType::HitBuilding);
    EXPECT_EQ(g.Drom.ControlState, tControlState::Control);
  }
  // The first shot left rubble in slot 1. A standing hangar is needed again, or its survival in
  // the next two blocks would prove nothing.
  Stand(1, 30000, 12000, tBuildingKind::Hangar);
  {
    SCOPED_TRACE("the aircraft only: the building stands");
    tBullet b = BulletAt(30500, 12500, tProjOwner::Player);
    EXPECT_EQ(b.CheckForHit(g, CHECKPLANE), tHitType::HitPlane);
    EXPECT_EQ(g.Building[1].Kind, tBuildingKind::Hangar);
    // The single beep is the one from the first block, so hitting the aircraft adds none to the
    // count.
    EXPECT_EQ(g.BopCount, 1u);
  }
  g.Drom.ControlState = tControlState::Control;
  {
    SCOPED_TRACE("neither");
    tBullet b = BulletAt(30500, 12500, tProjOwner::Player);
    EXPECT_EQ(b.CheckForHit(g, 0), tHitType::HitNone);
    EXPECT_EQ(g.Building[1].Kind, tBuildingKind::Hangar);
    EXPECT_EQ(g.Drom.ControlState, tControlState::Control);
  }
}

TEST_F(ProjectileHit, AFreedProjectileStillHits) {
  g.UsedBuildings = 1;
  Stand(1, 30000, 12000, tBuildingKind::Factory);
  AircraftAround(70000, 9000);
  tBullet shot = BulletAt(30500, 12500, tProjOwner::Player);
  // CheckForHit does not look at Used. A loop over a pool has to skip the free slots itself, since
  // leftover coordinates in one can still hit something.
  shot.Used = false;
  EXPECT_EQ(shot.CheckForHit(g, CHECKBUILDINGS), tHitType::HitBuilding);
  EXPECT_EQ(g.Building[1].Kind, tBuildingKind::Rubble);
  tBullet fire = BulletAt(70000, 9000, tProjOwner::CompBuilding);
  fire.Used = false;
  EXPECT_EQ(fire.CheckForHit(g, CHECKPLANE), tHitType::HitPlane);
  EXPECT_EQ(g.Drom.ControlState, tControlState::Dying);
}

TEST_F(ProjectileHit, TheAircraftIsHitInEveryState) {
  // A hit sets Dying from whatever state came before, so a Landed or Crashed aircraft goes back to
  // Dying. Row 170 is below the fixture's ground row 150, and the answer is HitPlane all the same.
  for (tControlState state :
       {tControlState::Control, tControlState::NoControl, tControlState::Dying,
        tControlState::Landed, tControlState::Crashed}) {
    SCOPED_TRACE(static_cast<int>(state));
    g.Drom.ControlState = state;
    AircraftAround(60000, 17000);
    tBomb b = BombAt(60000, 17000);
    EXPECT_EQ(b.CheckForHit(g, CHECKBUILDINGS + CHECKPLANE), tHitType::HitPlane);
    EXPECT_EQ(g.Drom.ControlState, tControlState::Dying);
  }
}

// ---------------------------------------------------------------- explosions

// A slot's leftovers from an earlier life: a building's bullet of another age.
void Leftovers(tBullet& b, int slot) {
  // Ages run from 2 to 38 and differ between neighbouring slots, so a reset or a value copied from
  // the next slot shows up. Used is not set here; each caller decides which slots are live.
  b.Age = static_cast<int16_t>(slot % 37 + 2);
  b.Owner = tProjOwner::CompBuilding;
  b.Kind = tBulletKind::BuildingBull;
  b.Color = 13;
  b.XSpeed = 77;
  b.YSpeed = 88;
}

// The range follows from the force: a draw from 0 to force - 1, less half the force in whole
// numbers. For the ground, 333 gives 0..332 less 166, which is -166..166; an even force such as
// 1000 gives the lopsided -500..499.
struct KindCase {
  const char* name;
  tHitType kind;
  int pieces;
  int force;
  int32_t lowest, highest;  // the speed range on each axis
};

// GoogleTest finds this function through the argument's namespace. Without it a failing case would
// be printed as the raw bytes of the struct.
void PrintTo(const KindCase& c, std::ostream* os) { *os << c.name; }

class ExplosionKinds : public ProjectileWorld, public ::testing::WithParamInterface<KindCase> {};

TEST_P(ExplosionKinds, PiecesSpeedsPlaceAndColoursInDrawOrder) {
  const KindCase& c = GetParam();
  // Every slot starts with recognisable values, which tell apart the fields an explosion writes
  // and those it leaves as they were.
  for (int i = 1; i <= MAXBULLET; ++i) Leftovers(g.Bullet[i], i);
  tBomb& bomb = g.Bomb[7];
  bomb.Used = true;
  bomb.MapX = 50037;
  bomb.Mapy = 4021;
  bomb.XSpeed = 700;  // not passed on
  bomb.YSpeed = -300;
  bomb.Owner = tProjOwner::Player;
  for (uint32_t seed : {1u, 98765u, 0xDEADBEEFu}) {
    SCOPED_TRACE(::testing::Message() << "seed " << seed);
    // All slots are freed for each seed, so the search hands them out from 1 upwards and piece i
    // can be looked up in slot i + 1.
    for (int i = 1; i <= MAXBULLET; ++i) g.Bullet[i].Used = false;
    bomb.Used = true;
    g.RandSeed = seed;
    RefRandom r{seed};
    // ExpectedPieces advances r as it draws. Afterwards r.seed is the state the game's generator
    // must have reached, so comparing the seeds also reveals a draw too many or too few.
    const std::vector<Piece> expected = ExpectedPieces(r, c.pieces, c.force);

    bomb.Die(g, c.kind);

    EXPECT_FALSE(bomb.Used);
    EXPECT_EQ(g.RandSeed, r.seed) << "number of draws";
    EXPECT_EQ(UsedBullets(), c.pieces);
    for (int i = 0; i < c.pieces; ++i) {
      const tBullet& b = g.Bullet[i + 1];
      SCOPED_TRACE(::testing::Message() << "piece " << i);
      ASSERT_TRUE(b.Used);
      EXPECT_EQ(b.XSpeed, expected[i].xSpeed);
      EXPECT_EQ(b.YSpeed, expected[i].ySpeed);
      EXPECT_EQ(b.Color, expected[i].color);
      EXPECT_GE(b.XSpeed, c.lowest);
      EXPECT_LE(b.XSpeed, c.highest);
      EXPECT_GE(b.YSpeed, c.lowest);
      EXPECT_LE(b.YSpeed, c.highest);
      EXPECT_EQ(b.MapX, 50037);
      // Pieces start 1000 units, or 10 pixels, below the bomb's corner: 4021 + 1000 = 5021. The x
      // position is taken over without an offset.
      EXPECT_EQ(b.Mapy, 5021);
      EXPECT_EQ(b.Kind, tBulletKind::Shrapnel);
      EXPECT_EQ(b.Owner, tProjOwner::Player);
      // An explosion does not write Age. The first piece sits in slot 1 and keeps the leftover 1 %
      // 37 + 2 = 3.
      EXPECT_EQ(b.Age, (i + 1) % 37 + 2) << "the slot's age stays";
      EXPECT_EQ(b.Width, 1);
      EXPECT_EQ(b.Height, 1);
    }
    // For the sky, with no pieces, this is slot 1 itself, so the check also shows that such an
    // explosion writes no bullet at all.
    const tBullet& next = g.Bullet[c.pieces + 1];
    EXPECT_EQ(next.XSpeed, 77) << "the slot after the last piece is untouched";
    EXPECT_EQ(next.Kind, tBulletKind::BuildingBull);
  }
}

// A sky explosion makes no pieces, so its speed range of 0 to 0 is never compared. The largest
// case needs 420 of the 1305 bullet slots. The names at the end become part of the test names and
// so must be unique and without spaces.
INSTANTIATE_TEST_SUITE_P(
    Explosion, ExplosionKinds,
    ::testing::Values(KindCase{"Sky", tHitType::HitSky, 0, 0, 0, 0},
                      KindCase{"Ground", tHitType::HitGround, 23, 333, -166, 166},
                      KindCase{"Building", tHitType::HitBuilding, 70, 1000, -500, 499},
                      KindCase{"Plane", tHitType::HitPlane, 70, 200, -100, 99},
                      KindCase{"Petrol", tHitType::HitPetrol, 420, 4000, -2000, 1999}),
    [](const ::testing::TestParamInfo<KindCase>& i) { return std::string(i.param.name); });

class ExplosionDie : public ProjectileWorld {};

TEST_F(ExplosionDie, EveryColourBandKeepsItsPiecesInsideIt) {
  struct Band {
    int firstK, lastK;
    int16_t lowest, highest;
  };
  // The band is chosen once per explosion by a draw from 0 to 27, and each piece then takes a
  // colour inside it. The five k ranges join without a gap and have different lengths, so the
  // bands are not equally likely: 7 in 28 for the first, 4 in 28 for the third.
  const Band bands[] = {
      {0, 6, 152, 158}, {7, 11, 48, 55}, {12, 15, 20, 30}, {16, 20, 0, 14}, {21, 27, 82, 110}};
  for (const Band& band : bands) {
    SCOPED_TRACE(::testing::Message() << "band " << band.firstK << ".." << band.lastK);
    // A seed whose first draw of 28 falls into the band, found with the reference generator.
    uint32_t seed = 1;
    // The loop has no upper limit and ends at the first seed that suits the band. A fresh
    // generator per seed keeps the search apart from the draws compared later, and the same seed
    // is found on each run.
    for (;; ++seed) {
      RefRandom probe{seed};
      const int k = probe(28);
      if (k >= band.firstK && k <= band.lastK) break;
    }
    for (int i = 1; i <= MAXBULLET; ++i) g.Bullet[i].Used = false;
    g.RandSeed = seed;
    RefRandom r{seed};
    const std::vector<Piece> expected = ExpectedPieces(r, 420, 4000);
    tBomb& bomb = g.Bomb[1];
    bomb.Used = true;
    // Petrol makes the most pieces, which the last check needs: the widest band, 82 to 110, has 29
    // colours, and all of them have to turn up among the 420.
    bomb.Die(g, tHitType::HitPetrol);
    std::set<int> seen;
    for (int i = 1; i <= 420; ++i) {
      const int16_t colour = g.Bullet[i].Color;
      EXPECT_EQ(colour, expected[i - 1].color) << "piece " << i;
      EXPECT_GE(colour, band.lowest);
      EXPECT_LE(colour, band.highest);
      seen.insert(colour);
    }
    EXPECT_EQ(seen.size(), static_cast<size_t>(band.highest - band.lowest + 1))
        << "420 pieces show every colour of the band";
  }
}

TEST_F(ExplosionDie, TheSkyDrawsTheBandAndNothingElse) {
  const std::vector<uint8_t> heights = Heights();
  tBomb& bomb = g.Bomb[3];
  bomb.Used = true;
  bomb.MapX = 40000;
  bomb.Mapy = 3000;
  g.RandSeed = 1234;
  RefRandom r{1234};
  // One draw of 28 is the whole expected use of the generator. The band is drawn even though no
  // piece will use it, and skipping that draw would change every random number that follows.
  r(28);
  bomb.Die(g, tHitType::HitSky);
  EXPECT_EQ(g.RandSeed, r.seed);
  EXPECT_FALSE(bomb.Used);
  EXPECT_EQ(UsedBullets(), 0);
  EXPECT_EQ(Heights(), heights);
}

TEST_F(ExplosionDie, AFullBulletPoolStopsMakingPiecesAndDrawing) {
  for (int i = 1; i <= MAXBULLET; ++i) {
    Leftovers(g.Bullet[i], i);
    g.Bullet[i].Used = true;
  }
  // The free slots are listed in rising order because the search fills them that way: the first
  // piece lands in 10, the second in 500 and the third in 1305.
  const int freeSlots[] = {10, 500, 1305};
  for (int s : freeSlots) g.Bullet[s].Used = false;
  tBomb& bomb = g.Bomb[2];
  bomb.Used = true;
  bomb.MapX = 61234;
  bomb.Mapy = 7000;
  g.RandSeed = 31337;
  RefRandom r{31337};
  // The reference makes 3 pieces, not the 70 of a building. A piece must find its slot before it
  // draws, otherwise the seeds would differ by the draws of a piece that was never made.
  const std::vector<Piece> expected = ExpectedPieces(r, 3, 1000);

  bomb.Die(g, tHitType::HitBuilding);

  EXPECT_EQ(g.RandSeed, r.seed) << "a band and three pieces' draws, nothing for the 67 not made";
  EXPECT_FALSE(bomb.Used);
  for (int n = 0; n < 3; ++n) {
    const tBullet& b = g.Bullet[freeSlots[n]];
    SCOPED_TRACE(::testing::Message() << "slot " << freeSlots[n]);
    EXPECT_TRUE(b.Used);
    EXPECT_EQ(b.XSpeed, expected[n].xSpeed);
    EXPECT_EQ(b.YSpeed, expected[n].ySpeed);
    EXPECT_EQ(b.Color, expected[n].color);
    EXPECT_EQ(b.MapX, 61234);
    EXPECT_EQ(b.Mapy, 8000);
    EXPECT_EQ(b.Kind, tBulletKind::Shrapnel);
  }
  for (int i = 1; i <= MAXBULLET; ++i) {
    if (i == 10 || i == 500 || i == 1305) continue;
    ASSERT_EQ(g.Bullet[i].Kind, tBulletKind::BuildingBull) << "live slot " << i << " overwritten";
    ASSERT_EQ(g.Bullet[i].XSpeed, 77) << "live slot " << i;
  }

  // With no free slot at all only the band is drawn.
  g.RandSeed = 5;
  RefRandom none{5};
  none(28);
  bomb.Used = true;
  bomb.Die(g, tHitType::HitPetrol);
  EXPECT_EQ(g.RandSeed, none.seed);
  EXPECT_FALSE(bomb.Used);
}

// ---------------------------------------------------------------- explosions without a bomb

class ExplosionCarrier : public ProjectileWorld {};

TEST_F(ExplosionCarrier, TheLowestFreeBombSlotCarriesTheBlastAndStaysFree) {
  // Slot 3 is the lowest gap, with a live bomb on both sides. Their positions differ from slot to
  // slot, so a write to the wrong one is noticed.
  for (int i : {1, 2, 4}) {
    g.Bomb[i].Used = true;
    g.Bomb[i].MapX = 1111 * i;
    g.Bomb[i].Mapy = 2222 * i;
  }
  g.RandSeed = 2024;
  RefRandom r{2024};
  const std::vector<Piece> expected = ExpectedPieces(r, 70, 1000);

  Explode(g, 70012, 5034, tHitType::HitBuilding);

  EXPECT_EQ(g.Bomb[3].MapX, 70012);
  EXPECT_EQ(g.Bomb[3].Mapy, 5034);
  EXPECT_FALSE(g.Bomb[3].Used);
  // Explode writes the position into the slot and the explosion then frees it. The slot is only
  // borrowed for the call, but its old position is lost.
  EXPECT_EQ(tBomb::FindFree(g), 3);
  for (int i : {1, 2, 4}) {
    EXPECT_TRUE(g.Bomb[i].Used) << i;
    EXPECT_EQ(g.Bomb[i].MapX, 1111 * i) << i;
    EXPECT_EQ(g.Bomb[i].Mapy, 2222 * i) << i;
  }
  EXPECT_EQ(g.Bomb[5].MapX, 0);
  EXPECT_EQ(g.RandSeed, r.seed);
  EXPECT_EQ(UsedBullets(), 70);
  for (int i = 1; i <= 70; ++i) {
    SCOPED_TRACE(::testing::Message() << "piece " << i);
    EXPECT_EQ(g.Bullet[i].MapX, 70012);
    // The pieces start 10 pixels below the given point, as they do for a real bomb: 5034 + 1000 =
    // 6034.
    EXPECT_EQ(g.Bullet[i].Mapy, 6034);
    EXPECT_EQ(g.Bullet[i].XSpeed, expected[i - 1].xSpeed);
    EXPECT_EQ(g.Bullet[i].YSpeed, expected[i - 1].ySpeed);
    EXPECT_EQ(g.Bullet[i].Color, expected[i - 1].color);
  }
}

TEST_F(ExplosionCarrier, WithEveryBombSlotInUseNothingHappens) {
  // An explosion needs a free bomb slot even when no bomb is involved. With none it is dropped
  // silently: no draw, no piece, no crater, and no live bomb is overwritten.
  for (int i = 1; i <= MAXBOMB; ++i) {
    g.Bomb[i].Used = true;
    g.Bomb[i].MapX = 100 * i;
    g.Bomb[i].Mapy = 50 * i;
  }
  const std::vector<uint8_t> heights = Heights();
  const std::vector<uint8_t> strips = Strips();
  for (tHitType kind : {tHitType::HitGround, tHitType::HitPetrol, tHitType::HitSky}) {
    SCOPED_TRACE(static_cast<int>(kind));
    // Explode must return before the band is drawn, so the seed still reads 99 after each of the
    // three kinds.
    g.RandSeed = 99;
    Explode(g, 50000, 4000, kind);
    EXPECT_EQ(g.RandSeed, 99u);
    EXPECT_EQ(UsedBullets(), 0);
    for (int i = 1; i <= MAXBOMB; ++i) {
      ASSERT_TRUE(g.Bomb[i].Used) << i;
      ASSERT_EQ(g.Bomb[i].MapX, 100 * i) << i;
      ASSERT_EQ(g.Bomb[i].Mapy, 50 * i) << i;
    }
    EXPECT_EQ(Heights(), heights);
    EXPECT_EQ(Strips(), strips);
  }
}

TEST_F(ExplosionCarrier, AGroundBlastMakesItsCraterUnderTheCarriersCentre) {
  // The carrier is a 16 x 16 bomb: centre column 500 + 8, blast row 40 + 8 + 5.
  Explode(g, 50037, 4021, tHitType::HitGround);
  const int depth[] = {0, 3, 4, 5, 5, 5, 5, 5, 4, 3, 0};
  // The crater covers columns 503 to 513. The loop goes three further on each side to show that
  // the ground there is still level. The range test on d comes first, so depth is read only at
  // indexes 0 to 10.
  for (int c = 500; c <= 516; ++c) {
    const int d = c - 508;
    const int expected = (d >= -5 && d <= 5) ? kGround + depth[d + 5] : kGround;
    EXPECT_EQ(g.HeightTable[c], expected) << "column " << c;
  }
  EXPECT_EQ(UsedBullets(), 23);
}

// ---------------------------------------------------------------- craters

class CraterDivot : public ProjectileWorld {
 protected:
  // The strips as they should be after painting rows top..bottom of `column` in colour 0.
  static void Paint(std::vector<uint8_t>& strips, int column, int top, int bottom) {
    // Both ends are included, so equal rows paint one pixel. That is how a column of depth 0 is
    // expressed.
    for (int y = top; y <= bottom; ++y) strips[StripIndex(y, column)] = 0;
  }
};

TEST_F(CraterDivot, DeepensElevenColumnsAndPaintsThemInTheSkysColour) {
  for (int c = 95; c <= 105; ++c) g.HeightTable[c] = 100;
  // Water is given a row above the ground here, so a crater that also lowered or cleared it would
  // be seen.
  g.WaterTable[100] = 90;
  std::vector<uint8_t> strips = Strips();
  // The centre comes from the arguments; the slot's own position, still at the start-up value,
  // plays no part. Digging starts from each column's height, 100, and not from the row 50 that is
  // passed in.
  g.Bomb[1].MakeDivot(g, 100, 50);

  const int heights[] = {100, 103, 104, 105, 105, 105, 105, 105, 104, 103, 100};
  for (int c = 95; c <= 105; ++c) {
    EXPECT_EQ(g.HeightTable[c], heights[c - 95]) << "column " << c;
    // A column is painted from its old surface row down to its new one, both included: at depth 3
    // that is rows 100 to 103, four pixels.
    Paint(strips, c, 100, heights[c - 95]);
  }
  EXPECT_EQ(g.HeightTable[94], kGround);
  EXPECT_EQ(g.HeightTable[106], kGround);
  EXPECT_EQ(g.WaterTable[100], 90) << "water stays where it was";
  // Column 100: rows 100..105; column 95: row 100 alone; nothing else.
  EXPECT_EQ(g.Strip[100][100], 0);
  EXPECT_EQ(g.Strip[105][100], 0);
  EXPECT_EQ(g.Strip[106][100], kUnpainted);
  EXPECT_EQ(g.Strip[99][100], kUnpainted);
  EXPECT_EQ(g.Strip[100][95], 0);
  EXPECT_EQ(g.Strip[101][95], kUnpainted);
  EXPECT_EQ(g.Strip[99][95], kUnpainted);
  EXPECT_TRUE(Strips() == strips) << "only the crater's rows are painted";
}

TEST_F(CraterDivot, TheBottomRowsOfTheWindowTakeNoCrater) {
  struct Case {
    int32_t sy;
    bool crater;
  };
  // Row 185 is the last one that makes a crater. At 186 the call changes nothing, and that
  // includes the step that re-seats the buildings.
  const Case cases[] = {{185, true}, {186, false}, {199, false}, {250, false}, {0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "Sy " << c.sy);
    std::memset(g.HeightTable, kGround, WORLDWIDTH);
    for (int y = 0; y < WORLDHEIGHT; ++y) std::memset(g.Strip[y], kUnpainted, WORLDWIDTH);
    g.UsedBuildings = 1;
    // The building hangs at 777, well above the ground. Re-seating moves it to (150 - 16) * 100 =
    // 13400, although the crater at column 1000 is far from its middle column, 308.
    Stand(1, 30000, 777, tBuildingKind::Hangar);
    const std::vector<uint8_t> strips = Strips();
    g.Bomb[1].MakeDivot(g, 1000, c.sy);
    EXPECT_EQ(g.HeightTable[1000], c.crater ? kGround + 5 : kGround);
    EXPECT_EQ(g.Building[1].Mapy, c.crater ? (kGround - 16) * 100 : 777) << "re-seated or not";
    if (!c.crater) {
      EXPECT_TRUE(Strips() == strips);
    }
  }
}

TEST_F(CraterDivot, AColumnThatWouldReachRow200StaysAsItIs) {
  // A column is dug only if its height plus its depth stays below 200. Otherwise it is skipped
  // whole, neither cut to row 199 nor painted: 196 with depth 3 becomes 199, while 196 with depth
  // 4 stays 196. This keeps the painting inside the strips.
  struct Column {
    int column;  // depth by distance from 100: 0 3 4 5 5 5 5 5 4 3 0
    uint8_t before, after;
    bool painted;
  };
  const Column columns[] = {
      {95, 199, 199, true},   // depth 0: the surface pixel is painted all the same
      {96, 196, 199, true},   // 199 < 200
      {97, 196, 196, false},  // 200: left alone
      {98, 194, 199, true},   {99, 195, 195, false},  {100, 196, 196, false},
      {101, 190, 195, true},  {102, 200, 200, false},  // depth 5 over a row past the world
      {103, 250, 250, false}, {104, 197, 197, false}, {105, 200, 200, false},
  };
  for (const Column& c : columns) g.HeightTable[c.column] = c.before;
  std::vector<uint8_t> strips = Strips();
  g.Bomb[1].MakeDivot(g, 100, 60);
  for (const Column& c : columns) {
    SCOPED_TRACE(::testing::Message() << "column " << c.column);
    EXPECT_EQ(g.HeightTable[c.column], c.after);
    if (c.painted) Paint(strips, c.column, c.before, c.after);
  }
  EXPECT_TRUE(Strips() == strips);
}

TEST_F(CraterDivot, EveryBuildingComesToRestOnTheGroundUnderItsMiddleColumn) {
  // The middle column is MapX / 100 + 8, here 300 + 8 = 308. The left column gets another height,
  // so a building seated by its corner would end at 10400 and not 10700.
  g.HeightTable[300] = 120;  // left column of slot 1
  g.HeightTable[308] = 123;  // its middle column
  for (int c = 95; c <= 105; ++c) g.HeightTable[c] = 100;
  g.UsedBuildings = 3;
  Stand(1, 30000, (120 - 16) * 100, tBuildingKind::Factory);
  // This one has its middle at 92 + 8 = 100, the deepest part of the crater, so it must be seated
  // after the digging: (105 - 16) * 100 = 8900. Rubble sinks with the ground like a standing
  // building.
  Stand(2, 9200, (100 - 16) * 100, tBuildingKind::Rubble);  // middle column 100, in the crater
  Stand(3, 257800, 5, tBuildingKind::Tank);                 // middle column 2586
  Stand(4, 30000, 4444, tBuildingKind::Hangar);             // not in play
  // Slot 3 lies far from the crater and starts at 5. It still moves, to (77 - 16) * 100 = 6100,
  // because all buildings in play are re-seated after a crater and not just those near it.
  g.HeightTable[2586] = 77;

  g.Bomb[1].MakeDivot(g, 100, 50);

  EXPECT_EQ(g.Building[1].Mapy, (123 - 16) * 100) << "3 pixels down";
  EXPECT_EQ(g.Building[2].Mapy, (105 - 16) * 100);
  EXPECT_EQ(g.Building[3].Mapy, (77 - 16) * 100);
  EXPECT_EQ(g.Building[4].Mapy, 4444);
  EXPECT_EQ(g.Building[1].MapX, 30000);
  EXPECT_EQ(g.Building[2].Kind, tBuildingKind::Rubble);
}

TEST_F(CraterDivot, AtTheWorldsEdgesTheCraterIsCut) {
  struct Case {
    int32_t sx;
    std::vector<std::pair<int, int>> changed;  // column, height after; every other stays 100
  };
  // The crater keeps its shape and loses the columns outside 0 to 2598; it is not pushed inwards.
  // For 2600 it would span 2595 to 2605, so the cut falls after 2598, where the depth is 5, and
  // the right half is gone.
  const Case cases[] = {
      {2, {{0, 105}, {1, 105}, {2, 105}, {3, 105}, {4, 105}, {5, 104}, {6, 103}}},
      {0, {{0, 105}, {1, 105}, {2, 105}, {3, 104}, {4, 103}}},
      {-4, {{0, 103}}},  // columns 0 (depth 3) and 1 (depth 0) are within the world
      {2596,
       {{2592, 103}, {2593, 104}, {2594, 105}, {2595, 105}, {2596, 105}, {2597, 105}, {2598, 105}}},
      {2600, {{2596, 103}, {2597, 104}, {2598, 105}}},
      {2606, {}},  // a strike at the last column: the centre lies 8 past it
      {2611, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "SX " << c.sx);
    std::memset(g.HeightTable, 100, WORLDWIDTH);
    for (int y = 0; y < WORLDHEIGHT; ++y) std::memset(g.Strip[y], kUnpainted, WORLDWIDTH);
    std::vector<uint8_t> heights = Heights();
    std::vector<uint8_t> strips = Strips();
    // Columns of depth 0 are missing from the changed list but still have their surface pixel
    // painted. For -4 that is column 1, at row 100. The loop below then extends the columns that
    // got deeper.
    for (int32_t col = c.sx - 5; col <= c.sx + 5; ++col)
      if (col >= 0 && col < WORLDWIDTH) Paint(strips, col, 100, 100);  // at least the surface
    for (const auto& [col, h] : c.changed) {
      heights[col] = static_cast<uint8_t>(h);
      Paint(strips, col, 100, h);
    }
    EXPECT_NO_THROW(g.Bomb[1].MakeDivot(g, c.sx, 50));
    EXPECT_TRUE(Heights() == heights);
    EXPECT_TRUE(Strips() == strips);
  }
}

TEST_F(CraterDivot, AGroundStrikeBlowsItUnderTheBombsCentreFiveRowsLower) {
  struct Case {
    int32_t mapX, mapY;
    int centre;   // column
    bool crater;  // row Mapy div 100 + 13 up to 185
  };
  // Positions are divided down to whole pixels first: 50099 gives 500 and 17299 gives 172. The
  // centre is then 500 + 8 = 508 and the row 172 + 13 = 185, the last that makes a crater.
  const Case cases[] = {
      {50037, 4021, 508, true},   {50099, 17299, 508, true},  // row 172 + 13 = 185
      {50000, 17300, 508, false},                             // 173 + 13 = 186
      {259300, 4000, 2601, true},                             // cut at the last column
      {259800, 4000, 2606, true},                             // wholly past the last column
  };
  const int depth[] = {0, 3, 4, 5, 5, 5, 5, 5, 4, 3, 0};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "bomb at (" << c.mapX << ", " << c.mapY << ")");
    std::memset(g.HeightTable, kGround, WORLDWIDTH);
    // Pieces from the case before would still be live and spoil the count of 23.
    for (int i = 1; i <= MAXBULLET; ++i) g.Bullet[i].Used = false;
    std::vector<uint8_t> heights = Heights();
    if (c.crater) {
      // Only the right edge needs a check, since the smallest centre, 508, is far from column 0.
      // For 2606 no column passes it, so the expected heights stay level although the row allows a
      // crater.
      for (int d = -5; d <= 5; ++d)
        if (c.centre + d < WORLDWIDTH) heights[c.centre + d] = kGround + depth[d + 5];
    }
    tBomb& bomb = g.Bomb[9];
    bomb.Used = true;
    bomb.MapX = c.mapX;
    bomb.Mapy = c.mapY;
    EXPECT_NO_THROW(bomb.Die(g, tHitType::HitGround));
    EXPECT_TRUE(Heights() == heights);
    // The crater and the pieces do not depend on each other: a strike too low for a crater, or
    // past the last column, still throws all 23.
    EXPECT_EQ(UsedBullets(), 23) << "the shrapnel flies all the same";
    EXPECT_FALSE(bomb.Used);
  }
}

}  // namespace
}  // namespace qav
