// Gamepads as keyboard keys: buttons, sticks and triggers with their two thresholds, keys that
// several controls share, several controllers, and controllers going away.
#include "gamepad.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace qav {

// GoogleTest finds this printer through the namespace of its argument, so it stands in qav and not
// in the unnamed namespace below, which that lookup does not search.
void PrintTo(const PadKeyEvent& e, std::ostream* os) {
  *os << SDL_GetScancodeName(e.target) << (e.down ? " down" : " up");
}

namespace {

using Events = std::vector<PadKeyEvent>;

PadKeyEvent Down(SDL_Scancode sc) { return {sc, true}; }
PadKeyEvent Up(SDL_Scancode sc) { return {sc, false}; }

constexpr SDL_Scancode kLeft = SDL_SCANCODE_LEFT;
constexpr SDL_Scancode kRight = SDL_SCANCODE_RIGHT;
constexpr SDL_Scancode kUp = SDL_SCANCODE_UP;
constexpr SDL_Scancode kSpace = SDL_SCANCODE_SPACE;
constexpr SDL_Scancode kReturn = SDL_SCANCODE_RETURN;
constexpr SDL_Scancode kKpEnter = SDL_SCANCODE_KP_ENTER;

constexpr auto kA = SDL_CONTROLLER_BUTTON_A;
constexpr auto kY = SDL_CONTROLLER_BUTTON_Y;
constexpr auto kDpLeft = SDL_CONTROLLER_BUTTON_DPAD_LEFT;
constexpr auto kLeftX = SDL_CONTROLLER_AXIS_LEFTX;
constexpr auto kRightTrigger = SDL_CONTROLLER_AXIS_TRIGGERRIGHT;

// The default bindings (the stick and the d-pad share Left and Right, the right trigger and
// shoulder share Up), A given twice, and Y standing for two keys at once.
std::vector<PadBinding> TestBindings() {
  std::vector<PadBinding> b = DefaultPadBindings();
  b.push_back({PadButton(kA), kSpace});
  // The script OneButtonForTwoKeys expects Return before keypad Enter and is compared without
  // sorting, so the order of these two bindings counts. Swapping the lines means swapping the
  // expected events too.
  b.push_back({PadButton(kY), kReturn});
  b.push_back({PadButton(kY), kKpEnter});
  b.push_back({PadButton(SDL_CONTROLLER_BUTTON_GUIDE), SDL_SCANCODE_UNKNOWN});  // binds nothing
  return b;
}

// One input and the events it must give.
struct Step {
  // The kind decides which fields count: a button or axis step uses pad, control and value,
  // kUnplug uses pad alone, and kUnplugAll uses none of them.
  enum Kind { kButton, kAxis, kUnplug, kUnplugAll } kind;
  SDL_JoystickID pad;
  int control;  // the button or the axis
  int value;    // down (0 or 1) or the axis value
  Events expected;
};

Step Press(SDL_GameControllerButton b, Events e, SDL_JoystickID pad = 0) {
  return {Step::kButton, pad, b, 1, std::move(e)};
}
Step Lift(SDL_GameControllerButton b, Events e, SDL_JoystickID pad = 0) {
  return {Step::kButton, pad, b, 0, std::move(e)};
}
// The value is a plain int so that a script can write sums such as -kPadPress - 1. The test
// narrows it to int16_t, so it must lie from -32768 to 32767.
Step Move(SDL_GameControllerAxis a, int value, Events e, SDL_JoystickID pad = 0) {
  return {Step::kAxis, pad, a, value, std::move(e)};
}
// What a controller held comes up in no particular order.
Step Unplug(SDL_JoystickID pad, Events e) { return {Step::kUnplug, pad, 0, 0, std::move(e)}; }
Step UnplugAll(Events e) { return {Step::kUnplugAll, 0, 0, 0, std::move(e)}; }

// The name becomes part of the test's name, where GoogleTest refuses blanks, dashes and
// duplicates.
struct Script {
  const char* name;
  std::vector<Step> steps;
};

void PrintTo(const Script& s, std::ostream* os) { *os << s.name; }

// Orders by scancode and puts up before down for the same key, since false sorts before true.
// Events that tie are identical, so two lists with the same events come out equal whatever order
// they began in.
Events Sorted(Events e) {
  std::sort(e.begin(), e.end(), [](const PadKeyEvent& a, const PadKeyEvent& b) {
    return a.target != b.target ? a.target < b.target : a.down < b.down;
  });
  return e;
}

class PadScript : public ::testing::TestWithParam<Script> {};

// Feeds the steps of one script to a single mapper, so what is held carries over from step to step
// and a script must be read from its start. The step number in the messages counts from 0.
TEST_P(PadScript, GivesExactlyTheExpectedKeys) {
  PadMapper mapper(TestBindings());
  const std::vector<Step>& steps = GetParam().steps;
  for (size_t i = 0; i < steps.size(); ++i) {
    const Step& s = steps[i];
    Events out = {Down(SDL_SCANCODE_F12)};  // what the caller had already is kept
    switch (s.kind) {
      case Step::kButton:
        mapper.Button(s.pad, static_cast<SDL_GameControllerButton>(s.control), s.value != 0, out);
        break;
      case Step::kAxis:
        mapper.Axis(s.pad, static_cast<SDL_GameControllerAxis>(s.control),
                    static_cast<int16_t>(s.value), out);
        break;
      case Step::kUnplug: mapper.Reset(s.pad, out); break;
      case Step::kUnplugAll: mapper.ResetAll(out); break;
    }
    // Stops here if the marker is gone, because front() and begin() below need at least one
    // element.
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.front(), Down(SDL_SCANCODE_F12)) << "step " << i;
    out.erase(out.begin());
    if (s.kind == Step::kUnplug || s.kind == Step::kUnplugAll) {
      EXPECT_EQ(Sorted(out), Sorted(s.expected)) << "step " << i;
    } else {
      EXPECT_EQ(out, s.expected) << "step " << i;
    }
    // Held is asked after the whole step, so this works because a step here gives at most one
    // event for a key. A script that expected Up and Down of the same key in one step would fail
    // for the earlier of the two.
    for (const PadKeyEvent& e : out) EXPECT_EQ(mapper.Held(e.target), e.down) << "step " << i;
  }
}

