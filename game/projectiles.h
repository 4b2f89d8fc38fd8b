// Sprite base types, the screen window, the pools and the projectile hit test;
// bullets, bombs and craters.
#pragma once

#include <array>
#include <cstdint>

#include "types.h"

namespace qav {

struct Game;

constexpr int CHECKBUILDINGS = 1;
constexpr int CHECKPLANE = 2;
constexpr int MAXBULLETAGE = 70;
constexpr int BOMBANGLES = 32;
constexpr int GRAVITY = 6;
constexpr int DIVOTSIZE = 5;
constexpr int BOMBEXPLOSION = 70;
constexpr int BOMBFORCE = 1000;

struct tPoint {
  int32_t x = 0, y = 0;
};

struct tSprite {
  int32_t MapX = 0;
  int32_t Mapy = 0;
  int16_t ScreenX = 0;
  int16_t Screeny = 0;
  int16_t Width = 0;
  int16_t Height = 0;
};

struct tMoveSprite : tSprite {
  int32_t XSpeed = 0;
  int32_t YSpeed = 0;
};

struct tProjectile : tMoveSprite {
  bool Used = false;
  tProjOwner Owner = tProjOwner::Player;
  tHitType CheckForHit(Game& g, int checkKind);
};

struct tBullet : tProjectile {
  int16_t Color = 0;
  int16_t Age = 0;
  tBulletKind Kind = tBulletKind::PlaneBull;
  void Init();
  static int FindFree(const Game& g);
  void Move(Game& g);
  void Draw(Game& g);
  void Die(int deathType);
};

struct tBomb : tProjectile {
  int16_t Angle = 0;
  void Init();
  static int FindFree(const Game& g);
  void Move(Game& g);
  void Draw(Game& g);
  void Die(Game& g, tHitType deathType);
  void MakeDivot(Game& g, int32_t sx, int32_t sy);
};

// An explosion of `kind` at a map point where no bomb is: a free bomb slot carries the point.
void Explode(Game& g, int32_t mapX, int32_t mapY, tHitType kind);

void LoadBombPics(Game& g);
void FreeBombPics(Game& g);

}  // namespace qav
