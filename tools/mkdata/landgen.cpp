#include "landgen.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "textfile.h"

namespace mkdata {

namespace {

// splitmix64: the same numbers on every machine and library, unlike <random>'s distributions.
uint64_t Mix64(uint64_t z) {
  z += 0x9E3779B97F4A7C15ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// Lattice value in -1..1 for (seed, octave, point).
double Lattice(uint64_t seed, int octave, int64_t k) {
  uint64_t h = Mix64(
      seed ^ Mix64(static_cast<uint64_t>(octave) * 0x100000001B3ull ^ static_cast<uint64_t>(k)));
  // The top 53 bits fit a double exactly and give 0 up to but not including 1, which is then
  // stretched to -1..1.
  return static_cast<double>(h >> 11) / static_cast<double>(1ull << 53) * 2.0 - 1.0;
}

// The slope is zero at 0 and 1, so neighbouring pieces join without a kink; 0.25 gives 0.156 and
// 0.5 stays 0.5.
double SmoothStep(double t) { return t * t * (3 - 2 * t); }

// Smoothly interpolated value noise with `octaves` layers, each half the wavelength; the
// layers draw on the lattices from `firstLattice` on, so that two kinds of noise differ.
double ValueNoise(uint64_t seed, int firstLattice, double x, double wave, int octaves,
                  double persistence, int firstOctave = 0) {
  double sum = 0, amp = 1, norm = 0;
  for (int o = 0; o < octaves; ++o) {
    if (o >= firstOctave) {
      double u = x / wave;
      int64_t k = static_cast<int64_t>(std::floor(u));
      double t = SmoothStep(u - static_cast<double>(k));
      const int lattice = firstLattice + o;
      sum += amp * (Lattice(seed, lattice, k) * (1 - t) + Lattice(seed, lattice, k + 1) * t);
    }
    norm += amp;
    amp *= persistence;
    wave /= 2;
  }
  return norm > 0 ? sum / norm : 0;
}

// The rolling ground's noise.
double Noise(const LandParams& p, double x, int firstOctave = 0) {
  return ValueNoise(p.seed, 0, x, p.noiseWave, p.octaves, p.persistence, firstOctave);
}

// The crags' noise: lattices of their own, octaves down to a wavelength of 4 columns, each
// nearly as strong as the one before, for rock rather than rolling ground.
double CragNoise(const LandParams& p, double x) {
  constexpr int kFirstLattice = 64;  // past the rolling ground's (at most 12 octaves)
  const int octaves = std::max(1, static_cast<int>(std::log2(p.cragWave / 4)) + 1);
  return ValueNoise(p.seed, kFirstLattice, x, p.cragWave, octaves, 0.8);
}

Rgb8 Lerp(Rgb8 a, Rgb8 b, double t) {
  // Callers may pass more than 1: water 41 rows below its surface asks for 41 / 40 and gets the
  // deep colour.
  t = std::clamp(t, 0.0, 1.0);
  auto m = [t](uint8_t u, uint8_t v) { return static_cast<uint8_t>(std::lrint(u + (v - u) * t)); };
  return {m(a.r, b.r), m(a.g, b.g), m(a.b, b.b)};
}

Rgb8 Speckle(Rgb8 c, uint64_t seed, int x, int y, int amount) {
  uint64_t h = Mix64(seed ^ (static_cast<uint64_t>(x) << 20) ^ static_cast<uint64_t>(y));
  // An amount of 6 gives h % 13 - 6, so -6..6. One shift serves all three components, which
  // changes brightness rather than hue.
  int d = static_cast<int>(h % static_cast<uint64_t>(2 * amount + 1)) - amount;
  // The lower limit is 1 because pure black stands for sky.
  auto s = [d](uint8_t v) { return static_cast<uint8_t>(std::clamp(v + d, 1, 255)); };
  return {s(c.r), s(c.g), s(c.b)};
}

// The converter's rule: blue beyond both other components by more than 20 is water.
bool ReadsAsWater(Rgb8 c) { return c.b > c.r + 20 && c.b > c.g + 20; }

}  // namespace

LandParams ReadLandParams(const std::string& path) {
  SourceFile f(path);
  LandParams p;
  for (const SourceLine& line : f.lines()) {
    const auto& w = line.words;
    auto need = [&](size_t n, const char* form) {
      if (w.size() != n) f.Fail(line, std::string("expected: ") + form);
    };
    auto num = [&](size_t i, long lo, long hi) {
      return static_cast<int>(ParseInt(f, line, w[i], lo, hi));
    };
    auto real = [&](size_t i) { return ParseReal(f, line, w[i]); };
    if (w[0] == "seed") {
      need(2, "seed N");
      p.seed = static_cast<uint64_t>(ParseInt(f, line, w[1], 0, 2147483647));
    } else if (w[0] == "size") {
      need(3, "size WIDTH HEIGHT");
      p.width = num(1, 1, 65535);
      p.height = num(2, 1, 255);
    } else if (w[0] == "base") {
      need(2, "base ROW");
      p.base = real(1);
    } else if (w[0] == "limits") {
      need(3, "limits TOP BOTTOM");
      p.top = num(1, 1, 254);
      p.bottom = num(2, p.top, 254);
    } else if (w[0] == "noise") {
      need(5, "noise AMPLITUDE WAVELENGTH OCTAVES PERSISTENCE");
      p.noiseAmp = real(1);
      p.noiseWave = real(2);
      p.octaves = num(3, 1, 12);
      p.persistence = real(4);
    } else if (w[0] == "hill" || w[0] == "valley") {
      if (w.size() != 4 && w.size() != 5)
        f.Fail(line, "expected: hill CENTRE HALFWIDTH RISE [SHARPNESS]");
      Hill h{num(1, -10000, 100000), num(2, 1, 100000), real(3), w.size() == 5 ? real(4) : 1.0};
      if (w[0] == "valley") h.rise = -h.rise;
      p.hills.push_back(h);
    } else if (w[0] == "canyon") {
      need(5, "canyon FIRST LAST DEPTH WALL");
      Canyon c{num(1, 0, 65535), num(2, 0, 65535), real(3), num(4, 1, 65535)};
      if (c.last < c.first) f.Fail(line, "LAST before FIRST");
      if (2 * c.wall > c.last - c.first + 1) f.Fail(line, "the walls are wider than the canyon");
      p.canyons.push_back(c);
    } else if (w[0] == "flat") {
      if (w.size() != 3 && w.size() != 4) f.Fail(line, "expected: flat FIRST LAST [ROW]");
      p.flats.push_back({num(1, 0, 65535), num(2, 0, 65535), w.size() == 4 ? num(3, 1, 254) : -1});
      if (p.flats.back().last < p.flats.back().first) f.Fail(line, "LAST before FIRST");
    } else if (w[0] == "clear") {
      need(4, "clear FIRST LAST ROW");
      p.clears.push_back({num(1, 0, 65535), num(2, 0, 65535), num(3, 0, 254)});
      if (p.clears.back().last < p.clears.back().first) f.Fail(line, "LAST before FIRST");
    } else if (w[0] == "flatramp") {
      need(2, "flatramp COLUMNS");
      p.flatRamp = num(1, 0, 1000);
    } else if (w[0] == "lake" || w[0] == "sea") {
      need(4, "lake|sea FIRST LAST DEPTH");
      Water wa{w[0] == "sea", num(1, 0, 65535), num(2, 0, 65535), num(3, 1, 200)};
      if (wa.last < wa.first) f.Fail(line, "LAST before FIRST");
      p.waters.push_back(wa);
    } else if (w[0] == "shore") {
      need(3, "shore ROWS BEACH");
      p.shoreRise = num(1, 0, 50);
      p.beach = num(2, 0, 1000);
    } else if (w[0] == "crags") {
      need(3, "crags ROWS WAVELENGTH");
      p.cragRows = real(1);
      p.cragWave = real(2);
      if (!(p.cragRows >= 0 && p.cragWave >= 4 && p.cragWave <= 65536))
        f.Fail(line, "crags want ROWS of 0 or more and a WAVELENGTH of 4 to 65536");
    } else if (w[0] == "sealevel") {
      need(2, "sealevel ROW");
      p.seaLevel = num(1, 1, 254);
    } else if (w[0] == "grass") {
      need(2, "grass DEPTH");
      p.grassDepth = num(1, 0, 50);
    } else if (w[0] == "colour") {
      need(5, "colour NAME R G B");
      Rgb8 c{static_cast<uint8_t>(num(2, 0, 255)), static_cast<uint8_t>(num(3, 0, 255)),
             static_cast<uint8_t>(num(4, 0, 255))};
      const std::string& n = w[1];
      if (n == "grass_top")
        p.grassTop = c;
      else if (n == "grass_bottom")
        p.grassBottom = c;
      else if (n == "earth_top")
        p.earthTop = c;
      else if (n == "earth_deep")
        p.earthDeep = c;
      else if (n == "water_top")
        p.waterTop = c;
      else if (n == "water_deep")
        p.waterDeep = c;
      else if (n == "pad")
        p.pad = c;
      else
        f.Fail(line, "unknown colour " + n);
    } else {
      f.Fail(line, "unknown keyword '" + w[0] + "'");
    }
  }
  return p;
}

Landscape MakeLandscape(const LandParams& p) {
  const int W = p.width, H = p.height;
  // Row 0 stays sky (the converter cannot record land there) and every column keeps land.
  if (p.top < 1 || p.bottom >= H)
    throw std::runtime_error("limits must lie within rows 1.." + std::to_string(H - 1));
  for (const Flat& fl : p.flats) {
    if (fl.last >= W)
      throw std::runtime_error("flat place " + std::to_string(fl.first) +
                               " lies outside the world");
  }
  for (const Water& w : p.waters) {
    if (w.first < 1 || w.last > W - 2)
      throw std::runtime_error("water must have land on both sides");
  }
  std::vector<double> g(W);
  // Rolling ground, then the hills and valleys on it.
  for (int x = 0; x < W; ++x) g[x] = p.base + p.noiseAmp * Noise(p, x);
  for (const Hill& h : p.hills) {
    for (int x = std::max(0, h.centre - h.halfWidth); x <= std::min(W - 1, h.centre + h.halfWidth);
         ++x) {
      double c = std::cos(M_PI / 2 * (x - h.centre) / h.halfWidth);
      g[x] -= h.rise * std::pow(std::max(0.0, c * c), h.sharpness);
    }
  }
  // Canyons: the walls fall smoothly to a floor that keeps the ground's rolling.
  for (const Canyon& c : p.canyons) {
    for (int x = std::max(0, c.first); x <= std::min(W - 1, c.last); ++x) {
      const double in = std::min(x - c.first + 0.5, c.last - x + 0.5) / c.wall;
      g[x] += c.depth * SmoothStep(std::min(1.0, in));
    }
  }
  // Crags: rock the rougher the higher it stands above the plain, so that peaks are jagged and
  // valleys stay smooth; before the level places, which stay level.
  if (p.cragRows > 0 && p.base > p.top) {
    for (int x = 0; x < W; ++x) {
      const double height = std::clamp((p.base - g[x]) / (p.base - p.top), 0.0, 1.0);
      g[x] -= p.cragRows * height * CragNoise(p, x);
    }
  }
  // Level places: each takes its given row, or the mean height of its columns, and blends
  // into its surroundings.
  for (const Flat& fl : p.flats) {
    double sum = 0;
    for (int x = fl.first; x <= fl.last; ++x) sum += g[std::clamp(x, 0, W - 1)];
    double level = fl.level >= 0 ? fl.level : std::nearbyint(sum / (fl.last - fl.first + 1));
    level = std::clamp(level, static_cast<double>(p.top), static_cast<double>(p.bottom));
    for (int x = fl.first - p.flatRamp; x <= fl.last + p.flatRamp; ++x) {
      if (x < 0 || x >= W) continue;
      int d = x < fl.first ? fl.first - x : (x > fl.last ? x - fl.last : 0);
      double weight = d == 0 ? 1.0 : SmoothStep(1.0 - (d - 0.5) / p.flatRamp);
      g[x] += weight * (level - g[x]);
    }
  }

  // Water fills a basin up to just under its lower bank, so it never stands above the land
  // beside it; the floor dips deepest in the middle.
  std::vector<int> waterRow(W, -1);
  for (const Water& w : p.waters) {
    const int bank = static_cast<int>(std::lrint(std::max(g[w.first - 1], g[w.last + 1])));
    const int surface = bank + p.shoreRise;
    const int depth = std::min(w.depth, p.bottom - surface);
    if (depth < 3) {
      throw std::runtime_error("water " + std::to_string(w.first) + ".." + std::to_string(w.last) +
                               " lies too low: its banks are at row " + std::to_string(bank));
    }
    // A higher bank slopes down to the water instead of standing over it as a wall.
    for (int d = 1; d <= p.beach; ++d) {
      double weight = SmoothStep(1.0 - (d - 1.0) / p.beach);
      for (int x : {w.first - d, w.last + d}) {
        if (x < 0 || x >= W) continue;
        double target = surface - p.shoreRise;
        if (g[x] < target) g[x] += weight * (target - g[x]);
      }
    }
    const double shape = w.sea ? 0.35 : 0.55;  // a sea has a broad floor
    const int n = w.last - w.first + 1;
    for (int x = w.first; x <= w.last; ++x) {
      double t = (x - w.first + 0.5) / n;
      double floor =
          depth * std::pow(std::sin(M_PI * t), shape) + 1.5 * Noise(p, x * 3.0 + 7777, 1);
      g[x] = surface + std::clamp(floor, 2.0, static_cast<double>(depth));
      waterRow[x] = surface;
    }
  }

  // The open sea covers whatever ground lies below its level, outside the basins: the land
  // above it stands as islands.
  if (p.seaLevel >= 0) {
    for (int& row : waterRow)
      if (row < 0) row = p.seaLevel;
  }

  Landscape land;
  land.ground.resize(W);
  land.water.assign(W, -1);
  for (int x = 0; x < W; ++x) {
    int row = static_cast<int>(std::lrint(g[x]));
    land.ground[x] = std::clamp(row, p.top, p.bottom);
    if (waterRow[x] >= 0 && waterRow[x] < land.ground[x]) land.water[x] = waterRow[x];
  }

  // The rules the game relies on.
  for (const Flat& fl : p.flats) {
    for (int x = fl.first; x <= fl.last; ++x) {
      if (x < 0 || x >= W) continue;
      if (land.ground[x] != land.ground[std::max(fl.first, 0)] || land.water[x] >= 0) {
        throw std::runtime_error("flat place " + std::to_string(fl.first) + ".." +
                                 std::to_string(fl.last) + " is not level dry ground at column " +
                                 std::to_string(x) + " (water or another ramp reaches it)");
      }
    }
  }
  for (const Clear& c : p.clears) {
    for (int x = std::max(c.first, 0); x <= std::min(c.last, W - 1); ++x) {
      if (land.ground[x] < c.row) {
        throw std::runtime_error("ground at column " + std::to_string(x) + " rises to row " +
                                 std::to_string(land.ground[x]) + ", above row " +
                                 std::to_string(c.row) + " that columns " +
                                 std::to_string(c.first) + ".." + std::to_string(c.last) +
                                 " must keep clear");
      }
    }
  }
  for (int x = 0; x < W; ++x) {
    if (land.water[x] >= 0 && land.ground[x] - land.water[x] > 42) {
      throw std::runtime_error("water at column " + std::to_string(x) +
                               " deeper than 42 rows: its surface would take the bullets' colours");
    }
  }

  // The picture: black sky, blue water, earth under a band of grass; building places as pads.
  land.picture = Picture24(W, H);
  std::vector<bool> pad(W, false);
  for (const Flat& fl : p.flats)
    for (int x = std::max(fl.first, 0); x <= std::min(fl.last, W - 1); ++x) pad[x] = true;
  for (int x = 0; x < W; ++x) {
    const int gr = land.ground[x];
    if (land.water[x] >= 0) {
      for (int y = land.water[x]; y < gr; ++y) {
        land.picture.at(x, y) = Lerp(p.waterTop, p.waterDeep, (y - land.water[x]) / 40.0);
      }
    }
    for (int y = gr; y < H; ++y) {
      int d = y - gr;
      Rgb8 c;
      if (pad[x] && d < 2) {
        c = p.pad;
      } else if (d < p.grassDepth) {
        c = Lerp(p.grassTop, p.grassBottom, p.grassDepth > 1 ? d / (p.grassDepth - 1.0) : 0.0);
      } else {
        c = Speckle(Lerp(p.earthTop, p.earthDeep, static_cast<double>(d) / std::max(1, H - gr)),
                    p.seed, x, y, 6);
      }
      if (ReadsAsWater(c) || (c.r == 0 && c.g == 0 && c.b == 0)) {
        throw std::runtime_error("a land colour reads as water or sky at column " +
                                 std::to_string(x));
      }
      land.picture.at(x, y) = c;
    }
  }
  for (int x = 0; x < W; ++x) {
    if (land.water[x] >= 0 && !ReadsAsWater(land.picture.at(x, land.water[x]))) {
      throw std::runtime_error("the water colour does not read as water");
    }
  }
  return land;
}

}  // namespace mkdata
