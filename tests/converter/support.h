// Pictures, folders and a recording reporter for the converter's tests.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "convert.h"
#include "test_data.h"

namespace dromland2::test {

constexpr uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) { return r | (g << 8) | (b << 16); }
constexpr uint32_t kBlack = 0;
constexpr uint32_t kGreen = Rgb(40, 160, 40);
constexpr uint32_t kBlue = Rgb(0, 0, 200);

// A picture held in memory, row by row, black at first.
class ArrayPicture : public Picture {
 public:
  ArrayPicture(int32_t width, int32_t height)
      : pixels_(static_cast<size_t>(width) * height, kBlack) {
    Attach(width, height, pixels_.data(), width);
  }
  void Set(int32_t x, int32_t y, uint32_t colour) {
    pixels_.at(static_cast<size_t>(y) * Width() + x) = colour;
  }
  // Paints column x from row `from` down to the bottom.
  void Fill(int32_t x, int32_t from, uint32_t colour) {
    for (int32_t y = from; y < Height(); ++y) Set(x, y, colour);
  }

 private:
  std::vector<uint32_t> pixels_;
};

// Records every report in order as text: "message:...", "warning:...", "max:N", "position:N".
class RecordingReporter : public Reporter {
 public:
  void Message(const std::string& text) override {
    events.push_back("message:" + text);
    if (onMessage) onMessage(text);
  }
  void Warning(const std::string& text) override { events.push_back("warning:" + text); }
  void ProgressMax(int32_t max) override { events.push_back("max:" + std::to_string(max)); }
  void ProgressPosition(int32_t position) override {
    events.push_back("position:" + std::to_string(position));
  }
  std::vector<std::string> events;
  std::function<void(const std::string&)> onMessage;
};

inline std::vector<uint8_t> ReadBytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

using qav::testdata::WriteBytes;

// A fresh folder per test, removed afterwards.
class TempDirTest : public ::testing::Test {
 protected:
  // Names in the folder, sorted, to show that nothing was left behind.
  std::vector<std::string> Listing() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir))
      names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
  qav::testdata::TempFolder folder;
  std::filesystem::path dir = folder.path();
};

// Saves `picture` as a Windows bitmap in the given SDL pixel format (24-bit, 32-bit or
// 8-bit with a palette made from the picture's colours).
inline void SaveBitmap(const ArrayPicture& picture, const std::filesystem::path& path,
                       uint32_t format = SDL_PIXELFORMAT_BGR24) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, picture.Width(), picture.Height(),
                                                  SDL_BITSPERPIXEL(format), format);
  ASSERT_NE(s, nullptr) << SDL_GetError();
  std::vector<uint32_t> palette;
  for (int32_t y = 0; y < picture.Height(); ++y) {
    auto* row = static_cast<uint8_t*>(s->pixels) + static_cast<ptrdiff_t>(y) * s->pitch;
    for (int32_t x = 0; x < picture.Width(); ++x) {
      const uint32_t c = picture.Pixel(x, y);
      const uint8_t r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
      if (SDL_ISPIXELFORMAT_INDEXED(format)) {
        auto it = std::find(palette.begin(), palette.end(), c);
        if (it == palette.end()) {
          ASSERT_LT(palette.size(), 256u);
          SDL_Color colour{r, g, b, 255};
          SDL_SetPaletteColors(s->format->palette, &colour, static_cast<int>(palette.size()), 1);
          it = palette.insert(palette.end(), c);
        }
        row[x] = static_cast<uint8_t>(it - palette.begin());
      } else {
        const uint32_t v = SDL_MapRGB(s->format, r, g, b);
        std::memcpy(row + x * s->format->BytesPerPixel, &v, s->format->BytesPerPixel);
      }
    }
  }
  const int saved = SDL_SaveBMP(s, path.c_str());
  SDL_FreeSurface(s);
  ASSERT_EQ(saved, 0) << SDL_GetError();
}

inline int32_t Le32At(const std::vector<uint8_t>& bytes, size_t at) {
  return static_cast<int32_t>(bytes.at(at) | (bytes.at(at + 1) << 8) | (bytes.at(at + 2) << 16) |
                              (static_cast<uint32_t>(bytes.at(at + 3)) << 24));
}

}  // namespace dromland2::test
