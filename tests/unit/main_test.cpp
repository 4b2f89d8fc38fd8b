// The program as a whole: the seed, the generator, start-up and shut-down, Esc, the fatal exit
// and the ways the program ends.
#include "main.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "platform_headless.h"
#include "runerror.h"
#include "scancodes.h"
#include "test_data.h"

namespace qav {
namespace {

namespace fs = std::filesystem;
using testdata::PaletteBytes;
using testdata::WriteBytes;

// ---------------------------------------------------------------- the seed

struct ClockCase {
  TimeOfDay t;
  uint32_t seed;
};

TEST(Seed, ClockSeedLowIsMinutesAndHoursHighIsHundredthsAndSeconds) {
  const ClockCase cases[] = {{{12, 34, 56, 78}, 0x384E0C22u}, {{0, 0, 0, 0}, 0u},
                             {{23, 59, 59, 99}, 0x3B63173Bu}, {{1, 0, 0, 0}, 0x00000100u},
                             {{0, 1, 0, 0}, 0x00000001u},     {{0, 0, 1, 0}, 0x01000000u},
                             {{0, 0, 0, 1}, 0x00010000u}};
  for (const ClockCase& c : cases) {
    EXPECT_EQ(ClockSeed(c.t), c.seed)
        << c.t.hours << ":" << c.t.minutes << ":" << c.t.seconds << "." << c.t.hundredths;
  }
}

struct SeedCase {
  std::vector<std::string> args;
  uint32_t seed;
};
void PrintTo(const SeedCase& c, std::ostream* os) {
  for (const auto& a : c.args) *os << '"' << a << "\" ";
}

constexpr uint32_t kClock = 0xC10C5EEDu;

class SeedTable : public ::testing::TestWithParam<SeedCase> {};

TEST_P(SeedTable, FromArguments) {
  EXPECT_EQ(SeedFromArgs(GetParam().args, kClock), GetParam().seed);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SeedTable,
    ::testing::Values(SeedCase{{}, kClock}, SeedCase{{"-1"}, 1234}, SeedCase{{"-01"}, 0xFFFFFFFFu},
                      SeedCase{{" -1"}, 0xFFFFFFFFu}, SeedCase{{"$FFFF"}, 0xFFFFFFFFu},
                      SeedCase{{"5"}, 5}, SeedCase{{"-7"}, 0xFFFFFFF9u}, SeedCase{{"70000"}, 4464},
                      SeedCase{{"32768"}, 0xFFFF8000u}, SeedCase{{"abc"}, 0}, SeedCase{{""}, 0},
                      SeedCase{{"5", "6"}, kClock}, SeedCase{{"-1", "-1"}, kClock},
                      SeedCase{{"1", "2", "3"}, kClock}));

// ---------------------------------------------------------------- the generator

struct Draw {
  uint16_t n;
  uint32_t state;
  uint16_t value;
};

TEST(Random, SequencesFromKnownSeeds) {
  // Worked out by hand from state * 134775813 + 1 and (state * n) >> 32.
  struct Run {
    uint32_t seed;
    std::vector<Draw> draws;
  };
  const Run runs[] = {{0u,
                       {{100, 1u, 0},
                        {65535, 134775814u, 2056},
                        {0, 3698175007u, 0},
                        {1000, 870078620u, 202},
                        {7, 1172187917u, 1},
                        {65535, 2884733762u, 44016}}},
                      {1234u,
                       {{100, 3104595995u, 72},
                        {65535, 3617836168u, 55202},
                        {0, 1340677801u, 0},
                        {1000, 10796366u, 2},
                        {7, 1329851015u, 2},
                        {65535, 494481572u, 7545}}}};
  for (const auto& [seed, draws] : runs) {
    HeadlessPlatform p;
    Game g(p);
    g.RandSeed = seed;
    for (size_t i = 0; i < draws.size(); ++i) {
      EXPECT_EQ(g.Random(draws[i].n), draws[i].value) << "seed " << seed << " draw " << i;
      EXPECT_EQ(g.RandSeed, draws[i].state) << "seed " << seed << " draw " << i;
    }
  }
}

TEST(Random, ValuesStayBelowTheRange) {
  HeadlessPlatform p;
  Game g(p);
  g.RandSeed = 0xFFFFFFFFu;
  for (uint16_t n : {1, 2, 3, 255, 2595, 65535}) {
    for (int i = 0; i < 2000; ++i) ASSERT_LT(g.Random(n), n);
  }
}

// ---------------------------------------------------------------- CrashBomb

#if defined(_GLIBCXX_ASSERTIONS)
// The sanitizer build checks the pools' indexes: a slot past the end lies inside the game's own
// state, where ASan sees nothing wrong, so only the checked containers can stop it.
TEST(PoolsDeathTest, ASlotPastTheEndStopsTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto plat = std::make_unique<HeadlessPlatform>();
  auto g = std::make_unique<Game>(*plat);
  volatile int pastBullets = MAXBULLET + 1, pastBombs = MAXBOMB + 1,
               pastBuildings = MAXBUILDING + 1;
  EXPECT_DEATH(g->Bullet[pastBullets].Used = true, "");
  EXPECT_DEATH(g->Bomb[pastBombs].Used = true, "");
  EXPECT_DEATH(g->Building[pastBuildings].Health = 1, "");
  g->Bullet[MAXBULLET].Used = true;  // the last slot is one of the pool's
}
#endif

TEST(CrashBomb, BeforeInstallationLeavesTheVectorsAlone) {
  HeadlessPlatform p;
  Game g(p);
  // Vectors that are not the game's: CrashBomb must not put anything back.
  p.InstallKeyboard([](uint8_t) {});
  p.InstallTimer([] {});
  p.SetGraphicsMode();
  try {
    CrashBomb(g, "Can't find picture file: dead1.pic");
    FAIL() << "returned";
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.code(), 1);
  }
  EXPECT_TRUE(p.KeyboardInstalled());
  EXPECT_TRUE(p.TimerInstalled());
  EXPECT_FALSE(p.InGraphicsMode());
  EXPECT_EQ(p.Output(), "Program aborted: Can't find picture file: dead1.pic\n");
  EXPECT_EQ(p.FatalBoxes(),
            std::vector<std::string>{"Program aborted: Can't find picture file: dead1.pic"});
  EXPECT_EQ(p.ErrorOutput(), "");
}

TEST(CrashBomb, AfterInstallationPutsBothBack) {
  HeadlessPlatform p;
  Game g(p);
  InstallHandlers(g);
  EXPECT_THROW(CrashBomb(g, "x"), ProgramExit);
  EXPECT_FALSE(p.KeyboardInstalled());
  EXPECT_FALSE(p.TimerInstalled());
  EXPECT_FALSE(g.kbInstalled);
  EXPECT_FALSE(g.timInstalled);
  EXPECT_EQ(p.Output(), "Program aborted: x\n");
}

// ---------------------------------------------------------------- the whole program

// Sends Esc at a chosen frame, as the keyboard would.
class EscAt : public FrameObserver {
 public:
  EscAt(HeadlessPlatform& p, uint32_t frame) : p_(p), frame_(frame) {}
  void FrameStart(Game&, uint32_t frame) override {
    if (frame == frame_) p_.SendKey(Make(Scan::Esc));
  }
  void FrameShown(Game&, uint32_t) override {}

