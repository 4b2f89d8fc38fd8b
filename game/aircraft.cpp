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
