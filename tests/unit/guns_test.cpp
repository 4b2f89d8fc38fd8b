// The aircraft's gun, bomb release and smoke trail, and the keys that fire them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "aircraft.h"
#include "aircraft_test_support.h"
#include "main.h"
#include "scancodes.h"
#include "vga.h"
#include "world_test_support.h"

namespace qav {
namespace {

using dromtest::DromGame;
using worldtest::RefRandom;

// Tests loop over these five states to show that the gun, the bomb release and the trail work the
// same in each of them.
constexpr tControlState kAllStates[] = {tControlState::Control, tControlState::NoControl,
                                        tControlState::Dying, tControlState::Landed,
                                        tControlState::Crashed};

// Labels a failing table row, giving for example "Left angle 5".
std::string Name(RLDIR dir, int angle) {
  return std::string(dir == RLDIR::Right ? "Right" : "Left") + " angle " + std::to_string(angle);
}

using worldtest::Fields;

// Counts the occupied slots of one pool by adding up the Used flags. Slots run from 1 to the
// pool's maximum, so slot 0 is left out of the count although the snapshots do cover it.
int UsedCount(const Game& g, bool bombs) {
  int n = 0;
  if (bombs) {
    for (int i = 1; i <= MAXBOMB; ++i) n += g.Bomb[i].Used;
  } else {
    for (int i = 1; i <= MAXBULLET; ++i) n += g.Bullet[i].Used;
  }
  return n;
}

// The aircraft at (50000, 10000) in flight; the pools as start-up leaves them.
class Guns : public DromGame {
 protected:
  // The base fixture has to be set up before Fly can place the aircraft. Last shot and last bomb
  // are not touched here, so a test starts with both at 0.
  void SetUp() override {
    DromGame::SetUp();
    Fly(tControlState::Control, RLDIR::Right, 1, 300, 50000, 10000, 300, 0);
    // A fixed seed makes each colour draw repeatable. EveryColourOfTheRangeComesUp replays the
    // sequence from this same value, so the two must be changed together.
    g.RandSeed = 0x1234ABCD;
  }
  // Both pools and the generator, to show that a refused call changed nothing.
  struct Snapshot {
    // The element type is taken from whatever Fields returns, so the snapshot follows that helper
    // when the set of compared fields changes.
    std::vector<decltype(Fields(tBullet{}))> bullets;
    std::vector<decltype(Fields(tBomb{}))> bombs;
    uint32_t seed;
  };
  // Copies every array element, slot 0 included, so that the index in the vector is the slot
  // number. The tests that compare slot by slot rely on this.
  Snapshot Take() const {
    Snapshot s;
    for (const tBullet& b : g.Bullet) s.bullets.push_back(Fields(b));
    for (const tBomb& b : g.Bomb) s.bombs.push_back(Fields(b));
    s.seed = g.RandSeed;
    return s;
  }
  // Takes a second snapshot and compares it with the first. The last shot or bomb tick is not part
  // of it, because a refusal on a full pool does change that tick; tests check it separately.
  void ExpectUnchanged(const Snapshot& s) const {
    const Snapshot now = Take();
    EXPECT_TRUE(now.bullets == s.bullets) << "a bullet slot changed";
    EXPECT_TRUE(now.bombs == s.bombs) << "a bomb slot changed";
    EXPECT_EQ(now.seed, s.seed) << "a random number was drawn";
  }
};

// ---------------------------------------------------------------- the gun

TEST_F(Guns, ShootIsLimitedToOneShotPerTwoTicks) {
  struct Step {
    int32_t counter;
    bool fires;
    int32_t lastShoot;  // after the call
  };
  // LastShoot starts at 0, so ticks 0 and 1 are still too early.
  const Step steps[] = {{0, false, 0}, {1, false, 0}, {2, true, 2},  {2, false, 2},
                        {3, false, 2}, {4, true, 4},  {4, false, 4}, {5, false, 4},
                        {7, true, 7},  {9, true, 9},  {10, false, 9}};
  int fired = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(::testing::Message() << "Counter " << s.counter);
    g.Counter = s.counter;
    const Snapshot before = Take();
    d.Shoot(g);
    if (s.fires) {
      // Nothing frees a slot during this test, so the n-th successful shot must sit in slot n.
      ++fired;
      EXPECT_TRUE(g.Bullet[fired].Used);
    } else {
      ExpectUnchanged(before);
    }
    EXPECT_EQ(UsedCount(g, false), fired);
    EXPECT_EQ(d.LastShoot, s.lastShoot);
  }
}

// The tick is recorded even when no slot is found, while no random number is drawn. With all slots
// taken at tick 10, a shot at 11 is refused although a slot is free again, and the one at 12 goes
// through.
TEST_F(Guns, AFullBulletPoolStillTakesTheTick) {
  for (int i = 1; i <= MAXBULLET; ++i) g.Bullet[i].Used = true;
  g.Counter = 10;
  Snapshot before = Take();
  d.Shoot(g);
  ExpectUnchanged(before);
  EXPECT_EQ(d.LastShoot, 10);

  // A slot frees up, but the refused shot has delayed the next one.
  g.Bullet[1000].Used = false;
  g.Counter = 11;
  before = Take();
  d.Shoot(g);
  ExpectUnchanged(before);
  EXPECT_EQ(d.LastShoot, 10);

  g.Counter = 12;
  d.Shoot(g);
  EXPECT_TRUE(g.Bullet[1000].Used);
  EXPECT_EQ(g.Bullet[1000].Owner, tProjOwner::Player);
  EXPECT_EQ(d.LastShoot, 12);
}

// One row of the bullet table. Speeds are rounded to the nearest whole number before the
// aircraft's velocity is added: facing left at angle 5 gives -283 on both axes, and with (-100,
// 40) the bullet gets (-383, -243).
struct ShotCase {
  RLDIR dir;
  int16_t angle;
  int32_t xs, ys;              // the aircraft's velocity
  int32_t bulletXs, bulletYs;  // 400 along the bearing plus the aircraft's velocity
  int32_t offX, offY;          // the rear point from the picture corner, hundredths
};

// The bearing is (angle - 1) steps of 11.25 degrees, with y growing downwards, and facing left
// turns it by half a circle. The start point is turned the same way, so the offsets for right and
// left at one angle add up to (2000, 2000), as (400, 200) and (1600, 1800) do at angle 5.
TEST_F(Guns, BulletFliesAlongTheBearingFromTheRearPoint) {
  const RLDIR R = RLDIR::Right, L = RLDIR::Left;
  // 400 at 22.5 degrees is (369.55, 153.07); at 45 degrees 282.84 both ways; at 11.25
  // degrees (392.31, 78.04).
  const ShotCase cases[] = {
      {R, 1, 50, 0, 450, 0, 0, 800},
      {L, 1, -50, 0, -450, 0, 2000, 1200},
      {R, 5, 0, 0, 283, 283, 400, 200},
      {R, 5, 120, -30, 403, 253, 400, 200},
      {L, 5, -100, 40, -383, -243, 1600, 1800},
      {R, 3, 0, 0, 370, 153, 200, 400},
      {R, 9, 7, 11, 7, 411, 1200, 0},
      {L, 9, 0, -60, 0, -460, 800, 2000},
      {R, 17, -300, 0, -700, 0, 2000, 1200},
      {L, 17, 300, 0, 700, 0, 0, 800},
      {R, 25, 0, -200, 0, -600, 800, 2000},
      {R, 32, 0, 0, 392, -78, 0, 1000},
      {L, 32, 0, 0, -392, 78, 2000, 1000},
  };
  for (const ShotCase& c : cases) {
    SCOPED_TRACE(Name(c.dir, c.angle));
    // Frees the slot used by the previous row; otherwise this shot would land in slot 2 and the
    // checks on slot 1 would read an old bullet.
    for (int i = 1; i <= MAXBULLET; ++i) g.Bullet[i].Init();
    Fly(tControlState::Control, c.dir, c.angle, 300, 50000, 10000, c.xs, c.ys);
    // The counter stays at 100 for every row, so without this reset the second row would be
    // refused by the rate limit.
    d.LastShoot = 0;
    g.Counter = 100;
    d.Shoot(g);
    const tBullet& b = g.Bullet[1];
    ASSERT_TRUE(b.Used);
    EXPECT_EQ(b.XSpeed, c.bulletXs);
    EXPECT_EQ(b.YSpeed, c.bulletYs);
    EXPECT_EQ(b.MapX, 50000 + c.offX);
    EXPECT_EQ(b.Mapy, 10000 + c.offY);
    EXPECT_FALSE(g.Bullet[2].Used);
    // The aircraft itself is not moved by its gun.
    EXPECT_EQ(d.XSpeed, c.xs);
    EXPECT_EQ(d.YSpeed, c.ys);
  }
}

// Shoot sets owner, kind, colour, position and speed, and leaves the other fields as the slot held
// them. The odd values planted below show which fields it writes.
TEST_F(Guns, BulletColourIsOneDrawOfTenAndTheRestComesFromThePool) {
  for (uint32_t seed : {0u, 1u, 1234u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu, 0x1234ABCDu}) {
    SCOPED_TRACE(::testing::Message() << "seed " << seed);
    tBullet& b = g.Bullet[1];
    // Releases the slot taken for the previous seed. It must come before the planted values, which
    // it could otherwise overwrite.
    b.Init();
    // What a slot that flew before may still hold.
    b.Age = 37;
    b.Width = 3;
    b.Height = 5;
    b.ScreenX = -9;
    b.Screeny = 44;
    b.Owner = tProjOwner::CompBuilding;
    b.Kind = tBulletKind::Shrapnel;
    b.Color = 2;
    g.RandSeed = seed;
    // An independent generator started from the same seed predicts the colour. Comparing its seed
    // afterwards proves that Shoot drew once, with the same range of ten, giving 118 to 127.
    RefRandom ref{seed};
    const int16_t colour = static_cast<int16_t>(118 + ref(10));
    d.LastShoot = 0;
    g.Counter = 50;
    d.Shoot(g);
    EXPECT_TRUE(b.Used);
    EXPECT_EQ(b.Color, colour);
    EXPECT_GE(b.Color, 118);
    EXPECT_LE(b.Color, 127);
    EXPECT_EQ(g.RandSeed, ref.seed);  // exactly one draw
    EXPECT_EQ(b.Owner, tProjOwner::Player);
    EXPECT_EQ(b.Kind, tBulletKind::PlaneBull);
    EXPECT_EQ(b.Age, 37);
    EXPECT_EQ(b.Width, 3);
    EXPECT_EQ(b.Height, 5);
    EXPECT_EQ(b.ScreenX, -9);
    EXPECT_EQ(b.Screeny, 44);
  }
}

// Fires 400 shots at ticks 2, 4, 6 and so on, the fastest rate allowed. No bullet is moved or
// freed in between, so slot i holds the i-th draw of the sequence.
TEST_F(Guns, EveryColourOfTheRangeComesUp) {
  std::vector<int> seen(256, 0);
  for (int32_t t = 0; t < 400; ++t) {
    g.Counter = 2 + 2 * t;
    d.Shoot(g);
  }
  // Must start from the seed set in SetUp, since the shots above have already advanced the game's
  // own generator.
  RefRandom ref{0x1234ABCD};
  for (int i = 1; i <= 400; ++i) {
    const int colour = 118 + ref(10);
    ASSERT_EQ(g.Bullet[i].Color, colour) << "bullet " << i;
    ++seen[colour];
  }
  for (int c = 118; c <= 127; ++c) EXPECT_GT(seen[c], 0) << c;
}

TEST_F(Guns, FiresInEveryControlState) {
  for (tControlState s : kAllStates) {
    SCOPED_TRACE(StateName(s));
    for (int i = 1; i <= MAXBULLET; ++i) g.Bullet[i].Init();
    Fly(s, RLDIR::Right, 1, 300, 50000, 10000, 50, 0);
    // Each state fires at the same tick 20, so the limit has to be cleared or just the first state
    // would shoot.
    d.LastShoot = 0;
    g.Counter = 20;
    d.Shoot(g);
    EXPECT_TRUE(g.Bullet[1].Used);
    EXPECT_EQ(g.Bullet[1].XSpeed, 450);
    EXPECT_EQ(d.ControlState, s);
  }
}

// Slot 4 is the lowest gap and must be chosen over the free slots above it. The comparison runs
// from slot 0, so a write to the unused first element would show up as well.
TEST_F(Guns, TakesTheLowestFreeSlotAndTouchesNoOther) {
  for (int i = 1; i <= 6; ++i) g.Bullet[i].Used = true;
  g.Bullet[4].Used = false;
  g.Bullet[9].Used = false;  // free anyway: a higher free slot
  const Snapshot before = Take();
  g.Counter = 30;
  d.Shoot(g);
  EXPECT_TRUE(g.Bullet[4].Used);
  const Snapshot after = Take();
  for (int i = 0; i <= MAXBULLET; ++i) {
    if (i != 4) {
      ASSERT_TRUE(after.bullets[i] == before.bullets[i]) << "slot " << i;
    }
  }
  EXPECT_TRUE(after.bombs == before.bombs);
}

// ---------------------------------------------------------------- the bomb release

TEST_F(Guns, DropBombIsLimitedToOneBombPerNineTicks) {
  struct Step {
    int32_t counter;
    bool drops;
    int32_t lastbomb;
  };
  const Step steps[] = {{0, false, 0},    {8, false, 0},    {9, true, 9},    {9, false, 9},
                        {17, false, 9},   {18, true, 18},   {26, false, 18}, {27, true, 27},
                        {100, true, 100}, {108, false, 100}};
  int dropped = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(::testing::Message() << "Counter " << s.counter);
    g.Counter = s.counter;
    const Snapshot before = Take();
    d.DropBomb(g);
    if (s.drops) {
      ++dropped;
      EXPECT_TRUE(g.Bomb[dropped].Used);
    } else {
      ExpectUnchanged(before);
    }
    EXPECT_EQ(UsedCount(g, true), dropped);
    EXPECT_EQ(d.Lastbomb, s.lastbomb);
  }
}

