/*
 * Checks how the GUI library starts, what it publishes while it lives, and what remains after its
 * last reference goes. The tests take the library through the fixture, drop their reference to end
 * it, and read the recording renderer's events and calls to see what was drawn, opened and closed.
 * Much of the checking concerns the null instances, which keep their addresses from one library to
 * the next while their contents are built anew. The last group, on a fixture that holds a library
 * throughout, covers new objects, hit-test answers and the refresh pass.
 */
#include "framework/gui/library/Library.h"

#include "framework/core/AutoNull.h"
#include "framework/core/RecycleAlloc.h"
#include "framework/core/Singleton.h"
#include "framework/gui/library/Style.h"
#include "framework/gui/library/tests/LibraryFixture.h"
#include "framework/gui/library/tests/StandInWindow.h"
#include "framework/gui/render/Workspaces.h"
#include "framework/gui/render/tests/LogCapture.h"
#include "framework/gui/tree/Context.h"
#include "framework/gui/tree/NullInstances.h"
#include "framework/gui/tree/ObjectInternal.h"
#include "framework/gui/tree/Renderer.h"
#include "framework/gui/tree/Window.h"

#include <string>
#include <vector>

namespace Vantor::GLX::Testing {
namespace {

/// Where every null instance of the library points.
struct NullSlots {
  // The initialisers read the slots at the moment a NullSlots is made, so two of them made at
  // different times show whether a slot has moved.
  const void* object = Vantor::Detail::NullInstance<Object>::instance;
  const void* node = Vantor::Detail::NullInstance<Core::Object>::instance;
  const void* window = Vantor::Detail::NullInstance<Core::Window>::instance;
  const void* renderer = Vantor::Detail::NullInstance<Core::Renderer>::instance;
  const void* colour = Vantor::Detail::NullInstance<Colour>::instance;

