/*
 * Tests the objects that show another object's picture, clone views and snapshots, along with
 * custom drawables and the pools that recycle children. The recording renderer and the probe
 * renderers write into one list of calls, so a test can compare the exact order of bitmap, canvas
 * and draw operations. Each test calls Start first, which sets the render-to-texture option and
 * acquires the library. Smaller cases sit in a table of functions that one parameterised test
 * runs, each with a fresh fixture.
 */
#include "framework/core/Dynamic.h"
#include "framework/gui/library/CStyle.h"
#include "framework/gui/library/CloneView.h"
#include "framework/gui/library/CustomDrawable.h"
#include "framework/gui/library/Library.h"
#include "framework/gui/library/Recycle.h"
#include "framework/gui/library/Snapshot.h"
#include "framework/gui/library/tests/DrawnObject.h"
#include "framework/gui/library/tests/LibraryFixture.h"
#include "framework/gui/library/tests/StyleValues.h"
#include "framework/gui/tree/ObjectInternal.h"
#include "framework/system/Services.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Vantor::GLX::Testing {
namespace {

/// Gives object a style of scale and opacity.
void Restyle(Object& object, float scale, float opacity) {
  const Reference<Style> style = MakeStyle();
  PutNumbers(*style, "scale", {scale});
  PutNumbers(*style, "opacity", {opacity});
  object.SetStyle(*style);
}

// Brings the layout up to date at once; the tests read measured sizes and dirty bits straight
// after it.
void Refresh(Core::Object& object) { Core::Object::Internal::Refresh(object); }

/// The GUI library over the recording renderer with its bitmaps tracked, and
/// render to texture on or off.
class ImageTest : public LibraryTest {
 public:
  // Public because the functions in the case table are not members and cannot reach the protected
  // renderer.
  RecordingRenderer& Graphics() noexcept { return renderer; }

 protected:
  void Start(bool renderToTexture) {
    // The option has to be in the configuration before Aquire is given it.
    renderer.configuration.Insert(System::kRenderToTextureOption, renderToTexture ? 1u : 0u);
    renderer.trackCanvases = true;
    mLibrary = &Aquire(renderer.configuration);
  }
  void TearDown() override { mLibrary = nullptr; }

  /// A canvas of density made current as a window's would be; the calls so far are forgotten.
  void MakeCurrentCanvas(int density) {
    auto& canvas = static_cast<MemoryBitmap&>(renderer.CreateBitmap(true, false));
    // The name appears in the recorded calls, so making this canvas current again reads
    // "SetCurrent window".
    canvas.name = "window";
    canvas.SetSize({100, 100}, density);
    canvas.SetCurrent();
    renderer.canvasCalls.clear();
  }

