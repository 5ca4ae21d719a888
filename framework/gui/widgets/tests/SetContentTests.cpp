/*
 * Checks how content is put into a container and how a window takes its size from it. The fixture
 * brings up the file pool and the GUI library before it makes the container, and member order
 * tears them down in reverse. The parameterized test puts two objects in turn into one container,
 * once per flow axis, and reads the result from the child list and from the record kept on the
 * container.
 */
#include "framework/gui/widgets/SetContent.h"

#include "framework/core/Dynamic.h"
#include "framework/core/Library.h"
#include "framework/core/file/FileSystem.h"
#include "framework/core/file/Library.h"
#include "framework/gui/library/Library.h"
#include "framework/gui/library/ObjectRefObject.h"
#include "framework/gui/library/StyleSheet.h"
#include "framework/gui/library/tests/MessageBoxCounter.h"
#include "framework/gui/library/tests/NaturalObject.h"
#include "framework/gui/library/tests/SizedObject.h"
#include "framework/gui/widgets/Window.h"

#include <gtest/gtest.h>

#include <vector>

namespace Vantor::GLX {
namespace {

// Walks from the oldest child to the newest: GetLast is where the chain starts and GetPrevious
// leads to later siblings.
std::vector<Core::Object*> Children(const Core::Object& parent) {
  std::vector<Core::Object*> children;
  for (Core::Object* child = parent.GetLast(); child; child = child->GetPrevious()) children.push_back(child);
  return children;
}

/// The GUI library and a container.
class ContentTest : public ::testing::Test {
 protected:
  Reference<Vantor::Object, false> mCore{&Vantor::AquireLibrary()};
  Reference<Vantor::Object, false> mFiles{&File::AquireLibrary(Vantor::AquireLibrary())};
  Reference<File::ResourcePool> mPool{File::ResourcePool::Create("Widget tests", *File::FileSystem::Create(true))};
  Testing::MessageBoxCounter mBoxes;
  Reference<Library> mLibrary{AquireLibrary(*mPool, System::Renderer::Configuration())};
  Reference<Object> container{*new (Heap{}) Object()};
};

class SetContentTest : public ContentTest, public ::testing::WithParamInterface<unsigned char> {
 protected:
  Object* Recorded() {
    // The record sits on the container under the default key; without one the answer is null, so a
    // failed expectation does not dereference it.
    auto* record = Data::Detail::Setter<Detail::ObjectRefObject<true>>::Get(*container, Key32());
    return record ? &record->Get() : nullptr;
  }
};

TEST_P(SetContentTest, TheFirstChildIsPlacedAndRecordedTheNextSlidesInAlongTheFlow) {
  const unsigned char flow = GetParam();
  container->SetFlow(flow);
  container->SetSize({100, 100});
  const Reference<Object> first(*new (Heap{}) Testing::SizedObject({40, 30}));
  Detail::SetContent(*container, *first, true);
  EXPECT_EQ(Children(*container), (std::vector<Core::Object*>{first.Get()}));
  // The mask keeps the low six bits: positioning in bits 0-1, then one orientation per axis in
  // bits 2-3 and 4-5.
  EXPECT_EQ(first->GetLayoutData().align_flags & 0x3Fu, kPositioningFloat | kOrientationFit << 2 | kOrientationFit << 4);
  EXPECT_EQ(Recorded(), first.Get());

  const Reference<Object> second(*new (Heap{}) Testing::SizedObject({40, 30}));
  Detail::SetContent(*container, *second, true);
  const std::vector<Core::Object*> children = Children(*container);
  // Asserted, not expected, because the lines below index up to children[2].
  ASSERT_EQ(children.size(), 3u) << "two snapshots around the new child";
  EXPECT_EQ(children[1], second.Get());
  EXPECT_EQ(Recorded(), second.Get());
  const Point start = children[2]->GetPosition();
  const Point place = second->GetPosition();
  // Half of the side of 100: the incoming snapshot starts 50 units along the flow.
  const Point expected = flow == kFlowY ? Point{place.x, place.y + 50} : Point{place.x + 50, place.y};
  // The distance comes from the container's side, not the child's 40 or 30.
  EXPECT_EQ(start, expected);
}

INSTANTIATE_TEST_SUITE_P(Flows, SetContentTest, ::testing::Values(kFlowX, kFlowY),
                         [](const auto& info) { return info.param == kFlowY ? "AlongY" : "AlongX"; });

TEST_F(ContentTest, AStyleReloadSizesTheToolkitsWindowToItsContent) {
  System::NullWindow platform;
  Reference<Window> window(new (Heap{}) Window(platform, Vantor::Detail::gNullObject));
  const Reference<Object> content(*new (Heap{}) Testing::NaturalObject({120, 80}));
  window->SetContent(*content);
  // Called directly, so the test needs no style sheet to reload.
  Detail::st_fitwindow(*window);
  EXPECT_EQ(window->GetRect().width, 120);
  EXPECT_EQ(window->GetRect().height, 80);
}

}  // namespace
}  // namespace Vantor::GLX
