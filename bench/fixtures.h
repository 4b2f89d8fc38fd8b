// The games the benchmarks and the instruction counts run: flying, with the pools full, a
// world to render and a sprite to draw.
#pragma once

#include <cstring>

#include "landscape.h"
#include "main.h"
#include "pictures.h"
#include "platform_headless.h"
#include "test_data.h"
#include "vga.h"

namespace qav::bench {

// The game on the test data set, started, with the aircraft in level flight above the hills at
// a brisk speed; the world's ends turn it back and forth.
class FlyingGame {
 public:
  FlyingGame() {
    testdata::WriteDataSet(dir_.path());
    plat_.QueueInput("");
    Init(g);
    g.Drom.Thrust(300);
    g.Drom.Mapy = 6000;
  }
  ~FlyingGame() { Done(g); }
  bool StillFlying() const { return g.Drom.ControlState == tControlState::Control; }

 private:
  testdata::ScratchFolder dir_;
  HeadlessPlatform plat_;

 public:
  Game g{plat_};
};

// Every slot of both pools in use, on screen in the sky: the player's bullets (each one's move
// tests all twenty buildings) above row 100, bombs between rows 86 and 110, below the aircraft
// at rows 60 to 79 and above every roof, so that none of them hits anything or leaves the
// window in one frame. No bullet outlives 70 frames and every bomb falls, so both pools are
// laid out again before each frame, outside the timing, around the window the aircraft shows;
// after each frame every slot must still be in use.
inline void FillPools(Game& g) {
  const int32_t left = g.Screen.Left;
  for (int i = 1; i <= MAXBULLET; ++i) {
    tBullet& b = g.Bullet[i];
    b.Init();
    b.Used = true;
    b.MapX = (left + 20 + (i * 7) % 280) * 100;
    b.Mapy = (10 + (i * 13) % 90) * 100;
    b.XSpeed = i % 2 == 0 ? 150 : -150;
    b.YSpeed = i % 3 == 0 ? 60 : -60;
    b.Kind = tBulletKind::PlaneBull;
    b.Owner = tProjOwner::Player;
    b.Color = static_cast<int16_t>(118 + i % 10);
  }
  for (int i = 1; i <= MAXBOMB; ++i) {
    tBomb& b = g.Bomb[i];
    b.Init();
    b.Used = true;
    b.MapX = (left + 10 + (i * 11) % 280) * 100;
    b.Mapy = (86 + i % 24) * 100;
    b.XSpeed = i % 2 == 0 ? 300 : -300;
    b.YSpeed = 0;
    b.Angle = 1;
    b.Owner = tProjOwner::Player;
  }
}

inline bool PoolsFull(const Game& g) {
  for (int i = 1; i <= MAXBULLET; ++i)
    if (!g.Bullet[i].Used) return false;
  for (int i = 1; i <= MAXBOMB; ++i)
    if (!g.Bomb[i].Used) return false;
  return true;
}

// A game with its tables, strips and a rolling night landscape with lakes.
struct WorldGame {
  HeadlessPlatform p;
  Game g{p};
  WorldGame() {
    InitVideo(g);
    g.Screen.Width = 320;
    g.Screen.Height = 200;
    g.Screen.Scenario = tScenario::Night;
    AllocHeightTable(g);
    AllocStrips(g);
    for (int i = 0; i < WORLDWIDTH; ++i) {
      const uint8_t land = static_cast<uint8_t>(120 + (i / 13) % 60);
      g.HeightTable[i] = land;
      g.WaterTable[i] = static_cast<uint8_t>(i % 400 < 90 ? land - 15 : land);
    }
  }
  ~WorldGame() {
    FreeStrips(g);
    FreeHeightTable(g);
  }
};

// An aircraft-sized sprite, 20 x 24, mostly opaque with a transparent outline as real ones have.
struct SpriteGame {
  HeadlessPlatform p;
  Game g{p};
  PicHandle pic = nullptr;
  SpriteGame() {
    InitVideo(g);
    AllocPage(g, g.VPage);
    std::memset(g.VPage, 0, PAGESIZE);
    TargetPage(g);
    pic = g.plat.heap().Alloc(486);
    std::memset(pic, 0, 486);
    pic[0] = 19;
    pic[2] = 19;
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 20; ++x)
        pic[4 + y * 20 + x] = (x < 2 || x > 17 || y < 2 || y > 21) ? 0 : uint8_t(x + y);
    EncodeRLE(g, pic, 482);
  }
  ~SpriteGame() {
    FreePic(g, pic);
    FreePage(g, g.VPage);
  }
};

}  // namespace qav::bench
