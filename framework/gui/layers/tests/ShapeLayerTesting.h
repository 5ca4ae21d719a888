#pragma once

#include "framework/core/Reference.h"
#include "framework/gui/layers/DynamicDataEx.h"
#include "framework/gui/layers/tests/LayerString.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/library/SharedPrimitives.h"
#include "framework/gui/library/tests/LibraryFixture.h"
#include "framework/gui/library/tests/StyleValues.h"
#include "framework/gui/render/Workspaces.h"
#include "framework/gui/render/tests/RecordingRenderer.h"

#include <algorithm>
#include <string>
#include <vector>

namespace Vantor::GLX::Testing {

/// The smallest box around a run of points.
struct Box {
  float left, top, right, bottom;
  friend bool operator==(const Box&, const Box&) = default;
};

/// The box of every six points (one quad of two triangles).
inline std::vector<Box> QuadBoxes(const std::vector<Point>& points) {
  std::vector<Box> boxes;
  for (std::size_t i = 0; i + 6 <= points.size(); i += 6) {
    Box box{points[i].x, points[i].y, points[i].x, points[i].y};
    for (std::size_t k = i; k < i + 6; ++k) {
      box.left = std::min(box.left, points[k].x);
      box.top = std::min(box.top, points[k].y);
      box.right = std::max(box.right, points[k].x);
      box.bottom = std::max(box.bottom, points[k].y);
    }
    boxes.push_back(box);
  }
  return boxes;
}

inline std::vector<Point> PointsOf(const Array<Point>& points) { return {points.begin(), points.end()}; }

/// The GUI library over the recording renderer, for the layers that build
/// geometry at align: a layer from its string, an object of a size, and one
/// align pass as the stateful renderer runs it.
class ShapeLayerTest : public HeldLibraryTest {
 protected:
  Reference<const Detail::Layer> Make(const std::string& text) { return MakeLayer(text, *mStyle); }

  static Reference<GLX::Object> NewObject(Size size) {
    Reference<GLX::Object> object(new (Heap{}) GLX::Object());
    object->SetSize(size);
    return object;
  }

  /// The layer's state for object after one align pass (the shared null
  /// object for a layer without state); the pass's calls are in renderer.
  Reference<Vantor::Object> Align(const Detail::Layer& layer, GLX::Object& object) {
    renderer.calls.clear();
    renderer.colouredCalls.clear();
    Reference<Vantor::Object> state(Vantor::Detail::gNullObject);
    if (!layer.NeedsState()) return state;
    state = &layer.CreateState(object);
    float overdraw = 7;
    layer.OnAlign(object, state, overdraw);
    EXPECT_EQ(overdraw, 7) << "the overdraw is left alone";
    return state;
  }

  /// Two align passes of one new state of layer, over object's size and then
  /// over resized; their builds are in renderer.calls. The state starts with
  /// the null graphic, keeps only the latest build, and lets it go with itself.
  void ExpectRebuiltAtEachAlign(const Detail::Layer& layer, GLX::Object& object, Size resized) {
    Reference<Vantor::Object> state(layer.CreateState(object));
    const auto& data = static_cast<const Detail::DynamicDataEx<System::Graphic>&>(*state);
    EXPECT_EQ(data.graphic.Get(), Vantor::Detail::NullInstance<System::Graphic>::instance);
    renderer.calls.clear();
    float overdraw = 0;
    layer.OnAlign(object, state, overdraw);
    object.SetSize(resized);
    layer.OnAlign(object, state, overdraw);
    ASSERT_EQ(renderer.calls.size(), 2u);
    EXPECT_EQ(renderer.calls[0].graphic->GetRetainCount(), 0u) << "the first build is released";
    EXPECT_EQ(renderer.calls[1].graphic->GetRetainCount(), 1u);
    EXPECT_EQ(data.graphic.Get(), renderer.calls[1].graphic);
    state = Reference<Vantor::Object>(Vantor::Detail::gNullObject);
    EXPECT_EQ(renderer.calls[1].graphic->GetRetainCount(), 0u) << "the state lets its graphic go";
  }

  /// Builds as a library of that display scale would, and back.
  class Density {
   public:
    explicit Density(unsigned int scale) noexcept { Detail::InitGeometry(Detail::GetGeometryRenderer(), scale); }
    ~Density() {
      Detail::InitGeometry(Detail::GetGeometryRenderer(), static_cast<unsigned int>(library->GetMaxDensityFactor()));
    }
    Density(const Density&) = delete;
    Density& operator=(const Density&) = delete;
  };

  Reference<Style> mStyle = MakeStyle();
};

}  // namespace Vantor::GLX::Testing