// As with the gun, a release that finds no slot still restarts the wait. The failed try at 20
// blocks tick 28, although slot 3 is free by then, and 29 succeeds.
TEST_F(Guns, AFullBombPoolStillTakesTheTick) {
  for (int i = 1; i <= MAXBOMB; ++i) g.Bomb[i].Used = true;
  g.Counter = 20;
  Snapshot before = Take();
  d.DropBomb(g);
  ExpectUnchanged(before);
  EXPECT_EQ(d.Lastbomb, 20);

  g.Bomb[3].Used = false;
  g.Counter = 28;
  before = Take();
  d.DropBomb(g);
  ExpectUnchanged(before);
  EXPECT_EQ(d.Lastbomb, 20);

  g.Counter = 29;
  d.DropBomb(g);
  EXPECT_TRUE(g.Bomb[3].Used);
  EXPECT_EQ(d.Lastbomb, 29);
}

// One row of the bomb table. The offset depends on the angle alone and not on the facing, unlike
// the gun's start point, which is why the right and left rows for one angle are equal.
struct BombCase {
  RLDIR dir;
  int16_t angle;
  int32_t offX, offY;  // from the picture corner, 1500 towards Angle + 8 steps
};

// The direction is (angle + 8) steps of 11.25 degrees, without the gun's minus one. Angle 24 makes
// 32 steps, a full circle, hence (1500, 0); angle 1 makes 101.25 degrees, hence (-293, 1471).
TEST_F(Guns, BombStartsFifteenPixelsOutWithTheAircraftsVelocity) {
  const RLDIR R = RLDIR::Right, L = RLDIR::Left;
  // 1500 at 11.25 degrees off an axis is (1471.18, 292.64); at 146.25 degrees
  // (-1247.22, 833.35).
  const BombCase cases[] = {
      {R, 1, -293, 1471}, {L, 1, -293, 1471}, {R, 9, -1471, -293}, {L, 9, -1471, -293},
      {R, 25, 1471, 293}, {L, 25, 1471, 293}, {R, 17, 293, -1471}, {L, 17, 293, -1471},
      {R, 24, 1500, 0},   {R, 8, -1500, 0},   {R, 5, -1247, 833},  {L, 32, 0, 1500},
  };
  // Standing still, and moving with mixed signs, to show that the velocity is copied unchanged and
  // has no effect on the start point.
  const int32_t velocities[][2] = {{0, 0}, {250, -40}, {-333, 77}};
  for (const BombCase& c : cases) {
    for (const auto& v : velocities) {
      SCOPED_TRACE(::testing::Message()
                   << Name(c.dir, c.angle) << " velocity (" << v[0] << ", " << v[1] << ")");
      for (int i = 1; i <= MAXBOMB; ++i) g.Bomb[i].Init();
      tBomb& b = g.Bomb[1];
      // These leftovers must be overwritten by DropBomb, otherwise a reused slot would keep the
      // owner and angle of its earlier bomb.
      b.Owner = tProjOwner::CompBuilding;  // left over from an earlier use
      b.Angle = 3;
      Fly(tControlState::Control, c.dir, c.angle, 300, 50000, 10000, v[0], v[1]);
      d.Lastbomb = 0;
      g.Counter = 40;
      // Taken just before the drop, because the seed must come out the same: a bomb uses no random
      // number.
      const uint32_t seed = g.RandSeed;
      d.DropBomb(g);
      ASSERT_TRUE(b.Used);
      EXPECT_EQ(b.MapX, 50000 + c.offX);
      EXPECT_EQ(b.Mapy, 10000 + c.offY);
      EXPECT_EQ(b.XSpeed, v[0]);
      EXPECT_EQ(b.YSpeed, v[1]);
      EXPECT_EQ(b.Angle, c.angle);
      EXPECT_EQ(b.Owner, tProjOwner::Player);
      EXPECT_EQ(b.Width, 16);
      EXPECT_EQ(b.Height, 16);
      EXPECT_EQ(g.RandSeed, seed);  // no draw
      EXPECT_FALSE(g.Bomb[2].Used);
      EXPECT_EQ(UsedCount(g, false), 0);
    }
  }
}

