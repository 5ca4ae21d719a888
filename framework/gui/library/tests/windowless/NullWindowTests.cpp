#include "framework/gui/library/Library.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/tests/LibraryFixture.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/gui/tree/Window.h"

#include <gtest/gtest.h>

// A program with the GUI library and neither the widgets nor a test's stand-in: the null window is the
// library's own fallback.

namespace Vantor::GLX::Testing {
namespace {

Core::Window*& Slot() { return Vantor::Detail::NullInstance<Core::Window>::instance; }

// The null object used to be made while the fallback's slot was still empty, so it held no window, said
// it had one, and the pointer pass over no object read the cursor's window through a null pointer.
TEST_F(LibraryTest, ThePointerPassOverAnEmptyDesktopFindsTheNullObjectInTheFallbackWindow) {
  for (const char* start : {"the first library", "a library made again"}) {
    SCOPED_TRACE(start);
    Reference<Library> held(Aquire());
    Core::desktop->SetMouseStateDirty();
    Core::Desktop::OnClock(nullptr);
    EXPECT_EQ(&Core::desktop->GetMouseOver(), &Null());
    EXPECT_FALSE(Null().HasWindow());
    EXPECT_EQ(&Null().GetWindow(), Slot());
  }
}

// As in any program that links no top-level window: once reading the mouse here crashed.
TEST_F(LibraryTest, AnObjectOutsideEveryWindowReadsTheMouseFromTheFallbackWindow) {
  const Core::Window* const slot = Slot();
  ASSERT_NE(slot, nullptr) << "the slot is the fallback's from program start";
  {
    Reference<Library> held(Aquire());
    Reference<Object> object(new (Heap{}) Object());
    EXPECT_EQ(&object->GetWindow(), slot);
    EXPECT_FALSE(object->HasWindow());
    EXPECT_EQ(GetMousePosition(*object), (Point{-1024, -1024}));
  }
  EXPECT_EQ(Slot(), slot) << "the slot keeps its place while no library lives";
}

}  // namespace
}  // namespace Vantor::GLX::Testing
