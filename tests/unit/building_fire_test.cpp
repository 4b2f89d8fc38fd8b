// The buildings' fire at the aircraft, the tank step, and the key that turns every building
// into a petrol store.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "buildings.h"
#include "landscape.h"
#include "main.h"
#include "platform_headless.h"
#include "projectiles.h"
#include "scancodes.h"
#include "world_test_support.h"

namespace qav {
namespace {

using K = tBuildingKind;

// Ground row of every column. Init would seat a 16-row building on it at Mapy (150 - 16) * 100 =
// 13400; Place then overwrites that height with the one the test asks for.
constexpr uint8_t kGround = 150;
// A kind's bit number is its enum value, so a set of shooters is an OR of such bits and has to fit
// in eight of them.
constexpr uint8_t kHangarAndTank =
    (1u << static_cast<int>(K::Hangar)) | (1u << static_cast<int>(K::Tank));

// No default label: the "?" after the switch is reached by a value that is none of the
// enumerators.
const char* KindName(K k) {
  switch (k) {
    case K::Rubble: return "Rubble";
    case K::TRubble: return "TRubble";
    case K::Hangar: return "Hangar";
    case K::Petrol: return "Petrol";
    case K::Tank: return "Tank";
    case K::Factory: return "Factory";
  }
  return "?";
}

using worldtest::Fields;
// The order of the fields matters: Fire overwrites element 9, LastShot, by its index. A field
// inserted before it would shift that index.
auto Fields(const tBuilding& b) {
  return std::make_tuple(b.MapX, b.Mapy, b.ScreenX, b.Screeny, b.Width, b.Height, b.Health,
                         static_cast<int>(b.Kind), static_cast<int>(b.Owner), b.LastShot,
                         b.ShootRate, b.ShootSpeed);
}
// Fire and the tank step test compare this tuple before and after a call to show that the
// aircraft's motion, control state and shot times were left alone.
auto Fields(const tDrom& d) {
  return std::make_tuple(d.MapX, d.Mapy, d.ScreenX, d.Screeny, d.XSpeed, d.YSpeed, d.Angle,
                         static_cast<int>(d.Direction), static_cast<int>(d.ControlState),
                         d.LastShoot, d.Lastbomb, d.EngineSpeed);
}

// The level's parameters as start-up sets them, flat ground, the pools as start-up leaves them.
class BuildingFire : public ::testing::Test {
 protected:
  void SetUp() override {
    g.Screen.Width = 320;
    g.Screen.Height = 200;
    g.Screen.Left = 0;
    g.GameLevel.Shooters = kHangarAndTank;
    // In map units, 100 to a pixel, so 7000 is the seventy pixels that the height test below
    // probes on both sides.
    g.GameLevel.SafeHeight = 7000;
    // The table has to exist before HeightAt writes to it, and before Place or InitBuildings read
    // the ground under a building.
    AllocHeightTable(g);
    for (int c = 0; c < WORLDWIDTH; ++c) HeightAt(g, c) = kGround;
    // The pools are used from slot 1 up. Slot 0 is not set here, but Take records it as well, so a
    // stray write to it would show.
    for (int i = 1; i <= MAXBULLET; ++i) g.Bullet[i].Init();
    for (int i = 1; i <= MAXBOMB; ++i) g.Bomb[i].Init();
    g.Drom.Width = 20;
    g.Drom.Height = 20;
    g.RandSeed = 0xC0FFEE;
    // A placed building has LastShot 0 and ShootRate 8, so at tick 1000 the rate lets it fire
    // unless a test sets other values.
    g.Counter = 1000;
  }
  void TearDown() override { FreeHeightTable(g); }

  // Init also puts LastShot, ShootRate and ShootSpeed back to 0, 8 and 300, so a test that wants
  // other values has to set them after this call.
  tBuilding& Place(int slot, int32_t mapX, int32_t mapY, K kind) {
    tBuilding& b = g.Building[slot];
    b.Init(g, mapX, kind, tTeam::Red);
    b.Mapy = mapY;
    return b;
  }
  // The aircraft's corner at (dx, dy) from the building's corner.
  void AircraftAt(const tBuilding& b, int32_t dx, int32_t dy) {
    // Rows grow downwards: a negative dy puts the aircraft above the building, which is where it
    // must be to draw fire.
    g.Drom.MapX = b.MapX + dx;
    g.Drom.Mapy = b.Mapy + dy;
  }