// Slots 1 and 2 are occupied, so the bomb must go into slot 3 in each state. At angle 1 the x
// offset is -293 even when facing left.
TEST_F(Guns, BombsDropInEveryControlStateIntoTheLowestFreeSlot) {
  for (tControlState s : kAllStates) {
    SCOPED_TRACE(StateName(s));
    for (int i = 1; i <= MAXBOMB; ++i) g.Bomb[i].Init();
    g.Bomb[1].Used = g.Bomb[2].Used = true;
    Fly(s, RLDIR::Left, 1, 300, 50000, 10000, -120, 0);
    d.Lastbomb = 0;
    g.Counter = 50;
    const Snapshot before = Take();
    d.DropBomb(g);
    EXPECT_TRUE(g.Bomb[3].Used);
    EXPECT_EQ(g.Bomb[3].MapX, 50000 - 293);
    EXPECT_EQ(g.Bomb[3].XSpeed, -120);
    const Snapshot after = Take();
    for (int i = 0; i <= MAXBOMB; ++i) {
      if (i != 3) {
        ASSERT_TRUE(after.bombs[i] == before.bombs[i]) << "slot " << i;
      }
    }
    EXPECT_TRUE(after.bullets == before.bullets);
  }
}

// ---------------------------------------------------------------- the keys

