/*
 * Finds keys by a straight search of one constant table, by USB number or by browser name, and
 * encodes them as make or break bytes. A caller first gets a PcKey from a lookup and then passes
 * it to PcKeyBytes, once for the press and once for the release. A key the table does not hold
 * comes back with known false and encodes to no bytes, so the two steps chain without a check
 * between them. Nothing is remembered from call to call.
 */
#include "keyboard.h"

namespace qav {

namespace {

// The searches run from the top and stop at the first match, so a usage other than 0, or a name,
// belongs in one row only. Two rows may share a key: Backslash and IntlHash both send
// Scan::Backslash.
struct KeyPlace {
  uint32_t usage;    // USB HID keyboard usage; 0 for a second name of a key already listed
  const char* code;  // KeyboardEvent.code
  // A lone scan code in a row makes a known key without the prefix; a second value of true adds
  // the prefix.
  PcKey key;
};

// Every key of a PC keyboard by its physical place.
const KeyPlace kKeys[] = {
    {0x29, "Escape", {Scan::Esc}},
    {0x1E, "Digit1", {Scan::Digit1}},
    {0x1F, "Digit2", {Scan::Digit2}},
    {0x20, "Digit3", {Scan::Digit3}},
    {0x21, "Digit4", {Scan::Digit4}},
    {0x22, "Digit5", {Scan::Digit5}},
    {0x23, "Digit6", {Scan::Digit6}},
    {0x24, "Digit7", {Scan::Digit7}},
    {0x25, "Digit8", {Scan::Digit8}},
    {0x26, "Digit9", {Scan::Digit9}},
    {0x27, "Digit0", {Scan::Digit0}},
    {0x2D, "Minus", {Scan::Minus}},
    {0x2E, "Equal", {Scan::Equals}},
    {0x2A, "Backspace", {Scan::Backspace}},
    {0x2B, "Tab", {Scan::Tab}},
    {0x14, "KeyQ", {Scan::Q}},
    {0x1A, "KeyW", {Scan::W}},
    {0x08, "KeyE", {Scan::E}},
    {0x15, "KeyR", {Scan::R}},
    {0x17, "KeyT", {Scan::T}},
    {0x1C, "KeyY", {Scan::Y}},
    {0x18, "KeyU", {Scan::U}},
    {0x0C, "KeyI", {Scan::I}},
    {0x12, "KeyO", {Scan::O}},
    {0x13, "KeyP", {Scan::P}},
    {0x2F, "BracketLeft", {Scan::LeftBracket}},
    {0x30, "BracketRight", {Scan::RightBracket}},
    {0x28, "Enter", {Scan::Enter}},
    {0xE0, "ControlLeft", {Scan::Ctrl}},
    {0x04, "KeyA", {Scan::A}},
    {0x16, "KeyS", {Scan::S}},
    {0x07, "KeyD", {Scan::D}},
    {0x09, "KeyF", {Scan::F}},
    {0x0A, "KeyG", {Scan::G}},
    {0x0B, "KeyH", {Scan::H}},
    {0x0D, "KeyJ", {Scan::J}},
    {0x0E, "KeyK", {Scan::K}},
    {0x0F, "KeyL", {Scan::L}},
    {0x33, "Semicolon", {Scan::Semicolon}},
    {0x34, "Quote", {Scan::Apostrophe}},
    {0x35, "Backquote", {Scan::Grave}},
    {0xE1, "ShiftLeft", {Scan::LeftShift}},
    {0x31, "Backslash", {Scan::Backslash}},
    {0x32, "IntlHash", {Scan::Backslash}},
    {0x1D, "KeyZ", {Scan::Z}},
    {0x1B, "KeyX", {Scan::X}},
    {0x06, "KeyC", {Scan::C}},
    {0x19, "KeyV", {Scan::V}},
    {0x05, "KeyB", {Scan::B}},
    {0x11, "KeyN", {Scan::N}},
    {0x10, "KeyM", {Scan::M}},
    {0x36, "Comma", {Scan::Comma}},
    {0x37, "Period", {Scan::FullStop}},
    {0x38, "Slash", {Scan::Slash}},
    {0xE5, "ShiftRight", {Scan::RightShift}},
    {0x55, "NumpadMultiply", {Scan::KeypadStar}},
    {0xE2, "AltLeft", {Scan::Alt}},
    {0x2C, "Space", {Scan::Space}},
    {0x39, "CapsLock", {Scan::CapsLock}},
    {0x3A, "F1", {Scan::F1}},
    {0x3B, "F2", {Scan::F2}},
    {0x3C, "F3", {Scan::F3}},
    {0x3D, "F4", {Scan::F4}},
    {0x3E, "F5", {Scan::F5}},
    {0x3F, "F6", {Scan::F6}},
    {0x40, "F7", {Scan::F7}},
    {0x41, "F8", {Scan::F8}},
    {0x42, "F9", {Scan::F9}},
    {0x43, "F10", {Scan::F10}},
    {0x44, "F11", {Scan::F11}},
    {0x45, "F12", {Scan::F12}},
    {0x53, "NumLock", {Scan::NumLock}},
    {0x47, "ScrollLock", {Scan::ScrollLock}},
    {0x5F, "Numpad7", {Scan::Keypad7}},
    {0x60, "Numpad8", {Scan::Keypad8}},
    {0x61, "Numpad9", {Scan::Keypad9}},
    {0x56, "NumpadSubtract", {Scan::KeypadMinus}},
    {0x5C, "Numpad4", {Scan::Keypad4}},
    {0x5D, "Numpad5", {Scan::Keypad5}},
    {0x5E, "Numpad6", {Scan::Keypad6}},
    {0x57, "NumpadAdd", {Scan::KeypadPlus}},
    {0x59, "Numpad1", {Scan::Keypad1}},
    {0x5A, "Numpad2", {Scan::Keypad2}},
    {0x5B, "Numpad3", {Scan::Keypad3}},
    {0x62, "Numpad0", {Scan::Keypad0}},
    {0x63, "NumpadDecimal", {Scan::KeypadPoint}},
    {0x64, "IntlBackslash", {Scan::IsoBackslash}},
    // The grey keys: the prefix, then the code of the key they were added beside.
    {0x58, "NumpadEnter", {Scan::Enter, true}},
    {0xE4, "ControlRight", {Scan::Ctrl, true}},
    {0x54, "NumpadDivide", {Scan::Slash, true}},
    {0x46, "PrintScreen", {Scan::KeypadStar, true}},
    {0xE6, "AltRight", {Scan::Alt, true}},
    {0x4A, "Home", {Scan::Home, true}},
    {0x52, "ArrowUp", {Scan::Up, true}},
    {0x4B, "PageUp", {Scan::PageUp, true}},
    {0x50, "ArrowLeft", {Scan::Left, true}},
    {0x4F, "ArrowRight", {Scan::Right, true}},
    {0x4D, "End", {Scan::End, true}},
    {0x51, "ArrowDown", {Scan::Down, true}},
    {0x4E, "PageDown", {Scan::PageDown, true}},
    {0x49, "Insert", {Scan::Insert, true}},
    {0x4C, "Delete", {Scan::Delete, true}},
    {0xE3, "MetaLeft", {Scan::LeftWindows, true}},
    {0x00, "OSLeft", {Scan::LeftWindows, true}},
    {0xE7, "MetaRight", {Scan::RightWindows, true}},
    {0x00, "OSRight", {Scan::RightWindows, true}},
    {0x65, "ContextMenu", {Scan::Menu, true}},
};

}  // namespace

PcKey PcKeyForUsage(uint32_t usage) {
  // Rows for second names hold usage 0, so without this test 0 would match the OSLeft row and come
  // back as the left Windows key.
  if (usage == 0) return {};
  for (const KeyPlace& k : kKeys) {
    if (k.usage == usage) return k.key;
  }
  // The default PcKey still carries Scan::Esc as its code, so a caller must test known and not the
  // code.
  return {};
}

PcKey PcKeyForCode(std::string_view code) {
  // Second names count here, unlike in the search by usage: OSLeft gives the same key as MetaLeft.
  // The match is exact, case included, so "keya" finds nothing.
  for (const KeyPlace& k : kKeys) {
    if (code == k.code) return k.key;
  }
  return {};
}

uint32_t UsageForCode(std::string_view code) {
  for (const KeyPlace& k : kKeys) {
    // A row with usage 0 has no number to give and is passed over, which keeps 0 free to mean that
    // nothing was found.
    if (k.usage != 0 && code == k.code) return k.usage;
  }
  return 0;
}

// `out` needs room for two bytes; those past the returned count are left as they were. KeyA going
// down gives one byte and returns 1, while ArrowUp gives the prefix and its make code and returns
// 2.
int PcKeyBytes(PcKey key, bool down, uint8_t out[2]) {
  if (!key.known) return 0;
  int n = 0;
  // The prefix goes out on release as well as on press, and before the code.
  if (key.extended) out[n++] = kExtendedPrefix;
  out[n++] = down ? Make(key.code) : Break(key.code);
  return n;
}

}  // namespace qav
