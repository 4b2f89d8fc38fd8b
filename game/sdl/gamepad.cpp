/*
 * Turns controller input into key events by counting, for each key, the held controls bound to it.
 * The constructor sorts the bindings into target lists per button and per axis direction. Button
 * and Axis compare a report with the state kept for that pad and pass changes on to Press and
 * Release, which move the counts. The resets go through Release too, so counts and pad states stay
 * in step.
 */
#include "gamepad.h"

#include <algorithm>
#include <optional>
#include <string>

#include "keyboard.h"
#include "settings.h"

namespace qav {

namespace {

bool ValidButton(int b) { return b >= 0 && b < SDL_CONTROLLER_BUTTON_MAX; }
bool ValidAxis(int a) { return a >= 0 && a < SDL_CONTROLLER_AXIS_MAX; }
bool IsTrigger(SDL_GameControllerAxis a) {
  return a == SDL_CONTROLLER_AXIS_TRIGGERLEFT || a == SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
}

// Targets returns a reference, so its empty answer has to outlive the call.
const std::vector<SDL_Scancode> kNoTargets;

}  // namespace

PadControl PadButton(SDL_GameControllerButton b) {
  PadControl c;
  c.button = b;
  return c;
}

PadControl PadAxis(SDL_GameControllerAxis a, int8_t direction) {
  PadControl c;
  c.axis = a;
  c.direction = direction;
  return c;
}

std::vector<PadBinding> DefaultPadBindings() {
  std::vector<PadBinding> bindings;
  for (const PadDefault& d : kPadDefaults) {
    const std::optional<PadControl> control = PadControlFromName("pad:" + std::string(d.control));
    const uint32_t usage = UsageForCode(d.key);
    // A default whose control name or key code does not resolve is left out.
    if (control && usage != 0) bindings.push_back({*control, static_cast<SDL_Scancode>(usage)});
  }
  return bindings;
}

bool operator==(const PadControl& a, const PadControl& b) {
  return a.button == b.button && a.axis == b.axis && a.direction == b.direction;
}
bool operator==(const PadBinding& a, const PadBinding& b) {
  return a.control == b.control && a.target == b.target;
}

bool operator==(const PadKeyEvent& a, const PadKeyEvent& b) {
  return a.target == b.target && a.down == b.down;
}

PadMapper::PadMapper(const std::vector<PadBinding>& bindings) {
  for (const PadBinding& b : bindings) {
    // Targets index holders_ unchecked in Press and Release, so one out of range must never enter
    // a list.
    if (b.target <= SDL_SCANCODE_UNKNOWN || b.target >= SDL_NUM_SCANCODES) continue;
    const PadControl& c = b.control;
    std::vector<SDL_Scancode>* list = nullptr;
    if (c.direction == 0 && ValidButton(c.button)) {
      list = &buttonTargets_[c.button];
    } else if ((c.direction == -1 || c.direction == 1) && ValidAxis(c.axis)) {
      list = &axisTargets_[c.axis][c.direction > 0 ? 1 : 0];
    }
    // A binding given twice must not make its key need two releases.
    if (list && std::find(list->begin(), list->end(), b.target) == list->end()) {
      list->push_back(b.target);
    }
  }
}

const std::vector<SDL_Scancode>& PadMapper::Targets(const PadControl& c) const {
  if (c.direction == 0) return ValidButton(c.button) ? buttonTargets_[c.button] : kNoTargets;
  return ValidAxis(c.axis) ? axisTargets_[c.axis][c.direction > 0 ? 1 : 0] : kNoTargets;
}

void PadMapper::Press(const PadControl& c, std::vector<PadKeyEvent>& out) {
  for (SDL_Scancode t : Targets(c)) {
    // With two held controls on one key the count goes 0, 1, 2 and only the first step sends a
    // down; on release only the step from 1 to 0 sends the up.
    if (holders_[t]++ == 0) out.push_back({t, true});
  }
}

void PadMapper::Release(const PadControl& c, std::vector<PadKeyEvent>& out) {
  for (SDL_Scancode t : Targets(c)) {
    if (holders_[t] > 0 && --holders_[t] == 0) out.push_back({t, false});
  }
}

void PadMapper::Button(SDL_JoystickID pad, SDL_GameControllerButton b, bool down,
                       std::vector<PadKeyEvent>& out) {
  if (!ValidButton(b)) return;
  bool& held = pads_[pad].buttons[b];
  // A repeated report must not count twice, or the key would stay down after the release.
  if (held == down) return;
  held = down;
  if (down) {
    Press(PadButton(b), out);
  } else {
    Release(PadButton(b), out);
  }
}

void PadMapper::Axis(SDL_JoystickID pad, SDL_GameControllerAxis a, int16_t value,
                     std::vector<PadKeyEvent>& out) {
  if (!ValidAxis(a)) return;
  // A trigger only goes one way: from 0 at rest up to 32767.
  const int v = IsTrigger(a) ? std::max<int>(value, 0) : value;
  int8_t& way = pads_[pad].axes[a];
  int8_t next = 0;
  // A pushed axis keeps its way down to kPadRelease, while a new push must exceed kPadPress.
  // Multiplying by the way makes the test serve both directions: -20000 * -1 is 20000.
  if (way != 0 && v * way >= kPadRelease) {
    next = way;
  } else if (v > kPadPress) {
    next = 1;
  } else if (v < -kPadPress) {
    next = -1;
  }
  if (next == way) return;
  // The old way goes first: a stick thrown straight across releases one side's keys before
  // pressing the other's.
  if (way != 0) Release(PadAxis(a, way), out);
  way = next;
  if (next != 0) Press(PadAxis(a, next), out);
}

void PadMapper::Let(PadState& s, std::vector<PadKeyEvent>& out) {
  for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b) {
    // Release reads the pushed way from the state, so the state is cleared only afterwards.
    if (s.buttons[b]) Release(PadButton(static_cast<SDL_GameControllerButton>(b)), out);
    s.buttons[b] = false;
  }
  for (int a = 0; a < SDL_CONTROLLER_AXIS_MAX; ++a) {
    if (s.axes[a] != 0) Release(PadAxis(static_cast<SDL_GameControllerAxis>(a), s.axes[a]), out);
    s.axes[a] = 0;
  }
}

void PadMapper::Reset(SDL_JoystickID pad, std::vector<PadKeyEvent>& out) {
  const auto it = pads_.find(pad);
  if (it == pads_.end()) return;
  Let(it->second, out);
  pads_.erase(it);
}

void PadMapper::ResetAll(std::vector<PadKeyEvent>& out) {
  // A button still held down then does nothing on its later release, since its state is already
  // up.
  for (auto& [id, state] : pads_) Let(state, out);
  pads_.clear();
}

bool PadMapper::Held(SDL_Scancode target) const {
  return target > SDL_SCANCODE_UNKNOWN && target < SDL_NUM_SCANCODES && holders_[target] > 0;
}

}  // namespace qav
