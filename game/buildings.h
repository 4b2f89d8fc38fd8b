// Buildings and tanks.
#pragma once

#include <array>
#include <cstdint>

#include "projectiles.h"
#include "types.h"

namespace qav {

struct Game;

struct tBuilding : tSprite {
  int16_t Health = 0;
  tBuildingKind Kind = tBuildingKind::Rubble;
  tTeam Owner = tTeam::Red;
  int32_t LastShot = 0;
  int16_t ShootRate = 0;
  int16_t ShootSpeed = 0;

  void Init(Game& g, int32_t nMapx, tBuildingKind nKind, tTeam nOwner);
  bool IsAHit(int32_t testX, int32_t testY) const;
  bool IsDead() const;
  void Blowup();
  void ShootPlayer(Game& g);
  void Draw(Game& g);
};

// Pictures by team and kind; only the Red row is loaded.
using tBuildingPics = std::array<std::array<PicHandle, 6>, 2>;

void InitBuildings(Game& g);
void MoveTank(Game& g);
void LoadBuildPics(Game& g);
void FreeBuildPics(Game& g);

}  // namespace qav
