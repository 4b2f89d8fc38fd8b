// The desktop icons: a drawing cut to its pixels and enlarged by copying them, never blended,
// centred on a transparent square.
#include "icon.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <stdexcept>
#include <vector>

namespace {

using mkdata::FitIcon;
using mkdata::Image;

// A w x h drawing, every pixel its own palette index (1, 2, ... row by row), inside a
// transparent border of 2 columns left, 3 right, 1 row above and 2 below.
Image Drawing(int w, int h) {
  Image img(w + 5, h + 3);
  int index = 1;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img.set(x + 2, y + 1, static_cast<uint8_t>(index++));
  return img;
}

// Where each drawn index landed in the icon: its pixels' bounding box and count.
struct Landing {
  int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1, count = 0;
};

std::map<int, Landing> Landings(const Image& icon) {
  std::map<int, Landing> out;
  for (int y = 0; y < icon.h; ++y) {
    for (int x = 0; x < icon.w; ++x) {
      const int c = icon.at(x, y);
      if (c == 0) continue;
      Landing& l = out[c];
      l.left = std::min(l.left, x);
      l.right = std::max(l.right, x);
      l.top = std::min(l.top, y);
      l.bottom = std::max(l.bottom, y);
      ++l.count;
    }
  }
  return out;
}

struct WholeCase {
  int size;
  int factor;  // the whole multiple the 5 x 3 drawing must be enlarged by
};

class IconWholeMultiple : public testing::TestWithParam<WholeCase> {};

TEST_P(IconWholeMultiple, EveryPixelBecomesOneSquareInItsPlaceCentred) {
  const auto [size, k] = GetParam();
  const Image icon = FitIcon(Drawing(5, 3), size);
  ASSERT_EQ(icon.w, size);
  ASSERT_EQ(icon.h, size);
  const auto landed = Landings(icon);
  ASSERT_EQ(landed.size(), 15u) << "every drawn pixel, and no other colour";
  const Landing& first = landed.at(1);
  // Centred: the margins on either side differ by one pixel at most.
  const int marginLeft = first.left, marginTop = first.top;
  const int marginRight = size - marginLeft - 5 * k, marginBottom = size - marginTop - 3 * k;
  EXPECT_LE(std::abs(marginLeft - marginRight), 1);
  EXPECT_LE(std::abs(marginTop - marginBottom), 1);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 5; ++x) {
      const Landing& l = landed.at(1 + y * 5 + x);
      EXPECT_EQ(l.count, k * k) << "pixel " << x << "," << y;
      EXPECT_EQ(l.left, marginLeft + x * k) << "pixel " << x << "," << y;
      EXPECT_EQ(l.top, marginTop + y * k) << "pixel " << x << "," << y;
      EXPECT_EQ(l.right - l.left + 1, k) << "pixel " << x << "," << y;
      EXPECT_EQ(l.bottom - l.top + 1, k) << "pixel " << x << "," << y;
    }
  }
}

// Sizes that fit the drawing exactly, with a margin, and the desktop's largest.
INSTANTIATE_TEST_SUITE_P(Sizes, IconWholeMultiple,
                         testing::Values(WholeCase{5, 1}, WholeCase{9, 1}, WholeCase{16, 3},
                                         WholeCase{23, 4}, WholeCase{256, 51}));

// Smaller than the drawing (the aircraft, 20 wide, at 16 pixels): whole columns and rows are
// left out, the rest copied in order; none is smeared into its neighbour.
TEST(IconSmaller, KeepsWholeColumnsAndRowsInOrderAndFillsTheWidth) {
  constexpr int kW = 20, kH = 12, kSize = 16;
  const Image icon = FitIcon(Drawing(kW, kH), kSize);
  std::vector<int> columnOf(kSize, -1), rowOf(kSize, -1);
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      const int c = icon.at(x, y);
      if (c == 0) continue;
      const int sx = (c - 1) % kW, sy = (c - 1) / kW;
      if (columnOf[x] < 0) columnOf[x] = sx;
      if (rowOf[y] < 0) rowOf[y] = sy;
      EXPECT_EQ(columnOf[x], sx) << "icon column " << x << " mixes drawing columns";
      EXPECT_EQ(rowOf[y], sy) << "icon row " << y << " mixes drawing rows";
    }
  }
  // The longer side fills the icon, from the drawing's first column to its last.
  ASSERT_EQ(std::count(columnOf.begin(), columnOf.end(), -1), 0);
  EXPECT_EQ(columnOf.front(), 0);
  EXPECT_EQ(columnOf.back(), kW - 1);
  EXPECT_TRUE(std::is_sorted(columnOf.begin(), columnOf.end()));
  EXPECT_EQ(std::adjacent_find(columnOf.begin(), columnOf.end()), columnOf.end())
      << "a drawing column twice";
  // The other side keeps the drawing's proportions, centred.
  std::vector<int> rows;
  for (int r : rowOf)
    if (r >= 0) rows.push_back(r);
  EXPECT_EQ(static_cast<int>(rows.size()), kH * kSize / kW);
  EXPECT_TRUE(std::is_sorted(rows.begin(), rows.end()));
  EXPECT_EQ(rows.front(), 0);
  EXPECT_EQ(rows.back(), kH - 1);
  const int top = static_cast<int>(std::find(rowOf.begin(), rowOf.end(), 0) - rowOf.begin());
  EXPECT_LE(std::abs(top - (kSize - top - static_cast<int>(rows.size()))), 1);
}

TEST(IconFailures, NothingDrawnOrNoSizeIsRefused) {
  EXPECT_THROW(FitIcon(Image(4, 4), 16), std::invalid_argument);
  EXPECT_THROW(FitIcon(Drawing(2, 2), 0), std::invalid_argument);
}

TEST(IconRgba, TransparentOnlyWhereNothingIsDrawnInThePalettesColours) {
  mkdata::Palette pal;
  pal.colour[0] = {63, 63, 63};  // the sky's colour, never shown in an icon
  pal.colour[7] = {63, 32, 0};
  pal.colour[200] = {1, 62, 16};
  Image icon(3, 1);
  icon.set(1, 0, 7);
  icon.set(2, 0, 200);
  const std::vector<uint8_t> rgba = mkdata::IconRgba(icon, pal);
  // The game's 6-to-8-bit rule: the top bits repeated below.
  const std::vector<uint8_t> expected = {0, 0, 0, 0, 255, 130, 0, 255, 4, 251, 65, 255};
  EXPECT_EQ(rgba, expected);
}

}  // namespace