class GunKeys : public Guns {
 protected:
  // Stands for one pass of the main loop: sets the tick, then handles the keys once. Key state
  // carries over between calls, so a key stays held until its break code is sent.
  void Frame(int32_t counter) {
    g.Counter = counter;
    ProcessKeys(g);
  }
};

// Holding a fire key shoots again whenever the rate allows, and holding both keys gives no more
// bullets than one. Shots fall at ticks 2, 4, 6, 8 and 11; tick 12 is one tick after 11 and is
// refused, which leaves five.
TEST_F(GunKeys, FireKeysShootEveryFrameTheRateAllows) {
  struct Binding {
    const char* name;
    std::vector<Scan> keys;
  };
  const Binding bindings[] = {
      {"C", {Scan::C}}, {"Space", {Scan::Space}}, {"C and Space", {Scan::C, Scan::Space}}};
  struct Step {
    int32_t counter;
    int bullets;  // after the frame
  };
  // Several frames share a tick; a shot every second tick.
  const Step steps[] = {{2, 1}, {2, 1}, {3, 1}, {4, 2}, {5, 2},  {6, 3},
                        {6, 3}, {7, 3}, {8, 4}, {8, 4}, {11, 5}, {12, 5}};
  for (const Binding& binding : bindings) {
    SCOPED_TRACE(binding.name);
    const std::vector<Scan>& keys = binding.keys;
    for (int i = 1; i <= MAXBULLET; ++i) g.Bullet[i].Init();
    // Both the current and the previous key state are cleared, so that no key from the last
    // binding counts as held.
    g.KeyState = {};
    g.OldKeys = {};
    d.LastShoot = 0;
    for (Scan k : keys) kbISR(g, Make(k));
    for (const Step& s : steps) {
      Frame(s.counter);
      EXPECT_EQ(UsedCount(g, false), s.bullets) << "Counter " << s.counter;
    }
    for (Scan k : keys) kbISR(g, Break(k));
    // Both ticks are far enough past the shot at 11 for the rate to allow one, so an unchanged
    // count can come only from the released keys.
    Frame(20);
    Frame(30);
    EXPECT_EQ(UsedCount(g, false), 5) << "released";
    EXPECT_EQ(UsedCount(g, true), 0);
  }
}

