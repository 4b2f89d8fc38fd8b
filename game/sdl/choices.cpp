/*
 * Compares the window and key choices by value, field by field.
 */
#include "choices.h"

namespace qav {

bool operator==(const WindowSize& a, const WindowSize& b) { return a.w == b.w && a.h == b.h; }
bool operator==(const WindowPosition& a, const WindowPosition& b) {
  // Two centered positions are equal even when their leftover x and y differ.
  return a.centered == b.centered && (a.centered || (a.x == b.x && a.y == b.y));
}
bool operator==(const KeyBinding& a, const KeyBinding& b) {
  return a.key == b.key && a.target == b.target;
}

}  // namespace qav