// The scripts pin the edges of the two thresholds: a stick at kPadPress gives nothing, one more
// presses the key, coming back to kPadRelease still holds it, and one less lets go. So 10000
// depends on what came before: on controller 1, which came from 20000, Right stays down, while on
// controller 2, which came from rest, nothing happens. A shared key stays down while a control
// holds it: with the d-pad and the stick both on Left, lifting the d-pad gives no event, and Up
// comes when the last of the two lets go.
INSTANTIATE_TEST_SUITE_P(
    Table, PadScript,
    ::testing::Values(
        Script{"ButtonDownAndUpOnceEachEvenWhenBoundTwice",
               {Press(kA, {Down(kSpace)}), Press(kA, {}), Lift(kA, {Up(kSpace)}), Lift(kA, {})}},
        Script{"UnboundAndUnknownButtonsGiveNothing",
               {Press(SDL_CONTROLLER_BUTTON_RIGHTSTICK, {}), Press(SDL_CONTROLLER_BUTTON_GUIDE, {}),
                Press(SDL_CONTROLLER_BUTTON_INVALID, {}), Press(SDL_CONTROLLER_BUTTON_MAX, {}),
                Move(SDL_CONTROLLER_AXIS_INVALID, 30000, {}),
                Move(SDL_CONTROLLER_AXIS_MAX, 30000, {})}},
        Script{"OneButtonForTwoKeys",
               {Press(kY, {Down(kReturn), Down(kKpEnter)}), Lift(kY, {Up(kReturn), Up(kKpEnter)})}},
        Script{"StickPushedPastThePressLineLetGoBelowTheReleaseLine",
               {Move(kLeftX, kPadPress, {}), Move(kLeftX, kPadPress + 1, {Down(kRight)}),
                Move(kLeftX, 32767, {}), Move(kLeftX, kPadRelease, {}),
                Move(kLeftX, kPadRelease - 1, {Up(kRight)}), Move(kLeftX, kPadPress - 1, {}),
                Move(kLeftX, kPadPress + 1, {Down(kRight)})}},
        Script{"StickTheOtherWay",
               {Move(kLeftX, -kPadPress, {}), Move(kLeftX, -kPadPress - 1, {Down(kLeft)}),
                Move(kLeftX, -kPadRelease, {}), Move(kLeftX, -kPadRelease + 1, {Up(kLeft)}),
                Move(kLeftX, -32768, {Down(kLeft)}), Move(kLeftX, 0, {Up(kLeft)})}},
        Script{
            "StickAcrossTheMiddleLetsGoBeforeItPresses",
            {Move(kLeftX, 30000, {Down(kRight)}), Move(kLeftX, -30000, {Up(kRight), Down(kLeft)}),
             // Still out past the release line, but the other way: let go, nothing pressed.
             Move(kLeftX, kPadRelease + 100, {Up(kLeft)}), Move(kLeftX, 0, {})}},
        Script{
            "TriggerHasOneWay",
            {Move(kRightTrigger, kPadPress + 1, {Down(kUp)}), Move(kRightTrigger, kPadRelease, {}),
             Move(kRightTrigger, kPadRelease - 1, {Up(kUp)}), Move(kRightTrigger, -32768, {})}},
        Script{"SharedKeyStaysDownUntilTheLastControlLetsGo",
               {Press(kDpLeft, {Down(kLeft)}), Move(kLeftX, -20000, {}), Lift(kDpLeft, {}),
                Press(kDpLeft, {}), Move(kLeftX, 0, {}), Lift(kDpLeft, {Up(kLeft)})}},
        Script{"ShoulderAndTriggerShareUp",
               {Move(kRightTrigger, 32767, {Down(kUp)}),
                Press(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, {}), Move(kRightTrigger, 0, {}),
                Lift(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, {Up(kUp)})}},
        Script{"EachControllerHasItsOwnButtons",
               {Press(kA, {Down(kSpace)}, 1), Press(kA, {}, 2), Press(kA, {}, 1), Lift(kA, {}, 1),
                Lift(kA, {}, 1), Lift(kA, {Up(kSpace)}, 2)}},
        Script{"EachControllerHasItsOwnStick",
               {Move(kLeftX, 20000, {Down(kRight)}, 1),
                // Inside the press line on this one: its stick has not been pushed.
                Move(kLeftX, 10000, {}, 2), Move(kLeftX, 0, {}, 2), Move(kLeftX, 10000, {}, 1),
                Move(kLeftX, 0, {Up(kRight)}, 1)}},
        Script{"TwoControllersTheirSticksOppositeWays",
               {Move(kLeftX, 20000, {Down(kRight)}, 1), Move(kLeftX, -20000, {Down(kLeft)}, 2),
                Move(kLeftX, 0, {Up(kRight)}, 1), Move(kLeftX, 0, {Up(kLeft)}, 2)}},
        Script{"UnplugLetsGoOfAllItHeld",
               {Press(kA, {Down(kSpace)}, 1), Move(kLeftX, -20000, {Down(kLeft)}, 1),
                Move(kRightTrigger, 30000, {Down(kUp)}, 1), Press(kDpLeft, {}, 1),
                Unplug(1, {Up(kSpace), Up(kLeft), Up(kUp)}),
                // Plugged in again it starts from rest: no stray release, a fresh press.
                Lift(kA, {}, 1), Move(kLeftX, 0, {}, 1), Press(kA, {Down(kSpace)}, 1)}},
        Script{"UnplugKeepsWhatAnotherControllerHolds",
               {Press(kA, {Down(kSpace)}, 1), Press(kA, {}, 2), Press(kDpLeft, {Down(kLeft)}, 1),
                Unplug(1, {Up(kLeft)}), Lift(kA, {Up(kSpace)}, 2)}},
        Script{"UnplugOfAControllerNeverSeen", {Unplug(7, {})}},
        Script{
            "UnplugAll",
            {Press(kA, {Down(kSpace)}, 1), Move(kLeftX, 20000, {Down(kRight)}, 2), Press(kA, {}, 2),
             UnplugAll({Up(kSpace), Up(kRight)}), UnplugAll({}), Press(kA, {Down(kSpace)}, 2)}}),
    [](const ::testing::TestParamInfo<Script>& info) { return std::string(info.param.name); });

