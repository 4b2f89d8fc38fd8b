// SdlPlatform with SDL's offscreen video driver, software rendering and the dummy audio driver.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "platform_sdl.h"
#include "runerror.h"
#include "scancodes.h"

namespace qav {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

// The backend with the titles it showed when play paused and went on.
class WatchedSdlPlatform : public SdlPlatform {
 public:
  std::vector<std::string> pauseTitles;

 protected:
  void PauseShown(bool paused) override {
    SdlPlatform::PauseShown(paused);
    pauseTitles.push_back(SDL_GetWindowTitle(Window()));
  }
};

class SdlPlatformTest : public ::testing::Test {
 protected:
  SdlPlatformTest() {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_RENDER_DRIVER", "software", 1);
    setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 1);  // the window's own pixels, no GL behind them
    setenv("SDL_AUDIODRIVER", "dummy", 1);
  }

  // Opens the window and gives it the size w x h.
  void OpenAt(int w, int h) {
    if (!plat.Window()) plat.SetGraphicsMode();
    ASSERT_NE(plat.Window(), nullptr);
    SDL_SetWindowSize(plat.Window(), w, h);
  }

  // The window's pixels as 0xAARRGGBB, after showing the screen memory.
  std::vector<uint32_t> Shown(int& w, int& h) {
    plat.Present();
    std::vector<uint32_t> px;
    EXPECT_TRUE(plat.ReadShown(px, w, h)) << SDL_GetError();
    return px;
  }

  void Fill(uint8_t index) {
    std::fill(plat.ScreenMemory(), plat.ScreenMemory() + PAGESIZE, index);
  }

  // Installs a keyboard handler that records every byte.
  void RecordKeys() {
    plat.InstallKeyboard([this](uint8_t b) { keys.push_back(b); });
  }

  void PushKey(SDL_Scancode sc, bool down, bool repeat = false, Uint16 mod = KMOD_NONE) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.scancode = sc;
    e.key.keysym.mod = mod;
    e.key.windowID = SDL_GetWindowID(plat.Window());
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
  }

  WatchedSdlPlatform plat;
  std::vector<uint8_t> keys;
};

constexpr uint32_t kBlack = 0xFF000000u;

// How the picture reaches the window: through SDL's renderer (named in SDL_RENDER_DRIVER), or
// scaled by the platform into the window's own pixels (a renderer that draws in software).
enum class DrawPath { Renderer, OwnScaling };

std::string PathName(DrawPath p) { return p == DrawPath::Renderer ? "Renderer" : "OwnScaling"; }

void Choose(DrawPath p) {
  if (p == DrawPath::OwnScaling) unsetenv("SDL_RENDER_DRIVER");
}

class SdlDrawing : public SdlPlatformTest, public ::testing::WithParamInterface<DrawPath> {
 protected:
  void SetUp() override { Choose(GetParam()); }
};

INSTANTIATE_TEST_SUITE_P(Paths, SdlDrawing,
                         ::testing::Values(DrawPath::Renderer, DrawPath::OwnScaling),
                         [](const auto& info) { return PathName(info.param); });

TEST_P(SdlDrawing, TheChosenPathDraws) {
  OpenAt(640, 480);
  EXPECT_EQ(plat.Renderer() != nullptr, GetParam() == DrawPath::Renderer);
}

TEST_F(SdlPlatformTest, NoWindowBeforeGraphicsModeAndNoneAfterTextMode) {
  EXPECT_EQ(plat.Window(), nullptr);
  EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
  plat.Present();  // nothing to show yet: no window appears
  plat.Refresh();
  plat.Delay(1);
  EXPECT_EQ(plat.Window(), nullptr);

  plat.SetGraphicsMode();
  ASSERT_NE(plat.Window(), nullptr);
  EXPECT_STREQ(SDL_GetWindowTitle(plat.Window()), "QAV9J");
  EXPECT_NE(SDL_GetWindowFlags(plat.Window()) & SDL_WINDOW_RESIZABLE, 0u);
  int w = 0, h = 0;
  SDL_GetWindowSize(plat.Window(), &w, &h);
  EXPECT_EQ(w * 3, h * 4) << w << "x" << h;

  plat.SetTextMode();
  EXPECT_EQ(plat.Window(), nullptr);
  EXPECT_FALSE(plat.InGraphicsMode());
}

TEST_P(SdlDrawing, ColoursComeFromThePaletteScaledToEightBits) {
  OpenAt(640, 480);
  const struct {
    uint8_t index, r, g, b;
    uint32_t want;
  } cases[] = {{0, 0, 0, 0, 0xFF000000u},     {7, 63, 0, 0, 0xFFFF0000u},
               {15, 63, 63, 63, 0xFFFFFFFFu}, {95, 0, 32, 63, 0xFF0082FFu},
               {200, 16, 1, 62, 0xFF4104FBu}, {255, 21, 42, 0, 0xFF55AA00u}};
  for (const auto& c : cases) {
    plat.SetPaletteEntry(c.index, c.r, c.g, c.b);
    Fill(c.index);
    int w = 0, h = 0;
    auto px = Shown(w, h);
    ASSERT_EQ(w, 640);
    EXPECT_EQ(px[240 * 640 + 320], c.want) << "index " << int(c.index);
    EXPECT_EQ(px[0], c.want) << "index " << int(c.index);
    EXPECT_EQ(px[479 * 640 + 639], c.want) << "index " << int(c.index);
  }
}

