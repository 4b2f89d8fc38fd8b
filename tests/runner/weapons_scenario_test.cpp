// The weapons through the runner: bombs in flight and their strikes, craters, shrapnel, the
// buildings' fire. Each scenario flies a key script from the scenarios folder over a landscape
// of known ground. The runner's trace gives the state of every frame; the same script run once
// more with a watcher on every frame gives what the trace only counts or digests: each bullet,
// each bomb and the ground's height table. Expected values come from the game's rules, worked
// out here step by step (bomb flight, crater, random draws), never read from the game.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "key_file.h"
#include "main.h"
#include "runner_test_util.h"
#include "scancodes.h"
#include "sim_runner.h"
#include "test_data.h"
#include "trace.h"
#include "trace_reader.h"

namespace qav::sim {
namespace {

using namespace testutil;
namespace fs = std::filesystem;

constexpr int kColumns = 2599;
constexpr int kLastColumn = kColumns - 1;
constexpr long long kBulletSlots = 1305;
constexpr double kPi = 3.14159265358979323846;

// The ground: level at row 150 with three features.
// - A hill at row 120 (columns 1050 to 1072) under the hangar at column 1055: its roof is at row
//   104, so an aircraft 71 to 100 pixels above the other roofs (row 134) is fired at by none
//   but the tank at column 1256 (the only other gun in view from column 1080).
// - A dip at row 153 under the factory at column 1839, all but its left column (1840 to 1854):
//   placed on the ground under its left column, it sinks onto its middle column's ground at the
//   first crater anywhere.
// - A cliff at row 110 in the world's last five columns, 2594 to 2598.
constexpr int kGroundRow = 150;
constexpr int kCliffRow = 110;
std::vector<int> GroundRows() {
  std::vector<int> h(kColumns, kGroundRow);
  for (int c = 1050; c <= 1072; ++c) h[c] = 120;
  for (int c = 1840; c <= 1854; ++c) h[c] = 153;
  for (int c = 2594; c <= kLastColumn; ++c) h[c] = kCliffRow;
  return h;
}

// The buildings' columns, slots 1 to 20, as the level places them.
constexpr int kBuildingColumn[20] = {7,    100,  225,  354,  500,  622,  749,  1025, 1055, 1256,
                                     1365, 1565, 1595, 1839, 1975, 2094, 2206, 2364, 2493, 2578};
constexpr int kTankSlot = 10;  // the tank at column 1256
constexpr long long kTankMapX = 125600;

// A crater's depth in rows, from 5 columns left of its centre to 5 columns right.
constexpr int kCraterDepth[11] = {0, 3, 4, 5, 5, 5, 5, 5, 4, 3, 0};

// The height table after a crater centred on column `sx`: columns outside the world are skipped,
// and so is a column whose new height would reach row 200.
std::vector<int> Cratered(std::vector<int> h, int sx) {
  for (int i = sx - 5; i <= sx + 5; ++i)
    if (i >= 0 && i <= kLastColumn && h[i] + kCraterDepth[i - sx + 5] < 200)
      h[i] += kCraterDepth[i - sx + 5];
  return h;
}

// --- the random generator, as the game's rules define it

struct Generator {
  uint32_t state;
  long long Draw(uint16_t n) {
    state = state * 134775813u + 1u;
    return static_cast<long long>((static_cast<uint64_t>(state) * n) >> 32);
  }
};

// --- explosions

struct Blast {
  int size;   // pieces
  int force;  // speed spread on each axis
};
constexpr Blast kGroundBlast{23, 333}, kBuildingBlast{70, 1000}, kPlaneBlast{70, 200},
    kPetrolBlast{420, 4000};

// One piece as the explosion makes it.
struct Piece {
  long long xSpeed, ySpeed, color;
};

// The pieces of one explosion of which `made` find a free slot: the band first (a draw of 28),
// then two speeds and a colour in the band for each piece.
std::vector<Piece> ExpectedPieces(Generator& g, Blast b, int made) {
  const long long band = g.Draw(28);
  std::vector<Piece> pieces;
  for (int i = 0; i < made; ++i) {
    Piece p;
    p.xSpeed = g.Draw(static_cast<uint16_t>(b.force)) - b.force / 2;
    p.ySpeed = g.Draw(static_cast<uint16_t>(b.force)) - b.force / 2;
    if (band <= 6)
      p.color = 152 + g.Draw(7);
    else if (band <= 11)
      p.color = 48 + g.Draw(8);
    else if (band <= 15)
      p.color = 20 + g.Draw(11);
    else if (band <= 20)
      p.color = g.Draw(15);
    else
      p.color = 82 + g.Draw(29);
    pieces.push_back(p);
  }
  return pieces;
}

// --- bombs

struct BombState {
  long long mapX, mapy, xSpeed, ySpeed, angle;
  bool operator==(const BombState& o) const {
    return mapX == o.mapX && mapy == o.mapy && xSpeed == o.xSpeed && ySpeed == o.ySpeed &&
           angle == o.angle;
  }
};
std::ostream& operator<<(std::ostream& os, const BombState& b) {
  return os << "(" << b.mapX << ", " << b.mapy << ") speeds (" << b.xSpeed << ", " << b.ySpeed
            << ") angle " << b.angle;
}

// One move of a bomb: it moves by its speeds, drag takes 2 per cent off the horizontal speed
// (rounded to the nearest whole number, halves to even), gravity adds 6 to the vertical one, and
// the picture turns along the new speeds.
BombState BombMove(BombState b) {
  b.mapX += b.xSpeed;
  b.mapy += b.ySpeed;
  const double sign = b.xSpeed > 0 ? 1.0 : (b.xSpeed < 0 ? -1.0 : 0.0);
  const double x = static_cast<double>(b.xSpeed);
  b.xSpeed = static_cast<long long>(std::nearbyint(x - 0.02 * std::abs(x) * sign));
  b.ySpeed += 6;
  long long a;
  if (b.xSpeed == 0) {
    a = b.ySpeed > 0 ? 9 : 25;
  } else {
    const double rad = std::atan(static_cast<double>(b.ySpeed) / static_cast<double>(b.xSpeed));
    a = static_cast<long long>(std::nearbyint(rad / (2 * kPi) * 32));
    if (b.xSpeed < 0) a += 16;
  }
  a = (a + 1 + 64) % 32;
  b.angle = a == 0 ? 32 : a;
  return b;
}

long long CentreX(const BombState& b) { return b.mapX + 800; }
long long CentreY(const BombState& b) { return b.mapy + 800; }
bool LeavesWorld(const BombState& b) { return b.mapy < 0 || b.mapX < 0 || b.mapX / 100 > 2598; }
// Its lowest row is at or below the ground under its centre column; past the last column there
// is no ground to strike.
bool StrikesGround(const BombState& b, const std::vector<int>& h) {
  const long long c = CentreX(b) / 100;
  return c <= kLastColumn && CentreY(b) / 100 + 8 > h[c];
}
// Whether ground at `row` would stop the bomb, had the world gone on.
bool BelowGroundOf(const BombState& b, int row) { return CentreY(b) / 100 + 8 > row; }

// A map point inside the aircraft's hit box: its picture shrunk by 3 pixels on every side.
bool InHitBox(const Frame& f, long long x, long long y) {
  return f.mapX + 300 <= x && x < f.mapX + 1700 && f.mapy + 300 <= y && y < f.mapy + 1700;
}

// --- what the watcher keeps of each frame

struct Projectile {
  int slot;
  long long mapX, mapy, xSpeed, ySpeed;
  int kind, owner;
  long long color, age;
  bool operator==(const Projectile& o) const {
    return slot == o.slot && mapX == o.mapX && mapy == o.mapy && xSpeed == o.xSpeed &&
           ySpeed == o.ySpeed && kind == o.kind && owner == o.owner && color == o.color &&
           age == o.age;
  }
};
std::ostream& operator<<(std::ostream& os, const Projectile& p) {
  return os << "slot " << p.slot << " at (" << p.mapX << ", " << p.mapy << ") speeds (" << p.xSpeed
            << ", " << p.ySpeed << ") kind " << p.kind << " owner " << p.owner << " colour "
            << p.color << " age " << p.age;
}

constexpr int kBuildingBull = 1, kShrapnel = 2;
constexpr int kPlayer = 0, kCompBuilding = 2;

struct LiveBomb {
  int slot;
  BombState state;
};

struct Snapshot {
  std::vector<int> ground;  // the height table
  std::vector<Projectile> bullets;
  std::vector<LiveBomb> bombs;
};

// The runner's observer (keys in, trace out), keeping a snapshot after each frame is shown.
class Watcher : public SimObserver {
 public:
  Watcher(HeadlessPlatform& plat, std::vector<KeyEvent> events, uint32_t frames,
          std::ostream& trace)
      : SimObserver(plat, std::move(events), frames), trace_(trace) {
    Also(&trace_);
  }

