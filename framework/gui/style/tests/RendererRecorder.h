#pragma once

#include "framework/core/Reference.h"
#include "framework/gui/library/CStyleImpl.h"
#include "framework/gui/library/Layer.h"
#include "framework/gui/library/LayoutData.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/library/SharedPrimitives.h"
#include "framework/gui/library/tests/LibraryFixture.h"
#include "framework/gui/library/tests/StandInWindow.h"
#include "framework/gui/style/tests/QuietCanvas.h"
#include "framework/gui/tree/Matrix.h"
#include "framework/gui/tree/Renderer.h"

#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

// What the renderers of this group call, written down in one list of events
// in the order of the calls: the canvas's clips, the unit square, the
// layers with the state each is handed, the children, and the states'
// births and deaths. Each recorder can be told to throw instead.

namespace Vantor::GLX::Testing {

/// Every call, in order.
inline std::vector<std::string> gEvents;
/// The names the recorders give objects and states.
inline std::map<const Vantor::Object*, std::string> gNames;

inline std::string NameOf(const Vantor::Object& object) {
  if (&object == &Vantor::Detail::gNullObject) return "null";
  const auto found = gNames.find(&object);
  return found == gNames.end() ? "?" : found->second;
}

/// The placement a draw call was made with.
inline std::string Where(const Core::Matrix& matrix) {
  std::ostringstream text;
  text << " at " << matrix.offset.x << "," << matrix.offset.y << " scale " << matrix.scale.x << "," << matrix.scale.y
       << " opacity " << matrix.opacity;
  return text.str();
}

/// Thrown by a recorder that was told to.
struct Thrown : std::runtime_error {
  Thrown() : std::runtime_error("thrown by a recorder") {}
};

/// A canvas of 800 x 600 that writes down its clips; it throws at the clip
/// call numbered throwAt (1 is the first), if any.
class RecordingCanvas final : public QuietCanvas {
 public:
  RecordingCanvas() noexcept : QuietCanvas({800, 600}) {}
  void SetClip(int x, int y, int width, int height) override {
    if (++clips == throwAt) throw Thrown();
    gEvents.push_back("clip " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(width) + " " +
                      std::to_string(height));
  }

  unsigned int clips = 0;
  unsigned int throwAt = 0;
};

/// The unit square: writes down where it is drawn and in which colour.
class RecordingSquare final : public System::Graphic {
 public:
  void Render(const System::Transform& transform, const System::Colour& colour) const override {
    if (throws) throw Thrown();
    std::ostringstream text;
    text << "square at " << transform.offsetX << "," << transform.offsetY << " scale " << transform.scaleX << ","
         << transform.scaleY << " opacity " << transform.opacity << " colour " << colour.red << "," << colour.green
         << "," << colour.blue << "," << colour.alpha;
    gEvents.push_back(text.str());
  }
  bool throws = false;
};

/// A layer's per-object state; writes down its end.
class RecordedState final : public Vantor::Object {
 public:
  explicit RecordedState(std::string stateName) : name(std::move(stateName)) { gNames[this] = name; }
  ~RecordedState() override {
    gEvents.push_back("release " + name);
    gNames.erase(this);
  }
  const std::string name;
};

/// A style layer, stateful or not, that writes down every call. A stateful
/// one names its states after itself and a count ("bg1", "bg2"...).
class RecordingLayer final : public Detail::Layer {
 public:
  RecordingLayer(std::string layerName, bool stateful) : Layer(stateful), name(std::move(layerName)) {}

  Vantor::Object& CreateState(GLX::Object&) const override {
    if (throwOnCreate) throw Thrown();
    const std::string made = name + std::to_string(++created);
    gEvents.push_back("create " + made);
    return *new (Heap{}) RecordedState(made);
  }
  void OnAccommodate(GLX::Object&, Reference<Vantor::Object>& state, Size& needed, bool& flag) const override {
    gEvents.push_back("accommodate " + name + " " + NameOf(*state));
    needed = natural;
    flag = remeasure;
  }
  void OnAlign(GLX::Object&, Reference<Vantor::Object>& state, float& value) const override {
    gEvents.push_back("align " + name + " " + NameOf(*state));
    if (alignedHeight >= 0) value = alignedHeight;
  }
  void OnDraw(Core::Matrix& matrix, const Size& size, Vantor::Object& state, bool changed) const override {
    if (throwOnDraw) throw Thrown();
    std::ostringstream text;
    text << name << " " << NameOf(state) << (changed ? " changed" : " unchanged") << Where(matrix) << " size "
         << size.width << "x" << size.height;
    gEvents.push_back(text.str());
  }

