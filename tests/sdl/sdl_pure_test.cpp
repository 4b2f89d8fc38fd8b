// The backend's pure parts: the key table, the palette scale, the letterbox and the tone.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "platform_sdl.h"

namespace qav {
namespace {

struct KeyCase {
  SDL_Scancode sc;
  std::vector<uint8_t> make;
  std::vector<uint8_t> brk;
};

std::vector<uint8_t> Bytes(SDL_Scancode sc, bool down) {
  uint8_t out[2] = {0, 0};
  int n = PcKeyBytes(PcKeyFor(sc), down, out);
  return std::vector<uint8_t>(out, out + n);
}

void PrintTo(const KeyCase& c, std::ostream* os) { *os << SDL_GetScancodeName(c.sc); }

class PcKeyTable : public ::testing::TestWithParam<KeyCase> {};

TEST_P(PcKeyTable, MakeAndBreakBytes) {
  const KeyCase& c = GetParam();
  EXPECT_EQ(Bytes(c.sc, true), c.make) << SDL_GetScancodeName(c.sc);
  EXPECT_EQ(Bytes(c.sc, false), c.brk) << SDL_GetScancodeName(c.sc);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, PcKeyTable,
    ::testing::Values(
        // Letters, digits and the keys the game reads.
        KeyCase{SDL_SCANCODE_A, {0x1E}, {0x9E}}, KeyCase{SDL_SCANCODE_Q, {0x10}, {0x90}},
        KeyCase{SDL_SCANCODE_P, {0x19}, {0x99}}, KeyCase{SDL_SCANCODE_L, {0x26}, {0xA6}},
        KeyCase{SDL_SCANCODE_Z, {0x2C}, {0xAC}}, KeyCase{SDL_SCANCODE_X, {0x2D}, {0xAD}},
        KeyCase{SDL_SCANCODE_C, {0x2E}, {0xAE}}, KeyCase{SDL_SCANCODE_B, {0x30}, {0xB0}},
        KeyCase{SDL_SCANCODE_M, {0x32}, {0xB2}}, KeyCase{SDL_SCANCODE_D, {0x20}, {0xA0}},
        KeyCase{SDL_SCANCODE_F, {0x21}, {0xA1}}, KeyCase{SDL_SCANCODE_G, {0x22}, {0xA2}},
        KeyCase{SDL_SCANCODE_1, {0x02}, {0x82}}, KeyCase{SDL_SCANCODE_9, {0x0A}, {0x8A}},
        KeyCase{SDL_SCANCODE_0, {0x0B}, {0x8B}}, KeyCase{SDL_SCANCODE_ESCAPE, {0x01}, {0x81}},
        KeyCase{SDL_SCANCODE_RETURN, {0x1C}, {0x9C}}, KeyCase{SDL_SCANCODE_SPACE, {0x39}, {0xB9}},
        KeyCase{SDL_SCANCODE_TAB, {0x0F}, {0x8F}}, KeyCase{SDL_SCANCODE_BACKSPACE, {0x0E}, {0x8E}},
        KeyCase{SDL_SCANCODE_COMMA, {0x33}, {0xB3}}, KeyCase{SDL_SCANCODE_PERIOD, {0x34}, {0xB4}},
        KeyCase{SDL_SCANCODE_SLASH, {0x35}, {0xB5}}, KeyCase{SDL_SCANCODE_GRAVE, {0x29}, {0xA9}},
        KeyCase{SDL_SCANCODE_LSHIFT, {0x2A}, {0xAA}}, KeyCase{SDL_SCANCODE_RSHIFT, {0x36}, {0xB6}},
        KeyCase{SDL_SCANCODE_LCTRL, {0x1D}, {0x9D}}, KeyCase{SDL_SCANCODE_LALT, {0x38}, {0xB8}},
        // Function keys: F11 and F12 came later and sit apart.
        KeyCase{SDL_SCANCODE_F1, {0x3B}, {0xBB}}, KeyCase{SDL_SCANCODE_F10, {0x44}, {0xC4}},
        KeyCase{SDL_SCANCODE_F11, {0x57}, {0xD7}}, KeyCase{SDL_SCANCODE_F12, {0x58}, {0xD8}},
        // The keypad sends its own codes, whatever NumLock says.
        KeyCase{SDL_SCANCODE_KP_5, {0x4C}, {0xCC}}, KeyCase{SDL_SCANCODE_KP_8, {0x48}, {0xC8}},
        KeyCase{SDL_SCANCODE_KP_4, {0x4B}, {0xCB}}, KeyCase{SDL_SCANCODE_KP_7, {0x47}, {0xC7}},
        KeyCase{SDL_SCANCODE_KP_9, {0x49}, {0xC9}}, KeyCase{SDL_SCANCODE_KP_0, {0x52}, {0xD2}},
        KeyCase{SDL_SCANCODE_KP_PERIOD, {0x53}, {0xD3}}, KeyCase{SDL_SCANCODE_KP_PLUS, {0x4E}, {0xCE}},
        // Grey keys: 0xE0 first on press and on release.
        KeyCase{SDL_SCANCODE_UP, {0xE0, 0x48}, {0xE0, 0xC8}},
        KeyCase{SDL_SCANCODE_DOWN, {0xE0, 0x50}, {0xE0, 0xD0}},
        KeyCase{SDL_SCANCODE_LEFT, {0xE0, 0x4B}, {0xE0, 0xCB}},
        KeyCase{SDL_SCANCODE_RIGHT, {0xE0, 0x4D}, {0xE0, 0xCD}},
        KeyCase{SDL_SCANCODE_HOME, {0xE0, 0x47}, {0xE0, 0xC7}},
        KeyCase{SDL_SCANCODE_END, {0xE0, 0x4F}, {0xE0, 0xCF}},
        KeyCase{SDL_SCANCODE_PAGEUP, {0xE0, 0x49}, {0xE0, 0xC9}},
        KeyCase{SDL_SCANCODE_PAGEDOWN, {0xE0, 0x51}, {0xE0, 0xD1}},
        KeyCase{SDL_SCANCODE_INSERT, {0xE0, 0x52}, {0xE0, 0xD2}},
        KeyCase{SDL_SCANCODE_DELETE, {0xE0, 0x53}, {0xE0, 0xD3}},
        KeyCase{SDL_SCANCODE_KP_ENTER, {0xE0, 0x1C}, {0xE0, 0x9C}},
        KeyCase{SDL_SCANCODE_KP_DIVIDE, {0xE0, 0x35}, {0xE0, 0xB5}},
        KeyCase{SDL_SCANCODE_RCTRL, {0xE0, 0x1D}, {0xE0, 0x9D}},
        KeyCase{SDL_SCANCODE_RALT, {0xE0, 0x38}, {0xE0, 0xB8}},
        // Keys a PC keyboard does not have send nothing.
        KeyCase{SDL_SCANCODE_UNKNOWN, {}, {}}, KeyCase{SDL_SCANCODE_F13, {}, {}},
        KeyCase{SDL_SCANCODE_AUDIOPLAY, {}, {}}),
    [](const auto& info) {
      std::string name;
      for (char ch : std::string(SDL_GetScancodeName(info.param.sc))) {
        if (std::isalnum(static_cast<unsigned char>(ch))) name += ch;
      }
      return name + "_" + std::to_string(static_cast<int>(info.param.sc));  // "Keypad ." and "." keep apart
    });

// Every letter has a code of its own, below the extended range.
TEST(PcKeys, LettersAreDistinctMakeCodes) {
  std::vector<bool> used(128, false);
  for (int sc = SDL_SCANCODE_A; sc <= SDL_SCANCODE_Z; ++sc) {
    PcKey k = PcKeyFor(static_cast<SDL_Scancode>(sc));
    ASSERT_TRUE(k.known);
    ASSERT_GT(Make(k.code), 0);
    ASSERT_LT(Make(k.code), 0x80);
    EXPECT_FALSE(k.extended);
    EXPECT_FALSE(used[Make(k.code)]) << SDL_GetScancodeName(static_cast<SDL_Scancode>(sc));
    used[Make(k.code)] = true;
  }
}

TEST(Palette, SixBitComponentsFillTheEightBitRange) {
  const std::pair<uint8_t, uint8_t> cases[] = {{0, 0}, {1, 4}, {16, 65}, {32, 130}, {62, 251}, {63, 255}};
  for (auto [v6, v8] : cases) EXPECT_EQ(ScaleComponent(v6), v8) << int(v6);
  // Close to v * 255 / 63 everywhere and never falling.
  for (int v = 0; v < 64; ++v) {
    EXPECT_NEAR(ScaleComponent(static_cast<uint8_t>(v)), v * 255.0 / 63.0, 1.0) << v;
    if (v > 0) {
      EXPECT_GT(ScaleComponent(static_cast<uint8_t>(v)), ScaleComponent(static_cast<uint8_t>(v - 1)));
    }
  }
}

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

struct BoxCase {
  int outW, outH;
  ViewRect want;
};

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

INSTANTIATE_TEST_SUITE_P(
    Windows, Letterbox,
    ::testing::Values(BoxCase{640, 480, {0, 0, 640, 480}},      // 4:3 fills
                      BoxCase{1024, 768, {0, 0, 1024, 768}},
                      BoxCase{1920, 1080, {240, 0, 1440, 1080}},  // wide: bars left and right
                      BoxCase{1000, 600, {100, 0, 800, 600}},
                      BoxCase{640, 400, {53, 0, 533, 400}},       // 320x200 square pixels: still 4:3
                      BoxCase{640, 600, {0, 60, 640, 480}},       // tall: bars above and below
                      BoxCase{500, 1000, {0, 312, 500, 375}},
                      BoxCase{801, 600, {0, 0, 800, 600}},        // an odd spare pixel stays at the right
                      BoxCase{1, 1, {0, 0, 1, 1}}, BoxCase{0, 0, {0, 0, 0, 0}}),
    [](const auto& info) { return std::to_string(info.param.outW) + "x" + std::to_string(info.param.outH); });

// Magnitude of one frequency over a whole number of seconds.
double Magnitude(const std::vector<float>& x, int rate, double hz) {
  std::complex<double> sum = 0;
  for (size_t n = 0; n < x.size(); ++n) sum += double(x[n]) * std::polar(1.0, -2 * M_PI * hz * double(n) / rate);
  return std::abs(sum) * 2 / double(x.size());
}

TEST(SquareTone, SilentWithoutFrequency) {
  SquareTone tone(48000);
  std::vector<float> buf(4800, 1.0f);
  tone.Fill(buf.data(), int(buf.size()));
  for (float v : buf) ASSERT_EQ(v, 0.0f);
}

TEST(SquareTone, EightyHertzBeepHasItsPitchAndModestLevel) {
  const int rate = 48000;
  SquareTone tone(rate, 0.15f);
  tone.SetFrequency(80);
  std::vector<float> buf(rate);
  tone.Fill(buf.data(), rate);
  int crossings = 0;
  float peak = 0;
  for (int i = 1; i < rate; ++i) {
    if ((buf[i - 1] < 0) != (buf[i] < 0)) ++crossings;
    peak = std::max(peak, std::fabs(buf[i]));
  }
  EXPECT_NEAR(crossings, 160, 2);
  EXPECT_GT(peak, 0.14f);
  EXPECT_LE(peak, 0.16f);
}

TEST(SquareTone, StopsWithinAFewMillisecondsWithoutAJump) {
  SquareTone tone(48000, 0.15f);
  tone.SetFrequency(80);
  std::vector<float> buf(2400);
  tone.Fill(buf.data(), int(buf.size()));  // 50 ms: at full level
  tone.SetFrequency(0);
  tone.Fill(buf.data(), int(buf.size()));
  for (int i = 240; i < int(buf.size()); ++i) ASSERT_EQ(buf[i], 0.0f) << i;  // silent after 5 ms
  // A fade, not a cut: the tone is still heard in the first millisecond after the stop.
  float early = 0;
  for (int i = 0; i < 48; ++i) early = std::max(early, std::fabs(buf[i]));
  EXPECT_GT(early, 0.1f);
}

TEST(SquareTone, HighPitchAliasesAreSuppressed) {
  // 2950 Hz at 48 kHz: its 11th and 13th harmonics fold back to 15550 Hz and 9650 Hz, where a
  // naive square wave has 9 % and 8 % of the fundamental.
  const int rate = 48000;
  SquareTone tone(rate, 0.15f);
  tone.SetFrequency(2950);
  std::vector<float> warmup(4800), buf(rate);
  tone.Fill(warmup.data(), int(warmup.size()));
  tone.Fill(buf.data(), rate);
  const double fundamental = Magnitude(buf, rate, 2950);
  EXPECT_NEAR(fundamental, 0.15 * 4 / M_PI, 0.01);
  EXPECT_LT(Magnitude(buf, rate, 15550) / fundamental, 0.025);
  EXPECT_LT(Magnitude(buf, rate, 9650) / fundamental, 0.02);
}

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
    setenv("QAV9J_HEAP_BYTES", c.value, 1);
    EXPECT_EQ(HeapCapacityFromEnv(), c.want) << '"' << c.value << '"';
  }
  unsetenv("QAV9J_HEAP_BYTES");
  EXPECT_EQ(HeapCapacityFromEnv(), Heap::kDefaultCapacity);
}

}  // namespace
}  // namespace qav
