// The viewer's keys, clock, timeline and end, over a recorded game.
#include "replay_viewer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "recorded_games.h"
#include "test_data.h"

namespace qav::sim {
namespace {

class Viewer : public ::testing::Test {
 protected:
  void SetUp() override {
    testdata::WriteDataSet(scratch.path());
    // A game of a few seconds, long enough for the 5-second jumps to land inside it.
    RecordedGame game = kGames[0];
    game.escWait = 400;
    rec = RecordNow(game, scratch / "rec.qrec");
  }
  testdata::ScratchFolder scratch;
  Recording rec;
};

TEST_F(Viewer, StartsAtTheFirstFramePlayingAtNormalSpeed) {
  ReplaySession s(rec);
  ReplayViewer v(s);
  EXPECT_EQ(v.TimeMs(), 0u);
  EXPECT_EQ(s.ShownFrame(), 0u);
  EXPECT_FALSE(v.Paused());
  EXPECT_EQ(v.Speed(), 1.0);
  EXPECT_EQ(v.Title(), "0:00.0 / " + ViewerClock(s.TotalMs()) + ", 1x");
  EXPECT_GT(s.TotalMs(), 11000u);
}

// Each key from a time in the middle: where the clock goes, clamped to the recording.
TEST_F(Viewer, EachKeyMovesTheClockAsItSays) {
  ReplaySession s(rec);
  const double total = static_cast<double>(s.TotalMs());
  struct Case {
    ViewerKey key;
    double from, to;  // ms; -1 for the end
  } cases[] = {
      {ViewerKey::kBack5, 7000, 2000},
      {ViewerKey::kBack5, 3000, 0},
      {ViewerKey::kForward5, 2000, 7000},
      {ViewerKey::kForward5, total - 1000, total},
      {ViewerKey::kBack30, total, total - 30000 > 0 ? total - 30000 : 0},
      {ViewerKey::kForward30, 1000, total < 31000 ? total : 31000},
      {ViewerKey::kStart, 6000, 0},
      {ViewerKey::kEnd, 6000, total},
  };
  for (const Case& c : cases) {
    ReplayViewer v(s);
    v.Key(ViewerKey::kPlayPause);  // paused, so that only the key moves the clock
    v.Seek(c.from / total);
    v.Key(c.key);
    EXPECT_NEAR(static_cast<double>(v.TimeMs()), c.to, 1.0) << static_cast<int>(c.key);
    EXPECT_EQ(s.ShownFrame(), s.FrameAt(v.TimeMs()));
    EXPECT_EQ(v.AtEnd(), c.to == total);
  }
}

TEST_F(Viewer, StepsGoOneFrameEitherWayOnlyWhilePaused) {
  ReplaySession s(rec);
  ReplayViewer v(s);
  v.Seek(0.5);
  const uint32_t middle = s.ShownFrame();
  v.Key(ViewerKey::kStepForward);  // playing: no step
  EXPECT_EQ(s.ShownFrame(), middle);
  v.Key(ViewerKey::kPlayPause);
  v.Key(ViewerKey::kStepForward);
  EXPECT_EQ(s.ShownFrame(), middle + 1);
  EXPECT_EQ(v.TimeMs(), s.ShownAt(middle + 1));
  v.Key(ViewerKey::kStepBack);
  v.Key(ViewerKey::kStepBack);
  EXPECT_EQ(s.ShownFrame(), middle - 1);
  v.Key(ViewerKey::kStart);
  v.Key(ViewerKey::kStepBack);  // nothing before the first
  EXPECT_EQ(s.ShownFrame(), 0u);
}

TEST_F(Viewer, TheClockRunsAtTheSpeedAndStandsWhilePaused) {
  ReplaySession s(rec);
  ReplayViewer v(s);
  v.Advance(1000);
  EXPECT_EQ(v.TimeMs(), 1000u);
  EXPECT_EQ(s.ShownFrame(), s.FrameAt(1000));
  v.Key(ViewerKey::kFaster);
  v.Key(ViewerKey::kFaster);
  EXPECT_EQ(v.Speed(), 4.0);
  v.Advance(500);
  EXPECT_EQ(v.TimeMs(), 3000u);
  v.Key(ViewerKey::kPlayPause);
  v.Advance(500);
  EXPECT_EQ(v.TimeMs(), 3000u);
  EXPECT_EQ(v.MsToNextFrame(), 0.0);
  EXPECT_NE(v.Title().find(", 4x, paused"), std::string::npos) << v.Title();
  v.Key(ViewerKey::kPlayPause);
  for (int k = 0; k < 4; ++k) v.Key(ViewerKey::kSlower);
  EXPECT_EQ(v.Speed(), 0.25);
  v.Advance(400);
  EXPECT_EQ(v.TimeMs(), 3100u);
  // The speeds end at a quarter and at 16 times.
  for (int k = 0; k < 3; ++k) v.Key(ViewerKey::kSlower);
  EXPECT_EQ(v.Speed(), 0.25);
  EXPECT_NE(v.Title().find(", 1/4x"), std::string::npos) << v.Title();
  for (int k = 0; k < 10; ++k) v.Key(ViewerKey::kFaster);
  EXPECT_EQ(v.Speed(), 16.0);
}

// At the end the last frame stays, the title says the game ended as recorded, and Space plays
// it again from the start.
TEST_F(Viewer, TheEndHoldsTheLastFrameAndSaysHowItEnded) {
  ReplaySession s(rec);
  ReplayViewer v(s);
  v.Advance(static_cast<double>(s.TotalMs()) + 5000);
  EXPECT_TRUE(v.AtEnd());
  EXPECT_EQ(s.ShownFrame(), s.Frames() - 1);
  EXPECT_EQ(v.TimeMs(), s.TotalMs());
  EXPECT_NE(v.Title().find(", ended as recorded"), std::string::npos) << v.Title();
  EXPECT_EQ(v.Tone(), 0);
  EXPECT_EQ(v.ExitCode(), 0);
  v.Key(ViewerKey::kPlayPause);
  EXPECT_FALSE(v.AtEnd());
  EXPECT_EQ(v.TimeMs(), 0u);
  v.Key(ViewerKey::kQuit);
  EXPECT_TRUE(v.QuitAsked());
}

// A recording that differs: nothing is said before the viewer gets to where it shows; from
// then on the title says it as the runner does, and the viewer's code is the runner's.
TEST_F(Viewer, ADifferenceCountsOnceSeen) {
  // A wait well into the game given other ticks and none of its keys: the game's clock runs
  // on differently from there.
  std::vector<std::string> lines = testutil::ReadLines(scratch / "rec.qrec");
  size_t at = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].rfind("w 30 ", 0) == 0 && i > 50) {
      at = i;
      break;
    }
  }
  ASSERT_GT(at, 0u);
  lines[at] = "w 30 9";  // its keys dropped and nine ticks instead
  {
    std::ofstream file(scratch / "rec.qrec", std::ios::binary | std::ios::trunc);
    for (const std::string& l : lines) file << l << '\n';
  }
  ReplaySession s(LoadRecording(scratch / "rec.qrec"));
  ASSERT_TRUE(s.Differs());
  ReplayViewer v(s);
  v.Advance(static_cast<double>(s.TotalMs()) / 2);
  EXPECT_FALSE(v.DifferenceSeen());
  EXPECT_EQ(v.ExitCode(), 0);
  v.Key(ViewerKey::kEnd);
  EXPECT_TRUE(v.DifferenceSeen());
  EXPECT_EQ(v.ExitCode(), kExitReplay);
  EXPECT_NE(v.Title().find(", " + s.Verdict()), std::string::npos) << v.Title();
  // Going back does not take it back.
  v.Key(ViewerKey::kStart);
  EXPECT_TRUE(v.DifferenceSeen());
}

TEST(ViewerClock, MinutesAndHours) {
  EXPECT_EQ(ViewerClock(0), "0:00.0");
  EXPECT_EQ(ViewerClock(65049), "1:05.0");
  EXPECT_EQ(ViewerClock(3725960), "1:02:05.9");
}

}  // namespace
}  // namespace qav::sim
