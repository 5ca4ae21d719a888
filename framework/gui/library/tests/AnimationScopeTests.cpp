/*
 * Checks that nested AnimationScope objects can switch st_enabled off but not on, and that each
 * puts back the value it found when its block ends.
 */
#include "framework/gui/library/AnimationScope.h"

#include <gtest/gtest.h>

namespace Vantor::GLX {
namespace {

TEST(AnimationScope, AScopeDisablesButNeverReenablesAndPutsBackWhatItFound) {
  ASSERT_TRUE(AnimationScope::st_enabled) << "animations are allowed at start-up";
  {
    const AnimationScope moving(true);
    EXPECT_TRUE(AnimationScope::st_enabled);
  }
  {
    const AnimationScope still;
    EXPECT_FALSE(AnimationScope::st_enabled);
    {
      const AnimationScope moving(true);
      EXPECT_FALSE(AnimationScope::st_enabled) << "an inner scope cannot undo an outer one";
    }
    // The inner scope restores the false it found, not true.
    EXPECT_FALSE(AnimationScope::st_enabled);
  }
  EXPECT_TRUE(AnimationScope::st_enabled);
}

}  // namespace
}  // namespace Vantor::GLX
