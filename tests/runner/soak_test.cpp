// A soak of random keys: the whole game, fed from a fixed seed with every byte the keyboard
// handler can receive (Esc's make code only at the very end), keys held for many frames (the
// gun, the bomb, A, D and the roll among them), extended-key prefixes and bursts of bytes in
// one frame, over the game's own landscape and a few harsh ones. Each run must end cleanly,
// frame for frame, with all its memory given back and nothing allocated during play.
//
// The program replaces the global operator new and delete to count (alloc_counter.h), so it is
// a test program of its own. QAV_SOAK_FRAMES (the frames of each run, Esc arriving in the
// last) and QAV_SOAK_SEED (the first run's seed; the next runs take the following numbers)
// make longer or other runs.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "counted_play.h"
#include "main.h"
#include "scancodes.h"
#include "test_data.h"

namespace qav {
namespace {

namespace fs = std::filesystem;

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

using KeyEvent = TimedKey;

// The keys the game acts on, held long in a soak: the gun, the bomb, the buildings' change,
// the runway, the roll, the engine, the turns, the nose and the lifts.
struct GameKey {
  Scan key;
  bool grey;
};
constexpr GameKey kGameKeys[] = {
    {Scan::C, false},     {Scan::Space, false},   {Scan::B, false},        {Scan::A, false},
    {Scan::D, false},     {Scan::Keypad5, false}, {Scan::FullStop, false}, {Scan::Up, true},
    {Scan::Down, true},   {Scan::Left, true},     {Scan::Right, true},     {Scan::Home, true},
    {Scan::PageUp, true}, {Scan::Comma, false},   {Scan::Slash, false},    {Scan::G, false},
    {Scan::F, false},     {Scan::X, false},       {Scan::Z, false}};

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
      if (roll < 2) {
        // A key of the game held long: up to 1500 frames (or to the end of the run).
        const GameKey& k = kGameKeys[Below(std::size(kGameKeys))];
        Hold(f, Make(k.key), k.grey, f + 20 + Below(1480));
      } else if (roll < 6) {
        // Any key held: made now, broken many frames later.
        Hold(f, static_cast<uint8_t>(2 + Below(126)), Below(2) == 0, f + 10 + Below(400));
      } else if (roll < 12) {
        // A burst: several bytes in one frame, prefixes among them.
        const uint32_t n = 2 + Below(7);
        for (uint32_t i = 0; i < n; ++i) {
          if (Below(3) == 0) Add(f, Below(4) == 0 ? 0xE1 : kExtendedPrefix);
          Add(f, AnyButEsc());
        }
      } else if (roll < 27) {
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
  uint32_t Below(size_t n) { return static_cast<uint32_t>(rng_() % n); }
  uint8_t AnyButEsc() {
    const uint8_t b = static_cast<uint8_t>(Below(255));
    return b >= Make(Scan::Esc) ? static_cast<uint8_t>(b + 1) : b;
  }
  void Add(uint32_t frame, uint8_t byte) {
    perFrame_[frame].push_back(byte);
    ++count_;
  }
  // `code` made at frame `down` and broken at `up`, if the run lasts that long.
  void Hold(uint32_t down, uint8_t code, bool grey, uint32_t up) {
    if (grey) Add(down, kExtendedPrefix);
    Add(down, code);
    if (up >= frames_ - 1) return;
    if (grey) Add(up, kExtendedPrefix);
    Add(up, static_cast<uint8_t>(code | kBreakBit));
  }

  std::mt19937 rng_;
  uint32_t frames_;
  std::vector<std::vector<uint8_t>> perFrame_;
  size_t count_ = 0;
};

TEST(SoakKeys, CoverEveryByteAndEndWithEsc) {
  const std::vector<KeyEvent> events = SoakKeys(kDefaultSeed, 3000).Events();
  ASSERT_FALSE(events.empty());
  std::vector<int> seen(256, 0);
  uint32_t lastFrame = 0;
  size_t bursts = 0, prefixedMakes = 0;
  std::vector<uint32_t> longestHold(256, 0);
  std::vector<int64_t> madeAt(256, -1);
  for (size_t i = 0; i < events.size(); ++i) {
    const KeyEvent& e = events[i];
    ASSERT_GE(e.frame, lastFrame) << "event " << i;
    ASSERT_LT(e.frame, 3000u);
    lastFrame = e.frame;
    ++seen[e.byte];
    if (i > 0 && events[i - 1].frame == e.frame && events[i - 1].byte == kExtendedPrefix &&
        e.byte < kBreakBit && e.byte != kExtendedPrefix)
      ++prefixedMakes;
    if (i + 4 < events.size() && events[i + 4].frame == e.frame) ++bursts;
    if (e.byte < kBreakBit) {
      if (madeAt[e.byte] < 0) madeAt[e.byte] = e.frame;
    } else if (e.byte != kExtendedPrefix && e.byte != 0xE1) {
      const uint8_t code = e.byte & ~kBreakBit;
      if (madeAt[code] >= 0) {
        longestHold[code] =
            std::max(longestHold[code], e.frame - static_cast<uint32_t>(madeAt[code]));
      }
      madeAt[code] = -1;
    }
  }
  for (int b = 0; b < 256; ++b) {
    if (b == 1) continue;
    EXPECT_GT(seen[b], 0) << "byte " << b;
  }
  EXPECT_EQ(seen[1], 1);
  EXPECT_EQ(events.back().byte, 1);
  EXPECT_EQ(events.back().frame, 2999u);
  EXPECT_GT(bursts, 0u);
  EXPECT_GT(prefixedMakes, 0u);
  // The gun and the bomb each held for a hundred frames or more in a run this long.
  for (Scan key : {Scan::C, Scan::Space, Scan::B}) {
    EXPECT_GE(longestHold[Make(key)], 100u) << "key " << int(Make(key));
  }
}

TEST(SoakKeys, AreTheSameForTheSameSeed) {
  const std::vector<KeyEvent> a = SoakKeys(5, 300).Events();
  EXPECT_EQ(a, SoakKeys(5, 300).Events());
  EXPECT_NE(a, SoakKeys(6, 300).Events());
}

// --- the landscapes

enum class Land { Own, DeepWater, BlackColumns, Flat, Cliffs };

struct LandCase {
  const char* name;
  Land land;
};

// The harsh landscapes: a world of deep water on the lowest row of land; columns with no land
// (black in the painting) and land below the world between rolling hills; one flat plain;
// walls to the top of the sky at both ends.
std::vector<testdata::LandColumn> Harsh(Land land) {
  std::vector<testdata::LandColumn> cols = testdata::TestLandscape();
  for (int x = 0; x < WORLDWIDTH; ++x) {
    testdata::LandColumn& c = cols[x];
    switch (land) {
      case Land::DeepWater: c = {199, static_cast<uint8_t>(20 + x % 7)}; break;
      case Land::BlackColumns:
        if (x % 300 < 60) c = {200, 200};
        if (x % 7 == 0) c = {static_cast<uint8_t>(201 + x % 55), 255};
        break;
      case Land::Flat: c = {150, 150}; break;
      case Land::Cliffs:
        if (x < 40 || x >= WORLDWIDTH - 40) c = {0, 0};
        break;
      case Land::Own: break;
    }
  }
  return cols;
}

// What the keys made the game do, summed over the frames.
class SoakWatch : public CountedPlay {
 public:
  using CountedPlay::CountedPlay;

