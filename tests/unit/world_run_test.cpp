// A whole run on made-up data: start-up, a few frames, Esc, shut-down, with every block given back.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "main.h"
#include "platform_headless.h"
#include "scancodes.h"
#include "test_data.h"

namespace qav {
namespace {

// Ends the run from inside: at the start of the chosen frame it sends Esc down and up, as a
// player's key would arrive.
class EscAfter : public FrameObserver {
 public:
  EscAfter(HeadlessPlatform& p, uint32_t frame) : p_(p), frame_(frame) {}
  void FrameStart(Game&, uint32_t frame) override {
    if (frame == frame_) {
      p_.SendKey(Make(Scan::Esc));
      p_.SendKey(Break(Scan::Esc));
    }
  }
  void FrameShown(Game&, uint32_t) override {}

 private:
  // Only a reference, so the platform must outlive this observer.
  HeadlessPlatform& p_;
  uint32_t frame_;
};

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

// Esc goes out at the start of frame 3 and the run must end with a frame count of 4. Memory is
// checked twice, by the figures the game prints and by the heap's own block count.
TEST(WorldRun, StartUpFramesAndShutDownGiveBackEveryBlock) {
  testdata::ScratchFolder dir;
  testdata::WriteDataSet(dir.path());
  HeadlessPlatform p;
  Game g(p);
  p.QueueInput("");
  EscAfter esc(p, 3);
  g.observer = &esc;

  EXPECT_EQ(RunGame(g), 0) << p.ErrorOutput();
  EXPECT_EQ(g.FrameCount, 4u);
  EXPECT_EQ(p.ErrorOutput(), "");

  const auto lines = Lines(p.Output());
  ASSERT_GE(lines.size(), 2u);
  const std::string first = lines.front();
  // These checks must stop the test on failure, because the substr below relies on the prefix and
  // the final dot.
  ASSERT_EQ(first.rfind("Free memory now: ", 0), 0u) << first;
  ASSERT_EQ(first.back(), '.');
  // The prefix has 17 characters and the dot is one more, so a line ending in "now: 500." yields
  // "500", the form the last line has.
  const std::string before = first.substr(17, first.size() - 18);
  EXPECT_EQ(lines.back(), before) << "memory held after shut-down";
  EXPECT_EQ(p.heap().BlocksHeld(), 0u);
}

}  // namespace
}  // namespace qav