TEST_P(SdlDrawing, OnlyTheFirst64000BytesAreShown) {
  OpenAt(640, 480);
  plat.SetPaletteEntry(1, 63, 63, 63);
  Fill(0);
  std::fill(plat.ScreenMemory() + PAGESIZE, plat.ScreenMemory() + VIDEOMEMSIZE, 1);
  int w = 0, h = 0;
  auto px = Shown(w, h);
  for (uint32_t p : px) ASSERT_EQ(p, kBlack);
}

struct PlacementCase {
  int winW, winH;
  SDL_Rect picture;  // where the 4:3 picture lands
};

void PrintTo(const PlacementCase& c, std::ostream* os) { *os << c.winW << "x" << c.winH; }

class SdlPlacement : public SdlPlatformTest,
                     public ::testing::WithParamInterface<std::tuple<PlacementCase, DrawPath>> {};

// The top-left quarter of the picture in one colour, the rest in another; black bars outside.
TEST_P(SdlPlacement, PictureIsLetterboxedAndUpright) {
  const PlacementCase& c = std::get<0>(GetParam());
  Choose(std::get<1>(GetParam()));
  OpenAt(c.winW, c.winH);
  plat.SetPaletteEntry(1, 63, 32, 0);  // orange
  plat.SetPaletteEntry(2, 0, 21, 63);  // blue
  const uint32_t orange = 0xFFFF8200u, blue = 0xFF0055FFu;
  uint8_t* s = plat.ScreenMemory();
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) s[y * 320 + x] = (x < 160 && y < 100) ? 1 : 2;

  int w = 0, h = 0;
  auto px = Shown(w, h);
  ASSERT_EQ(w, c.winW);
  ASSERT_EQ(h, c.winH);
  auto at = [&](int x, int y) { return px[static_cast<size_t>(y) * w + x]; };
  const SDL_Rect& r = c.picture;
  // Inside: the quarters, away from the blended border between them.
  EXPECT_EQ(at(r.x + r.w / 4, r.y + r.h / 4), orange);
  EXPECT_EQ(at(r.x + 1, r.y + 1), orange);
  EXPECT_EQ(at(r.x + 3 * r.w / 4, r.y + r.h / 4), blue);
  EXPECT_EQ(at(r.x + r.w / 4, r.y + 3 * r.h / 4), blue);
  EXPECT_EQ(at(r.x + r.w - 1, r.y + r.h - 1), blue);
  EXPECT_EQ(at(r.x + r.w - 1, r.y + r.h / 2), blue);
  EXPECT_EQ(at(r.x + r.w / 2, r.y + r.h - 1), blue);
  // The border between the quarters sits in the middle of the picture.
  EXPECT_EQ(at(r.x + r.w / 2 - 3, r.y + r.h / 4), orange);
  EXPECT_EQ(at(r.x + r.w / 2 + 3, r.y + r.h / 4), blue);
  EXPECT_EQ(at(r.x + r.w / 4, r.y + r.h / 2 - 3), orange);
  EXPECT_EQ(at(r.x + r.w / 4, r.y + r.h / 2 + 3), blue);
  // Crisp: across each edge between the quarters at most one pixel is a blend of the two.
  int blendedAcross = 0, blendedDown = 0;
  for (int x = r.x; x < r.x + r.w; ++x) {
    uint32_t p = at(x, r.y + r.h / 4);
    blendedAcross += p != orange && p != blue;
  }
  for (int y = r.y; y < r.y + r.h; ++y) {
    uint32_t p = at(r.x + r.w / 4, y);
    blendedDown += p != orange && p != blue;
  }
  EXPECT_LE(blendedAcross, 1);
  EXPECT_LE(blendedDown, 1);
  // Outside: black bars, right up to the picture's edge.
  if (r.x > 0) {
    EXPECT_EQ(at(r.x - 1, r.y + r.h / 4), kBlack);
    EXPECT_EQ(at(0, h / 2), kBlack);
    EXPECT_EQ(at(r.x + r.w, r.y + r.h / 2), kBlack);
    EXPECT_EQ(at(w - 1, h / 2), kBlack);
  }
  if (r.y > 0) {
    EXPECT_EQ(at(r.x + r.w / 4, r.y - 1), kBlack);
    EXPECT_EQ(at(w / 2, 0), kBlack);
    EXPECT_EQ(at(r.x + r.w / 2, r.y + r.h), kBlack);
    EXPECT_EQ(at(w / 2, h - 1), kBlack);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Windows, SdlPlacement,
    ::testing::Combine(::testing::Values(PlacementCase{800, 600, {0, 0, 800, 600}},
                                         PlacementCase{320, 240, {0, 0, 320, 240}},
                                         PlacementCase{1000, 600, {100, 0, 800, 600}},
                                         PlacementCase{640, 600, {0, 60, 640, 480}},
                                         PlacementCase{1280, 720, {160, 0, 960, 720}}),
                       ::testing::Values(DrawPath::Renderer, DrawPath::OwnScaling)),
    [](const auto& info) {
      const PlacementCase& c = std::get<0>(info.param);
      return std::to_string(c.winW) + "x" + std::to_string(c.winH) +
             PathName(std::get<1>(info.param));
    });

