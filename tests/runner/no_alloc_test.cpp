// Play allocates nothing: every block the game needs is taken at start-up and given back at
// shut-down. A long scripted game (flight, gun, bombs, petrol stores blowing up, crashes,
// stalls and respawns) is watched from the start of its first frame to the end of the frame
// of Esc, counting the blocks of the game's own heap and every C++ heap allocation.
//
// The program replaces the global operator new and delete to count (alloc_counter.h), so it is
// a test program of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "counted_play.h"
#include "main.h"
#include "platform_headless.h"
#include "scancodes.h"
#include "test_data.h"

namespace qav {
namespace {

using Key = TimedKey;

// A key script: presses and releases at frames, grey keys with their prefix.
class Script {
 public:
  void Hold(Scan key, uint32_t from, uint32_t to, bool grey = false) {
    if (grey) keys_.push_back({from, kExtendedPrefix});
    keys_.push_back({from, Make(key)});
    if (grey) keys_.push_back({to, kExtendedPrefix});
    keys_.push_back({to, Break(key)});
  }
  void Tap(Scan key, uint32_t frame) { Hold(key, frame, frame + 1); }
  void Esc(uint32_t frame) { keys_.push_back({frame, Make(Scan::Esc)}); }
  // In frame order; the bytes of one frame in the order they were added.
  std::vector<Key> Keys() const {
    std::vector<Key> k = keys_;
    std::stable_sort(k.begin(), k.end(),
                     [](const Key& a, const Key& b) { return a.frame < b.frame; });
    return k;
  }

 private:
  std::vector<Key> keys_;
};

constexpr uint32_t kCycle = 700;
constexpr uint32_t kCycles = 6;
constexpr uint32_t kEscFrame = kCycle * kCycles + 20;

// Every cycle starts back on the runway at column 1080, where the ground rises to the right:
// G lifts the aircraft a few pixels while the engine opens and the nose comes up. Then, turn
// about:
// - a sortie: a steep climb levelled off about row 83, flight to the right (the world's end
//   turns it back) with the gun firing; G lifts it into the fire of the hangars and tanks;
//   a bomb every 20 frames, each striking the ground in a crater; A makes every building a
//   petrol store; at the end a dive into the ground;
// - a stall: the nose one step past straight up, so the aircraft climbs a little to the left
//   until the top of the sky stalls it above the hangar at columns 1055 to 1070; it falls
//   almost straight down through the hangar and crashes there. G lifts the wreck inside the
//   ruin, then A held makes the ruin a petrol store again in every frame and the wreck blows
//   it up each time, 420 pieces a frame: the bullet pool runs full.
std::vector<Key> PlayScript() {
  Script s;
  for (uint32_t c = 0; c < kCycles; ++c) {
    const uint32_t b = c * kCycle + 1;
    s.Tap(Scan::D, b);
    s.Hold(Scan::G, b + 1, b + 6);
    s.Hold(Scan::Up, b + 1, b + 13, true);
    s.Tap(Scan::Comma, b + 2);
    if (c % 2 == 0) {
      s.Hold(Scan::Home, b + 2, b + 4, true);
      s.Hold(Scan::PageUp, b + 18, b + 20, true);
      s.Tap(Scan::Slash, b + 18);
      s.Hold(Scan::Space, b + 20, b + 340);
      s.Hold(Scan::G, b + 30, b + 70);
      for (uint32_t f = b + 80; f < b + 340; f += 20) s.Tap(Scan::B, f);
      s.Tap(Scan::A, b + 150);
      s.Hold(Scan::Slash, b + 420, b + 424);
    } else {
      s.Hold(Scan::Home, b + 2, b + 6, true);
      s.Hold(Scan::G, b + 190, b + 207);
      s.Hold(Scan::A, b + 207, b + 250);
    }
  }
  s.Esc(kEscFrame);
  return s.Keys();
}

// What the game did, gathered frame by frame without allocating.
struct Seen {
  size_t maxBombs = 0;
  size_t craterColumns = 0;  // deeper than the landscape file says, when the window closed
  bool shrapnel = false, buildingBullet = false, petrolBlast = false, poolRanFull = false,
       stall = false;
  int crashes = 0, respawnsAfterCrash = 0, rubbleMade = 0;
};

// Counts allocations over the frames of play (CountedPlay) and gathers what the game did.
class PlayWatch : public CountedPlay {
 public:
  PlayWatch(HeadlessPlatform& plat, std::vector<Key> keys) : CountedPlay(plat, std::move(keys)) {
    for (const testdata::LandColumn& c : testdata::TestLandscape()) ground_.push_back(c.land);
  }