  void FrameShown(Game& g, uint32_t frame) override {
    SimObserver::FrameShown(g, frame);
    Snapshot s;
    s.ground.assign(g.HeightTable, g.HeightTable + kColumns);
    for (int i = 1; i <= MAXBULLET; ++i) {
      const tBullet& b = g.Bullet[i];
      if (b.Used)
        s.bullets.push_back({i, b.MapX, b.Mapy, b.XSpeed, b.YSpeed, static_cast<int>(b.Kind),
                             static_cast<int>(b.Owner), b.Color, b.Age});
    }
    for (int i = 1; i <= MAXBOMB; ++i) {
      const tBomb& b = g.Bomb[i];
      if (b.Used) s.bombs.push_back({i, {b.MapX, b.Mapy, b.XSpeed, b.YSpeed, b.Angle}});
    }
    snaps.push_back(std::move(s));
  }

  std::vector<Snapshot> snaps;

 private:
  TraceWriter trace_;
};

struct Flight {
  std::vector<Frame> t;        // the runner's trace
  std::vector<Snapshot> s;     // the watched run of the same script
  std::vector<uint8_t> world;  // the world image after the last frame
};

// The pieces of `blast` made into the free slots from `firstSlot` on (an empty pool above it),
// as they lie before their first move: all at the bomb's corner, 10 pixels lower.
std::vector<Projectile> UnmovedPieces(Generator& g, Blast blast, int firstSlot,
                                      const BombState& at) {
  std::vector<Projectile> v;
  int slot = firstSlot;
  for (const Piece& p : ExpectedPieces(g, blast, blast.size))
    v.push_back(
        {slot++, at.mapX, at.mapy + 1000, p.xSpeed, p.ySpeed, kShrapnel, kPlayer, p.color, 0});
  return v;
}

// The bullets of a frame against the expected ones, reporting the first difference.
void ExpectBullets(const std::vector<Projectile>& actual, const std::vector<Projectile>& expected) {
  EXPECT_EQ(actual.size(), expected.size());
  for (size_t i = 0; i < std::min(actual.size(), expected.size()); ++i) {
    if (!(actual[i] == expected[i])) {
      ADD_FAILURE() << "bullet " << i << ": " << actual[i] << ", expected " << expected[i];
      return;
    }
  }
}

// World pixels (row * 2599 + column) that differ between two images.
std::vector<size_t> ChangedPixels(const std::vector<uint8_t>& before,
                                  const std::vector<uint8_t>& after) {
  std::vector<size_t> v;
  for (size_t i = 0; i < std::min(before.size(), after.size()); ++i)
    if (before[i] != after[i]) v.push_back(i);
  return v;
}

// The pixels a crater centred on `sx` paints over ground `h`: in each of its columns inside the
// world, the rows from the old surface down to the new one.
std::vector<size_t> CraterPixels(const std::vector<int>& h, int sx) {
  std::vector<size_t> v;
  for (int i = sx - 5; i <= sx + 5; ++i) {
    if (i < 0 || i > kLastColumn) continue;
    for (int r = h[i]; r <= h[i] + kCraterDepth[i - sx + 5]; ++r)
      v.push_back(static_cast<size_t>(r) * kColumns + static_cast<size_t>(i));
  }
  std::sort(v.begin(), v.end());
  return v;
}

// The roofs' Mapy: each building's bottom just above the ground under `offset` columns from its
// left edge (0 when placed at the start, 8, its middle, once re-seated by a crater).
std::vector<long long> Roofs(const std::vector<int>& h, int offset) {
  std::vector<long long> ys;
  for (int col : kBuildingColumn) ys.push_back((h[col + offset] - 16) * 100LL);
  return ys;
}

// A crater centred on `sx` made in frame `k`: the height table deepens there and nowhere else,
// the trace's digest of the ground changes, and every building is re-seated on its middle
// column's ground.
void ExpectCraterIn(const Flight& run, size_t k, int sx) {
  SCOPED_TRACE("crater in frame " + std::to_string(k) + " around column " + std::to_string(sx));
  const std::vector<int> expected = Cratered(run.s[k - 1].ground, sx);
  EXPECT_EQ(run.s[k].ground, expected);
  EXPECT_NE(run.t[k].ground, run.t[k - 1].ground);
  EXPECT_EQ(run.t[k].ys, Roofs(expected, 8));
}

class WeaponsScenario : public ::testing::Test {
 protected:
  void SetUp() override {
    testdata::WriteDataSet(data.path());
    std::vector<testdata::LandColumn> cols;
    for (int row : GroundRows())
      cols.push_back({static_cast<uint8_t>(row), static_cast<uint8_t>(row)});  // no water
    testdata::WriteLandscape(data.path() / "nqav2.ln2", cols);
  }

