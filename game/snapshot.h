// A game in play kept whole and put back later: everything that decides the rest of the game
// and what the screen shows, so that a replay can go back to any frame by playing on from a
// kept state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "main.h"

namespace qav {

// The state between two turns of the frame loop. The pictures are left out: they are loaded
// at start-up and never change, so a state kept from one game can be put into another loaded
// from the same files.
struct GameState {
  tScreen Screen;
  tGameLevel GameLevel;
  bool AbortFlag = false;
  int32_t Counter = 0;
  int16_t UsedBuildings = 0;
  std::array<tBullet, MAXBULLET + 1> Bullet{};
  std::array<tBomb, MAXBOMB + 1> Bomb{};
  std::array<tBuilding, MAXBUILDING + 1> Building{};
  tDrom Drom;  // its picture handles are the game's own, and stay
  uint32_t RandSeed = 0;
  int16_t ScreenWidth = 0, ScreenHeight = 0;
  bool drawingOnPage = false;  // VidAddress: the frame page, else the screen
  KeyTable KeyState{}, OldKeys{};
  uint32_t BopCount = 0, FrameCount = 0;
  // The heap blocks' bytes; empty for a block the game does not hold.
  std::vector<uint8_t> rows;  // WORLDHEIGHT strips of WORLDWIDTH bytes
  std::vector<uint8_t> heights, water, page;
  // The platform's screen memory and palette.
  std::vector<uint8_t> screen;
  std::array<uint8_t, 768> palette{};

  // The memory it takes.
  size_t Bytes() const;
};

// Keeps the game's state in `s`, reusing its room.
void SaveState(const Game& g, GameState& s);
// Puts a kept state back into `g`, which must hold the same blocks (a game in play, loaded from
// the same files); std::logic_error when it does not.
void RestoreState(Game& g, const GameState& s);

}  // namespace qav