  // Control: at `frame`, something inside the window that does allocate.
  void AllocateVectorAt(uint32_t frame) { vectorFrame_ = frame; }
  void AllocateHeapBlockAt(uint32_t frame) { blockFrame_ = frame; }

  void FrameStart(Game& g, uint32_t frame) override {
    CountedPlay::FrameStart(g, frame);
    if (frame == vectorFrame_) grown_.push_back(frame);
    if (frame == blockFrame_) g.plat.heap().Free(g.plat.heap().Alloc(16), 16);
    seedAtStart_ = g.RandSeed;
    bopsAtStart_ = g.BopCount;
    bombsAtStart_ = LiveBombs(g);
  }

  void FrameShown(Game& g, uint32_t frame) override {
    Gather(g);
    const bool wasClosed = Closed();
    CountedPlay::FrameShown(g, frame);
    if (wasClosed || !Closed()) return;
    for (int x = 0; x < WORLDWIDTH; ++x) seen_.craterColumns += g.HeightTable[x] > ground_[x];
  }

  const Seen& seen() const { return seen_; }

 private:
  static size_t LiveBombs(const Game& g) {
    size_t n = 0;
    for (int i = 1; i <= MAXBOMB; ++i) n += g.Bomb[i].Used ? 1 : 0;
    return n;
  }

  void Gather(Game& g) {
    size_t bullets = 0;
    for (int i = 1; i <= MAXBULLET; ++i) {
      const tBullet& b = g.Bullet[i];
      if (!b.Used) continue;
      ++bullets;
      seen_.shrapnel |= b.Kind == tBulletKind::Shrapnel;
      seen_.buildingBullet |= b.Kind == tBulletKind::BuildingBull;
    }
    // Only a petrol store's explosion throws more than 70 pieces; no other comes near 200.
    seen_.petrolBlast |= bullets > lastBullets_ + 200;
    lastBullets_ = bullets;
    seen_.maxBombs = std::max(seen_.maxBombs, LiveBombs(g));
    NoteFullPool(g);

    const tControlState state = g.Drom.ControlState;
    seen_.stall |= state == tControlState::NoControl;
    if (state == tControlState::Crashed && lastState_ != tControlState::Crashed) ++seen_.crashes;
    if (state == tControlState::Landed && lastState_ == tControlState::Crashed)
      ++seen_.respawnsAfterCrash;
    lastState_ = state;

    int rubble = 0;
    for (int i = 1; i <= g.UsedBuildings; ++i) rubble += g.Building[i].IsDead() ? 1 : 0;
    if (rubble > lastRubble_) seen_.rubbleMade += rubble - lastRubble_;
    lastRubble_ = rubble;
  }

  // Pieces of an explosion that meet a full pool are not made and draw nothing, and most
  // pieces die in the move that follows their making, so a full pool is seen in the draws: a
  // frame with one building blown up, no gun and no bomb in flight draws only for that
  // explosion, 1 + 3 per piece, 1261 when all 420 pieces of a petrol store were made.
  void NoteFullPool(const Game& g) {
    const bool gun = g.KeyState[Make(Scan::C)] || g.KeyState[Make(Scan::Space)];
    if (g.BopCount != bopsAtStart_ + 1 || gun || bombsAtStart_ != 0) return;
    uint32_t seed = seedAtStart_;
    int draws = 0;
    while (seed != g.RandSeed && draws <= 1261) {
      seed = seed * 134775813u + 1u;
      ++draws;
    }
    seen_.poolRanFull |= draws > 1 && draws < 1261;
  }

