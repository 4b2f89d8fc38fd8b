// The spread of the picture's pixels over a larger picture, axis by axis.
#include "pixel_axis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace qavlib {
namespace {

TEST(NearestAxis, EachSourcePixelWholeAndInOrder) {
  for (const auto& [src, out] : {std::pair{320, 960}, std::pair{200, 720}, std::pair{200, 600}}) {
    const std::vector<AxisTap> taps = NearestAxis(src, out);
    ASSERT_EQ(taps.size(), static_cast<size_t>(out));
    std::vector<int> count(src, 0);
    for (size_t o = 0; o < taps.size(); ++o) {
      EXPECT_EQ(taps[o].w, 0);
      EXPECT_EQ(taps[o].b, taps[o].a);
      if (o > 0) {
        EXPECT_LE(taps[o].a - taps[o - 1].a, 1);
      }
      ++count[taps[o].a];
    }
    for (int c : count) {
      EXPECT_GE(c, out / src);
      EXPECT_LE(c, (out + src - 1) / src);
    }
  }
}

struct AxisCase {
  int src, out;
  int maxBlendsPerEdge;  // output pixels that mix two neighbouring source pixels
};

void PrintTo(const AxisCase& c, std::ostream* os) { *os << c.src << " to " << c.out; }

class ScaleAxisTable : public ::testing::TestWithParam<AxisCase> {};

// Every output pixel shows one source pixel or a blend of two neighbours, in order, from the
// first to the last; a whole-number enlargement blends nothing.
TEST_P(ScaleAxisTable, CoversTheSourceInOrderAndStaysCrisp) {
  const AxisCase& c = GetParam();
  const std::vector<AxisTap> taps = ScaleAxis(c.src, c.out);
  ASSERT_EQ(taps.size(), static_cast<size_t>(c.out));
  EXPECT_EQ(taps.front().a, 0);
  EXPECT_EQ(std::max(taps.back().a, taps.back().b), c.src - 1);
  std::vector<int> blends(c.src, 0), plain(c.src, 0);
  for (size_t o = 0; o < taps.size(); ++o) {
    const AxisTap& t = taps[o];
    SCOPED_TRACE("output pixel " + std::to_string(o));
    ASSERT_LT(t.a, c.src);
    ASSERT_LT(t.w, 256);
    if (t.w == 0) {
      EXPECT_EQ(t.b, t.a);
      ++plain[t.a];
    } else {
      EXPECT_EQ(t.b, t.a + 1);
      ++blends[t.a];
    }
    if (o > 0) {
      EXPECT_GE(t.a, taps[o - 1].a);
      EXPECT_LE(t.a, taps[o - 1].a + 1);
    }
  }
  for (int i = 0; i < c.src; ++i) {
    EXPECT_LE(blends[i], c.maxBlendsPerEdge) << "between source pixels " << i << " and " << i + 1;
    if (c.out >= c.src) {
      // Each source pixel shown whole about out/src times.
      EXPECT_GE(plain[i], c.out / c.src - 1 - c.maxBlendsPerEdge) << "source pixel " << i;
      EXPECT_LE(plain[i] + blends[i], (c.out + c.src - 1) / c.src + 1) << "source pixel " << i;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, ScaleAxisTable,
    ::testing::Values(AxisCase{320, 320, 0}, AxisCase{320, 640, 0}, AxisCase{200, 600, 0},
                      AxisCase{320, 960, 0}, AxisCase{200, 720, 1}, AxisCase{200, 240, 1},
                      AxisCase{320, 1440, 1}, AxisCase{200, 1080, 1}, AxisCase{320, 1000, 1},
                      AxisCase{200, 2160, 2},
                      AxisCase{320, 3840, 2}),  // past eight times: the last pass enlarges
    [](const auto& info) {
      return std::to_string(info.param.src) + "to" + std::to_string(info.param.out);
    });

TEST(ScaleAxis, NothingForNoPixels) {
  EXPECT_TRUE(ScaleAxis(320, 0).empty());
  EXPECT_TRUE(ScaleAxis(0, 10).empty());
}

}  // namespace
}  // namespace qavlib
