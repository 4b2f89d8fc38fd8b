// The palette loader on any bytes as "qav.pal": a file of at least 768 bytes sets all 256
// colour registers from its first 768; a shorter one is the file layer's read error.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_game.h"
#include "fuzz_support.h"
#include "runerror.h"
#include "vga.h"

using namespace qav;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string file = fuzz::WriteInput("qav.pal", data, size);
  const int freeFd = fuzz::LowestFreeDescriptor();
  fuzz::FreshGame fresh;
  Game& g = *fresh.game;

  bool loaded = false;
  try {
    LoadPal(g, file);
    loaded = true;
  } catch (const RunError&) {
  } catch (const ProgramExit&) {
  }

  if (loaded != (size >= 768)) {
    fuzz::Finding(std::string("a palette file of ") + std::to_string(size) + " bytes was " +
                  (loaded ? "accepted" : "refused"));
  }
  if (loaded) {
    // Each register holds its 6-bit intensity, straight from the file.
    const auto& pal = fresh.plat->Palette();
    for (size_t i = 0; i < 768; ++i) {
      if (pal[i] != (data[i] & 63)) {
        fuzz::Finding("colour register " + std::to_string(i / 3) + " component " +
                      std::to_string(i % 3) + " is " + std::to_string(pal[i]) + ", the file says " +
                      std::to_string(data[i]));
      }
    }
  }
  if (fuzz::LowestFreeDescriptor() != freeFd) fuzz::Finding("the palette file was left open");
  return 0;
}
