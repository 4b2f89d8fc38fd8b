// A fresh game for the aircraft's tests: ground tables over flat ground, empty pools, and the
// aircraft's fixed fields as start-up leaves them, without its pictures.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>

#include "aircraft.h"
#include "buildings.h"
#include "landscape.h"
#include "main.h"
#include "platform_headless.h"
#include "projectiles.h"

namespace qav {

inline const char* StateName(tControlState s) {
  switch (s) {
    case tControlState::Control: return "Control";
    case tControlState::NoControl: return "NoControl";
    case tControlState::Dying: return "Dying";
    case tControlState::Landed: return "Landed";
    case tControlState::Crashed: return "Crashed";
  }
  return "?";
}
inline void PrintTo(tControlState s, std::ostream* os) { *os << StateName(s); }
inline void PrintTo(RLDIR d, std::ostream* os) { *os << (d == RLDIR::Right ? "Right" : "Left"); }

namespace dromtest {

constexpr int kFlatGround = 150;

class DromGame : public ::testing::Test {
 protected:
  void SetUp() override {
    AllocHeightTable(g);
    SetGround(0, WORLDWIDTH - 1, kFlatGround);
    for (int i = 1; i <= MAXBULLET; ++i) g.Bullet[i].Init();
    for (int i = 1; i <= MAXBOMB; ++i) g.Bomb[i].Init();
    d.Width = 20;
    d.Height = 20;
    d.WheelHeight = 16;
    d.AccelRate = 1;
    d.FlipRate = 6;
    d.Bombrate = 9;
    d.shootrate = 2;
    d.MaxSpeed = 8;
    d.SmokeColor = 4;
  }
  void TearDown() override { FreeHeightTable(g); }

  void SetGround(int from, int to, int row) {
    for (int x = from; x <= to; ++x) HeightAt(g, x) = static_cast<uint8_t>(row);
  }

  // The aircraft in flight with the given state, bearing, engine, position and velocity.
  void Fly(tControlState state, RLDIR dir, int16_t angle, int32_t engine, int32_t mapX,
           int32_t mapY, int32_t xs, int32_t ys) {
    d.ControlState = state;
    d.Direction = dir;
    d.Angle = angle;
    d.EngineSpeed = engine;
    d.MapX = mapX;
    d.Mapy = mapY;
    d.XSpeed = xs;
    d.YSpeed = ys;
    d.SmokeColor = state == tControlState::Dying ? 48 : 4;
  }

  HeadlessPlatform p;
  Game g{p};
  tDrom& d = g.Drom;
};

}  // namespace dromtest
}  // namespace qav