// Two conditions must hold in the same frame: the key went down since the last frame, and nine
// ticks have passed. A press that comes too early is lost, not kept: the one at 70 is 5 ticks
// after the bomb at 65, and holding on until 80 drops nothing.
TEST_F(GunKeys, BombKeyReleasesOnAFreshPressOnly) {
  struct Step {
    bool down;
    int32_t counter;
    int bombs;  // after the frame
  };
  const Step steps[] = {
      {true, 10, 1},   // pressed
      {true, 30, 1},   // held: the rate would allow it, the key is not new
      {true, 50, 1},   //
      {false, 60, 1},  // released
      {true, 65, 2},   // pressed again
      {false, 66, 2},  //
      {true, 70, 2},   // pressed within nine ticks of the last bomb
      {true, 80, 2},   // held
      {false, 81, 2},  //
      {true, 82, 3},   //
  };
  bool down = false;
  for (const Step& s : steps) {
    SCOPED_TRACE(::testing::Message() << "Counter " << s.counter);
    // A code is sent only when the key changes, so consecutive rows with the same value mean a key
    // held or left alone.
    if (s.down != down) kbISR(g, s.down ? Make(Scan::B) : Break(Scan::B));
    down = s.down;
    Frame(s.counter);
    EXPECT_EQ(UsedCount(g, true), s.bombs);
  }
  EXPECT_EQ(d.Lastbomb, 82);
  EXPECT_EQ(UsedCount(g, false), 0);
}

