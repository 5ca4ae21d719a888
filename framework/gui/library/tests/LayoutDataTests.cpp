/*
 * Checks the layout data a newly made object starts with, before a style or a layout pass has
 * touched it, and the table of measuring functions behind it.
 */
#include "framework/gui/library/LayoutData.h"

#include "framework/gui/library/Object.h"
#include "framework/gui/library/tests/LibraryFixture.h"
#include "framework/gui/tree/ObjectInternal.h"

#include <gtest/gtest.h>

namespace Vantor::GLX::Testing {
namespace {

using LayoutDataTest = HeldLibraryTest;

// The compiled style is compared by address: a new object points to the shared null style instead
// of holding no pointer. The loop covers the 256 values a layout byte can have.
TEST_F(LayoutDataTest, ANewObjectMeasuresNothingAndDrawsWithTheNullCompiledStyle) {
  Reference<GLX::Object> object(new (Heap{}) GLX::Object());
  const Detail::LayoutData& data = object->GetLayoutData();
  EXPECT_EQ(data.align_flags, 0x30);
  EXPECT_TRUE(data.propagate);
  EXPECT_EQ(data.layout_flags, 0x30);
  EXPECT_EQ(data.flow_sum, 0);
  EXPECT_EQ(data.flex_sum, 0);
  EXPECT_EQ(data.measured_size.width, 0);
  EXPECT_EQ(data.measured_size.height, 0);
  EXPECT_FALSE(data.reflow);
  EXPECT_EQ(data.cstyle.Get(), Vantor::Detail::NullInstance<Detail::CStyle>::instance);
  // The layout group's measures are not installed: every layout byte measures nothing.
  for (unsigned int layout = 0; layout < 256; ++layout)
    ASSERT_EQ(Detail::st_accommodatefns[layout], &Core::Object::Internal::OnAlignNull) << layout;
}

}  // namespace
}  // namespace Vantor::GLX::Testing
