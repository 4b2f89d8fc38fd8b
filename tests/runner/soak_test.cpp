// A soak of random keys: the whole game through the runner, fed from a fixed seed with every
// byte the keyboard handler can receive (Esc's make code only at the very end), keys held for
// many frames, extended-key prefixes and bursts of bytes in one frame. The run must end
// cleanly, frame for frame, with all its memory given back.
//
// QAV_SOAK_FRAMES (the frames played, Esc arriving in the last) and QAV_SOAK_SEED make a longer
// or another run.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "key_file.h"
#include "scancodes.h"
#include "sim_runner.h"
#include "test_data.h"

namespace qav::sim {
namespace {

constexpr uint32_t kDefaultFrames = 10000;
constexpr uint32_t kDefaultSeed = 20240611;

// The number in environment variable `name`, `fallback` when it is not set.
uint32_t FromEnvironment(const char* name, uint32_t fallback, uint32_t min) {
  const char* text = std::getenv(name);
  if (text == nullptr || *text == '\0') return fallback;
  char* end = nullptr;
  const unsigned long long v = std::strtoull(text, &end, 10);
  if (*end != '\0' || v < min || v > UINT32_MAX) {
    ADD_FAILURE() << name << "=\"" << text << "\" is not a whole number from " << min
                  << " to 4294967295; using " << fallback;
    return fallback;
  }
  return static_cast<uint32_t>(v);
}

// The key stream of a soak of `frames` frames: Esc's make code is the last byte, in the last
// frame, and nowhere else. std::mt19937's numbers are the same everywhere; they are reduced
// here rather than through a distribution, whose results the standard leaves open.
class SoakKeys {
 public:
  SoakKeys(uint32_t seed, uint32_t frames) : rng_(seed), frames_(frames), perFrame_(frames) {
    const uint32_t last = frames - 1;
    // Every byte value at least once, each at a random frame before the last.
    for (int b = 0; b < 256; ++b) {
      if (b != Make(Scan::Esc)) Add(Below(last), static_cast<uint8_t>(b));
    }
    for (uint32_t f = 0; f < last; ++f) {
      const uint32_t roll = Below(100);
      if (roll < 4) {
        // A key held: made now, broken many frames later (or never, if the run ends first).
        const uint8_t code = static_cast<uint8_t>(2 + Below(126));
        const bool grey = Below(2) == 0;
        const uint32_t up = f + 10 + Below(400);
        if (grey) Add(f, kExtendedPrefix);
        Add(f, code);
        if (up < last) {
          if (grey) Add(up, kExtendedPrefix);
          Add(up, static_cast<uint8_t>(code | kBreakBit));
        }
      } else if (roll < 10) {
        // A burst: several bytes in one frame, prefixes among them.
        const uint32_t n = 2 + Below(7);
        for (uint32_t i = 0; i < n; ++i) {
          if (Below(3) == 0) Add(f, Below(4) == 0 ? 0xE1 : kExtendedPrefix);
          Add(f, AnyButEsc());
        }
      } else if (roll < 25) {
        Add(f, AnyButEsc());
      }
    }
    Add(last, Make(Scan::Esc));
  }

  // In frame order, the bytes of one frame in the order they were made.
  std::vector<KeyEvent> Events() const {
    std::vector<KeyEvent> sorted;
    sorted.reserve(count_);
    for (uint32_t f = 0; f < frames_; ++f)
      for (uint8_t b : perFrame_[f]) sorted.push_back({f, b});
    return sorted;
  }

 private:
  uint32_t Below(uint32_t n) { return static_cast<uint32_t>(rng_() % n); }
  uint8_t AnyButEsc() {
    const uint8_t b = static_cast<uint8_t>(Below(255));
    return b >= Make(Scan::Esc) ? static_cast<uint8_t>(b + 1) : b;
  }
  void Add(uint32_t frame, uint8_t byte) {
    perFrame_[frame].push_back(byte);
    ++count_;
  }