  std::vector<uint8_t> ground_;  // the ground row of each column in the data set
  uint32_t vectorFrame_ = UINT32_MAX, blockFrame_ = UINT32_MAX;
  std::vector<uint32_t> grown_;
  uint32_t seedAtStart_ = 0, bopsAtStart_ = 0;
  size_t bombsAtStart_ = 0;
  Seen seen_;
  size_t lastBullets_ = 0;
  tControlState lastState_ = tControlState::Landed;
  int lastRubble_ = 0;
};

class NoAllocation : public ::testing::Test {
 protected:
  void SetUp() override { testdata::WriteDataSet(dir.path()); }

  // The whole program on the test data, seed 1234; returns the exit code.
  int Play(PlayWatch& watch) {
    plat.SetArgs({"-1"});
    plat.QueueInput("");  // Enter at the start-up prompt
    Game g(plat);
    g.observer = &watch;
    const int code = RunGame(g);
    frames = g.FrameCount;
    return code;
  }

  testdata::ScratchFolder dir;
  CountingTonePlatform plat;
  uint32_t frames = 0;
};

TEST_F(NoAllocation, NothingIsAllocatedDuringALongGame) {
  PlayWatch watch(plat, PlayScript());
  ASSERT_EQ(Play(watch), 0) << plat.ErrorOutput();
  EXPECT_EQ(plat.ErrorOutput(), "");
  EXPECT_EQ(frames, kEscFrame + 1);
  ASSERT_TRUE(watch.Opened());
  ASSERT_TRUE(watch.Closed());
  EXPECT_EQ(watch.News(), 0u) << "C++ heap allocations during play";
  EXPECT_EQ(watch.Blocks(), 0u) << "game heap blocks taken during play";

  // The script did play the game, so the count covers the weapons and the aircraft's fates.
  const Seen& s = watch.seen();
  EXPECT_GT(s.maxBombs, 0u);
  EXPECT_GT(s.craterColumns, 0u);
  EXPECT_TRUE(s.shrapnel);
  EXPECT_TRUE(s.petrolBlast);
  EXPECT_TRUE(s.buildingBullet);
  EXPECT_TRUE(s.poolRanFull);
  EXPECT_TRUE(s.stall);
  EXPECT_GE(s.crashes, static_cast<int>(kCycles));
  EXPECT_GE(s.respawnsAfterCrash, static_cast<int>(kCycles) - 1);
  EXPECT_GT(s.rubbleMade, 0);
  EXPECT_GT(plat.Tones(), 0u);
}

// The counting sees what happens in the window: a control for each counter.
struct ControlCase {
  const char* name;
  bool vector;  // else a block of the game heap
  size_t blocks;
  size_t minNews, maxNews;
};

class NoAllocationControl : public NoAllocation,
                            public ::testing::WithParamInterface<ControlCase> {};

TEST_P(NoAllocationControl, AnAllocationInsideTheWindowIsCounted) {
  Script s;
  s.Esc(40);
  PlayWatch watch(plat, s.Keys());
  if (GetParam().vector) {
    watch.AllocateVectorAt(20);
  } else {
    watch.AllocateHeapBlockAt(20);
  }
  ASSERT_EQ(Play(watch), 0) << plat.ErrorOutput();
  ASSERT_TRUE(watch.Closed());
  EXPECT_EQ(watch.Blocks(), GetParam().blocks);
  EXPECT_GE(watch.News(), GetParam().minNews);
  EXPECT_LE(watch.News(), GetParam().maxNews);
}

INSTANTIATE_TEST_SUITE_P(Table, NoAllocationControl,
                         // The first element of an empty vector is one allocation; the game
                         // heap keeps its blocks on the C++ heap, so a block counts on both.
                         ::testing::Values(ControlCase{"Vector", true, 0, 1, 1},
                                           ControlCase{"GameHeapBlock", false, 1, 1, SIZE_MAX}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace qav
