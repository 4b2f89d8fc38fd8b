/*
 * Copies a running game's fields and memory blocks into a GameState and writes them back. Blocks
 * are kept by content rather than by address, with an empty vector standing for a block the game
 * does not hold. Restoring compares that emptiness, and the sizes, with the target game's own
 * pointers before it writes into the blocks that game already has. Saving and restoring list the
 * same fields, so a field added to one must be added to the other.
 */
#include "snapshot.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

namespace qav {

namespace {

void SaveBlock(const uint8_t* block, size_t size, std::vector<uint8_t>& into) {
  if (block) {
    into.assign(block, block + size);
  } else {
    into.clear();
  }
}

// Copies as many bytes as were kept and checks no size itself; RestoreState's fits test must have
// passed first.
void RestoreBlock(uint8_t* block, const std::vector<uint8_t>& from) {
  if (block) std::memcpy(block, from.data(), from.size());
}

}  // namespace

size_t GameState::Bytes() const {
  // Capacity, not size, because a reused state keeps its room even when a vector is emptied.
  return sizeof(GameState) + rows.capacity() + heights.capacity() + water.capacity() +
         page.capacity() + screen.capacity() + GameLevel.LevelName.capacity();
}

void SaveState(const Game& g, GameState& s) {
  s.Screen = g.Screen;
  s.GameLevel = g.GameLevel;
  s.AbortFlag = g.AbortFlag;
  s.Counter = g.Counter;
  s.UsedBuildings = g.UsedBuildings;
  s.Bullet = g.Bullet;
  s.Bomb = g.Bomb;
  s.Building = g.Building;
  s.Drom = g.Drom;
  s.RandSeed = g.RandSeed;
  s.ScreenWidth = g.ScreenWidth;
  s.ScreenHeight = g.ScreenHeight;
  // Kept as a flag because the page's address means nothing in another game; without a page it is
  // false.
  s.drawingOnPage = g.VPage && g.VidAddress.base == g.VPage;
  s.KeyState = g.KeyState;
  s.OldKeys = g.OldKeys;
  s.BopCount = g.BopCount;
  s.FrameCount = g.FrameCount;
  // The strips count as present only when all pointers are set; a single null one leaves rows
  // empty.
  const bool hasStrips = std::all_of(g.Strip.begin(), g.Strip.end(), [](auto* p) { return p; });
  s.rows.resize(hasStrips ? static_cast<size_t>(WORLDHEIGHT) * WORLDWIDTH : 0);
  if (hasStrips) {
    for (int y = 0; y < WORLDHEIGHT; ++y)
      std::memcpy(s.rows.data() + static_cast<size_t>(y) * WORLDWIDTH, g.Strip[y], WORLDWIDTH);
  }
  SaveBlock(g.HeightTable, WORLDWIDTH, s.heights);
  SaveBlock(g.WaterTable, WORLDWIDTH, s.water);
  SaveBlock(g.VPage, PAGESIZE, s.page);
  const uint8_t* screen = g.plat.ScreenMemory();
  s.screen.assign(screen, screen + VIDEOMEMSIZE);
  s.palette = g.plat.Palette();
}

void RestoreState(Game& g, const GameState& s) {
  // Every check first, so that a state that does not fit changes nothing.
  const bool hasStrips = std::all_of(g.Strip.begin(), g.Strip.end(), [](auto* p) { return p; });
  if (hasStrips != !s.rows.empty() || s.screen.size() != VIDEOMEMSIZE ||
      (hasStrips && s.rows.size() != static_cast<size_t>(WORLDHEIGHT) * WORLDWIDTH) ||
      (s.drawingOnPage && !g.VPage)) {
    throw std::logic_error("a kept state does not fit this game: the world or the screen");
  }
  auto fits = [](const uint8_t* block, size_t size, const std::vector<uint8_t>& from) {
    // Both absent, or both present with the exact size: a null page fits only an empty vector, a
    // held one only 64000 bytes.
    return (block != nullptr) == !from.empty() && (!block || from.size() == size);
  };
  if (!fits(g.HeightTable, WORLDWIDTH, s.heights) || !fits(g.WaterTable, WORLDWIDTH, s.water) ||
      !fits(g.VPage, PAGESIZE, s.page)) {
    throw std::logic_error("a kept state does not fit this game: its tables or its page");
  }

  g.Screen = s.Screen;
  g.GameLevel = s.GameLevel;
  g.AbortFlag = s.AbortFlag;
  g.Counter = s.Counter;
  g.UsedBuildings = s.UsedBuildings;
  g.Bullet = s.Bullet;
  g.Bomb = s.Bomb;
  g.Building = s.Building;
  // Assigning Drom whole would bring in picture pointers from the game that was saved, so this
  // game's own are put back afterwards.
  const auto rightPics = g.Drom.RPic, leftPics = g.Drom.LPic;
  g.Drom = s.Drom;
  g.Drom.RPic = rightPics;
  g.Drom.LPic = leftPics;
  g.RandSeed = s.RandSeed;
  g.ScreenWidth = s.ScreenWidth;
  g.ScreenHeight = s.ScreenHeight;
  g.VidAddress = s.drawingOnPage ? DrawTarget{g.VPage, PAGESIZE}
                                 : DrawTarget{g.plat.ScreenMemory(), VIDEOMEMSIZE};
  g.KeyState = s.KeyState;
  g.OldKeys = s.OldKeys;
  g.BopCount = s.BopCount;
  g.FrameCount = s.FrameCount;
  if (hasStrips) {
    for (int y = 0; y < WORLDHEIGHT; ++y)
      std::memcpy(g.Strip[y], s.rows.data() + static_cast<size_t>(y) * WORLDWIDTH, WORLDWIDTH);
  }
  RestoreBlock(g.HeightTable, s.heights);
  RestoreBlock(g.WaterTable, s.water);
  RestoreBlock(g.VPage, s.page);
  std::memcpy(g.plat.ScreenMemory(), s.screen.data(), VIDEOMEMSIZE);
  // Three bytes per colour: entry 255 reads bytes 765 to 767, the last of the 768.
  for (int i = 0; i < 256; ++i)
    g.plat.SetPaletteEntry(static_cast<uint8_t>(i), s.palette[i * 3], s.palette[i * 3 + 1],
                           s.palette[i * 3 + 2]);
}

}  // namespace qav
