#include "framework/gui/library/ObjectHelpers.h"

#include "framework/gui/library/tests/LibraryFixture.h"

namespace Vantor::GLX::Testing {
namespace {

class ObjectHelpersTest : public LibraryTest {
 protected:
  /// An object under a parent, both with their dirty bits cleared.
  void SetUp() override {
    child.SetParent(parent);
    for (Core::Object* node : {static_cast<Core::Object*>(&parent), static_cast<Core::Object*>(&child)})
      Core::Object::st_refreshfns[node->GetDirtyBits() & ~node->GetBusyBits()](*node);
  }

  Reference<Library> held{Aquire()};
  Object parent;
  Object child;
};

TEST_F(ObjectHelpersTest, AnAbsentFlagReadsAsTheCallerSays) {
  for (bool absent : {false, true}) EXPECT_EQ(GetFlag(child, kResizeX, absent), absent);
}

TEST_F(ObjectHelpersTest, AFlagReadsBackUnderItsKeyOnly) {
  for (bool value : {true, false}) {
    SetFlag(child, kResizeX, value);
    EXPECT_EQ(GetFlag(child, kResizeX, !value), value);
    EXPECT_TRUE(GetFlag(child, kResizeY, true)) << "the pair's other flag is its own";
  }
}

TEST_F(ObjectHelpersTest, SettingAFlagMarksTheObjectForRealignment) {
  ASSERT_EQ(child.GetDirtyBits(), 0);
  SetFlag(child, Key32("Console"), false);
  EXPECT_EQ(child.GetDirtyBits(), Core::Object::kDirtyRealign);
  EXPECT_NE(parent.GetDirtyBits() & Core::Object::kDirtyDescendant, 0) << "the frame finds it";
}

}  // namespace
}  // namespace Vantor::GLX::Testing
