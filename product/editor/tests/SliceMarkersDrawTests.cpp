/*
 * Checks which lists the slice markers draw, in which colours and at which opacity. The fixture
 * makes a page, then installs a recording renderer as the global geometry renderer, so that lists
 * made in later layout passes note each of their draws. Draw() runs a pass and one draw and
 * returns the colours of the lists held by the markers' geometry; the tests compare these or read
 * the raw records. TearDown puts the previous renderer back before the recorder dies with the
 * fixture.
 */
#include "framework/core/NullInstance.h"
#include "framework/gui/library/EnterExit.h"
#include "framework/gui/render/Workspaces.h"
#include "framework/gui/tree/Matrix.h"
#include "framework/gui/tree/ObjectInternal.h"
#include "framework/gui/tree/Renderer.h"
#include "product/editor/SliceMarkers.h"
#include "product/editor/tests/PageTesting.h"

#include <cmath>
#include <deque>
#include <vector>

// What the markers' renderers draw, in order and colour: the lists of a
// layout pass are made by a renderer that writes down every draw of them.

namespace Kerf::Editor::Testing {
namespace {

namespace System = Vantor::System;
using namespace SliceMarkersPrivate;

/// Makes lists that record their draws; everything else does nothing.
class DrawRecorder final : public System::Renderer {
 public:
  // One draw of one list. The list is kept by address, to be matched with the geometry's graphics
  // later. Colour and opacity come from separate arguments of Render, so a layer's fade can be
  // told from a colour's own alpha.
  struct Drawn {
    const System::Graphic* list;
    System::Colour colour;
    float opacity;
  };
  class List final : public System::Graphic {
   public:
    explicit List(DrawRecorder& owner) : mOwner(owner) {}
    void Render(const System::Transform& transform, const System::Colour& colour) const override {
      mOwner.drawn.push_back({this, colour, transform.opacity});
    }

   private:
    DrawRecorder& mOwner;
  };

  Vantor::Key32 GetType() const override { return Vantor::Key32(0u); }
  Configuration GetConfiguration() const override { return {}; }
  bool Status() const override { return true; }
  void BeginAccess() override {}
  void EndAccess() override {}
  System::Canvas& CreateCanvas(void*) override { return NullCanvas(); }
  System::Canvas& CreateBitmap(bool, bool) override { return NullCanvas(); }
  System::Graphic& CreatePrimitives(System::Primitive, const Vantor::ArrayViewOfType<const System::Point<float>>&,
                                    unsigned char, float) override {
    return lists.emplace_back(*this);
  }
  System::Graphic& CreatePrimitives(System::Primitive, const Vantor::ArrayViewOfType<const System::ColouredPoint>&,
                                    unsigned char, float) override {
    return lists.emplace_back(*this);
  }
  void Clear(const System::Colour&) override {}
  void EnableBlend(bool) override {}
  void SetMask(const System::Graphic&, const System::Transform&, bool) override {}
  void ClearMask() override {}
  System::Canvas* GetCurrent() override { return nullptr; }
  System::Canvas& CreateBitmap(const System::BitmapInfo&, const unsigned char*, unsigned int, bool) override {
    return NullCanvas();
  }

  // A deque, because CreatePrimitives hands out references to its elements: appending to a deque
  // leaves them valid, where a growing vector would move them. Lists are not removed during a
  // test, so an address recorded in one pass can't come to mean another list in the next.
  std::deque<List> lists;
  std::vector<Drawn> drawn;

 private:
  static System::Canvas& NullCanvas() { return *Vantor::Detail::NullInstance<System::Canvas>::instance; }
};

bool Same(const System::Colour& a, const System::Colour& b) {
  return std::fabs(a.red - b.red) < 1e-6f && std::fabs(a.green - b.green) < 1e-6f &&
         std::fabs(a.blue - b.blue) < 1e-6f && std::fabs(a.alpha - b.alpha) < 1e-6f;
}

class SliceMarkersDraw : public PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    // The base set-up may skip or fail the test. Leaving here keeps mRenderer null, so TearDown,
    // which GoogleTest still calls, has no renderer to put back.
    if (IsSkipped() || HasFatalFailure()) return;
    page = &NewPage();
    LoadLoop(*page);
    // Must be read before InitGeometry replaces it, since TearDown hands it back together with the
    // density.
    mRenderer = &Vantor::GLX::Detail::GetGeometryRenderer();
    mDensity = static_cast<unsigned int>(Vantor::GLX::Detail::GetDensityFactor());
    Vantor::GLX::Detail::InitGeometry(recorder, mDensity);
  }
  void TearDown() override {
    if (mRenderer != nullptr) Vantor::GLX::Detail::InitGeometry(*mRenderer, mDensity);
    PageTest::TearDown();
  }

