// The video layer: graphics mode, palette, the primitive writes into the drawing target,
// and the off-screen frame page.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace qav {

struct Game;

struct tRGB {
  uint8_t Red, Green, Blue;
};
using tPal = std::array<tRGB, 256>;
static_assert(sizeof(tPal) == 768, "palette record is 768 bytes");

// The drawing target: the screen memory (65536 bytes) or the frame page (64000 bytes).
struct DrawTarget {
  uint8_t* base = nullptr;
  uint32_t size = 0;
};

void InitVideo(Game& g);
// One pixel at (y * ScreenWidth + x) mod 65536 of the drawing target; never outside it.
void Dot(Game& g, int16_t x, int16_t y, uint8_t col);
// `width` bytes from `p` to the drawing target at `picOffset` mod 65536; bytes that would
// land outside the target are dropped.
void VidMove(Game& g, const uint8_t* p, int32_t picOffset, int16_t width);
void SetPal(Game& g, uint8_t c, uint8_t r, uint8_t gr, uint8_t b);
void LoadPal(Game& g, const std::string& paletteName);
// The day look's sky: colours kDaySkyFirst (at the horizon) to kDaySkyLast (overhead), which the
// day's sky is drawn with, become a day sky in the colour registers (the file is untouched).
constexpr int kDaySkyFirst = 78, kDaySkyLast = 98;
void SetDaySky(Game& g);

// Frame pages.
void AllocPage(Game& g, uint8_t*& page);
void FreePage(Game& g, uint8_t*& page);
void CopyBuf(const uint8_t* from, uint8_t* to);
void ShowBuf(Game& g, const uint8_t* page);
void ShowVPage(Game& g);
// Cuts the window at world column `offs` (0..2279) out of the strips into VPage.
void Show1Page(Game& g, int16_t offs);

// Points the drawing target at the screen or at VPage.
void TargetScreen(Game& g);
void TargetPage(Game& g);

}  // namespace qav
