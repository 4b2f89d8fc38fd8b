// The one wait of every backend, fed by a fake backend whose clock moves only when the test
// says: key bytes and ticks reach the game only inside waits, every due tick comes in the next
// wait, paused time gives none, and the observer sees every wait of play and every Now().
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform.h"
#include "runerror.h"

namespace qav {
namespace {

using std::chrono::milliseconds;
using std::chrono::nanoseconds;

TEST(TicksDue, FallAtThePcRateNeverEarly) {
  const struct {
    int64_t ns;
    uint64_t ticks;
  } cases[] = {{0, 0},
               {-5, 0},
               {54925401, 0},  // tick 1 falls at 65536 / 1193182 s = 54.9254016 ms
               {54925402, 1},
               {109850802, 1},  // tick 2 at 109.8508023 ms
               {109850803, 2},
               {1000000000, 18},
               {3600000000000, 65543},                   // an hour
               {int64_t(86400) * 1000000000, 1573042}};  // a day
  for (const auto& c : cases) EXPECT_EQ(TicksDue(nanoseconds(c.ns)), c.ticks) << c.ns << " ns";
}

TEST(TicksDue, AgreesWithWholeMilliseconds) {
  for (uint64_t ms : {0, 1, 54, 55, 109, 110, 1000, 30000, 86400000})
    EXPECT_EQ(TicksDue(milliseconds(ms)), TicksAfterMs(ms)) << ms << " ms";
}

// A backend whose clock moves only by its sleeps and by the test's Work(); events happen at
// given times of that clock, when the wait pumps them.
class FakeBackend : public Platform {
 public:
  using Event = std::function<void(FakeBackend&)>;

  void At(milliseconds when, Event e) { events_.emplace(nanoseconds(when), std::move(e)); }
  void Work(milliseconds ms) { clock_ += ms; }  // the game computing between two waits
  milliseconds Clock() const { return std::chrono::duration_cast<milliseconds>(clock_); }
  void Key(uint8_t byte) { QueueKey(byte); }
  void SetPause(bool on) { pause_ = on; }

  std::vector<bool> shown;  // each PauseShown
  int pumps = 0;

 protected:
  void PumpEvents() override {
    ++pumps;
    while (!events_.empty() && events_.begin()->first <= clock_) {
      Event e = std::move(events_.begin()->second);
      events_.erase(events_.begin());
      e(*this);
    }
  }
  Nanos Elapsed() override { return clock_; }
  void Sleep(Nanos most) override { clock_ += most; }
  bool PauseWanted() const override { return pause_; }
  void PauseShown(bool paused) override { shown.push_back(paused); }
  TimeOfDay ClockTime() override { return {7, 8, 9, 10}; }

 public:
  void Install(std::vector<uint8_t>& keys, int& ticks) {
    Platform::InstallKeyboard([&keys](uint8_t b) { keys.push_back(b); });
    InstallTimer([&ticks] { ++ticks; });
  }
  void Write(const std::string&) override {}
  bool ReadLine(std::string&) override { return false; }
  void WriteError(const std::string&) override {}
  void Sound(uint16_t) override {}
  void NoSound() override {}