 private:
  HeadlessPlatform& p_;
  uint32_t frame_;
};

// Notes what has happened when start-up waits for Enter.
class PromptPlatform : public HeadlessPlatform {
 public:
  using HeadlessPlatform::HeadlessPlatform;
  bool ReadLine(std::string& line) override {
    ++reads;
    outputAtPrompt = Output();
    graphicsAtPrompt = GraphicsModeSets();
    return HeadlessPlatform::ReadLine(line);
  }
  int reads = 0;
  std::string outputAtPrompt;
  int graphicsAtPrompt = -1;
};

class Program : public ::testing::Test {
 protected:
  void SetUp() override { testdata::WriteDataSet(dir.path()); }
  testdata::ScratchFolder dir;
};

// What start-up prints before it waits for Enter, with `free` bytes of heap at the start.
std::string StartUpText(size_t free) {
  return "Free memory now: " + std::to_string(free) +
         ".\nMemory alloced...\nBuilding pictures loaded...\nPlane pictures loaded...\n"
         "Bullets, bombs,  buildings initialised.\n";
}

TEST_F(Program, StartUpAndShutDownTexts) {
  for (size_t capacity : {Heap::kDefaultCapacity, size_t{3000000}}) {
    PromptPlatform p(capacity);
    Game g(p);
    EscAt esc(p, 0);
    g.observer = &esc;
    ASSERT_EQ(RunGame(g), 0) << p.ErrorOutput();
    const std::string startup = StartUpText(capacity);
    EXPECT_EQ(p.Output(), startup + std::to_string(capacity) + "\n");  // everything is given back
    EXPECT_EQ(p.reads, 1);
    EXPECT_EQ(p.outputAtPrompt, startup);
    EXPECT_EQ(p.graphicsAtPrompt, 0);  // nothing of the graphics mode before Enter
    EXPECT_EQ(p.GraphicsModeSets(), 1);
    EXPECT_FALSE(p.InGraphicsMode());
    EXPECT_FALSE(p.KeyboardInstalled());
    EXPECT_FALSE(p.TimerInstalled());
    EXPECT_EQ(p.heap().BlocksHeld(), 0u);
    EXPECT_EQ(p.ErrorOutput(), "");
  }
}

// The day look: the world by day (no stars; the sky drawn with colours 78 to 98, which become a
// day sky); every other colour as the file has it, and the night untouched without it.
TEST_F(Program, DaylightDrawsTheDayUnderADaySky) {
  for (bool day : {false, true}) {
    SCOPED_TRACE(day ? "day" : "night");
    HeadlessPlatform p;
    p.QueueInput("");
    Game g(p);
    g.daylight = day;
    EscAt esc(p, 0);
    std::array<uint8_t, 768> shown{};
    struct Grab : FrameObserver {
      std::array<uint8_t, 768>* palette;
      tScenario* look;
      void FrameStart(Game&, uint32_t) override {}
      void FrameShown(Game& game, uint32_t) override {
        *palette = game.plat.Palette();
        *look = game.Screen.Scenario;
      }
    };
    tScenario look = tScenario::Snow;
    // Esc at frame 0, then the palette as the first frame shows it.
    struct Both : FrameObserver {
      EscAt* esc;
      Grab* grab;
      void FrameStart(Game& game, uint32_t f) override { esc->FrameStart(game, f); }
      void FrameShown(Game& game, uint32_t f) override { grab->FrameShown(game, f); }
    };
    Grab grab;
    grab.palette = &shown;
    grab.look = &look;
    Both both;
    both.esc = &esc;
    both.grab = &grab;
    g.observer = &both;
    ASSERT_EQ(RunGame(g), 0) << p.ErrorOutput();
    EXPECT_EQ(look, day ? tScenario::Day : tScenario::Night);
    const std::vector<uint8_t> file = testdata::PaletteBytes(768);
    for (int i = 0; i < 256; ++i) {
      const bool sky = day && i >= kDaySkyFirst && i <= kDaySkyLast;
      for (int k = 0; k < 3; ++k) {
        const uint8_t want = file[static_cast<size_t>(i * 3 + k)];
        if (sky) continue;
        ASSERT_EQ(shown[static_cast<size_t>(i * 3 + k)], want) << "colour " << i;
      }
    }
    if (day) {
      // Blue, paler towards the horizon (the lower numbers).
      for (int i = kDaySkyFirst; i <= kDaySkyLast; ++i) {
        const uint8_t* c = &shown[static_cast<size_t>(i * 3)];
        EXPECT_GT(c[2], c[0]) << "colour " << i;
        EXPECT_GE(c[2], c[1]) << "colour " << i;
        if (i > kDaySkyFirst) {
          EXPECT_LT(c[0], shown[static_cast<size_t>((i - 1) * 3)]) << "colour " << i;
        }
      }
    }
  }
}

TEST_F(Program, EscFinishesItsFrameAndItsWait) {
  HeadlessPlatform p;
  Game g(p);
  EscAt esc(p, 2);
  g.observer = &esc;
  ASSERT_EQ(RunGame(g), 0) << p.ErrorOutput();
  EXPECT_EQ(g.FrameCount, 3u);
  EXPECT_EQ(p.VirtualMs(), 3u * 30 + 100u * g.BopCount);
  EXPECT_TRUE(g.KeyState[Make(Scan::Esc)]);  // a key still down keeps its state
}

TEST_F(Program, SeedAfterInit) {
  const std::pair<std::vector<std::string>, uint32_t> cases[] = {
      {{"-1"}, 1234},    {{"-01"}, 0xFFFFFFFFu}, {{"5"}, 5},        {{"-7"}, 0xFFFFFFF9u},
      {{"70000"}, 4464}, {{"abc"}, 0},           {{}, 0x384E0C22u}, {{"5", "6"}, 0x384E0C22u}};
  for (const auto& [args, seed] : cases) {
    HeadlessPlatform p;
    p.SetNow({12, 34, 56, 78});
    p.SetArgs(args);
    Game g(p);
    Init(g);
    EXPECT_EQ(g.RandSeed, seed) << (args.empty() ? "(none)" : args[0]) << " / " << args.size()
                                << " arguments";
    EXPECT_TRUE(p.KeyboardInstalled());
    EXPECT_TRUE(p.TimerInstalled());
    EXPECT_EQ(g.Counter, 0);
    Done(g);
    EXPECT_EQ(p.heap().BlocksHeld(), 0u);
  }
}

TEST_F(Program, LevelAndScreenAfterInit) {
  HeadlessPlatform p;
  Game g(p);
  Init(g);
  EXPECT_EQ(g.Screen.Width, 320);
  EXPECT_EQ(g.Screen.Height, 200);
  EXPECT_EQ(g.Screen.Scenario, tScenario::Night);
  EXPECT_EQ(g.GameLevel.Shooters, 0x14);
  EXPECT_EQ(g.GameLevel.SafeHeight, 7000);
  for (int i = 1; i <= MAXBULLET; ++i) ASSERT_FALSE(g.Bullet[i].Used) << i;
  for (int i = 1; i <= MAXBOMB; ++i) ASSERT_FALSE(g.Bomb[i].Used) << i;
  EXPECT_EQ(g.VidAddress.base, p.ScreenMemory());
  Done(g);
}

TEST_F(Program, MissingPictureAbortsWithCode1) {
  fs::remove("tank5.pic");
  HeadlessPlatform p;
  Game g(p);
  EXPECT_EQ(RunGame(g), 1);
  const std::string& out = p.Output();
  EXPECT_EQ(out.substr(out.rfind('\n', out.size() - 2) + 1),
            "Program aborted: Can't find picture file: tank5.pic\n");
  EXPECT_EQ(p.TextModeSets(), 1);
  EXPECT_EQ(p.GraphicsModeSets(), 0);
  EXPECT_EQ(p.ErrorOutput(), "");
}

TEST_F(Program, RunTimeErrorSkipsTheShutDown) {
  WriteBytes("qav.pal", PaletteBytes(100));
  HeadlessPlatform p;
  Game g(p);
  EXPECT_EQ(RunGame(g), kReadPastEnd);
  EXPECT_EQ(p.ErrorOutput().rfind("Runtime error 100: read past the end of the file", 0), 0u)
      << p.ErrorOutput();
  EXPECT_EQ(p.TextModeSets(), 0);  // no clean-up: the graphics mode stays
  EXPECT_EQ(p.Output().find("Program aborted"), std::string::npos);
}

// Memory refused by the machine, wherever it happens (here as the graphics mode is set), is the
// heap's own error: number 203, as when the heap's limit is reached.
class NoMemoryPlatform : public HeadlessPlatform {
 public:
  void SetGraphicsMode() override { throw std::bad_alloc(); }
};

TEST_F(Program, MemoryRefusedIsRunTimeError203) {
  NoMemoryPlatform p;
  Game g(p);
  EXPECT_EQ(RunGame(g), kHeapOverflow);
  EXPECT_EQ(p.ErrorOutput(), "Runtime error 203: out of memory (heap overflow): no memory\n");
  ASSERT_EQ(p.FatalBoxes().size(), 1u);
  EXPECT_EQ(p.FatalBoxes()[0], "Runtime error 203: out of memory (heap overflow): no memory");
  EXPECT_EQ(p.Output().find("Program aborted"), std::string::npos);
}

// Where the platform ends the program (the window closed, a stop signal): before play, where
// nothing would see an Esc, or at the first frame's wait, once the handlers are in place.
enum class StopAt { EnterPrompt, LandscapeBeep, FirstFrameWait };

class StoppingPlatform : public HeadlessPlatform {
 public:
  explicit StoppingPlatform(StopAt at) : at_(at) {}
  bool ReadLine(std::string& line) override {
    if (at_ == StopAt::EnterPrompt) throw ProgramExit(0);
    return HeadlessPlatform::ReadLine(line);
  }