  const std::string name;
  mutable unsigned int created = 0;
  bool throwOnCreate = false;
  bool throwOnDraw = false;
  Size natural{};
  bool remeasure = false;
  /// Negative: the layer writes nothing.
  float alignedHeight = -1;
};

/// A child's renderer: writes down the child it draws and its mark.
class RecordingChildRenderer final : public Core::Renderer {
 public:
  Core::BackgroundColour GetBackgroundColour() const override { return {}; }
  void OnAccommodate(Core::Object&, Vantor::Object&) override {}
  void OnAlign(Core::Object&, Vantor::Object&) override {}
  void OnDraw(Core::Matrix& matrix, Core::Object& node, bool changed) override {
    if (throws) throw Thrown();
    gEvents.push_back("child " + NameOf(node) + (changed ? " changed" : " unchanged") + Where(matrix));
  }
  bool throws = false;
};

/// A styled object that keeps the renderer it is given: its layout applies
/// no style.
class FixedRendererObject final : public GLX::Object {
 public:
  void OnSetLayout(Vantor::Object&, LayoutFn&, LayoutFn&) override {}
};

/// A held GUI library whose unit square is a recorder, and the helpers to
/// build styles of recording layers and families of recorded children.
class RendererTest : public HeldLibraryTest {
 protected:
  void SetUp() override {
    HeldLibraryTest::SetUp();
    gEvents.clear();
    mSquare = Detail::kSolidRectangle;
    Detail::kSolidRectangle = &square;
  }
  void TearDown() override {
    Detail::kSolidRectangle = mSquare;
    HeldLibraryTest::TearDown();
    gEvents.clear();
  }

 public:
  /// A recording layer, held by the test.
  RecordingLayer& MakeLayer(const std::string& name, bool stateful) {
    return *layers.emplace_back(new (Heap{}) RecordingLayer(name, stateful));
  }
  /// A compiled style with the background colour (0.25, 0.5, 0.75, 1), the
  /// opacity given and the two lists, its renderer bits as compilation sets them.
  Reference<Detail::CStyleImpl> MakeStyle(std::initializer_list<RecordingLayer*> background,
                                          std::initializer_list<RecordingLayer*> foreground, float opacity = 1) {
    Reference<Detail::CStyleImpl> style(new (Heap{}) Detail::CStyleImpl());
    Detail::CStyle::Block& block = style->Edit();
    block.hasColour = 1;
    block.colour = {0.25f, 0.5f, 0.75f, 1};
    block.opacity = opacity;
    block.rendererFlags = Detail::CStyle::kRendererColour | Detail::CStyle::kRendererBackground |
                          Detail::CStyle::kRendererForeground;
    for (RecordingLayer* layer : background) AddLayer(*style, 0, *layer);
    for (RecordingLayer* layer : foreground) AddLayer(*style, 1, *layer);
    return style;
  }
  /// A new child of parent named name, drawn by the child recorder, at zIndex.
  GLX::Object& AddChild(GLX::Object& parent, const std::string& name, signed char zIndex = 0) {
    GLX::Object& child = *new (Heap{}) FixedRendererObject();
    child.SetParent(parent);
    child.SetRenderer(*childRenderer, zIndex);
    gNames[&child] = name;
    return child;
  }
  /// A new parentless object named name.
  Reference<GLX::Object> MakeObject(const std::string& name) {
    Reference<GLX::Object> object(new (Heap{}) FixedRendererObject());
    gNames[object.Get()] = name;
    return object;
  }
  /// A matrix on the recording canvas with clip (0, 0, 800, 600).
  Core::Matrix MakeMatrix() {
    Core::Matrix matrix;
    matrix.canvas = canvas.Get();
    matrix.clip[2] = 800;
    matrix.clip[3] = 600;
    return matrix;
  }

  RecordingSquare square;
  Reference<RecordingCanvas> canvas{new (Heap{}) RecordingCanvas()};
  Reference<RecordingChildRenderer> childRenderer{new (Heap{}) RecordingChildRenderer()};
  std::vector<Reference<RecordingLayer>> layers;

 private:
  void AddLayer(Detail::CStyleImpl& style, unsigned int list, RecordingLayer& layer) {
    style.EditLayers(list).Append(Reference<const Detail::Layer>(layer));
    if (layer.NeedsState()) style.Edit().rendererFlags |= Detail::CStyle::kRendererState;
  }

  System::Graphic* mSquare = nullptr;
};

}  // namespace Vantor::GLX::Testing