// ---------------------------------------------------------------- the smoke trail

class Trail : public DromGame {
 protected:
  // Background value for page and screen. It lies outside the trail colours used here (4 to 12 and
  // 48 to 56), so any plotted pixel differs from it.
  static constexpr uint8_t kFill = 0xAA;
  // Left edge of the window in whole columns, while trail points are in hundredths; hence the
  // factor 100 wherever a point is placed.
  static constexpr int16_t kLeft = 1000;

  // The page must be allocated before it can be filled and made the target. The window is then 320
  // by 200 at column 1000, and all points are parked at row 300, below it, so that a test sees
  // just the points it places.
  void SetUp() override {
    DromGame::SetUp();
    InitVideo(g);
    AllocPage(g, g.VPage);
    std::memset(g.VPage, kFill, PAGESIZE);
    std::memset(p.ScreenMemory(), kFill, VIDEOMEMSIZE);
    TargetPage(g);
    g.Screen.Width = 320;
    g.Screen.Height = 200;
    g.Screen.Left = kLeft;
    // Every point far below the window unless a test places it.
    for (int i = 1; i <= MAXSMOKETRAIL; ++i) d.SmokeTrails[i] = {(kLeft + 100) * 100, 30000};
  }
  // Drawing is pointed back at the screen before the page is freed, so that the target does not
  // refer to released memory. The base fixture goes last because the game is still needed here.
  void TearDown() override {
    TargetScreen(g);
    FreePage(g, g.VPage);
    DromGame::TearDown();
  }
  // The expected picture before any point is drawn. Tests set single pixels in it and compare the
  // whole buffer, which also catches stray writes.
  static std::vector<uint8_t> Blank(size_t size) { return std::vector<uint8_t>(size, kFill); }
  std::vector<uint8_t> Page() const { return std::vector<uint8_t>(g.VPage, g.VPage + PAGESIZE); }
};