// Scaling of our own shows what the renderer's two passes show (an enlargement by a whole
// factor, then a linear pass to the window's size), give or take the rounding of a blend.
TEST(SdlScaling, OwnScalingShowsWhatTheRendererShows) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  const std::pair<int, int> sizes[] = {{640, 480}, {960, 720}, {1000, 600}, {1440, 1080}};
  for (const auto& [winW, winH] : sizes) {
    SCOPED_TRACE(std::to_string(winW) + "x" + std::to_string(winH));
    std::vector<uint32_t> shown[2];
    for (int path = 0; path < 2; ++path) {
      if (path == 0) {
        setenv("SDL_RENDER_DRIVER", "software", 1);
      } else {
        unsetenv("SDL_RENDER_DRIVER");
      }
      SdlPlatform plat;
      plat.SetGraphicsMode();
      ASSERT_EQ(plat.Renderer() != nullptr, path == 0);
      SDL_SetWindowSize(plat.Window(), winW, winH);
      for (int i = 0; i < 256; ++i)
        plat.SetPaletteEntry(static_cast<uint8_t>(i), i & 63, (i * 5) & 63, (255 - i) & 63);
      uint8_t* s = plat.ScreenMemory();
      uint32_t r = 12345;
      for (int i = 0; i < PAGESIZE; ++i) {
        r = r * 1103515245u + 12345u;
        s[i] = static_cast<uint8_t>(r >> 24);
      }
      plat.Present();
      int w = 0, h = 0;
      ASSERT_TRUE(plat.ReadShown(shown[path], w, h));
      ASSERT_EQ(w, winW);
      ASSERT_EQ(h, winH);
    }
    // SDL's software blend rounds its own way: a shade apart at most, a fraction on average.
    int worst = 0;
    uint64_t total = 0;
    for (size_t i = 0; i < shown[0].size(); ++i) {
      for (int shift = 0; shift < 32; shift += 8) {
        const int a = (shown[0][i] >> shift) & 255, b = (shown[1][i] >> shift) & 255;
        worst = std::max(worst, std::abs(a - b));
        total += static_cast<uint64_t>(std::abs(a - b));
      }
    }
    const double mean = static_cast<double>(total) / (4.0 * static_cast<double>(shown[0].size()));
    EXPECT_LE(worst, 12);
    EXPECT_LT(mean, 0.5);
  }
}

// What makes Refresh show the screen memory while loading goes on.
enum class RedrawDue { TimePassed, WindowUncovered };

class SdlRefresh : public SdlPlatformTest,
                   public ::testing::WithParamInterface<std::tuple<RedrawDue, DrawPath>> {};

TEST_P(SdlRefresh, ShowsTheChangedScreenWhenARedrawIsDue) {
  const RedrawDue due = std::get<0>(GetParam());
  Choose(std::get<1>(GetParam()));
  OpenAt(320, 240);
  plat.Delay(1);  // the resize is handled and drawn
  plat.SetPaletteEntry(1, 63, 63, 63);
  Fill(0);
  plat.Present();
  Fill(1);
  if (due == RedrawDue::TimePassed) {
    std::this_thread::sleep_for(milliseconds(20));
  } else {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_EXPOSED;
    e.window.windowID = SDL_GetWindowID(plat.Window());
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
  }
  plat.Refresh();
  std::vector<uint32_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(plat.ReadShown(px, w, h)) << SDL_GetError();
  EXPECT_EQ(px[0], 0xFFFFFFFFu);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SdlRefresh,
    ::testing::Combine(::testing::Values(RedrawDue::TimePassed, RedrawDue::WindowUncovered),
                       ::testing::Values(DrawPath::Renderer, DrawPath::OwnScaling)),
    [](const auto& info) {
      return std::string(std::get<0>(info.param) == RedrawDue::TimePassed ? "TimePassed"
                                                                          : "WindowUncovered") +
             PathName(std::get<1>(info.param));
    });

// What makes a frame draw the window again; anything else leaves the window as it is.
enum class Change { Nothing, OnePixel, LastShownByte, ByteBeyondThePicture, OneColour, Uncovered };

std::string ChangeName(Change c) {
  static const char* const names[] = {"Nothing",           "OnePixel",  "LastShownByte",
                                      "ByteBeyondPicture", "OneColour", "Uncovered"};
  return names[static_cast<int>(c)];
}