  std::mt19937 rng_;
  uint32_t frames_;
  std::vector<std::vector<uint8_t>> perFrame_;
  size_t count_ = 0;
};

TEST(SoakKeys, CoverEveryByteAndEndWithEsc) {
  const std::vector<KeyEvent> events = SoakKeys(kDefaultSeed, 600).Events();
  ASSERT_FALSE(events.empty());
  std::vector<int> seen(256, 0);
  uint32_t lastFrame = 0;
  size_t bursts = 0, prefixedMakes = 0, longHolds = 0;
  for (size_t i = 0; i < events.size(); ++i) {
    const KeyEvent& e = events[i];
    ASSERT_GE(e.frame, lastFrame) << "event " << i;
    ASSERT_LT(e.frame, 600u);
    lastFrame = e.frame;
    ++seen[e.byte];
    if (i > 0 && events[i - 1].frame == e.frame && events[i - 1].byte == kExtendedPrefix &&
        e.byte < kBreakBit && e.byte != kExtendedPrefix)
      ++prefixedMakes;
    if (i + 4 < events.size() && events[i + 4].frame == e.frame) ++bursts;
    // A make whose break comes at least 10 frames later.
    if (e.byte > 1 && e.byte < kBreakBit) {
      for (size_t j = i + 1; j < events.size(); ++j) {
        if (events[j].byte == (e.byte | kBreakBit) || events[j].byte == e.byte) {
          longHolds += events[j].byte != e.byte && events[j].frame >= e.frame + 10;
          break;
        }
      }
    }
  }
  for (int b = 0; b < 256; ++b) {
    if (b == 1) continue;
    EXPECT_GT(seen[b], 0) << "byte " << b;
  }
  EXPECT_EQ(seen[1], 1);
  EXPECT_EQ(events.back().byte, 1);
  EXPECT_EQ(events.back().frame, 599u);
  EXPECT_GT(bursts, 0u);
  EXPECT_GT(prefixedMakes, 0u);
  EXPECT_GT(longHolds, 0u);
}

TEST(SoakKeys, AreTheSameForTheSameSeed) {
  const std::vector<KeyEvent> a = SoakKeys(5, 300).Events();
  EXPECT_EQ(a, SoakKeys(5, 300).Events());
  EXPECT_NE(a, SoakKeys(6, 300).Events());
}

TEST(Soak, RandomKeysEndCleanly) {
  const uint32_t frames = FromEnvironment("QAV_SOAK_FRAMES", kDefaultFrames, 2);
  const uint32_t seed = FromEnvironment("QAV_SOAK_SEED", kDefaultSeed, 0);
  SCOPED_TRACE("QAV_SOAK_FRAMES=" + std::to_string(frames) +
               " QAV_SOAK_SEED=" + std::to_string(seed));

  testdata::TempFolder data, work;
  testdata::WriteDataSet(data.path());
  SimOptions o;
  o.dataDir = data.path().string();
  o.seed = std::to_string(seed);  // the game's own generator differs from run to run too
  o.keysFile = work / "soak.keys";
  {
    std::ofstream keys(o.keysFile);
    for (const KeyEvent& e : SoakKeys(seed, frames).Events())
      keys << e.frame << ' ' << static_cast<int>(e.byte) << '\n';
    ASSERT_TRUE(keys.good());
  }

  std::ostringstream out, err;
  const SimResult r = RunSim(o, out, err);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(err.str(), "");
  EXPECT_EQ(r.framesRun, frames);
  EXPECT_TRUE(r.captured);
  // Every block taken at start-up is given back: the last line shows the free memory of the
  // first.
  const std::string text = out.str();
  const std::string first = "Free memory now: ";
  ASSERT_EQ(text.rfind(first, 0), 0u) << text;
  const std::string freeAtStart = text.substr(first.size(), text.find('.') - first.size());
  const size_t lastLine = text.rfind('\n', text.size() - 2);
  ASSERT_NE(lastLine, std::string::npos) << text;
  EXPECT_EQ(text.substr(lastLine + 1), freeAtStart + "\n");
}

}  // namespace
}  // namespace qav::sim
