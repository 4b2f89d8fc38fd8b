// The viewer's keys on the keyboard: each as its help says, and the game's own keys not
// among them (they do nothing while a recording is watched).
#include "viewer.h"

#include <gtest/gtest.h>

namespace qav {
namespace {

using sim::ViewerKey;

TEST(ViewerKeys, EachKeyAsTheHelpSays) {
  const std::pair<SDL_Scancode, ViewerKey> keys[] = {
      {SDL_SCANCODE_SPACE, ViewerKey::kPlayPause},
      {SDL_SCANCODE_PERIOD, ViewerKey::kStepForward},
      {SDL_SCANCODE_COMMA, ViewerKey::kStepBack},
      {SDL_SCANCODE_LEFT, ViewerKey::kBack5},
      {SDL_SCANCODE_RIGHT, ViewerKey::kForward5},
      {SDL_SCANCODE_PAGEUP, ViewerKey::kBack30},
      {SDL_SCANCODE_PAGEDOWN, ViewerKey::kForward30},
      {SDL_SCANCODE_HOME, ViewerKey::kStart},
      {SDL_SCANCODE_END, ViewerKey::kEnd},
      {SDL_SCANCODE_MINUS, ViewerKey::kSlower},
      {SDL_SCANCODE_KP_MINUS, ViewerKey::kSlower},
      {SDL_SCANCODE_EQUALS, ViewerKey::kFaster},
      {SDL_SCANCODE_KP_PLUS, ViewerKey::kFaster},
      {SDL_SCANCODE_ESCAPE, ViewerKey::kQuit},
  };
  for (const auto& [sc, key] : keys) {
    ASSERT_TRUE(ViewerKeyFor(sc).has_value()) << SDL_GetScancodeName(sc);
    EXPECT_EQ(*ViewerKeyFor(sc), key) << SDL_GetScancodeName(sc);
  }
  for (SDL_Scancode game : {SDL_SCANCODE_UP, SDL_SCANCODE_DOWN, SDL_SCANCODE_B, SDL_SCANCODE_C,
                            SDL_SCANCODE_D, SDL_SCANCODE_X, SDL_SCANCODE_SLASH, SDL_SCANCODE_F12})
    EXPECT_FALSE(ViewerKeyFor(game).has_value()) << SDL_GetScancodeName(game);
}

}  // namespace
}  // namespace qav
