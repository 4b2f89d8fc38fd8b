// Watching a recording: any frame asked for, in any order, is the picture the straight replay
// showed; the timeline and the speaker are the recording's; a difference is found, and said,
// where the runner finds it.
#include "replay_session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "recorded_games.h"
#include "runner_test_util.h"
#include "sim_runner.h"
#include "test_data.h"

namespace qav::sim {
namespace {

using namespace testutil;
namespace fs = std::filesystem;

uint64_t ScreenHash(const uint8_t* screen) {
  uint64_t h = 1469598103934665603ull;
  for (int i = 0; i < PAGESIZE; ++i) h = (h ^ screen[i]) * 1099511628211ull;
  return h;
}

// The picture of every frame as the straight replay showed it.
class ScreenKeeper : public FrameObserver {
 public:
  void FrameStart(Game&, uint32_t) override {}
  void FrameShown(Game& g, uint32_t) override {
    screens.push_back(ScreenHash(g.plat.ScreenMemory()));
  }
  std::vector<uint64_t> screens;
};

class Watch : public ::testing::Test {
 protected:
  void SetUp() override { testdata::WriteDataSet(scratch.path()); }

  std::string RecPath() const { return scratch / "rec.qrec"; }

  std::vector<uint64_t> StraightScreens(const Recording& rec) {
    std::ostringstream sink;
    ReplayPlatform plat(rec, sink, sink);
    plat.QueueInput("");
    auto g = std::make_unique<Game>(plat);
    ScreenKeeper keeper;
    g->observer = &keeper;
    EXPECT_EQ(RunGame(*g), 0);
    return keeper.screens;
  }

  // What qav9j-sim --replay says of the file at RecPath(), its program's name left out.
  std::string RunnerVerdict() {
    SimOptions o;
    o.replayFile = RecPath();
    std::ostringstream out, err;
    RunSim(o, out, err);
    std::string said = err.str();
    const std::string prefix = "qav9j-sim: ";
    if (said.rfind(prefix, 0) == 0) said.erase(0, prefix.size());
    while (!said.empty() && said.back() == '\n') said.pop_back();
    return said;
  }

