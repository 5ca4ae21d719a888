#include "product/app/Start.h"

#include "framework/gui/library/tests/ListedLayerKinds.h"
#include "instrument/engine/Callback.h"
#include "product/editor/Callback.h"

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

// The engine registers its own table when it is loaded, for programs without
// the editor; whichever of the two loads last, the main view must get its
// page for answer 9 from the editor's table.
TEST(ProductStart, LeavesTheEditorsTableRegisteredWhateverLoadedLast) {
  const Plexa::CallbackTable loaded = Plexa::RegisterCallback(nullptr);
  Plexa::RegisterCallback(loaded);
  EXPECT_EQ(loaded, &Editor::Callback);
  Start();
  const Plexa::CallbackTable started = Plexa::RegisterCallback(nullptr);
  Plexa::RegisterCallback(started);
  EXPECT_EQ(started, &Editor::Callback);
}

}  // namespace
}  // namespace Kerf
