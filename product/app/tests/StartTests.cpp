#include "product/app/Start.h"

#include "framework/gui/library/tests/ListedLayerKinds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace Kerf {
namespace {

using Vantor::GLX::Testing::ListedLayerKinds;

// The application and both plug-ins run this start-up as they load (the plug-ins link it whole), so they all
// build one layer factory: the toolkit's twenty kinds in their order, and the views' own "XyPad", each once.
TEST(ProductStart, ListsTheToolkitsLayerKindsInOrderOnceHoweverOftenItRuns) {
  Start();
  const std::vector<std::string> once = ListedLayerKinds();
  Start();
  EXPECT_EQ(ListedLayerKinds(), once);
  const std::vector<std::string> toolkit{"Line",      "Fill",        "Gradient", "Border",   "Circle",
                                         "CircleFill", "TriFill",    "Image",    "Shadow",   "Glow",
                                         "InnerShadow", "InnerGlow", "BarGraph", "BoxGrid",  "Text",
                                         "TextEdit",  "Graphic",     "Grid",     "Slider",   "Poti"};
  std::vector<std::string> toolkitListed;
  for (const std::string& kind : once)
    if (std::find(toolkit.begin(), toolkit.end(), kind) != toolkit.end()) toolkitListed.push_back(kind);
  EXPECT_EQ(toolkitListed, toolkit) << testing::PrintToString(once);
  EXPECT_EQ(std::count(once.begin(), once.end(), "XyPad"), 1) << testing::PrintToString(once);
}

}  // namespace
}  // namespace Kerf