 protected:
  void PumpEvents() override {
    if (at_ != StopAt::EnterPrompt && !stopped_) {
      stopped_ = true;
      throw ProgramExit(0);
    }
  }

 private:
  StopAt at_;
  bool stopped_ = false;
};

struct StopCase {
  const char* name;
  StopAt at;
  int graphicsModeSets;
  uint32_t bops;
};
void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

class StopFromThePlatform : public Program, public ::testing::WithParamInterface<StopCase> {};

TEST_P(StopFromThePlatform, EndsWithCode0AndNoShutDown) {
  const StopCase& c = GetParam();
  if (c.at == StopAt::LandscapeBeep) {
    // A column above the world's floor beeps while the landscape loads.
    std::vector<testdata::LandColumn> land = testdata::TestLandscape();
    land[100].land = 220;
    testdata::WriteLandscape("nqav2.ln2", land);
  }
  StoppingPlatform p(c.at);
  Game g(p);
  EXPECT_EQ(RunGame(g), 0) << p.ErrorOutput();
  EXPECT_EQ(p.GraphicsModeSets(), c.graphicsModeSets);
  EXPECT_EQ(g.BopCount, c.bops);
  EXPECT_EQ(g.FrameCount, 0u);
  // The handlers do not outlive the game, whether or not they were installed.
  EXPECT_FALSE(p.KeyboardInstalled());
  EXPECT_FALSE(p.TimerInstalled());
  EXPECT_FALSE(g.kbInstalled);
  EXPECT_FALSE(g.timInstalled);
  // Nothing of the shut-down, and no error: the stop was asked for.
  EXPECT_EQ(p.Output(), StartUpText(p.heap().Capacity()));
  EXPECT_EQ(p.TextModeSets(), 0);
  EXPECT_EQ(p.ErrorOutput(), "");
  EXPECT_TRUE(p.FatalBoxes().empty());
}

INSTANTIATE_TEST_SUITE_P(Table, StopFromThePlatform,
                         ::testing::Values(StopCase{"EnterPrompt", StopAt::EnterPrompt, 0, 0},
                                           StopCase{"LandscapeBeep", StopAt::LandscapeBeep, 1, 1},
                                           StopCase{"FirstFrameWait", StopAt::FirstFrameWait, 1,
                                                    0}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace qav
