// The keys of a PC keyboard by their make codes in scan code set 1, as the keyboard
// controller delivers them. A key's break code is its make code with kBreakBit set; a grey
// key added beside an older one sends kExtendedPrefix first, then the older key's code.
#pragma once

#include <cstdint>

namespace qav {

constexpr uint8_t kBreakBit = 0x80;
constexpr uint8_t kExtendedPrefix = 0xE0;

// One row of the keyboard a line.
// clang-format off
enum class Scan : uint8_t {
  Esc = 0x01,
  Digit1 = 0x02, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9, Digit0,
  Minus = 0x0C, Equals, Backspace, Tab,
  Q = 0x10, W, E, R, T, Y, U, I, O, P, LeftBracket, RightBracket, Enter, Ctrl,
  A = 0x1E, S, D, F, G, H, J, K, L, Semicolon, Apostrophe, Grave, LeftShift, Backslash,
  Z = 0x2C, X, C, V, B, N, M, Comma, FullStop, Slash, RightShift, KeypadStar, Alt, Space,
  CapsLock = 0x3A,
  F1 = 0x3B, F2, F3, F4, F5, F6, F7, F8, F9, F10,
  NumLock = 0x45, ScrollLock,
  // The keypad; the grey cursor keys send the same codes after kExtendedPrefix.
  Keypad7 = 0x47, Keypad8, Keypad9, KeypadMinus, Keypad4, Keypad5, Keypad6, KeypadPlus,
  Keypad1, Keypad2, Keypad3, Keypad0, KeypadPoint,
  Home = Keypad7, Up = Keypad8, PageUp = Keypad9, Left = Keypad4, Right = Keypad6,
  End = Keypad1, Down = Keypad2, PageDown = Keypad3, Insert = Keypad0, Delete = KeypadPoint,
  IsoBackslash = 0x56, F11, F12,
  LeftWindows = 0x5B, RightWindows, Menu,
};
// clang-format on

// The byte a key sends going down, and coming up.
constexpr uint8_t Make(Scan key) { return static_cast<uint8_t>(key); }
constexpr uint8_t Break(Scan key) {
  return static_cast<uint8_t>(static_cast<uint8_t>(key) | kBreakBit);
}

}  // namespace qav
