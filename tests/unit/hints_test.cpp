// The crash hint: shown only after a crash has lasted a second, gone as soon as the aircraft
// is no longer crashed, and counted afresh for every crash.
#include "hints.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform_headless.h"

namespace qav {
namespace {

// Feeds a CrashHint a scripted run of control states and tick counts and checks the text it
// returns after each. Play writes a step's state and counter straight into the Game, calls Update
// and compares the result with kText or an empty string. One CrashHint lives through a whole test,
// so the order of the steps matters.
struct Step {
  tControlState state;
  int32_t counter;
  bool shown;
};

class CrashHintTest : public ::testing::Test {
 protected:
  HeadlessPlatform plat;
  std::unique_ptr<Game> game = std::make_unique<Game>(plat);
  CrashHint hint;

  void Play(const std::vector<Step>& steps) {
    for (const Step& s : steps) {
      game->Drom.ControlState = s.state;
      game->Counter = s.counter;
      const std::string& text = hint.Update(*game);
      EXPECT_EQ(text, s.shown ? CrashHint::kText : "")
          << "state " << static_cast<int>(s.state) << " at tick " << s.counter;
    }
  }
};

constexpr auto kCrashed = tControlState::Crashed;
constexpr int32_t kT = CrashHint::kTicks;

TEST_F(CrashHintTest, TicksOfTheHintLastASecond) {
  EXPECT_GE(static_cast<uint64_t>(kT) * kPitDivisor, kPitHz);  // kT / 18.2 Hz >= 1 s
  // Together the two bounds allow 19 or 20 ticks at 18.2 Hz: 18 would fall short of a second, and
  // 21 fails here because 20 is not below 19.2.
  EXPECT_LT(static_cast<uint64_t>(kT - 1) * kPitDivisor, kPitHz + kPitDivisor);
}

TEST_F(CrashHintTest, ShowsAfterASecondOfCrash) {
  Play({{tControlState::Control, 90, false},
        {kCrashed, 100, false},
        {kCrashed, 100 + kT - 1, false},
        {kCrashed, 100 + kT, true},
        {kCrashed, 100 + 10 * kT, true}});
}

TEST_F(CrashHintTest, GoesAtOnceWhenPutBackAndCountsEachCrashAfresh) {
  // The second crash starts at 5 * kT, so its hint is due at 6 * kT. Had time run on from the
  // first crash, the step at 5 * kT would already show the text.
  Play({{kCrashed, 0, false},
        {kCrashed, kT, true},
        {tControlState::Landed, kT + 1, false},
        {kCrashed, 5 * kT, false},
        {kCrashed, 6 * kT - 1, false},
        {kCrashed, 6 * kT, true}});
}

TEST_F(CrashHintTest, OnlyACrashCounts) {
  for (tControlState s : {tControlState::Control, tControlState::NoControl, tControlState::Dying,
                          tControlState::Landed}) {
    Play({{s, 0, false}, {s, 100 * kT, false}});
  }
}

}  // namespace
}  // namespace qav
