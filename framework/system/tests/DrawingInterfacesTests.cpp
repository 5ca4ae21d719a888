/*
 * Pins the class records of Canvas and Graphic, with their names and their direct parent Object.
 */
#include "framework/system/Renderer.h"

#include <gtest/gtest.h>

namespace Vantor::System {
namespace {

TEST(DrawingInterfacesTest, CanvasAndGraphicCarryTheClassRecordsRenderersLookFor) {
  // Checked while compiling, so a changed key stops the build.
  static_assert(Canvas::kObjectType.GetKey().GetValue() == 0xFD9FD8BAu);
  EXPECT_STREQ(Canvas::kObjectType.GetName(), "System::Canvas");
  EXPECT_STREQ(Graphic::kObjectType.GetName(), "System::Graphic");
  EXPECT_EQ(Canvas::kObjectType.GetParent(), &Object::kObjectType);
  EXPECT_EQ(Graphic::kObjectType.GetParent(), &Object::kObjectType);
}

}  // namespace
}  // namespace Vantor::System