  // Compares the addresses only, not the objects behind them.
  bool operator==(const NullSlots&) const = default;
};

System::Graphic& NullGraphic() { return *Vantor::Detail::NullInstance<System::Graphic>::instance; }

TEST_F(LibraryTest, AquiringTwiceGivesTheSameLibraryAndBuildsNothingTwice) {
  Reference<Library> held(Aquire());
  Core::Desktop& desktop = held->GetDesktop();
  Core::Object* null = &Null();
  // A copy, so that events added by the second call would show up as a difference.
  const std::vector<std::string> started = renderer.events;
  EXPECT_EQ(&Aquire(), held.Get());
  EXPECT_EQ(&held->GetDesktop(), &desktop);
  EXPECT_EQ(&Null(), null);
  EXPECT_EQ(renderer.events, started) << "no access opened, no graphic made, nothing asked";
  EXPECT_EQ(Core::Context::st_count, 0u) << "the start-up access is closed again";
  EXPECT_EQ(library, held.Get());
  EXPECT_TRUE(held->GetPrivateAllocator().IsA<Vantor::Detail::RecycleAlloc>());
  EXPECT_EQ(held->GetPrivateAllocator().GetRetainCount(), 1u) << "the library's own";
}

TEST_F(LibraryTest, ReleasingTheLastReferenceEndsTheLibraryAndTheNextOneIsFresh) {
  Reference<Library, false> held(&Aquire());
  // Leaves a mark on the null object. Its address will be the same in the next library, so the
  // missing mark is what proves that it was built again.
  Null().Redraw();
  const NullSlots slots;
  ASSERT_TRUE(Null().GetDirtyBits() & Core::Object::kDirtyRedraw);
  held = nullptr;
  EXPECT_EQ(Library::st_num_objects, 0u) << "the null object went with the library";
  EXPECT_FALSE(Core::Desktop::Exists());
  EXPECT_FALSE(Vantor::Detail::The<Library>::IsAwake());
  EXPECT_EQ(&Detail::GetGeometryRenderer(), Vantor::Detail::NullInstance<System::Renderer>::instance)
      << "the geometry no longer draws through the ended desktop's renderer";
  // Nothing else keeps the first library alive, so this call has to start a new one, with a new
  // desktop.
  held = &Aquire();
  EXPECT_EQ(NullSlots(), slots) << "the null slots keep their addresses";
  EXPECT_FALSE(Null().GetDirtyBits() & Core::Object::kDirtyRedraw) << "a fresh null object";
  EXPECT_EQ(Library::st_num_objects, 3u) << "the null object, the null view port and the null bar are living objects";
}

TEST_F(LibraryTest, TheNullObjectIsItsOwnParentInTheNullWindow) {
  Reference<Library> held(Aquire());
  Core::Object& null = Null();
  EXPECT_EQ(&null.GetParent(), &null);
  EXPECT_EQ(&null.GetWindow(), Vantor::Detail::NullInstance<Core::Window>::instance);
  EXPECT_EQ(static_cast<Core::Object*>(Vantor::Detail::NullInstance<Object>::instance), &null);
  EXPECT_TRUE(null.IsA<Library::NullObject>());
  // Marking climbs from parent to parent, and the null object is its own parent, so the climb
  // would not end if it did not stop here.
  null.Accommodate();
  EXPECT_TRUE(null.GetDirtyBits() & Core::Object::kDirtyAccommodate) << "marking stops at the null object";
}

// Two markers that do nothing: the next test only compares their addresses, to see whether a style
// has replaced them.
void MeasureNothing(Core::Object&, Vantor::Object&) {}
void AlignNothing(Core::Object&, Vantor::Object&) {}

TEST_F(LibraryTest, TheNullObjectHasItsOwnRecordAndAppliesNoStyle) {
  Reference<Library> held(Aquire());
  Object& null = *Vantor::Detail::NullInstance<Object>::instance;
  const ObjectClass& record = null.GetClass();
  EXPECT_STREQ(record.GetName(), "GLX::Library::NullObject");
  EXPECT_EQ(record.GetKey(), Key32("GLX::Library::NullObject"));
  EXPECT_EQ(record.GetParent(), &Object::kObjectType);
  EXPECT_NE(record.GetTypeIndex(), Object::kObjectType.GetTypeIndex());
  // Gives the null object a real style, so that the checks below show it being ignored and not
  // merely absent.
  null.SetStyle(*new (Heap{}) Style(1, Key32("Probe")));
  Core::Object::LayoutFn accommodate = &MeasureNothing;
  Core::Object::LayoutFn align = &AlignNothing;
  null.OnSetLayout(null.GetLayoutData(), accommodate, align);
  EXPECT_EQ(accommodate, &MeasureNothing) << "both functions stay as passed in";
  EXPECT_EQ(align, &AlignNothing);
  EXPECT_EQ(&null.GetRenderer(), Vantor::Detail::NullInstance<Core::Renderer>::instance) << "no style applied";
}

TEST_F(LibraryTest, TheNullColourIsWhite) {
  Reference<Library> held(Aquire());
  const Colour& null = *Vantor::Detail::NullInstance<Colour>::instance;
  EXPECT_EQ((std::vector<float>{null.red, null.green, null.blue, null.alpha}), (std::vector<float>{1, 1, 1, 1}));
  // A bound colour nobody stored is read through the boxed one.
  const ObjectOf<Colour>& boxed = *Vantor::Detail::NullInstance<ObjectOf<Colour>>::instance;
  // Comparing addresses shows that the boxed colour and the plain null colour are one and the same
  // value, not two equal ones.
  EXPECT_EQ(&boxed.GetValue(), &null);
}

TEST_F(LibraryTest, InitDesktopLeavesItsAccessOpenForTheCaller) {
  Core::Desktop& desktop = Library::InitDesktop(*mPool, System::Renderer::Configuration());
  // Without a library nothing else holds the desktop here, so the test keeps its own reference
  // until the Release below.
  desktop.Retain();
  EXPECT_EQ(Core::Context::st_count, 1u);
  EXPECT_EQ(g_startupaccess, &desktop.GetRenderer());
  EXPECT_EQ(&Library::InitDesktop(*mPool, System::Renderer::Configuration()), &desktop);
  // Both InitDesktop calls left an access open, the second one too although it returned the
  // existing desktop, so two Leaves bring the count back to 0.
  Core::Context::Leave();
  Core::Context::Leave();
  EXPECT_EQ(Core::Context::st_count, 0u);
  desktop.Release();
  EXPECT_FALSE(Core::Desktop::Exists());
}

TEST_F(LibraryTest, TheSharedGraphicsArePublishedWhileTheLibraryLives) {
  Reference<Library, false> held(&Aquire());
  // Seven shared graphics and nine triangles, one for each alignment.
  ASSERT_EQ(renderer.calls.size(), 16u);
  // The order matters: entry i is compared with the renderer's call i, so this list must follow
  // the order in which the library makes its graphics. The triangles come after them, from call 7
  // on.
  const System::Graphic* published[] = {Detail::kSolidRectangle, Detail::kSolidCircle[0], Detail::kSolidCircle[1],
                                        Detail::kHline,          Detail::kVline,          Detail::kHlineDotted,
                                        Detail::kVlineDotted};
  for (unsigned int i = 0; i < 7; ++i) EXPECT_EQ(published[i], renderer.calls[i].graphic) << "graphic " << i;
  for (unsigned int i = 0; i < 9; ++i)
    EXPECT_EQ(&held->GetTriangle(static_cast<Alignment>(i)), renderer.calls[7 + i].graphic) << "triangle " << i;
  held = nullptr;
  // The globals are read again here, because the first array still holds the old pointers.
  const System::Graphic* ended[] = {Detail::kSolidRectangle, Detail::kSolidCircle[0], Detail::kSolidCircle[1],
                                    Detail::kHline,          Detail::kVline,          Detail::kHlineDotted,
                                    Detail::kVlineDotted};
  for (const System::Graphic* graphic : ended)
    EXPECT_EQ(graphic, &NullGraphic()) << "an ended library's graphics are not left behind to draw";
}

TEST_F(LibraryTest, TearDownOpensAccessOnceAroundTheRelease) {
  Reference<Library, false> held(&Aquire());
  // Drops the events of the start-up, so that the comparison sees the teardown alone.
  renderer.events.clear();
  held = nullptr;
  EXPECT_EQ(renderer.events, (std::vector<std::string>{"BeginAccess", "EndAccess"}));
  EXPECT_EQ(Core::Context::st_count, 0u);
}

/// A resource of the pool.
class Resource final : public Vantor::Object {};

TEST_F(LibraryTest, TearDownFreesTheResourcesOnlyThePoolHolds) {
  Reference<Library, false> held(&Aquire());
  // The test shares this resource with the pool, while the second one below belongs to the pool
  // alone. Only the second may go when the library ends.
  Reference<Resource> kept(new (Heap{}) Resource());
  mPool->InsertToken(L"kept", 0, 1, *kept);
  mPool->InsertToken(L"unused", 0, 1, *new (Heap{}) Resource());
  ASSERT_EQ(mPool->GetNumItems(), 2u);
  held = nullptr;
  const File::FileSystem::Lock lock(mPool->GetFileSystem());
  EXPECT_EQ(mPool->GetNumItems(), 1u);
  EXPECT_NE(mPool->Query(lock, 1, L"kept"), nullptr);
}

/// An object a test lets outlive the library.
class LeakedPanel final : public Object {};
// A second class, so that each log line can be matched to its object by class name and the order
// of the lines can be checked.
class LeakedButton final : public Object {};

TEST_F(LibraryTest, ObjectsOutlivingTheLibraryAreNamedOneLineEachOldestFirst) {
  Reference<Library, false> held(&Aquire());
  Reference<Object, false> panel(new (Heap{}) LeakedPanel());
  Reference<Object, false> button(new (Heap{}) LeakedButton());
  std::vector<std::string> lines;
  {
    // The capture covers only the end of the first library, and the lines are copied out before it
    // closes.
    const LogCapture log;
    held = nullptr;
    lines = log.GetLines();
  }
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("LeakedPanel"), std::string::npos) << lines[0];
  EXPECT_NE(lines[1].find("LeakedButton"), std::string::npos) << lines[1];
  // The objects end while a library lives, as objects must.
  held = &Aquire();
  // Both objects go before the second library does, so its teardown has nothing to report.
  panel = nullptr;
  button = nullptr;
  const LogCapture log;
  held = nullptr;
  EXPECT_TRUE(log.GetLines().empty()) << "nothing outlived the second library";
}

TEST_F(LibraryTest, CreateTriangleMakesOnePlainTriangle) {
  Reference<Library> held(Aquire());
  const System::Graphic& graphic = held->CreateTriangle({1, 2}, {3, 4}, {5, 0});
  // The library made its own graphics at the start, so the call under test is the last one
  // recorded.
  const RecordingRenderer::Call& call = renderer.calls.back();
  EXPECT_EQ(call.kind, System::kPrimitiveTriangles);
  EXPECT_EQ(call.points, (std::vector<Point>{{1, 2}, {3, 4}, {5, 0}}));
  EXPECT_EQ(call.options, 0);
  EXPECT_EQ(call.lineWidth, 1.0f);
  EXPECT_EQ(&graphic, call.graphic);
}

class ObjectTest : public LibraryTest {
 protected:
  // Taken before each test body runs. As a member of the derived class it is released before the
  // fixture's renderer and pool are destroyed.
  Reference<Library> mLibrary{Aquire()};
};

TEST_F(ObjectTest, FreshObjectAsksForItsLayoutAndCountsItself) {
  // The null objects count as living too, so the test compares with this starting number and not
  // with zero.
  const unsigned int living = Library::st_num_objects;
  // Clears the marks already on the null object; the bits checked below can then only come from
  // the new object.
  Core::Object::Internal::Visit(Null());
  {
    Object object;
    EXPECT_EQ(object.GetDirtyBits(), Core::Object::kDirtyRebuildLayout | Core::Object::kDirtyAccommodate);
    EXPECT_EQ(Null().GetDirtyBits() & 0x09, 0x09) << "the null parent is marked for accommodation";
    EXPECT_EQ(object.GetPropagationMask(), 0xFF);
    EXPECT_EQ(object.GetLayoutData().align_flags, 0x30);
    EXPECT_EQ(object.GetLayoutData().layout_flags, 0x30);
    EXPECT_EQ(&object.Core::Object::GetLayoutData(), &object.GetLayoutData()) << "the passes get the layout data";
    EXPECT_EQ(Library::st_num_objects, living + 1);
    // New objects enter the list at its front.
    EXPECT_EQ(&Object::st_tokens.GetFirst()->GetOwner(), &object) << "the newest object";
  }
  EXPECT_EQ(Library::st_num_objects, living);
  EXPECT_EQ(Object::st_tokens.GetCount(), living) << "an ended object leaves the list";
}

TEST_F(ObjectTest, MouseModesAnswerTheHitTest) {
  struct Case {
    bool first, second;
    Core::Return answer;
    // The first switch sets bit 0 and the second sets bit 8, so both together read 0x101.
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
    // The answer depends on the two switches alone: each reason for asking gets the same one.
    for (Core::MouseOver reason : {Core::kMouseOverMove, Core::kMouseOverPress, Core::kMouseOverDrop})
      EXPECT_EQ(object.OnMouseOver(reason, 3), test.answer) << test.first << test.second;
    EXPECT_EQ(object.MouseEnabled(), test.enabled);
  }
}

TEST_F(ObjectTest, TheRefreshPassLeavesTheObjectWithoutLayoutFunctions) {
  Object object;
  // The new object starts with its layout and accommodate marks set. The pass clears them and, as
  // no style supplies layout functions, installs the null function for both.
  Core::Object::Internal::Visit(object);
  EXPECT_EQ(object.GetDirtyBits(), 0);
  EXPECT_EQ(object.GetAccommodateFunction(), &Core::Object::Internal::OnAlignNull);
  EXPECT_EQ(object.GetAlignFunction(), &Core::Object::Internal::OnAlignNull);
  EXPECT_TRUE(object.GetDisplayFlags() & Core::Object::kDisplayChanged);
}

}  // namespace
}  // namespace Vantor::GLX::Testing
