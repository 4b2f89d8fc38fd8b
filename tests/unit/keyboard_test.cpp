// One keyboard table for every backend: a key's USB HID usage (SDL's scancodes) and its
// browser name (KeyboardEvent.code) give the same scan-code bytes.
#include "keyboard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qav {
namespace {

std::vector<int> Bytes(PcKey key, bool down) {
  uint8_t out[2] = {};
  const int n = PcKeyBytes(key, down, out);
  return std::vector<int>(out, out + n);
}

struct KeyCase {
  uint32_t usage;
  const char* code;
  std::vector<int> make, brk;
};

const KeyCase kKeys[] = {
    {0x04, "KeyA", {0x1E}, {0x9E}},
    {0x1B, "KeyX", {0x2D}, {0xAD}},
    {0x1E, "Digit1", {0x02}, {0x82}},
    {0x27, "Digit0", {0x0B}, {0x8B}},
    {0x28, "Enter", {0x1C}, {0x9C}},
    {0x29, "Escape", {0x01}, {0x81}},
    {0x2C, "Space", {0x39}, {0xB9}},
    {0x36, "Comma", {0x33}, {0xB3}},
    {0x38, "Slash", {0x35}, {0xB5}},
    {0x3A, "F1", {0x3B}, {0xBB}},
    {0x45, "F12", {0x58}, {0xD8}},
    {0x5D, "Numpad5", {0x4C}, {0xCC}},
    {0x32, "IntlHash", {0x2B}, {0xAB}},  // the ISO board's key beside Enter: Backslash's place
    {0x64, "IntlBackslash", {0x56}, {0xD6}},
    // The grey keys: the prefix first.
    {0x52, "ArrowUp", {0xE0, 0x48}, {0xE0, 0xC8}},
    {0x50, "ArrowLeft", {0xE0, 0x4B}, {0xE0, 0xCB}},
    {0x4A, "Home", {0xE0, 0x47}, {0xE0, 0xC7}},
    {0x58, "NumpadEnter", {0xE0, 0x1C}, {0xE0, 0x9C}},
    {0xE4, "ControlRight", {0xE0, 0x1D}, {0xE0, 0x9D}},
    {0xE0, "ControlLeft", {0x1D}, {0x9D}},
    {0xE7, "MetaRight", {0xE0, 0x5C}, {0xE0, 0xDC}},
};

TEST(Keyboard, UsageAndBrowserNameGiveTheSameBytes) {
  for (const KeyCase& c : kKeys) {
    SCOPED_TRACE(c.code);
    const PcKey byUsage = PcKeyForUsage(c.usage), byCode = PcKeyForCode(c.code);
    EXPECT_TRUE(byUsage.known);
    EXPECT_EQ(Bytes(byUsage, true), c.make);
    EXPECT_EQ(Bytes(byUsage, false), c.brk);
    EXPECT_EQ(Bytes(byCode, true), c.make);
    EXPECT_EQ(Bytes(byCode, false), c.brk);
  }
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