  SimOptions Options(uint32_t frames) const {
    SimOptions o;
    o.dataDir = data.path().string();
    o.seed = "-1";
    o.frames = frames;
    return o;
  }

  // Runs `script` for `frames` frames with the fixed seed through the runner, then once more
  // with a watcher on every frame.
  Flight Fly(const std::string& script, uint32_t frames) {
    keys = LoadKeyFile(ScriptPath(script));
    SimOptions o = Options(frames);
    o.keysFile = ScriptPath(script);
    o.traceFile = work / "trace.jsonl";
    std::ostringstream out, err;
    const SimResult r = RunSim(o, out, err);
    EXPECT_EQ(r.exitCode, 0) << err.str();
    EXPECT_EQ(r.framesRun, frames);
    EXPECT_TRUE(r.captured);
    Flight run;
    run.world = r.world;
    const std::vector<std::string> lines = ReadLines(work / "trace.jsonl");
    for (const std::string& line : lines) run.t.push_back(Parse(line));
    EXPECT_EQ(run.t.size(), frames);
    for (size_t k = 0; k < run.t.size(); ++k) EXPECT_EQ(run.t[k].frame, static_cast<long long>(k));

    std::ostringstream trace, out2, err2;
    {
      testdata::CurrentFolder cwd(data.path());
      auto plat = std::make_unique<SimPlatform>(out2, err2);
      plat->SetArgs({"-1"});
      plat->QueueInput("");
      auto game = std::make_unique<Game>(*plat);
      Watcher watcher(*plat, keys, frames, trace);
      game->observer = &watcher;
      EXPECT_EQ(RunGame(*game), 0) << err2.str();
      run.s = std::move(watcher.snaps);
    }
    // The watched run is the runner's run, frame for frame.
    std::vector<std::string> watched;
    std::istringstream in(trace.str());
    for (std::string line; std::getline(in, line);) watched.push_back(line);
    EXPECT_EQ(watched, lines);
    EXPECT_EQ(run.s.size(), run.t.size());
    for (size_t k = 0; k < std::min(run.s.size(), run.t.size()); ++k) {
      EXPECT_EQ(run.t[k].bullets, static_cast<long long>(run.s[k].bullets.size())) << k;
      EXPECT_EQ(run.t[k].bombs, static_cast<long long>(run.s[k].bombs.size())) << k;
    }
    return run;
  }