  /// One layout pass, then one draw; the colours of the lists drawn, in order.
  std::vector<System::Colour> Draw() {
    SliceMarkers& markers = page->GetSliceDisplay().GetMarkers();
    markers.Update();
    markers.OnUpdate();
    Vantor::GLX::Core::Object::Internal::Refresh(markers);
    // The recorder keeps its records from one call to the next; clearing them here leaves just the
    // draws of the OnDraw call below.
    recorder.drawn.clear();
    Vantor::GLX::Core::Matrix matrix;
    markers.GetRenderer().OnDraw(matrix, markers, true);
    const Geometry& geometry = markers.GetGeometry();
    std::vector<System::Colour> colours;
    for (const DrawRecorder::Drawn& drawn : recorder.drawn) {
      bool ours = false;
      // A draw counts only if its list is one of the geometry's current graphics. The order of
      // drawing is kept, and records left out here stay in recorder.drawn for a test to read.
      for (const auto& graphic : geometry.graphics) ours = ours || graphic.Get() == drawn.list;
      if (ours) colours.push_back(drawn.colour);
    }
    return colours;
  }

  DrawRecorder recorder;
  OpenPage* page = nullptr;

 private:
  System::Renderer* mRenderer = nullptr;
  unsigned int mDensity = 1;
};

TEST_F(SliceMarkersDraw, TheListsDrawInTheirOrderAndColoursAndShiftBarsOnlyWhenThereAreAny) {
  const System::Colour white{1, 1, 1, 1};
  const std::vector<System::Colour> plain = {
      white, kStartMarkerShadow.ToColour(), {0, 0, 0, 1}, kEndMarker.ToColour(), kStartMarker.ToColour()};
  std::vector<System::Colour> drawn = Draw();
  ASSERT_EQ(drawn.size(), plain.size() + 1) << "no shift bars without a shift";
  for (std::size_t i = 0; i < plain.size(); ++i) EXPECT_TRUE(Same(drawn[i], plain[i])) << i;
  EXPECT_EQ(drawn.back().red, 1.0f) << "the preview line, white at the preview's opacity";
  EXPECT_EQ(drawn.back().alpha, page->GetSliceDisplay().GetMarkers().GetPreviewOpacity());

  Sampler::Group& slice = *page->GetEngine().GetSlices().slices[1].value.group;
  // The shift is set on the slice's group in the engine, not on the markers. The pass inside the
  // next Draw() carries it into the geometry.
  Engine::SliceTransaction::Create(slice, Engine::SliceTransaction::kShift)->SetValue(400, 0);
  drawn = Draw();
  // The seventh list goes in front, so each plain colour is looked for one index later than
  // before.
  ASSERT_EQ(drawn.size(), plain.size() + 2);
  EXPECT_TRUE(Same(drawn[0], {1, 1, 1, kShiftBarAlpha})) << "the shift bars first";
  for (std::size_t i = 0; i < plain.size(); ++i) EXPECT_TRUE(Same(drawn[i + 1], plain[i])) << i;
}

// Every list, the strip's too, draws at the layer's opacity, which carries
// its fades. (It once drew at full opacity, so the exited layer stayed on
// screen in the trim presentation.)
TEST_F(SliceMarkersDraw, EveryListDrawsAtTheLayersOpacity) {
  SliceMarkers& markers = page->GetSliceDisplay().GetMarkers();
  for (const bool exited : {false, true}) {
    SCOPED_TRACE(exited ? "exited" : "entered");
    if (exited)
      Vantor::GLX::SkipExit(markers, false);
    else
      Vantor::GLX::SkipEnter(markers, Vantor::GLX::kEnterFade);
    Draw();
    // Without a minimum, an empty record would pass the loop below. Six is what the test above
    // finds without a shift: five plain lists and the preview line.
    ASSERT_GE(recorder.drawn.size(), 6u);
    for (const DrawRecorder::Drawn& drawn : recorder.drawn) EXPECT_EQ(drawn.opacity, exited ? 0.0f : 1.0f);
  }
}

}  // namespace
}  // namespace Kerf::Editor::Testing
