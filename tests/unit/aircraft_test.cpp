// The aircraft's record: start-up, respawn, the control-state switches and the hit box.
#include "aircraft.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "aircraft_test_support.h"
#include "test_data.h"

namespace qav {
namespace {

using dromtest::DromGame;
using dromtest::kFlatGround;

// The points are numbered from 1. Each must lie on the aircraft's own corner, so that no smoke is
// left hanging at an earlier place.
void ExpectTrailAt(const tDrom& d, int32_t x, int32_t y) {
  for (int i = 1; i <= MAXSMOKETRAIL; ++i) {
    EXPECT_EQ(d.SmokeTrails[i].x, x) << "trail point " << i;
    EXPECT_EQ(d.SmokeTrails[i].y, y) << "trail point " << i;
  }
}

// ---------------------------------------------------------------- start-up

using AircraftInit = DromGame;

// Init runs over a record full of old values, so a preset field it failed to write would keep its
// leftover and show. The two picture files have to be in the scratch folder first, as they are
// opened by relative name.
TEST_F(AircraftInit, StandsLandedOverTheGroundUnderItsMiddle) {
  testdata::ScratchFolder dir;
  for (const char* name : {"rqav32.pic", "Lqav32.pic"})
    testdata::WriteGamePicture(dir.path(), testdata::GamePictureNamed(name), 32,
                               testdata::PatternPixel);
  // Only column 1090, under the middle of the picture, holds row 150.
  SetGround(1070, 1110, 100);
  // The middle is column 1080 + 20 / 2 = 1090. With the leftover Width of 7 it would be column
  // 1083, which holds row 100, and Mapy would not come out as 13400.
  HeightAt(g, 1090) = 150;
  // Leftovers that start-up must overwrite; the size matters for the column read.
  d.Width = d.Height = 7;
  d.WheelHeight = 3;
  d.AccelRate = d.FlipRate = d.Bombrate = d.shootrate = d.MaxSpeed = -1;
  d.LastAccel = d.LastFlip = d.Lastbomb = d.LastShoot = 99;
  d.SmokeColor = 48;
  d.XSpeed = 300;
  d.YSpeed = -20;
  d.Angle = 20;
  d.Direction = RLDIR::Left;
  d.Tilt = 12;
  d.EngineSpeed = 650;
  d.ControlState = tControlState::Dying;

  d.Init(g);

  EXPECT_EQ(d.MapX, 108000);
  // (150 - 16) * 100: the wheels stand 16 rows below the top of the picture, not at its full
  // height of 20.
  EXPECT_EQ(d.Mapy, 13400);
  EXPECT_EQ(d.Width, 20);
  EXPECT_EQ(d.Height, 20);
  EXPECT_EQ(d.WheelHeight, 16);
  EXPECT_EQ(d.XSpeed, 0);
  EXPECT_EQ(d.YSpeed, 0);
  EXPECT_EQ(d.Angle, 1);
  EXPECT_EQ(d.Direction, RLDIR::Right);
  EXPECT_EQ(d.Tilt, 0);
  EXPECT_EQ(d.ControlState, tControlState::Landed);
  EXPECT_EQ(d.EngineSpeed, 50);
  EXPECT_EQ(d.SmokeColor, 4);
  EXPECT_EQ(d.ControlTime, 0);
  EXPECT_EQ(d.AccelRate, 1);
  EXPECT_EQ(d.FlipRate, 6);
  EXPECT_EQ(d.Bombrate, 9);
  EXPECT_EQ(d.shootrate, 2);
  EXPECT_EQ(d.MaxSpeed, 8);
  EXPECT_EQ(d.LastAccel, 0);
  EXPECT_EQ(d.LastFlip, 0);
  EXPECT_EQ(d.Lastbomb, 0);
  EXPECT_EQ(d.LastShoot, 0);
  ExpectTrailAt(d, 108000, 13400);
  for (int i = 1; i <= DROMANGLES; ++i) {
    EXPECT_NE(d.RPic[i], nullptr) << i;
    EXPECT_NE(d.LPic[i], nullptr) << i;
  }
  EXPECT_EQ(p.heap().BlocksHeld(), 2u + 2 * DROMANGLES);  // ground tables and 64 pictures
  // The pictures have to be given back here, as TearDown frees only the ground tables, the two
  // blocks still held afterwards.
  d.FreePics(g);
  EXPECT_EQ(p.heap().BlocksHeld(), 2u);
}

// ---------------------------------------------------------------- respawn

struct RespawnPlace {
  // In hundredths of a pixel: 20050 is column 200, so the middle is 200 + 10 = 210. The odd 50 is
  // dropped for the column but kept in MapX.
  int32_t nMapx;
  int column;  // under the middle of the picture
  int ground;
  int32_t mapy;
};

using AircraftRespawn = DromGame;

TEST_F(AircraftRespawn, WheelsTouchTheGroundUnderTheMiddleColumn) {
  // Each mapy is (ground - 16) * 100, such as (60 - 16) * 100 = 4400. The last place puts the
  // middle on the world's last column, 258899 / 100 + 10 = 2598.
  const RespawnPlace places[] = {{108000, 1090, 150, 13400},
                                 {20050, 210, 60, 4400},
                                 {0, 10, 199, 18300},
                                 {258899, 2598, 30, 1400}};
  for (const RespawnPlace& c : places) {
    SCOPED_TRACE("NMapx " + std::to_string(c.nMapx));
    // The neighbours differ, so a wrong column shows.
    SetGround(std::max(0, c.column - 10), std::min(WORLDWIDTH - 1, c.column + 10), 90);
    HeightAt(g, c.column) = static_cast<uint8_t>(c.ground);
    d.Respawn(g, c.nMapx);
    EXPECT_EQ(d.MapX, c.nMapx);
    EXPECT_EQ(d.Mapy, c.mapy);
    ExpectTrailAt(d, c.nMapx, c.mapy);
  }
}

struct RespawnFrom {
  const char* name;
  tControlState state;
  RLDIR dir;
  int16_t angle;
  int32_t xs, ys, engine;
  int16_t smoke;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// RespawnFrom.
void PrintTo(const RespawnFrom& c, std::ostream* os) { *os << c.name; }

class AircraftRespawnFrom : public DromGame, public ::testing::WithParamInterface<RespawnFrom> {};

TEST_P(AircraftRespawnFrom, ResetsFlightAndKeepsRatesTicksAndRecoveryCount) {
  const RespawnFrom& c = GetParam();
  // Only the addresses matter. All 64 differ, so a pointer that Respawn cleared, reloaded or
  // swapped would show. They do not come from the game's heap, so FreePics must not be called on
  // this record.
  static uint8_t fakePictures[2 * DROMANGLES];
  for (int i = 1; i <= DROMANGLES; ++i) {
    d.RPic[i] = &fakePictures[i - 1];
    d.LPic[i] = &fakePictures[DROMANGLES + i - 1];
  }
  d.Angle = c.angle;
  d.Direction = c.dir;
  d.ControlState = c.state;
  d.XSpeed = c.xs;
  d.YSpeed = c.ys;
  d.EngineSpeed = c.engine;
  d.SmokeColor = c.smoke;
  d.MapX = 5000;
  d.Mapy = 19900;
  d.Tilt = -9;
  d.ControlTime = 11;
  d.AccelRate = 3;
  d.FlipRate = 7;
  d.Bombrate = 10;
  d.shootrate = 4;
  d.MaxSpeed = 5;
  d.LastAccel = 41;
  d.LastFlip = 42;
  d.Lastbomb = 43;
  d.LastShoot = 44;
  // Each point gets a place of its own, far from the new corner, so one left unwritten cannot
  // pass.
  for (int i = 1; i <= MAXSMOKETRAIL; ++i) d.SmokeTrails[i] = {i, -i};

  d.Respawn(g, 108000);

  EXPECT_EQ(d.ControlState, tControlState::Landed);
  EXPECT_EQ(d.SmokeColor, 4);
  EXPECT_EQ(d.MapX, 108000);
  EXPECT_EQ(d.Mapy, (kFlatGround - 16) * 100);
  EXPECT_EQ(d.XSpeed, 0);
  EXPECT_EQ(d.YSpeed, 0);
  EXPECT_EQ(d.Angle, 1);
  EXPECT_EQ(d.Direction, RLDIR::Right);
  EXPECT_EQ(d.Tilt, 0);
  EXPECT_EQ(d.EngineSpeed, 50);
  ExpectTrailAt(d, 108000, (kFlatGround - 16) * 100);
  // Left alone.
  EXPECT_EQ(d.ControlTime, 11);
  EXPECT_EQ(d.AccelRate, 3);
  EXPECT_EQ(d.FlipRate, 7);
  EXPECT_EQ(d.Bombrate, 10);
  EXPECT_EQ(d.shootrate, 4);
  EXPECT_EQ(d.MaxSpeed, 5);
  EXPECT_EQ(d.LastAccel, 41);
  EXPECT_EQ(d.LastFlip, 42);
  EXPECT_EQ(d.Lastbomb, 43);
  EXPECT_EQ(d.LastShoot, 44);
  EXPECT_EQ(d.Width, 20);
  EXPECT_EQ(d.Height, 20);
  EXPECT_EQ(d.WheelHeight, 16);
  for (int i = 1; i <= DROMANGLES; ++i) {
    EXPECT_EQ(d.RPic[i], &fakePictures[i - 1]);
    EXPECT_EQ(d.LPic[i], &fakePictures[DROMANGLES + i - 1]);
  }
}

// The function at the end puts the row's name into the test's name, so names must be unique and
// made of letters, digits or underscores. The last row already has the landed values, so there
// only the place, the tilt and the trail change.
INSTANTIATE_TEST_SUITE_P(
    Aircraft, AircraftRespawnFrom,
    ::testing::Values(
        RespawnFrom{"Crashed", tControlState::Crashed, RLDIR::Left, 20, 0, 0, 700, 48},
        RespawnFrom{"Dying", tControlState::Dying, RLDIR::Left, 7, -300, 250, 400, 48},
        RespawnFrom{"Stalled", tControlState::NoControl, RLDIR::Right, 28, 5, 106, 200, 4},
        RespawnFrom{"Flying", tControlState::Control, RLDIR::Right, 25, 0, -700, 700, 4},
        RespawnFrom{"Landed", tControlState::Landed, RLDIR::Right, 1, 0, 0, 50, 4}),
    [](const ::testing::TestParamInfo<RespawnFrom>& info) { return info.param.name; });

// ---------------------------------------------------------------- control-state switches

using AircraftState = DromGame;

// StartDying does not ask for the earlier state, not even Crashed. The smoke goes back to 4 in
// every round, or the 48 of the round before would hide a missing write.
TEST_F(AircraftState, StartDyingFromEveryStateTurnsTheSmokeDark) {
  for (tControlState s : {tControlState::Control, tControlState::NoControl, tControlState::Dying,
                          tControlState::Landed, tControlState::Crashed}) {
    SCOPED_TRACE(StateName(s));
    d.ControlState = s;
    d.SmokeColor = 4;
    d.ControlTime = 5;
    d.StartDying();
    EXPECT_EQ(d.ControlState, tControlState::Dying);
    EXPECT_EQ(d.SmokeColor, 48);
    EXPECT_EQ(d.ControlTime, 5);
  }
}

// Of the three switches tested here, this one alone touches ControlTime, and it alone leaves the
// smoke as it was.
TEST_F(AircraftState, LoseControlRestartsTheRecoveryCountAndKeepsTheSmoke) {
  d.ControlState = tControlState::Dying;
  d.SmokeColor = 48;
  d.ControlTime = 9;
  d.LoseControl();
  EXPECT_EQ(d.ControlState, tControlState::NoControl);
  EXPECT_EQ(d.ControlTime, 0);
  EXPECT_EQ(d.SmokeColor, 48);
  // A second stall while still out of control starts the count again.
  d.ControlTime = 12;
  d.LoseControl();
  EXPECT_EQ(d.ControlState, tControlState::NoControl);
  EXPECT_EQ(d.ControlTime, 0);
}

TEST_F(AircraftState, GainControlClearsTheSmoke) {
  d.ControlState = tControlState::NoControl;
  d.SmokeColor = 48;
  d.ControlTime = 18;
  d.GainControl();
  EXPECT_EQ(d.ControlState, tControlState::Control);
  EXPECT_EQ(d.SmokeColor, 4);
  EXPECT_EQ(d.ControlTime, 18);
}

// ---------------------------------------------------------------- hit box

struct HitCase {
  int32_t x, y;
  bool hit;
};

using AircraftHitBox = DromGame;

// For a 20 x 20 picture the box runs from the corner + 300 up to, but not including, the corner +
// 2000 - 300: here x from 100300 to 101699 and y from 5300 to 6699.
TEST_F(AircraftHitBox, ThreePixelsInsideThePictureLowerEdgesIncluded) {
  d.MapX = 100000;
  d.Mapy = 5000;
  const HitCase cases[] = {
      {100300, 5300, true},   // lower corner of the box
      {100299, 5300, false},  // one hundredth left of it
      {101699, 6699, true},   // upper corner, just inside
      {101700, 6000, false},  // right edge excluded
      {100500, 6700, false},  // bottom edge excluded
      {100300, 5299, false},  // one hundredth above the top
      {101000, 6000, true},   // the middle
      {99000, 6000, false},  {103000, 6000, false}, {101000, 4000, false}, {101000, 8000, false},
  };
  // The answer is the same in every state, so a caller that cares whether the aircraft flies has
  // to look at ControlState itself.
  for (tControlState s : {tControlState::Control, tControlState::NoControl, tControlState::Dying,
                          tControlState::Landed, tControlState::Crashed}) {
    d.ControlState = s;
    for (const HitCase& c : cases) {
      EXPECT_EQ(d.IsAHit(c.x, c.y), c.hit) << StateName(s) << " (" << c.x << ", " << c.y << ")";
    }
  }
}

// The box is -700 to 699 across and -1700 to -301 down. Divided by 100, -701 and -700 are the same
// column, so a comparison in whole pixels would fail here.
TEST_F(AircraftHitBox, FollowsNegativeCorners) {
  d.MapX = -1000;
  d.Mapy = -2000;
  EXPECT_TRUE(d.IsAHit(-700, -1700));
  EXPECT_FALSE(d.IsAHit(-701, -1700));
  EXPECT_TRUE(d.IsAHit(699, -301));
  EXPECT_FALSE(d.IsAHit(700, -1000));
  EXPECT_FALSE(d.IsAHit(0, -300));
}

}  // namespace
}  // namespace qav
