// A kept state put back plays on exactly as the game did from there: the same states and the
// same pictures, in the game it was kept from or in another loaded from the same files.
#include "snapshot.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "platform_headless.h"
#include "recording.h"
#include "scancodes.h"
#include "test_data.h"

namespace qav {
namespace {

// The same input in every frame of the same number, wherever the game came from: keys by a
// script of frames, and ticks by the frame as well (the virtual clock would give them by the
// time played since the start).
class ScriptedPlatform : public HeadlessPlatform {
 public:
  const Game* game = nullptr;

 protected:
  void WaitBegins(uint32_t ms) override {
    HeadlessPlatform::WaitBegins(ms);
    if (!InPlay() || !game) return;
    const uint32_t f = game->FrameCount;
    GiveTicks(f % 11 == 0 ? 1 : f % 2);
    // Engine up from frame 1, the nose lifted for a while, then the gun and bombs.
    auto key = [&](Scan k, bool down) { QueueKey(down ? Make(k) : Break(k)); };
    if (f == 1) key(Scan::X, true);
    if (f == 5) key(Scan::X, false);
    if (f == 8) key(Scan::Comma, true);
    if (f == 11) key(Scan::Comma, false);
    if (f % 7 == 3) key(Scan::C, true);
    if (f % 7 == 5) key(Scan::C, false);
    if (f % 13 == 6) key(Scan::B, true);
    if (f % 13 == 8) key(Scan::B, false);
  }
};

uint64_t ScreenHash(const Platform& p) {
  uint64_t h = 1469598103934665603ull;
  for (int i = 0; i < PAGESIZE; ++i) h = (h ^ p.ScreenMemory()[i]) * 1099511628211ull;
  return h;
}

// A game loaded from the test data and begun.
struct Playing {
  Playing() {
    plat.game = game.get();
    plat.QueueInput("");
    Init(*game);
    BeginPlay(*game);
  }
  // Plays to `frames` turns of the loop, noting the state and the picture after each.
  void PlayTo(uint32_t frames, std::vector<uint64_t>* states = nullptr,
              std::vector<uint64_t>* screens = nullptr) {
    while (game->FrameCount < frames) {
      LoopFrame(*game);
      if (states) states->push_back(StateDigest(*game));
      if (screens) screens->push_back(ScreenHash(plat));
    }
  }
  ScriptedPlatform plat;
  std::unique_ptr<Game> game = std::make_unique<Game>(plat);
};

class Snapshot : public ::testing::Test {
 protected:
  void SetUp() override { testdata::WriteDataSet(dir.path()); }
  testdata::ScratchFolder dir;
};

TEST_F(Snapshot, PutBackPlaysOnTheSame) {
  Playing a;
  a.PlayTo(60);
  GameState kept;
  SaveState(*a.game, kept);
  const uint64_t at60 = StateDigest(*a.game);
  std::vector<uint64_t> states, screens;
  a.PlayTo(160, &states, &screens);
  // The bullets, bombs and craters of the later frames are all undone.
  ASSERT_NE(states.back(), at60);

  RestoreState(*a.game, kept);
  EXPECT_EQ(StateDigest(*a.game), at60);
  EXPECT_EQ(a.game->FrameCount, 60u);
  std::vector<uint64_t> again, againScreens;
  a.PlayTo(160, &again, &againScreens);
  EXPECT_EQ(again, states);
  EXPECT_EQ(againScreens, screens);
}

TEST_F(Snapshot, AnotherGameOfTheSameFilesTakesIt) {
  Playing a;
  a.PlayTo(90);
  GameState kept;
  SaveState(*a.game, kept);
  std::vector<uint64_t> states, screens;
  a.PlayTo(150, &states, &screens);

  Playing b;  // at its first frame, its pictures in blocks of its own
  RestoreState(*b.game, kept);
  std::vector<uint64_t> there, thereScreens;
  b.PlayTo(150, &there, &thereScreens);
  EXPECT_EQ(there, states);
  EXPECT_EQ(thereScreens, screens);
  // Its own pictures stay its own.
  EXPECT_GT(b.plat.heap().BlockSize(b.game->Drom.RPic[1]), 0u);
}

TEST_F(Snapshot, AGameWithoutItsBlocksRefusesAStateAndKeepsItsOwn) {
  Playing a;
  a.PlayTo(20);
  GameState kept;
  SaveState(*a.game, kept);
  ScriptedPlatform p;
  Game bare(p);  // never started: no world, no tables, no page
  bare.RandSeed = 77;
  EXPECT_THROW(RestoreState(bare, kept), std::logic_error);
  EXPECT_EQ(bare.RandSeed, 77u);
  EXPECT_EQ(bare.FrameCount, 0u);
}

// What the replay's memory bound is worked out from.
TEST_F(Snapshot, AStateTakesAboutTwoThirdsOfAMegabyte) {
  Playing a;
  a.PlayTo(5);
  GameState kept;
  SaveState(*a.game, kept);
  EXPECT_GT(kept.Bytes(), 600000u);
  EXPECT_LT(kept.Bytes(), 800000u);
}

}  // namespace
}  // namespace qav
