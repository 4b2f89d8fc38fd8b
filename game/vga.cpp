/*
 * Draws pixels and runs of bytes into whichever target VidAddress names, the screen memory or the
 * off-screen VPage, and loads the colour registers. A frame built on the page becomes visible when
 * ShowBuf copies it to the screen memory and presents it. TargetPage records the page's address at
 * the time of the call, so VPage must be allocated first.
 */
#include "vga.h"

#include <cstring>

#include "landscape.h"
#include "main.h"
#include "runerror.h"
#include "tokgen.h"

namespace qav {

void TargetScreen(Game& g) { g.VidAddress = {g.plat.ScreenMemory(), VIDEOMEMSIZE}; }

void TargetPage(Game& g) {
  // Without a page the previous target stays in force.
  if (g.VPage) g.VidAddress = {g.VPage, PAGESIZE};
}

void InitVideo(Game& g) {
  g.plat.SetGraphicsMode();
  g.ScreenWidth = 320;
  g.ScreenHeight = 200;
}

void Dot(Game& g, int16_t x, int16_t y, uint8_t col) {
  int32_t offset = static_cast<int32_t>(y) * g.ScreenWidth + x;
  // A negative offset wraps: at width 320, x 0 and y -1 give -320, which becomes 65216, inside the
  // screen memory but beyond a page's 64000 bytes.
  uint32_t wrapped = static_cast<uint32_t>(offset) & 0xFFFFu;
  // On the page, offsets 64000..65535 lie outside the target.
  if (g.VidAddress.base && wrapped < g.VidAddress.size) g.VidAddress.base[wrapped] = col;
}

void VidMove(Game& g, const uint8_t* p, int32_t picOffset, int16_t width) {
  if (!g.VidAddress.base || width <= 0) return;
  uint32_t start = static_cast<uint32_t>(picOffset) & 0xFFFFu;
  if (start >= g.VidAddress.size) return;
  uint32_t n = static_cast<uint32_t>(width);
  // Clips at the target's end and does not wrap: 10 bytes at offset 65530 of the screen copy only
  // 6.
  if (n > g.VidAddress.size - start) n = g.VidAddress.size - start;
  std::memmove(g.VidAddress.base + start, p, n);
}

void SetPal(Game& g, uint8_t c, uint8_t r, uint8_t gr, uint8_t b) {
  g.plat.SetPaletteEntry(c, r, gr, b);
}

void SetDaySky(Game& g) {
  // A pale horizon to a deep blue overhead, 6 bits a component.
  constexpr int kHorizon[3] = {44, 54, 63}, kOverhead[3] = {12, 28, 56};
  constexpr int kSteps = kDaySkyLast - kDaySkyFirst;
  // Both ends are included, 21 colours in all; halfway, at i = 10, the components are 28, 41 and
  // 60.
  for (int i = 0; i <= kSteps; ++i) {
    uint8_t c[3];
    for (int k = 0; k < 3; ++k)
      c[k] = static_cast<uint8_t>(kHorizon[k] + (kOverhead[k] - kHorizon[k]) * i / kSteps);
    g.plat.SetPaletteEntry(static_cast<uint8_t>(kDaySkyFirst + i), c[0], c[1], c[2]);
  }
}

void LoadPal(Game& g, const std::string& paletteName) {
  // Without a file the registers get the mode's own default colours.
  tPal pal;
  const auto def = Platform::DefaultPalette();
  std::memcpy(pal.data(), def.data(), sizeof(tPal));
  if (FileExist(paletteName)) {
    GameFile f;
    f.OpenRead(paletteName, sizeof(tPal));
    f.ReadRecords(pal.data(), 1);
    f.Close();
  }
  for (int i = 0; i < 256; ++i) {
    SetPal(g, static_cast<uint8_t>(i), pal[i].Red, pal[i].Green, pal[i].Blue);
  }
}

void AllocPage(Game& g, uint8_t*& page) { page = g.plat.heap().Alloc(PAGESIZE); }

void FreePage(Game& g, uint8_t*& page) {
  g.plat.heap().Free(page, PAGESIZE);
  // Null marks the page as not held, which TargetPage and RequirePage test for.
  page = nullptr;
}

namespace {

// A page that is not held is a clean error, as a missing strip is.
void RequirePage(const uint8_t* page) {
  if (!page) throw RunError(kInvalidPointer, "frame page not allocated");
}

}  // namespace

void CopyBuf(const uint8_t* from, uint8_t* to) {
  RequirePage(from);
  RequirePage(to);
  std::memcpy(to, from, PAGESIZE);
}

void ShowBuf(Game& g, const uint8_t* page) {
  CopyBuf(page, g.plat.ScreenMemory());
  g.plat.Present();
}

void ShowVPage(Game& g) { ShowBuf(g, g.VPage); }

void Show1Page(Game& g, int16_t offs) {
  if (offs < 0 || offs > WORLDWIDTH - g.ScreenWidth) {
    throw RunError(kRangeCheck, "window column " + std::to_string(offs) + " outside the world");
  }
  RequirePage(g.VPage);
  // A missing strip throws only when its row is reached, so the rows above it are already in
  // VPage.
  for (int i = 0; i < g.ScreenHeight; ++i) {
    if (!g.Strip[i])
      throw RunError(kInvalidPointer, "world row " + std::to_string(i) + " not allocated");
    std::memcpy(g.VPage + i * 320, g.Strip[i] + offs, static_cast<size_t>(g.ScreenWidth));
  }
}

}  // namespace qav
