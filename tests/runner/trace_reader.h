// Reading the runner's trace back in scenario tests: one JSON line a frame turned into a Frame.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "key_file.h"

namespace qav::sim::testutil {

// Ordinals as the trace writes them.
constexpr long long kControl = 0, kNoControl = 1, kDying = 2, kLanded = 3, kCrashed = 4;
constexpr long long kRight = 0, kLeft = 1;
constexpr long long kRubble = 0, kTRubble = 1, kHangar = 2, kPetrol = 3, kTank = 4, kFactory = 5;

// One frame of the trace.
struct Frame {
  long long frame, counter, left;
  long long mapX, mapy, xSpeed, ySpeed, screenX, screeny, angle, direction, state, engine,
      controlTime, tilt, smokeColor, lastShoot, lastbomb, lastFlip;
  long long bullets, bombs, bops, randSeed;
  std::vector<long long> kinds, ys;
  std::string ground;  // digest of the ground's height table
  long long Column() const { return mapX / 100; }
  long long Row() const { return mapy / 100; }
};

// The generator's state after `n` draws: each draw advances it the same way, whatever its range.
inline long long SeedAfterDraws(long long seed, long long n) {
  uint32_t s = static_cast<uint32_t>(seed);
  for (long long i = 0; i < n; ++i) s = s * 134775813u + 1u;
  return s;
}

// The whole number after "key": ; a missing key fails the test.
inline long long Num(const std::string& line, const char* key) {
  const std::string tag = std::string("\"") + key + "\":";
  const size_t at = line.find(tag);
  if (at == std::string::npos) {
    ADD_FAILURE() << "no " << key << " in " << line;
    return 0;
  }
  return std::strtoll(line.c_str() + at + tag.size(), nullptr, 10);
}

// The numbers of the array after "key": .
inline std::vector<long long> Numbers(const std::string& line, const char* key) {
  const std::string tag = std::string("\"") + key + "\":[";
  const size_t at = line.find(tag);
  std::vector<long long> v;
  if (at == std::string::npos) {
    ADD_FAILURE() << "no " << key << " in " << line;
    return v;
  }
  const size_t end = line.find(']', at);
  std::istringstream in(line.substr(at + tag.size(), end - at - tag.size()));
  for (std::string item; std::getline(in, item, ',');) v.push_back(std::stoll(item));
  return v;
}

// The text of the string after "key": .
inline std::string Text(const std::string& line, const char* key) {
  const std::string tag = std::string("\"") + key + "\":\"";
  const size_t at = line.find(tag);
  if (at == std::string::npos) {
    ADD_FAILURE() << "no " << key << " in " << line;
    return "";
  }
  const size_t from = at + tag.size();
  return line.substr(from, line.find('"', from) - from);
}

inline Frame Parse(const std::string& line) {
  Frame f;
  f.frame = Num(line, "frame");
  f.counter = Num(line, "Counter");
  f.left = Num(line, "Left");
  f.mapX = Num(line, "MapX");
  f.mapy = Num(line, "Mapy");
  f.xSpeed = Num(line, "XSpeed");
  f.ySpeed = Num(line, "YSpeed");
  f.screenX = Num(line, "ScreenX");
  f.screeny = Num(line, "Screeny");
  f.angle = Num(line, "Angle");
  f.direction = Num(line, "Direction");
  f.state = Num(line, "ControlState");
  f.engine = Num(line, "EngineSpeed");
  f.controlTime = Num(line, "ControlTime");
  f.tilt = Num(line, "Tilt");
  f.smokeColor = Num(line, "SmokeColor");
  f.lastShoot = Num(line, "LastShoot");
  f.lastbomb = Num(line, "Lastbomb");
  f.lastFlip = Num(line, "LastFlip");
  f.bullets = Num(line, "bullets");
  f.bombs = Num(line, "bombs");
  f.bops = Num(line, "bops");
  f.randSeed = Num(line, "RandSeed");
  f.kinds = Numbers(line, "kinds");
  f.ys = Numbers(line, "ys");
  f.ground = Text(line, "ground");
  return f;
}

// A key script of the scenario folder.
inline std::string ScriptPath(const std::string& name) {
  return std::string(QAV_SCENARIO_DIR) + "/" + name;
}

// The first frame at or after `from` in which `keys` send `byte`.
inline size_t FirstFrameSending(const std::vector<KeyEvent>& keys, uint8_t byte, size_t from = 0) {
  for (const KeyEvent& e : keys)
    if (e.byte == byte && e.frame >= from) return e.frame;
  ADD_FAILURE() << "the script never sends " << int{byte};
  return 0;
}

// The first frame at or after `from` whose aircraft is in `state`; the trace's size if none.
inline size_t FirstIn(const std::vector<Frame>& t, long long state, size_t from = 0) {
  for (size_t k = from; k < t.size(); ++k)
    if (t[k].state == state) return k;
  return t.size();
}

}  // namespace qav::sim::testutil
