#include "aircraft.h"

#include <cmath>

#include "buildings.h"
#include "landscape.h"
#include "main.h"
#include "pictures.h"
#include "tokgen.h"
#include "vga.h"

namespace qav {

void tDrom::Init(Game& g) {
  LoadPics(g);
  LastAccel = LastFlip = Lastbomb = LastShoot = 0;
  AccelRate = 1;
  FlipRate = 6;
  Bombrate = 9;
  shootrate = 2;
  MaxSpeed = 8;
  Width = 20;
  Height = 20;
  SmokeColor = 4;
  WheelHeight = 16;
  Respawn(g, kRespawnMapX);
}

void tDrom::LoadPics(Game& g) {
  // Record i - 1 of each set goes to angle i; the two sets alternate.
  for (int i = 1; i <= DROMANGLES; ++i) {
    GenLoadPic(g, "rqav32.pic", static_cast<int16_t>(i - 1), RPic[i]);
    EncodeRLE(g, RPic[i], 482);
    GenLoadPic(g, "Lqav32.pic", static_cast<int16_t>(i - 1), LPic[i]);
    EncodeRLE(g, LPic[i], 482);
  }
}

void tDrom::FreePics(Game& g) {
  for (int i = 1; i <= DROMANGLES; ++i) {
    FreePic(g, RPic[i]);
    FreePic(g, LPic[i]);
  }
}

void tDrom::Respawn(Game& g, int32_t nMapx) {
  MapX = nMapx;
  // The wheels touch the ground under the middle of the picture.
  Mapy = (static_cast<int32_t>(HeightAt(g, MapX / 100 + Width / 2)) - WheelHeight) * 100;
  XSpeed = 0;
  YSpeed = 0;
  Angle = 1;
  Direction = RLDIR::Right;
  CalcTilt();
  GainControl();
  ControlState = tControlState::Landed;
  for (int i = 1; i <= MAXSMOKETRAIL; ++i) SmokeTrails[i] = {MapX, Mapy};
  EngineSpeed = 50;
}

void tDrom::StartDying() {
  SmokeColor = 48;
  ControlState = tControlState::Dying;
}

void tDrom::LoseControl() {
  ControlState = tControlState::NoControl;
  ControlTime = 0;
}

void tDrom::GainControl() {
  SmokeColor = 4;
  ControlState = tControlState::Control;
}

bool tDrom::IsAHit(int32_t testX, int32_t testY) const {
  constexpr int32_t kSafety = 300;  // the box is 3 pixels smaller than the picture on every side
  return MapX + kSafety <= testX && testX < MapX + Width * 100 - kSafety &&
         Mapy + kSafety <= testY && testY < Mapy + Height * 100 - kSafety;
}

void tDrom::MoveDrom(Game& g) {
  MapX += XSpeed;
  Mapy += YSpeed;

  // The window keeps the aircraft at screen column 124.
  g.Screen.Left = static_cast<int16_t>(MapX / 100 - 124);
  ScreenX = static_cast<int16_t>(MapX / 100 - g.Screen.Left);
  Screeny = static_cast<int16_t>(Mapy / 100);

  const int32_t centX = MapX + Width * 50;
  const int32_t centY = Mapy + Height * 50;
  const int16_t used = g.UsedBuildings;
  for (int i = 1; i <= used; ++i) {
    tBuilding& b = g.Building[i];
    if (b.IsAHit(centX, centY) && !b.IsDead()) {
      Bop(g);
      StartDying();
      Explode(g, MapX, Mapy - 500,
              b.Kind == tBuildingKind::Petrol ? tHitType::HitPetrol : tHitType::HitBuilding);
      b.Blowup();
    }
  }

  // Touching the ground in flight is always a crash; only Respawn lands.
  const int32_t ground = HeightAt(g, MapX / 100 + Width / 2) - WheelHeight + 1;
  if (Mapy / 100 >= ground) {
    XSpeed = 0;
    YSpeed = 0;
    ControlState = tControlState::Crashed;
  } else {
    Cruise();
    Fall();
  }

  // The stall: caught at the top of the sky and dropped, out of control.
  if (Screeny < 10) {
    Screeny = 10;
    YSpeed = 100;
    Fall();
    Mapy = 1500;
    Angle = 11;
    XSpeed = 5;
    LoseControl();
  }

  const int32_t now = g.Counter.load();
  if (ControlState == tControlState::NoControl && LastFlip + FlipRate <= now) {
    Angle = static_cast<int16_t>(Angle + 1);
    Flip();
    LastFlip = now;
  }
  if (ControlState == tControlState::Dying) SetDyingAngle();
  // Only the drawing row is held; the aircraft itself may sink lower.
  if (Screeny >= 180) Screeny = 180;
  UpDateTrails();
}

void tDrom::Cruise() {
  if (ControlState != tControlState::Control) return;
  const double b = GetBearing();
  YSpeed = Rounded(std::sin(b) * EngineSpeed);
  XSpeed = Rounded(std::cos(b) * EngineSpeed);
}

void tDrom::Fall() {
  if (ControlState == tControlState::NoControl || ControlState == tControlState::Dying)
    YSpeed += GRAVITY;
}

void tDrom::Thrust(int16_t amt) {
  if (ControlState == tControlState::Landed) ControlState = tControlState::Control;
  EngineSpeed += amt;
  if (EngineSpeed < 50) EngineSpeed = 50;
  if (EngineSpeed > MAXENGSPEED) EngineSpeed = MAXENGSPEED;
}

namespace {

// While out of control every steering call counts towards recovery.
void CountSteering(tDrom& d) {
  if (d.ControlState != tControlState::NoControl) return;
  if (d.ControlTime >= RECOVERYTIME)
    d.GainControl();
  else
    d.ControlTime = static_cast<int16_t>(d.ControlTime + 1);
}

}  // namespace

void tDrom::GoLeft() {
  if (ControlState == tControlState::Control || ControlState == tControlState::NoControl)
    Spin(Direction == RLDIR::Left ? -1 : 1);
  CountSteering(*this);
}

void tDrom::GoRight() {
  if (ControlState == tControlState::Control || ControlState == tControlState::NoControl)
    Spin(Direction == RLDIR::Left ? 1 : -1);
  CountSteering(*this);
}

void tDrom::Spin(int16_t dir) {
  if (Direction == RLDIR::Right)
    Angle = static_cast<int16_t>((Angle + 64 - dir) % 32);
  else
    Angle = static_cast<int16_t>((Angle + 32 + dir) % 32);
  if (Angle == 0) Angle = 32;
  CalcTilt();
}

void tDrom::Flip() {
  // The bearing stays; only the picture set changes, so the aircraft rolls over.
  Direction = Direction == RLDIR::Right ? RLDIR::Left : RLDIR::Right;
  Spin(16);
}

void tDrom::CalcTilt() {
  if (Direction == RLDIR::Right)
    Tilt = static_cast<int16_t>(Angle < 16 ? 1 - Angle : 33 - Angle);
  else
    Tilt = static_cast<int16_t>(Angle < 16 ? Angle - 1 : Angle - 32);
}

double tDrom::GetBearing() const {
  const int steps = Direction == RLDIR::Right ? Angle - 1 : Angle + 16 - 1;
  return steps / 32.0 * kTwoPi;
}

int16_t tDrom::GetRearOffX() const {
  const double phi = Angle / 32.0 * kTwoPi;
  const int32_t r = Rounded(std::cos(phi) * Width / 2.0);
  return static_cast<int16_t>(Direction == RLDIR::Right ? Width / 2 - r : Width / 2 + r);
}

int16_t tDrom::GetRearOffY() const {
  const double phi =
      Direction == RLDIR::Right ? (Angle + 16) / 32.0 * kTwoPi : Angle / 32.0 * kTwoPi;
  return static_cast<int16_t>(Height / 2 + Rounded(std::sin(phi) * Height / 2.0));
}

void tDrom::SetDyingAngle() {
  int32_t a;
  if (XSpeed == 0) {
    a = YSpeed > 0 ? 9 : 25;
  } else {
    // The arc tangent is held in single precision before it is scaled.
    const float ang = static_cast<float>(std::atan(static_cast<double>(YSpeed) / XSpeed));
    a = Rounded(static_cast<double>(ang) / kTwoPi * 32.0);
    if (XSpeed < 0) a += 16;
  }
  a = (a - 1 + 64) % 32;
  if (Direction == RLDIR::Left) a = (a + 16) % 32;
  if (a == 0) a = 32;
  Angle = static_cast<int16_t>(a);
}

void tDrom::UpDateTrails() {
  for (int i = 1; i < MAXSMOKETRAIL; ++i) SmokeTrails[i] = SmokeTrails[i + 1];
  SmokeTrails[MAXSMOKETRAIL] = {MapX + GetRearOffX() * 100, Mapy + GetRearOffY() * 100};
}

void tDrom::Shoot(Game& g) {
  // The tick is taken before the pool is searched: a refused shot still delays the next.
  const int32_t now = g.Counter.load();
  if (now - shootrate < LastShoot) return;
  LastShoot = now;
  const int bn = tBullet::FindFree(g);
  if (bn == 0) return;
  tBullet& b = g.Bullet[bn];
  const double bearing = GetBearing();
  b.Used = true;
  b.XSpeed = Rounded(std::cos(bearing) * SHOOTSPEED) + XSpeed;
  b.YSpeed = Rounded(std::sin(bearing) * SHOOTSPEED) + YSpeed;
  b.MapX = MapX + GetRearOffX() * 100;
  b.Mapy = Mapy + GetRearOffY() * 100;
  b.Color = static_cast<int16_t>(118 + g.Random(10));
  b.Owner = tProjOwner::Player;
  b.Kind = tBulletKind::PlaneBull;
}

void tDrom::DropBomb(Game& g) {
  const int32_t now = g.Counter.load();
  if (now - Bombrate < Lastbomb) return;
  Lastbomb = now;
  const int bn = tBomb::FindFree(g);
  if (bn == 0) return;
  tBomb& b = g.Bomb[bn];
  b.Used = true;
  b.XSpeed = XSpeed;
  b.YSpeed = YSpeed;
  b.Owner = tProjOwner::Player;
  b.Angle = Angle;
  // Released one step clockwise of straight out of the underside: below in level flight.
  const double a = (Angle + 8) / 32.0 * kTwoPi;
  b.MapX = MapX + Rounded(std::cos(a) * BOMBDROPDIST);
  b.Mapy = Mapy + Rounded(std::sin(a) * BOMBDROPDIST);
}

void tDrom::ShowTrails(Game& g) {
  for (int i = 1; i <= MAXSMOKETRAIL; ++i) {
    const int16_t x = static_cast<int16_t>(SmokeTrails[i].x / 100 - g.Screen.Left);
    const int16_t y = static_cast<int16_t>(SmokeTrails[i].y / 100);
    // Older points are darker; column 0 and row 0 are never plotted.
    if (x > 0 && x < 320 && y > 0 && y < 200)
      Dot(g, x, y, static_cast<uint8_t>(i / 2 + SmokeColor));
  }
}

}  // namespace qav