// Column is x / 100 - Screen.Left and row is y / 100; points are drawn in columns 1 to 319 and
// rows 1 to 199, so column 0 and row 0 stay empty. Division truncates towards zero: y = -50 gives
// row 0 and is dropped for that reason.
TEST_F(Trail, OnePointIsPlottedOnlyInsideTheWindow) {
  struct Case {
    const char* what;
    int32_t x, y;     // map point
    int column, row;  // -1: not plotted
  };
  // Screen.Left is 1000.
  const Case cases[] = {
      {"column 0", 100000, 5000, -1, -1},
      {"column 0, right end", 100099, 5000, -1, -1},
      {"column 1", 100100, 5000, 1, 50},
      {"column 319", 131900, 5000, 319, 50},
      {"column 319, right end", 131999, 5099, 319, 50},
      {"column 320", 132000, 5000, -1, -1},
      {"column -1", 99900, 5000, -1, -1},
      {"row 0", 110000, 99, -1, -1},
      {"row 1", 110000, 100, 100, 1},
      {"row 199", 110000, 19999, 100, 199},
      {"row 200", 110000, 20000, -1, -1},
      {"row -1", 110000, -100, -1, -1},
      {"above the world, truncated to row 0", 110000, -50, -1, -1},
      {"left of the world", -5000, 5000, -1, -1},
      // The screen coordinates are 16-bit: 65536 rows further down is the same row.
      {"row 65536 + 77", 110000, (65536 + 77) * 100, 100, 77},
  };
  // The first and the last trail point, which also have the lowest and highest colour: 1 / 2 + 4 =
  // 4 and 16 / 2 + 4 = 12.
  for (int slot : {1, 16}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message() << c.what << " in trail point " << slot);
      std::memset(g.VPage, kFill, PAGESIZE);
      // Parks all points again, since the previous pass left one in the other slot.
      for (int i = 1; i <= MAXSMOKETRAIL; ++i) d.SmokeTrails[i] = {(kLeft + 100) * 100, 30000};
      d.SmokeTrails[slot] = {c.x, c.y};
      d.ShowTrails(g);
      std::vector<uint8_t> want = Blank(PAGESIZE);
      if (c.column >= 0) want[c.row * 320 + c.column] = static_cast<uint8_t>(slot / 2 + 4);
      EXPECT_TRUE(Page() == want);
    }
  }
}

