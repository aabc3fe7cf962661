/*
 * Checks how held movement keys become a pair of axis values. Each table row presses its keys on a
 * new KeyboardAxes, so no key carries over from the row before, and then reads both axes. The
 * second test keeps one object through presses, repeats and releases to check the state it holds
 * between calls.
 */
#include "engine/platform/keyboard_axes.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using eng::Key;
using eng::KeyboardAxes;

struct KeysCase {
  std::vector<Key> held;
  float horizontal;
  float vertical;
};

TEST(Keyboard, ArrowsAndWasdGiveWholeAxisValues) {
  const std::vector<KeysCase> cases = {
      {{}, 0.0f, 0.0f},
      {{Key::kA}, -1.0f, 0.0f},
      {{Key::kLeft}, -1.0f, 0.0f},
      {{Key::kD}, 1.0f, 0.0f},
      {{Key::kRight}, 1.0f, 0.0f},
      {{Key::kW}, 0.0f, 1.0f},
      {{Key::kUp}, 0.0f, 1.0f},
      {{Key::kS}, 0.0f, -1.0f},
      {{Key::kDown}, 0.0f, -1.0f},
      {{Key::kLeft, Key::kRight}, 0.0f, 0.0f},  // opposite keys cancel
      {{Key::kA, Key::kRight}, 0.0f, 0.0f},
      {{Key::kLeft, Key::kA}, -1.0f, 0.0f},  // the same direction twice is still -1
      {{Key::kW, Key::kD}, 1.0f, 1.0f},      // a diagonal is not normalised
      {{Key::kUp, Key::kS, Key::kLeft}, -1.0f, 0.0f},
      {{Key::kSpace, Key::kEnter}, 0.0f, 0.0f},
  };
  for (const KeysCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "keys held: " << c.held.size());
    KeyboardAxes keyboard;
    for (const Key key : c.held) keyboard.KeyDown(key);
    // Exact float comparison works here because the expected values are whole: -1, 0 or 1.
    EXPECT_EQ(keyboard.Axes().x, c.horizontal);
    EXPECT_EQ(keyboard.Axes().y, c.vertical);
  }
}

TEST(Keyboard, RepeatedDownsNeedOneUpAndReleaseAllClears) {
  KeyboardAxes keyboard;
  keyboard.KeyDown(Key::kA);
  keyboard.KeyDown(Key::kA);  // auto-repeat
  keyboard.KeyDown(Key::kRight);
  keyboard.KeyUp(Key::kRight);
  EXPECT_EQ(keyboard.Axes().x, -1.0f);
  // One release undoes both presses of A, so a key is held or not held rather than counted.
  keyboard.KeyUp(Key::kA);
  EXPECT_EQ(keyboard.Axes().x, 0.0f);

  keyboard.KeyDown(Key::kUp);
  keyboard.KeyDown(Key::kD);
  keyboard.ReleaseAll();
  EXPECT_FALSE(keyboard.IsDown(Key::kUp));
  EXPECT_EQ(keyboard.Axes().x, 0.0f);
  EXPECT_EQ(keyboard.Axes().y, 0.0f);
}

}  // namespace