  // The element types come from the Fields overloads, so a field added to one of those tuples is
  // compared without a change here. Counter and UsedBuildings are not part of the snapshot.
  struct Snapshot {
    std::vector<decltype(Fields(tBullet{}))> bullets;
    std::vector<decltype(Fields(tBomb{}))> bombs;
    std::vector<decltype(Fields(tBuilding{}))> buildings;
    decltype(Fields(tDrom{})) drom;
    uint32_t seed;
    int16_t left;
  };
  Snapshot Take() const {
    Snapshot s;
    // Whole pools are copied, slot 0 included, so an index into these vectors is also the slot
    // number.
    for (const tBullet& b : g.Bullet) s.bullets.push_back(Fields(b));
    for (const tBomb& b : g.Bomb) s.bombs.push_back(Fields(b));
    for (const tBuilding& b : g.Building) s.buildings.push_back(Fields(b));
    s.drom = Fields(g.Drom);
    s.seed = g.RandSeed;
    s.left = g.Screen.Left;
    return s;
  }

  // Lets building `slot` fire and tells whether a bullet came out. A refusal must change
  // nothing at all; a shot fills the lowest free bullet slot and sets LastShot, nothing else.
  bool Fire(int slot) {
    const Snapshot before = Take();
    g.Building[slot].ShootPlayer(g);
    const Snapshot after = Take();
    // A drawn random number would change RandSeed, so an equal seed shows that firing draws none,
    // whether the shot came or was refused.
    EXPECT_EQ(after.seed, before.seed) << "a random number was drawn";
    EXPECT_TRUE(after.bombs == before.bombs);
    EXPECT_TRUE(after.drom == before.drom);
    EXPECT_EQ(after.left, before.left);
    for (int i = 0; i <= MAXBUILDING; ++i) {
      if (i != slot) {
        EXPECT_TRUE(after.buildings[i] == before.buildings[i]) << "building " << i;
      }
    }
    // Searched in the state before the call, since the shot itself marks its slot as used. It
    // stays 0 when the pool is full, and a bullet that appeared all the same would then fail the
    // comparison below.
    int lowestFree = 0;
    for (int i = 1; i <= MAXBULLET && lowestFree == 0; ++i)
      if (!std::get<8>(before.bullets[i])) lowestFree = i;  // Used
    // Collects every slot that differs, not just the expected one, so a second bullet or a write
    // to a wrong slot is caught too.
    std::vector<int> changed;
    for (int i = 0; i <= MAXBULLET; ++i)
      if (after.bullets[i] != before.bullets[i]) changed.push_back(i);

    // Starts as a copy of the old state. A refusal has to match it as it is; a shot has to match
    // it once LastShot is replaced.
    auto expectedBuilding = before.buildings[slot];
    if (changed.empty()) {
      EXPECT_TRUE(after.buildings[slot] == expectedBuilding) << "refused, yet the building changed";
      return false;
    }
    // Exactly one slot may have changed. With slots 1 to 5 and 7 to 10 in use, for example, the
    // list has to be {6}.
    EXPECT_EQ(changed, std::vector<int>{lowestFree});
    std::get<9>(expectedBuilding) = g.Counter.load();  // LastShot
    EXPECT_TRUE(after.buildings[slot] == expectedBuilding);
    return true;
  }

