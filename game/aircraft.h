// The player's aircraft: state, pictures, life cycle, flight model, guns and smoke trail.
#pragma once

#include <array>
#include <cstdint>

#include "landscape_file.h"
#include "projectiles.h"
#include "types.h"

namespace qav {

struct Game;

constexpr int DROMANGLES = 32;
constexpr int MAXSMOKETRAIL = 16;
constexpr int RECOVERYTIME = 18;
constexpr int THRUSTPOWER = 50;
constexpr int MAXENGSPEED = 700;
constexpr int SHOOTSPEED = 400;
constexpr int BOMBDROPDIST = 1500;
// Where the aircraft stands at the start and after the respawn key.
constexpr int32_t kRespawnMapX = kStartColumn * 100;

struct tDrom : tMoveSprite {
  int16_t Angle = 0;
  RLDIR Direction = RLDIR::Right;
  std::array<PicHandle, DROMANGLES + 1> RPic{};  // 1..32
  std::array<PicHandle, DROMANGLES + 1> LPic{};  // 1..32
  int16_t AccelRate = 0;
  int16_t FlipRate = 0;
  int16_t Bombrate = 0;
  int16_t shootrate = 0;
  int32_t LastAccel = 0;
  int32_t LastFlip = 0;
  int32_t Lastbomb = 0;
  int32_t LastShoot = 0;
  int16_t MaxSpeed = 0;
  int16_t WheelHeight = 0;
  int16_t ControlTime = 0;
  int16_t Tilt = 0;
  std::array<tPoint, MAXSMOKETRAIL + 1> SmokeTrails{};  // 1..16, 1 the oldest
  tControlState ControlState = tControlState::Control;
  int32_t EngineSpeed = 0;
  int16_t SmokeColor = 0;

  void Init(Game& g);
  void LoadPics(Game& g);
  void FreePics(Game& g);
  void Respawn(Game& g, int32_t nMapx);
  void StartDying();
  void LoseControl();
  void GainControl();
  bool IsAHit(int32_t testX, int32_t testY) const;

  void MoveDrom(Game& g);
  void Cruise();
  void Fall();
  void Thrust(int16_t amt);
  void GoLeft();
  void GoRight();
  void Spin(int16_t dir);
  void Flip();
  void CalcTilt();
  double GetBearing() const;  // radians, clockwise from the rightward horizontal
  int16_t GetRearOffX() const;
  int16_t GetRearOffY() const;
  void SetDyingAngle();
  void UpDateTrails();

  void Shoot(Game& g);
  void DropBomb(Game& g);
  void ShowTrails(Game& g);
};

}  // namespace qav