struct DrawCase {
  Change change;
  bool drawn;
};

class SdlUnchanged : public SdlPlatformTest,
                     public ::testing::WithParamInterface<std::tuple<DrawCase, DrawPath>> {};

TEST_P(SdlUnchanged, OnlyAChangedPictureIsDrawnAgain) {
  const DrawCase c = std::get<0>(GetParam());
  Choose(std::get<1>(GetParam()));
  OpenAt(640, 480);
  plat.Delay(1);  // the resize is handled and drawn
  Fill(3);
  plat.Present();
  const uint64_t before = plat.FramesDrawn();
  plat.Present();
  ASSERT_EQ(plat.FramesDrawn(), before) << "an unchanged frame was drawn";
  uint8_t* s = plat.ScreenMemory();
  switch (c.change) {
    case Change::Nothing: break;
    case Change::OnePixel: s[123 * 320 + 45] = 4; break;
    case Change::LastShownByte: s[PAGESIZE - 1] = 4; break;
    case Change::ByteBeyondThePicture: s[PAGESIZE] = 4; break;
    case Change::OneColour: plat.SetPaletteEntry(200, 1, 2, 3); break;
    case Change::Uncovered: {
      SDL_Event e{};
      e.type = SDL_WINDOWEVENT;
      e.window.event = SDL_WINDOWEVENT_EXPOSED;
      e.window.windowID = SDL_GetWindowID(plat.Window());
      ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
      plat.Delay(1);
      break;
    }
  }
  plat.Present();
  EXPECT_EQ(plat.FramesDrawn(), before + (c.drawn ? 1 : 0));
}

INSTANTIATE_TEST_SUITE_P(
    Table, SdlUnchanged,
    ::testing::Combine(::testing::Values(DrawCase{Change::Nothing, false},
                                         DrawCase{Change::OnePixel, true},
                                         DrawCase{Change::LastShownByte, true},
                                         DrawCase{Change::ByteBeyondThePicture, false},
                                         DrawCase{Change::OneColour, true},
                                         DrawCase{Change::Uncovered, true}),
                       ::testing::Values(DrawPath::Renderer, DrawPath::OwnScaling)),
    [](const auto& info) {
      return ChangeName(std::get<0>(info.param).change) + PathName(std::get<1>(info.param));
    });

TEST_F(SdlPlatformTest, KeysArriveAsPcScanCodesWhileDelaying) {
  OpenAt(640, 480);
  RecordKeys();
  PushKey(SDL_SCANCODE_UP, true);
  PushKey(SDL_SCANCODE_UP, true, /*repeat=*/true);
  PushKey(SDL_SCANCODE_KP_5, true);
  PushKey(SDL_SCANCODE_UP, false);
  PushKey(SDL_SCANCODE_KP_5, false);
  PushKey(SDL_SCANCODE_F13, true);  // no PC key: nothing
  plat.Delay(1);
  // Grey Up and its repeat, keypad 5, then both released.
  const std::vector<uint8_t> want = {kExtendedPrefix, Make(Scan::Up),      kExtendedPrefix,
                                     Make(Scan::Up),  Make(Scan::Keypad5), kExtendedPrefix,
                                     Break(Scan::Up), Break(Scan::Keypad5)};
  EXPECT_EQ(keys, want);
}

TEST_F(SdlPlatformTest, KeysWithoutAHandlerAreDropped) {
  OpenAt(640, 480);
  PushKey(SDL_SCANCODE_B, true);
  plat.Delay(1);
  RecordKeys();
  plat.Delay(1);
  EXPECT_TRUE(keys.empty());
  plat.RemoveKeyboard();
  PushKey(SDL_SCANCODE_B, false);
  plat.Delay(1);
  EXPECT_TRUE(keys.empty());
}

TEST_F(SdlPlatformTest, CloseRequestArrivesAsOneEscPress) {
  OpenAt(640, 480);
  RecordKeys();
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  plat.Delay(1);
  EXPECT_EQ(keys, (std::vector<uint8_t>{Make(Scan::Esc), Break(Scan::Esc)}));
}

// How a request to stop reaches the platform, and the platform call that sees it first.
enum class Stop { CloseButton, Quit, Interrupt, Terminate };
enum class Pump { Refresh, Delay, ReadLine };

struct StopCase {
  Stop stop;
  Pump pump;
};

class StopBeforePlay : public SdlPlatformTest, public ::testing::WithParamInterface<StopCase> {
 protected:
  void Request(Stop stop) {
    SDL_Event e{};
    switch (stop) {
      case Stop::CloseButton:
        e.type = SDL_WINDOWEVENT;
        e.window.event = SDL_WINDOWEVENT_CLOSE;
        e.window.windowID = SDL_GetWindowID(plat.Window());
        ASSERT_EQ(SDL_PushEvent(&e), 1);
        break;
      case Stop::Quit:
        e.type = SDL_QUIT;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
        break;
      case Stop::Interrupt: ASSERT_EQ(raise(SIGINT), 0); break;
      case Stop::Terminate: ASSERT_EQ(raise(SIGTERM), 0); break;
    }
  }
  void CallPump(Pump pump) {
    std::string line;
    switch (pump) {
      case Pump::Refresh: plat.Refresh(); break;
      case Pump::Delay: plat.Delay(1); break;
      case Pump::ReadLine: plat.ReadLine(line); break;
    }
  }
};