  // Refers to the renderer's own list, which puts draws and canvas calls in one sequence. It
  // stands before the two probe renderers because their initialisers use it.
  std::vector<std::string>& calls = renderer.canvasCalls;
  ProbeRenderer coloured{calls, {true, {0.2f, 0.4f, 0.6f, 1}}};
  ProbeRenderer plain{calls, {}};
  Reference<Library, false> mLibrary;
};

class CaptureTest : public ImageTest, public ::testing::WithParamInterface<int> {};

TEST_P(CaptureTest, DrawsTheSourceIntoABitmapAtTheCurrentDensityOverItsParentsColour) {
  Start(true);
  // 0 stands for no current canvas; any other value is the density of the one made current.
  const int current = GetParam();
  if (current) MakeCurrentCanvas(current);
  const Reference<Object> parent(new (Heap{}) DrawnObject(coloured, {}));
  const Reference<DrawnObject> source(new (Heap{}) DrawnObject(plain, {40.4f, 20}));
  source->SetParent(*parent);
  source->SetRect({5, 7, 30, 25});
  // Forgets what building the tree recorded, so the expected list starts with the capture.
  calls.clear();

  const Reference<Object> snapshot(Detail::CreateSnapshot(*source, false));

  const int density = current ? current : static_cast<int>(System::GetMaxDpiFactor());
  // The source measures 40.4 by 20 but was given 30 by 25, so the larger of each, 40.4 by 25,
  // counts and the bitmap gets 40 by 25 whole units. Drawing at -5, -7 cancels the source's
  // position, which puts its corner at the bitmap's origin. The clear colour is the parent's,
  // since the source has none: 0.2, 0.4 and 0.6 times 255 give 51, 102 and 153.
  std::vector<std::string> expected{"CreateBitmap 1 0",
                                    "SetSize 40 25 " + std::to_string(density),
                                    "SetCurrent bitmap",
                                    "Clear 51 102 153 255",
                                    "Draw -5 -7 1 1",
                                    "Flush bitmap",
                                    "CreateTextures 0 0 40 25 to 0 0 40 25"};
  // With no canvas current beforehand there is nothing to restore, and the renderer ends with
  // none.
  if (current) expected.push_back("SetCurrent window");
  EXPECT_EQ(calls, expected);
  // The window canvas was created before the snapshot's bitmap, so it is the front one.
  EXPECT_EQ(renderer.current, current ? renderer.bitmaps.front().Get() : nullptr) << "the old canvas current again";
  EXPECT_EQ(source->GetSize(), (Size{40.4f, 25})) << "the measured width enlarges the source";
}

INSTANTIATE_TEST_SUITE_P(CurrentDensity, CaptureTest, ::testing::Values(0, 2), [](const auto& info) {
  return info.param ? "UnderACanvasOfDensity" + std::to_string(info.param) : std::string("WithoutACurrentCanvas");
});

TEST_F(ImageTest, WithoutRenderToTextureASnapshotKeepsTheSizeAndDrawsNothing) {
  Start(false);
  const Reference<DrawnObject> source(new (Heap{}) DrawnObject(plain, {40.4f, 20}));
  source->SetSize({30, 25});
  calls.clear();
  const Reference<Object> snapshot(Detail::CreateSnapshot(*source, true));
  // The second number follows the flag given to CreateSnapshot: 1 for true here, 0 for false in
  // the other tests.
  EXPECT_EQ(calls, (std::vector<std::string>{"CreateBitmap 1 1"})) << "the bitmap is made, nothing drawn";
  EXPECT_EQ(source->GetSize(), (Size{30, 25})) << "the source's rectangle is left alone";
  Refresh(*snapshot);
  // The snapshot takes 40 by 25 from the measured width and the given height, even though the
  // source stays at 30 by 25.
  EXPECT_EQ(snapshot->GetLayoutData().measured_size, (Size{40, 25}));
  Core::Matrix matrix;
  snapshot->GetRenderer().OnDraw(matrix, *snapshot, false);
  // The one call is still the bitmap's creation; drawing the snapshot added none.
  EXPECT_EQ(calls.size(), 1u);
}

TEST_F(ImageTest, AnEmptySnapshotHasItsBitmapAndNoPicture) {
  Start(true);
  calls.clear();
  const Reference<Object> snapshot(Detail::CreateSnapshot(false));
  Refresh(*snapshot);
  EXPECT_EQ(calls, (std::vector<std::string>{"CreateBitmap 1 0"}));
  // With nothing captured there is no size to measure.
  EXPECT_EQ(snapshot->GetLayoutData().measured_size, (Size{0, 0}));
}

/// One edge case of the mirrors, snapshots, drawables and pools.
struct EdgeCase {
  const char* name;
  // A plain function pointer, so the cases are lambdas without captures; the fixture's protected
  // members they need come in as arguments.
  void (*run)(ImageTest& test, std::vector<std::string>& calls, ProbeRenderer& coloured, ProbeRenderer& plain);
};

class EdgeCaseTest : public ImageTest, public ::testing::WithParamInterface<EdgeCase> {};

const EdgeCase kEdgeCases[] = {
    {"CloneViewMeasuresTheSourceByItsOwnScaleAndDrawsItAtTheParentsOrigin",
     [](ImageTest&, std::vector<std::string>& calls, ProbeRenderer&, ProbeRenderer& plain) {
       const Reference<DrawnObject> source(new (Heap{}) DrawnObject(plain, {100.4f, 50}));
       source->SetPosition({10, 5});
       const Reference<Object> clone(Detail::CreateCloneView(*source));
       Restyle(*clone, 2, 1);
       Refresh(*clone);
       // The source's 100.4 by 50 is doubled by the clone's own scale, and fractions are rounded
       // up.
       EXPECT_EQ(clone->GetLayoutData().measured_size, (Size{201, 100})) << "ceil of 200.8 and 100";
       Core::Matrix matrix;
       matrix.offset = {100, 50};
       calls.clear();
       clone->GetRenderer().OnDraw(matrix, *clone, false);
       // The source's position is taken off the matrix offset: 100 - 10 = 90 and 50 - 5 = 45.
       EXPECT_EQ(calls, (std::vector<std::string>{"Draw 90 45 1 1"})) << "zoom (1, 1): the source's own scale";
       EXPECT_EQ(matrix.offset, (Point{100, 50})) << "the matrix comes back as it was";
     }},
    {"CloneViewIsRedrawnEveryTickAndMeasuredOnlyWhenTheSourceChanged",
     [](ImageTest&, std::vector<std::string>&, ProbeRenderer&, ProbeRenderer& plain) {
       const Reference<DrawnObject> source(new (Heap{}) DrawnObject(plain, {30, 20}));
       const Reference<Object> clone(Detail::CreateCloneView(*source));
       Refresh(*clone);
       clone->OnClock(0.02f);
       EXPECT_TRUE(clone->GetDirtyBits() & Core::Object::kDirtyAccommodate) << "the first tick sees a new size";
       Refresh(*clone);
       for (int tick = 0; tick < 3; ++tick) {
         clone->OnClock(0.02f);
         // Masking both bits shows that a redraw is asked for and a new measurement is not, as the
         // source kept its size.
         EXPECT_EQ(clone->GetDirtyBits() & (Core::Object::kDirtyRedraw | Core::Object::kDirtyAccommodate),
                   Core::Object::kDirtyRedraw)
             << tick;
         Refresh(*clone);
       }
       source->natural = {31, 20};
       // Has the source measured again, a change that the clone picks up at its next clock.
       source->Accommodate();
       clone->OnClock(0.02f);
       EXPECT_TRUE(clone->GetDirtyBits() & Core::Object::kDirtyAccommodate);
       Refresh(*clone);
       EXPECT_EQ(clone->GetLayoutData().measured_size, (Size{31, 20}));
     }},
    {"CloneViewOfADeadSourceDrawsNothing",
     [](ImageTest&, std::vector<std::string>& calls, ProbeRenderer&, ProbeRenderer& plain) {
       Reference<DrawnObject> source(new (Heap{}) DrawnObject(plain, {30, 20}));
       const Reference<Object> clone(Detail::CreateCloneView(*source));
       // Releases the test's reference, which ends the source: the clone does not keep it alive,
       // so its clock, refresh and draw must cope without one.
       source = nullptr;
       clone->OnClock(0.02f);
       Refresh(*clone);
       calls.clear();
       Core::Matrix matrix;
       clone->GetRenderer().OnDraw(matrix, *clone, false);
       EXPECT_TRUE(calls.empty());
     }},
    {"SnapshotMeasuresTheCapturedSizeByItsScaleRoundedDown",
     [](ImageTest&, std::vector<std::string>&, ProbeRenderer&, ProbeRenderer& plain) {
       const Reference<DrawnObject> source(new (Heap{}) DrawnObject(plain, {10, 10}));
       const Reference<Object> snapshot(Detail::CreateSnapshot(*source, false));
       Restyle(*snapshot, 1.5f, 1);
       Refresh(*snapshot);
       // 10 times 1.5 is 15; the small surplus keeps a product that lands just under 15 from being
       // rounded down to 14.
       EXPECT_EQ(snapshot->GetLayoutData().measured_size, (Size{15, 15})) << "floor of 15.0002";
     }},
    {"SnapshotDrawsItsTextureWithItsOpacityAsAlphaScaledAtItsPosition",
     [](ImageTest& test, std::vector<std::string>&, ProbeRenderer&, ProbeRenderer& plain) {
       const Reference<DrawnObject> source(new (Heap{}) DrawnObject(plain, {10, 10}));
       const Reference<Object> snapshot(Detail::CreateSnapshot(*source, false));
       Restyle(*snapshot, 2, 0.5f);
       snapshot->SetPosition({3, 4});
       Refresh(*snapshot);
       Core::Matrix matrix;
       matrix.offset = {10, 20};
       snapshot->GetRenderer().OnDraw(matrix, *snapshot, false);
       // The snapshot's bitmap is the latest one created, and lastTextures is what its capture
       // produced.
       const RecordedTextures& textures = *test.Graphics().bitmaps.back()->lastTextures;
       ASSERT_EQ(textures.renders.size(), 1u);
       const RecordedTextures::Rendered& drawn = textures.renders[0];
       EXPECT_EQ(drawn.colour.alpha, 0.5f);
       // Opacity goes into alpha alone; the colour is not multiplied by it.
       EXPECT_EQ(drawn.colour.red, 1);
       // The snapshot's position is added to the matrix offset, 10 + 3 = 13 and 20 + 4 = 24, and
       // its own scale of 2 is applied to the picture.
       EXPECT_EQ((std::vector<float>{drawn.transform.offsetX, drawn.transform.offsetY, drawn.transform.scaleX}),
                 (std::vector<float>{13, 24, 2}));
     }},
    {"SnapshotOfAnUncolouredTreeClearsWithTheWindowsColour",
     [](ImageTest&, std::vector<std::string>& calls, ProbeRenderer&, ProbeRenderer& plain) {
       const Reference<Object> parent(new (Heap{}) DrawnObject(plain, {}));
       const Reference<DrawnObject> source(new (Heap{}) DrawnObject(plain, {10, 10}));
       source->SetParent(*parent);
       calls.clear();
       const Reference<Object> snapshot(Detail::CreateSnapshot(*source, false));
       const Colour window = source->GetWindow().GetBackgroundColour();
       // Turns a component into the nearest level from 0 to 255: 0.2 gives 51.5, cut to 51.
       const auto level = [](float value) { return std::to_string(static_cast<int>(value * 255 + 0.5f)); };
       // Guards the index below, where the clear is the fourth call after creating, sizing and
       // selecting the bitmap.
       ASSERT_GE(calls.size(), 4u);
       EXPECT_EQ(calls[3], "Clear " + level(window.red) + " " + level(window.green) + " " + level(window.blue) + " " +
                               level(window.alpha));
     }},
    {"ExtractOfAChildlessObjectGivesNothing",
     [](ImageTest&, std::vector<std::string>&, ProbeRenderer&, ProbeRenderer&) {
       const Reference<Object> parent(new (Heap{}) Object());
       EXPECT_TRUE(Detail::Extract(*parent).Empty());
     }},
    {"ExtractTakesEveryChildOutFirstToLast",
     [](ImageTest&, std::vector<std::string>&, ProbeRenderer&, ProbeRenderer&) {
       const Reference<Object> parent(new (Heap{}) Object());
       std::vector<Object*> made;
       for (int i = 0; i < 3; ++i) {
         made.push_back(new (Heap{}) Object());
         made.back()->SetParent(*parent);
       }
       // Settles the layout first, so the dirty bit checked at the end was set by Extract and is
       // not left over from adding the children.
       Refresh(*parent);
       // The pool holds references, so the children survive leaving their parent.
       const Detail::ObjectPool children = Detail::Extract(*parent);
       ASSERT_EQ(children.GetSize(), 3u);
       for (unsigned int i = 0; i < 3; ++i) EXPECT_EQ(children[i].Get(), made[i]) << i;
       EXPECT_EQ(parent->GetLast(), nullptr);
       EXPECT_TRUE(parent->GetDirtyBits() & Core::Object::kDirtyAccommodate) << "measured again";
     }},
    {"RecycleByIdentityTakesTheFirstMatchAndKeepsTheOthersInOrder",
     [](ImageTest&, std::vector<std::string>&, ProbeRenderer&, ProbeRenderer&) {
       Detail::ObjectPool pool;
       std::vector<Object*> made;
       // Two objects share the identity 7, to show that the earlier one is taken and the later one
       // stays.
       for (unsigned int id : {3u, 7u, 7u}) {
         made.push_back(new (Heap{}) Object());
         made.back()->SetID(Key32(id));
         pool.Append(Reference<Object>(*made.back()));
       }
       unsigned int created = 0;
       // Counts its calls and ignores the identity it is given, so the ID checked on the new
       // object must have been set by Recycle.
       const auto create = [&created](std::uint64_t) -> Object* {
         ++created;
         return new (Heap{}) Object();
       };
       const Reference<Object> taken = Detail::Recycle(create, pool, 7);
       EXPECT_EQ(taken.Get(), made[1]);
       ASSERT_EQ(pool.GetSize(), 2u);
       EXPECT_EQ(pool[0].Get(), made[0]);
       EXPECT_EQ(pool[1].Get(), made[2]);
       EXPECT_EQ(created, 0u);
       // No pooled object has the identity 9, so one is created and the pool stays as it was.
       const Reference<Object> fresh = Detail::Recycle(create, pool, 9);
       EXPECT_EQ(created, 1u);
       EXPECT_EQ(fresh->GetID(), Key32(9u)) << "a new object takes the identity";
       EXPECT_EQ(pool.GetSize(), 2u);
     }},
    {"RecycleByOrderTakesTheFirstAndAnEmptyPoolGivesTheNullObject",
     [](ImageTest&, std::vector<std::string>&, ProbeRenderer&, ProbeRenderer&) {
       Detail::ObjectPool pool;
       // An empty pool gives the shared null instance rather than a null pointer.
       EXPECT_EQ(Detail::Recycle(pool).Get(), Vantor::Detail::NullInstance<Object>::instance);
       Object* first = new (Heap{}) Object();
       Object* second = new (Heap{}) Object();
       pool.Append(Reference<Object>(*first));
       pool.Append(Reference<Object>(*second));
       EXPECT_EQ(Detail::Recycle(pool).Get(), first);
       ASSERT_EQ(pool.GetSize(), 1u);
       EXPECT_EQ(pool[0].Get(), second);
     }},
    {"CustomDrawableWithoutACallbackStoresNoGraphic",
     [](ImageTest&, std::vector<std::string>&, ProbeRenderer&, ProbeRenderer&) {
       const Reference<Detail::CustomDrawable> drawable(Detail::CustomDrawable::Create());
       drawable->SetSize({20, 10});
       Refresh(*drawable);
       EXPECT_EQ(Data::Detail::Setter<System::Graphic>::Get(*drawable, Key32()), nullptr);
     }},
    {"CustomDrawableStoresTheCallbacksGraphicForEachNewSize",
     [](ImageTest& test, std::vector<std::string>&, ProbeRenderer&, ProbeRenderer&) {
       const Reference<Detail::CustomDrawable> drawable(Detail::CustomDrawable::Create());
       drawable->SetSize({20, 10});
       std::vector<Size> asked;
       RecordingRenderer& graphics = test.Graphics();
       // Records each size it is asked for, which shows how often the drawable calls it as well as
       // with what.
       drawable->SetOnRefresh([&asked, &graphics](const Size& size) -> System::Graphic& {
         asked.push_back(size);
         return graphics.CreatePrimitives(System::kPrimitiveLines, ArrayViewOfType<const Point>(), 0, 1);
       });
       Refresh(*drawable);
       drawable->SetSize({30, 10});
       Refresh(*drawable);
       // One call for each refresh after a size change, in order.
       EXPECT_EQ(asked, (std::vector<Size>{{20, 10}, {30, 10}}));
       EXPECT_EQ(Data::Detail::Setter<System::Graphic>::Get(*drawable, Key32()), graphics.calls.back().graphic)
           << "the latest graphic replaces the one before";
     }},
};

TEST_P(EdgeCaseTest, Holds) {
  // Every case in the table runs with render to texture on; the option being off has its own test
  // above.
  Start(true);
  GetParam().run(*this, calls, coloured, plain);
}

// The case names become test names, so they must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(MirrorsSnapshotsDrawablesAndPools, EdgeCaseTest, ::testing::ValuesIn(kEdgeCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace Vantor::GLX::Testing
