// The flight model: cruise, gravity, thrust, steering and recovery, the rear point, the dying
// angle, and one frame of motion with its window, ramming, ground, stall, tumble and trail.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "aircraft.h"
#include "aircraft_test_support.h"
#include "world_pieces.h"
#include "world_test_support.h"

namespace qav {
namespace {

using dromtest::DromGame;
using dromtest::kFlatGround;
using worldtest::ExpectedPieces;
using worldtest::Piece;
using worldtest::RefRandom;

// Tests that sweep this list show what each state does, including the ones where the call must
// change nothing. A state added to the enum has to be added here too, or those sweeps silently
// pass it by.
constexpr tControlState kAllStates[] = {tControlState::Control, tControlState::NoControl,
                                        tControlState::Dying, tControlState::Landed,
                                        tControlState::Crashed};

std::string DirName(RLDIR dir) { return dir == RLDIR::Right ? "Right" : "Left"; }
std::string Name(RLDIR dir, int angle) { return DirName(dir) + " angle " + std::to_string(angle); }

// The nose's bearing in angle steps, 0..31, from the meaning of Angle and Direction.
int BearingSteps(RLDIR dir, int angle) {
  // Bearings run clockwise from 0 at the right, because map rows grow downwards. Facing left adds
  // half a circle: Right angle 1 gives 0, Left angle 1 gives 16, and Left angle 17 gives 32, which
  // folds to 0. The added 32 before the last modulo keeps a negative sum out of the result.
  return ((dir == RLDIR::Right ? angle - 1 : angle + 15) % 32 + 32) % 32;
}

// ---------------------------------------------------------------- cruise and fall

struct CruiseCase {
  // One row holds the attitude and engine speed going in, and the velocity that must come out.
  RLDIR dir;
  int16_t angle;
  int32_t engine;
  // Speeds are in hundredths of a pixel per frame, with positive ys pointing down the screen.
  int32_t xs, ys;
};

using FlightCruise = DromGame;

// The velocity is the engine speed times the cosine and sine of the bearing, rounded to the
// nearest unit instead of truncated. Right angle 2 is 11.25 degrees, so engine 50 gives 49.04 and
// 9.75, stored as 49 and 10. The Left 32 row checks rounding of a negative value: -686.5 becomes
// -687.
TEST_F(FlightCruise, VelocityFollowsBearingAndEngineSpeed) {
  const CruiseCase cases[] = {
      {RLDIR::Right, 1, 50, 50, 0},      {RLDIR::Right, 2, 50, 49, 10},
      {RLDIR::Right, 5, 100, 71, 71},    {RLDIR::Right, 25, 700, 0, -700},
      {RLDIR::Left, 1, 50, -50, 0},      {RLDIR::Left, 9, 300, 0, -300},
      {RLDIR::Right, 9, 300, 0, 300},    {RLDIR::Right, 17, 200, -200, 0},
      {RLDIR::Left, 17, 200, 200, 0},    {RLDIR::Left, 25, 100, 0, 100},
      {RLDIR::Left, 5, 100, -71, -71},   {RLDIR::Right, 4, 100, 83, 56},
      {RLDIR::Left, 32, 700, -687, 137}, {RLDIR::Right, 32, 700, 687, -137},
  };
  for (const CruiseCase& c : cases) {
    SCOPED_TRACE(Name(c.dir, c.angle) + " engine " + std::to_string(c.engine));
    d.ControlState = tControlState::Control;
    d.Direction = c.dir;
    d.Angle = c.angle;
    d.EngineSpeed = c.engine;
    // Starting from values no row expects makes a component that Cruise leaves unwritten fail the
    // test.
    d.XSpeed = 12345;
    d.YSpeed = -12345;
    d.Cruise();
    EXPECT_EQ(d.XSpeed, c.xs);
    EXPECT_EQ(d.YSpeed, c.ys);
  }
}

// In the four other states the velocity belongs to gravity, the crash or the standstill, so a
// Cruise call has to leave it alone even with a usable angle and engine speed set.
TEST_F(FlightCruise, OnlyUnderControl) {
  for (tControlState s : kAllStates) {
    if (s == tControlState::Control) continue;
    SCOPED_TRACE(StateName(s));
    d.ControlState = s;
    d.Angle = 5;
    d.EngineSpeed = 300;
    d.XSpeed = 33;
    d.YSpeed = -7;
    d.Cruise();
    EXPECT_EQ(d.XSpeed, 33);
    EXPECT_EQ(d.YSpeed, -7);
  }
}

// One call of Fall adds 6 to the downward speed, so a climb of -10 becomes -4. The sideways speed
// is untouched, which is why a falling aircraft follows a parabola.
TEST_F(FlightCruise, GravityOnlyWhenStalledOrDying) {
  for (tControlState s : kAllStates) {
    SCOPED_TRACE(StateName(s));
    d.ControlState = s;
    d.XSpeed = 40;
    d.YSpeed = -10;
    d.Fall();
    const bool falls = s == tControlState::NoControl || s == tControlState::Dying;
    EXPECT_EQ(d.YSpeed, falls ? -4 : -10);
    EXPECT_EQ(d.XSpeed, 40);
  }
}

// ---------------------------------------------------------------- thrust

struct ThrustCase {
  // Each row gives the state and engine speed before the call, the signed amount, and both values
  // afterwards.
  tControlState state;
  int32_t engine;
  int16_t amt;
  tControlState stateAfter;
  int32_t engineAfter;
};

using FlightThrust = DromGame;

// The sum is clamped to 50..700, so a huge amount lands on the limit instead of passing it: 50 by
// 1000 gives 700. From Landed, any call takes off, even one with zero or a negative amount; 50 by
// -50 would be 0 and is held at 50. The engine speed also changes while stalled, dying or crashed,
// without changing the state.
TEST_F(FlightThrust, EngineStaysWithinFiftyAndSevenHundredAndLandedTakesOff) {
  using S = tControlState;
  const ThrustCase cases[] = {
      {S::Landed, 50, -50, S::Control, 50},       {S::Landed, 50, 50, S::Control, 100},
      {S::Landed, 50, 0, S::Control, 50},         {S::Control, 700, 50, S::Control, 700},
      {S::Control, 650, 50, S::Control, 700},     {S::Control, 100, -50, S::Control, 50},
      {S::Control, 50, -50, S::Control, 50},      {S::Control, 300, 50, S::Control, 350},
      {S::Control, 50, 1000, S::Control, 700},    {S::Control, 700, -1000, S::Control, 50},
      {S::NoControl, 200, 50, S::NoControl, 250}, {S::Dying, 300, -50, S::Dying, 250},
      {S::Crashed, 100, 50, S::Crashed, 150},
  };
  for (const ThrustCase& c : cases) {
    SCOPED_TRACE(std::string(StateName(c.state)) + " at " + std::to_string(c.engine) + " by " +
                 std::to_string(c.amt));
    d.ControlState = c.state;
    d.EngineSpeed = c.engine;
    d.Thrust(c.amt);
    EXPECT_EQ(d.ControlState, c.stateAfter);
    EXPECT_EQ(d.EngineSpeed, c.engineAfter);
  }
}

// ---------------------------------------------------------------- steering

struct SteerCase {
  // Both turning directions share one table, so the row itself says which method to call.
  tControlState state;
  RLDIR dir;
  int16_t angle;
  bool left;  // GoLeft, else GoRight
  int16_t angleAfter;
  int16_t tiltAfter;  // 99: not recomputed
  int16_t controlTimeAfter;
};

using FlightSteer = DromGame;

// GoLeft lowers Angle and GoRight raises it, whichever way the aircraft faces, with 1 and 32 as
// neighbours. Steering works under control and in a stall, but just the stalled calls count
// towards recovery, taking ControlTime from 3 to 4. Dying, landed and crashed aircraft ignore the
// call entirely, and the untouched 99 in Tilt shows that not even the tilt is recomputed.
TEST_F(FlightSteer, LeftTurnsCounterClockwiseRightClockwiseWithWrapAround) {
  using S = tControlState;
  const RLDIR R = RLDIR::Right, L = RLDIR::Left;
  const SteerCase cases[] = {
      {S::Control, R, 1, true, 32, 1, 3},    {S::Control, L, 1, true, 32, 0, 3},
      {S::Control, R, 32, false, 1, 0, 3},   {S::Control, L, 32, false, 1, 0, 3},
      {S::Control, R, 5, true, 4, -3, 3},    {S::Control, L, 5, true, 4, 3, 3},
      {S::Control, R, 5, false, 6, -5, 3},   {S::Control, L, 5, false, 6, 5, 3},
      {S::Control, R, 17, false, 18, 15, 3}, {S::Control, L, 17, true, 16, -16, 3},
      {S::NoControl, R, 1, true, 32, 1, 4},  {S::NoControl, L, 32, false, 1, 0, 4},
      {S::NoControl, L, 9, true, 8, 7, 4},   {S::Dying, R, 5, true, 5, 99, 3},
      {S::Dying, L, 32, false, 32, 99, 3},   {S::Landed, R, 1, true, 1, 99, 3},
      {S::Landed, R, 1, false, 1, 99, 3},    {S::Crashed, L, 32, false, 32, 99, 3},
      {S::Crashed, R, 9, true, 9, 99, 3},
  };
  for (const SteerCase& c : cases) {
    SCOPED_TRACE(std::string(StateName(c.state)) + " " + Name(c.dir, c.angle) +
                 (c.left ? " GoLeft" : " GoRight"));
    d.ControlState = c.state;
    d.Direction = c.dir;
    d.Angle = c.angle;
    d.Tilt = 99;
    d.ControlTime = 3;
    if (c.left)
      d.GoLeft();
    else
      d.GoRight();
    EXPECT_EQ(d.Angle, c.angleAfter);
    EXPECT_EQ(d.Direction, c.dir);
    EXPECT_EQ(d.Tilt, c.tiltAfter);
    EXPECT_EQ(d.ControlTime, c.controlTimeAfter);
    EXPECT_EQ(d.ControlState, c.state);
  }
}

// LoseControl replaces the state and clears the leftover count of 7, but keeps the dark smoke
// colour. Each of the next 18 steering calls adds one to the count. Recovery is decided when a
// call finds the count already full, so it takes one call more, and that call resets the smoke to
// 4.
TEST_F(FlightSteer, ControlComesBackOnTheNineteenthCallAfterAStall) {
  d.ControlState = tControlState::Dying;  // shot down, then caught at the top of the sky
  d.SmokeColor = 48;
  d.ControlTime = 7;
  d.Direction = RLDIR::Right;
  d.Angle = 10;
  d.LoseControl();
  // RECOVERYTIME is even here, so the alternating turns cancel out and the angle is back at 10
  // after the loop.
  for (int call = 1; call <= RECOVERYTIME; ++call) {
    if (call % 2)
      d.GoLeft();
    else
      d.GoRight();
    // An early recovery would make all the later checks misleading, so the test stops at the first
    // call where it happens.
    ASSERT_EQ(d.ControlState, tControlState::NoControl) << "call " << call;
    EXPECT_EQ(d.ControlTime, call);
    EXPECT_EQ(d.SmokeColor, 48);
  }
  EXPECT_EQ(d.Angle, 10);
  d.GoRight();  // the 19th still turns, then recovers
  EXPECT_EQ(d.ControlState, tControlState::Control);
  EXPECT_EQ(d.SmokeColor, 4);
  EXPECT_EQ(d.ControlTime, 18);
  EXPECT_EQ(d.Angle, 11);
  // Once control is back, further turns move the nose but leave the count standing at 18.
  d.GoRight();
  EXPECT_EQ(d.ControlState, tControlState::Control);
  EXPECT_EQ(d.ControlTime, 18);
  EXPECT_EQ(d.Angle, 12);
}

// The ten calls made before the second stall must not be credited. If they were, control would
// return within the loop of 18 instead of on the call after it.
TEST_F(FlightSteer, SecondStallRestartsTheCount) {
  d.ControlState = tControlState::Control;
  d.LoseControl();
  for (int call = 0; call < 10; ++call) d.GoLeft();
  EXPECT_EQ(d.ControlTime, 10);
  d.LoseControl();
  for (int call = 0; call < RECOVERYTIME; ++call) d.GoLeft();
  EXPECT_EQ(d.ControlState, tControlState::NoControl);
  d.GoLeft();
  EXPECT_EQ(d.ControlState, tControlState::Control);
}

// ---------------------------------------------------------------- spin, flip, tilt, bearing

struct SpinCase {
  // The facing and angle are set first, then the spin is applied; the facing has to survive it.
  RLDIR dir;
  int16_t angle, spin, angleAfter;
};

using FlightSpin = DromGame;

// Raising the nose means opposite changes of Angle for the two facings: with a spin of 3, Right 10
// goes down to 7 and Left 10 goes up to 13. The result wraps within 1..32, so Right 5 by 16 gives
// -11 and then 21, and Right 1 by 1 gives 0, stored as 32. This differs from GoLeft and GoRight,
// which turn the same way for both facings.
TEST_F(FlightSpin, PositiveRaisesTheNoseAndZeroBecomesThirtyTwo) {
  const RLDIR R = RLDIR::Right, L = RLDIR::Left;
  const SpinCase cases[] = {{R, 1, 1, 32},  {R, 32, -1, 1}, {L, 32, 1, 1},    {L, 1, -1, 32},
                            {R, 5, 16, 21}, {L, 5, 16, 21}, {R, 16, -16, 32}, {L, 16, 16, 32},
                            {R, 10, 3, 7},  {L, 10, 3, 13}, {R, 2, 1, 1},     {L, 31, 1, 32}};
  for (const SpinCase& c : cases) {
    SCOPED_TRACE(Name(c.dir, c.angle) + " spin " + std::to_string(c.spin));
    d.Direction = c.dir;
    d.Angle = c.angle;
    d.Spin(c.spin);
    EXPECT_EQ(d.Angle, c.angleAfter);
    EXPECT_EQ(d.Direction, c.dir);
  }
}

// A flip swaps the facing and moves Angle by 16, half a circle, so two flips restore the start.
TEST_F(FlightSpin, FlipRollsOverAndBack) {
  d.Direction = RLDIR::Right;
  d.Angle = 1;
  d.Flip();
  EXPECT_EQ(d.Direction, RLDIR::Left);
  EXPECT_EQ(d.Angle, 17);
  d.Flip();
  EXPECT_EQ(d.Direction, RLDIR::Right);
  EXPECT_EQ(d.Angle, 1);
}

// Adding 16 to Angle cancels the half circle between the two facings. Right 5 and Left 21 both
// have bearing 4, so the flight path does not jump when the picture changes. The range checks come
// first because a result outside 1..32 could still give a matching bearing after the modulo.
TEST_F(FlightSpin, FlipKeepsTheBearingForEveryAngle) {
  for (RLDIR dir : {RLDIR::Right, RLDIR::Left}) {
    for (int16_t a = 1; a <= DROMANGLES; ++a) {
      SCOPED_TRACE(Name(dir, a));
      d.Direction = dir;
      d.Angle = a;
      d.Flip();
      EXPECT_NE(d.Direction, dir);
      ASSERT_GE(d.Angle, 1);
      ASSERT_LE(d.Angle, 32);
      EXPECT_EQ(BearingSteps(d.Direction, d.Angle), BearingSteps(dir, a));
    }
  }
}

struct TiltCase {
  // The expected tilt belongs to the facing as well as the angle; the same angle has opposite
  // signs for most rows.
  RLDIR dir;
  int16_t angle, tilt;
};

// Angles 1..15 and 16..32 use different formulas. Facing right, the tilt is 1 - Angle in the first
// half and 33 - Angle in the second, so it jumps from -14 at 15 to 17 at 16. Facing left, it is
// Angle - 1 and then Angle - 32, jumping from 14 to -16. The rows on both sides of the jump pin
// down where the halves meet.
TEST_F(FlightSpin, TiltByDirectionAndHalf) {
  const RLDIR R = RLDIR::Right, L = RLDIR::Left;
  const TiltCase cases[] = {{R, 1, 0},   {R, 9, -8},   {R, 15, -14}, {R, 16, 17},
                            {R, 25, 8},  {R, 32, 1},   {L, 1, 0},    {L, 9, 8},
                            {L, 15, 14}, {L, 16, -16}, {L, 17, -15}, {L, 32, 0}};
  for (const TiltCase& c : cases) {
    SCOPED_TRACE(Name(c.dir, c.angle));
    d.Direction = c.dir;
    d.Angle = c.angle;
    d.Tilt = 99;
    d.CalcTilt();
    EXPECT_EQ(d.Tilt, c.tilt);
  }
}

// The tilt is derived from Angle and the facing, so a Spin that moved the nose without recomputing
// it would leave a stale value. Left 20 by -1 arrives at 19, in the second half, which gives 19 -
// 32 = -13.
TEST_F(FlightSpin, SpinRecomputesTheTilt) {
  d.Direction = RLDIR::Right;
  d.Angle = 3;
  d.Tilt = 99;
  d.Spin(1);  // angle 2
  EXPECT_EQ(d.Tilt, -1);
  d.Direction = RLDIR::Left;
  d.Angle = 20;
  d.Spin(-1);  // angle 19
  EXPECT_EQ(d.Tilt, -13);
}

struct BearingCase {
  // Each row pairs an attitude with its bearing in radians.
  RLDIR dir;
  int16_t angle;
  double radians;
};

// The bearing is (Angle - 1) sixteenths of pi, with pi added when facing left. It is not folded
// back into one turn: Left 25 gives 2.5 pi, the same heading as Right 9 with its pi / 2. Code that
// compares bearings has to fold them first, whereas sine and cosine do not care.
TEST_F(FlightSpin, BearingInRadiansNotReduced) {
  const RLDIR R = RLDIR::Right, L = RLDIR::Left;
  const BearingCase cases[] = {
      {R, 1, 0.0}, {R, 9, kPi / 2},   {R, 17, kPi},     {R, 25, 1.5 * kPi}, {R, 32, 31 * kPi / 16},
      {L, 1, kPi}, {L, 9, 1.5 * kPi}, {L, 17, 2 * kPi}, {L, 25, 2.5 * kPi}, {L, 32, 47 * kPi / 16}};
  for (const BearingCase& c : cases) {
    SCOPED_TRACE(Name(c.dir, c.angle));
    d.Direction = c.dir;
    d.Angle = c.angle;
    EXPECT_NEAR(d.GetBearing(), c.radians, 1e-12);
  }
}

// ---------------------------------------------------------------- rear point

struct RearCase {
  // Both facings share a row so that their symmetry can be read across it.
  int16_t angle;
  int16_t rx, ry, lx, ly;  // Right (x, y), Left (x, y)
};

using FlightRearPoint = DromGame;

// The two facings mirror each other through the point (10, 10): at angle 5 the pairs (4, 2) and
// (16, 18) add up to (20, 20). Equal bearings give equal points, as with Right 17 and Left 1, both
// at (20, 12), so a flip does not make the trail jump.
TEST_F(FlightRearPoint, PixelsFromThePictureCorner) {
  const RearCase cases[] = {{1, 0, 8, 20, 12},  {5, 4, 2, 16, 18},  {9, 12, 0, 8, 20},
                            {17, 20, 12, 0, 8}, {25, 8, 20, 12, 0}, {32, 0, 10, 20, 10}};
  for (const RearCase& c : cases) {
    d.Angle = c.angle;
    d.Direction = RLDIR::Right;
    EXPECT_EQ(d.GetRearOffX(), c.rx) << Name(d.Direction, c.angle);
    EXPECT_EQ(d.GetRearOffY(), c.ry) << Name(d.Direction, c.angle);
    d.Direction = RLDIR::Left;
    EXPECT_EQ(d.GetRearOffX(), c.lx) << Name(d.Direction, c.angle);
    EXPECT_EQ(d.GetRearOffY(), c.ly) << Name(d.Direction, c.angle);
  }
}

// ---------------------------------------------------------------- dying angle

struct DyingCase {
  // The velocity decides the angle; the facing decides only which number stands for that bearing.
  int32_t xs, ys;
  RLDIR dir;
  int16_t angle;
};

using FlightDyingAngle = DromGame;

// The path's bearing is rounded to a whole step and then moved back by two. A speed of (300, 0)
// has bearing 0, so the nose points to 30, which is Right 31 or Left 15. With no sideways speed
// the offset is a single step: falling straight has path 8, nose 7, hence Right 8. Standing still
// counts as climbing straight up, so (0, 0) gives the same angle as (0, -50).
TEST_F(FlightDyingAngle, NoseTwoStepsCounterClockwiseOfThePath) {
  const RLDIR R = RLDIR::Right, L = RLDIR::Left;
  const DyingCase cases[] = {
      {300, 0, R, 31},    {300, 0, L, 15},  {-300, 0, R, 15},   {-300, 0, L, 31},
      {0, 50, R, 8},      {0, 50, L, 24},   {-200, -200, L, 3}, {-200, -200, R, 19},
      {0, 0, R, 24},      {0, 0, L, 8},     {0, -50, R, 24},    {100, 100, R, 3},
      {100, -100, R, 27}, {100, 20, R, 32}, {100, 20, L, 16},   {-100, -20, L, 32},
      {-100, -20, R, 16},
  };
  for (const DyingCase& c : cases) {
    SCOPED_TRACE("speed (" + std::to_string(c.xs) + ", " + std::to_string(c.ys) + ") " +
                 DirName(c.dir));
    d.XSpeed = c.xs;
    d.YSpeed = c.ys;
    d.Direction = c.dir;
    // The same old angle for each row shows that the result comes from the velocity alone.
    d.Angle = 7;
    d.SetDyingAngle();
    EXPECT_EQ(d.Angle, c.angle);
    EXPECT_EQ(d.Direction, c.dir);
    EXPECT_EQ(d.XSpeed, c.xs);
    EXPECT_EQ(d.YSpeed, c.ys);
  }
}

// The sweep covers about a hundred thousand speeds for each facing, in all four quadrants. The
// sideways steps of 7 pass exactly through 0 and so reach the vertical case; the steps of 11 skip
// a vertical speed of 0, which the table test above covers. Assertions that stop at the first
// failure keep a broken formula from printing thousands of lines.
TEST_F(FlightDyingAngle, StaysInRangeAndNearThePathForEverySpeed) {
  for (RLDIR dir : {RLDIR::Right, RLDIR::Left}) {
    for (int32_t xs = -1400; xs <= 1400; xs += 7) {
      for (int32_t ys = -1400; ys <= 1400; ys += 11) {
        d.XSpeed = xs;
        d.YSpeed = ys;
        d.Direction = dir;
        d.SetDyingAngle();
        ASSERT_GE(d.Angle, 1) << xs << ", " << ys;
        ASSERT_LE(d.Angle, 32) << xs << ", " << ys;
        // The nose's bearing plus two steps (one when falling straight) is the path's,
        // to within half a step.
        const double path = xs == 0 ? (ys > 0 ? 8.0 : 24.0) : std::atan2(ys, xs) / (2 * kPi) * 32;
        // The expected offset is added back to the nose's bearing, so a perfect result would leave
        // a difference of zero.
        double diff = BearingSteps(dir, d.Angle) + (xs == 0 ? 1 : 2) - path;
        // Bearings near the wrap can differ by almost a full turn while pointing the same way. The
        // remainder folds the difference into -16..16, so 31.8 becomes -0.2.
        diff = std::remainder(diff, 32.0);
        // Half a step is the largest error that rounding to the nearest step can cause; the tiny
        // extra absorbs floating-point noise on the exact halves.
        ASSERT_LE(std::fabs(diff), 0.5 + 1e-9) << xs << ", " << ys << " angle " << d.Angle;
      }
    }
  }
}

// ---------------------------------------------------------------- one frame: motion and window

using FlightMove = DromGame;

// A respawned aircraft rests with its top row at 134, 16 rows above the flat ground row 150, and
// repeated frames must not let gravity or the ground test disturb it.
TEST_F(FlightMove, LandedAircraftStaysPut) {
  d.Respawn(g, 108000);
  for (int frame = 1; frame <= 5; ++frame) {
    d.MoveDrom(g);
    EXPECT_EQ(d.ControlState, tControlState::Landed) << frame;
    EXPECT_EQ(d.MapX, 108000) << frame;
    EXPECT_EQ(d.Mapy, 13400) << frame;
    EXPECT_EQ(d.XSpeed, 0) << frame;
    EXPECT_EQ(d.YSpeed, 0) << frame;
    EXPECT_EQ(d.Screeny, 134) << frame;
  }
  // Take-off: the next frame flies right at the engine speed.
  d.Thrust(THRUSTPOWER);
  // The position moves before the velocity is set, so this frame still moves by zero and just
  // loads the speed of 100. The next one covers the first 100 units.
  d.MoveDrom(g);
  EXPECT_EQ(d.ControlState, tControlState::Control);
  EXPECT_EQ(d.XSpeed, 100);
  EXPECT_EQ(d.YSpeed, 0);
  d.MoveDrom(g);
  EXPECT_EQ(d.MapX, 108100);
  EXPECT_EQ(d.Mapy, 13400);
}

struct WindowCase {
  // The map position is in hundredths of a pixel, the window's left edge in whole pixels.
  int32_t mapX;
  int16_t left;
};

// The left edge is MapX / 100 - 124, so 108000 gives 1080 - 124 = 956. Integer division drops the
// fraction towards zero: 108099 gives the same 956, and -150 counts as column -1, giving -125. The
// edge is not held at either end of the map, and the aircraft therefore stays at column 124 even
// when the window reaches past the map's start.
TEST_F(FlightMove, WindowPutsTheAircraftAtColumn124) {
  const WindowCase cases[] = {{108000, 956}, {108099, 956}, {12399, -1},  {12400, 0},
                              {5000, -74},   {0, -124},     {-150, -125}, {258800, 2464}};
  for (const WindowCase& c : cases) {
    SCOPED_TRACE("MapX " + std::to_string(c.mapX));
    // Moved onto the point by the frame itself.
    Fly(tControlState::NoControl, RLDIR::Right, 1, 50, c.mapX - 30, 5105, 30, -6);
    // A stale edge shows that the frame derives the window afresh, from the position after the
    // move.
    g.Screen.Left = 777;
    d.MoveDrom(g);
    EXPECT_EQ(d.MapX, c.mapX);
    EXPECT_EQ(g.Screen.Left, c.left);
    EXPECT_EQ(d.ScreenX, 124);
    EXPECT_EQ(d.Screeny, 50);
  }
}

// Each frame first moves by the stored velocity and then replaces it from the bearing and engine
// speed. The starting velocity of zero is thus used once and then lost, and nothing is carried
// over from earlier frames as it is in a stall.
TEST_F(FlightMove, UnderControlTheVelocityIsSetEveryFrame) {
  Fly(tControlState::Control, RLDIR::Right, 5, 100, 50000, 10000, 0, 0);
  d.MoveDrom(g);  // moves by the old velocity, then cruises
  EXPECT_EQ(d.MapX, 50000);
  EXPECT_EQ(d.Mapy, 10000);
  EXPECT_EQ(d.XSpeed, 71);
  EXPECT_EQ(d.YSpeed, 71);
  d.MoveDrom(g);
  EXPECT_EQ(d.MapX, 50071);
  EXPECT_EQ(d.Mapy, 10071);
  d.GoLeft();  // angle 4: the flight turns at once
  // The turn reaches the velocity in this frame but the position one frame later: this move still
  // adds the old 71 and 71, then angle 4 sets 83 and 56.
  d.MoveDrom(g);
  EXPECT_EQ(d.MapX, 50142);
  EXPECT_EQ(d.Mapy, 10142);
  EXPECT_EQ(d.XSpeed, 83);
  EXPECT_EQ(d.YSpeed, 56);
}

// The engine speed of 700 and the angle have no influence here; the sideways 50 persists and the
// fall gains 6 per frame. Gravity comes after the move, so the first frame stays at 5000 and the
// second sinks by the first frame's 6.
TEST_F(FlightMove, StalledAircraftKeepsItsVelocityAndFalls) {
  Fly(tControlState::NoControl, RLDIR::Left, 20, 700, 50000, 5000, 50, 0);
  g.Counter = 3;  // no tumble yet
  d.MoveDrom(g);
  EXPECT_EQ(d.MapX, 50050);
  EXPECT_EQ(d.Mapy, 5000);
  EXPECT_EQ(d.XSpeed, 50);
  EXPECT_EQ(d.YSpeed, 6);
  d.MoveDrom(g);
  EXPECT_EQ(d.MapX, 50100);
  EXPECT_EQ(d.Mapy, 5006);
  EXPECT_EQ(d.YSpeed, 12);
  EXPECT_EQ(d.Angle, 20);
  EXPECT_EQ(d.Direction, RLDIR::Left);
  EXPECT_EQ(d.ControlState, tControlState::NoControl);
}

// A climb of -6 plus gravity's 6 leaves a level path with bearing 0. The nose goes two steps back
// to bearing 30, written as 31 facing right and 15 facing left, and the old angle of 20 is
// overwritten.
TEST_F(FlightMove, DyingAircraftPointsAlongItsPath) {
  for (RLDIR dir : {RLDIR::Right, RLDIR::Left}) {
    // Gravity brings the climb to level flight before the angle is taken.
    Fly(tControlState::Dying, dir, 20, 300, 50000, 5000, 300, -6);
    d.MoveDrom(g);
    EXPECT_EQ(d.YSpeed, 0);
    EXPECT_EQ(d.Angle, dir == RLDIR::Right ? 31 : 15);
    EXPECT_EQ(d.ControlState, tControlState::Dying);
  }
}

// ---------------------------------------------------------------- ground

struct GroundCase {
  // Rows run with zero speed, so the height given is also the height tested.
  tControlState state;
  int32_t mapy;  // after the move
  bool crash;
};

// The row is Mapy / 100 with the fraction dropped, so 13499 still counts as row 134 and 13500 is
// the first to crash. Landed aircraft are tested like the rest, and one placed a row too low
// crashes. However deep the aircraft is, its height is left as it was and just the speed is
// cleared.
TEST_F(FlightMove, CrashWhenTheTopReachesOneRowBelowTheLandedPlace) {
  // Ground row 150: landed top row 134, crash from row 135 on.
  using S = tControlState;
  const GroundCase cases[] = {
      {S::Control, 13499, false},  {S::Control, 13500, true}, {S::NoControl, 13499, false},
      {S::NoControl, 13500, true}, {S::Dying, 13400, false},  {S::Dying, 15000, true},
      {S::Landed, 13400, false},   {S::Landed, 13500, true},  {S::Control, 19000, true}};
  for (const GroundCase& c : cases) {
    SCOPED_TRACE(std::string(StateName(c.state)) + " Mapy " + std::to_string(c.mapy));
    Fly(c.state, RLDIR::Right, 1, 100, 50000, c.mapy, 0, 0);
    d.MoveDrom(g);
    EXPECT_EQ(d.Mapy, c.mapy);  // never corrected
    EXPECT_EQ(d.MapX, 50000);
    if (c.crash) {
      EXPECT_EQ(d.ControlState, tControlState::Crashed);
      // Engine speed 100 would show up here if a cruise step could still act on a crashed
      // aircraft.
      EXPECT_EQ(d.XSpeed, 0);
      EXPECT_EQ(d.YSpeed, 0);
    } else {
      EXPECT_EQ(d.ControlState, c.state);
    }
  }
}

// The crash happens at the moved position, (50000 + 120, 13600 + 80), and the cleared speed then
// holds it there. After StartDying the ground test turns the state back to Crashed before the
// dying angle is taken, so the nose keeps angle 3 although the aircraft was dying when the frame
// began.
TEST_F(FlightMove, CrashedAircraftStaysDownAndDyingOnTheGroundCrashesAgain) {
  Fly(tControlState::Control, RLDIR::Right, 3, 200, 50000, 13600, 120, 80);
  d.MoveDrom(g);
  ASSERT_EQ(d.ControlState, tControlState::Crashed);
  EXPECT_EQ(d.MapX, 50120);
  EXPECT_EQ(d.Mapy, 13680);
  d.MoveDrom(g);
  EXPECT_EQ(d.MapX, 50120);
  EXPECT_EQ(d.Mapy, 13680);
  EXPECT_EQ(d.Angle, 3);
  // Hit again where it lies: back to crashed, the smoke stays dark.
  d.StartDying();
  d.MoveDrom(g);
  EXPECT_EQ(d.ControlState, tControlState::Crashed);
  EXPECT_EQ(d.SmokeColor, 48);
  EXPECT_EQ(d.Angle, 3);
  EXPECT_EQ(d.Mapy, 13680);
}

// The tested column is the picture's left column plus 10. After five frames MapX is 108400, so the
// middle is at 1084 + 10 = 1094, one short of the cliff; the sixth frame brings it to 1095. Row
// 130 clears the flat ground at 150 but not a cliff top at row 120, so the column alone decides.
TEST_F(FlightMove, GroundIsTestedUnderTheMiddleColumnNotTheFrontEdge) {
  // A cliff rises to row 120 from column 1095 on; the aircraft flies level at row 130.
  SetGround(1095, 1200, 120);
  Fly(tControlState::Control, RLDIR::Right, 1, 100, 107900, 13000, 100, 0);
  for (int frame = 1; frame <= 5; ++frame) {
    d.MoveDrom(g);  // the front edge is over the cliff from the first frame on
    ASSERT_EQ(d.ControlState, tControlState::Control) << "frame " << frame;
    EXPECT_EQ(d.MapX, 107900 + 100 * frame);
  }
  d.MoveDrom(g);  // the middle column reaches 1095
  EXPECT_EQ(d.ControlState, tControlState::Crashed);
  EXPECT_EQ(d.MapX, 108500);
  EXPECT_EQ(d.Mapy, 13000);
}

// ---------------------------------------------------------------- top band and bottom limit

struct StallCase {
  // The state before the stall matters for the final downward speed, as the expected values show.
  tControlState state;
  RLDIR dir;
  int32_t ySpeed;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// StallCase. It names the state and facing in failure messages, where the default would print the
// raw bytes.
void PrintTo(const StallCase& c, std::ostream* os) {
  *os << StateName(c.state) << (c.dir == RLDIR::Right ? " Right" : " Left");
}

// The fixture combines the game setup with a parameter, so each starting state becomes a test of
// its own and a failure in one does not hide the others.
class FlightStall : public DromGame, public ::testing::WithParamInterface<StallCase> {};

// The move takes Mapy from 1050 to 950, which is row 9 and inside the band. The stall then
// overwrites position, angle, velocity and count, whatever state the aircraft was in, and keeps
// MapX and the facing.
TEST_P(FlightStall, CaughtAtTheTopAndDropped) {
  const StallCase& c = GetParam();
  Fly(c.state, c.dir, 25, 300, 50000, 1050, 0, -100);  // row 9 after the move
  d.ControlTime = 12;
  d.MoveDrom(g);
  EXPECT_EQ(d.ControlState, tControlState::NoControl);
  EXPECT_EQ(d.MapX, 50000);
  EXPECT_EQ(d.Mapy, 1500);
  // The stall sets the drawing row to 10 directly; it is not derived from the new Mapy, which
  // would give row 15.
  EXPECT_EQ(d.Screeny, 10);
  EXPECT_EQ(d.Angle, 11);
  EXPECT_EQ(d.Direction, c.dir);
  EXPECT_EQ(d.XSpeed, 5);
  // The stall sets a downward speed of 100, and gravity adds its 6 while the old state still
  // applies. An aircraft that was already stalled or dying therefore leaves with 106, one under
  // control or landed with 100.
  EXPECT_EQ(d.YSpeed, c.ySpeed);
  EXPECT_EQ(d.ControlTime, 0);
  // Losing control does not touch the smoke colour, so an aircraft caught while dying keeps
  // trailing dark smoke until it recovers.
  EXPECT_EQ(d.SmokeColor, c.state == tControlState::Dying ? 48 : 4);
  EXPECT_EQ(d.LastFlip, 0);  // too soon for a tumble
  // The trail's newest point is the rear point at the stall position, angle 11.
  const tPoint newest = d.SmokeTrails[MAXSMOKETRAIL];
  EXPECT_EQ(newest.x, c.dir == RLDIR::Right ? 51600 : 50400);
  EXPECT_EQ(newest.y, c.dir == RLDIR::Right ? 1700 : 3300);
}

INSTANTIATE_TEST_SUITE_P(Flight, FlightStall,
                         ::testing::Values(StallCase{tControlState::Control, RLDIR::Right, 100},
                                           StallCase{tControlState::Control, RLDIR::Left, 100},
                                           StallCase{tControlState::NoControl, RLDIR::Right, 106},
                                           StallCase{tControlState::Dying, RLDIR::Left, 106},
                                           StallCase{tControlState::Landed, RLDIR::Right, 100}));

struct BandCase {
  // A row states the height after a move of zero and whether the stall must follow.
  int32_t mapy;
  bool stall;
};

// The limit lies between 999, row 9, and 1000, row 10. There is no lower bound: heights far above
// the map stall too, and -50, which division turns into row 0, is caught like the rest. The angle
// tells the cases apart, since a stall sets 11 and the others keep 20.
TEST_F(FlightMove, TopBandIsTheTenTopmostRows) {
  const BandCase cases[] = {{999, true}, {1000, false}, {1099, false}, {0, true},
                            {-50, true}, {-100, true},  {-5000, true}, {900, true}};
  for (const BandCase& c : cases) {
    SCOPED_TRACE("Mapy " + std::to_string(c.mapy));
    Fly(tControlState::NoControl, RLDIR::Right, 20, 100, 50000, c.mapy, 0, 0);
    d.MoveDrom(g);
    if (c.stall) {
      EXPECT_EQ(d.Mapy, 1500);
      EXPECT_EQ(d.Screeny, 10);
      EXPECT_EQ(d.Angle, 11);
    } else {
      EXPECT_EQ(d.Mapy, c.mapy);
      EXPECT_EQ(d.Screeny, c.mapy / 100);
      EXPECT_EQ(d.Angle, 20);
    }
  }
}

struct TumbleCase {
  // The expected time of the last flip equals the counter when a tumble took place and stays at
  // its old value otherwise.
  int32_t counter;
  RLDIR dir;
  RLDIR dirAfter;
  int16_t angleAfter;
  int32_t lastFlipAfter;
};

// The stall comes before the tumble test, so an aircraft that began the frame under control can
// already tumble in it. The stall sets angle 11, one clockwise step makes 12, and the flip adds 16
// for 28. With LastFlip at 0 a counter of 5 is too early and 6 is enough.
TEST_F(FlightMove, StallTumblesInTheSameFrameWhenFlipRateTicksHavePassed) {
  const RLDIR R = RLDIR::Right, L = RLDIR::Left;
  const TumbleCase cases[] = {
      {6, R, L, 28, 6}, {6, L, R, 28, 6}, {5, R, R, 11, 0}, {5, L, L, 11, 0}, {100, L, R, 28, 100}};
  for (const TumbleCase& c : cases) {
    SCOPED_TRACE("Counter " + std::to_string(c.counter) + " " + Name(c.dir, 25));
    Fly(tControlState::Control, c.dir, 25, 300, 50000, 950, 0, 0);
    d.LastFlip = 0;
    g.Counter = c.counter;
    d.MoveDrom(g);
    EXPECT_EQ(d.ControlState, tControlState::NoControl);
    EXPECT_EQ(d.Direction, c.dirAfter);
    EXPECT_EQ(d.Angle, c.angleAfter);
    EXPECT_EQ(d.LastFlip, c.lastFlipAfter);
  }
}

// The gap must reach 6: from 10 to 15 nothing happens, at 16 the angle goes 5, 6, 22. Storing the
// counter in LastFlip stops a second tumble when the counter has not advanced. At 22 the angle
// goes 22, 23, then 39, which wraps to 7.
TEST_F(FlightMove, StalledAircraftTumblesEveryFlipRateTicks) {
  Fly(tControlState::NoControl, RLDIR::Right, 5, 100, 50000, 5000, 0, 0);
  d.LastFlip = 10;
  g.Counter = 15;
  d.MoveDrom(g);
  EXPECT_EQ(d.Angle, 5);
  EXPECT_EQ(d.Direction, RLDIR::Right);
  EXPECT_EQ(d.LastFlip, 10);
  g.Counter = 16;
  d.MoveDrom(g);  // one step clockwise, then rolled over
  EXPECT_EQ(d.Direction, RLDIR::Left);
  EXPECT_EQ(d.Angle, 22);
  EXPECT_EQ(d.LastFlip, 16);
  d.MoveDrom(g);
  EXPECT_EQ(d.Angle, 22);
  g.Counter = 22;
  d.MoveDrom(g);
  EXPECT_EQ(d.Direction, RLDIR::Right);
  EXPECT_EQ(d.Angle, 7);
  EXPECT_EQ(d.LastFlip, 22);
}

TEST_F(FlightMove, TumbleStepsClockwiseThenRollsOverAcrossTheWrap) {
  // One step clockwise of the bearing, then the other picture set for the same bearing.
  const RLDIR R = RLDIR::Right, L = RLDIR::Left;
  const TumbleCase cases[] = {
      {6, R, L, 1, 6}, {6, L, R, 1, 6}, {6, R, L, 17, 6}, {6, L, R, 17, 6}, {6, R, L, 16, 6}};
  // TumbleCase has no field for the starting angle, so this array is matched to the rows by index
  // and must keep the same length and order. Start 16 wraps in the flip (17, then 33 becomes 1),
  // start 32 wraps in the step (1, then 17), and start 31 passes through 32 to 16.
  const int16_t start[] = {16, 16, 32, 32, 31};
  for (size_t i = 0; i < std::size(cases); ++i) {
    const TumbleCase& c = cases[i];
    SCOPED_TRACE(Name(c.dir, start[i]));
    Fly(tControlState::NoControl, c.dir, start[i], 100, 50000, 5000, 0, 0);
    d.LastFlip = 0;
    g.Counter = c.counter;
    d.MoveDrom(g);
    EXPECT_EQ(d.Direction, c.dirAfter);
    EXPECT_EQ(d.Angle, c.angleAfter);
    // The flip does not change the bearing, so the whole tumble must amount to the single
    // clockwise step.
    EXPECT_EQ(BearingSteps(d.Direction, d.Angle), (BearingSteps(c.dir, start[i]) + 1) % 32);
  }
}

// A counter of 1000 is far past the waiting time, and height 5000 is clear of both the top band
// and the ground, so the state is the one thing holding the tumble back.
TEST_F(FlightMove, OnlyAStalledAircraftTumbles) {
  for (tControlState s : {tControlState::Control, tControlState::Dying, tControlState::Landed}) {
    SCOPED_TRACE(StateName(s));
    Fly(s, RLDIR::Right, 1, 50, 50000, 5000, 0, 0);
    d.LastFlip = 0;
    g.Counter = 1000;
    d.MoveDrom(g);
    EXPECT_EQ(d.Direction, RLDIR::Right);
    EXPECT_EQ(d.LastFlip, 0);
  }
}

struct BottomCase {
  // The ground row is set per case, because the flat ground would crash the aircraft long before
  // row 180.
  int ground;
  int32_t mapy;
  int16_t screeny;
  bool crash;
};

// The limit applies to the drawing row alone; the ground test uses the true one. In the last row
// the true row 195 plus 16 lies beneath ground 199 and crashes, while the limited row 180 plus 16
// would still have cleared it.
TEST_F(FlightMove, DrawingRowStopsAt180ButTheAircraftSinksOn) {
  const BottomCase cases[] = {{250, 17999, 179, false},
                              {250, 18000, 180, false},
                              {250, 21000, 180, false},
                              {199, 19500, 180, true}};
  for (const BottomCase& c : cases) {
    SCOPED_TRACE("ground " + std::to_string(c.ground) + " Mapy " + std::to_string(c.mapy));
    // Column 510 is 50000 / 100 plus the 10 columns to the picture's middle, the one column the
    // ground test reads.
    HeightAt(g, 510) = static_cast<uint8_t>(c.ground);  // under the middle of the picture
    Fly(tControlState::NoControl, RLDIR::Right, 9, 100, 50000, c.mapy, 0, 0);
    d.MoveDrom(g);
    EXPECT_EQ(d.Screeny, c.screeny);
    EXPECT_EQ(d.Mapy, c.mapy);
    EXPECT_EQ(d.ControlState, c.crash ? tControlState::Crashed : tControlState::NoControl);
  }
}

// ---------------------------------------------------------------- trail

struct TrailCase {
  // The newest point depends on the facing, because the rear point changes sides with it.
  RLDIR dir;
  int32_t xs;
  int32_t newestX, newestY;
};

// Slot 1 holds the oldest point and is dropped by the shift. The new point uses the position after
// the move: facing left, 50000 - 100 + 20 * 100 = 51900 and 10000 + 12 * 100 = 11200.
TEST_F(FlightMove, TrailShiftsAndTakesTheRearPointLast) {
  // Level flight at angle 1: the rear point is (0, 8) facing right, (20, 12) facing left.
  const TrailCase cases[] = {{RLDIR::Right, 100, 50100, 10800}, {RLDIR::Left, -100, 51900, 11200}};
  for (const TrailCase& c : cases) {
    SCOPED_TRACE(Name(c.dir, 1));
    Fly(tControlState::Control, c.dir, 1, 100, 50000, 10000, c.xs, 0);
    // A different value in each slot makes a skipped or doubled entry visible.
    for (int i = 1; i <= MAXSMOKETRAIL; ++i) d.SmokeTrails[i] = {1000 * i, 7 * i};
    d.MoveDrom(g);
    for (int i = 1; i < MAXSMOKETRAIL; ++i) {
      EXPECT_EQ(d.SmokeTrails[i].x, 1000 * (i + 1)) << i;
      EXPECT_EQ(d.SmokeTrails[i].y, 7 * (i + 1)) << i;
    }
    EXPECT_EQ(d.SmokeTrails[MAXSMOKETRAIL].x, c.newestX);
    EXPECT_EQ(d.SmokeTrails[MAXSMOKETRAIL].y, c.newestY);
  }
}

// ---------------------------------------------------------------- ramming a building

class FlightRam : public DromGame {
 protected:
  // Flying right at angle 1; after the move the picture's corner is (50000, 10000) and its
  // middle (51000, 11000).
  void SetUp() override {
    DromGame::SetUp();
    Reset();
  }
  // Empty pools, no buildings, the aircraft back on its course: one table row after another.
  void Reset() {
    // The start lies one frame's flight short of the target position, so the collision is tested
    // at the moved position and not at the starting one.
    Fly(tControlState::Control, RLDIR::Right, 1, 100, 49900, 10000, 100, 0);
    for (int i = 1; i <= MAXBULLET; ++i) {
      g.Bullet[i].Init();
      // Owner and kind are set to values that no blast piece has, so the later checks on them
      // prove that the explosion wrote the slot.
      g.Bullet[i].Owner = tProjOwner::CompBuilding;
      g.Bullet[i].Kind = tBulletKind::PlaneBull;
    }
    for (int i = 1; i <= MAXBOMB; ++i) g.Bomb[i].Init();
    for (tBuilding& b : g.Building) b = tBuilding{};
    g.UsedBuildings = 0;
    g.BopCount = 0;
    g.RandSeed = 0;
  }
  tBuilding& Place(int slot, tBuildingKind kind, int32_t mapX, int32_t mapY) {
    // The count of buildings in play only rises, so tests can place slots in any order. A slot
    // skipped below the highest one still counts as in play, with its default contents.
    if (g.UsedBuildings < slot) g.UsedBuildings = static_cast<int16_t>(slot);
    return testdata::StandBuilding(g.Building[slot], mapX, mapY, kind);
  }
  // The pieces must fill bullet slots from `first` on, starting 10 pixels below the blast.
  void ExpectPieces(const std::vector<Piece>& pieces, int first, int32_t x, int32_t y) {
    for (size_t i = 0; i < pieces.size(); ++i) {
      const tBullet& b = g.Bullet[first + static_cast<int>(i)];
      SCOPED_TRACE("piece " + std::to_string(i));
      // Later checks on an unused slot would mean nothing, so this one ends the comparison.
      ASSERT_TRUE(b.Used);
      EXPECT_EQ(b.Kind, tBulletKind::Shrapnel);
      EXPECT_EQ(b.Owner, tProjOwner::Player);
      EXPECT_EQ(b.MapX, x);
      EXPECT_EQ(b.Mapy, y + 1000);
      EXPECT_EQ(b.XSpeed, pieces[i].xSpeed);
      EXPECT_EQ(b.YSpeed, pieces[i].ySpeed);
      EXPECT_EQ(b.Color, pieces[i].color);
    }
  }
  // Comparing this total with the expected number of pieces catches extra ones outside the range
  // that ExpectPieces looks at.
  int UsedBullets() const {
    int n = 0;
    for (int i = 1; i <= MAXBULLET; ++i) n += g.Bullet[i].Used;
    return n;
  }
};

// Ramming makes the aircraft dying, turns the store into rubble and sets off a blast of 420 pieces
// at force 4000. The blast lies at the picture's corner raised by 5 pixels, 10000 - 500 = 9500,
// not at the building.
TEST_F(FlightRam, PetrolStoreExplodesFiveAboveTheAircraft) {
  for (uint32_t seed : {1234u, 0xDEADBEEFu, 7u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    Reset();
    tBuilding& store = Place(1, tBuildingKind::Petrol, 50500, 10500);
    g.RandSeed = seed;
    RefRandom ref{seed};
    // The reference generator starts from the game's seed and is advanced by this call. Its final
    // seed must match the game's, which shows that the frame drew exactly these random numbers and
    // no others.
    const std::vector<Piece> pieces = ExpectedPieces(ref, 420, 4000);

    d.MoveDrom(g);

    EXPECT_EQ(d.ControlState, tControlState::Dying);
    EXPECT_EQ(d.SmokeColor, 48);
    EXPECT_EQ(store.Kind, tBuildingKind::Rubble);
    EXPECT_EQ(store.Health, 1);
    EXPECT_EQ(g.BopCount, 1u);
    ExpectPieces(pieces, 1, 50000, 9500);
    EXPECT_EQ(UsedBullets(), 420);
    EXPECT_EQ(g.RandSeed, ref.seed);
    // The carrying bomb slot stays free.
    EXPECT_FALSE(g.Bomb[1].Used);
    // Dying already, so no cruise: the old velocity with gravity, and the nose along it.
    EXPECT_EQ(d.XSpeed, 100);
    EXPECT_EQ(d.YSpeed, 6);
    // The path (100, 6) is about 3.4 degrees below level and rounds to bearing 0, so the nose goes
    // to 30, which is Right 31.
    EXPECT_EQ(d.Angle, 31);
  }
}

struct KindCase {
  // The kind decides what remains of the building; the size of the blast is the same in all these
  // rows.
  tBuildingKind kind;
  tBuildingKind after;
  int pieces, force;
};

// A tank leaves its own kind of rubble, the others the common one. Anything but a petrol store
// gives the small blast, a sixth of the pieces at a quarter of the force.
TEST_F(FlightRam, OtherBuildingsMakeTheBuildingExplosion) {
  const KindCase cases[] = {{tBuildingKind::Tank, tBuildingKind::TRubble, 70, 1000},
                            {tBuildingKind::Hangar, tBuildingKind::Rubble, 70, 1000},
                            {tBuildingKind::Factory, tBuildingKind::Rubble, 70, 1000}};
  for (const KindCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    Reset();
    tBuilding& b = Place(1, c.kind, 50500, 10500);
    g.RandSeed = 99;
    RefRandom ref{99};
    const std::vector<Piece> pieces = ExpectedPieces(ref, c.pieces, c.force);
    d.MoveDrom(g);
    EXPECT_EQ(d.ControlState, tControlState::Dying);
    EXPECT_EQ(b.Kind, c.after);
    ExpectPieces(pieces, 1, 50000, 9500);
    EXPECT_EQ(UsedBullets(), c.pieces);
    EXPECT_EQ(g.RandSeed, ref.seed);
  }
}

// Two conditions make a building dead: being rubble of either kind, or having health of zero or
// less. Health alone is not enough, because rubble keeps a health of 1. The unchanged random seed
// shows that not even an explosion without visible pieces was started.
TEST_F(FlightRam, DeadBuildingsAreFlownThrough) {
  struct Dead {
    tBuildingKind kind;
    int16_t health;
  };
  const Dead cases[] = {{tBuildingKind::Rubble, 1},
                        {tBuildingKind::TRubble, 1},
                        {tBuildingKind::Petrol, 0},
                        {tBuildingKind::Hangar, -3}};
  for (const Dead& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    Reset();
    tBuilding& b = Place(1, c.kind, 50500, 10500);
    // Placing the building comes first, so that the case's health is the value left in force.
    b.Health = c.health;
    g.RandSeed = 5;
    d.MoveDrom(g);
    EXPECT_EQ(d.ControlState, tControlState::Control);
    EXPECT_EQ(d.SmokeColor, 4);
    EXPECT_EQ(b.Kind, c.kind);
    EXPECT_EQ(g.BopCount, 0u);
    EXPECT_EQ(g.RandSeed, 5u);
    EXPECT_EQ(UsedBullets(), 0);
  }
}

struct PlaceCase {
  // Positions are the building's top left corner, in map units.
  int32_t mapX, mapY;
  bool hit;
};

// The left edge belongs to the building and the right edge, 1600 units on, does not: from 49401
// the area reaches past 51000, from 49400 it ends there. The top edge counts as well, so 11000 is
// hit and 11001 missed. A building at height 2000 is still hit from far below its top.
TEST_F(FlightRam, OnlyTheMiddlePointCounts) {
  // The middle is (51000, 11000); a building's area has no bottom edge.
  const PlaceCase cases[] = {{51000, 11000, true},  {51001, 11000, false}, {49401, 11000, true},
                             {49400, 11000, false}, {51000, 11001, false}, {50000, 2000, true},
                             {50000, 10100, true}};
  for (const PlaceCase& c : cases) {
    SCOPED_TRACE("building at (" + std::to_string(c.mapX) + ", " + std::to_string(c.mapY) + ")");
    Reset();
    tBuilding& b = Place(1, tBuildingKind::Hangar, c.mapX, c.mapY);
    d.MoveDrom(g);
    EXPECT_EQ(d.ControlState, c.hit ? tControlState::Dying : tControlState::Control);
    EXPECT_EQ(b.Kind, c.hit ? tBuildingKind::Rubble : tBuildingKind::Hangar);
    EXPECT_EQ(g.BopCount, c.hit ? 1u : 0u);
  }
}

// The petrol blast takes bullet slots 1 to 420 and the first random numbers, the hangar's 70
// pieces follow from 421; testing in another order would change both. The second ram happens
// although the first has already made the aircraft dying.
TEST_F(FlightRam, EveryBuildingInPlayIsTestedInSlotOrder) {
  tBuilding& store = Place(2, tBuildingKind::Petrol, 50500, 10500);
  tBuilding& hangar = Place(3, tBuildingKind::Hangar, 50000, 9000);
  tBuilding& far = Place(1, tBuildingKind::Factory, 90000, 10500);
  // Beyond the buildings in play: never looked at.
  tBuilding& spare = g.Building[4];
  // The copy stands exactly where the store does, so it would be rammed if the loop went past
  // UsedBuildings, which is 3 here.
  spare = store;
  g.RandSeed = 4242;
  RefRandom ref{4242};
  const std::vector<Piece> petrol = ExpectedPieces(ref, 420, 4000);
  const std::vector<Piece> building = ExpectedPieces(ref, 70, 1000);

  d.MoveDrom(g);

  EXPECT_EQ(store.Kind, tBuildingKind::Rubble);
  EXPECT_EQ(hangar.Kind, tBuildingKind::Rubble);
  EXPECT_EQ(far.Kind, tBuildingKind::Factory);
  EXPECT_EQ(spare.Kind, tBuildingKind::Petrol);
  EXPECT_EQ(g.BopCount, 2u);
  ExpectPieces(petrol, 1, 50000, 9500);
  ExpectPieces(building, 421, 50000, 9500);
  EXPECT_EQ(UsedBullets(), 490);
  EXPECT_EQ(g.RandSeed, ref.seed);
  EXPECT_EQ(d.ControlState, tControlState::Dying);
}

// The explosion needs a bomb slot to carry it. Without one, no pieces fly and no random number is
// drawn, but the aircraft still dies, the building still falls and the hit is still counted. The
// closing loop shows that no bomb in use was taken over for the blast.
TEST_F(FlightRam, NoFreeBombSlotSkipsTheExplosionOnly) {
  for (int i = 1; i <= MAXBOMB; ++i) g.Bomb[i].Used = true;
  tBuilding& store = Place(1, tBuildingKind::Petrol, 50500, 10500);
  g.RandSeed = 1234;
  d.MoveDrom(g);
  EXPECT_EQ(d.ControlState, tControlState::Dying);
  EXPECT_EQ(d.SmokeColor, 48);
  EXPECT_EQ(store.Kind, tBuildingKind::Rubble);
  EXPECT_EQ(g.BopCount, 1u);
  EXPECT_EQ(g.RandSeed, 1234u);
  EXPECT_EQ(UsedBullets(), 0);
  for (int i = 1; i <= MAXBOMB; ++i) {
    ASSERT_TRUE(g.Bomb[i].Used) << i;
    ASSERT_EQ(g.Bomb[i].MapX, 0) << i;
    ASSERT_EQ(g.Bomb[i].Mapy, 0) << i;
  }
}

// The search has to reach the last slot as well. That slot is released within the same frame, yet
// its position remains, which shows that the blast went through it.
TEST_F(FlightRam, LastFreeBombSlotCarriesTheBlast) {
  for (int i = 1; i < MAXBOMB; ++i) g.Bomb[i].Used = true;
  Place(1, tBuildingKind::Factory, 50500, 10500);
  g.RandSeed = 77;
  RefRandom ref{77};
  const std::vector<Piece> pieces = ExpectedPieces(ref, 70, 1000);
  d.MoveDrom(g);
  ExpectPieces(pieces, 1, 50000, 9500);
  EXPECT_EQ(g.RandSeed, ref.seed);
  EXPECT_FALSE(g.Bomb[MAXBOMB].Used);
  EXPECT_EQ(g.Bomb[MAXBOMB].MapX, 50000);
  EXPECT_EQ(g.Bomb[MAXBOMB].Mapy, 9500);
}

// ---------------------------------------------------------------- same-frame order

TEST_F(FlightRam, CrashInTheSameFrameAsARamLeavesCrashed) {
  HeightAt(g, 510) = 110;  // under the middle: the top row 100 is past row 95
  tBuilding& store = Place(1, tBuildingKind::Petrol, 50500, 10500);
  g.RandSeed = 31;
  RefRandom ref{31};
  const std::vector<Piece> pieces = ExpectedPieces(ref, 420, 4000);
  d.MoveDrom(g);
  EXPECT_EQ(d.ControlState, tControlState::Crashed);
  EXPECT_EQ(d.SmokeColor, 48);
  EXPECT_EQ(d.XSpeed, 0);
  EXPECT_EQ(d.YSpeed, 0);
  EXPECT_EQ(d.Angle, 1);  // no dying angle once crashed
  EXPECT_EQ(store.Kind, tBuildingKind::Rubble);
  ExpectPieces(pieces, 1, 50000, 9500);
  EXPECT_EQ(g.RandSeed, ref.seed);
}

// Row 9 is inside the top band and also too low for this raised ground. The crash comes first and
// the stall overrides it, restoring a falling speed. The aircraft that began as dying ends with
// 100, not the 106 seen in FlightStall, because the crash had already replaced the state that
// gravity acts on.
TEST_F(FlightMove, StallInTheSameFrameAsACrashLeavesNoControl) {
  HeightAt(g, 510) = 20;  // crash from row 5 on
  for (tControlState s : {tControlState::Control, tControlState::Dying}) {
    SCOPED_TRACE(StateName(s));
    Fly(s, RLDIR::Right, 1, 100, 50000, 900, 0, 0);
    d.MoveDrom(g);
    EXPECT_EQ(d.ControlState, tControlState::NoControl);
    EXPECT_EQ(d.Mapy, 1500);
    EXPECT_EQ(d.XSpeed, 5);
    EXPECT_EQ(d.YSpeed, 100);  // crashed when the stall's gravity was due
    EXPECT_EQ(d.Angle, 11);
  }
}

}  // namespace
}  // namespace qav
