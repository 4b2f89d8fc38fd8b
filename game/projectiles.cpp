#include "projectiles.h"

#include "main.h"
#include "pictures.h"

namespace qav {

// The projectiles' behaviour arrives with the weapons work; until then these are inert.
tHitType tProjectile::CheckForHit(Game&, int) { return tHitType::HitNone; }

void tBullet::Init() {
  MapX = 0;
  Mapy = 0;
  Used = false;
  XSpeed = 0;
  YSpeed = 0;
  Age = 0;
  Height = 1;
  Width = 1;
}

int tBullet::FindFree(const Game& g) {
  for (int i = 1; i <= MAXBULLET; ++i)
    if (!g.Bullet[i].Used) return i;
  return 0;
}

void tBullet::Move(Game&) {}
void tBullet::Draw(Game&) {}
void tBullet::Die(int) {
  Used = false;
  Age = 0;
}

void tBomb::Init() {
  MapX = 0;
  Mapy = 0;
  Used = false;
  XSpeed = 0;
  YSpeed = 0;
  Width = 16;
  Height = 16;
}

int tBomb::FindFree(const Game& g) {
  for (int i = 1; i <= MAXBOMB; ++i)
    if (!g.Bomb[i].Used) return i;
  return 0;
}

void tBomb::Move(Game&) {}
void tBomb::Draw(Game&) {}
void tBomb::Die(Game&, tHitType) { Used = false; }
void tBomb::MakeDivot(Game&, int32_t, int32_t) {}

void LoadBombPics(Game& g) {
  for (int i = 1; i <= BOMBANGLES; ++i) {
    GenLoadPic(g, "bomb32.pic", static_cast<int16_t>(i - 1), g.BombPics[i]);
    EncodeRLE(g, g.BombPics[i], 258);
  }
}

void FreeBombPics(Game& g) {
  for (int i = 1; i <= BOMBANGLES; ++i) FreePic(g, g.BombPics[i]);
}

}  // namespace qav
