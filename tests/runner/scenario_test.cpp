// Whole flights through the runner: each scenario steers the aircraft with a key script from
// the scenarios folder over a landscape of known ground and checks the trace frame by frame
// against the flight rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "key_file.h"
#include "runner_test_util.h"
#include "scancodes.h"
#include "sim_runner.h"
#include "test_data.h"
#include "trace_reader.h"

namespace qav::sim {
namespace {

using namespace testutil;

// The ground: level at row 150, apart from a notch down to row 170 in column 1080, under the
// left edge of the aircraft where it starts; it stands on the ground under its middle column
// 1090 instead. Landed, its top is at row 134 (Mapy 13400) and it crashes from row 135 on;
// every building's top is at row 134 too.
constexpr int kGroundRow = 150;
constexpr long long kLandedMapy = 13400;
constexpr long long kCrashRow = 135;
constexpr int kTankSlot = 10;  // the tank at column 1256
constexpr long long kTankMapX = 125600;

std::vector<testdata::LandColumn> KnownGround() {
  std::vector<testdata::LandColumn> cols(2599, {kGroundRow, kGroundRow});
  cols[1080] = {170, 170};
  return cols;
}

// Angles run 1 to 32 and wrap around.
long long Wrap(long long angle) { return ((angle - 1) % 32 + 32) % 32 + 1; }

struct Speeds {
  long long x, y;
  bool operator==(const Speeds& o) const { return x == o.x && y == o.y; }
};
std::ostream& operator<<(std::ostream& os, const Speeds& s) {
  return os << "(" << s.x << ", " << s.y << ")";
}

// Under control the aircraft flies at its engine speed along its bearing: (Angle - 1) steps of
// 11.25 degrees clockwise from the rightward horizontal when facing right, (Angle + 15) steps
// when facing left; each speed rounded to the nearest whole number.
Speeds AlongBearing(long long direction, long long angle, long long engine) {
  const double steps = static_cast<double>(direction == kRight ? angle - 1 : angle + 15);
  const double b = steps * std::acos(-1.0) / 16.0;
  return {static_cast<long long>(std::nearbyint(std::cos(b) * static_cast<double>(engine))),
          static_cast<long long>(std::nearbyint(std::sin(b) * static_cast<double>(engine)))};
}

Speeds SpeedsOf(const Frame& f) { return {f.xSpeed, f.ySpeed}; }

// The window follows the aircraft, which is drawn at screen column 124.
void ExpectWindowOnAircraft(const Frame& f) {
  EXPECT_EQ(f.left, f.Column() - 124);
  EXPECT_EQ(f.screenX, 124);
  EXPECT_EQ(f.screeny, f.Row());
}

// A frame under control away from the world's ends: moved by the previous frame's speeds, new
// speeds from the bearing.
void ExpectCruising(const Frame& prev, const Frame& f) {
  SCOPED_TRACE("frame " + std::to_string(f.frame));
  EXPECT_EQ(f.state, kControl);
  EXPECT_EQ(f.mapX, prev.mapX + prev.xSpeed);
  EXPECT_EQ(f.mapy, prev.mapy + prev.ySpeed);
  EXPECT_EQ(SpeedsOf(f), AlongBearing(f.direction, f.angle, f.engine))
      << "direction " << f.direction << " angle " << f.angle << " engine " << f.engine;
  ExpectWindowOnAircraft(f);
}

// Every frame under control in [from, to) whose window is strictly inside the world.
void ExpectCruisingThrough(const std::vector<Frame>& t, size_t from, size_t to) {
  for (size_t k = std::max<size_t>(from, 1); k < to && k < t.size(); ++k)
    if (t[k].state == kControl && t[k].left > 0 && t[k].left < 2279) ExpectCruising(t[k - 1], t[k]);
}

// Timer ticks after `ms` virtual milliseconds.
long long TicksAfterMs(long long ms) { return ms * 1193182 / 65536000; }

class ScenarioFlight : public ::testing::Test {
 protected:
  void SetUp() override {
    testdata::WriteDataSet(data.path());
    testdata::WriteLandscape(data.path() / "nqav2.ln2", KnownGround());
  }

