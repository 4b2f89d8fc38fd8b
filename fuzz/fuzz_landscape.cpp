// The landscape loader on any bytes as "nqav2.ln2": the file fills the ground and water
// tables, traces its preview on the screen, and the world and its stars are rendered.
//
// The header's reserved bytes, which the game never reads, choose the look: byte 8 mod 3 is
// 0 for the night (as start-up has it), 1 for day, 2 for snow.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_game.h"
#include "fuzz_support.h"
#include "landscape.h"
#include "runerror.h"
#include "vga.h"

using namespace qav;

namespace {

constexpr tScenario kLooks[] = {tScenario::Night, tScenario::Day, tScenario::Snow};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string file = fuzz::WriteInput("nqav2.ln2", data, size);
  const int freeFd = fuzz::LowestFreeDescriptor();
  fuzz::FreshGame fresh;
  Game& g = *fresh.game;
  AllocHeightTable(g);
  AllocStrips(g);
  ClearStrips(g);
  g.Screen.Width = 320;
  g.Screen.Height = 200;
  g.Screen.Scenario = kLooks[(size > 8 ? data[8] : 0) % 3];
  const auto palette = fresh.plat->Palette();

  // Columns read: the low 16 bits of Width as a signed number, at most the world's width.
  const int32_t columns =
      size >= 16 ? std::min<int32_t>(WORLDWIDTH, fuzz::Le16At(data, size, 0)) : 0;
  const bool complete = size >= 16 && size >= 16 + 8 * static_cast<size_t>(std::max(columns, 0));

  bool loaded = false;
  try {
    LoadLandscape(g, file);
    loaded = true;
  } catch (const RunError&) {
  } catch (const ProgramExit&) {
  }
  if (loaded != complete) {
    fuzz::Finding("a landscape file of " + std::to_string(size) + " bytes for " +
                  std::to_string(columns) + " columns was " + (loaded ? "loaded" : "refused"));
  }
  if (loaded) {
    uint32_t beeps = 0;
    for (int32_t x = 0; x < columns; ++x) {
      const uint8_t land = data[16 + 8 * x], water = data[16 + 8 * x + 1];
      if (g.HeightTable[x] != land || g.WaterTable[x] != water) {
        fuzz::Finding("column " + std::to_string(x) + " holds ground " +
                      std::to_string(g.HeightTable[x]) + " and water " +
                      std::to_string(g.WaterTable[x]) + ", the file says " + std::to_string(land) +
                      " and " + std::to_string(water));
      }
      beeps += land > 199;
    }
    if (g.BopCount != beeps) {
      fuzz::Finding(std::to_string(g.BopCount) + " warning beeps for " + std::to_string(beeps) +
                    " columns below the world");
    }
  }
  if (fresh.plat->Palette() != palette) {
    fuzz::Finding("the preview changed the colour registers, which lie behind the screen");
  }

  FreeStrips(g);
  FreeHeightTable(g);
  if (g.plat.heap().BlocksHeld() != 0) fuzz::Finding("blocks left held after every release");
  if (fuzz::LowestFreeDescriptor() != freeFd) fuzz::Finding("the landscape file was left open");
  return 0;
}
