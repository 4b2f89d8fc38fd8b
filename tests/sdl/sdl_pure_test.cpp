// The backend's pure parts: the key table, the palette's colours, the letterbox, the scaling,
// and where a saved window place may open the window.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "key_cases.h"
#include "platform_sdl.h"

namespace qav {
namespace {

// Runs one key through the table the way a key event would, PcKeyFor first and then PcKeyBytes.
// The returned count decides how much of the two-byte buffer is kept, so a count of 0 gives an
// empty vector, and no sequence may be longer than two bytes.
std::vector<int> Bytes(SDL_Scancode sc, bool down) {
  uint8_t out[2] = {0, 0};
  int n = PcKeyBytes(PcKeyFor(sc), down, out);
  return std::vector<int>(out, out + n);
}

class PcKeyTable : public ::testing::TestWithParam<testdata::PcKeyCase> {};

// The key table's own cases, by SDL's scancodes (the USB HID usages).
TEST_P(PcKeyTable, MakeAndBreakBytes) {
  const testdata::PcKeyCase& c = GetParam();
  const auto sc = static_cast<SDL_Scancode>(c.usage);
  EXPECT_EQ(Bytes(sc, true), c.make) << SDL_GetScancodeName(sc);
  EXPECT_EQ(Bytes(sc, false), c.brk) << SDL_GetScancodeName(sc);
}

INSTANTIATE_TEST_SUITE_P(Keys, PcKeyTable, ::testing::ValuesIn(testdata::PcKeyCases()),
                         [](const auto& info) {
                           // GoogleTest accepts only letters, digits and underscores in a case
                           // name and wants each name in a suite to be unique. Punctuation in
                           // SDL's key names is therefore dropped and the usage number added: the
                           // two full stop keys become "_55" and "Keypad_99".
                           const auto sc = static_cast<SDL_Scancode>(info.param.usage);
                           std::string name;
                           for (char ch : std::string(SDL_GetScancodeName(sc))) {
                             // isalnum is undefined for a negative char, hence the cast.
                             if (std::isalnum(static_cast<unsigned char>(ch))) name += ch;
                           }
                           // "Keypad ." and "." keep apart
                           return name + "_" + std::to_string(info.param.usage);
                         });

// Every letter has a code of its own, below the extended range.
TEST(PcKeys, LettersAreDistinctMakeCodes) {
  // Indexed by make code, so 128 entries cover codes 0 to 127.
  std::vector<bool> used(128, false);
  // The loop relies on SDL numbering the letters without gaps from A to Z.
  for (int sc = SDL_SCANCODE_A; sc <= SDL_SCANCODE_Z; ++sc) {
    PcKey k = PcKeyFor(static_cast<SDL_Scancode>(sc));
    // These checks are fatal because the code becomes an index into used below; with EXPECT, a
    // code out of range would go on to read and write outside the vector.
    ASSERT_TRUE(k.known);
    ASSERT_GT(Make(k.code), 0);
    ASSERT_LT(Make(k.code), kBreakBit);
    EXPECT_FALSE(k.extended);
    EXPECT_FALSE(used[Make(k.code)]) << SDL_GetScancodeName(static_cast<SDL_Scancode>(sc));
    used[Make(k.code)] = true;
  }
}

// Palette parts run from 0 to 63 and must spread over 0 to 255. The wanted values fit (v << 2) |
// (v >> 4): 63 gives 255, 32 gives 130 (0x82), 16 gives 65 (0x41) and 1 gives 4. A shift alone
// would leave full red at 252. Colour 0 shows that black is opaque too.
TEST(Palette, EntriesBecomeOpaqueArgb) {
  std::array<uint8_t, 768> pal{};
  pal[7 * 3 + 0] = 63;  // colour 7: bright red
  pal[200 * 3 + 0] = 32;
  pal[200 * 3 + 1] = 16;
  pal[200 * 3 + 2] = 1;
  pal[255 * 3 + 2] = 63;
  const auto argb = PaletteToArgb(pal);
  EXPECT_EQ(argb[0], 0xFF000000u);
  EXPECT_EQ(argb[7], 0xFFFF0000u);
  EXPECT_EQ(argb[200], 0xFF824104u);
  EXPECT_EQ(argb[255], 0xFF0000FFu);
}

// An output size in pixels and the rectangle the picture should get in it.
struct BoxCase {
  int outW, outH;
  ViewRect want;
};

// GoogleTest finds this by its name and argument type and uses it to describe the parameter;
// without it a failure would show the struct's raw bytes.
void PrintTo(const BoxCase& c, std::ostream* os) { *os << c.outW << "x" << c.outH; }

class Letterbox : public ::testing::TestWithParam<BoxCase> {};

TEST_P(Letterbox, FitsFourToThreeCentred) {
  const BoxCase& c = GetParam();
  const ViewRect r = LetterboxRect(c.outW, c.outH);
  EXPECT_EQ(r.x, c.want.x);
  EXPECT_EQ(r.y, c.want.y);
  EXPECT_EQ(r.w, c.want.w);
  EXPECT_EQ(r.h, c.want.h);
}

// Sizes and offsets round down: 640x400 wants a width of 400 * 4 / 3 = 533, and the spare 107
// columns put x at 53. For 500x1000 the height is 375 and the spare 625 rows put y at 312. At 1x1
// the height would round to 0, but the case wants at least one pixel; only an empty output gives
// an empty rectangle.
INSTANTIATE_TEST_SUITE_P(
    Windows, Letterbox,
    ::testing::Values(BoxCase{640, 480, {0, 0, 640, 480}},  // 4:3 fills
                      BoxCase{1024, 768, {0, 0, 1024, 768}},
                      BoxCase{1920, 1080, {240, 0, 1440, 1080}},  // wide: bars left and right
                      BoxCase{1000, 600, {100, 0, 800, 600}},
                      BoxCase{640, 400, {53, 0, 533, 400}},  // 320x200 square pixels: still 4:3
                      BoxCase{640, 600, {0, 60, 640, 480}},  // tall: bars above and below
                      BoxCase{500, 1000, {0, 312, 500, 375}},
                      BoxCase{801, 600, {0, 0, 800, 600}},  // an odd spare pixel stays at the right
                      BoxCase{1, 1, {0, 0, 1, 1}}, BoxCase{0, 0, {0, 0, 0, 0}}),
    [](const auto& info) {
      return std::to_string(info.param.outW) + "x" + std::to_string(info.param.outH);
    });

// With aspect set the picture is shaped 4:3, otherwise its pixels are square when scaled by whole
// steps, and smooth scaling fills the output.
struct ViewCase {
  int outW, outH;
  bool aspect;
  Scaling scaling;
  ViewRect want;
};

void PrintTo(const ViewCase& c, std::ostream* os) {
  *os << c.outW << "x" << c.outH << (c.aspect ? " 4:3 " : " square ")
      << (c.scaling == Scaling::kWhole ? "whole" : "smooth");
}

class ViewRectTable : public ::testing::TestWithParam<ViewCase> {};

TEST_P(ViewRectTable, PlacesThePicture) {
  const ViewCase& c = GetParam();
  const ViewRect r = ViewRectFor(c.outW, c.outH, c.aspect, c.scaling);
  EXPECT_EQ(r.x, c.want.x);
  EXPECT_EQ(r.y, c.want.y);
  EXPECT_EQ(r.w, c.want.w);
  EXPECT_EQ(r.h, c.want.h);
}

// Whole scaling takes the largest factor that fits both ways, from a base of 320x240 with aspect
// and 320x200 without. For 1920x1080 with aspect, 1920 / 320 = 6 but 1080 / 240 = 4, so 4 wins:
// 1280x960, centred at 320,60. Without aspect 1080 / 200 allows 5, giving 1600x1000. At 300x300
// the factor would be 0, so the smooth 4:3 fit is wanted instead.
INSTANTIATE_TEST_SUITE_P(
    Modes, ViewRectTable,
    ::testing::Values(
        ViewCase{1000, 600, true, Scaling::kSmooth, {100, 0, 800, 600}},   // the letterbox
        ViewCase{1000, 600, false, Scaling::kSmooth, {0, 0, 1000, 600}},   // fills, any shape
        ViewCase{1000, 800, true, Scaling::kWhole, {20, 40, 960, 720}},    // 3 x 320x240
        ViewCase{1000, 800, false, Scaling::kWhole, {20, 100, 960, 600}},  // 3 x 320x200
        ViewCase{1920, 1080, true, Scaling::kWhole, {320, 60, 1280, 960}},
        ViewCase{1920, 1080, false, Scaling::kWhole, {160, 40, 1600, 1000}},
        ViewCase{639, 479, true, Scaling::kWhole, {159, 119, 320, 240}},  // rounded down
        ViewCase{300, 300, true, Scaling::kWhole, {0, 37, 300, 225}},     // too small: smooth
        ViewCase{0, 0, true, Scaling::kWhole, {0, 0, 0, 0}}));

// Where a saved place may open the window: the displays' usable areas, and the window.
struct PlaceCase {
  // Also serves as the test's name, so it must be unique and made of letters, digits or
  // underscores.
  const char* name;
  std::vector<SDL_Rect> displays;
  WindowSize size;
  int x, y;
  bool reachable;
};

void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.name; }

class WindowPlace : public ::testing::TestWithParam<PlaceCase> {};

// The window's top row must lie on a display, and a piece of its top strip 64 columns wide and 32
// rows high must be within that display's area. A window smaller than that must fit whole.
TEST_P(WindowPlace, ReachableOnlyWithItsTopStripOnADisplay) {
  const PlaceCase& c = GetParam();
  EXPECT_EQ(WindowPlaceReachable(c.displays, c.size, c.x, c.y), c.reachable);
}

const std::vector<SDL_Rect> kOne = {{0, 0, 1280, 1024}};
// A wide display and a lower one to its right.
const std::vector<SDL_Rect> kSideBySide = {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
// A display left of the first one, in negative coordinates.
const std::vector<SDL_Rect> kOneToTheLeft = {{-1280, 0, 1280, 1024}, {0, 0, 1920, 1080}};
// Panels take the top 32 rows and the left 64 columns.
const std::vector<SDL_Rect> kWithPanels = {{64, 32, 1216, 992}};
constexpr WindowSize kWin{960, 720};
// Adding the window's size to these places would overflow an int, so they check that the edges are
// worked out without wrapping round onto a display.
constexpr int kMaxInt = std::numeric_limits<int>::max();
constexpr int kMinInt = std::numeric_limits<int>::min();

// The pairs sit one pixel either side of the limit. At x = 1280 - 64 = 1216 exactly 64 columns
// remain on the display, at 1217 only 63. At x = 64 - 960 = -896 the window's right edge is at 64.
// AcrossBothDisplays has 20 columns on the first display but 940 on the second, and one good
// display is enough. At y = 1040 the first display still has 40 rows left, while the second has
// already ended at 1024. The 40x20 window at 1240,1004 ends exactly in the corner, and one column
// further fails.
INSTANTIATE_TEST_SUITE_P(
    Table, WindowPlace,
    ::testing::Values(PlaceCase{"Inside", kOne, kWin, 100, 100, true},
                      PlaceCase{"TopLeftCorner", kOne, kWin, 0, 0, true},
                      PlaceCase{"PartlyOffRightGripLeft", kOne, kWin, 1280 - 64, 100, true},
                      PlaceCase{"PartlyOffRightTooLittle", kOne, kWin, 1280 - 63, 100, false},
                      PlaceCase{"PartlyOffLeftGripLeft", kOne, kWin, 64 - 960, 100, true},
                      PlaceCase{"PartlyOffLeftTooLittle", kOne, kWin, 63 - 960, 100, false},
                      PlaceCase{"PartlyBelowStripOn", kOne, kWin, 100, 1024 - 32, true},
                      PlaceCase{"PartlyBelowStripCut", kOne, kWin, 100, 1024 - 31, false},
                      PlaceCase{"TopAboveTheDisplay", kOne, kWin, 100, -1, false},
                      PlaceCase{"WhollyRight", kOne, kWin, 3000, 100, false},
                      PlaceCase{"WhollyLeft", kOne, kWin, -2000, 100, false},
                      PlaceCase{"WhollyAbove", kOne, kWin, 100, -800, false},
                      PlaceCase{"WhollyBelow", kOne, kWin, 100, 2000, false},
                      PlaceCase{"OnTheSecondDisplay", kSideBySide, kWin, 2000, 100, true},
                      PlaceCase{"AcrossBothDisplays", kSideBySide, kWin, 1900, 100, true},
                      PlaceCase{"PastTheSecondDisplay", kSideBySide, kWin, 3200 - 63, 100, false},
                      PlaceCase{"LowOnTheTallerFirst", kSideBySide, kWin, 100, 1040, true},
                      PlaceCase{"AsLowBelowTheSecond", kSideBySide, kWin, 2000, 1040, false},
                      PlaceCase{"OnTheDisplayToTheLeft", kOneToTheLeft, kWin, -1200, 100, true},
                      PlaceCase{"LeftOfTheLeftDisplay", kOneToTheLeft, kWin, -2300, 100, false},
                      PlaceCase{"UnderTheTopPanel", kWithPanels, kWin, 100, 10, false},
                      PlaceCase{"BelowTheTopPanel", kWithPanels, kWin, 100, 32, true},
                      PlaceCase{"NarrowWindowWhollyOn", kOne, WindowSize{40, 20}, 1240, 1004, true},
                      PlaceCase{"NarrowWindowOneColumnOff", kOne, WindowSize{40, 20}, 1241, 1004,
                                false},
                      PlaceCase{"NoDisplay", {}, kWin, 100, 100, false},
                      PlaceCase{"NoWindow", kOne, WindowSize{0, 0}, 100, 100, false},
                      PlaceCase{"FarPastTheEndOfInt", kOne, kWin, kMaxInt, kMaxInt, false},
                      PlaceCase{"FarBeforeTheStartOfInt", kOne, kWin, kMinInt, kMinInt, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The viewer's strip: along the bottom, below the picture's area, its marker inside the track
// from one end to the other.
TEST(Timeline, AStripAlongTheBottomWithTheMarkerInside) {
  // The last two sizes are the awkward ones: at height 9 a sixteenth is 0, so the minimum of 8
  // applies, and at height 3 the strip must still be at least the whole 3 rows.
  for (const auto& [w, h] :
       {std::pair{640, 512}, std::pair{1920, 1080}, std::pair{321, 9}, std::pair{320, 3}}) {
    const int strip = TimelineHeight(h);
    EXPECT_GE(strip, std::min(h, 8)) << w << "x" << h;
    EXPECT_LE(strip, std::max(8, h / 16)) << w << "x" << h;
    // Parts below 0 and above 1 must be held to the ends, or the marker would leave the track.
    for (double part : {-1.0, 0.0, 0.37, 1.0, 2.0}) {
      const TimelineRects t = TimelineLayout(w, h, part);
      EXPECT_EQ(t.track.y, h - strip);
      EXPECT_EQ(t.track.w, w);
      EXPECT_EQ(t.marker.y, h - strip);
      EXPECT_GE(t.marker.x, 0);
      EXPECT_LE(t.marker.x + t.marker.w, w);
      EXPECT_EQ(t.played.w, t.marker.x);
    }
    // The marker's own width is taken off its travel, so at part 1 its right edge, not its left,
    // meets the end of the track.
    EXPECT_EQ(TimelineLayout(w, h, 0).marker.x, 0);
    EXPECT_EQ(TimelineLayout(w, h, 1).marker.x + TimelineLayout(w, h, 1).marker.w, w);
  }
  EXPECT_EQ(TimelineHeight(512), 32);  // the viewer's default window: 480 rows for the picture
  EXPECT_EQ(TimelineHeight(0), 0);
}

// The picture through the taps: copies and blends of the palette's colours, channel by channel,
// right to the edge of the area and not a byte beyond it.
TEST(ScalePicture, DrawsTheTapsIntoTheAreaAlone) {
  std::array<uint8_t, 64000> screen{};
  // The i / 320 term keeps rows apart. With i * 7 alone a row starts 2240 & 255 = 192 further on
  // than the last, so every fourth row would be the same and a wrong row tap could pass.
  for (int i = 0; i < 64000; ++i) screen[i] = static_cast<uint8_t>((i * 7 + i / 320) & 255);
  std::array<uint32_t, 256> lut{};
  // Red rises, green falls and blue rises at half the rate, so swapped channels or a carry from
  // one into the next show up. Entry 100 is 0xFF649B32.
  for (int i = 0; i < 256; ++i) lut[i] = 0xFF000000u | (i << 16) | ((255 - i) << 8) | (i / 2);
  const int w = 960, h = 720, pitch = (w + 5) * 4;  // a row of the window is longer
  const std::vector<AxisTap> cols = ScaleAxis(320, w), rows = ScaleAxis(200, h);
  // Room for the 200 source rows, each already stretched to the output's width.
  std::vector<uint32_t> cache(200 * w);
  // One row more than the picture needs, filled with a marker byte so that writes outside the area
  // can be seen.
  std::vector<uint8_t> out(static_cast<size_t>(pitch) * (h + 1), 0xAB);
  ScalePicture(screen.data(), lut, cols, rows, cache.data(), out.data(), pitch);

  // The weight w is in 256ths of q, and 128 rounds to nearest: 0 and 255 at w = 128 give 32768 >>
  // 8 = 128. An alpha of 255 on both sides stays 255. This w hides the width outside.
  auto mix = [](uint32_t p, uint32_t q, int w) {
    uint32_t r = 0;
    for (int shift = 0; shift < 32; shift += 8) {
      const uint32_t a = (p >> shift) & 255, b = (q >> shift) & 255;
      r |= ((a * (256 - w) + b * w + 128) >> 8) << shift;
    }
    return r;
  };
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const AxisTap tx = cols[x], ty = rows[y];
      auto px = [&](int sy, int sx) { return lut[screen[sy * 320 + sx]]; };
      // Columns are blended first and rows second, rounding each time. The comparison below is
      // exact, so blending in the other order could differ by one. A weight of 0 takes the first
      // tap as it is, leaving the second unread.
      const uint32_t top = tx.w ? mix(px(ty.a, tx.a), px(ty.a, tx.b), tx.w) : px(ty.a, tx.a);
      const uint32_t bottom = tx.w ? mix(px(ty.b, tx.a), px(ty.b, tx.b), tx.w) : px(ty.b, tx.a);
      const uint32_t want = ty.w ? mix(top, bottom, ty.w) : top;
      uint32_t got = 0;
      // The output is a byte buffer, so the pixel is copied out rather than read through a
      // uint32_t pointer, which would break the aliasing rules.
      std::memcpy(&got, &out[static_cast<size_t>(y) * pitch + x * 4], 4);
      ASSERT_EQ(got, want) << "at " << x << "," << y;
    }
    // The 20 bytes between the end of the picture's row and the next row must be untouched.
    for (int b = w * 4; b < pitch; ++b) ASSERT_EQ(out[static_cast<size_t>(y) * pitch + b], 0xAB);
  }
  for (int b = 0; b < pitch; ++b) ASSERT_EQ(out[static_cast<size_t>(h) * pitch + b], 0xAB);
}

// Only a whole, positive decimal number replaces the default: trailing letters refuse the value
// outright rather than giving 12, and -5 must not wrap to a huge size_t.
TEST(HeapFromEnv, NumberOverridesDefault) {
  const struct {
    const char* value;
    size_t want;
  } cases[] = {{"1000", 1000},
               {"33554432", 33554432},
               {"", Heap::kDefaultCapacity},
               {"12abc", Heap::kDefaultCapacity},
               {"-5", Heap::kDefaultCapacity},
               {"0", Heap::kDefaultCapacity}};
  for (const auto& c : cases) {
    // The last argument lets setenv replace the value left by the previous case.
    setenv("QAV9J_HEAP_BYTES", c.value, 1);
    EXPECT_EQ(HeapCapacityFromEnv(), c.want) << '"' << c.value << '"';
  }
  // Covers the variable being absent, and keeps the last case's value from reaching later tests in
  // the same process.
  unsetenv("QAV9J_HEAP_BYTES");
  EXPECT_EQ(HeapCapacityFromEnv(), Heap::kDefaultCapacity);
}

}  // namespace
}  // namespace qav
