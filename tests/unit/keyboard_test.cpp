// One keyboard table for every backend: a key's USB HID usage (SDL's scancodes) and its
// browser name (KeyboardEvent.code) give the same scan-code bytes.
#include "keyboard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "key_cases.h"

namespace qav {
namespace {

std::vector<int> Bytes(PcKey key, bool down) {
  uint8_t out[2] = {};
  const int n = PcKeyBytes(key, down, out);
  return std::vector<int>(out, out + n);
}

// The one table of keys, shared with the SDL backend's test.
TEST(Keyboard, UsageAndBrowserNameGiveTheSameBytes) {
  for (const testdata::PcKeyCase& c : testdata::PcKeyCases()) {
    SCOPED_TRACE(c.code);
    const PcKey byUsage = PcKeyForUsage(c.usage), byCode = PcKeyForCode(c.code);
    EXPECT_EQ(byUsage.known, !c.make.empty());
    EXPECT_EQ(Bytes(byUsage, true), c.make);
    EXPECT_EQ(Bytes(byUsage, false), c.brk);
    EXPECT_EQ(Bytes(byCode, true), c.make);
    EXPECT_EQ(Bytes(byCode, false), c.brk);
  }
}

// A browser's name of a key gives back its usage, so that a key named the page's way (the
// gamepad's defaults) is the same key on the desktop.
TEST(Keyboard, BrowserNameGivesItsUsage) {
  for (const testdata::PcKeyCase& c : testdata::PcKeyCases()) {
    if (c.usage == 0 || c.make.empty()) continue;
    SCOPED_TRACE(c.code);
    EXPECT_EQ(PcKeyForUsage(UsageForCode(c.code)).code, PcKeyForCode(c.code).code);
    EXPECT_EQ(UsageForCode(c.code), c.usage);
  }
  for (const char* code : {"", "Pause", "F13", "keya"}) EXPECT_EQ(UsageForCode(code), 0u) << code;
}

TEST(Keyboard, KeysNoPcKeyboardHasSendNothing) {
  for (uint32_t usage : {0u, 0x48u /* Pause: the backends' own key */, 0x68u /* F13 */, 0xFFu}) {
    EXPECT_EQ(Bytes(PcKeyForUsage(usage), true), std::vector<int>{}) << usage;
  }
  for (const char* code : {"", "Pause", "F13", "keya", "Fn", "MediaPlayPause"}) {
    EXPECT_EQ(Bytes(PcKeyForCode(code), true), std::vector<int>{}) << code;
  }
  // Older browsers' names of the Windows keys.
  EXPECT_EQ(Bytes(PcKeyForCode("OSLeft"), true), (std::vector<int>{0xE0, 0x5B}));
}

}  // namespace
}  // namespace qav