  // Declared before the game because the game is built on it: members are constructed in this
  // order and destroyed in reverse.
  HeadlessPlatform p;
  Game g{p};
};

// ---------------------------------------------------------------- the shot

TEST_F(BuildingFire, HangarFiresAtTheAircraftAboveIt) {
  tBuilding& b = Place(1, 10000, 15000, K::Hangar);
  // From the corner (10000, 15000) this is 6000 right and 8000 up, a distance of 10000. The factor
  // 300 / 10000 = 0.03 gives the speeds 180 and -240.
  g.Drom.MapX = 16000;
  g.Drom.Mapy = 7000;
  tBullet& bullet = g.Bullet[1];
  // What a slot that flew before may still hold.
  bullet.Age = 42;
  // Owner, Kind and Color below have to be overwritten by the shot, while Age and the screen
  // position have to survive it.
  bullet.ScreenX = 17;
  bullet.Screeny = -3;
  bullet.Owner = tProjOwner::Player;
  bullet.Kind = tBulletKind::Shrapnel;
  bullet.Color = 120;
  g.Counter = 50;
  ASSERT_TRUE(Fire(1));
  EXPECT_TRUE(bullet.Used);
  EXPECT_EQ(bullet.MapX, 10800);  // the building's centre
  EXPECT_EQ(bullet.Mapy, 15800);
  EXPECT_EQ(bullet.XSpeed, 180);  // 300 along (6000, -8000)
  EXPECT_EQ(bullet.YSpeed, -240);
  EXPECT_EQ(bullet.Owner, tProjOwner::CompBuilding);
  EXPECT_EQ(bullet.Color, 13);
  EXPECT_EQ(bullet.Kind, tBulletKind::BuildingBull);
  // The shot does not restart the age, so a bullet in a reused slot begins with what the slot's
  // last user left there.
  EXPECT_EQ(bullet.Age, 42);
  EXPECT_EQ(bullet.Width, 1);
  EXPECT_EQ(bullet.Height, 1);
  EXPECT_EQ(bullet.ScreenX, 17);
  EXPECT_EQ(bullet.Screeny, -3);
  EXPECT_EQ(b.LastShot, 50);
}

// One aiming case: the aircraft's offset, the building's bullet speed and the whole-number speeds
// expected after rounding.
struct AimCase {
  const char* what;
  int32_t dx, dy;  // aircraft corner minus building corner
  int16_t shootSpeed;
  int32_t xs, ys;
};
// GoogleTest finds this by argument lookup and prints the case's name in a failure instead of the
// raw bytes of the struct.
void PrintTo(const AimCase& c, std::ostream* os) { *os << c.what; }

// Keeps the helpers and set-up of BuildingFire and adds GetParam, so each row of the table runs on
// a fresh game.
class BuildingAim : public BuildingFire, public ::testing::WithParamInterface<AimCase> {};

TEST_P(BuildingAim, AlongTheLineBetweenTheCornersInSinglePrecision) {
  const AimCase& c = GetParam();
  // The building at MapX 50000 is in world column 500, so this puts it in window column 100, well
  // inside; the aim alone is under test.
  g.Screen.Left = 400;
  tBuilding& b = Place(3, 50000, 15000, K::Tank);
  // Has to follow Place, whose Init sets the speed back to 300.
  b.ShootSpeed = c.shootSpeed;
  AircraftAt(b, c.dx, c.dy);
  ASSERT_TRUE(Fire(3));
  const tBullet& bullet = g.Bullet[1];
  EXPECT_EQ(bullet.XSpeed, c.xs);
  EXPECT_EQ(bullet.YSpeed, c.ys);
  // The start is the building's centre, 8 pixels or 800 units from its corner, although the
  // direction is taken from corner to corner.
  EXPECT_EQ(bullet.MapX, 50800);
  EXPECT_EQ(bullet.Mapy, 15800);
}

// The factor 300 / distance is held as a single-precision float; the products with the
// distances are then rounded half to even. Where noted, the factor in double precision
// would round the other way.
INSTANTIATE_TEST_SUITE_P(
    Table, BuildingAim,
    ::testing::Values(
        AimCase{"WorkedExample", 6000, -8000, 300, 180, -240},
        AimCase{"AircraftBehindToTheLeft", -9000, -12000, 300, -180, -240},
        AimCase{"StraightAbove", 0, -10000, 300, 0, -300},
        AimCase{"JustHighEnough", 0, -7001, 300, 0, -300},
        AimCase{"TheBuildingsOwnSpeed", 6000, -8000, 150, 90, -120},
        // Factor 0.0322265625 exactly: 512 x it is 16.5, to even 16; in double 16.5000004 -> 17.
        AimCase{"FloatTieToEvenDown", 512, -9295, 300, 16, -300},
        // Factor 0.0390625 exactly: 107.5 to even 108; in double 107.4999964 -> 107.
        AimCase{"FloatTieToEvenUp", 2752, -7170, 300, 108, -280},
        AimCase{"FloatTieToEvenUpLeft", -2752, -7170, 300, -108, -280},
        // Factor 0.024658203125 exactly: -151.5 to even -152.
        AimCase{"FloatTieNegative", -6144, -10501, 300, -152, -259},
        // -238.5000056 in single precision, -238.4999958 in double.
        AimCase{"FloatRoundsXAway", -11799, -9003, 300, -239, -182},
        // -190.5000002 in single precision, -190.4999968 in double.
        AimCase{"FloatRoundsYAway", -11758, -9665, 300, -232, -191}),
    [](const auto& info) { return std::string(info.param.what); });

// ---------------------------------------------------------------- the tests before a shot

TEST_F(BuildingFire, OnlyWithItsCornerInsideTheWindow) {
  // The window column is MapX / 100 - Screen.Left and the row is Mapy / 100. MapX 100099 gives
  // 1000 - 1000 = 0 and is refused, 100100 gives 1 and fires; Mapy 99 is still row 0.
  struct Case {
    const char* what;
    int32_t mapX, mapY;
    bool fires;
  };
  // Screen.Left is 1000; the window's column 0 and row 0 count as outside.
  const Case cases[] = {
      {"column 0", 100000, 15000, false},
      {"column 0, right end", 100099, 15000, false},
      {"column 1", 100100, 15000, true},
      {"column 304: fires although not drawn", 130400, 15000, true},
      {"column 319", 131900, 15000, true},
      {"column 320", 132000, 15000, false},
      {"column -1", 99900, 15000, false},
      {"row 0", 110000, 99, false},
      {"row 1", 110000, 100, true},
      {"row 199", 110000, 19900, true},
      {"row 200", 110000, 20000, false},
      {"row -1", 110000, -100, false},
  };
  g.Screen.Left = 1000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (int i = 1; i <= MAXBULLET; ++i) g.Bullet[i].Init();
    // Placing the building anew sets LastShot back to 0. Counter stays at 1000, so after a case
    // that fired the rate would otherwise refuse the next one.
    tBuilding& b = Place(4, c.mapX, c.mapY, K::Hangar);
    // The offset moves with the building and meets the height test in every row, which leaves the
    // window as the one reason for a refusal.
    AircraftAt(b, -3000, -8000);
    EXPECT_EQ(Fire(4), c.fires);
  }
}

TEST_F(BuildingFire, AtMostOneShotPerShootRateTicks) {
  // A shot needs Counter - LastShot >= ShootRate: 107 - 100 = 7 is too soon for a rate of 8, 108 -
  // 100 = 8 is enough. LastShot 0 counts as a shot at tick 0, so a new building waits until tick
  // 8. A counter behind LastShot gives a negative difference and is refused.
  struct Case {
    int16_t rate;
    int32_t lastShot, counter;
    bool fires;
  };
  const Case cases[] = {
      {8, 100, 107, false}, {8, 100, 108, true}, {8, 100, 100, false}, {8, 100, 109, true},
      {8, 0, 0, false},     {8, 0, 7, false},    {8, 0, 8, true},      {3, 100, 102, false},
      {3, 100, 103, true},  {8, 100, 50, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "ShootRate " << c.rate << " LastShot " << c.lastShot
                                      << " Counter " << c.counter);
    for (int i = 1; i <= MAXBULLET; ++i) g.Bullet[i].Init();
    tBuilding& b = Place(5, 20000, 15000, K::Hangar);
    b.ShootRate = c.rate;
    b.LastShot = c.lastShot;
    AircraftAt(b, 4000, -9000);
    g.Counter = c.counter;
    EXPECT_EQ(Fire(5), c.fires);
    // A refusal leaves the old time in place, so asking again and again does not push the next
    // shot back.
    EXPECT_EQ(b.LastShot, c.fires ? c.counter : c.lastShot);
  }
}

TEST_F(BuildingFire, OnlyTheKindsOfTheLevelsShooters) {
  struct Case {
    uint8_t shooters;
    K kind;
    bool fires;
  };
  // A mask without the usual hangar and tank bits shows that the level's setting decides who
  // fires, not a fixed list of kinds.
  const uint8_t onlyFactories = 1u << static_cast<int>(K::Factory);
  const Case cases[] = {
      {kHangarAndTank, K::Hangar, true},
      {kHangarAndTank, K::Tank, true},
      {kHangarAndTank, K::Factory, false},
      {kHangarAndTank, K::Petrol, false},
      {kHangarAndTank, K::Rubble, false},
      {kHangarAndTank, K::TRubble, false},
      {onlyFactories, K::Factory, true},
      {onlyFactories, K::Hangar, false},
      {onlyFactories, K::Tank, false},
      {0, K::Hangar, false},
      {0, K::Tank, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << KindName(c.kind) << " with shooters 0x" << std::hex << int{c.shooters});
    // Set in every round because the mask is part of the case and would otherwise carry over from
    // the one before.
    g.GameLevel.Shooters = c.shooters;
    for (int i = 1; i <= MAXBULLET; ++i) g.Bullet[i].Init();
    tBuilding& b = Place(6, 30000, 15000, c.kind);
    AircraftAt(b, 2000, -10000);
    EXPECT_EQ(Fire(6), c.fires);
  }
}

TEST_F(BuildingFire, DestroyedShootersFallSilent) {
  for (K kind : {K::Hangar, K::Tank}) {
    SCOPED_TRACE(KindName(kind));
    for (int i = 1; i <= MAXBULLET; ++i) g.Bullet[i].Init();
    tBuilding& b = Place(7, 30000, 15000, kind);
    AircraftAt(b, 2000, -10000);
    // Blowup turns the hangar into Rubble and the tank into TRubble. Neither kind has its bit in
    // Shooters, which is enough to silence them.
    b.Blowup();
    // Far beyond ShootRate since LastShot 0, so the refusal cannot come from the rate.
    g.Counter = 5000;
    EXPECT_FALSE(Fire(7));
  }
}

TEST_F(BuildingFire, OnlyAtAnAircraftMoreThanSeventyPixelsAbove) {
  // The limit is strict and looks at the height alone: 7000 above is refused even with the
  // aircraft 12000 to the left, 7001 fires even with it 15000 to the right.
  struct Case {
    int32_t dx, dy;
    bool fires;
  };
  const Case cases[] = {
      {0, -7000, false},    {0, -7001, true},      {0, -6999, false},
      {0, 0, false},        {0, 5000, false},      {-12000, -7000, false},
      {15000, -7001, true}, {-8000, -15000, true}, {3000, 3000, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "dx " << c.dx << " dy " << c.dy);
    for (int i = 1; i <= MAXBULLET; ++i) g.Bullet[i].Init();
    g.Screen.Left = 400;
    tBuilding& b = Place(8, 60000, 15000, K::Hangar);
    AircraftAt(b, c.dx, c.dy);
    EXPECT_EQ(Fire(8), c.fires);
  }
}

TEST_F(BuildingFire, AFullBulletPoolKeepsTheChanceForLater) {
  // Marking the slots as used is enough to fill the pool; their other fields do not matter to the
  // search for a free one.
  for (int i = 1; i <= MAXBULLET; ++i) g.Bullet[i].Used = true;
  tBuilding& b = Place(9, 10000, 15000, K::Tank);
  b.LastShot = 100;
  AircraftAt(b, 6000, -8000);
  // 100 ticks after the last shot, so the rate allows one and the full pool is the one thing in
  // the way.
  g.Counter = 200;
  EXPECT_FALSE(Fire(9));
  EXPECT_EQ(b.LastShot, 100);
  // Unlike the aircraft's gun, the refused shot took no tick: a slot that frees up in the
  // same tick is used at once.
  g.Bullet[700].Used = false;
  EXPECT_TRUE(Fire(9));
  EXPECT_TRUE(g.Bullet[700].Used);
  EXPECT_EQ(g.Bullet[700].XSpeed, 180);
  EXPECT_EQ(b.LastShot, 200);
}

TEST_F(BuildingFire, TakesTheLowestFreeBulletSlot) {
  // Slots 11 and up are free as well, so taking slot 6 shows that the search starts from the
  // bottom.
  for (int i = 1; i <= 10; ++i) g.Bullet[i].Used = true;
  g.Bullet[6].Used = false;
  tBuilding& b = Place(10, 10000, 15000, K::Hangar);
  AircraftAt(b, 6000, -8000);
  ASSERT_TRUE(Fire(10));  // checks that slot 6, and only it, changed
  EXPECT_EQ(g.Bullet[6].Kind, tBulletKind::BuildingBull);
}

TEST_F(BuildingFire, EachBuildingKeepsItsOwnRate) {
  tBuilding& first = Place(1, 10000, 15000, K::Hangar);
  tBuilding& second = Place(2, 12000, 15000, K::Tank);
  // Puts the second building four ticks out of step. At tick 8 it has waited 8 - 4 = 4 and is
  // refused while the first fires; at tick 12 it has waited 8, and the first only 4.
  second.LastShot = 4;
  g.Drom.MapX = 20000;
  g.Drom.Mapy = 5000;
  struct Step {
    int32_t counter;
    bool first, second;
  };
  const Step steps[] = {{8, true, false}, {12, false, true}, {16, true, false}, {20, false, true}};
  for (const Step& s : steps) {
    SCOPED_TRACE(::testing::Message() << "Counter " << s.counter);
    g.Counter = s.counter;
    EXPECT_EQ(Fire(1), s.first);
    EXPECT_EQ(Fire(2), s.second);
  }
  EXPECT_EQ(first.LastShot, 16);
  EXPECT_EQ(second.LastShot, 20);
}

// ---------------------------------------------------------------- the petrol key

TEST_F(BuildingFire, AfterTheAKeyNoBuildingFires) {
  InitBuildings(g);
  g.Building[2].Blowup();  // a tank already destroyed
  // The flat ground seats every roof at Mapy 13400, so the aircraft is 12400 above them, well over
  // the SafeHeight of 7000.
  g.Drom.Mapy = 1000;      // high above every roof (row 134)

  // Each building with the window around it and the aircraft above it.
  auto fireAll = [&](int32_t counter) {
    std::vector<int> fired;
    for (int slot = 1; slot <= g.UsedBuildings; ++slot) {
      SCOPED_TRACE(::testing::Message() << "slot " << slot);
      tBuilding& b = g.Building[slot];
      // Puts the building in window column 100, or further left where the window would start
      // before the world: the first one, at MapX 700, stays in column 7 with Left 0.
      g.Screen.Left = static_cast<int16_t>(std::max(0, static_cast<int>(b.MapX / 100) - 100));
      g.Drom.MapX = b.MapX + 5000;
      // Each call of fireAll needs a counter at least ShootRate past the last one, or the rate
      // would refuse the buildings that fired before.
      g.Counter = counter;
      if (Fire(slot)) fired.push_back(slot);
    }
    return fired;
  };
  // The level's hangars and tanks, less the destroyed tank.
  EXPECT_EQ(fireAll(1000), (std::vector<int>{5, 6, 9, 10, 11, 12, 16, 17, 18, 19}));

  // The handler takes in the key press and ProcessKeys then acts on it, so the test makes both
  // calls in this order.
  kbISR(g, Make(Scan::A));
  ProcessKeys(g);
  // Slot 2 is included: the key turns even the destroyed tank's rubble into a petrol store.
  for (int slot = 1; slot <= 20; ++slot) EXPECT_EQ(g.Building[slot].Kind, K::Petrol) << slot;
  // Thousands of ticks have passed since the first round, so the silence comes from the kind:
  // Petrol has no bit in Shooters.
  EXPECT_TRUE(fireAll(5000).empty());
  EXPECT_TRUE(fireAll(9000).empty());
}

// ---------------------------------------------------------------- the tank step

TEST_F(BuildingFire, MoveTankChangesNothing) {
  InitBuildings(g);
  // A destroyed, a recently firing and a displaced building differ from a freshly placed level, so
  // a step that reset or reseated them would be noticed.
  g.Building[5].Blowup();
  g.Building[6].LastShot = 77;
  g.Building[12].Mapy = 4400;
  // Steps of three alternate odd and even slots, so both bullet kinds appear, with speeds from -19
  // to 20 in each direction.
  for (int i = 1; i <= 40; i += 3) {
    tBullet& b = g.Bullet[i];
    b.Used = true;
    b.MapX = 1000 * i;
    b.Mapy = 300 * i;
    b.XSpeed = i - 20;
    b.YSpeed = 20 - i;
    b.Color = static_cast<int16_t>(i);
    b.Age = static_cast<int16_t>(i / 2);
    b.Kind = i % 2 ? tBulletKind::BuildingBull : tBulletKind::Shrapnel;
    b.Owner = tProjOwner::CompBuilding;
  }
  for (int i = 2; i <= 20; i += 5) {
    tBomb& b = g.Bomb[i];
    b.Used = true;
    b.MapX = 5000 * i;
    b.Mapy = 100 * i;
    b.XSpeed = 50;
    b.YSpeed = i;
    b.Angle = static_cast<int16_t>(i % 32 + 1);
  }
  g.Drom.MapX = 108000;
  g.Drom.Mapy = 9000;
  g.Drom.XSpeed = 250;
  g.Screen.Left = 956;
  g.UsedBuildings = 20;
  const Snapshot before = Take();
  const int32_t counter = g.Counter.load();
  // Several calls in a row, so that an effect which builds up from frame to frame would show too.
  for (int frame = 0; frame < 3; ++frame) MoveTank(g);
  const Snapshot after = Take();
  EXPECT_TRUE(after.buildings == before.buildings);
  EXPECT_TRUE(after.bullets == before.bullets);
  EXPECT_TRUE(after.bombs == before.bombs);
  EXPECT_TRUE(after.drom == before.drom);
  EXPECT_EQ(after.seed, before.seed);
  EXPECT_EQ(after.left, before.left);
  // Checked apart because the snapshot holds neither the counter nor the number of buildings.
  EXPECT_EQ(g.Counter.load(), counter);
  EXPECT_EQ(g.UsedBuildings, 20);
}

}  // namespace
}  // namespace qav