TEST_F(Trail, OlderPointsAreDarkerAndDyingTurnsAllSixteenAtOnce) {
  // Point i at column 10 i, row i + 20.
  for (int i = 1; i <= MAXSMOKETRAIL; ++i)
    d.SmokeTrails[i] = {(kLeft + 10 * i) * 100, (i + 20) * 100};
  // Point i gets i / 2 + 4 in whole numbers, so point 1 stands alone and the others share a colour
  // in pairs up to point 16. The dying table is the same with 48 in place of 4.
  const uint8_t normal[16] = {4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12};
  const uint8_t dying[16] = {48, 49, 49, 50, 50, 51, 51, 52, 52, 53, 53, 54, 54, 55, 55, 56};
  const uint8_t* tables[] = {normal, dying};
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round == 0 ? "in control" : "dying");
    // The points were placed before this call and are not placed again, so the second round shows
    // that the colour is worked out when drawing and not stored with each point.
    if (round == 1) d.StartDying();
    std::memset(g.VPage, kFill, PAGESIZE);
    d.ShowTrails(g);
    std::vector<uint8_t> want = Blank(PAGESIZE);
    for (int i = 1; i <= MAXSMOKETRAIL; ++i) want[(i + 20) * 320 + 10 * i] = tables[round][i - 1];
    EXPECT_TRUE(Page() == want);
  }
  // The trail is only drawn: its points stay.
  for (int i = 1; i <= MAXSMOKETRAIL; ++i) {
    EXPECT_EQ(d.SmokeTrails[i].x, (kLeft + 10 * i) * 100) << i;
    EXPECT_EQ(d.SmokeTrails[i].y, (i + 20) * 100) << i;
  }
}

// Points are plotted from 1 up to 16, so the last one wins. The added i stays below one pixel: y
// runs from 6001 to 6016, which is row 60 throughout.
TEST_F(Trail, NewerPointsCoverOlderOnesOnTheSamePixel) {
  for (int i = 1; i <= MAXSMOKETRAIL; ++i) d.SmokeTrails[i] = {(kLeft + 50) * 100 + i, 6000 + i};
  d.ShowTrails(g);
  std::vector<uint8_t> want = Blank(PAGESIZE);
  want[60 * 320 + 50] = 12;  // the newest point's colour
  EXPECT_TRUE(Page() == want);
}

// With the point fixed at map column 1200, a left edge of 1199 gives column 1, which is drawn, and
// 1200 gives column 0, which is not. A left edge of 0 puts it at 1200, beyond the right side.
TEST_F(Trail, ColumnsCountFromTheWindowsLeftEdge) {
  struct Case {
    int16_t left;
    int column;
  };
  // The point stays at map column 1200.
  const Case cases[] = {{0, -1}, {900, 300}, {1000, 200}, {1199, 1}, {1200, -1}, {1201, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "Screen.Left " << c.left);
    g.Screen.Left = c.left;
    std::memset(g.VPage, kFill, PAGESIZE);
    d.SmokeTrails[5] = {120000, 7000};
    d.ShowTrails(g);
    std::vector<uint8_t> want = Blank(PAGESIZE);
    // Trail point 5 has colour 5 / 2 + 4 = 6.
    if (c.column >= 0) want[70 * 320 + c.column] = 6;
    EXPECT_TRUE(Page() == want);
  }
}

// The same call writes to the screen once the target is switched, and the page must then stay at
// its fill value.
TEST_F(Trail, DrawsIntoTheCurrentTarget) {
  d.SmokeTrails[16] = {(kLeft + 40) * 100, 3000};
  TargetScreen(g);
  d.ShowTrails(g);
  std::vector<uint8_t> screen = Blank(VIDEOMEMSIZE);
  screen[30 * 320 + 40] = 12;
  EXPECT_TRUE(std::vector<uint8_t>(p.ScreenMemory(), p.ScreenMemory() + VIDEOMEMSIZE) == screen);
  EXPECT_TRUE(Page() == Blank(PAGESIZE));
}

TEST_F(Trail, SmokesInEveryControlState) {
  for (tControlState s : kAllStates) {
    SCOPED_TRACE(StateName(s));
    d.ControlState = s;
    // Set by hand because assigning the state directly bypasses StartDying. With the base fixed at
    // 4, point 1 must come out as colour 4 whatever the state is.
    d.SmokeColor = 4;
    d.SmokeTrails[1] = {(kLeft + 7) * 100, 800};
    std::memset(g.VPage, kFill, PAGESIZE);
    d.ShowTrails(g);
    EXPECT_EQ(g.VPage[8 * 320 + 7], 4);
  }
}

}  // namespace
}  // namespace qav