// Before the keyboard handler exists (the Enter prompt, the landscape's loading and its
// beeps) nothing would see an Esc: the program ends at once, with exit code 0.
TEST_P(StopBeforePlay, EndsTheProgramWithCode0) {
  const StopCase c = GetParam();
  if (c.stop == Stop::CloseButton || c.stop == Stop::Quit) OpenAt(640, 480);
  Request(c.stop);
  int code = -1;
  try {
    CallPump(c.pump);
  } catch (const ProgramExit& e) {
    code = e.code();
  }
  EXPECT_EQ(code, 0);
  // The request is used up: the platform goes on if asked to.
  EXPECT_NO_THROW(plat.Delay(1));
}

INSTANTIATE_TEST_SUITE_P(Table, StopBeforePlay,
                         ::testing::Values(StopCase{Stop::CloseButton, Pump::Refresh},
                                           StopCase{Stop::CloseButton, Pump::Delay},
                                           StopCase{Stop::Quit, Pump::Refresh},
                                           StopCase{Stop::Quit, Pump::Delay},
                                           StopCase{Stop::Interrupt, Pump::Refresh},
                                           StopCase{Stop::Interrupt, Pump::Delay},
                                           StopCase{Stop::Interrupt, Pump::ReadLine},
                                           StopCase{Stop::Terminate, Pump::Delay},
                                           StopCase{Stop::Terminate, Pump::ReadLine}));

TEST_F(SdlPlatformTest, StopSignalsDuringPlayArriveAsEsc) {
  RecordKeys();
  for (int sig : {SIGINT, SIGTERM}) {
    keys.clear();
    ASSERT_EQ(raise(sig), 0);
    plat.Delay(1);  // no window needed: the pump also runs without one
    EXPECT_EQ(keys, (std::vector<uint8_t>{Make(Scan::Esc), Break(Scan::Esc)})) << "signal " << sig;
  }
}

TEST(SdlPlatformSignals, ThePlatformGivesTheSignalsBackWhenItGoes) {
  const int signals[] = {SIGINT, SIGTERM};
  struct sigaction before[2]{};
  for (int i = 0; i < 2; ++i) sigaction(signals[i], nullptr, &before[i]);
  {
    SdlPlatform plat;
    for (int sig : signals) {
      struct sigaction during {};
      sigaction(sig, nullptr, &during);
      EXPECT_NE(during.sa_handler, SIG_DFL) << "signal " << sig;
    }
  }
  for (int i = 0; i < 2; ++i) {
    struct sigaction after {};
    sigaction(signals[i], nullptr, &after);
    EXPECT_EQ(after.sa_handler, before[i].sa_handler) << "signal " << signals[i];
  }
}

TEST_F(SdlPlatformTest, AltEnterTogglesDesktopFullscreen) {
  OpenAt(640, 480);
  RecordKeys();
  PushKey(SDL_SCANCODE_RETURN, true, false, KMOD_LALT);
  plat.Delay(1);
  EXPECT_NE(SDL_GetWindowFlags(plat.Window()) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u);
  PushKey(SDL_SCANCODE_RETURN, false, false, KMOD_LALT);
  PushKey(SDL_SCANCODE_RETURN, true, false, KMOD_LALT);
  plat.Delay(1);
  EXPECT_EQ(SDL_GetWindowFlags(plat.Window()) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u);
}

TEST_F(SdlPlatformTest, DelayHoldsTheCaller) {
  const auto t0 = steady_clock::now();
  plat.Delay(30);
  EXPECT_GE(steady_clock::now() - t0, milliseconds(30));
}

// Ticks and key bytes reach the game only inside its waits: nothing arrives while it works.
TEST_F(SdlPlatformTest, TicksAndKeysArriveOnlyInsideWaits) {
  OpenAt(640, 480);
  RecordKeys();
  int ticks = 0;
  const auto t0 = steady_clock::now();
  plat.InstallTimer([&] { ++ticks; });
  PushKey(SDL_SCANCODE_B, true);
  plat.Present();  // the picture only: the events wait for the game's wait
  std::this_thread::sleep_for(milliseconds(130));
  EXPECT_EQ(ticks, 0);
  EXPECT_TRUE(keys.empty());

  plat.Delay(1);
  const auto elapsed = steady_clock::now() - t0;
  EXPECT_GE(ticks, 2);
  EXPECT_LE(static_cast<uint64_t>(ticks), TicksDue(elapsed));
  EXPECT_EQ(keys, std::vector<uint8_t>{Make(Scan::B)});
}