  // The world image as loaded, before anything has struck it.
  std::vector<uint8_t> FreshWorld() {
    std::ostringstream out, err;
    const SimResult r = RunSim(Options(1), out, err);
    EXPECT_EQ(r.exitCode, 0) << err.str();
    return r.world;
  }

  // The first frame at or after `from` in which the script sends `byte`.
  size_t FrameOf(uint8_t byte, size_t from = 0) const {
    return FirstFrameSending(keys, byte, from);
  }

  testdata::TempFolder data, work;
  std::vector<KeyEvent> keys;
};

TEST_F(WeaponsScenario, BombStrikesTheGroundAndTheTankInOneMove) {
  const Flight run = Fly("bomb_tank_and_ground.keys", 40);
  const auto& t = run.t;
  const auto& s = run.s;
  ASSERT_EQ(t.size(), 40u);
  ASSERT_EQ(s.size(), 40u);
  const std::vector<int> ground = GroundRows();
  const size_t release = FrameOf(Make(Scan::B));

  // Before the strike the ground is as loaded and every building stands on the ground under its
  // left column: the factory over the dip still at row 134.
  for (size_t k = 0; k < release; ++k) {
    SCOPED_TRACE("frame " + std::to_string(k));
    EXPECT_EQ(s[k].ground, ground);
    EXPECT_EQ(t[k].ground, t[0].ground);
    EXPECT_EQ(t[k].ys, Roofs(ground, 0));
  }
  EXPECT_EQ(t[0].ys[13], 13400);

  // Level at full power, 14 rows above the roofs: no gun fires at so low an aircraft.
  const Frame& p = t[release - 1];
  ASSERT_EQ(p.mapy, 12000);
  ASSERT_EQ(p.xSpeed, 700);
  ASSERT_EQ(p.ySpeed, 0);
  ASSERT_EQ(p.angle, 1);
  ASSERT_EQ(p.direction, kRight);
  EXPECT_EQ(p.bullets, 0);

  // Released 15 pixels from the aircraft's corner, straight out of its underside and a step
  // further clockwise: (-293, +1471) in level flight; with the aircraft's speeds. It makes its
  // first move in the frame of its release.
  BombState b{p.mapX - 293, p.mapy + 1471, 700, 0, 1};
  size_t k = release;
  for (;; ++k) {
    ASSERT_LT(k, s.size());
    b = BombMove(b);
    if (StrikesGround(b, ground)) break;
    SCOPED_TRACE("frame " + std::to_string(k));
    ASSERT_EQ(s[k].bombs.size(), 1u);
    EXPECT_EQ(s[k].bombs[0].slot, 1);
    EXPECT_EQ(s[k].bombs[0].state, b);
    EXPECT_LT(CentreX(b), kTankMapX) << "the bomb would hit the tank before the ground";
  }
  const size_t strike = k;
  // Speeds 700, 686, 672, 659 and 0, 6, 12, 18: the fourth move takes its lowest row to the
  // ground (row 150) and its centre into the tank's first columns.
  EXPECT_EQ(strike, release + 3);
  EXPECT_EQ(b, (BombState{125424, 13507, 646, 24, 1}));
  EXPECT_GE(CentreX(b), kTankMapX);
  EXPECT_LT(CentreX(b), kTankMapX + 1600);
  EXPECT_GE(CentreY(b), t[strike - 1].ys[kTankSlot - 1]);

  // Two explosions in that one move: the ground strike's (crater, 23 pieces), then the tank's
  // (70 pieces); the tank is rubble, with one beep.
  const Frame &q = t[strike - 1], &r = t[strike];
  EXPECT_EQ(r.bombs, 0);
  std::vector<long long> kinds = q.kinds;
  ASSERT_EQ(kinds.size(), 20u);
  EXPECT_EQ(kinds[kTankSlot - 1], kTank);
  kinds[kTankSlot - 1] = kTRubble;
  EXPECT_EQ(r.kinds, kinds);
  EXPECT_EQ(r.bops, q.bops + 1);
  EXPECT_EQ(r.randSeed, SeedAfterDraws(q.randSeed, 1 + 3 * 23 + 1 + 3 * 70));

  // The pieces of both, in that order, in the lowest free slots, all at the bomb's corner 10
  // pixels lower; made in the bombs' pass, they first move in the next frame.
  Generator g{static_cast<uint32_t>(q.randSeed)};
  std::vector<Projectile> pieces = UnmovedPieces(g, kGroundBlast, 1, b);
  const std::vector<Projectile> more = UnmovedPieces(g, kBuildingBlast, 24, b);
  pieces.insert(pieces.end(), more.begin(), more.end());
  EXPECT_EQ(r.bullets, 93);
  ExpectBullets(s[strike].bullets, pieces);

  // The crater around the bomb's centre column, 1262: heights 150, 153, 154, 155 (five columns),
  // 154, 153, 150 from column 1257 to 1267. Every building is re-seated on its middle column:
  // the tank (middle 1264) sinks into the crater, the factory over the dip sinks 3 rows, the
  // hangar on its hill stays.
  const int sx = static_cast<int>(b.mapX / 100) + 8;
  EXPECT_EQ(sx, 1262);
  ExpectCraterIn(run, strike, sx);
  EXPECT_EQ(s[strike].ground[1262], 155);
  EXPECT_EQ(s[strike].ground[1258], 153);
  EXPECT_EQ(r.ys[kTankSlot - 1], 13900);
  EXPECT_EQ(r.ys[13], 13700);
  EXPECT_EQ(r.ys[8], 10400);

  // Nothing more happens to the ground or the buildings; the aircraft flies on over the rubble.
  for (size_t n = strike + 1; n < t.size(); ++n) {
    SCOPED_TRACE("frame " + std::to_string(n));
    EXPECT_EQ(t[n].ground, r.ground);
    EXPECT_EQ(t[n].kinds, kinds);
    EXPECT_EQ(t[n].ys, r.ys);
    EXPECT_EQ(t[n].bops, r.bops);
    EXPECT_EQ(t[n].state, kControl);
  }

  // In the world image the crater's pixels, from each column's old surface down to its new one,
  // are sky (colour 0), and no other pixel has changed.
  const std::vector<uint8_t> fresh = FreshWorld();
  ASSERT_EQ(fresh.size(), run.world.size());
  EXPECT_EQ(ChangedPixels(fresh, run.world), CraterPixels(ground, sx));
  for (size_t i : CraterPixels(ground, sx)) EXPECT_EQ(run.world[i], 0) << "pixel " << i;
}

TEST_F(WeaponsScenario, PetrolStoresFillTheBulletPool) {
  const Flight run = Fly("petrol_stores_fill_bullets.keys", 90);
  const auto& t = run.t;
  const auto& s = run.s;
  ASSERT_EQ(t.size(), 90u);
  const size_t released = FrameOf(Break(Scan::A));  // A is held up to the frame before
  const size_t ram = FirstIn(t, kDying);
  ASSERT_LT(ram, released) << "never reached the store";
  for (size_t k = FrameOf(Make(Scan::A)); k < ram; ++k)
    EXPECT_EQ(t[k].kinds, std::vector<long long>(20, kPetrol)) << "frame " << k;

  // On the deck at the lowest engine speed, the aircraft's middle enters the store: no bullet
  // yet, so all 420 pieces find a slot, 1 to 420. The explosion is set off 5 pixels above the
  // aircraft's corner and the pieces start 10 pixels below that; made during the aircraft's
  // move, they make their first move in the same frame. Those that leave the window or go
  // below the ground in it are gone at once.
  const Frame &p = t[ram - 1], &r = t[ram];
  ASSERT_EQ(p.bullets, 0);
  ASSERT_EQ(p.xSpeed, 50);
  ASSERT_EQ(p.mapy, 13400);
  EXPECT_GE(r.mapX + 1000, kTankMapX);
  EXPECT_LT(p.mapX + 1000, kTankMapX);
  EXPECT_EQ(r.randSeed, SeedAfterDraws(p.randSeed, 1 + 3 * 420));
  Generator g{static_cast<uint32_t>(p.randSeed)};
  const std::vector<Piece> pieces = ExpectedPieces(g, kPetrolBlast, 420);
  const std::vector<int> ground = GroundRows();
  std::vector<Projectile> moved;
  for (size_t i = 0; i < pieces.size(); ++i) {
    const Piece& piece = pieces[i];
    const long long x = r.mapX + piece.xSpeed, y = r.mapy - 500 + 1000 + piece.ySpeed;
    const bool inWorld = y > 0 && x > 0 && x / 100 <= kLastColumn && y / 100 <= ground[x / 100];
    const long long sx = x / 100 - r.left, sy = y / 100;
    const bool inWindow = sx > 0 && sx < 320 && sy > 0 && sy < 200;
    if (inWorld && inWindow)
      moved.push_back({static_cast<int>(i + 1), x, y, piece.xSpeed, piece.ySpeed + 18, kShrapnel,
                       kPlayer, piece.color, 1});
  }
  EXPECT_GT(moved.size(), 200u);
  ExpectBullets(s[ram].bullets, moved);

  // The store is rubble, the aircraft falls and crashes inside it; A makes it a standing store
  // again in every frame, and in every frame the aircraft's middle sets it off again. Each
  // explosion draws its band and, for each piece that finds a free slot, three numbers; nothing
  // else draws. The pool fills up: the pieces are as many as the free slots.
  const size_t crash = FirstIn(t, kCrashed);
  ASSERT_LT(crash, released);
  std::vector<long long> kinds(20, kPetrol);
  kinds[kTankSlot - 1] = kRubble;
  int shortOfSlots = 0;
  for (size_t k = ram; k < released; ++k) {
    SCOPED_TRACE("frame " + std::to_string(k));
    const long long free = kBulletSlots - t[k - 1].bullets;
    const long long made = std::min<long long>(420, free);
    shortOfSlots += free < 420;
    EXPECT_EQ(t[k].randSeed, SeedAfterDraws(t[k - 1].randSeed, 1 + 3 * made));
    EXPECT_EQ(t[k].bops, t[k - 1].bops + 1);
    EXPECT_EQ(t[k].kinds, kinds);
    EXPECT_LE(t[k].bullets, kBulletSlots);
    for (const Projectile& b : s[k].bullets) EXPECT_EQ(b.kind, kShrapnel);
    if (k >= crash) {
      EXPECT_EQ(t[k].state, kCrashed);
      EXPECT_GE(t[k].mapX + 1000, kTankMapX);
      EXPECT_LT(t[k].mapX + 1000, kTankMapX + 1600);
    }
  }
  EXPECT_GE(shortOfSlots, 10) << "the pool never ran short";

  // Without A the rubble stays rubble: no more explosions, no draws at all.
  for (size_t k = released; k < t.size(); ++k) {
    SCOPED_TRACE("frame " + std::to_string(k));
    EXPECT_EQ(t[k].randSeed, t[released - 1].randSeed);
    EXPECT_EQ(t[k].bops, t[released - 1].bops);
    EXPECT_EQ(t[k].kinds, kinds);
  }
  EXPECT_LT(t.back().bullets, t[released - 1].bullets);
}

TEST_F(WeaponsScenario, TankShootsDownTheHoveringAircraft) {
  const Flight run = Fly("tank_shoots_down.keys", 200);
  const auto& t = run.t;
  const auto& s = run.s;
  ASSERT_EQ(t.size(), 200u);

  // Still landed, lifted a pixel a frame, the aircraft stands still at column 1080.
  for (size_t k = 1; k <= 71; ++k) {
    SCOPED_TRACE("frame " + std::to_string(k));
    EXPECT_EQ(t[k].state, kLanded);
    EXPECT_EQ(t[k].mapX, 108000);
    EXPECT_EQ(t[k].mapy, 13400 - 100 * static_cast<long long>(k));
    EXPECT_EQ(t[k].left, 956);
  }

  // The tank fires once the aircraft's top is more than 70 pixels above its roof (row 134): not
  // at row 64 (exactly 70), first at row 63, in frame 71. At 8 ticks or more after its last
  // shot it fires again, as long as the aircraft is high enough. The hangar on its hill is never
  // that far below the aircraft and never fires. Every shot starts at the tank's centre,
  // aimed along the line between the tank's corner and the aircraft's corner at 300 a frame.
  const long long tankRoof = t[0].ys[kTankSlot - 1];
  ASSERT_EQ(tankRoof, 13400);
  ASSERT_EQ(t[0].ys[8], 10400);
  std::vector<size_t> expectedShots, shots;
  long long lastShot = 0;
  for (size_t k = 0; k < t.size(); ++k) {
    if (tankRoof - t[k].mapy > 7000 && t[k].counter - 8 >= lastShot) {
      expectedShots.push_back(k);
      lastShot = t[k].counter;
    }
  }
  ASSERT_FALSE(expectedShots.empty());
  EXPECT_EQ(expectedShots[0], 71u);
  for (size_t k = 0; k < s.size(); ++k) {
    SCOPED_TRACE("frame " + std::to_string(k));
    for (const Projectile& b : s[k].bullets) {
      EXPECT_EQ(b.kind, kBuildingBull);
      EXPECT_EQ(b.owner, kCompBuilding);
      EXPECT_EQ(b.color, 13);
      const bool fresh = b.mapX == kTankMapX + 800 && b.mapy == tankRoof + 800;
      if (fresh) {
        shots.push_back(k);
        const long long dx = t[k].mapX - kTankMapX, dy = t[k].mapy - tankRoof;
        const float f =
            static_cast<float>(300.0 / std::sqrt(static_cast<double>(dx * dx + dy * dy)));
        EXPECT_EQ(b.xSpeed, std::llrint(static_cast<double>(dx) * f));
        EXPECT_EQ(b.ySpeed, std::llrint(static_cast<double>(dy) * f));
        continue;
      }
      // Straight on at its speed.
      const auto before = std::find_if(s[k - 1].bullets.begin(), s[k - 1].bullets.end(),
                                       [&](const Projectile& o) { return o.slot == b.slot; });
      ASSERT_NE(before, s[k - 1].bullets.end()) << b;
      EXPECT_EQ(b.mapX, before->mapX + before->xSpeed);
      EXPECT_EQ(b.mapy, before->mapy + before->ySpeed);
      EXPECT_EQ(b.xSpeed, before->xSpeed);
      EXPECT_EQ(b.ySpeed, before->ySpeed);
    }
  }
  EXPECT_EQ(shots, expectedShots);
  for (size_t k = 0; k < 71; ++k) EXPECT_EQ(t[k].bullets, 0) << "frame " << k;
  // The first shot by hand: from (126400, 14200) towards (108000, 6300), the corners 17600 left
  // and 7100 up, 189.8 pixels apart: 278.2 and 112.2 a frame.
  ASSERT_EQ(s[71].bullets.size(), 1u);
  EXPECT_EQ(s[71].bullets[0].xSpeed, -278);
  EXPECT_EQ(s[71].bullets[0].ySpeed, -112);

  // Aimed at the corner but starting from the tank's centre, the shot passes through the middle
  // of the still aircraft: its centre, 50 past its pixel, enters the hit box (3 pixels inside
  // the picture) in its 61st move, (126450 - 278 * 61, 14250 - 112 * 61) = (109492, 7418).
  size_t firstInBox = t.size();
  for (size_t k = 0; k < s.size() && firstInBox == t.size(); ++k)
    for (const Projectile& b : s[k].bullets)
      if (InHitBox(t[k], b.mapX + 50, b.mapy + 50)) firstInBox = k;
  const size_t hit = FirstIn(t, kDying);
  EXPECT_EQ(hit, firstInBox);
  EXPECT_EQ(hit, 71u + 61u);
  ASSERT_LT(hit + 1, t.size());
  EXPECT_EQ(t[hit].smokeColor, 48);
  EXPECT_EQ(t[hit - 1].smokeColor, 4);
  EXPECT_EQ(t[hit - 1].state, kLanded);
  // The bullet that hit flies on.
  const auto hitter =
      std::find_if(s[hit].bullets.begin(), s[hit].bullets.end(),
                   [&](const Projectile& b) { return InHitBox(t[hit], b.mapX + 50, b.mapy + 50); });
  ASSERT_NE(hitter, s[hit].bullets.end());
  EXPECT_EQ(hitter->mapX, 109442);
  EXPECT_EQ(hitter->mapy, 7368);
  EXPECT_TRUE(
      std::any_of(s[hit + 1].bullets.begin(), s[hit + 1].bullets.end(), [&](const Projectile& b) {
        return b.slot == hitter->slot && b.mapX == hitter->mapX - 278 &&
               b.mapy == hitter->mapy - 112;
      }));

  // Shot down, it falls from rest, 6 more a frame, its nose a step short of straight down
  // (angle 8 facing right), until its top is a row into the ground: 6300 + 6 + 12 + ... + 294
  // = 13650, 49 frames after the first.
  const size_t crash = FirstIn(t, kCrashed, hit);
  EXPECT_EQ(crash, hit + 50);
  ASSERT_LT(crash, t.size());
  for (size_t k = hit + 1; k < crash; ++k) {
    SCOPED_TRACE("frame " + std::to_string(k));
    EXPECT_EQ(t[k].state, kDying);
    EXPECT_EQ(t[k].mapX, 108000);
    EXPECT_EQ(t[k].mapy, t[k - 1].mapy + t[k - 1].ySpeed);
    EXPECT_EQ(t[k].ySpeed, t[k - 1].ySpeed + 6);
    EXPECT_EQ(t[k].angle, 8);
    EXPECT_EQ(t[k].smokeColor, 48);
  }
  EXPECT_EQ(t[crash].mapy, 13650);
  for (size_t k = crash; k < t.size(); ++k) EXPECT_EQ(t[k].state, kCrashed) << "frame " << k;
}

TEST_F(WeaponsScenario, OwnBombFallsBackIntoTheAircraftOnItsBack) {
  const Flight run = Fly("own_bomb_on_its_back.keys", 80);
  const auto& t = run.t;
  const auto& s = run.s;
  ASSERT_EQ(t.size(), 80u);
  const std::vector<int> ground = GroundRows();

  // Flying right at 50 on its back: facing left, angle 17.
  const size_t release = FrameOf(Make(Scan::B));
  const Frame& p = t[release - 1];
  ASSERT_EQ(p.state, kControl);
  ASSERT_EQ(p.direction, kLeft);
  ASSERT_EQ(p.angle, 17);
  ASSERT_EQ(p.xSpeed, 50);
  ASSERT_EQ(p.ySpeed, 0);
  ASSERT_EQ(p.mapy, 11400);
  EXPECT_EQ(p.bullets, 0);

  // Released out of its underside, now on top: at 25 steps, 1500 * (cos, sin)(281.25 degrees)
  // = (+293, -1471) from its corner, above it. Without the aircraft's engine the bomb is held
  // back by drag and falls, and the aircraft flies level into it. The bomb's centre starts 671
  // above the aircraft's corner and enters the hit box 300 below it in the 19th move, having
  // fallen 3 * 19 * 18 = 1026.
  BombState b{p.mapX + 293, p.mapy - 1471, 50, 0, 17};
  size_t k = release;
  for (;; ++k) {
    ASSERT_LT(k, s.size());
    b = BombMove(b);
    ASSERT_FALSE(StrikesGround(b, ground));
    if (InHitBox(t[k], CentreX(b), CentreY(b))) break;
    SCOPED_TRACE("frame " + std::to_string(k));
    ASSERT_EQ(s[k].bombs.size(), 1u);
    EXPECT_EQ(s[k].bombs[0].state, b);
    EXPECT_EQ(t[k].state, kControl);
    EXPECT_EQ(t[k].mapX, t[k - 1].mapX + 50);
    EXPECT_EQ(t[k].mapy, 11400);
  }
  const size_t hit = k;
  EXPECT_EQ(hit, release + 18);

  // Shot down by its own bomb: the bomb explodes as a hit on the aircraft, 70 slow pieces.
  const Frame &q = t[hit - 1], &r = t[hit];
  EXPECT_EQ(q.state, kControl);
  EXPECT_EQ(r.state, kDying);
  EXPECT_EQ(r.smokeColor, 48);
  EXPECT_EQ(r.bombs, 0);
  EXPECT_EQ(r.bops, q.bops);
  EXPECT_EQ(r.randSeed, SeedAfterDraws(q.randSeed, 1 + 3 * 70));
  Generator g{static_cast<uint32_t>(q.randSeed)};
  ExpectBullets(s[hit].bullets, UnmovedPieces(g, kPlaneBlast, 1, b));
  EXPECT_EQ(r.ground, t[0].ground);

  // It falls and crashes.
  const size_t crash = FirstIn(t, kCrashed, hit);
  ASSERT_LT(crash, t.size());
  for (size_t n = hit; n < crash; ++n) EXPECT_EQ(t[n].state, kDying) << "frame " << n;
  for (size_t n = crash; n < t.size(); ++n) EXPECT_EQ(t[n].state, kCrashed) << "frame " << n;
}

struct EdgeCase {
  const char* script;
  bool crater;  // strikes the cliff; otherwise leaves the world
};

TEST_F(WeaponsScenario, BombsAtTheRightEndOfTheWorld) {
  const EdgeCase cases[] = {{"edge_bomb_cliff.keys", true}, {"edge_bomb_off_world.keys", false}};
  const std::vector<int> ground = GroundRows();
  const std::vector<uint8_t> fresh = FreshWorld();
  for (const EdgeCase& c : cases) {
    SCOPED_TRACE(c.script);
    const Flight run = Fly(c.script, 250);
    const auto& t = run.t;
    const auto& s = run.s;
    ASSERT_EQ(t.size(), 250u);

    // Level at full power at row 22, over petrol stores that never fire.
    const size_t release = FrameOf(Make(Scan::B));
    const Frame& p = t[release - 1];
    ASSERT_EQ(p.mapy, 2200);
    ASSERT_EQ(p.xSpeed, 700);
    ASSERT_EQ(p.angle, 1);
    ASSERT_EQ(p.direction, kRight);
    EXPECT_EQ(p.kinds, std::vector<long long>(20, kPetrol));

    // The bomb's flight, frame by frame, clear of every roof, until it strikes or leaves.
    BombState b{p.mapX - 293, p.mapy + 1471, 700, 0, 1};
    int pastTheEnd = 0;  // moves with its centre past the last column, below the cliff's top
    size_t k = release;
    for (;; ++k) {
      ASSERT_LT(k, s.size());
      b = BombMove(b);
      if (LeavesWorld(b) || StrikesGround(b, ground)) break;
      SCOPED_TRACE("frame " + std::to_string(k));
      ASSERT_EQ(s[k].bombs.size(), 1u);
      EXPECT_EQ(s[k].bombs[0].state, b);
      for (int i = 0; i < 20; ++i) {
        const long long x = kBuildingColumn[i] * 100LL;
        EXPECT_FALSE(CentreX(b) >= x && CentreX(b) < x + 1600 && CentreY(b) >= t[k].ys[i])
            << "the bomb meets building " << i + 1;
      }
      if (b.mapX / 100 <= kLastColumn && CentreX(b) / 100 > kLastColumn &&
          BelowGroundOf(b, ground[kLastColumn]))
        ++pastTheEnd;
    }
    const size_t end = k;
    const Frame &q = t[end - 1], &r = t[end];
    EXPECT_EQ(r.bombs, 0);
    EXPECT_EQ(r.bops, q.bops);
    EXPECT_EQ(q.bullets, 0);
    // Nothing but the one crater, if any, ever changes the ground.
    for (size_t n = 1; n < t.size(); ++n) {
      if (n == end) continue;
      EXPECT_EQ(s[n].ground, s[n - 1].ground) << "frame " << n;
    }

    if (c.crater) {
      // It strikes the cliff's face with its centre at column 2596: the crater's columns 2592
      // to 2598 deepen (2591 only has its surface painted), 2599 to 2601 are past the end of
      // the world and skipped.
      ASSERT_FALSE(LeavesWorld(b));
      EXPECT_EQ(end, release + 48);
      const int sx = static_cast<int>(b.mapX / 100) + 8;
      EXPECT_EQ(sx, 2596);
      ExpectCraterIn(run, end, sx);
      EXPECT_EQ(s[end].ground[2598], kCliffRow + 5);
      EXPECT_EQ(s[end].ground[2593], kGroundRow + 4);
      EXPECT_EQ(r.randSeed, SeedAfterDraws(q.randSeed, 1 + 3 * 23));
      Generator g{static_cast<uint32_t>(q.randSeed)};
      ExpectBullets(s[end].bullets, UnmovedPieces(g, kGroundBlast, 1, b));
      EXPECT_EQ(ChangedPixels(fresh, run.world), CraterPixels(ground, sx));
      for (size_t i : CraterPixels(ground, sx)) EXPECT_EQ(run.world[i], 0) << "pixel " << i;
    } else {
      // Over the cliff and on: in three moves its left edge is still in the world and its centre
      // past the end, its lowest row below the cliff's top, and nothing stops it; the next move
      // takes its left edge past column 2598 and it vanishes with one draw (its colour band),
      // no piece and no crater.
      ASSERT_TRUE(LeavesWorld(b));
      EXPECT_EQ(b.mapX / 100, 2599);
      EXPECT_EQ(pastTheEnd, 3);
      EXPECT_EQ(end, release + 47);
      EXPECT_EQ(r.randSeed, SeedAfterDraws(q.randSeed, 1));
      EXPECT_EQ(r.bullets, 0);
      EXPECT_EQ(r.ground, t[0].ground);
      EXPECT_EQ(ChangedPixels(fresh, run.world), std::vector<size_t>{});
    }
    // And the game runs on to the end.
    for (size_t n = end; n < t.size(); ++n) EXPECT_EQ(t[n].bombs, 0) << "frame " << n;
  }
}

}  // namespace
}  // namespace qav::sim