 private:
  Nanos clock_{0};
  bool pause_ = false;
  std::multimap<Nanos, Event> events_;
};

struct Seen : PlayObserver {
  struct Wait {
    uint32_t ms, ticks;
    std::vector<uint8_t> keys;
  };
  std::vector<Wait> waits;
  std::vector<TimeOfDay> times;
  void TimeRead(const TimeOfDay& t) override { times.push_back(t); }
  void Waited(uint32_t ms, uint32_t ticks, const std::vector<uint8_t>& keys) override {
    waits.push_back({ms, ticks, keys});
  }
};

TEST(Wait, KeysAndTicksReachTheGameOnlyInsideWaits) {
  FakeBackend p;
  std::vector<uint8_t> keys;
  int ticks = 0;
  p.Install(keys, ticks);
  p.Key(0x30);
  p.Work(milliseconds(200));  // four ticks fall due while the game works
  p.Key(0xB0);
  EXPECT_TRUE(keys.empty());
  EXPECT_EQ(ticks, 0);
  p.Delay(30);
  EXPECT_EQ(keys, (std::vector<uint8_t>{0x30, 0xB0}));
  EXPECT_EQ(ticks, 4);  // TicksDue(230 ms)
  EXPECT_EQ(p.Clock(), milliseconds(230));
}

TEST(Wait, EveryDueTickComesInTheNextWait) {
  // Waits and work of every length: after each wait the ticks delivered are exactly those due.
  const std::vector<std::pair<int, int>> steps = {
      {30, 0}, {30, 5}, {100, 0}, {1, 1}, {55, 0}, {30, 300}, {7, 3}, {30, 0}, {1000, 0}, {30, 17}};
  FakeBackend p;
  std::vector<uint8_t> keys;
  int ticks = 0;
  p.Work(milliseconds(500));  // before play: no tick is due for it
  p.Install(keys, ticks);
  int64_t played = 0;
  for (auto [wait, work] : steps) {
    p.Delay(static_cast<uint32_t>(wait));
    played += wait;
    EXPECT_EQ(static_cast<uint64_t>(ticks), TicksDue(milliseconds(played)))
        << "after " << played << " ms";
    EXPECT_EQ(p.TicksDelivered(), static_cast<uint64_t>(ticks));
    p.Work(milliseconds(work));
    played += work;
  }
}

TEST(Wait, PausedTimeGivesNoTicksAndTheWaitGoesOnAfterwards) {
  FakeBackend p;
  std::vector<uint8_t> keys;
  int ticks = 0;
  p.Install(keys, ticks);
  // Seen by the wait's slices: from 10 ms to 5020 ms.
  p.At(milliseconds(10), [](FakeBackend& b) { b.SetPause(true); });
  p.At(milliseconds(5020), [](FakeBackend& b) {
    b.Key(0x39);  // a key pressed while paused comes after the pause, in the same wait
    b.SetPause(false);
  });
  p.Delay(30);
  EXPECT_EQ(p.Clock(), milliseconds(5040));  // 30 ms of waiting around 5010 ms of pause
  EXPECT_EQ(ticks, 0);                       // TicksDue(30 ms)
  EXPECT_EQ(keys, std::vector<uint8_t>{0x39});
  EXPECT_EQ(p.shown, (std::vector<bool>{true, false}));
  p.Delay(1000);
  EXPECT_EQ(ticks, 18);  // TicksDue(1030 ms), as if the pause had not been
}

TEST(Wait, APauseHoldsOnlyPlay) {
  FakeBackend p;
  p.SetPause(true);
  p.Delay(100);  // loading: no handlers, so nothing to hold
  EXPECT_EQ(p.Clock(), milliseconds(100));
  EXPECT_TRUE(p.shown.empty());
  EXPECT_FALSE(p.Paused());
}

TEST(Wait, TheObserverSeesEveryWaitOfPlayAndEveryTimeRead) {
  FakeBackend p;
  Seen seen;
  p.SetObserver(&seen);
  p.Delay(100);  // a beep while the world loads is not play
  EXPECT_TRUE(seen.waits.empty());
  const TimeOfDay t = p.Now();
  ASSERT_EQ(seen.times.size(), 1u);
  EXPECT_EQ(seen.times[0].hours, t.hours);
  EXPECT_EQ(seen.times[0].hundredths, 10);

  std::vector<uint8_t> keys;
  int ticks = 0;
  p.Install(keys, ticks);
  // In the fifth wait of play, which runs from 120 to 150 ms after the beep's 100.
  p.At(milliseconds(100 + 135), [](FakeBackend& b) { b.Key(0x48); });
  for (int k = 0; k < 6; ++k) p.Delay(30);
  p.Delay(100);
  ASSERT_EQ(seen.waits.size(), 7u);
  uint32_t total = 0;
  for (size_t k = 0; k < seen.waits.size(); ++k) {
    EXPECT_EQ(seen.waits[k].ms, k < 6 ? 30u : 100u);
    EXPECT_EQ(seen.waits[k].keys, k == 4 ? std::vector<uint8_t>{0x48} : std::vector<uint8_t>{})
        << "wait " << k;
    total += seen.waits[k].ticks;
  }
  EXPECT_EQ(total, static_cast<uint32_t>(ticks));
  EXPECT_EQ(total, TicksDue(milliseconds(280)));
}

TEST(Wait, AStopFromTheEventsEndsTheWait) {
  FakeBackend p;
  p.At(milliseconds(20), [](FakeBackend&) { throw ProgramExit(0); });
  EXPECT_THROW(p.Delay(100), ProgramExit);
  EXPECT_EQ(p.Clock(), milliseconds(20));
}

TEST(Wait, AHandlerThatRemovesTheKeyboardGetsNoMoreBytes) {
  FakeBackend p;
  std::vector<uint8_t> keys;
  int ticks = 0;
  p.Install(keys, ticks);
  p.InstallKeyboard([&](uint8_t b) {
    keys.push_back(b);
    if (b == 1) p.RemoveKeyboard();
  });
  p.Key(0x30);
  p.Key(1);
  p.Key(0x31);
  p.Delay(30);
  EXPECT_EQ(keys, (std::vector<uint8_t>{0x30, 1}));
  p.Key(0x32);  // no keyboard: nothing to take it
  p.InstallKeyboard([&](uint8_t b) { keys.push_back(b); });
  p.Delay(30);
  EXPECT_EQ(keys, (std::vector<uint8_t>{0x30, 1}));
}

}  // namespace
}  // namespace qav