// The one table of defaults (pad_defaults.h, which the page takes too) gives the desktop the
// bindings its README and --help state, each control and key as named there.
TEST(DefaultPadBindings, AreTheStatedDefaults) {
  const std::vector<PadBinding> stated = {
      {PadButton(SDL_CONTROLLER_BUTTON_DPAD_LEFT), SDL_SCANCODE_LEFT},
      {PadAxis(SDL_CONTROLLER_AXIS_LEFTX, -1), SDL_SCANCODE_LEFT},
      {PadButton(SDL_CONTROLLER_BUTTON_DPAD_RIGHT), SDL_SCANCODE_RIGHT},
      {PadAxis(SDL_CONTROLLER_AXIS_LEFTX, +1), SDL_SCANCODE_RIGHT},
      {PadAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, +1), SDL_SCANCODE_UP},
      {PadButton(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER), SDL_SCANCODE_UP},
      {PadAxis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, +1), SDL_SCANCODE_DOWN},
      {PadButton(SDL_CONTROLLER_BUTTON_LEFTSHOULDER), SDL_SCANCODE_DOWN},
      {PadButton(SDL_CONTROLLER_BUTTON_A), SDL_SCANCODE_SPACE},
      {PadButton(SDL_CONTROLLER_BUTTON_B), SDL_SCANCODE_B},
      {PadButton(SDL_CONTROLLER_BUTTON_X), SDL_SCANCODE_KP_5},
      {PadButton(SDL_CONTROLLER_BUTTON_BACK), SDL_SCANCODE_D},
      {PadButton(SDL_CONTROLLER_BUTTON_START), SDL_SCANCODE_ESCAPE},
  };
  EXPECT_EQ(DefaultPadBindings(), stated);
  // None of the table is lost on the way: every line is a binding.
  EXPECT_EQ(DefaultPadBindings().size(), kPadDefaults.size());
}