  void FrameShown(Game& g, uint32_t frame) override {
    flying_ += g.Drom.ControlState == tControlState::Control;
    for (int i = 1; i <= MAXBULLET; ++i) {
      const tBullet& b = g.Bullet[i];
      planeBullets_ += b.Used && b.Kind == tBulletKind::PlaneBull;
      shrapnel_ += b.Used && b.Kind == tBulletKind::Shrapnel;
    }
    for (int i = 1; i <= MAXBOMB; ++i) bombs_ += g.Bomb[i].Used;
    CountedPlay::FrameShown(g, frame);
  }

  // Frames in controlled flight, and the gun's bullets, shrapnel and bombs summed over frames.
  size_t Flying() const { return flying_; }
  size_t PlaneBullets() const { return planeBullets_; }
  size_t Shrapnel() const { return shrapnel_; }
  size_t Bombs() const { return bombs_; }

 private:
  size_t flying_ = 0, planeBullets_ = 0, shrapnel_ = 0, bombs_ = 0;
};

class Soak : public ::testing::TestWithParam<LandCase> {};

TEST_P(Soak, RandomKeysEndCleanly) {
  const uint32_t frames = FromEnvironment("QAV_SOAK_FRAMES", kDefaultFrames, 2);
  const uint32_t seed =
      FromEnvironment("QAV_SOAK_SEED", kDefaultSeed, 0) + static_cast<uint32_t>(GetParam().land);
  SCOPED_TRACE(std::string(GetParam().name) + ": QAV_SOAK_FRAMES=" + std::to_string(frames) +
               ", seed " + std::to_string(seed));

  testdata::ScratchFolder dir;
  if (GetParam().land == Land::Own) {
    const fs::path own = QAV_DATA_DIR;
    ASSERT_TRUE(fs::exists(own / "nqav2.ln2")) << "the game's data is not built in " << own;
    for (const fs::directory_entry& e : fs::directory_iterator(own))
      fs::copy_file(e.path(), dir.path() / e.path().filename());
  } else {
    testdata::WriteDataSet(dir.path());
    testdata::WriteLandscape(dir.path() / "nqav2.ln2", Harsh(GetParam().land));
  }

  CountingTonePlatform plat;
  plat.SetArgs({std::to_string(seed)});  // the game's own generator differs from run to run too
  plat.QueueInput("");                   // Enter at the start-up prompt
  SoakWatch watch(plat, SoakKeys(seed, frames).Events());
  auto g = std::make_unique<Game>(plat);
  g->observer = &watch;
  EXPECT_EQ(RunGame(*g), 0);
  EXPECT_EQ(plat.ErrorOutput(), "");
  EXPECT_EQ(g->FrameCount, frames);
  ASSERT_TRUE(watch.Opened());
  ASSERT_TRUE(watch.Closed());
  EXPECT_EQ(watch.News(), 0u) << "C++ heap allocations during play";
  EXPECT_EQ(watch.Blocks(), 0u) << "game heap blocks taken during play";
  // The keys did play: the aircraft flew, the gun fired, bombs fell and something blew up.
  if (frames >= kDefaultFrames) {
    EXPECT_GT(watch.Flying(), 0u);
    EXPECT_GT(watch.PlaneBullets(), 0u);
    EXPECT_GT(watch.Bombs(), 0u);
    EXPECT_GT(watch.Shrapnel(), 0u);
  }
  // Every block taken at start-up is given back: the last line shows the free memory of the
  // first.
  const std::string& text = plat.Output();
  const std::string first = "Free memory now: ";
  ASSERT_EQ(text.rfind(first, 0), 0u) << text;
  const std::string freeAtStart = text.substr(first.size(), text.find('.') - first.size());
  const size_t lastLine = text.rfind('\n', text.size() - 2);
  ASSERT_NE(lastLine, std::string::npos) << text;
  EXPECT_EQ(text.substr(lastLine + 1), freeAtStart + "\n");
}

INSTANTIATE_TEST_SUITE_P(Landscapes, Soak,
                         ::testing::Values(LandCase{"Own", Land::Own},
                                           LandCase{"DeepWater", Land::DeepWater},
                                           LandCase{"BlackColumns", Land::BlackColumns},
                                           LandCase{"Flat", Land::Flat},
                                           LandCase{"Cliffs", Land::Cliffs}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace qav
