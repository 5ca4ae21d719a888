#include "framework/gui/library/Library.h"

#include "framework/core/AutoNull.h"
#include "framework/core/Library.h"
#include "framework/core/Singleton.h"
#include "framework/core/file/FileSystem.h"
#include "framework/core/file/Library.h"
#include "framework/gui/tree/Context.h"
#include "framework/gui/tree/NullInstances.h"
#include "framework/gui/tree/ObjectInternal.h"
#include "framework/gui/tree/Window.h"

#include <gtest/gtest.h>

namespace Vantor::GLX {
namespace {

/// The null window's stand-in: the widgets would register theirs.
class StandInWindow final : public Core::Window {
 public:
  StandInWindow() = default;
  void OnRefresh() override {}
  void OnClose() override {}
};

Vantor::Detail::AutoNullInPlace<kLibraryKey, StandInWindow, Core::Window> gNullWindow(kNullRankWindow);

class LibraryTest : public ::testing::Test {
 protected:
  Library& Aquire() { return AquireLibrary(*mPool, System::Renderer::Configuration()); }
  static Core::Object& Null() { return *Vantor::Detail::NullInstance<Core::Object>::instance; }

  Reference<Vantor::Object, false> mCore{&Vantor::AquireLibrary()};
  Reference<Vantor::Object, false> mFiles{&File::AquireLibrary(Vantor::AquireLibrary())};
  Reference<File::ResourcePool> mPool{File::ResourcePool::Create("Library tests", *File::FileSystem::Create(true))};
};

TEST_F(LibraryTest, AquiringTwiceGivesTheSameLibraryAndBuildsNothingTwice) {
  Reference<Library> held(Aquire());
  Core::Desktop& desktop = held->GetDesktop();
  Core::Object* null = &Null();
  EXPECT_EQ(&Aquire(), held.Get());
  EXPECT_EQ(&held->GetDesktop(), &desktop);
  EXPECT_EQ(&Null(), null);
  EXPECT_EQ(Core::Context::st_count, 0u) << "the start-up access is closed again";
  EXPECT_EQ(library, held.Get());
}

TEST_F(LibraryTest, ReleasingTheLastReferenceEndsTheLibraryAndTheNextOneIsFresh) {
  Reference<Library, false> held(&Aquire());
  Null().Redraw();
  Core::Object* null = &Null();
  ASSERT_TRUE(Null().GetDirtyBits() & Core::Object::kDirtyRedraw);
  held = nullptr;
  EXPECT_EQ(Library::st_num_objects, 0u) << "the null object went with the library";
  EXPECT_FALSE(Core::Desktop::Exists());
  EXPECT_FALSE(Vantor::Detail::The<Library>::IsAwake());
  held = &Aquire();
  EXPECT_EQ(&Null(), null) << "the null slots keep their addresses";
  EXPECT_FALSE(Null().GetDirtyBits() & Core::Object::kDirtyRedraw) << "a fresh null object";
  EXPECT_EQ(Library::st_num_objects, 1u) << "the null object is a living object";
}

TEST_F(LibraryTest, TheNullObjectIsItsOwnParentInTheNullWindow) {
  Reference<Library> held(Aquire());
  Core::Object& null = Null();
  EXPECT_EQ(&null.GetParent(), &null);
  EXPECT_EQ(&null.GetWindow(), Vantor::Detail::NullInstance<Core::Window>::instance);
  EXPECT_EQ(static_cast<Core::Object*>(Vantor::Detail::NullInstance<Object>::instance), &null);
  EXPECT_TRUE(null.IsA<Library::NullObject>());
  null.Accommodate();
  EXPECT_TRUE(null.GetDirtyBits() & Core::Object::kDirtyAccommodate) << "marking stops at the null object";
}

TEST_F(LibraryTest, InitDesktopLeavesItsAccessOpenForTheCaller) {
  Core::Desktop& desktop = Library::InitDesktop(*mPool, System::Renderer::Configuration());
  desktop.Retain();
  EXPECT_EQ(Core::Context::st_count, 1u);
  EXPECT_EQ(&Library::InitDesktop(*mPool, System::Renderer::Configuration()), &desktop);
  Core::Context::Leave();
  Core::Context::Leave();
  EXPECT_EQ(Core::Context::st_count, 0u);
  desktop.Release();
  EXPECT_FALSE(Core::Desktop::Exists());
}

class ObjectTest : public LibraryTest {
 protected:
  Reference<Library> mLibrary{Aquire()};
};

TEST_F(ObjectTest, FreshObjectAsksForItsLayoutAndCountsItself) {
  const unsigned int living = Library::st_num_objects;
  Core::Object::Internal::Visit(Null());
  {
    Object object;
    EXPECT_EQ(object.GetDirtyBits(), Core::Object::kDirtyRebuildLayout | Core::Object::kDirtyAccommodate);
    EXPECT_EQ(Null().GetDirtyBits() & 0x09, 0x09) << "the null parent is marked for accommodation";
    EXPECT_EQ(object.GetPropagationMask(), 0xFF);
    EXPECT_EQ(object.GetLayoutData().alignment, 0x30);
    EXPECT_EQ(object.GetLayoutData().layout, 0x30);
    EXPECT_EQ(&object.Core::Object::GetLayoutData(), &object.GetLayoutData()) << "the passes get the layout data";
    EXPECT_EQ(Library::st_num_objects, living + 1);
  }
  EXPECT_EQ(Library::st_num_objects, living);
}

TEST_F(ObjectTest, MouseModesAnswerTheHitTest) {
  struct Case {
    bool first, second;
    Core::Return answer;
    unsigned short enabled;
  };
  const Case cases[] = {{false, false, Core::kReturnChildren, 0x000},
                        {true, false, Core::kReturnTake, 0x001},
                        {false, true, Core::kReturnTransparent, 0x100},
                        {true, true, Core::kReturnTakeAlone, 0x101}};
  Object object;
  EXPECT_EQ(object.OnMouseOver(Core::kMouseOverMove, 0), Core::kReturnTake) << "mode 1 at construction";
  for (const Case& test : cases) {
    object.EnableMouse(test.first, test.second);
    for (Core::MouseOver reason : {Core::kMouseOverMove, Core::kMouseOverPress, Core::kMouseOverDrop})
      EXPECT_EQ(object.OnMouseOver(reason, 3), test.answer) << test.first << test.second;
    EXPECT_EQ(object.MouseEnabled(), test.enabled);
  }
}

TEST_F(ObjectTest, TheRefreshPassLeavesTheObjectWithoutLayoutFunctions) {
  Object object;
  Core::Object::Internal::Visit(object);
  EXPECT_EQ(object.GetDirtyBits(), 0);
  EXPECT_EQ(object.GetAccommodateFunction(), &Core::Object::Internal::OnAlignNull);
  EXPECT_EQ(object.GetAlignFunction(), &Core::Object::Internal::OnAlignNull);
  EXPECT_TRUE(object.GetDisplayFlags() & Core::Object::kDisplayChanged);
}

}  // namespace
}  // namespace Vantor::GLX
