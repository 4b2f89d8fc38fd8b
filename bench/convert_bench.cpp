// Converting a 2599 x 200 landscape picture against decoding its bitmap file: the scan and
// the write should cost no more than the decoding that every conversion needs anyway.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "bitmap.h"
#include "convert.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 2599;
constexpr int kHeight = 200;

class QuietReporter : public dromland2::Reporter {
 public:
  void Message(const std::string&) override {}
  void Warning(const std::string&) override {}
  void ProgressMax(int32_t) override {}
  void ProgressPosition(int32_t) override {}
};

// A folder with two 24-bit bitmaps: hills with lakes, and a picture of sky only, where
// every column is scanned to the bottom.
struct Files {
  Files() {
    std::string tmpl = (fs::temp_directory_path() / "convert-bench-XXXXXX").string();
    if (!mkdtemp(&tmpl[0])) std::abort();
    dir = tmpl;
    Save(dir / "hills.bmp", [](int x, int y) -> uint32_t {
      const int ground = 110 + (x * 37 % 61) - (x / 50 % 2) * 20;
      if (y >= ground) return x % 3 ? 0x28A028 : 0x3C5A78;
      if (x % 400 < 120 && y >= 100) return 0xDC1410;  // a lake (blue in the low byte here)
      return 0;
    });
    Save(dir / "sky.bmp", [](int, int) -> uint32_t { return 0; });
  }
  ~Files() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  template <class Colour>
  void Save(const fs::path& path, Colour colour) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 24, SDL_PIXELFORMAT_RGB24);
    if (!s) std::abort();
    for (int y = 0; y < kHeight; ++y) {
      auto* row = static_cast<uint8_t*>(s->pixels) + y * s->pitch;
      for (int x = 0; x < kWidth; ++x) {
        const uint32_t c = colour(x, y);  // 0xRRGGBB
        row[3 * x] = static_cast<uint8_t>(c >> 16);
        row[3 * x + 1] = static_cast<uint8_t>(c >> 8);
        row[3 * x + 2] = static_cast<uint8_t>(c);
      }
    }
    if (SDL_SaveBMP(s, path.c_str()) != 0) std::abort();
    SDL_FreeSurface(s);
  }
  fs::path dir;
};

Files& TheFiles() {
  static Files files;
  return files;
}

const char* kPictures[] = {"hills.bmp", "sky.bmp"};

// Our bitmap reader, into the one pixel layout the scan reads.
void BM_Decode(benchmark::State& state) {
  const fs::path source = TheFiles().dir / kPictures[state.range(0)];
  state.SetLabel(kPictures[state.range(0)]);
  for (auto _ : state) {
    std::unique_ptr<dromland2::Picture> picture = dromland2::LoadBitmap(source);
    benchmark::DoNotOptimize(picture.get());
  }
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_Decode)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The scan and the landscape file, from a decoded picture: written beside and renamed
// into place, as always.
void BM_Convert(benchmark::State& state) {
  const fs::path source = TheFiles().dir / kPictures[state.range(0)];
  state.SetLabel(kPictures[state.range(0)]);
  const std::unique_ptr<dromland2::Picture> picture = dromland2::LoadBitmap(source);
  const fs::path destination = TheFiles().dir / "out.ln2";
  QuietReporter reporter;
  for (auto _ : state) dromland2::Convert(*picture, destination, reporter);
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_Convert)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The scan of the columns alone, nothing written.
void BM_Scan(benchmark::State& state) {
  const fs::path source = TheFiles().dir / kPictures[state.range(0)];
  state.SetLabel(kPictures[state.range(0)]);
  const std::unique_ptr<dromland2::Picture> picture = dromland2::LoadBitmap(source);
  for (auto _ : state) benchmark::DoNotOptimize(dromland2::ScanPicture(*picture));
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_Scan)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The scan and the bytes, written to /dev/null.
void BM_ConvertToNull(benchmark::State& state) {
  const fs::path source = TheFiles().dir / kPictures[state.range(0)];
  state.SetLabel(kPictures[state.range(0)]);
  const std::unique_ptr<dromland2::Picture> picture = dromland2::LoadBitmap(source);
  QuietReporter reporter;
  for (auto _ : state) dromland2::Convert(*picture, "/dev/null", reporter);
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_ConvertToNull)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// What one press of Convert costs: decoding and converting.
void BM_Button1Click(benchmark::State& state) {
  const fs::path source = TheFiles().dir / kPictures[state.range(0)];
  state.SetLabel(kPictures[state.range(0)]);
  const fs::path destination = TheFiles().dir / "out.ln2";
  QuietReporter reporter;
  for (auto _ : state) dromland2::Button1Click(source.string(), destination.string(), reporter);
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_Button1Click)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
