/*
 * Starts drags directly, without mouse input, and checks what the source object carries
 * afterwards: the payload's type, the payload itself and the record that holds both. The second
 * test drags twice from one source to show that the record is kept while its payload is exchanged.
 */
#include "framework/gui/library/StartDrag.h"

#include "framework/core/Dynamic.h"
#include "framework/core/WeakReference.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/tests/LibraryFixture.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/gui/tree/WindowProcessor.h"

#include <gtest/gtest.h>

namespace Vantor::GLX::Testing {
namespace {

using Data::Detail::Setter;

class StartDragTest : public HeldLibraryTest {
 protected:
  void TearDown() override {
    // The desktop holds the current drag, so it is cancelled before the fixture is taken down,
    // even when a test stopped half way.
    Core::Window::Processor::CancelDrag();
    HeldLibraryTest::TearDown();
  }
  static Detail::DragData* DataOf(Object& object) { return Setter<Detail::DragData>::Get(object, Key32()); }
};

TEST_F(StartDragTest, TheDraggedObjectCarriesThePayloadsTypeAndThePayload) {
  const Reference<Object> source(new (Heap{}) Object());
  const Reference<ObjectOf<float>> payload(new (Heap{}) ObjectOf<float>(0.5f));
  StartDrag(*source, *payload, System::kMouseCursorArrow, System::kMouseCursorArrow);
  EXPECT_EQ(&Core::desktop->GetDragSource(), source.Get());
  EXPECT_EQ(GetDragType(*source), Key32(RunTimeTypeIndex<ObjectOf<float>>::value));
  ASSERT_NE(DataOf(*source), nullptr);
  EXPECT_EQ(DataOf(*source)->GetValue().Get<1>().Get(), payload.Get());
}

TEST_F(StartDragTest, ASecondDragReusesTheRecordAndLetsTheFirstPayloadGo) {
  const Reference<Object> source(new (Heap{}) Object());
  Vantor::Detail::WeakReference<Core::Object> first;
  {
    // The inner scope ends the test's own reference, which leaves the drag as what keeps the
    // payload alive.
    const Reference<Object> payload(new (Heap{}) Object());
    first = payload.Get();
    StartDrag(*source, *payload, System::kMouseCursorArrow, System::kMouseCursorArrow);
  }
  // A weak reference whose target has gone yields the null object, so comparing addresses tells a
  // live payload from a dead one.
  ASSERT_NE(&*first, &Null()) << "the drag keeps its payload";
  Detail::DragData* record = DataOf(*source);
  Core::Window::Processor::CancelDrag();

  const Reference<ObjectOf<float>> second(new (Heap{}) ObjectOf<float>(1));
  StartDrag(*source, *second, System::kMouseCursorArrow, System::kMouseCursorArrow);
  // The same address means the record was filled again rather than replaced, although the
  // payload's type changed from Object to ObjectOf<float>.
  EXPECT_EQ(DataOf(*source), record);
  EXPECT_EQ(&*first, &Null()) << "the first payload was let go";
  EXPECT_EQ(GetDragType(*source), Key32(RunTimeTypeIndex<ObjectOf<float>>::value));
}

}  // namespace
}  // namespace Vantor::GLX::Testing
