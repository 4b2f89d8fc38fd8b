#include "buildings.h"

#include <cmath>

#include "landscape.h"
#include "main.h"
#include "pictures.h"

namespace qav {

void tBuilding::Init(Game& g, int32_t nMapx, tBuildingKind nKind, tTeam nOwner) {
  // The size comes first because Mapy depends on Height: with the ground at row 180 the top is row
  // 164, stored as 16400, and the picture ends at row 179.
  Width = 16;
  Height = 16;
  Health = 1;
  MapX = nMapx;
  // The bottom row rests just above the ground under the left column.
  Mapy = (static_cast<int32_t>(HeightAt(g, MapX / 100)) - Height) * 100;
  LastShot = 0;
  ShootRate = 8;
  ShootSpeed = 300;
  Kind = nKind;
  Owner = nOwner;
}

// Wrecks still report hits, so MoveDrom also asks IsDead before it blows a building up.
bool tBuilding::IsAHit(int32_t testX, int32_t testY) const {
  // No bottom edge: everything below the roof within the building's columns counts.
  return testX >= MapX && testY >= Mapy && testX < MapX + Width * 100;
}

bool tBuilding::IsDead() const {
  return Health <= 0 || Kind == tBuildingKind::Rubble || Kind == tBuildingKind::TRubble;
}

// Health stays as it was; the new Kind alone makes IsDead true. A second call would turn TRubble
// into Rubble, so test IsDead first.
void tBuilding::Blowup() {
  Kind = Kind == tBuildingKind::Tank ? tBuildingKind::TRubble : tBuildingKind::Rubble;
}

void tBuilding::ShootPlayer(Game& g) {
  if (!g.Screen.OnScreen(static_cast<int16_t>(MapX / 100 - g.Screen.Left),
                         static_cast<int16_t>(Mapy / 100)))
    return;
  const int32_t now = g.Counter.load();
  // With LastShot at 100 and ShootRate at 8, tick 107 is refused and tick 108 may fire.
  if (now - ShootRate < LastShot) return;
  if (!g.GameLevel.Shoots(Kind)) return;
  const int bn = tBullet::FindFree(g);
  const int32_t dx = g.Drom.MapX - MapX;
  // Rows grow downwards, so dy is negative while the aircraft is higher than the building.
  const int32_t dy = g.Drom.Mapy - Mapy;
  // Only an aircraft more than SafeHeight above the roof is fired at.
  if (-dy <= g.GameLevel.SafeHeight) return;
  if (bn == 0) return;

  tBullet& b = g.Bullet[bn];
  b.Used = true;
  b.MapX = MapX + (Width * 100) / 2;
  b.Mapy = Mapy + (Height * 100) / 2;
  // Aimed along the line between the two top-left corners, without leading the target; the
  // sum of squares is a 32-bit value and the factor is held in single precision.
  const int32_t squares =
      static_cast<int32_t>(static_cast<int64_t>(dy) * dy + static_cast<int64_t>(dx) * dx);
  // For dx 3000 and dy -4000 the distance is 5000 and the factor 0.06, giving speeds 180 and -240,
  // which together make 300.
  const float speed = static_cast<float>(ShootSpeed / std::sqrt(static_cast<double>(squares)));
  b.XSpeed = Rounded(dx * static_cast<double>(speed));
  b.YSpeed = Rounded(dy * static_cast<double>(speed));
  b.Owner = tProjOwner::CompBuilding;
  b.Color = 13;
  b.Kind = tBulletKind::BuildingBull;
  // Set only after a real shot, so a refused attempt costs no waiting time, unlike in
  // tDrom::Shoot.
  LastShot = now;
}

void tBuilding::Draw(Game& g) {
  ScreenX = static_cast<int16_t>(MapX / 100 - g.Screen.Left);
  Screeny = static_cast<int16_t>(Mapy / 100);
  if (g.Screen.HoldsPicture(ScreenX, Screeny, Width, Height)) {
    ShowImageRLE(g, g.BuildingPics[static_cast<int>(Owner)][static_cast<int>(Kind)], Width, Height,
                 ScreenX, Screeny);
  }
}

void InitBuildings(Game& g) {
  // Their columns are the landscape file's (kBuildingColumns), which the converter shows.
  using K = tBuildingKind;
  static const tBuildingKind kinds[kBuildingColumns.size()] = {
      K::Factory, K::Tank,   K::Factory, K::Factory, K::Tank,   K::Hangar, K::Factory,
      K::Petrol,  K::Hangar, K::Tank,    K::Tank,    K::Hangar, K::Petrol, K::Factory,
      K::Factory, K::Tank,   K::Tank,    K::Hangar,  K::Hangar, K::Factory};
  int slot = 1;
  for (size_t i = 0; i < kBuildingColumns.size(); ++i) {
    g.Building[slot++].Init(g, kBuildingColumns[i] * 100, kinds[i], tTeam::Red);
  }
  g.UsedBuildings = static_cast<int16_t>(slot - 1);
}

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
    // Only Red pictures are filled, matching the owner InitBuildings gives each building.
    PicHandle& pic = g.BuildingPics[static_cast<int>(tTeam::Red)][static_cast<int>(s.kind)];
    GenLoadPic(g, s.file, 0, pic);
    EncodeRLE(g, pic, 258);
  }
}

void FreeBuildPics(Game& g) {
  // Keep these kinds in step with the list in LoadBuildPics, or a loaded picture is never freed
  // here.
  const tBuildingKind kinds[] = {tBuildingKind::Rubble,  tBuildingKind::TRubble,
                                 tBuildingKind::Factory, tBuildingKind::Petrol,
                                 tBuildingKind::Tank,    tBuildingKind::Hangar};
  for (tBuildingKind k : kinds)
    FreePic(g, g.BuildingPics[static_cast<int>(tTeam::Red)][static_cast<int>(k)]);
}

}  // namespace qav