  // Runs `script` for `frames` frames with the fixed seed; the trace, one entry a frame.
  std::vector<Frame> Fly(const std::string& script, uint32_t frames) {
    keys = LoadKeyFile(ScriptPath(script));
    SimOptions o;
    o.dataDir = data.path().string();
    o.seed = "-1";
    o.frames = frames;
    o.keysFile = ScriptPath(script);
    o.traceFile = work / "trace.jsonl";
    std::ostringstream out, err;
    const SimResult r = RunSim(o, out, err);
    EXPECT_EQ(r.exitCode, 0) << err.str();
    std::vector<Frame> t;
    for (const std::string& line : ReadLines(work / "trace.jsonl")) t.push_back(Parse(line));
    EXPECT_EQ(t.size(), frames);
    for (size_t k = 0; k < t.size(); ++k) EXPECT_EQ(t[k].frame, static_cast<long long>(k));
    return t;
  }

  // The first frame at or after `from` in which the script sends `byte`.
  size_t FrameOf(uint8_t byte, size_t from = 0) const {
    return FirstFrameSending(keys, byte, from);
  }

  testdata::TempFolder data, work;
  std::vector<KeyEvent> keys;
};

TEST_F(ScenarioFlight, TakeOffAndClimb) {
  const auto t = Fly("take_off_and_climb.keys", 60);
  ASSERT_EQ(t.size(), 60u);
  const size_t takeOff = FrameOf(Make(Scan::Down));

  // On the ground it stands still where it started, on the ground under its middle column.
  for (size_t k = 0; k < takeOff; ++k) {
    SCOPED_TRACE("frame " + std::to_string(k));
    EXPECT_EQ(t[k].state, kLanded);
    EXPECT_EQ(t[k].mapX, 108000);
    EXPECT_EQ(t[k].mapy, kLandedMapy);
    EXPECT_EQ(SpeedsOf(t[k]), (Speeds{0, 0}));
    EXPECT_EQ(t[k].left, 956);
    ExpectWindowOnAircraft(t[k]);
  }

  // Each control change shows in the frame of its key: angle, pitch, engine and the speeds of
  // that bearing (worked out by hand from the steps of 11.25 degrees).
  struct Step {
    size_t frame;
    long long angle, tilt, engine;
    Speeds speeds;
  };
  const Step steps[] = {
      {takeOff, 1, 0, 50, {50, 0}},      // a thrust key takes off; the engine stays at 50
      {takeOff + 1, 1, 0, 50, {50, 0}},  //
      {8, 32, 1, 50, {49, -10}},         // one step up: 11.25 degrees
      {14, 32, 1, 100, {98, -20}},       //
      {20, 31, 2, 100, {92, -38}},       // 22.5 degrees
      {21, 30, 3, 100, {83, -56}},       // 33.75 degrees
      {22, 29, 4, 100, {71, -71}},       // 45 degrees
      {27, 29, 4, 100, {71, -71}},       //
      {28, 29, 4, 150, {106, -106}},     // the engine runs up, 50 a frame
      {39, 29, 4, 700, {495, -495}},     //
      {41, 30, 3, 700, {582, -389}},     //
      {43, 32, 1, 700, {687, -137}},     //
      {44, 1, 0, 700, {700, 0}},         // level at full power
      {59, 1, 0, 700, {700, 0}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE("frame " + std::to_string(s.frame));
    const Frame& f = t[s.frame];
    EXPECT_EQ(f.state, kControl);
    EXPECT_EQ(f.direction, kRight);
    EXPECT_EQ(f.angle, s.angle);
    EXPECT_EQ(f.tilt, s.tilt);
    EXPECT_EQ(f.engine, s.engine);
    EXPECT_EQ(SpeedsOf(f), s.speeds);
  }
  // The frame of the take-off still stands where it was; the next moves at the engine speed.
  EXPECT_EQ(t[takeOff].mapX, 108000);
  EXPECT_EQ(t[takeOff + 1].mapX, 108050);
  EXPECT_EQ(t[takeOff + 1].mapy, kLandedMapy);
  // Level flight at full power: 7 columns a frame at a fixed height.
  EXPECT_EQ(t[59].mapX - t[45].mapX, 14 * 700);
  EXPECT_EQ(t[59].mapy, t[44].mapy);
  EXPECT_LT(t[59].Row(), 100);

  ExpectCruisingThrough(t, takeOff, t.size());
  for (const Frame& f : t) EXPECT_EQ(f.smokeColor, 4);
}

struct StallCase {
  const char* script;
  uint32_t frames;
  long long stateBefore;   // under control, or shot down and still climbing
  long long ySpeedAfter;   // 100, and gravity at once when it was already falling
  long long smokeStalled;  // the smoke stays what it was until control comes back
};

TEST_F(ScenarioFlight, StallAtTheTopAndRecover) {
  const StallCase cases[] = {
      {"stall_and_recover.keys", 152, kControl, 100, 4},
      {"stall_while_dying.keys", 95, kDying, 106, 48},
  };
  for (const StallCase& c : cases) {
    SCOPED_TRACE(c.script);
    const auto t = Fly(c.script, c.frames);
    ASSERT_EQ(t.size(), c.frames);
    const size_t stall = FirstIn(t, kNoControl);
    ASSERT_LT(stall, t.size()) << "never stalled";
    ExpectCruisingThrough(t, 1, stall);

    // The move that takes the top above row 10 stalls.
    const Frame& before = t[stall - 1];
    EXPECT_EQ(before.state, c.stateBefore);
    EXPECT_GE(before.Row(), 10);
    EXPECT_LT((before.mapy + before.ySpeed) / 100, 10);
    // No gun can reach it up there: none in the window, or none left at all.
    if (c.stateBefore == kControl) {
      EXPECT_EQ(before.angle, 25);  // straight up at full power
      EXPECT_EQ(SpeedsOf(before), (Speeds{0, -700}));
      EXPECT_GE(before.Column(), 1689);
      EXPECT_LE(before.Column(), 1898);
    } else {
      for (long long kind : before.kinds) EXPECT_TRUE(kind == kPetrol || kind == kRubble);
    }

    // Caught and dropped: row 15, 5 right a frame, drawn at row 10. The tumble, long overdue,
    // follows in the same frame: angle 11 + 1, rolled over (+ 16) and facing left.
    const Frame& s = t[stall];
    EXPECT_EQ(s.mapy, 1500);
    EXPECT_EQ(s.screeny, 10);
    EXPECT_EQ(s.mapX, before.mapX + before.xSpeed);
    EXPECT_EQ(SpeedsOf(s), (Speeds{5, c.ySpeedAfter}));
    EXPECT_EQ(s.controlTime, 0);
    EXPECT_EQ(s.angle, 28);
    EXPECT_EQ(s.direction, kLeft);
    EXPECT_EQ(s.lastFlip, s.counter);
    EXPECT_EQ(s.smokeColor, c.smokeStalled);
    EXPECT_EQ(s.left, s.Column() - 124);
    EXPECT_EQ(s.screenX, 124);

    // Out of control the speeds carry on under gravity, and every 6 ticks the aircraft turns a
    // step clockwise and rolls over; a held steering key turns it a step anticlockwise each
    // frame and counts towards recovery.
    const size_t steerFrom = FrameOf(Make(Scan::Left), stall);
    const size_t recovered = steerFrom + 18;  // the 19th steering call
    ASSERT_LT(recovered + 1, t.size());
    int tumbles = 0, tumblesBeforeSteering = 0;
    for (size_t k = stall + 1; k < recovered; ++k) {
      SCOPED_TRACE("frame " + std::to_string(k));
      const Frame &p = t[k - 1], &f = t[k];
      EXPECT_EQ(f.state, kNoControl);
      EXPECT_EQ(f.mapX, p.mapX + 5);
      EXPECT_EQ(f.mapy, p.mapy + p.ySpeed);
      EXPECT_EQ(f.xSpeed, 5);
      EXPECT_EQ(f.ySpeed, p.ySpeed + 6);
      EXPECT_EQ(f.smokeColor, c.smokeStalled);
      ExpectWindowOnAircraft(f);
      const bool steering = k >= steerFrom;
      long long angle = steering ? Wrap(p.angle - 1) : p.angle;
      long long direction = p.direction;
      const bool tumble = f.counter >= p.lastFlip + 6;
      if (tumble) {
        angle = Wrap(angle + 1 + 16);
        direction = 1 - direction;
        ++tumbles;
        if (!steering) ++tumblesBeforeSteering;
      }
      EXPECT_EQ(f.angle, angle);
      EXPECT_EQ(f.direction, direction);
      EXPECT_EQ(f.lastFlip, tumble ? f.counter : p.lastFlip);
      EXPECT_EQ(f.controlTime, steering ? static_cast<long long>(k - steerFrom + 1) : 0);
    }
    EXPECT_GE(tumblesBeforeSteering, 1);
    EXPECT_GE(tumbles, 2);
    // The 18th call still leaves it out of control.
    EXPECT_EQ(t[recovered - 1].state, kNoControl);
    EXPECT_EQ(t[recovered - 1].controlTime, 18);

    // The 19th call turns it once more and hands back control, with the usual smoke: the
    // engine drives it again along its bearing, with no gravity.
    const Frame &p = t[recovered - 1], &r = t[recovered];
    EXPECT_EQ(r.state, kControl);
    EXPECT_EQ(r.smokeColor, 4);
    EXPECT_EQ(r.controlTime, 18);
    EXPECT_EQ(r.angle, Wrap(p.angle - 1));
    EXPECT_EQ(r.direction, p.direction);
    EXPECT_EQ(r.lastFlip, p.lastFlip);
    EXPECT_EQ(r.engine, 700);
    // Both scripts come out of it facing left at angle 11: 67.5 degrees up, flying right.
    EXPECT_EQ(r.direction, kLeft);
    EXPECT_EQ(r.angle, 11);
    EXPECT_EQ(SpeedsOf(r), (Speeds{268, -647}));
    ExpectCruising(p, r);
    ExpectCruisingThrough(t, recovered, t.size());
  }
}

struct RamCase {
  const char* script;
  long long kindBefore, kindAfter, shrapnel;
};

TEST_F(ScenarioFlight, RamABuildingThenFallAndCrash) {
  const RamCase cases[] = {
      {"ram_tank.keys", kTank, kTRubble, 70},
      {"ram_petrol.keys", kPetrol, kRubble, 420},
  };
  for (const RamCase& c : cases) {
    SCOPED_TRACE(c.script);
    const auto t = Fly(c.script, 50);
    ASSERT_EQ(t.size(), 50u);
    const size_t ram = FirstIn(t, kDying);
    ASSERT_LT(ram, t.size()) << "never hit the building";
    ExpectCruisingThrough(t, 1, ram);

    // On the deck at full power; the building stands on the ground, its roof at row 134.
    const Frame &p = t[ram - 1], &r = t[ram];
    EXPECT_EQ(p.mapy, kLandedMapy);
    EXPECT_EQ(SpeedsOf(p), (Speeds{700, 0}));
    ASSERT_EQ(p.kinds.size(), 20u);
    EXPECT_EQ(p.kinds[kTankSlot - 1], c.kindBefore);
    EXPECT_EQ(p.ys[kTankSlot - 1], kLandedMapy);
    // It is hit in the first frame whose middle point (10 pixels in) reaches the building.
    EXPECT_LT(p.mapX + 1000, kTankMapX);
    EXPECT_GE(r.mapX + 1000, kTankMapX);
    EXPECT_EQ(r.mapX, p.mapX + 700);

    // The building is rubble, its explosion throws its shrapnel, a beep holds the game for
    // 100 ms, and the aircraft starts dying: the dying smoke, gravity in the same frame, the
    // nose along the flight path less two steps.
    std::vector<long long> kinds = p.kinds;
    kinds[kTankSlot - 1] = c.kindAfter;
    EXPECT_EQ(r.kinds, kinds);
    // Every piece is drawn (the band, then two speeds and a colour each); the pieces fly in
    // the same frame, and some leave the window or strike the ground at once.
    EXPECT_EQ(r.randSeed, SeedAfterDraws(p.randSeed, 1 + 3 * c.shrapnel));
    EXPECT_GT(r.bullets, p.bullets);
    EXPECT_LE(r.bullets, p.bullets + c.shrapnel);
    EXPECT_EQ(r.bops, p.bops + 1);
    EXPECT_EQ(r.counter,
              TicksAfterMs(30 * static_cast<long long>(ram) + 100 * (r.bops - t[0].bops)));
    EXPECT_EQ(r.smokeColor, 48);
    EXPECT_EQ(SpeedsOf(r), (Speeds{700, 6}));
    EXPECT_EQ(r.angle, 31);
    EXPECT_EQ(r.direction, kRight);

    // It falls, 6 more a frame, until its top is a row into the ground: 13400 + 6 + 12 + ...
    // + 36 = 13526 after six frames.
    const size_t crash = FirstIn(t, kCrashed, ram);
    EXPECT_EQ(crash, ram + 6);
    ASSERT_LT(crash + 5, t.size());
    for (size_t k = ram + 1; k < crash; ++k) {
      SCOPED_TRACE("frame " + std::to_string(k));
      EXPECT_EQ(t[k].state, kDying);
      EXPECT_EQ(t[k].mapX, t[k - 1].mapX + 700);
      EXPECT_EQ(t[k].mapy, t[k - 1].mapy + t[k - 1].ySpeed);
      EXPECT_EQ(SpeedsOf(t[k]), (Speeds{700, t[k - 1].ySpeed + 6}));
      EXPECT_EQ(t[k].angle, 31);
      EXPECT_EQ(t[k].smokeColor, 48);
      EXPECT_EQ(t[k].kinds, kinds);  // the rubble is not hit again
      EXPECT_EQ(t[k].bops, r.bops);
    }
    EXPECT_EQ(t[crash].mapy, 13526);
    for (size_t k = crash; k < t.size(); ++k) {
      SCOPED_TRACE("frame " + std::to_string(k));
      EXPECT_EQ(t[k].state, kCrashed);
      EXPECT_EQ(SpeedsOf(t[k]), (Speeds{0, 0}));
      EXPECT_EQ(t[k].mapX, t[crash - 1].mapX + 700);
      EXPECT_EQ(t[k].mapy, 13526);
      EXPECT_EQ(t[k].smokeColor, 48);
      ExpectWindowOnAircraft(t[k]);
    }
  }
}

TEST_F(ScenarioFlight, DiveIntoTheGround) {
  const auto t = Fly("dive_into_ground.keys", 50);
  ASSERT_EQ(t.size(), 50u);
  const size_t crash = FirstIn(t, kCrashed);
  ASSERT_LT(crash, t.size()) << "never crashed";
  ExpectCruisingThrough(t, 1, crash);

  // Straight down at full power: the first move that puts the top at row 135 or lower is the
  // crash, and the aircraft stays where that move took it, however deep.
  const Frame &p = t[crash - 1], &c = t[crash];
  EXPECT_EQ(p.angle, 9);
  EXPECT_EQ(SpeedsOf(p), (Speeds{0, 700}));
  EXPECT_LT(p.Row(), kCrashRow);
  EXPECT_EQ(c.mapX, p.mapX);
  EXPECT_EQ(c.mapy, p.mapy + 700);
  EXPECT_GE(c.Row(), kCrashRow);
  EXPECT_EQ(SpeedsOf(c), (Speeds{0, 0}));
  EXPECT_EQ(c.smokeColor, 4);
  ExpectWindowOnAircraft(c);

  // The wreck: the engine keys still change the engine speed and the roll-over still rolls it,
  // but it neither moves nor steers, and stays crashed.
  const size_t keysFrom = FrameOf(Make(Scan::Down), crash);
  const size_t roll = FrameOf(Make(Scan::FullStop), crash);
  ASSERT_GT(keysFrom, crash);
  for (size_t k = crash; k < t.size(); ++k) {
    SCOPED_TRACE("frame " + std::to_string(k));
    const Frame& f = t[k];
    EXPECT_EQ(f.state, kCrashed);
    EXPECT_EQ(f.mapX, c.mapX);
    EXPECT_EQ(f.mapy, c.mapy);
    EXPECT_EQ(SpeedsOf(f), (Speeds{0, 0}));
    const long long since = static_cast<long long>(k) - static_cast<long long>(keysFrom);
    const long long held = std::min<long long>(3, std::max<long long>(0, since + 1));
    EXPECT_EQ(f.engine, 700 - 50 * held);
    EXPECT_EQ(f.angle, k < roll ? 9 : 25);
    EXPECT_EQ(f.direction, k < roll ? kRight : kLeft);
    ExpectWindowOnAircraft(f);
  }
}

TEST_F(ScenarioFlight, RespawnAfterACrash) {
  const auto t = Fly("respawn_after_crash.keys", 80);
  ASSERT_EQ(t.size(), 80u);
  const size_t respawn = FrameOf(Make(Scan::D));
  const size_t takeOff = FrameOf(Make(Scan::Up), respawn);
  const Frame& wreck = t[respawn - 1];
  ASSERT_EQ(wreck.state, kCrashed);
  ASSERT_EQ(wreck.smokeColor, 48);
  ASSERT_EQ(wreck.engine, 700);
  ASSERT_EQ(wreck.angle, 31);
  ASSERT_EQ(wreck.kinds[kTankSlot - 1], kTRubble);

  // Back on the ground at column 1080, on the ground under its middle column 1090 (row 150),
  // not under its left edge (row 170): everything of the flight is reset.
  for (size_t k = respawn; k < takeOff; ++k) {
    SCOPED_TRACE("frame " + std::to_string(k));
    const Frame& f = t[k];
    EXPECT_EQ(f.state, kLanded);
    EXPECT_EQ(f.mapX, 108000);
    EXPECT_EQ(f.mapy, kLandedMapy);
    EXPECT_EQ(SpeedsOf(f), (Speeds{0, 0}));
    EXPECT_EQ(f.angle, 1);
    EXPECT_EQ(f.direction, kRight);
    EXPECT_EQ(f.tilt, 0);
    EXPECT_EQ(f.engine, 50);
    EXPECT_EQ(f.smokeColor, 4);
    EXPECT_EQ(f.left, 956);
    ExpectWindowOnAircraft(f);
    EXPECT_EQ(f.kinds, wreck.kinds);  // nothing rebuilds the rubble
  }

  // And it flies again.
  EXPECT_EQ(t[takeOff].state, kControl);
  EXPECT_EQ(t[takeOff].engine, 100);
  EXPECT_EQ(SpeedsOf(t[takeOff]), (Speeds{100, 0}));
  EXPECT_EQ(t[takeOff + 1].mapX, 108100);
  ExpectCruisingThrough(t, takeOff, t.size());
}

TEST_F(ScenarioFlight, TurnedBackAtBothEndsOfTheWorld) {
  const auto t = Fly("world_ends.keys", 600);
  ASSERT_EQ(t.size(), 600u);
  std::vector<size_t> atEnds;
  for (size_t k = 0; k < t.size(); ++k)
    if (t[k].left <= 0 || t[k].left >= 2279) atEnds.push_back(k);
  ASSERT_EQ(atEnds.size(), 2u) << "the window reached an end of the world other than twice";
  const size_t right = atEnds[0], left = atEnds[1];
  ExpectCruisingThrough(t, 1, t.size());
  for (size_t k = 1; k < t.size(); ++k) EXPECT_EQ(t[k].state, kControl) << "frame " << k;

  // The right end: the move into column 2403 puts the window's left edge at 2279. The aircraft
  // is sent back by its speed, faces left and is level; its height speed and its place on the
  // screen stay as the move left them.
  {
    const Frame &p = t[right - 1], &e = t[right];
    ASSERT_EQ(p.Column(), 2402) << "the script must bring the aircraft up to the edge";
    ASSERT_EQ((p.mapX + p.xSpeed) / 100, 2403);
    EXPECT_EQ(p.direction, kRight);
    EXPECT_EQ(p.angle, 32);
    EXPECT_EQ(SpeedsOf(p), (Speeds{98, -20}));
    EXPECT_EQ(e.left, 2279);
    EXPECT_EQ(e.xSpeed, -98);
    EXPECT_EQ(e.ySpeed, -20);
    EXPECT_EQ(e.mapX, p.mapX + 98 - 98);
    EXPECT_EQ(e.mapy, p.mapy - 20);
    EXPECT_EQ(e.direction, kLeft);
    EXPECT_EQ(e.angle, 1);
    EXPECT_EQ(e.screenX, 124);
    // Next frame: level flight to the left.
    const Frame& n = t[right + 1];
    EXPECT_EQ(n.mapX, e.mapX - 98);
    EXPECT_EQ(SpeedsOf(n), (Speeds{-100, 0}));
    EXPECT_EQ(n.direction, kLeft);
    EXPECT_EQ(n.left, n.Column() - 124);
  }

  // The left end: the move into column 124 puts the window's left edge at 0 or less. Sent back
  // the same way, facing right.
  {
    const Frame &p = t[left - 1], &e = t[left];
    ASSERT_EQ(p.Column(), 125) << "the script must bring the aircraft up to the edge";
    ASSERT_EQ((p.mapX + p.xSpeed) / 100, 124);
    EXPECT_EQ(p.direction, kLeft);
    EXPECT_EQ(p.angle, 2);
    EXPECT_EQ(SpeedsOf(p), (Speeds{-98, -20}));
    EXPECT_EQ(e.left, 0);
    EXPECT_EQ(e.xSpeed, 98);
    EXPECT_EQ(e.ySpeed, -20);
    EXPECT_EQ(e.mapX, p.mapX - 98 + 98);
    EXPECT_EQ(e.mapy, p.mapy - 20);
    EXPECT_EQ(e.direction, kRight);
    EXPECT_EQ(e.angle, 1);
    EXPECT_EQ(e.screenX, 124);
    const Frame& n = t[left + 1];
    EXPECT_EQ(n.mapX, e.mapX + 98);
    EXPECT_EQ(SpeedsOf(n), (Speeds{100, 0}));
    EXPECT_EQ(n.direction, kRight);
    EXPECT_EQ(n.left, n.Column() - 124);
  }

  // Between the ends the whole way back was flown at full power for most of it.
  long long fullPower = 0;
  for (size_t k = right + 1; k < left; ++k) fullPower += t[k].engine == 700;
  EXPECT_GT(fullPower, 250);
}

}  // namespace
}  // namespace qav::sim