// What each wait delivered, for a recording of play.
TEST_F(SdlPlatformTest, EachWaitReportsWhatItDelivered) {
  OpenAt(640, 480);
  struct Wait {
    uint32_t ms, ticks;
    std::vector<uint8_t> keys;
  };
  struct Observer : PlayObserver {
    std::vector<Wait> waits;
    void Waited(uint32_t ms, uint32_t ticks, const std::vector<uint8_t>& k) override {
      waits.push_back({ms, ticks, k});
    }
  } observer;
  std::vector<Wait>& waits = observer.waits;
  plat.SetObserver(&observer);
  plat.Delay(1);  // no handlers yet: not a wait of play
  EXPECT_TRUE(waits.empty());

  RecordKeys();
  int ticks = 0;
  plat.InstallTimer([&] { ++ticks; });
  PushKey(SDL_SCANCODE_UP, true);
  plat.Delay(60);
  PushKey(SDL_SCANCODE_UP, false);
  plat.Delay(30);
  ASSERT_EQ(waits.size(), 2u);
  EXPECT_EQ(waits[0].ms, 60u);
  EXPECT_EQ(waits[0].keys, (std::vector<uint8_t>{kExtendedPrefix, Make(Scan::Up)}));
  EXPECT_EQ(waits[1].ms, 30u);
  EXPECT_EQ(waits[1].keys, (std::vector<uint8_t>{kExtendedPrefix, Break(Scan::Up)}));
  EXPECT_EQ(waits[0].ticks + waits[1].ticks, static_cast<uint32_t>(ticks));
  EXPECT_GE(ticks, 1);
  EXPECT_EQ(keys.size(), 4u);
}

// How play is paused, and how it goes on.
enum class PauseBy { PauseKey, FocusLost };
enum class ResumeBy { PauseKey, FocusGained, Esc, StopSignal };

struct PauseCase {
  PauseBy pause;
  ResumeBy resume;
  std::vector<uint8_t> keys;  // what the game sees of it
};

void PrintTo(const PauseCase& c, std::ostream* os) {
  *os << static_cast<int>(c.pause) << "/" << static_cast<int>(c.resume);
}

std::string PauseName(const PauseCase& c) {
  static const char* const pause[] = {"PauseKey", "FocusLost"};
  static const char* const resume[] = {"PauseKey", "FocusGained", "Esc", "StopSignal"};
  return std::string(pause[static_cast<int>(c.pause)]) + "Then" +
         resume[static_cast<int>(c.resume)];
}

class SdlPause : public SdlPlatformTest, public ::testing::WithParamInterface<PauseCase> {
 protected:
  void Push(SDL_WindowEventID id) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = id;
    e.window.windowID = SDL_GetWindowID(plat.Window());
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
  }
};

// The wait holds while paused and then runs what it had left; the timer holds its ticks, so
// the game sees no time pass; the title says so meanwhile.
TEST_P(SdlPause, TheWaitAndTheTicksHoldUntilPlayGoesOn) {
  const PauseCase& c = GetParam();
  OpenAt(640, 480);
  RecordKeys();
  int ticks = 0;
  plat.InstallTimer([&] { ++ticks; });
  if (c.pause == PauseBy::PauseKey) {
    PushKey(SDL_SCANCODE_PAUSE, true);
    PushKey(SDL_SCANCODE_PAUSE, false);
  } else {
    Push(SDL_WINDOWEVENT_FOCUS_LOST);
  }
  plat.Present();  // the picture only: the pause takes hold in the wait
  EXPECT_FALSE(plat.Paused());

  constexpr auto kHeld = milliseconds(400);
  // From before the thread starts: the pause lasts at least kHeld from here.
  const auto t0 = steady_clock::now();
  std::thread resume([&] {
    std::this_thread::sleep_for(kHeld);
    switch (c.resume) {
      case ResumeBy::PauseKey: PushKey(SDL_SCANCODE_PAUSE, true); break;
      case ResumeBy::FocusGained: Push(SDL_WINDOWEVENT_FOCUS_GAINED); break;
      case ResumeBy::Esc: PushKey(SDL_SCANCODE_ESCAPE, true); break;
      case ResumeBy::StopSignal: raise(SIGTERM); break;
    }
  });
  plat.Delay(30);
  const auto took = steady_clock::now() - t0;
  resume.join();
  EXPECT_FALSE(plat.Paused());
  EXPECT_EQ(plat.pauseTitles, (std::vector<std::string>{"QAV9J (paused)", "QAV9J"}));
  EXPECT_STREQ(SDL_GetWindowTitle(plat.Window()), "QAV9J");
  EXPECT_GE(took, kHeld + milliseconds(30) - milliseconds(5));
  // About 30 ms of play passed, not 430: no tick, or one where the clock was close to one.
  EXPECT_LE(ticks, 1);
  EXPECT_EQ(keys, c.keys);
}

