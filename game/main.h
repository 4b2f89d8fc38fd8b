// The game-wide state, start-up, the frame loop, shut-down and the input handlers.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string>

#include "aircraft.h"
#include "buildings.h"
#include "platform.h"
#include "projectiles.h"
#include "types.h"
#include "vga.h"

namespace qav {

struct tScreen {
  int16_t Left = 0;
  int16_t Top = 0;
  int16_t Width = 0;
  int16_t Height = 0;
  tScenario Scenario = tScenario::Day;
  // Column 0 and row 0 count as outside.
  bool OnScreen(int16_t screenX, int16_t screenY) const {
    return screenX > 0 && screenX <= Width - 1 && screenY > 0 && screenY <= Height - 1;
  }
  // A picture is drawn whole or not at all: both its corners, the lower one a pixel past it,
  // must be inside.
  bool HoldsPicture(int16_t x, int16_t y, int16_t width, int16_t height) const {
    return OnScreen(x, y) &&
           OnScreen(static_cast<int16_t>(x + width), static_cast<int16_t>(y + height));
  }
};

struct tGameLevel {
  int16_t LevelNum = 0;
  std::string LevelName;
  int32_t SafeHeight = 0;
  uint8_t Shooters = 0;  // bit k for the building kind of ordinal k
  bool Shoots(tBuildingKind k) const { return (Shooters >> static_cast<int>(k)) & 1; }
};

using KeyTable = std::array<bool, 129>;  // indexed 1..128 by scan code

// Sees each frame of the loop; the headless runner feeds keys and writes traces through it.
class FrameObserver {
 public:
  virtual ~FrameObserver() = default;
  // Just before the frame's ProcessKeys.
  virtual void FrameStart(Game& g, uint32_t frame) = 0;
  // After the frame's drawing has been shown, before its wait.
  virtual void FrameShown(Game& g, uint32_t frame) = 0;
};

// The whole game: one value holds every piece of state, so a test can make a fresh game.
struct Game {
  explicit Game(Platform& platform) : plat(platform) {
    VidAddress = {platform.ScreenMemory(), VIDEOMEMSIZE};  // the screen, from program start
  }
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  Platform& plat;
  FrameObserver* observer = nullptr;
  // The day look (the desktop's --day): the world drawn by day under a day sky. Off, the game
  // is the night it always was.
  bool daylight = false;
  // The landscape file the world is loaded from; a replay may play over another one, and the
  // player may name one (QAV9J --land). Its messages name it as landscapeName, when that is set.
  std::string landscapeFile = "nqav2.ln2";
  std::string landscapeName;

  tScreen Screen;
  tGameLevel GameLevel;
  std::atomic<bool> AbortFlag{false};
  std::atomic<int32_t> Counter{0};
  int16_t UsedBuildings = 0;
  std::array<tBullet, MAXBULLET + 1> Bullet{};        // 1..MAXBULLET
  std::array<tBomb, MAXBOMB + 1> Bomb{};              // 1..MAXBOMB
  std::array<tBuilding, MAXBUILDING + 1> Building{};  // 1..MAXBUILDING
  tDrom Drom;
  uint32_t RandSeed = 0;

  // Video.
  int16_t ScreenWidth = 0;
  int16_t ScreenHeight = 0;
  DrawTarget VidAddress;
  uint8_t* VPage = nullptr;

  // Landscape.
  std::array<uint8_t*, WORLDHEIGHT> Strip{};
  uint8_t* HeightTable = nullptr;
  uint8_t* WaterTable = nullptr;

  // Pictures.
  tBuildingPics BuildingPics{};
  std::array<PicHandle, BOMBANGLES + 1> BombPics{};  // 1..32

  // Input.
  KeyTable KeyState{};
  KeyTable OldKeys{};
  bool kbInstalled = false;   // stands for the saved keyboard vector
  bool timInstalled = false;  // stands for the saved timer vector

  // Diagnostics, not game state: how often the beep has sounded, frames run.
  uint32_t BopCount = 0;
  uint32_t FrameCount = 0;

  // One draw with range n from the game's generator.
  uint16_t Random(uint16_t n) {
    RandSeed = RandSeed * 134775813u + 1u;
    return static_cast<uint16_t>((static_cast<uint64_t>(RandSeed) * n) >> 32);
  }
};

// Every file the game reads, all from the current folder.
inline constexpr const char* kDataFiles[] = {
    "dead1.pic",  "tdead1.pic", "fact4.pic",  "petrol3.pic", "tank5.pic", "hangar2.pic",
    "bomb32.pic", "rqav32.pic", "Lqav32.pic", "qav.pal",     "nqav2.ln2"};

// The worlds of our own beside the data folder's nqav2.ln2, each NAME.ln2 in the data folder
// (QAV9J --land=NAME).
inline constexpr const char* kWorlds[] = {"islands", "mountains", "canyon"};

// The program: Init, Exec, Done. Returns the exit code; every fatal exit unwinds to it as an
// exception and ends here, the one place that reports it: CrashBomb's code (its message already
// printed), a stop before play (0), a run-time error's own number, memory refused (203), and 1
// for any other failure of the machine, said on standard error and in the message box.
int RunGame(Game& g);
void Init(Game& g);
void Exec(Game& g);
// Exec in its pieces, for a driver that plays frame by frame (a replay that can go back):
// the start of play, then one turn of the loop each (the frame, shown, and its wait) while
// AbortFlag is false. FrameCount counts the turns.
void BeginPlay(Game& g);
void LoopFrame(Game& g);
// One frame of play without its wait: keys, motion, the world's ends, drawing, showing.
void PlayFrame(Game& g);
void Done(Game& g);
[[noreturn]] void CrashBomb(Game& g, const std::string& message);

// The seed: from the time of day, then from the command line when it holds one argument.
uint32_t ClockSeed(const TimeOfDay& t);
uint32_t SeedFromArgs(const std::vector<std::string>& args, uint32_t clockSeed);

void kbISR(Game& g, uint8_t byte);
void timISR(Game& g);
void ProcessKeys(Game& g);
void InstallHandlers(Game& g);
void RemoveKeyboardHandler(Game& g);
void RemoveTimerHandler(Game& g);

}  // namespace qav
