/*
 * Runs the game from start-up to exit code: RunGame calls Init, Exec and Done in turn and ends in
 * a catch block when one of them throws. Init loads everything first and installs the input
 * handlers last. From then on kbISR and timISR write KeyState, AbortFlag and Counter in the shared
 * Game, and each turn of the loop reads the keys, moves things, and draws and shows the frame.
 * AbortFlag is tested between turns, so a frame under way is finished after Escape.
 */
#include "main.h"

#include <cstdlib>
#include <new>

#include "aircraft.h"
#include "buildings.h"
#include "fault_hook.h"
#include "landscape.h"
#include "pictures.h"
#include "runerror.h"
#include "scancodes.h"
#include "tokgen.h"
#include "vga.h"

namespace qav {

// Packs the time into two 16-bit halves, with the fast-changing part on top. At 13:05:30.50 low is
// 5 + 256 * 13 = 0x0D05 and high is 50 + 256 * 30 = 0x1E32, so the seed is 0x1E320D05.
uint32_t ClockSeed(const TimeOfDay& t) {
  uint32_t low = static_cast<uint16_t>(t.minutes + 256u * t.hours);
  uint32_t high = static_cast<uint16_t>(t.hundredths + 256u * t.seconds);
  return low | (high << 16);
}

uint32_t SeedFromArgs(const std::vector<std::string>& args, uint32_t clockSeed) {
  if (args.size() != 1) return clockSeed;
  if (args[0] == "-1") return 1234;
  // Going through int32_t lets a negative number wrap: -2 becomes seed 4294967294.
  return static_cast<uint32_t>(static_cast<int32_t>(FVal(args[0])));
}

void kbISR(Game& g, uint8_t byte) {
  // The whole byte is compared, so pressing Escape stops the game but releasing it does not.
  if (byte == Make(Scan::Esc)) g.AbortFlag = true;
  const uint8_t code = byte & ~kBreakBit;
  // 0x00 and 0x80 (keyboard overrun) have no entry in the table and are dropped.
  if (code == 0) return;
  // Press and release share the entry of the low seven bits. No prefix is remembered, so keys with
  // the same code, such as Enter and NumpadEnter, share one too.
  g.KeyState[code] = (byte & kBreakBit) == 0;
}

void timISR(Game& g) { g.Counter.fetch_add(1); }

// Each flag is set only after its install has returned, so if the second install throws, clean-up
// removes just the first.
void InstallHandlers(Game& g) {
  g.plat.InstallKeyboard([&g](uint8_t byte) { kbISR(g, byte); });
  g.kbInstalled = true;
  g.plat.InstallTimer([&g]() { timISR(g); });
  g.timInstalled = true;
}

// The flag makes a second call do nothing, so Done, CrashBomb and the catch blocks of RunGame can
// each call it.
void RemoveKeyboardHandler(Game& g) {
  if (!g.kbInstalled) return;
  g.plat.RemoveKeyboard();
  g.kbInstalled = false;
}

void RemoveTimerHandler(Game& g) {
  if (!g.timInstalled) return;
  g.plat.RemoveTimer();
  g.timInstalled = false;
}

void ProcessKeys(Game& g) {
  auto held = [&](Scan key) { return g.KeyState[Make(key)]; };
  // True only in the first frame of a press, since OldKeys holds the keys as the previous frame
  // saw them. Holding B for five frames drops one bomb, while holding Space calls Shoot five
  // times.
  auto fresh = [&](Scan key) { return g.KeyState[Make(key)] && !g.OldKeys[Make(key)]; };
  tDrom& d = g.Drom;

  // In this order; several actions may run in one frame.
  if (held(Scan::Left)) d.GoLeft();
  if (held(Scan::Home)) {
    d.GoLeft();
    d.GoLeft();
  }
  if (held(Scan::PageUp)) {
    d.GoRight();
    d.GoRight();
  }
  if (held(Scan::Right)) d.GoRight();
  if (held(Scan::Up)) d.Thrust(THRUSTPOWER);
  if (held(Scan::Down)) d.Thrust(-THRUSTPOWER);
  if (held(Scan::Z)) d.Thrust(-THRUSTPOWER);
  if (held(Scan::X)) d.Thrust(THRUSTPOWER);
  if (held(Scan::C) || held(Scan::Space)) d.Shoot(g);
  if (fresh(Scan::B)) d.DropBomb(g);
  // Comma lifts the nose and slash drops it, whichever way the aircraft faces.
  if (held(Scan::Comma)) d.Direction == RLDIR::Right ? d.GoLeft() : d.GoRight();
  if (held(Scan::Slash)) d.Direction == RLDIR::Right ? d.GoRight() : d.GoLeft();
  if (held(Scan::A)) {
    for (int i = 1; i <= g.UsedBuildings; ++i) g.Building[i].Kind = tBuildingKind::Petrol;
  }
  if (fresh(Scan::Keypad5)) d.Flip();
  if (fresh(Scan::FullStop)) d.Flip();
  if (held(Scan::G)) d.Mapy -= 100;
  if (fresh(Scan::D)) d.Respawn(g, kRespawnMapX);
  if (held(Scan::F)) {
    // MapX and Mapy are in hundredths of a pixel, and rows count downwards. Over ground at row 150
    // this gives Mapy (150 - 80) * 100 = 7000 and Screeny 70, which is 80 rows above the ground.
    d.Mapy = (static_cast<int32_t>(HeightAt(g, d.MapX / 100)) - 80) * 100;
    d.Screeny = static_cast<int16_t>(d.Mapy / 100);
  }
  // The copy comes before P: P acts on every make code, repeats included, and is consumed.
  g.OldKeys = g.KeyState;
  if (held(Scan::P)) {
    g.KeyState[Make(Scan::P)] = false;
    d.CalcTilt();
  }
}

namespace {

std::string FreeMemoryText(Game& g) { return std::to_string(g.plat.heap().FreeBytes()); }

void DrawAircraft(Game& g) {
  tDrom& d = g.Drom;
  PicHandle pic = d.Direction == RLDIR::Right ? d.RPic[d.Angle] : d.LPic[d.Angle];
  ShowImageRLE(g, pic, d.Width, d.Height, d.ScreenX, d.Screeny);
}

}  // namespace

void Init(Game& g) {
  Platform& p = g.plat;
  p.Write("Free memory now: " + FreeMemoryText(g) + ".\n");
  AllocHeightTable(g);
  AllocPage(g, g.VPage);
  p.Write("Memory alloced...\n");
  LoadBuildPics(g);
  p.Write("Building pictures loaded...\n");
  LoadBombPics(g);
  p.Write("Plane pictures loaded...\n");
  // LoadLandscape scales its preview by this width, so it must be set before the landscape is
  // loaded.
  g.Screen.Width = 320;
  g.Screen.Height = 200;
  for (int i = 1; i <= MAXBULLET; ++i) g.Bullet[i].Init();
  p.Write("Bullets, ");
  for (int i = 1; i <= MAXBOMB; ++i) g.Bomb[i].Init();
  p.Write("bombs, ");
  InitBuildings(g);
  p.Write(" buildings initialised.\n");

  std::string discard;
  p.ReadLine(discard);  // the end of input counts as Enter

  InitVideo(g);
  LoadPal(g, "qav.pal");
  if (g.daylight) SetDaySky(g);
  AllocStrips(g);
  ClearStrips(g);
  // Must come before LoadLandscape, which picks the night or day drawing by it and adds stars only
  // at night.
  g.Screen.Scenario = g.daylight ? tScenario::Day : tScenario::Night;
  LoadLandscape(g, g.landscapeFile, g.landscapeName);
  // Repeated now that HeightTable holds the loaded ground; at the first call it still held the
  // filler row 199.
  InitBuildings(g);
  g.GameLevel.Shooters = (1u << static_cast<int>(tBuildingKind::Hangar)) |
                         (1u << static_cast<int>(tBuildingKind::Tank));
  g.GameLevel.SafeHeight = 7000;
  g.Drom.Init(g);
  // Seeded after the landscape is drawn, so the seed changes play but not the ground's texture or
  // the stars.
  g.RandSeed = ClockSeed(p.Now());
  g.RandSeed = SeedFromArgs(p.Args(), g.RandSeed);
  InstallHandlers(g);
}

void PlayFrame(Game& g) {
  tDrom& d = g.Drom;
  ProcessKeys(g);
  d.MoveDrom(g);
  MoveTank(g);
  for (int i = 1; i <= MAXBULLET; ++i) g.Bullet[i].Move(g);
  for (int i = 1; i <= MAXBOMB; ++i) g.Bomb[i].Move(g);
  // Read once, so the shooting and drawing loops cover the same buildings.
  const int16_t used = g.UsedBuildings;
  for (int i = 1; i <= used; ++i) g.Building[i].ShootPlayer(g);

  // The world's ends turn the aircraft back; the window never leaves the world.
  if (g.Screen.Left <= 0) {
    // Taking abs instead of flipping the sign keeps an aircraft already flying right on its way if
    // the window is still at 0 in the next frame.
    d.XSpeed = std::abs(d.XSpeed);
    d.Direction = RLDIR::Right;
    d.MapX += d.XSpeed;
    d.Angle = 0;
    g.Screen.Left = 0;
  }
  // The last window position that still fits: 2599 - 320 = 2279 for a screen 320 wide.
  const int16_t rightmost = WORLDWIDTH - g.ScreenWidth;
  if (g.Screen.Left >= rightmost) {
    d.XSpeed = -std::abs(d.XSpeed);
    d.MapX += d.XSpeed;
    d.Direction = RLDIR::Left;
    d.Angle = 0;
    g.Screen.Left = rightmost;
  }
  Show1Page(g, g.Screen.Left);
  // The turns at the world's ends leave Angle at 0; it must be back in 1..DROMANGLES before
  // DrawAircraft uses it as a picture index.
  if (d.Angle < 1) d.Angle = 1;
  if (d.Angle > DROMANGLES) d.Angle = DROMANGLES;

  TargetPage(g);
  d.ShowTrails(g);
  for (int i = 1; i <= MAXBOMB; ++i) g.Bomb[i].Draw(g);
  DrawAircraft(g);
  for (int i = 1; i <= MAXBULLET; ++i) g.Bullet[i].Draw(g);
  for (int i = 1; i <= used; ++i) g.Building[i].Draw(g);
  ShowVPage(g);
  TargetScreen(g);
}

void BeginPlay(Game& g) {
  g.Screen.Left = 0;
  // Drops an Escape pressed between the installing of the handlers and the start of play.
  g.AbortFlag = false;
  g.FrameCount = 0;
}

void LoopFrame(Game& g) {
  const uint32_t frame = g.FrameCount;
  if (g.observer) g.observer->FrameStart(g, frame);
  PlayFrame(g);
#ifdef QAV_FAULT_HOOKS
  // Static, so the environment is read once, at the first frame. The throw comes after PlayFrame
  // but before FrameShown, so the observer sees that frame start and not end.
  static const std::optional<uint32_t> runErrorAt = FaultFrame("runtime");
  if (runErrorAt && frame == *runErrorAt)
    throw RunError(kRangeCheck, "the tests' fault hook in frame " + std::to_string(frame));
#endif
  if (g.observer) g.observer->FrameShown(g, frame);
  g.plat.Delay(30);
  // Advanced last, so after an exception FrameCount still names the frame that failed.
  g.FrameCount = frame + 1;
}

void Exec(Game& g) {
  BeginPlay(g);
  while (!g.AbortFlag) LoopFrame(g);
}

void Done(Game& g) {
  RemoveKeyboardHandler(g);
  FreePage(g, g.VPage);
  RemoveTimerHandler(g);
  FreeHeightTable(g);
  FreeStrips(g);
  g.Drom.FreePics(g);
  FreeBuildPics(g);
  FreeBombPics(g);
  g.plat.SetTextMode();
  // Once every block is released this matches the figure Init printed first; a smaller one means a
  // block is still held.
  g.plat.Write(FreeMemoryText(g) + "\n");
}

void CrashBomb(Game& g, const std::string& message) {
  // Only vectors that were saved are put back.
  RemoveKeyboardHandler(g);
  RemoveTimerHandler(g);
  g.plat.SetTextMode();
  const std::string line = "Program aborted: " + message;
  g.plat.Write(line + "\n");
  g.plat.FatalBox(line);
  // Unwinds to RunGame, which returns the 1 without reporting again.
  throw ProgramExit(1);
}

namespace {

int StopWithRunError(Game& g, const RunError& e) {
  // The handlers must not outlive the game they point at.
  RemoveKeyboardHandler(g);
  RemoveTimerHandler(g);
  const std::string line = RunErrorLine(e);
  g.plat.WriteError(line + "\n");
  g.plat.FatalBox(line);
  return e.code();
}

}  // namespace

int RunGame(Game& g) {
  // Done is skipped when Init or Exec throws; blocks still held then go with the Heap, which owns
  // them. bad_alloc is itself a std::exception, so its catch must stand before the general one or
  // refused memory would return 1 and not 203.
  try {
    Init(g);
    Exec(g);
    Done(g);
    return 0;
  } catch (const ProgramExit& e) {
    // A stop asked for before play: the handlers go with the game.
    RemoveKeyboardHandler(g);
    RemoveTimerHandler(g);
    return e.code();
  } catch (const RunError& e) {
    return StopWithRunError(g, e);
  } catch (const std::bad_alloc&) {
    // Memory refused anywhere is the heap's own error.
    return StopWithRunError(g, RunError(kHeapOverflow, "no memory"));
  } catch (const std::exception& e) {
    // The machine failed the game (its display, say): put it back and say why, once.
    RemoveKeyboardHandler(g);
    RemoveTimerHandler(g);
    g.plat.NoSound();
    g.plat.SetTextMode();
    const std::string line = std::string("QAV9J: ") + e.what();
    g.plat.WriteError(line + "\n");
    g.plat.FatalBox(line);
    return 1;
  }
}

}  // namespace qav
