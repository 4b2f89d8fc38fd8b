// The keyboard: the names of the keys the game binds, the key table kept by kbISR, the handlers
// on the platform, and what ProcessKeys does with the keys held at the start of a frame.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <vector>

#include "landscape.h"
#include "main.h"
#include "platform_headless.h"
#include "runerror.h"
#include "scancodes.h"

namespace qav {
namespace {

// ---------------------------------------------------------------- key names

// The controls as the keyboard controller numbers them (scan code set 1); a binding that
// names a key gets exactly this byte.
TEST(ScanCodes, TheGamesKeysHaveTheirSetOneNumbers) {
  struct Named {
    Scan key;
    uint8_t code;
    const char* name;
  };
  const Named keys[] = {{Scan::Esc, 0x01, "Esc"},
                        {Scan::Left, 0x4B, "Left"},
                        {Scan::Home, 0x47, "Home"},
                        {Scan::PageUp, 0x49, "PageUp"},
                        {Scan::Right, 0x4D, "Right"},
                        {Scan::Up, 0x48, "Up"},
                        {Scan::Down, 0x50, "Down"},
                        {Scan::Z, 0x2C, "Z"},
                        {Scan::X, 0x2D, "X"},
                        {Scan::C, 0x2E, "C"},
                        {Scan::Space, 0x39, "Space"},
                        {Scan::B, 0x30, "B"},
                        {Scan::Comma, 0x33, "Comma"},
                        {Scan::Slash, 0x35, "Slash"},
                        {Scan::A, 0x1E, "A"},
                        {Scan::Keypad5, 0x4C, "Keypad5"},
                        {Scan::FullStop, 0x34, "FullStop"},
                        {Scan::G, 0x22, "G"},
                        {Scan::D, 0x20, "D"},
                        {Scan::F, 0x21, "F"},
                        {Scan::P, 0x19, "P"}};
  for (const Named& k : keys) {
    EXPECT_EQ(Make(k.key), k.code) << k.name;
    // A break code is the make code with bit 7 set: Up is 0x48 when pressed and 0xC8 when
    // released.
    EXPECT_EQ(Break(k.key), k.code | 0x80) << k.name;
  }
  EXPECT_EQ(kBreakBit, 0x80);
  EXPECT_EQ(kExtendedPrefix, 0xE0);
}

// ---------------------------------------------------------------- kbISR

// Entries of the key table that no key of the game has: the prefixes' own entries and the last.
constexpr uint8_t kEntryOfE0 = 0x60;
constexpr uint8_t kEntryOfE1 = 0x61;
constexpr uint8_t kLastEntry = 0x7F;
constexpr uint8_t kBeyondAnyByte = 128;  // no byte's code reaches it

// One run of kbISR: the entries in before are set, bytes are sent in order, and then exactly the
// entries in after must be true. List after in ascending order, because the test collects it by
// walking the table upwards.
struct KbCase {
  const char* name;
  std::vector<uint8_t> before;  // entries true before
  std::vector<uint8_t> bytes;
  std::vector<uint8_t> after;  // entries true after
  bool abort;
};
// GoogleTest finds this overload by argument-dependent lookup and prints the name in place of the
// struct's raw bytes.
void PrintTo(const KbCase& c, std::ostream* os) { *os << c.name; }

class KbIsr : public ::testing::TestWithParam<KbCase> {};

TEST_P(KbIsr, KeepsTheTable) {
  HeadlessPlatform p;
  Game g(p);
  for (uint8_t k : GetParam().before) g.KeyState[k] = true;
  for (uint8_t b : GetParam().bytes) kbISR(g, b);
  std::vector<uint8_t> down;
  // The walk includes entry 128, so a stray write just past the codes 1 to 127 shows up as a
  // difference.
  for (int k = 0; k <= kBeyondAnyByte; ++k) {
    if (g.KeyState[k]) down.push_back(static_cast<uint8_t>(k));
  }
  EXPECT_EQ(down, GetParam().after);
  EXPECT_EQ(g.AbortFlag.load(), GetParam().abort);
  // Only KeyState may change here; OldKeys is filled by ProcessKeys when a frame copies the table.
  EXPECT_EQ(g.OldKeys, KeyTable{});
}

// EscAmongKeys sends Up, Esc, Space but expects Esc, Space, Up, the order of their codes 0x01,
// 0x39, 0x48. In the grey key cases 0xE0 only clears entry 0x60, and the next byte then acts as a
// plain key, so grey Left shares its entry with Keypad4. The bytes 0x00 and 0x80 are the make and
// break of code 0, which has no key, and neither may alter the table.
INSTANTIATE_TEST_SUITE_P(
    Table, KbIsr,
    ::testing::Values(
        KbCase{"Make", {}, {Make(Scan::Up)}, {Make(Scan::Up)}, false},
        KbCase{"MakeBreak", {}, {Make(Scan::Up), Break(Scan::Up)}, {}, false},
        KbCase{"BreakOfAKeyNotDown", {Make(Scan::A)}, {Break(Scan::Up)}, {Make(Scan::A)}, false},
        KbCase{"EscMake", {}, {Make(Scan::Esc)}, {Make(Scan::Esc)}, true},
        KbCase{"EscBreakOnly", {}, {Break(Scan::Esc)}, {}, false},
        KbCase{"EscReleaseKeepsAbort", {}, {Make(Scan::Esc), Break(Scan::Esc)}, {}, true},
        KbCase{"EscAmongKeys",
               {},
               {Make(Scan::Up), Make(Scan::Esc), Make(Scan::Space)},
               {Make(Scan::Esc), Make(Scan::Space), Make(Scan::Up)},
               true},
        // A prefix byte reads as the break of its low seven bits.
        KbCase{"PrefixE0ClearsEntry96", {kEntryOfE0}, {kExtendedPrefix}, {}, false},
        KbCase{"PrefixE1ClearsEntry97", {kEntryOfE1}, {0xE1}, {}, false},
        KbCase{"GreyLeftIsKeypad4",
               {},
               {kExtendedPrefix, Make(Scan::Left)},
               {Make(Scan::Keypad4)},
               false},
        KbCase{"GreyLeftReleased",
               {Make(Scan::Keypad4)},
               {kExtendedPrefix, Break(Scan::Left)},
               {},
               false},
        KbCase{"ZeroWritesNothing",
               {Make(Scan::Digit4), kBeyondAnyByte},
               {0x00},
               {Make(Scan::Digit4), kBeyondAnyByte},
               false},
        KbCase{"OverrunWritesNothing", {Make(Scan::Digit4)}, {0x80}, {Make(Scan::Digit4)}, false},
        KbCase{"Code127", {}, {kLastEntry}, {kLastEntry}, false},
        KbCase{"Break127", {kLastEntry}, {kLastEntry | kBreakBit}, {}, false}),
    [](const auto& info) { return info.param.name; });

TEST(KbIsr, EveryByteLeavesEntries0And128Alone) {
  HeadlessPlatform p;
  Game g(p);
  // Entry 128 starts true so that a write of false to it would be noticed; entry 0 starts false,
  // so there a write of true would show.
  g.KeyState[kBeyondAnyByte] = true;
  for (int b = 0; b < 256; ++b) kbISR(g, static_cast<uint8_t>(b));
  EXPECT_FALSE(g.KeyState[0]);
  EXPECT_TRUE(g.KeyState[kBeyondAnyByte]);
  for (int k = 1; k < 128; ++k) EXPECT_FALSE(g.KeyState[k]) << k;  // each make, then its break
  // Byte 0x01, the make of Esc, raised the flag on the way, and its break 0x81 did not lower it.
  EXPECT_TRUE(g.AbortFlag);
}

TEST(Handlers, KeysAndTicksArriveThroughThePlatformOnlyWhileInstalled) {
  HeadlessPlatform p;
  Game g(p);
  // With no handler installed, neither the key nor a second of ticks reaches the game.
  p.SendKey(Make(Scan::Up));
  p.Delay(1000);
  EXPECT_FALSE(g.KeyState[Make(Scan::Up)]);
  EXPECT_EQ(g.Counter, 0);
  InstallHandlers(g);
  EXPECT_TRUE(p.KeyboardInstalled());
  EXPECT_TRUE(p.TimerInstalled());
  p.SendKey(Make(Scan::Up));
  EXPECT_TRUE(g.KeyState[Make(Scan::Up)]);
  p.Delay(1000);
  EXPECT_EQ(g.Counter, 18);  // 1000 ms: 18.2 ticks
  RemoveKeyboardHandler(g);
  RemoveTimerHandler(g);
  EXPECT_FALSE(p.KeyboardInstalled());
  EXPECT_FALSE(p.TimerInstalled());
  // The break no longer reaches kbISR, so Up stays down in the table although the key was
  // released, and Counter stops at 18.
  p.SendKey(Break(Scan::Up));
  p.Delay(1000);
  EXPECT_TRUE(g.KeyState[Make(Scan::Up)]);
  EXPECT_EQ(g.Counter, 18);
}

// ---------------------------------------------------------------- ProcessKeys

class Keys : public ::testing::Test {
 protected:
  // The ground tables exist during play; some key actions read them.
  void SetUp() override { AllocHeightTable(g); }
  // GoogleTest runs TearDown even when a fatal assertion ends the test body early, so the tables
  // from SetUp are released then too.
  void TearDown() override { FreeHeightTable(g); }
  // The bytes reach the key table as the keyboard would send them.
  void Send(std::initializer_list<uint8_t> bytes) {
    for (uint8_t b : bytes) kbISR(g, b);
  }
  // Sends makes only, so the keys stay held until Send delivers their breaks. Pressing a held key
  // again acts as a typematic repeat.
  void Press(std::initializer_list<Scan> keys) {
    for (Scan k : keys) kbISR(g, Make(k));
  }
  // Builds a whole expected table, so that a comparison also catches entries that should not be
  // set.
  static KeyTable Down(std::initializer_list<Scan> keys) {
    KeyTable t{};
    for (Scan k : keys) t[Make(k)] = true;
    return t;
  }
  // The platform must be declared before the game: members are constructed in declaration order,
  // and g is built from p.
  HeadlessPlatform p;
  Game g{p};
};

// The keys stay held over two frames; frame1 and frame2 are the engine speeds after each, and
// stateAfter is checked after the second.
struct ThrustCase {
  const char* name;
  std::vector<Scan> keys;
  int32_t start;
  tControlState state;
  int32_t frame1, frame2;
  tControlState stateAfter;
};
void PrintTo(const ThrustCase& c, std::ostream* os) { *os << c.name; }

// WithParamInterface adds the parameter without a second Test base, since Keys already derives
// from Test.
class ThrustKeys : public Keys, public ::testing::WithParamInterface<ThrustCase> {};

TEST_P(ThrustKeys, InTableOrder) {
  const ThrustCase& c = GetParam();
  g.Drom.EngineSpeed = c.start;
  g.Drom.ControlState = c.state;
  for (Scan k : c.keys) kbISR(g, Make(k));
  ProcessKeys(g);
  EXPECT_EQ(g.Drom.EngineSpeed, c.frame1);
  ProcessKeys(g);
  EXPECT_EQ(g.Drom.EngineSpeed, c.frame2);
  EXPECT_EQ(g.Drom.ControlState, c.stateAfter);
}

constexpr auto kCtl = tControlState::Control;
constexpr auto kLanded = tControlState::Landed;

// A key moves the speed by 50 and the result is held within 50 to 700 at once, so the order of the
// keys shows at the limits. At 700, Up is stopped at 700 and Down then gives 650, while Z gives
// 650 and X brings back 700. So Up acts before Down, but Z, which lowers the speed, acts before X.
// A landed aircraft changes to Control even on Down at 50, where the speed itself cannot drop.
INSTANTIATE_TEST_SUITE_P(
    Table, ThrustKeys,
    ::testing::Values(
        ThrustCase{"UpDownAt700", {Scan::Up, Scan::Down}, 700, kCtl, 650, 650, kCtl},
        ThrustCase{"UpDownAt50", {Scan::Up, Scan::Down}, 50, kCtl, 50, 50, kCtl},
        ThrustCase{"ZXAt700", {Scan::Z, Scan::X}, 700, kCtl, 700, 700, kCtl},
        ThrustCase{"ZXAt50", {Scan::Z, Scan::X}, 50, kCtl, 100, 100, kCtl},
        ThrustCase{"UpXAt650", {Scan::Up, Scan::X}, 650, kCtl, 700, 700, kCtl},
        ThrustCase{"DownZAt120", {Scan::Down, Scan::Z}, 120, kCtl, 50, 50, kCtl},
        ThrustCase{
            "AllFourAt700", {Scan::Up, Scan::Down, Scan::Z, Scan::X}, 700, kCtl, 650, 650, kCtl},
        ThrustCase{"UpAt680", {Scan::Up}, 680, kCtl, 700, 700, kCtl},
        ThrustCase{"XAt100", {Scan::X}, 100, kCtl, 150, 200, kCtl},
        ThrustCase{"DownAt60", {Scan::Down}, 60, kCtl, 50, 50, kCtl},
        ThrustCase{"LandedTakesOffOnDown", {Scan::Down}, 50, kLanded, 50, 50, kCtl},
        ThrustCase{"LandedTakesOffOnUp", {Scan::Up}, 50, kLanded, 100, 150, kCtl},
        ThrustCase{"LandedStaysWithoutThrust", {}, 50, kLanded, 50, 50, kLanded},
        ThrustCase{
            "UnboundKeysDoNothing", {Scan::Digit1, Scan::Q, Scan::F1}, 300, kCtl, 300, 300, kCtl}),
    [](const auto& info) { return info.param.name; });

TEST_F(Keys, PressAndReleaseBetweenFramesIsNeverSeen) {
  g.Drom.EngineSpeed = 300;
  // ProcessKeys reads the table as it stands, not a queue of events, so a make followed by its
  // break leaves nothing to see.
  Send({Make(Scan::Up), Break(Scan::Up), Make(Scan::X), Break(Scan::X)});
  ProcessKeys(g);
  EXPECT_EQ(g.Drom.EngineSpeed, 300);
}

TEST_F(Keys, OldKeysIsCopiedBeforePIsConsumed) {
  // Keys without an action and an entry that belongs to no key are held too, to show that the copy
  // takes the whole table.
  Press({Scan::Digit1, Scan::Q, Scan::B, Scan::FullStop, Scan::Keypad5, Scan::D, Scan::P});
  Send({kLastEntry});
  ProcessKeys(g);
  KeyTable expected =
      Down({Scan::Digit1, Scan::Q, Scan::B, Scan::FullStop, Scan::Keypad5, Scan::D, Scan::P});
  expected[kLastEntry] = true;
  EXPECT_EQ(g.OldKeys, expected);  // P included: it is cleared after the copy
  expected[Make(Scan::P)] = false;
  EXPECT_EQ(g.KeyState, expected);
  Send({Break(Scan::Digit1), Break(Scan::B)});
  ProcessKeys(g);
  expected[Make(Scan::Digit1)] = expected[Make(Scan::B)] = false;
  // The second copy replaces the first: P, cleared in the previous frame, and the two released
  // keys are gone from it.
  EXPECT_EQ(g.OldKeys, expected);
}

TEST_F(Keys, PIsConsumedEveryFrame) {
  // This p is the table entry of the P key and hides the fixture's platform of the same name.
  const uint8_t p = Make(Scan::P);
  Press({Scan::P});
  ProcessKeys(g);
  EXPECT_FALSE(g.KeyState[p]);
  // After a frame, only OldKeys still tells that P was down for it.
  EXPECT_TRUE(g.OldKeys[p]);
  ProcessKeys(g);  // no repeat came: P is up for this frame
  EXPECT_FALSE(g.KeyState[p]);
  EXPECT_FALSE(g.OldKeys[p]);
  Press({Scan::P});  // a typematic repeat acts again
  ProcessKeys(g);
  EXPECT_TRUE(g.OldKeys[p]);
  EXPECT_FALSE(g.KeyState[p]);
}

TEST_F(Keys, GRaisesTheAircraftOnePixelPerFrame) {
  g.Drom.Mapy = 10000;
  // Speeds other than zero, so that a change to them by G would show.
  g.Drom.YSpeed = 37;
  g.Drom.XSpeed = -12;
  Press({Scan::G});
  // Mapy counts hundredths of a pixel and grows downwards, so one pixel up takes 100 off.
  for (int32_t want : {9900, 9800, 9700}) {
    ProcessKeys(g);
    EXPECT_EQ(g.Drom.Mapy, want);
  }
  EXPECT_EQ(g.Drom.YSpeed, 37);
  EXPECT_EQ(g.Drom.XSpeed, -12);
  Send({Break(Scan::G)});
  ProcessKeys(g);
  EXPECT_EQ(g.Drom.Mapy, 9700);
}

TEST_F(Keys, AMakesEveryUsedBuildingPetrol) {
  g.UsedBuildings = 20;
  // The kinds cycle through the values 0 to 5, so the entries past UsedBuildings hold a mix that
  // an overrun would visibly flatten to Petrol.
  for (int i = 1; i <= MAXBUILDING; ++i) g.Building[i].Kind = static_cast<tBuildingKind>(i % 6);
  Press({Scan::A});
  ProcessKeys(g);
  for (int i = 1; i <= 20; ++i) EXPECT_EQ(g.Building[i].Kind, tBuildingKind::Petrol) << i;
  for (int i = 21; i <= MAXBUILDING; ++i) {
    EXPECT_EQ(g.Building[i].Kind, static_cast<tBuildingKind>(i % 6)) << i;
  }
}

TEST_F(Keys, AWithNoBuildingsChangesNothing) {
  // UsedBuildings is left as a new Game has it, so even entry 1 must keep its kind.
  g.Building[1].Kind = tBuildingKind::Tank;
  Press({Scan::A});
  ProcessKeys(g);
  EXPECT_EQ(g.Building[1].Kind, tBuildingKind::Tank);
}

// MapX and mapy are in hundredths of a pixel, screeny in whole pixels. The ground is a row counted
// from the top, so a smaller value means higher ground.
struct FCase {
  const char* name;
  int32_t mapX;
  int column;  // -1: out of the world
  uint8_t ground;
  int32_t mapy;
  int16_t screeny;
};
void PrintTo(const FCase& c, std::ostream* os) { *os << c.name; }

class FKey : public Keys, public ::testing::WithParamInterface<FCase> {};

// The column is MapX / 100 and the new height is the ground there less 80 pixels. For MapX 108000
// that is column 1080 with ground 150, so Screeny becomes 70 and Mapy 7000.
TEST_P(FKey, PutsTheAircraft80PixelsAboveTheGround) {
  const FCase& c = GetParam();
  // The other columns would give a Mapy of 4000, which no case expects, so reading a wrong column
  // fails.
  std::memset(g.HeightTable, 120, WORLDWIDTH);
  if (c.column >= 0) g.HeightTable[c.column] = c.ground;
  g.Drom.MapX = c.mapX;
  // Neither starting value is the result of a case, so a field that F left unwritten would be
  // caught.
  g.Drom.Mapy = 4321;
  g.Drom.Screeny = 43;
  Press({Scan::F});
  if (c.column < 0) {
    try {
      ProcessKeys(g);
      FAIL() << "column outside the world accepted";
    } catch (const RunError& e) {
      EXPECT_EQ(e.code(), kRangeCheck);
    }
    return;
  }
  ProcessKeys(g);
  EXPECT_EQ(g.Drom.Mapy, c.mapy);
  EXPECT_EQ(g.Drom.Screeny, c.screeny);
}

// The division drops the fraction toward zero: -50 still gives column 0 and 259899 the last
// column, 2598, while -150 gives -1 and 259900 gives 2599, both outside. High ground may put the
// aircraft above the top of the map: ground 30 gives -50 pixels.
INSTANTIATE_TEST_SUITE_P(Table, FKey,
                         ::testing::Values(FCase{"Column1080", 108000, 1080, 150, 7000, 70},
                                           FCase{"TruncatesTowardZero", -50, 0, 100, 2000, 20},
                                           FCase{"LastColumn", 259899, 2598, 30, -5000, -50},
                                           FCase{"GroundAtTheTop", 199, 1, 0, -8000, -80},
                                           FCase{"LeftOfTheWorld", -150, -1, 0, 0, 0},
                                           FCase{"RightOfTheWorld", 259900, -1, 0, 0, 0}),
                         [](const auto& info) { return info.param.name; });

// MapX 1000 selects column 10, where ground 180 gives (180 - 80) * 100 = 10000. If G acted after
// F, it would take off another 100 and leave 9900.
TEST_F(Keys, FComesAfterG) {
  g.HeightTable[10] = 180;
  g.Drom.MapX = 1000;
  g.Drom.Mapy = 500;
  Press({Scan::G, Scan::F});
  ProcessKeys(g);
  EXPECT_EQ(g.Drom.Mapy, 10000);
}

}  // namespace
}  // namespace qav
