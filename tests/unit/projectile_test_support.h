// A world for the moves of bullets and bombs: flat ground, unpainted world strips, the window at
// the world's left end, empty pools and the aircraft parked far from everything; and the checks
// of an explosion's shrapnel against the reference generator.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "aircraft_test_support.h"
#include "vga.h"
#include "world_pieces.h"
#include "world_test_support.h"

namespace qav::projtest {

using dromtest::kFlatGround;  // row 150
using worldtest::Piece;

constexpr uint8_t kUnpainted = 0xEE;

class ProjectileWorld : public dromtest::DromGame {
 protected:
  void SetUp() override {
    DromGame::SetUp();
    InitVideo(g);
    g.Screen.Width = 320;
    g.Screen.Height = 200;
    g.Screen.Left = 0;
    AllocStrips(g);
    for (int y = 0; y < WORLDHEIGHT; ++y) std::memset(g.Strip[y], kUnpainted, WORLDWIDTH);
    d.MapX = 200000;
    d.Mapy = 2000;
    d.ControlState = tControlState::Control;
  }
  void TearDown() override {
    FreeStrips(g);
    DromGame::TearDown();
    EXPECT_EQ(p.heap().BlocksHeld(), 0u);
  }

  tBuilding& Stand(int slot, int32_t mapX, int32_t mapY, tBuildingKind kind) {
    return testdata::StandBuilding(g.Building[slot], mapX, mapY, kind);
  }
  // Puts the middle of the aircraft's hit box (20 x 20, 3 pixels inside on every side) at (x, y).
  void AircraftAround(int32_t x, int32_t y) {
    d.MapX = x - 1000;
    d.Mapy = y - 1000;
  }
  int UsedBullets() const {
    int n = 0;
    for (int i = 1; i <= MAXBULLET; ++i) n += g.Bullet[i].Used;
    return n;
  }
  std::vector<uint8_t> Heights() const {
    return std::vector<uint8_t>(g.HeightTable, g.HeightTable + WORLDWIDTH);
  }
  // Shrapnel pieces in `slots`, in the order they were made, all thrown from (mapX, mapY).
  void ExpectPieces(const std::vector<int>& slots, const std::vector<Piece>& expected, int32_t mapX,
                    int32_t mapY) const {
    ASSERT_EQ(slots.size(), expected.size());
    for (size_t n = 0; n < slots.size(); ++n) {
      const tBullet& b = g.Bullet[slots[n]];
      SCOPED_TRACE(::testing::Message() << "piece " << n << " in slot " << slots[n]);
      EXPECT_TRUE(b.Used);
      EXPECT_EQ(b.Kind, tBulletKind::Shrapnel);
      EXPECT_EQ(b.Owner, tProjOwner::Player);
      EXPECT_EQ(b.MapX, mapX);
      EXPECT_EQ(b.Mapy, mapY);
      EXPECT_EQ(b.XSpeed, expected[n].xSpeed);
      EXPECT_EQ(b.YSpeed, expected[n].ySpeed);
      EXPECT_EQ(b.Color, expected[n].color);
    }
  }
  static std::vector<int> Slots(int first, int last) {
    std::vector<int> s;
    for (int i = first; i <= last; ++i) s.push_back(i);
    return s;
  }
};

}  // namespace qav::projtest
