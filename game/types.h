// Shared constants and enumerations of the game.
#pragma once

#include <cmath>
#include <cstdint>

#include "landscape_file.h"  // the world's size, WORLDWIDTH x WORLDHEIGHT

namespace qav {

constexpr int MAXBULLET = 1305;
constexpr int MAXBOMB = 300;
constexpr int MAXBUILDING = 25;
constexpr int KBINT = 9;
constexpr int TIMINT = 28;

constexpr int PAGESIZE = 64000;      // one 320x200 frame
constexpr int VIDEOMEMSIZE = 65536;  // the VGA memory window
constexpr int MAXHEAPBLOCK = 64000;  // largest block the heap hands out

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;

// A floating-point result stored into an integer field: nearest, halves to even, as the FPU
// rounds by default.
inline int32_t Rounded(double v) { return static_cast<int32_t>(std::nearbyint(v)); }

// Every enumeration is one byte holding the ordinal, as stored state and traces rely on.
enum class tHitType : uint8_t { HitNone, HitGround, HitBuilding, HitPlane, HitPetrol, HitSky };
enum class tProjOwner : uint8_t { Player, CompEnemy, CompBuilding };
enum class tTeam : uint8_t { Red, Blue };
enum class tBuildingKind : uint8_t { Rubble, TRubble, Hangar, Petrol, Tank, Factory };
enum class tScenario : uint8_t { Day, Snow, Night };
enum class RLDIR : uint8_t { Right, Left };
enum class tControlState : uint8_t { Control, NoControl, Dying, Landed, Crashed };
enum class tBulletKind : uint8_t { PlaneBull, BuildingBull, Shrapnel };

// A picture handle: the first byte of a run-length picture held on the game heap, or null.
using PicHandle = uint8_t*;

}  // namespace qav
