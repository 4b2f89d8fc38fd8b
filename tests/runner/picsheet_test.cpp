// picsheet, the other tool that draws the game's colours into a PNG, run as a separate process:
// its colours must be the game's own scaling of the palette.
#include <gtest/gtest.h>

#include <map>
#include <tuple>

#include "platform.h"
#include "runner_test_util.h"
#include "test_data.h"

namespace qav {
namespace {

using Rgb = std::tuple<int, int, int>;

class Picsheet : public ::testing::Test {
 protected:
  // One 16 x 16 record whose pixels are the colour indexes 0 to 255 (0 is transparent), drawn
  // through the test palette at scale 1; the sheet's colours counted.
  void SetUp() override {
    testdata::WritePalette(dir.path());
    testdata::WriteBytes(dir / "all.pic",
                         testdata::PictureBytes(15, 15, 1, 262, [](int, size_t byte) {
                           return static_cast<uint8_t>(byte < 256 ? byte : 0);
                         }));
    const sim::testutil::ProgramRun run = sim::testutil::RunIn(
        dir.path().string(), "'" QAV_PICSHEET_BINARY "' qav.pal all.pic 16 sheet.png 1");
    ASSERT_EQ(run.code, 0) << run.err;
    int w = 0, h = 0;
    std::vector<uint8_t> rgb;
    ASSERT_TRUE(sim::testutil::ReadPng(dir / "sheet.png", w, h, rgb));
    for (size_t i = 0; i + 2 < rgb.size(); i += 3) ++colours[{rgb[i], rgb[i + 1], rgb[i + 2]}];
  }

  testdata::TempFolder dir;
  std::map<Rgb, int> colours;
};

TEST_F(Picsheet, EveryColourIsTheGamesScalingOfThePalette) {
  const auto pal = testdata::TestPalette();
  std::map<Rgb, int> expected;
  for (int i = 1; i < 256; ++i) {
    ++expected[{ScaleComponent(pal[3 * i]), ScaleComponent(pal[3 * i + 1]),
                ScaleComponent(pal[3 * i + 2])}];
  }
  // The sheet's own greys (background, transparent checker, labels) aside, each pixel once.
  std::map<Rgb, int> drawn;
  for (const auto& [rgb, n] : colours) {
    const auto [r, g, b] = rgb;
    if (r != g || g != b) drawn[rgb] = n;
  }
  EXPECT_EQ(drawn, expected);
}

// 6-bit components where rounding 255 / 63 (or multiplying by 4) gives another value than the
// game's scaling; the test palette's red of colour i is i.
TEST_F(Picsheet, ColoursWhereRoundingWouldDiffer) {
  const struct {
    int index;
    Rgb rgb;  // 6-bit (i, 0, 63 - 5i mod 64) scaled
  } cases[] = {{1, {4, 0, 235}},
               {12, {48, 0, 12}},
               {16, {65, 0, 190}},
               {50, {203, 0, 20}},
               {62, {251, 0, 36}}};
  for (const auto& c : cases) EXPECT_EQ(colours[c.rgb], 1) << "colour " << c.index;
}

}  // namespace
}  // namespace qav
