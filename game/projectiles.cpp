#include "projectiles.h"

#include <cmath>

#include "buildings.h"
#include "landscape.h"
#include "main.h"
#include "pictures.h"
#include "tokgen.h"
#include "vga.h"

namespace qav {

namespace {

// Crater depth in rows by distance from the centre column: sqrt(5^2 - d^2), rounded.
constexpr int16_t kDivotDepth[2 * DIVOTSIZE + 1] = {0, 3, 4, 5, 5, 5, 5, 5, 4, 3, 0};

struct Blast {
  int size;   // shrapnel pieces
  int force;  // speed spread on each axis
};

Blast BlastOf(tHitType kind) {
  switch (kind) {
    case tHitType::HitGround: return {23, 333};
    case tHitType::HitBuilding: return {BOMBEXPLOSION, BOMBFORCE};
    case tHitType::HitPlane: return {70, 200};
    case tHitType::HitPetrol: return {420, 4000};
    default: return {0, 0};
  }
}

// One shrapnel colour inside the explosion's band.
int16_t BandColor(Game& g, uint16_t band) {
  if (band <= 6) return static_cast<int16_t>(152 + g.Random(7));
  if (band <= 11) return static_cast<int16_t>(48 + g.Random(8));
  if (band <= 15) return static_cast<int16_t>(20 + g.Random(11));
  if (band <= 20) return static_cast<int16_t>(g.Random(15));
  return static_cast<int16_t>(82 + g.Random(29));
}

}  // namespace

tHitType tProjectile::CheckForHit(Game& g, int checkKind) {
  tHitType res = tHitType::HitNone;
  const int32_t centX = MapX + Width * 50;
  const int32_t centY = Mapy + Height * 50;
  if (checkKind & CHECKBUILDINGS) {
    // Every building is tested: one projectile can bring down several.
    const int16_t used = g.UsedBuildings;
    for (int i = 1; i <= used; ++i) {
      tBuilding& b = g.Building[i];
      if (b.IsAHit(centX, centY) && !b.IsDead() && Owner == tProjOwner::Player) {
        Bop(g);
        res = b.Kind == tBuildingKind::Petrol ? tHitType::HitPetrol : tHitType::HitBuilding;
        b.Blowup();
      }
    }
  }
  // The aircraft is hit whoever fired, and whatever state it is in.
  if ((checkKind & CHECKPLANE) && g.Drom.IsAHit(centX, centY)) {
    g.Drom.StartDying();
    res = tHitType::HitPlane;
  }
  return res;
}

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

void tBullet::Move(Game& g) {
  if (!Used) return;
  MapX += XSpeed;
  Mapy += YSpeed;
  if (Kind == tBulletKind::Shrapnel) YSpeed += 18;

  // A death does not end the move: the later steps still run on the freed slot.
  if (Mapy <= 0 || MapX <= 0 || MapX / 100 > WORLDWIDTH - 1)
    Die(0);
  else if (Mapy / 100 > HeightAt(g, MapX / 100))
    Die(0);
  if (Age > MAXBULLETAGE)
    Die(0);
  else
    Age = static_cast<int16_t>(Age + 1);
  if (!g.Screen.OnScreen(static_cast<int16_t>(MapX / 100 - g.Screen.Left),
                         static_cast<int16_t>(Mapy / 100)))
    Die(0);

  tHitType hit = tHitType::HitNone;
  if (Kind == tBulletKind::PlaneBull)
    hit = CheckForHit(g, CHECKBUILDINGS);
  else if (Kind == tBulletKind::BuildingBull)
    hit = CheckForHit(g, CHECKPLANE);
  // A building's bullet that hits the aircraft flies on.
  if (Kind == tBulletKind::PlaneBull &&
      (hit == tHitType::HitBuilding || hit == tHitType::HitPetrol)) {
    Explode(g, MapX, Mapy - 500, hit);
    Die(0);
  }
}

void tBullet::Draw(Game& g) {
  if (!Used) return;
  ScreenX = static_cast<int16_t>(MapX / 100 - g.Screen.Left);
  Screeny = static_cast<int16_t>(Mapy / 100);
  if (g.Screen.OnScreen(ScreenX, Screeny)) Dot(g, ScreenX, Screeny, static_cast<uint8_t>(Color));
}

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

void tBomb::Move(Game& g) {
  if (!Used) return;
  MapX += XSpeed;
  Mapy += YSpeed;
  // Drag slows the horizontal flight only, and never below 24 either way.
  const int sign = (XSpeed > 0) - (XSpeed < 0);
  XSpeed = Rounded(XSpeed - 0.02 * std::abs(XSpeed) * sign);
  YSpeed += GRAVITY;

  // The picture turns along the flight.
  int32_t a;
  if (XSpeed == 0) {
    a = YSpeed > 0 ? 9 : 25;
  } else {
    const double rad = std::atan(static_cast<double>(YSpeed) / XSpeed);
    a = Rounded(rad / kTwoPi * 32.0);
    if (XSpeed < 0) a += 16;
  }
  a = (a + 1 + 64) % 32;
  Angle = static_cast<int16_t>(a == 0 ? 32 : a);

  const int32_t centX = MapX + Width * 50;
  const int32_t centY = Mapy + Height * 50;
  if (Mapy < 0 || MapX < 0 || MapX / 100 > WORLDWIDTH - 1) {
    Die(g, tHitType::HitSky);
    return;
  }
  // Past the last column there is no ground to strike.
  if (centX / 100 <= WORLDWIDTH - 1 && centY / 100 + Height / 2 > HeightAt(g, centX / 100))
    Die(g, tHitType::HitGround);
  // A bomb that has just struck the ground can still hit a building or the aircraft.
  const tHitType hit = CheckForHit(g, CHECKBUILDINGS + CHECKPLANE);
  if (hit != tHitType::HitNone) Die(g, hit);
}

void tBomb::Draw(Game& g) {
  if (!Used) return;
  ScreenX = static_cast<int16_t>(MapX / 100 - g.Screen.Left);
  Screeny = static_cast<int16_t>(Mapy / 100);
  if (g.Screen.HoldsPicture(ScreenX, Screeny, Width, Height)) {
    ShowImageRLE(g, g.BombPics[Angle], Width, Height, ScreenX, Screeny);
  }
}
void tBomb::Die(Game& g, tHitType deathType) {
  Used = false;
  const uint16_t band = g.Random(28);  // drawn for every kind, also when nothing flies
  const Blast blast = BlastOf(deathType);
  if (deathType == tHitType::HitGround)
    MakeDivot(g, MapX / 100 + Width / 2, Mapy / 100 + Height / 2 + 5);
  for (int piece = 0; piece < blast.size; ++piece) {
    const int bn = tBullet::FindFree(g);
    if (bn == 0) continue;  // a full pool makes no piece and no draws
    tBullet& b = g.Bullet[bn];
    b.Used = true;
    b.XSpeed = g.Random(static_cast<uint16_t>(blast.force)) - blast.force / 2;
    b.YSpeed = g.Random(static_cast<uint16_t>(blast.force)) - blast.force / 2;
    b.MapX = MapX;
    b.Mapy = Mapy + 1000;
    b.Kind = tBulletKind::Shrapnel;
    b.Color = BandColor(g, band);
    b.Owner = tProjOwner::Player;
  }
}

void tBomb::MakeDivot(Game& g, int32_t sx, int32_t sy) {
  if (sy + DIVOTSIZE > g.Screen.Height - 10) return;
  for (int32_t i = sx - DIVOTSIZE; i <= sx + DIVOTSIZE; ++i) {
    // The crater is cut at the world's edges.
    if (i < 0 || i >= WORLDWIDTH) continue;
    const int16_t h = kDivotDepth[i - sx + DIVOTSIZE];
    const int16_t oldHeight = HeightAt(g, i);
    if (oldHeight + h < g.Screen.Height) {
      VStripLine(g, static_cast<int16_t>(i), oldHeight, static_cast<int16_t>(oldHeight + h), 0, 5);
      HeightAt(g, i) = static_cast<uint8_t>(oldHeight + h);
    }
  }
  // Every building comes to rest on the ground under its middle column.
  const int16_t used = g.UsedBuildings;
  for (int i = 1; i <= used; ++i) {
    tBuilding& b = g.Building[i];
    b.Mapy = (static_cast<int32_t>(HeightAt(g, b.MapX / 100 + b.Width / 2)) - b.Height) * 100;
  }
}

void Explode(Game& g, int32_t mapX, int32_t mapY, tHitType kind) {
  // A free bomb slot carries the blast's position without being taken; with none free the
  // explosion is skipped.
  const int n = tBomb::FindFree(g);
  if (n == 0) return;
  tBomb& carrier = g.Bomb[n];
  carrier.MapX = mapX;
  carrier.Mapy = mapY;
  carrier.Die(g, kind);
}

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
