/*
 * Starts drags with StartModulationDrag and checks what the desktop and the window processor then
 * hold: the dragged object, the payload attached to it and the two cursors. That state is global
 * and outlives a single test, so the fixture cancels the drag in its teardown. PayloadOf reads
 * back the source key and the parameter component that a drag was started with.
 */
#include "instrument/ui/ModulationDrag.h"

#include "audio/sampler/ParamIDs.h"
#include "framework/core/Dynamic.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/StartDrag.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/gui/tree/WindowProcessor.h"
#include "instrument/ui/Control.h"
#include "instrument/ui/tests/SamplerTesting.h"

#include <gtest/gtest.h>

namespace Sampler::Testing {
namespace {

using Plexa::Control;
using Vantor::GLX::Core::Window;

class ModulationDragTest : public SamplerViewTest {
 protected:
  void TearDown() override {
    // Goes before the base teardown, while the GUI that the drag belongs to still stands.
    Window::Processor::CancelDrag();
    SamplerViewTest::TearDown();
  }
  /// The payload the dragged object carries, when it is a modulation source.
  static Control::DragSource* PayloadOf(Vantor::GLX::Object& object) {
    // The type key is compared before the cast, since static_cast checks nothing; no data or
    // another type gives null.
    auto* data = Vantor::Data::Detail::Setter<Vantor::GLX::Detail::DragData>::Get(object, Vantor::Key32());
    if (!data || Vantor::GLX::GetDragType(object) != Vantor::Key32(Vantor::RunTimeTypeIndex<Control::DragSource>::value))
      return nullptr;
    return static_cast<Control::DragSource*>(data->GetValue().Get<1>().Get());
  }
};

TEST_F(ModulationDragTest, TheDragCarriesTheGroupsParametersAndTheSourceKey) {
  Group& group = Group::Create(engine);
  const Vantor::Reference<Vantor::GLX::Object> display(new (Vantor::Heap{}) Vantor::GLX::Object());
  StartModulationDrag(group, kSrcLfo[0], *display);
  EXPECT_EQ(&Vantor::GLX::Core::desktop->GetDragSource(), display.Get());
  const Control::DragSource* payload = PayloadOf(*display);
  ASSERT_NE(payload, nullptr);
  // Compares addresses: the payload must refer to the group's own parameters, not to a copy.
  EXPECT_EQ(&payload->GetComponent(), &group.GetParameters());
  EXPECT_EQ(payload->GetDragDropID(), kSrcLfo[0]);
}

// Cursor 0 hid the pointer for as long as a modulation source was dragged.
TEST_F(ModulationDragTest, ThePointerStaysVisibleDuringTheDrag) {
  const Vantor::Reference<Vantor::GLX::Object> display(new (Vantor::Heap{}) Vantor::GLX::Object());
  StartModulationDrag(*engine.GetComponent().GetGroups().GetFirstGroup(), kSrcCC1, *display);
  EXPECT_EQ(Window::Processor::self.dragCursor, Vantor::System::kMouseCursorArrow);
  EXPECT_EQ(Window::Processor::self.noDropCursor, Vantor::System::kMouseCursorArrow);
}

TEST_F(ModulationDragTest, ANewDragReplacesThePayload) {
  Group& second = Group::Create(engine);
  const Vantor::Reference<Vantor::GLX::Object> display(new (Vantor::Heap{}) Vantor::GLX::Object());
  StartModulationDrag(*engine.GetComponent().GetGroups().GetFirstGroup(), kSrcCC1, *display);
  // Both drags use one display object, so a payload left from the first would still name the first
  // group and kSrcCC1.
  Window::Processor::CancelDrag();
  StartModulationDrag(second, kSrcAT, *display);
  const Control::DragSource* payload = PayloadOf(*display);
  ASSERT_NE(payload, nullptr);
  EXPECT_EQ(&payload->GetComponent(), &second.GetParameters());
  EXPECT_EQ(payload->GetDragDropID(), kSrcAT);
}

}  // namespace
}  // namespace Sampler::Testing
