/*
 * Constructing a game on a headless platform leaves its random seed at zero.
 */
#include <gtest/gtest.h>

#include "main.h"
#include "platform_headless.h"

TEST(Smoke, GameBuilds) {
  qav::HeadlessPlatform p;
  qav::Game g(p);
  EXPECT_EQ(g.RandSeed, 0u);
}
