#include "aircraft.h"

#include "main.h"
#include "pictures.h"

namespace qav {

// The aircraft's behaviour arrives with its own work; until then these are inert.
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
  Respawn(g, 108000);
}

void tDrom::LoadPics(Game&) {}

void tDrom::FreePics(Game& g) {
  for (int i = 1; i <= DROMANGLES; ++i) {
    FreePic(g, RPic[i]);
    FreePic(g, LPic[i]);
  }
}

void tDrom::Respawn(Game&, int32_t) {}
void tDrom::StartDying() {}
void tDrom::LoseControl() {}
void tDrom::GainControl() {}
bool tDrom::IsAHit(int32_t, int32_t) const { return false; }
void tDrom::MoveDrom(Game&) {}
void tDrom::Thrust(int16_t amt) {
  if (ControlState == tControlState::Landed) ControlState = tControlState::Control;
  EngineSpeed += amt;
  if (EngineSpeed < 50) EngineSpeed = 50;
  if (EngineSpeed > MAXENGSPEED) EngineSpeed = MAXENGSPEED;
}
void tDrom::GoLeft(Game&) {}
void tDrom::GoRight(Game&) {}
void tDrom::Flip(Game&) {}
void tDrom::CalcTilt() {}
void tDrom::Shoot(Game&) {}
void tDrom::DropBomb(Game&) {}
void tDrom::ShowTrails(Game&) {}

}  // namespace qav
