#include "buildings.h"

#include "main.h"
#include "pictures.h"

namespace qav {

// The buildings' behaviour arrives with their own work; until then these are inert.
void tBuilding::Init(Game&, int32_t, tBuildingKind, tTeam) {}
bool tBuilding::IsAHit(int32_t, int32_t) const { return false; }
bool tBuilding::IsDead() const { return Health <= 0 || Kind == tBuildingKind::Rubble || Kind == tBuildingKind::TRubble; }
void tBuilding::Blowup() {}
void tBuilding::ShootPlayer(Game&) {}
void tBuilding::Draw(Game&) {}

void InitBuildings(Game&) {}
void MoveTank(Game&) {}
void LoadBuildPics(Game&) {}

void FreeBuildPics(Game& g) {
  const tBuildingKind kinds[] = {tBuildingKind::Rubble, tBuildingKind::TRubble, tBuildingKind::Factory,
                                 tBuildingKind::Petrol, tBuildingKind::Tank,    tBuildingKind::Hangar};
  for (tBuildingKind k : kinds) FreePic(g, g.BuildingPics[static_cast<int>(tTeam::Red)][static_cast<int>(k)]);
}

}  // namespace qav