  testdata::ScratchFolder scratch;
};

class WatchGame : public Watch, public ::testing::WithParamInterface<RecordedGame> {};

// Every frame, asked for in a shuffled order (so backwards as often as forwards, near and
// far), with few kept states and with the usual number.
TEST_P(WatchGame, EveryFrameInAnyOrderIsTheOneTheReplayShowed) {
  const Recording rec = RecordNow(GetParam(), RecPath());
  const std::vector<uint64_t> straight = StraightScreens(rec);
  ASSERT_EQ(straight.size(), rec.frames);
  for (size_t kept : {size_t{3}, kKeptStates}) {
    ReplaySession s(rec, {}, kept);
    ASSERT_EQ(s.Problem(), "");
    EXPECT_EQ(s.Verdict(), "");
    ASSERT_EQ(s.Frames(), rec.frames);
    EXPECT_LE(s.KeptStates(), kept);
    std::vector<uint32_t> order(rec.frames);
    std::iota(order.begin(), order.end(), 0u);
    std::shuffle(order.begin(), order.end(), std::mt19937(GetParam().seed));
    for (uint32_t f : order) {
      s.Show(f);
      ASSERT_EQ(s.ShownFrame(), f);
      ASSERT_EQ(ScreenHash(s.Screen()), straight[f]) << "frame " << f << ", " << kept << " kept";
    }
    // Then straight through from the start, as the viewer plays.
    for (uint32_t f = 0; f < rec.frames; ++f) {
      s.Show(f);
      ASSERT_EQ(ScreenHash(s.Screen()), straight[f]) << "frame " << f;
    }
  }
}

// The timeline is the recorded waits: each frame appears when the waits before it are over,
// stays until the next appears, and the whole lasts as long as all of them.
TEST_P(WatchGame, TheTimelineIsTheRecordedWaits) {
  const Recording rec = RecordNow(GetParam(), RecPath());
  ReplaySession s(rec);
  ASSERT_EQ(s.Problem(), "");
  uint64_t total = 0;
  for (const RecordedWait& w : rec.waits) total += w.ms;
  EXPECT_EQ(s.TotalMs(), total);
  for (uint32_t f = 0; f < s.Frames(); ++f) {
    if (f > 0) {
      ASSERT_GE(s.ShownAt(f), s.ShownAt(f - 1) + 30) << f;  // a frame's own wait
    }
    ASSERT_EQ(s.FrameAt(s.ShownAt(f)), f);
    if (s.ShownAt(f) > 0) {
      ASSERT_EQ(s.FrameAt(s.ShownAt(f) - 1), f == 0 ? 0 : f - 1);
    }
  }
  EXPECT_EQ(s.FrameAt(total + 1000), s.Frames() - 1);
  // The last frame's own wait ends the recording.
  EXPECT_EQ(total - s.ShownAt(s.Frames() - 1), rec.waits.back().ms);
}

// The speaker sounds the game's beep through every 100 ms wait, and is silent in the frames'
// own waits.
TEST_P(WatchGame, TheToneIsTheBeepsOfTheRecording) {
  const Recording rec = RecordNow(GetParam(), RecPath());
  ReplaySession s(rec);
  ASSERT_EQ(s.Problem(), "");
  uint64_t t = 0;
  size_t beeps = 0;
  for (const RecordedWait& w : rec.waits) {
    const uint16_t expected = w.ms == 100 ? 80 : 0;
    EXPECT_EQ(s.ToneAt(t), expected) << "at " << t << " ms";
    EXPECT_EQ(s.ToneAt(t + w.ms - 1), expected) << "at " << t + w.ms - 1 << " ms";
    beeps += w.ms == 100;
    t += w.ms;
  }
  EXPECT_EQ(s.ToneAt(t), 0);
  if (GetParam().escInBeep) {
    EXPECT_GT(beeps, 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(Games, WatchGame, ::testing::ValuesIn(kGames),
                         [](const auto& info) { return info.param.name; });

// A key byte changed before the first checkpoint: watching stops at that checkpoint's frame
// and says what the runner says.
TEST_F(Watch, AChangeIsSaidAtTheFirstCheckpointAsTheRunnerSaysIt) {
  RecordNow(kGames[0], RecPath());
  std::vector<std::string> lines = ReadLines(RecPath());
  size_t edited = 0;
  for (size_t i = 0; i < lines.size() && lines[i].rfind("c ", 0) != 0; ++i) {
    if (lines[i].rfind("w ", 0) == 0 && std::count(lines[i].begin(), lines[i].end(), ' ') >= 3)
      edited = i;
  }
  ASSERT_GT(edited, 0u);
  lines[edited].replace(lines[edited].rfind(' ') + 1, 2, "48");  // the engine, held from then on
  {
    std::ofstream file(RecPath(), std::ios::binary | std::ios::trunc);
    for (const std::string& l : lines) file << l << '\n';
  }
  ReplaySession s(LoadRecording(RecPath()));
  ASSERT_EQ(s.Problem(), "");
  EXPECT_TRUE(s.Differs());
  EXPECT_EQ(s.Verdict(), RunnerVerdict());
  EXPECT_EQ(s.Verdict().rfind("replay: frame 100 differs from the recording's checkpoint 1", 0), 0u)
      << s.Verdict();
  // Frame 100 is the last there is to see.
  EXPECT_EQ(s.Frames(), 101u);
  s.Show(1000);
  EXPECT_EQ(s.ShownFrame(), 100u);
}

// A recording of version 1 (no checkpoints, no data digest) is watched as well.
TEST_F(Watch, Version1IsWatchedToo) {
  Recording rec = RecordNow(kGames[1], RecPath());
  const std::vector<uint64_t> straight = StraightScreens(rec);
  rec.version = 1;
  rec.checkpoints.clear();
  rec.dataDigest = 0;
  {
    std::ofstream file(RecPath(), std::ios::binary | std::ios::trunc);
    WriteRecording(file, rec);
  }
  ReplaySession s(LoadRecording(RecPath()));
  ASSERT_EQ(s.Problem(), "");
  EXPECT_EQ(s.Verdict(), "");
  s.Show(s.Frames() - 1);
  EXPECT_EQ(ScreenHash(s.Screen()), straight.back());
  s.Show(0);
  EXPECT_EQ(ScreenHash(s.Screen()), straight.front());
}

// Other data files than those recorded over: nothing to watch, and both digests are named.
TEST_F(Watch, OtherDataIsRefused) {
  const Recording rec = RecordNow(kGames[0], RecPath());
  std::ofstream(scratch / "qav.pal", std::ios::binary) << std::string(768, '\x07');
  ReplaySession s(rec);
  EXPECT_NE(s.Problem().find(DigestHex(DataDigest())), std::string::npos) << s.Problem();
  EXPECT_NE(s.Problem().find(DigestHex(rec.dataDigest)), std::string::npos) << s.Problem();
  EXPECT_EQ(s.ProblemCode(), kExitKeyFile);
  EXPECT_EQ(s.Frames(), 0u);
  s.Show(10);  // nothing to show, and no harm done
  EXPECT_EQ(s.Screen(), nullptr);
}

// Data files the game cannot start without: the game's own error, and its code.
TEST_F(Watch, AGameThatCannotStartIsItsOwnError) {
  Recording rec = RecordNow(kGames[0], RecPath());
  rec.version = 1;  // no digest to refuse it first
  fs::remove(scratch / "tank5.pic");
  ReplaySession s(rec);
  EXPECT_NE(s.Problem().find("tank5.pic"), std::string::npos) << s.Problem();
  EXPECT_EQ(s.ProblemCode(), 1);  // a missing picture aborts the game
  EXPECT_EQ(s.Frames(), 0u);
}

// The states kept are at most the number asked for, spread over the whole recording, and take
// the memory they say.
TEST_F(Watch, KeptStatesStayWithinTheirNumberAndMemory) {
  const Recording rec = RecordNow(kGames[0], RecPath());
  for (size_t kept : {size_t{1}, size_t{2}, size_t{7}, size_t{32}, size_t{10000}}) {
    ReplaySession s(rec, {}, kept);
    ASSERT_EQ(s.Problem(), "");
    EXPECT_LE(s.KeptStates(), kept);
    EXPECT_GE(s.KeptStates() * 2, std::min<size_t>(kept, rec.frames)) << kept;
    EXPECT_GT(s.KeptBytes(), s.KeptStates() * 500000) << kept;
    EXPECT_LT(s.KeptBytes(), s.KeptStates() * 800000) << kept;
  }
}

// The pass through a recording says how far it has come, ending with all of it.
TEST_F(Watch, ProgressRisesToTheWhole) {
  const Recording rec = RecordNow(kGames[0], RecPath());
  std::vector<double> said;
  ReplaySession s(rec, [&](double part) { said.push_back(part); });
  ASSERT_FALSE(said.empty());
  EXPECT_TRUE(std::is_sorted(said.begin(), said.end()));
  EXPECT_EQ(said.front(), 0.0);
  EXPECT_EQ(said.back(), 1.0);
}

}  // namespace
}  // namespace qav::sim
