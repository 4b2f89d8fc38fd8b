#include "buildings.h"

#include "main.h"
#include "pictures.h"

namespace qav {

// The buildings' behaviour arrives with their own work; until then these are inert.
void tBuilding::Init(Game&, int32_t, tBuildingKind, tTeam) {}
bool tBuilding::IsAHit(int32_t, int32_t) const { return false; }
bool tBuilding::IsDead() const {
  return Health <= 0 || Kind == tBuildingKind::Rubble || Kind == tBuildingKind::TRubble;
}
void tBuilding::Blowup() {}
void tBuilding::ShootPlayer(Game&) {}
void tBuilding::Draw(Game&) {}

void InitBuildings(Game&) {}
void MoveTank(Game&) {}
void LoadBuildPics(Game& g) {
  // This order decides which missing file is reported first.
  struct Source {
    const char* file;
    tBuildingKind kind;
  };
  static const Source sources[] = {
      {"dead1.pic", tBuildingKind::Rubble},  {"tdead1.pic", tBuildingKind::TRubble},
      {"fact4.pic", tBuildingKind::Factory}, {"petrol3.pic", tBuildingKind::Petrol},
      {"tank5.pic", tBuildingKind::Tank},    {"hangar2.pic", tBuildingKind::Hangar}};
  for (const Source& s : sources) {
    PicHandle& pic = g.BuildingPics[static_cast<int>(tTeam::Red)][static_cast<int>(s.kind)];
    GenLoadPic(g, s.file, 0, pic);
    EncodeRLE(g, pic, 258);
  }
}

void FreeBuildPics(Game& g) {
  const tBuildingKind kinds[] = {tBuildingKind::Rubble,  tBuildingKind::TRubble,
                                 tBuildingKind::Factory, tBuildingKind::Petrol,
                                 tBuildingKind::Tank,    tBuildingKind::Hangar};
  for (tBuildingKind k : kinds)
    FreePic(g, g.BuildingPics[static_cast<int>(tTeam::Red)][static_cast<int>(k)]);
}

}  // namespace qav