// Any input at all: a key goes down only when up and up only when down, Held agrees with the
// events, and nothing stays held once every controller is gone.
TEST(PadMapper, RandomInputKeepsEveryKeyConsistent) {
  PadMapper mapper(TestBindings());
  std::mt19937 rng(12345);
  // What should be held, worked out from the events alone and not from the mapper, so that Held is
  // checked against something independent.
  std::set<SDL_Scancode> held;
  // Neighbours such as 7999 and 8000, or 16000 and 16001, stand in both signs together with rest
  // and the two ends of the range, so that inputs one unit apart and jumps across the middle both
  // turn up.
  const int16_t values[] = {-32768, -20000, -16001, -16000, -9000, -8000, -7999, 0,
                            7999,   8000,   9000,   16000,  16001, 20000, 32767};
  Events out;
  for (int i = 0; i < 20000; ++i) {
    out.clear();
    // Three controllers, 0 to 2. The final loop resets the same three, so the two numbers must
    // change together.
    const auto pad = static_cast<SDL_JoystickID>(rng() % 3);
    // Out of eight equal chances one unplugs, three work a button and four move an axis, so a
    // controller can gather several held controls before a Reset comes.
    switch (rng() % 8) {
      case 0: mapper.Reset(pad, out); break;
      case 1:
      case 2:
      case 3:
        mapper.Button(pad, static_cast<SDL_GameControllerButton>(rng() % SDL_CONTROLLER_BUTTON_MAX),
                      rng() % 2 != 0, out);
        break;
      default:
        mapper.Axis(pad, static_cast<SDL_GameControllerAxis>(rng() % SDL_CONTROLLER_AXIS_MAX),
                    values[rng() % std::size(values)], out);
    }
    for (const PadKeyEvent& e : out) {
      // Checked before held is changed, event by event: a second Down for a key already in the set
      // finds a count of 1 where 0 is wanted and stops the test.
      ASSERT_EQ(held.count(e.target), e.down ? 0u : 1u) << "input " << i;
      if (e.down) {
        held.insert(e.target);
      } else {
        held.erase(e.target);
      }
    }
    for (SDL_Scancode sc : {kLeft, kRight, kUp, SDL_SCANCODE_DOWN, kSpace, kReturn, kKpEnter}) {
      ASSERT_EQ(mapper.Held(sc), held.count(sc) == 1) << "input " << i;
    }
  }
  out.clear();
  // Controllers go one at a time here, so a key held by two of them has to be released by the time
  // the second is gone. A forgotten release leaves its key in held.
  for (SDL_JoystickID pad = 0; pad < 3; ++pad) mapper.Reset(pad, out);
  for (const PadKeyEvent& e : out) {
    ASSERT_FALSE(e.down);
    held.erase(e.target);
  }
  EXPECT_TRUE(held.empty());
}

}  // namespace
}  // namespace qav