INSTANTIATE_TEST_SUITE_P(Table, SdlPause,
                         ::testing::Values(PauseCase{PauseBy::PauseKey, ResumeBy::PauseKey, {}},
                                           PauseCase{PauseBy::FocusLost, ResumeBy::FocusGained, {}},
                                           PauseCase{
                                               PauseBy::PauseKey, ResumeBy::Esc, {Make(Scan::Esc)}},
                                           PauseCase{PauseBy::FocusLost,
                                                     ResumeBy::StopSignal,
                                                     {Make(Scan::Esc), Break(Scan::Esc)}}),
                         [](const auto& info) { return PauseName(info.param); });

// The keys around the game act and never reach it; a bound key stands in for its target.
TEST_F(SdlPlatformTest, KeysAroundTheGameAndBoundKeys) {
  OpenAt(640, 480);
  RecordKeys();
  plat.SetKeyBindings({{SDL_SCANCODE_W, SDL_SCANCODE_UP}, {SDL_SCANCODE_F9, SDL_SCANCODE_SPACE}});
  plat.SetVolume(50);
  for (SDL_Scancode sc : {SDL_SCANCODE_F11, SDL_SCANCODE_F7, SDL_SCANCODE_F7, SDL_SCANCODE_F8,
                          SDL_SCANCODE_MUTE, SDL_SCANCODE_W, SDL_SCANCODE_F9}) {
    PushKey(sc, true);
    PushKey(sc, false);
  }
  plat.Delay(1);
  EXPECT_NE(SDL_GetWindowFlags(plat.Window()) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u);
  EXPECT_EQ(plat.Volume(), 40);
  EXPECT_TRUE(plat.Muted());
  // W as the grey Up, F9 (bound, so no longer the sound key) as Space.
  const std::vector<uint8_t> want = {kExtendedPrefix, Make(Scan::Up),    kExtendedPrefix,
                                     Break(Scan::Up), Make(Scan::Space), Break(Scan::Space)};
  EXPECT_EQ(keys, want);
  EXPECT_NE(std::string(SDL_GetWindowTitle(plat.Window())).find("sound off"), std::string::npos);
}

// Gamepad input as SDL reports it becomes the bound keys' bytes; unplugging lets go of its keys.
TEST_F(SdlPlatformTest, GamepadControlsActAsTheirKeys) {
  OpenAt(640, 480);
  RecordKeys();
  plat.SetPadBindings(DefaultPadBindings());
  auto button = [&](SDL_GameControllerButton b, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.which = 7;
    e.cbutton.button = static_cast<Uint8>(b);
    e.cbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
  };
  auto axis = [&](SDL_GameControllerAxis a, int16_t value) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.which = 7;
    e.caxis.axis = static_cast<Uint8>(a);
    e.caxis.value = value;
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
  };
  button(SDL_CONTROLLER_BUTTON_A, true);
  button(SDL_CONTROLLER_BUTTON_A, false);
  axis(SDL_CONTROLLER_AXIS_LEFTX, -30000);
  axis(SDL_CONTROLLER_AXIS_LEFTX, 0);
  button(SDL_CONTROLLER_BUTTON_B, true);
  SDL_Event gone{};  // unplugged with B held: B comes up
  gone.type = SDL_CONTROLLERDEVICEREMOVED;
  gone.cdevice.which = 7;
  ASSERT_EQ(SDL_PushEvent(&gone), 1) << SDL_GetError();
  button(SDL_CONTROLLER_BUTTON_START, true);
  plat.Delay(1);
  const std::vector<uint8_t> want = {Make(Scan::Space), Break(Scan::Space), kExtendedPrefix,
                                     Make(Scan::Left),  kExtendedPrefix,    Break(Scan::Left),
                                     Make(Scan::B),     Break(Scan::B),     Make(Scan::Esc)};
  EXPECT_EQ(keys, want);

  // New bindings while a control is held: its key comes up, so that none stays held in the game.
  keys.clear();
  button(SDL_CONTROLLER_BUTTON_X, true);
  plat.Delay(1);
  EXPECT_EQ(keys, std::vector<uint8_t>{Make(Scan::Keypad5)});
  plat.SetPadBindings({{PadButton(SDL_CONTROLLER_BUTTON_X), SDL_SCANCODE_SPACE}});
  plat.Delay(1);
  // X's Keypad 5, and Start's Esc, held since above.
  EXPECT_EQ(keys,
            (std::vector<uint8_t>{Make(Scan::Keypad5), Break(Scan::Keypad5), Break(Scan::Esc)}));
}

