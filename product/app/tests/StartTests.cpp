#include "product/app/Start.h"

#include "framework/gui/library/tests/ListedLayerKinds.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Kerf {
namespace {

using Vantor::GLX::Testing::ListedLayerKinds;

// The application and both plug-ins run this start-up as they load (the plug-ins link it whole), so they all
// build one layer factory: the toolkit's twenty kinds in their order, after any the instrument appends.
TEST(ProductStart, ListsTheToolkitsLayerKindsInOrderOnceHoweverOftenItRuns) {
  Start();
  const std::vector<std::string> once = ListedLayerKinds();
  Start();
  EXPECT_EQ(ListedLayerKinds(), once);
  const std::vector<std::string> toolkit{"Line",      "Fill",        "Gradient", "Border",   "Circle",
                                         "CircleFill", "TriFill",    "Image",    "Shadow",   "Glow",
                                         "InnerShadow", "InnerGlow", "BarGraph", "BoxGrid",  "Text",
                                         "TextEdit",  "Graphic",     "Grid",     "Slider",   "Poti"};
  ASSERT_GE(once.size(), toolkit.size()) << testing::PrintToString(once);
  EXPECT_EQ(std::vector<std::string>(once.end() - static_cast<long>(toolkit.size()), once.end()), toolkit);
}

}  // namespace
}  // namespace Kerf