// Whole-number scaling: the largest multiple, centred, every pixel copied without a blend.
TEST_F(SdlPlatformTest, WholeScalingCopiesPixelsWithoutBlending) {
  unsetenv("SDL_RENDER_DRIVER");
  plat.SetScalingMode(false, Scaling::kWhole);
  OpenAt(1000, 700);
  for (int i = 0; i < 256; ++i) plat.SetPaletteEntry(static_cast<uint8_t>(i), i & 63, i >> 2, 7);
  uint8_t* screen = plat.ScreenMemory();
  for (int i = 0; i < PAGESIZE; ++i) screen[i] = static_cast<uint8_t>(i * 7 + i / 320);
  int w = 0, h = 0;
  const std::vector<uint32_t> px = Shown(w, h);
  ASSERT_EQ(w, 1000);
  // 3 x 320x200 = 960x600 at (20, 50).
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const bool inside = x >= 20 && x < 980 && y >= 50 && y < 650;
      uint32_t want = kBlack;
      if (inside) {
        const uint8_t index = screen[((y - 50) / 3) * 320 + (x - 20) / 3];
        const auto& pal = plat.Palette();
        want = 0xFF000000u | (uint32_t(ScaleComponent(pal[index * 3])) << 16) |
               (uint32_t(ScaleComponent(pal[index * 3 + 1])) << 8) |
               ScaleComponent(pal[index * 3 + 2]);
      }
      ASSERT_EQ(px[static_cast<size_t>(y) * w + x], want) << x << "," << y;
    }
  }
}

// The window opens at its saved place when that is on a display (offscreen: one of 1024x768),
// in the middle of the first display when it is off every one; the place noted when it closes,
// which the game saves, is where it really was.
struct PlanCase {
  const char* name;
  std::optional<WindowPosition> position;
  bool fullscreen;
  int x, y;  // where the window opens, when not full screen
};

void PrintTo(const PlanCase& c, std::ostream* os) { *os << c.name; }

class SdlWindowPlan : public SdlPlatformTest, public ::testing::WithParamInterface<PlanCase> {};

TEST_P(SdlWindowPlan, OpensOnADisplayAndNotesWhereItWas) {
  const PlanCase& c = GetParam();
  plat.SetWindowPlan(WindowSize{640, 480}, c.position, c.fullscreen);
  plat.SetGraphicsMode();
  ASSERT_NE(plat.Window(), nullptr);
  EXPECT_EQ(SDL_GetWindowDisplayIndex(plat.Window()), 0);
  const bool full = (SDL_GetWindowFlags(plat.Window()) & SDL_WINDOW_FULLSCREEN) != 0;
  EXPECT_EQ(full, c.fullscreen);
  int x = 0, y = 0;
  SDL_GetWindowPosition(plat.Window(), &x, &y);
  if (!c.fullscreen) {
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(y, c.y);
  }
  plat.SetTextMode();
  WindowSize size;
  WindowPosition place;
  bool wasFull = false;
  ASSERT_TRUE(plat.LastWindow(size, place, wasFull));
  EXPECT_EQ(wasFull, c.fullscreen);
  if (!c.fullscreen) {
    EXPECT_EQ(place, (WindowPosition{false, c.x, c.y}));
    EXPECT_EQ(size, (WindowSize{640, 480}));
  }
}

constexpr int kMidX = (1024 - 640) / 2, kMidY = (768 - 480) / 2;

INSTANTIATE_TEST_SUITE_P(
    Table, SdlWindowPlan,
    ::testing::Values(
        PlanCase{"OnTheDisplay", WindowPosition{false, 10, 20}, false, 10, 20},
        PlanCase{"PartlyOff", WindowPosition{false, 1024 - 64, 768 - 32}, false, 1024 - 64,
                 768 - 32},
        PlanCase{"OffToTheRight", WindowPosition{false, 3000, 100}, false, kMidX, kMidY},
        PlanCase{"OffAbove", WindowPosition{false, 100, -500}, false, kMidX, kMidY},
        PlanCase{"Centered", WindowPosition{true, 0, 0}, false, kMidX, kMidY},
        PlanCase{"NoPlace", std::nullopt, false, kMidX, kMidY},
        PlanCase{"FullScreenFromAPlaceOff", WindowPosition{false, 3000, 100}, true, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SdlPlatformTest, NoPauseBeforePlay) {
  OpenAt(640, 480);
  PushKey(SDL_SCANCODE_PAUSE, true);
  plat.Delay(1);
  EXPECT_FALSE(plat.Paused());
  EXPECT_STREQ(SDL_GetWindowTitle(plat.Window()), "QAV9J");
}

TEST_F(SdlPlatformTest, SpeakerPlaysOnTheDummyDriver) {
  plat.NoSound();  // silence before any tone is harmless
  plat.Sound(80);
  EXPECT_TRUE(plat.AudioOpen());
  plat.Delay(20);
  plat.NoSound();
}

TEST_F(SdlPlatformTest, SpeakerFallsBackToSilenceWithoutAnAudioDevice) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  plat.Sound(80);  // must not fail the game
  EXPECT_TRUE(plat.AudioOpen());
  plat.NoSound();
}

TEST_F(SdlPlatformTest, HeapCapacityComesFromTheEnvironment) {
  setenv("QAV9J_HEAP_BYTES", "200000", 1);
  SdlPlatform small;
  unsetenv("QAV9J_HEAP_BYTES");
  EXPECT_EQ(small.heap().Capacity(), 200000u);
  EXPECT_EQ(plat.heap().Capacity(), Heap::kDefaultCapacity);
}

}  // namespace
}  // namespace qav
